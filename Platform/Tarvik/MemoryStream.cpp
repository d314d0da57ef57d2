/*
 * Moves bytes between callers and one script array, with a length that marks how much of it is
 * written and a position that reads and writes both advance. Both Write forms and WriteByte end in
 * the raw-pointer Write, which makes room through Reserve first. Seek may put the position past
 * the length: a read there returns 0, and a write fills the gap. Dispose only sets a flag, which
 * CheckOpen turns into an exception.
 */
#include "Tarvik/MemoryStream.h"

#include "Tarvik/Exception.h"
#include "Tarvik/IOException.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cstring>

namespace Tarvik
{
MemoryStream::MemoryStream(int32_t capacity)
{
    if (capacity < 0)
        Throw<ArgumentOutOfRangeException>("capacity", "Capacity must be non-negative.");
    m_Buffer = Array<uint8_t>::New(capacity);
}

void MemoryStream::CheckOpen() const
{
    if (m_Closed)
        Throw<ObjectDisposedException>(nullptr, "Cannot access a closed Stream.");
}

int64_t MemoryStream::get_Length()
{
    CheckOpen();
    return m_Length;
}

// The array at least doubles until INT32_MAX, so many small writes copy little. From 0 a need of
// 10 gives 256; from 256 a need of 300 gives 512, and a need of 1000 gives 1000. Only the first
// m_Length bytes move to the new array.
void MemoryStream::Reserve(int64_t size)
{
    if (size > INT32_MAX)
        Throw<IOException>("Stream was too long.");
    if (size <= m_Buffer->Length())
        return;
    const int64_t grown = std::max<int64_t>({size, 256, std::min<int64_t>(2 * int64_t(m_Buffer->Length()), INT32_MAX)});
    Array<uint8_t>* buffer = Array<uint8_t>::New(static_cast<int32_t>(grown));
    memcpy(buffer->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    m_Buffer = buffer;
}

int32_t MemoryStream::Read(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckStreamBuffer(buffer, offset, count);
    CheckOpen();
    // The position may lie past the length, hence the floor of 0. With length 10, position 8 and
    // count 5, 2 bytes are read.
    const int32_t available = std::max(0, m_Length - m_Position);
    const int32_t read = std::min(available, count);
    memcpy(static_cast<uint8_t*>(buffer->Data()) + offset, static_cast<const uint8_t*>(m_Buffer->Data()) + m_Position,
           static_cast<size_t>(read));
    m_Position += read;
    return read;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin)
{
    CheckOpen();
    const int64_t from = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_Position : m_Length;
    const int64_t position = from + offset;
    if (position < 0)
        Throw<IOException>("An attempt was made to move the position before the beginning of the stream.");
    if (position > INT32_MAX)
        Throw<ArgumentOutOfRangeException>("offset", "Stream length must be non-negative and less than 2^31 - 1 - origin.");
    // Only the position moves; the length follows when something is written there. With length 10,
    // End and -3 give 7.
    m_Position = static_cast<int32_t>(position);
    return m_Position;
}

void MemoryStream::Write(Array<uint8_t>* buffer, int32_t offset, int32_t count)
{
    CheckStreamBuffer(buffer, offset, count);
    Write(static_cast<const uint8_t*>(buffer->Data()) + offset, count);
}

void MemoryStream::Write(const uint8_t* bytes, int32_t count)
{
    CheckOpen();
    const int64_t end = int64_t(m_Position) + count;
    // Must run before Data() is taken below, since it may put another array in m_Buffer.
    Reserve(end);
    // A position past the end leaves zeros between.
    if (m_Position > m_Length)
        memset(static_cast<uint8_t*>(m_Buffer->Data()) + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    memcpy(static_cast<uint8_t*>(m_Buffer->Data()) + m_Position, bytes, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
    m_Length = std::max(m_Length, m_Position);
}

void MemoryStream::WriteByte(uint8_t value)
{
    Write(&value, 1);
}

Array<uint8_t>* MemoryStream::ToArray()
{
    Array<uint8_t>* bytes = Array<uint8_t>::New(m_Length);
    memcpy(bytes->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return bytes;
}
} // namespace Tarvik

TARVIK_REGISTER(Tarvik::MemoryStream, "mscorlib.dll", "System.IO", "MemoryStream")
{
    using Tarvik::MemoryStream;
    r.Method("get_Position", &MemoryStream::get_Position);
    r.Method("get_Capacity", &MemoryStream::get_Capacity);
    r.Method("WriteByte", &MemoryStream::WriteByte);
    r.Method("ToArray", &MemoryStream::ToArray);
}
