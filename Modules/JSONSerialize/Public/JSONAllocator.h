#pragma once
// The RapidJSON types of the JSON passes. Every value, member name and string copy of a document comes from
// a pool whose chunks the engine memory manager gives out, so a document is freed chunk by chunk, never
// value by value: freeing a deeply nested document takes no recursion.

#include <cstddef>

#define RAPIDJSON_HAS_STDSTRING 0
// NaN and the infinities are written as bare words (the pretty writer takes only the default flags).
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/allocators.h>
#include <rapidjson/document.h>

struct JSONBaseAllocator
{
    static const bool kNeedFree = true;
    void* Malloc(size_t size);
    void* Realloc(void* original, size_t originalSize, size_t newSize);
    static void Free(void* pointer);
};

typedef rapidjson::MemoryPoolAllocator<JSONBaseAllocator> JSONAllocator;
typedef rapidjson::GenericDocument<rapidjson::UTF8<>, JSONAllocator, JSONBaseAllocator> JSONDocument;
typedef rapidjson::GenericValue<rapidjson::UTF8<>, JSONAllocator> JSONValue;
