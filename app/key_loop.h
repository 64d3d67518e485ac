// SPDX-License-Identifier: MIT
#pragma once

// Reads keys until 'q' or Escape; every 'd' redraws with error diffusion.
void run_key_loop();
