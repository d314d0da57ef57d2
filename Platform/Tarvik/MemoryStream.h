// System.IO.MemoryStream: a growable byte stream in one script array, written and read at its position.
#pragma once

#include "Tarvik/Stream.h"

#include <cstdint>

namespace Tarvik
{
class MemoryStream final : public Stream
{
    TARVIK_CLASS(MemoryStream, Stream)

public:
    MemoryStream() : MemoryStream(0) {}
    // ArgumentOutOfRangeException for a negative capacity.
    explicit MemoryStream(int32_t capacity);

    bool get_CanRead() override { return !m_Closed; }
    bool get_CanSeek() override { return !m_Closed; }
    bool get_CanWrite() override { return !m_Closed; }
    int64_t get_Length() override;
    int64_t get_Position() const { return m_Position; }
    int32_t get_Capacity() const { return m_Buffer->Length(); }
    int32_t Read(Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void Write(Array<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(const uint8_t* bytes, int32_t count);
    void WriteByte(uint8_t value);
    // A new array of the bytes written (also after Dispose).
    Array<uint8_t>* ToArray();
    void Dispose() override { m_Closed = true; }

private:
    void CheckOpen() const;
    void Reserve(int64_t size);

    Array<uint8_t>* m_Buffer = nullptr;
    int32_t m_Length = 0;
    int32_t m_Position = 0;
    bool m_Closed = false;
};
} // namespace Tarvik
