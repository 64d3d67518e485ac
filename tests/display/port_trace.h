// SPDX-License-Identifier: MIT
// Records every port access of the emulated adapter while it lives.
#pragma once

#include <vector>

#include "platform/vga/adapter.h"

// While it lives, a PortTrace is the global adapter's port callback and appends each access in
// order; writes_to then picks the writes to one port, whatever their width. The out8, out16 and
// in8 helpers build the accesses a test expects.
struct PortTrace {
    std::vector<VgaPortAccess> accesses;
    PortTrace()
    {
        // The callback holds this, so the object must stay where it was made. There is one
        // callback: a second trace takes it over and leaves none behind when it ends.
        vga.on_port_access = [this](const VgaPortAccess &a) { accesses.push_back(a); };
    }
    ~PortTrace() { vga.on_port_access = nullptr; }
    std::vector<VgaPortAccess> writes_to(uint16_t port) const
    {
        std::vector<VgaPortAccess> out;
        for (const VgaPortAccess &a : accesses)
            if (a.is_write && a.port == port)
                out.push_back(a);
        return out;
    }
};

inline VgaPortAccess out8(uint16_t port, uint16_t value)
{
    return {true, 8, port, value};
}
inline VgaPortAccess out16(uint16_t port, uint16_t value)
{
    return {true, 16, port, value};
}
inline VgaPortAccess in8(uint16_t port, uint16_t value)
{
    return {false, 8, port, value};
}
