#pragma once
// Protocol Buffers encoding of crash reports. The writer runs inside signal handlers: no allocation, no
// locks, plain write(2) through a fixed buffer. A writer without a file only counts bytes, which is how a
// nested message learns its size before it is written. The reader takes untrusted files: every length is
// checked against what remains.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <unistd.h>

namespace ios
{
enum : uint32_t { kWireVarint = 0, kWire64 = 1, kWireLengthDelimited = 2, kWire32 = 5 };

class CrashReportWriter
{
public:
    // fd below 0: counting mode.
    explicit CrashReportWriter(int fd) : m_Fd(fd) {}
    ~CrashReportWriter() { Flush(); }
    CrashReportWriter(const CrashReportWriter&) = delete;
    CrashReportWriter& operator=(const CrashReportWriter&) = delete;

    uint64_t Count() const { return m_Count; }
    bool Failed() const { return m_Failed; }

    void Bytes(const void* bytes, size_t length)
    {
        m_Count += length;
        if (m_Fd < 0)
            return;
        const uint8_t* p = static_cast<const uint8_t*>(bytes);
        while (length > 0)
        {
            if (m_Used == sizeof(m_Buffer))
                Flush();
            size_t n = sizeof(m_Buffer) - m_Used;
            n = n < length ? n : length;
            std::memcpy(m_Buffer + m_Used, p, n);
            m_Used += n;
            p += n;
            length -= n;
        }
    }
    // Base 128, least significant group first: at most 10 bytes.
    void Varint(uint64_t value)
    {
        uint8_t bytes[10];
        size_t n = 0;
        do
        {
            uint8_t group = value & 0x7F;
            value >>= 7;
            bytes[n++] = static_cast<uint8_t>(group | (value != 0 ? 0x80 : 0));
        } while (value != 0);
        Bytes(bytes, n);
    }
    // Tags are one byte: field numbers stay below 16.
    void Tag(uint32_t field, uint32_t wireType)
    {
        const uint8_t tag = static_cast<uint8_t>(field * 8 + wireType);
        Bytes(&tag, 1);
    }
    void VarintField(uint32_t field, uint64_t value)
    {
        Tag(field, kWireVarint);
        Varint(value);
    }
    // The text's bytes up to its terminating zero; a null text is written empty.
    void StringField(uint32_t field, const char* text)
    {
        const size_t length = text != nullptr ? std::strlen(text) : 0;
        Tag(field, kWireLengthDelimited);
        Varint(static_cast<uint32_t>(length));
        Bytes(text, length);
    }
    // body(writer) writes the message's fields; it runs twice, counting first.
    template <class Body> void MessageField(uint32_t field, Body&& body)
    {
        CrashReportWriter counter(-1);
        body(counter);
        Tag(field, kWireLengthDelimited);
        Varint(static_cast<uint32_t>(counter.Count()));
        body(*this);
    }

    bool Flush()
    {
        size_t done = 0;
        while (m_Fd >= 0 && done < m_Used)
        {
            ssize_t n = ::write(m_Fd, m_Buffer + done, m_Used - done);
            if (n <= 0)
            {
                m_Failed = true;
                break;
            }
            done += static_cast<size_t>(n);
        }
        m_Used = 0;
        return !m_Failed;
    }

private:
    int m_Fd;
    bool m_Failed = false;
    uint64_t m_Count = 0;
    size_t m_Used = 0;
    uint8_t m_Buffer[1024];
};

// One message's fields, in order. Unknown fields are skipped; groups and truncated data end the read.
class CrashReportReader
{
public:
    CrashReportReader(const uint8_t* data, size_t size) : m_Data(data), m_End(data + size) {}

    bool AtEnd() const { return m_Data == m_End; }
    bool Failed() const { return m_Failed; }

    // The next field's number and wire type; false at the end or on malformed data.
    bool Next(uint32_t& field, uint32_t& wireType)
    {
        uint64_t tag;
        if (AtEnd() || !ReadVarint(tag) || (tag >> 3) == 0 || (tag >> 3) > 0xFFFFFFFFu)
            return Fail(!AtEnd() || m_Failed);
        field = static_cast<uint32_t>(tag >> 3);
        wireType = static_cast<uint32_t>(tag & 7);
        if (wireType != kWireVarint && wireType != kWire64 && wireType != kWireLengthDelimited && wireType != kWire32)
            return Fail(true);
        return true;
    }
    bool ReadVarint(uint64_t& value)
    {
        value = 0;
        for (int shift = 0; shift < 64; shift += 7)
        {
            if (m_Data == m_End)
                return Fail(true);
            const uint8_t byte = *m_Data++;
            value |= static_cast<uint64_t>(byte & 0x7F) << shift;
            if ((byte & 0x80) == 0)
                return true;
        }
        return Fail(true);
    }
    bool ReadBytes(const uint8_t*& bytes, size_t& length)
    {
        uint64_t size;
        if (!ReadVarint(size) || size > static_cast<uint64_t>(m_End - m_Data))
            return Fail(true);
        bytes = m_Data;
        length = static_cast<size_t>(size);
        m_Data += length;
        return true;
    }
    bool Skip(uint32_t wireType)
    {
        uint64_t ignored;
        const uint8_t* bytes;
        size_t length;
        switch (wireType)
        {
            case kWireVarint: return ReadVarint(ignored);
            case kWireLengthDelimited: return ReadBytes(bytes, length);
            case kWire64:
            case kWire32:
            {
                const size_t size = wireType == kWire64 ? 8 : 4;
                if (static_cast<size_t>(m_End - m_Data) < size)
                    return Fail(true);
                m_Data += size;
                return true;
            }
            default: return Fail(true);
        }
    }

private:
    bool Fail(bool failed)
    {
        m_Failed = m_Failed || failed;
        return false;
    }

    const uint8_t* m_Data;
    const uint8_t* m_End;
    bool m_Failed = false;
};
} // namespace ios
