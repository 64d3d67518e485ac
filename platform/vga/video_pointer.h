// SPDX-License-Identifier: MIT
// On a target with the emulated adapter, video memory is the adapter's: a
// pointer-like value whose stores go through the adapter's CPU write logic.
#pragma once

#include <stdint.h>

#include "platform/vga/cpu_writes.h"

class VideoPointer {
public:
    class Byte {
    public:
        explicit Byte(uint32_t address) : address_(address) {}
        Byte &operator=(uint8_t value)
        {
            vga_cpu_write(address_, value);
            return *this;
        }

    private:
        uint32_t address_;
    };

    constexpr explicit VideoPointer(uint32_t address = 0) : address_(address) {}
    Byte operator*() const { return Byte(address_); }
    Byte operator[](uint32_t n) const { return Byte(address_ + n); }
    VideoPointer &operator++()
    {
        ++address_;
        return *this;
    }
    VideoPointer operator+(uint32_t n) const { return VideoPointer(address_ + n); }
    uint32_t offset() const { return address_; }

private:
    uint32_t address_;  // offset from A000:0000
};
