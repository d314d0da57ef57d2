/*
 * Recognises file URLs that name the local machine, turns them into paths and reads the file in
 * blocks into the download handler. Begin does the whole transfer before it returns, so its result
 * is the final outcome and an abort has to come from another thread or from the handler. An abort
 * stays set, and later calls to Begin return at once.
 */
#include "Modules/ZorvaWebRequest/Public/TransportVFS.h"

#include "Modules/ZorvaWebRequest/Public/DownloadHandler/DownloadHandler.h"
#include "Modules/ZorvaWebRequest/Public/HeaderHelper.h"
#include "Modules/ZorvaWebRequest/Public/WebRequestErrors.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"

#include <cstring>
#include <strings.h>

namespace
{
constexpr size_t kSchemeLength = 7; // "file://"
constexpr size_t kHostLength = 9;   // "localhost" and "127.0.0.1"

// The host names a local machine only when it stands alone: "localhost.example" is another host.
bool HasLocalHost(const char* rest)
{
    const bool named = strncasecmp(rest, "localhost", kHostLength) == 0 || strncmp(rest, "127.0.0.1", kHostLength) == 0;
    // The byte after the host is read only when all nine characters matched, so the index never
    // passes the terminator.
    return named && (rest[kHostLength] == '/' || rest[kHostLength] == '\0');
}
} // namespace

bool IsLocalFileUrl(const char* url)
{
    if (url == nullptr || strncasecmp(url, "file://", kSchemeLength) != 0)
        return false;
    const char* rest = url + kSchemeLength;
    if (rest[0] == '/')
        return rest[1] != '/';
    return HasLocalHost(rest);
}

core::string GetLocalFilePath(const char* url)
{
    if (url == nullptr)
        return core::string(kMemWebRequest);
    if (strncasecmp(url, "file://", kSchemeLength) != 0)
        return core::string(url, kMemWebRequest);
    const char* rest = url + kSchemeLength;
    if (HasLocalHost(rest))
        rest += kHostLength;
    return core::string(rest, kMemWebRequest);
}

int32_t TransportVFS::GetErrorCode()
{
    return m_Aborted.load() ? kWebErrorAborted : kWebErrorOK;
}

int32_t TransportVFS::Begin(const TransportRequest& request)
{
    if (m_Aborted.load())
        return kWebErrorAborted;
    if (request.method != 0)
        return kWebErrorInvalidMethod;
    const core::string path = GetLocalFilePath(request.url.c_str());
    FileAccessor file;
    if (!file.Open(path.c_str(), kFileOpenRead))
    {
        m_ResponseCode = 404;
        return kWebErrorGenericHttpError;
    }
    m_ResponseCode = 200;
    const uint64_t size = file.Size();
    DownloadHandler* download = request.downloadHandler;
    if (download != nullptr)
        download->OnContentLength(size);
    uint64_t total = 0;
    if (size > 0)
    {
        uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC(kMemWebRequest, kBlockSize));
        uint64_t read = 0;
        // A file of 70000 bytes arrives as 32768, 32768 and 4464. A failed or empty read ends the
        // loop early, which the comparison of total with size at the end reports as a read error.
        while (total < size && file.Read(kBlockSize, block, read) && read != 0)
        {
            if (m_Aborted.load())
            {
                ZORVA_FREE(kMemWebRequest, block);
                file.Close();
                return kWebErrorAborted;
            }
            total += read;
            // A handler that takes fewer bytes than offered stops the transfer. The flag is tested
            // again after the loop, since the last block may be the one refused.
            if (download != nullptr && download->OnReceiveData(block, static_cast<uint32_t>(read)) < read)
                m_Aborted.store(true);
        }
        ZORVA_FREE(kMemWebRequest, block);
        if (m_Aborted.load())
        {
            file.Close();
            return kWebErrorAborted;
        }
    }
    file.Close();
    return total < size ? kWebErrorReadError : kWebErrorOK;
}
