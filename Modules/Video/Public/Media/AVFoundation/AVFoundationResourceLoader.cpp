// Clip bytes for the platform player: the "zorvavideo" scheme's loading requests answered from the clip's
// byte range, in chunks of about one frame of video, in buffers of the read-buffer pool.

#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/ReadBufferPool.h"

#include <algorithm>

using namespace ios;

bool AVFoundationMediaLoader::ShouldWaitForLoadingOfRequestedResource(AVAssetResourceLoader&,
                                                                      const AVAssetResourceLoadingRequestRef& request)
{
    if (!SchemeSupported(request->GetURL().Scheme()))
        return false;
    if (AVAssetResourceLoadingRequest::ContentInformationRequest* information = request->GetContentInformationRequest())
    {
        SimpleLock::AutoLock lock(m_DataProviderLock);
        information->contentType = "public.mpeg-4";
        information->contentLength = m_DataProvider != nullptr ? int64_t(m_DataProvider->GetSize()) : 0;
        information->byteRangeAccessSupported = true;
    }
    AVAssetResourceLoadingRequest::DataRequest* data = request->GetDataRequest();
    if (data == nullptr)
        return true;

    const uint64_t readChunk = m_ReadChunkSize.load();
    const uint64_t chunk = readChunk != 0 ? readChunk : 0x400000;
    const uint64_t limit = readChunk != 0 ? 8 * readChunk : 0x800000;
    const uint64_t requested = uint64_t(std::max<int64_t>(data->requestedLength, 0));
    uint64_t remaining = requested;
    uint64_t position = uint64_t(std::max<int64_t>(data->requestedOffset, 0));
    ReadBufferPool* pool = m_Pool;
    while (remaining > 0)
    {
        const uint32_t n = uint32_t(std::min(chunk, remaining));
        void* buffer = pool->AcquireReadBuffer(n);
        uint64_t got = 0;
        {
            SimpleLock::AutoLock lock(m_DataProviderLock);
            if (m_DataProvider != nullptr)
                got = m_DataProvider->ReadAt(position, n, buffer);
        }
        // The framework keeps the bytes as long as it likes; the buffer returns to the pool with them.
        DataRef bytes = std::make_shared<Data>(buffer, size_t(got),
                                               [pool, n](void* released, size_t) { pool->ReleaseReadBuffer(released, n); });
        if (got == 0)
            return false;
        request->RespondWithData(bytes);
        remaining -= got;
        position += got;
        if (request->IsCancelled() || requested - remaining >= limit)
            break;
    }
    request->FinishLoading();
    return true;
}
