#pragma once
// Lookup of the common string block by text: 21 buckets chosen by 32-bit FNV-1a, built once at
// start-up and read-only afterwards (any thread may look up).

#include "Runtime/Allocator/MemoryLabels.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class CommonStringTable
{
public:
    static constexpr uint32_t kBucketCount = 21;

    explicit CommonStringTable(MemLabelId label);

    // The block's copy of an equal string, or null. A pointer into the block comes back unchanged.
    const char* Find(const char* text) const;
    const char* Find(const char* text, size_t length) const;

    // The single table, created with the runtime statics (or on first use before them).
    static const CommonStringTable& Get();

private:
    struct Entry
    {
        uint32_t hash;
        const char* text;
    };

    MemLabelId m_Label;
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

uint32_t HashFNV1a32(const char* bytes, size_t length);
