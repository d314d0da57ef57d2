#pragma once
// The GI kit's stream over an open engine file: reads and writes go through one page-sized window, so that the
// kit's many small reads of a GI data file cost one file read per 4096-byte page. A read that does not fit in one
// page goes straight to the file. The stream does not own the file.

#include "Platform/Enlighten/GeoStream.h"

#include <cstddef>
#include <cstdint>

class FileAccessor;

class ZorvaGeoStream : public Geo::IGeoStream
{
public:
    static constexpr uint64_t kPageSize = 4096;
    // The most one direct file read or write asks for.
    static constexpr uint64_t kMaxDirectTransfer = 0x20000000;

    explicit ZorvaGeoStream(FileAccessor* file) : m_File(file) {}
    ZorvaGeoStream(const ZorvaGeoStream&) = delete;
    ZorvaGeoStream& operator=(const ZorvaGeoStream&) = delete;
    // Writes still held in the window reach the file.
    ~ZorvaGeoStream() override;

    size_t Read(void* destination, size_t elementSize, size_t count) override;
    uint64_t GetPosition() const override { return m_Position; }
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsUnbufferedRead() const override { return m_UnbufferedRead != 0; }
    bool IsOk() const override { return m_Good != 0; }
    size_t Write(const void* source, size_t elementSize, size_t count) override;
    int64_t GetLength() const override;

    uint64_t GetWindowStart() const { return m_WindowStart; }
    uint64_t GetWindowFill() const { return m_WindowFill; }

private:
    // [position, position + n) lies inside the window's valid bytes.
    bool IsInWindow(uint64_t n) const;
    bool Flush();

    FileAccessor* m_File;
    uint8_t m_Good = 1;
    uint8_t m_UnbufferedRead = 0;
    // The window holds bytes written through it that the file does not have yet.
    uint8_t m_WindowWritten = 0;
    uint64_t m_Position = 0;
    uint64_t m_WindowStart = 0;
    uint64_t m_WindowFill = 0;
    uint8_t m_Buffer[kPageSize];
};
