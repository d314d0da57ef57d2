/*
 * Turns a clip's address into a path and serves a window of its bytes from an open file, a memory
 * copy or a finished download. Init fixes the window; before it, or after it fails, reads return
 * 0. Reads and seeks then take positions relative to the window and are cut at its end. The file
 * variant keeps its position in the open file itself, shifted by the window's start, while the
 * memory variant counts beside its buffer. The web variant only fills that buffer differently and
 * inherits the reading.
 */
#include "Modules/Video/Public/Base/VideoDataProvider.h"

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandlerBuffer.h"
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/FileVFS.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

// Options of an HTTP file system that this player does not have; declared so that boot files naming them
// parse as they do elsewhere.
BootConfigParameter<bool> s_HttpFileSystemEnable("http-filesystem-enable", false);
BootConfigParameter<const char*> s_HttpFileSystemPrefix("http-filesystem-prefix", "");
BootConfigParameter<const char*> s_HttpFileSystemApiKey("http-filesystem-apikey", "");
BootConfigParameter<const char*> s_HttpFileSystemPubKey("http-filesystem-pubkey", "");

namespace
{
core::string ResolveVideoPath(const char* path)
{
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path) : core::string(path);
}

// The window [start, start + count) of a file of the given length.
void VideoWindow(uint64_t length, uint64_t offset, uint64_t size, uint64_t& start, uint64_t& count)
{
    // Clamping the start first keeps length - start from wrapping below zero. With length 100,
    // offset 90 and size 20 the window is 90 to 100; offset 120 gives an empty one at 100.
    start = std::min(offset, length);
    // The size is compared with what remains, not added to the offset, so a huge size cannot
    // overflow.
    count = size >= 1 && size <= length - start ? size : length - start;
}
} // namespace

bool VideoUrlHasScheme(const char* url)
{
    const char* p = url;
    while ((*p >= 'a' && *p <= 'z') || (*p >= 'A' && *p <= 'Z'))
        ++p;
    return p != url && std::strncmp(p, "://", 3) == 0;
}

core::string VideoUrlToPath(const core::string& url)
{
    if (BeginsWith(url.c_str(), "file://"))
        return ResolveVideoPath(url.c_str() + 7);
    if (VideoUrlHasScheme(url.c_str()))
        return url;
    return ResolveVideoPath(url.c_str());
}

VideoDataFileProvider::~VideoDataFileProvider()
{
    CloseFile();
}

void VideoDataFileProvider::CloseFile()
{
    if (m_File != nullptr)
    {
        m_File->Close();
        ZORVA_DELETE(m_File, kMemVideo);
        // Cleared so that a later Init or the destructor finds nothing to close twice.
        m_File = nullptr;
    }
}

bool VideoDataFileProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    CloseFile();
    // A failed open then reports size 0 rather than the previous file's window.
    m_Size = 0;
    m_File = ZORVA_NEW(File, kMemVideo)();
    if (!m_File->Open(core::string(path), kFileOpenRead))
    {
        ZORVA_DELETE(m_File, kMemVideo);
        m_File = nullptr;
        return false;
    }
    VideoWindow(m_File->GetFileLength(), offset, size, m_Start, m_Size);
    m_Path = path;
    // Needs m_Start and m_Size from the line above. GetPosition subtracts m_Start from the file's
    // position, so the file must stand at the window's start before the first Read.
    Seek(0);
    return true;
}

uint64_t VideoDataFileProvider::Read(uint64_t count, void* buffer)
{
    if (m_File == nullptr)
        return 0;
    // Positioned, so the window's position is the file's own.
    return ReadAt(GetPosition(), count, buffer);
}

uint64_t VideoDataFileProvider::ReadAt(uint64_t position, uint64_t count, void* buffer)
{
    if (m_File == nullptr || position >= m_Size)
        return 0;
    // The check above guarantees position < m_Size, so the subtraction cannot wrap. At position 90
    // of 100, a request for 20 reads 10.
    return m_File->Read(m_Start + position, buffer, std::min(count, m_Size - position));
}

bool VideoDataFileProvider::Seek(uint64_t position)
{
    if (m_File == nullptr)
        return false;
    // The file moves on a positioned read of nothing.
    m_File->Read(m_Start + std::min(position, m_Size), nullptr, 0);
    // A position past the end is clamped and still succeeds; the next Read returns 0.
    return true;
}

uint64_t VideoDataFileProvider::GetPosition() const
{
    return m_File != nullptr ? m_File->GetPosition() - m_Start : 0;
}

bool VideoDataMemProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    m_Buffer.clear_dealloc();
    m_Position = 0;
    File file;
    if (!file.Open(core::string(path), kFileOpenRead))
        return false;
    const uint64_t length = file.GetFileLength();
    uint64_t start = 0, count = 0;
    VideoWindow(length, offset, size, start, count);
    bool ok = true;
    if (count > 0)
    {
        m_Buffer.resize_uninitialized(count);
        // All or nothing: a short read drops the buffer, whereas an empty window counts as
        // success.
        if (file.Read(start, m_Buffer.data(), count) != count)
        {
            m_Buffer.clear_dealloc();
            ok = false;
        }
    }
    file.Close();
    return ok;
}

uint64_t VideoDataMemProvider::Read(uint64_t count, void* buffer)
{
    const uint64_t read = ReadAt(m_Position, count, buffer);
    // Advances by the bytes delivered, not requested, so the position never passes the buffer's
    // end.
    m_Position += read;
    return read;
}

uint64_t VideoDataMemProvider::ReadAt(uint64_t position, uint64_t count, void* buffer)
{
    if (position >= m_Buffer.size())
        return 0;
    const uint64_t n = std::min<uint64_t>(count, m_Buffer.size() - position);
    std::memcpy(buffer, m_Buffer.data() + position, n);
    return n;
}

bool VideoDataMemProvider::Seek(uint64_t position)
{
    m_Position = std::min<uint64_t>(position, m_Buffer.size());
    return true;
}

bool VideoDataWebProvider::Init(const char* path, uint64_t offset, uint64_t size)
{
    m_Buffer.clear_dealloc();
    m_Position = 0;
    ZorvaWebRequest* request = NewZorvaWebRequest();
    DownloadHandlerBuffer* handler = NewDownloadHandlerBuffer();
    request->SetDownloadHandler(handler);
    request->SetUrl(core::string(path));
    request->Begin();
    while (request->GetState() < kWebRequestDone)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Whatever body arrived is the data: the result code and status are not looked at.
    const uint64_t length = handler->GetDataSize();
    const uint64_t start = std::min(offset, length);
    const uint64_t count = size == 0 ? length - start : std::min(size, length - start);
    if (count > 0 && handler->GetData() != nullptr)
    {
        m_Buffer.resize_uninitialized(count);
        // Copied before the handler is released, so the window does not depend on the handler's
        // memory.
        std::memcpy(m_Buffer.data(), handler->GetData() + start, count);
    }
    handler->Release();
    request->Release();
    // Unlike the file and memory variants, an empty window is a failure here.
    return !m_Buffer.empty();
}
