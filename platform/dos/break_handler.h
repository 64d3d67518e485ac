// SPDX-License-Identifier: MIT
// Ctrl+Break (or Ctrl+C at a DOS call) makes DOS call int 23h, whose
// default ends the program at once. Ours first shows the console text
// held so far and gives back the extended memory and the VCPI server's
// pages, then lets DOS end the program as before. Under VCPI, DOS calls it
// in virtual 8086 mode, in the middle of a trip through the gate.
#pragma once

void break_handler_install();
