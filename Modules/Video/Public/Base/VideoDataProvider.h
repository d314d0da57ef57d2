#pragma once
// Random access to a window of bytes for a media reader: part of a local file (a clip's bytes inside the
// player data) read on demand or held in memory, or a downloaded resource. Positions count from the window's
// start; a requested size of 0 means up to the end.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class File;

class VideoDataProvider
{
public:
    virtual ~VideoDataProvider() = default;
    virtual bool Init(const char* path, uint64_t offset, uint64_t size) = 0;
    // Bytes read; the position advances by them.
    virtual uint64_t Read(uint64_t count, void* buffer) = 0;
    // Bytes read at the position, which stays where it was.
    virtual uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) = 0;
    virtual bool Seek(uint64_t position) = 0;
    virtual uint64_t GetSize() const = 0;
    virtual uint64_t GetPosition() const = 0;
};

class VideoDataFileProvider : public VideoDataProvider
{
public:
    ~VideoDataFileProvider() override;
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Size; }
    uint64_t GetPosition() const override;

private:
    void CloseFile();

    File* m_File = nullptr;
    core::string m_Path{kMemVideo};
    uint64_t m_Size = 0;
    uint64_t m_Start = 0;
};

class VideoDataMemProvider : public VideoDataProvider
{
public:
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
    uint64_t Read(uint64_t count, void* buffer) override;
    uint64_t ReadAt(uint64_t position, uint64_t count, void* buffer) override;
    bool Seek(uint64_t position) override;
    uint64_t GetSize() const override { return m_Buffer.size(); }
    uint64_t GetPosition() const override { return m_Position; }

protected:
    dynamic_array<uint8_t> m_Buffer{kMemVideo};
    uint64_t m_Position = 0;
};

// The window is filled from an HTTP download; Init blocks until the request has finished.
class VideoDataWebProvider : public VideoDataMemProvider
{
public:
    bool Init(const char* path, uint64_t offset, uint64_t size) override;
};

// "file://" and a path without a scheme are resolved through the virtual file system; an address with a
// scheme (letters, then "://") is returned unchanged.
core::string VideoUrlToPath(const core::string& url);
// The text begins with a scheme: letters followed by "://".
bool VideoUrlHasScheme(const char* url);
