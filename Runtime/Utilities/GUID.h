#pragma once
// GUIDs: 128 bits as four 32-bit words. The text form is 32 lowercase hex digits, each word
// written from its least significant nibble to its most significant.

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

struct GUID
{
    uint32_t data[4] = {0, 0, 0, 0};

    bool IsValid() const { return (data[0] | data[1] | data[2] | data[3]) != 0; }
    bool operator==(const GUID& other) const
    {
        return data[0] == other.data[0] && data[1] == other.data[1] && data[2] == other.data[2] &&
               data[3] == other.data[3];
    }
    bool operator!=(const GUID& other) const { return !(*this == other); }
};

constexpr int kGUIDStringLength = 32;

// A fresh random (version 4) UUID; its 16 bytes fill the words in order, each word little-endian.
GUID GenerateGUID();
core::string GUIDToString(const GUID& guid);
// Writes the 32 characters (no terminator).
void GUIDToString(const GUID& guid, char* output);
