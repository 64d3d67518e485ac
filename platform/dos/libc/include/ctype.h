// SPDX-License-Identifier: MIT
#pragma once

inline int isdigit(int c)
{
    return c >= '0' && c <= '9';
}
