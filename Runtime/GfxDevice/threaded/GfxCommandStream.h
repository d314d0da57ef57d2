#pragma once
// Items of the render-thread command stream and the writer's and reader's steps for them. A record is a
// 32-bit identifier followed by its items; the format has no lengths and no tags, so both sides place every
// item by the same rule: 4-byte values at the current position, values with 8-byte fields (addresses,
// 64-bit integers, records that hold them) at the next multiple of 8, every size padded to 4. An item never
// straddles the end of the ring: the buffer's reserve places it at the start, on both sides.
//
// One writer thread and one reader thread per stream; growable and read-only streams carry the same records.

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

class Matrix4x4f;

// Size and placement of one item of type T.
template <class T> struct GfxStreamItem
{
    static_assert(std::is_trivially_copyable_v<T>, "stream items are copied as bytes");
    static constexpr uint32_t kSize = (uint32_t)((sizeof(T) + 3) & ~size_t(3));
    static constexpr uint32_t kAlignment = alignof(T) > 4 ? 8 : 4;
};
// A matrix is sixteen floats at the current position, whatever the class's own alignment.
template <> struct GfxStreamItem<Matrix4x4f>
{
    static constexpr uint32_t kSize = 64;
    static constexpr uint32_t kAlignment = 4;
};

// A bool travels as 4 bytes: the flag in the first, zeros after it.
inline void GfxWriteItem(ThreadedStreamBuffer& stream, bool value)
{
    stream.WriteValueType<uint32_t>(value ? 1u : 0u);
}
template <class T> void GfxWriteItem(ThreadedStreamBuffer& stream, const T& value)
{
    memcpy(stream.GetWritePointer(GfxStreamItem<T>::kSize, GfxStreamItem<T>::kAlignment), &value, sizeof(T));
}

template <class T> void GfxReadItem(ThreadedStreamBuffer& stream, T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        value = (*static_cast<const uint8_t*>(stream.GetReadPointer(4, 4)) & 1u) != 0;
    else
        memcpy(&value, stream.GetReadPointer(GfxStreamItem<T>::kSize, GfxStreamItem<T>::kAlignment), sizeof(T));
}
template <class T> T GfxReadItem(ThreadedStreamBuffer& stream)
{
    T value;
    GfxReadItem(stream, value);
    return value;
}

inline void GfxWriteCommandID(ThreadedStreamBuffer& stream, GfxCommand command)
{
    stream.WriteValueType<int32_t>(command);
}

// count consecutive elements as one item; an array of 8-byte-aligned elements starts at a multiple of 8.
template <class T> void GfxWriteArray(ThreadedStreamBuffer& stream, const T* items, uint32_t count)
{
    static_assert(sizeof(T) % 4 == 0, "array elements keep the 4-byte grid");
    void* target = stream.GetWritePointer(count * (uint32_t)sizeof(T), GfxStreamItem<T>::kAlignment);
    if (count != 0)
        memcpy(target, items, count * sizeof(T));
}
// An empty array reads as null, as the caller would have passed it.
template <class T> const T* GfxReadArray(ThreadedStreamBuffer& stream, uint32_t count)
{
    const void* items = stream.GetReadPointer(count * (uint32_t)sizeof(T), GfxStreamItem<T>::kAlignment);
    return count != 0 ? static_cast<const T*>(items) : nullptr;
}

// n raw bytes padded to a multiple of 4.
inline void GfxWriteText(ThreadedStreamBuffer& stream, const void* bytes, uint32_t size)
{
    void* target = stream.GetWritePointer(size, 4);
    if (size != 0)
        memcpy(target, bytes, size);
}
inline const char* GfxReadText(ThreadedStreamBuffer& stream, uint32_t size)
{
    return static_cast<const char*>(stream.GetReadPointer(size, 4));
}

// A name's length counts its NUL; a missing or empty name is written as length 1, a lone NUL.
uint32_t GfxNameLength(const char* name);
void GfxWriteNameText(ThreadedStreamBuffer& stream, const char* name, uint32_t length);

// The writer's publish step (release store of the position) and wake step.
inline void GfxPublish(ThreadedStreamBuffer& stream)
{
    stream.WriteSubmitData();
}
inline void GfxWake(ThreadedStreamBuffer& stream)
{
    stream.SendWriteSignal();
}

// Bulk bytes in one of three forms: the caller's address (pointer form, it keeps the bytes alive), inline
// when they fit in one packet of the stream (at most half the ring; always in growable streams), streamed
// in 4096-byte pieces otherwise, so that a block larger than the ring passes while the reader consumes it.
void GfxWriteDataBlock(ThreadedStreamBuffer& stream, const void* data, uint32_t size, bool pointerForm);

// The reader's side of a data block: the bytes' address, valid until GfxReleaseDataBlock. Streamed blocks
// are gathered into `buffer`, which the release frees.
const void* GfxReadDataBlock(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& buffer, uint32_t size,
                             bool pointerForm);
void GfxReleaseDataBlock(ThreadedStreamBuffer& stream, dynamic_array<uint8_t>& buffer);
