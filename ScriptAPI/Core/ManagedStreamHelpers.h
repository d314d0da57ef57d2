#pragma once
// ZorvaEngine.ManagedStreamHelpers: how the engine reads a script stream object. Each result goes through
// the native address the engine passes; a bad address or stream raises before anything is written.

#include "Tarvik/Array.h"
#include "Tarvik/Object.h"
#include "Tarvik/Stream.h"

#include <cstdint>

namespace ZorvaEngine
{
class ManagedStreamHelpers final : public Tarvik::Object
{
    TARVIK_CLASS(ManagedStreamHelpers, Tarvik::Object)

public:
    // ArgumentNullException for null; ArgumentException for a stream that cannot read, or read but not seek.
    static void ValidateStream(Tarvik::Stream* stream);
    static void ManagedStreamRead(Tarvik::Array<uint8_t>* buffer, int32_t offset, int32_t count,
                                  Tarvik::Stream* stream, void* returnValueAddress);
    static void ManagedStreamSeek(int64_t offset, int32_t origin, Tarvik::Stream* stream, void* returnValueAddress);
    static void ManagedStreamLength(Tarvik::Stream* stream, void* returnValueAddress);
};
} // namespace ZorvaEngine
