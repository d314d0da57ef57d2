/*
 * Moves a texture's data from a file to the graphics device in stages. QueueTextureUpload fills a
 * pooled request, sizes one block for the file bytes plus work space, and queues the read.
 * AsyncTextureReadComplete then starts at most one job that converts, repacks or decrunches the
 * bytes, optionally followed by one that prepares device objects. AsyncTextureUploadStep uploads
 * the result, names the texture and gives the request back to the pool. The stages hand their
 * state on in the request, whose size, format and data fields the jobs rewrite, so their order
 * matters.
 */
#include "Runtime/Graphics/AsyncTextureUpload.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxUtilities.h"
#include "Runtime/Graphics/CrunchCompression.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Utilities/ConcurrentFreeList.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <cstring>

namespace
{
namespace async_texture_upload
{
struct RequestPool
{
    explicit RequestPool(MemLabelId label) : requests(32, label) {}
    ConcurrentFreeList<AsyncTextureUploadRequest> requests;
};
// Requests are recycled through this pool. A request taken here stays out until Finish, or the
// failure path of QueueTextureUpload, frees it.
RuntimeStatic<RequestPool> s_Requests(kMemGfxDevice, alignof(RequestPool), "Graphics", "AsyncTextureRequests");

// A match selects the decrunch job and rules out the cube repack, which can only move plain mip
// levels.
bool IsCrunched(uint32_t format)
{
    return format == 28 || format == 29 || format == 64 || format == 65;
}

// A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64. Zero
// and negative values are rejected first.
bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// Used both to size the block in QueueTextureUpload and to find where the second set starts in
// AsyncTextureReadComplete, so the two agree on the layout. A negative image count counts as none,
// but the format's tail bytes are still added.
uint64_t SetBytes(const AsyncTextureConvertedSet& set)
{
    return set.imageSize * uint64_t(std::max(set.imageCount, 0)) + GetTextureFormatTailBytes(set.format);
}

// The product is taken in 64 bits, so large images do not wrap. It follows the request's current
// fields: before a job runs it gives the bytes read from the file, and after a repack or decrunch
// the bytes of the new data.
uint64_t ReadBytes(const AsyncTextureUploadRequest& request)
{
    return request.imageDataSize * uint64_t(std::max(request.imageCount, 0));
}

// The reduced chain of a cube that drops levels: its levels, width, height and bytes.
struct ReducedChain
{
    // Levels dropped from the large end of the chain, never negative.
    int32_t skip;
    int32_t width;
    int32_t height;
    int32_t mipCount;
    // For one face; the six faces together take six times this.
    uint64_t bytes;
};

// Works from the request's current size and mip count. QueueTextureUpload uses it to reserve space
// and the repack job to fill that space, so the job must call it before it changes those fields.
// If the skip comes out as 2, a 256x64 face with 9 levels becomes 64x16 with 7. Width, height and
// level count never fall below 1.
ReducedChain ReduceChain(const AsyncTextureUploadRequest& request)
{
    ReducedChain chain;
    const int32_t mipCount = GetAsyncTextureMipCount(request.settingsWord);
    chain.skip =
        std::max(0, ComputeMipSkip(int32_t(request.mipSkipCount), mipCount, request.width, request.height, false));
    chain.width = std::max(1, request.width >> chain.skip);
    chain.height = std::max(1, request.height >> chain.skip);
    chain.mipCount = std::max(1, mipCount - chain.skip);
    chain.bytes = GetMipChainOffset(chain.width, chain.height, request.format, chain.mipCount);
    return chain;
}

// A plain cube that drops levels is repacked face by face; a crunched one is decrunched from its first kept
// level, which packs the faces already (repacking its crunched bytes would upload garbage).
bool RepacksCube(const AsyncTextureUploadRequest& request)
{
    return GetAsyncTextureDimension(request.settingsWord) == kTexDimCube && request.mipSkipCount > 0 &&
           !IsCrunched(request.format);
}

// The handle of a request that failed before its read was queued: complete from the start, so that a waiting
// texture returns as it does after a failed read.
const std::atomic<uint64_t> s_FailedRequestVersion{1};

// With no queue, or a queue without worker threads, the work is done by the calling thread instead
// of being scheduled.
bool RunsJobsInline()
{
    return !JobQueueExists() || GetJobQueueThreadCount() == 0;
}

// Decoded bytes take precedence over the block that was read. Null means there is nothing to
// upload, as after a failed decrunch, and the upload step reports that as a failure.
const uint8_t* CurrentData(const AsyncTextureUploadRequest& request)
{
    return request.decodedData != nullptr ? request.decodedData : request.readData;
}

// Frees just the separately allocated decoded bytes; readData points into the read's block and is
// not freed here. Calling it again does nothing, as the pointer is cleared.
void FreeDecoded(AsyncTextureUploadRequest& request)
{
    if (request.decodedData != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, request.decodedData);
    request.decodedData = nullptr;
}

void ReleasePreparedObjects(AsyncTextureUploadRequest& request);

// Ends a request after success and failure alike, so the listener is told in both cases. The
// objects go first because their fill job may still be using them, and freeing comes last: the
// caller must not touch the request afterwards.
void Finish(AsyncTextureUploadRequest& request)
{
    ReleasePreparedObjects(request);
    if (request.notify != nullptr)
        request.notify->OnAsyncUploadComplete();
    request.notify = nullptr;
    FreeAsyncTextureUploadRequest(&request);
}

// The cast is needed because the view holds a mutable pointer; the conversion job uses this view
// as its source only.
TextureDataView ReadView(const AsyncTextureUploadRequest& request)
{
    TextureDataView view;
    view.data = const_cast<uint8_t*>(CurrentData(request));
    view.imageSize = request.imageDataSize;
    view.width = request.width;
    view.height = request.height;
    view.imageCount = request.imageCount;
    view.format = request.format;
    view.mipCount = GetAsyncTextureMipCount(request.settingsWord);
    return view;
}

// One 2D upload of a request: the texture, or the unscaled second texture.
struct SubUpload
{
    // The ID and the data belong to others; the struct just refers to them and is rebuilt whenever
    // the uploads are listed.
    TextureID id;
    const uint8_t* data;
    uint64_t size;
    int32_t width, height, mipCount;
    uint32_t format;
    bool nonPowerOfTwo;
};

// The 2D uploads of a request, in order; their count.
int32_t SubUploads(const AsyncTextureUploadRequest& request, SubUpload out[2])
{
    // A padded texture is uploaded from the second converted set, the only one the conversion job
    // writes for it. Otherwise the first set holds the main texture and the second set the
    // unscaled one.
    const bool padded = GetAsyncTextureUsageMode(request.settingsWord) == kTexUsagePadded;
    const bool second = (request.flags & kAsyncTexSecondTexture) != 0;
    if ((request.flags & kAsyncTexConvert) != 0)
    {
        const AsyncTextureConvertedSet& primary = request.converted[padded ? 1 : 0];
        out[0] = SubUpload{request.textureID, primary.data, primary.imageSize, primary.width, primary.height,
                           primary.mipCount, primary.format, false};
        // A padded texture already uses the unscaled set as its main upload, so the second-texture
        // flag adds nothing in that case.
        if (!second || padded)
            return 1;
        const AsyncTextureConvertedSet& unscaled = request.converted[1];
        out[1] = SubUpload{request.secondTextureID, unscaled.data, unscaled.imageSize, unscaled.width,
                           unscaled.height, unscaled.mipCount, unscaled.format, false};
        return 2;
    }
    // Both sides must be powers of two: 256x128 gives false, 256x100 gives true. Converted sets
    // above pass false whatever their size.
    const bool nonPowerOfTwo = !IsPowerOfTwo(request.width) || !IsPowerOfTwo(request.height);
    const int32_t mipCount = GetAsyncTextureMipCount(request.settingsWord);
    out[0] = SubUpload{request.textureID, CurrentData(request), ReadBytes(request), request.width, request.height,
                       mipCount, request.format, nonPowerOfTwo};
    if (!second)
        return 1;
    // Without conversion both textures take the same bytes, size and format and differ in their ID
    // alone.
    out[1] = out[0];
    out[1].id = request.secondTextureID;
    return 2;
}

// The description borrows the sub-upload's data, so the request's bytes must outlive its use. A
// mip count of 0 is raised to 1, and callers derive the mip-mapped setting from that value.
TextureUploadDesc SubUploadDesc(const AsyncTextureUploadRequest& request, const SubUpload& sub)
{
    TextureUploadDesc desc;
    desc.textureID = sub.id;
    desc.data = sub.data;
    desc.dataSize = sub.size;
    desc.width = sub.width;
    desc.height = sub.height;
    desc.mipCount = std::max(sub.mipCount, 1);
    desc.textureFormat = sub.format;
    desc.forcedFallbackFormat = uint32_t(request.forcedFallbackFormat);
    desc.usageMode = GetAsyncTextureUsageMode(request.settingsWord);
    desc.colorSpace = request.flags & kAsyncTexColorSpaceMask;
    desc.downscaleFallback = (request.flags & kAsyncTexDownscaleFallback) != 0 ? 1 : 0;
    return desc;
}

// Unpacks the fields that PackAsyncTextureSettingsWord stored; the shifts and masks here must
// change together with the ones there. The mip bias travels in a field of its own.
void ApplySubUploadSettings(GfxDevice& device, const AsyncTextureUploadRequest& request, const SubUpload& sub,
                            bool mipMapped)
{
    GLTextureSettings settings;
    const uint32_t word = request.settingsWord;
    settings.m_Aniso = int32_t((word >> 8) & 0x3Fu);
    settings.m_FilterMode = int32_t((word >> 22) & 0x7u);
    settings.m_WrapU = int32_t((word >> 25) & 0x3u);
    settings.m_WrapV = int32_t((word >> 27) & 0x3u);
    settings.m_WrapW = int32_t((word >> 29) & 0x3u);
    settings.m_MipBias = request.mipBias;
    settings.Apply(device, sub.id, kTexDim2D, mipMapped, request.flags & kAsyncTexColorSpaceMask, 2,
                   sub.nonPowerOfTwo);
}

// Each ID's old texture is deleted before the new data is uploaded. The first failure ends the
// loop, so a later texture is then neither deleted nor uploaded, and the caller reports the error.
bool Upload2D(GfxDevice& device, const AsyncTextureUploadRequest& request)
{
    SubUpload subs[2];
    const int32_t count = SubUploads(request, subs);
    for (int32_t i = 0; i < count; ++i)
    {
        const TextureUploadDesc desc = SubUploadDesc(request, subs[i]);
        device.DeleteTexture(subs[i].id);
        if (!UploadTexture2DData(device, desc))
            return false;
        ApplySubUploadSettings(device, request, subs[i], desc.mipCount > 1);
    }
    return true;
}

// The fill of a created object: its data reaches the texture away from the device's thread.
void FillPreparedObjectJob(void* userData)
{
    AsyncTexturePreparedObject& object = *static_cast<AsyncTexturePreparedObject*>(userData);
    GetRealGfxDevice().UploadTextureAsync(object.creation);
}

// Makes a sub-upload's object from its prepared request; with `fill` its data is uploaded too.
void CreatePreparedObject(GfxDevice& device, AsyncTexturePreparedObject& object, bool fill)
{
    // A null creation means that preparing the data failed earlier or never took place. It is
    // marked as failed here, so the upload step still moves on to the next object.
    if (object.creation == nullptr || !QueryTextureObjectCreation(device, object.creation, &object.handle))
    {
        object.state = AsyncTexturePreparedObject::kFailed;
        return;
    }
    object.state = AsyncTexturePreparedObject::kCreating;
    // Without the fill the object stays in kCreating, which tells the upload step to run the fill
    // as a job and wait for it.
    if (fill)
    {
        device.UploadTextureAsync(object.creation);
        object.state = AsyncTexturePreparedObject::kReady;
    }
}

// The objects reach their IDs with their settings; false when one is missing.
bool FinishPreparedObjects(GfxDevice& device, AsyncTextureUploadRequest& request)
{
    SubUpload subs[2];
    const int32_t count = SubUploads(request, subs);
    bool complete = true;
    for (int32_t i = 0; i < count; ++i)
    {
        AsyncTexturePreparedObject& object = request.preparedObjects[i];
        const bool ready = object.state == AsyncTexturePreparedObject::kReady;
        complete = complete && ready;
        if (object.creation != nullptr)
            CompleteTextureObjectCreation(device, object.creation);
        // Cleared so that ReleasePreparedObjects, which runs later from Finish, does not complete
        // the same creation twice.
        object.creation = nullptr;
        if (ready)
            ApplySubUploadSettings(device, request, subs[i], std::max(subs[i].mipCount, 1) > 1);
    }
    return complete;
}

// Whatever of the prepared objects is left (a failed or unfinished request) is let go.
void ReleasePreparedObjects(AsyncTextureUploadRequest& request)
{
    for (AsyncTexturePreparedObject& object : request.preparedObjects)
    {
        // The fill job works on this object and its creation, so it has to end before either is
        // released or reset.
        if (!object.fill.IsEmpty())
            CompleteFence(object.fill);
        if (object.creation != nullptr || object.handle != nullptr || object.data != nullptr)
        {
            GfxDevice& device = GetRealGfxDevice();
            if (object.creation != nullptr)
                CompleteTextureObjectCreation(device, object.creation);
            ReleaseTextureObjectCreation(device, &object.handle, object.data);
        }
        // The reset puts the state back to kNone and clears the pointers, so a second call finds
        // nothing to release.
        object = AsyncTexturePreparedObject();
    }
}

// Cubes, volumes and arrays upload their data as it is read.
bool UploadOtherDimension(GfxDevice& device, const AsyncTextureUploadRequest& request, int32_t dimension)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    TextureUploadDesc desc;
    desc.textureID = request.textureID;
    desc.dimension = dimension;
    desc.data = CurrentData(request);
    desc.dataSize = ReadBytes(request);
    desc.width = request.width;
    desc.height = request.height;
    // Volumes name their slices and cube arrays their faces in the layer count; a cube array's upload takes
    // its cubes and the bytes of one face.
    desc.depth = dimension == kTexDim3D          ? std::max(request.layerCount, 1)
                 : dimension == kTexDimCubeArray ? std::max(request.layerCount / 6, 1)
                                                 : std::max(request.imageCount, 1);
    // Cubes and cube arrays step through the data by face, the other kinds by image. For a cube
    // array with 12 layers the depth above is 12 / 6 = 2 cubes, while this size still covers a
    // single face.
    desc.sliceDataSize =
        dimension == kTexDimCube || dimension == kTexDimCubeArray ? request.faceSize : request.imageDataSize;
    desc.mipCount = GetAsyncTextureMipCount(request.settingsWord);
    desc.textureFormat = request.format;
    desc.format = TextureFormatToGraphicsFormat(request.format, (request.flags & kAsyncTexColorSpaceMask) == 1);
    switch (dimension)
    {
    // A kind the device does not support returns false before any upload call, and the upload step
    // logs the failure.
    case kTexDim3D:
        if (!caps.has3DTextures)
            return false;
        device.UploadTexture3D(request.textureID, desc);
        return true;
    case kTexDimCube:
        device.DeleteTexture(request.textureID);
        device.UploadTextureCube(request.textureID, desc);
        return true;
    case kTexDim2DArray:
        if (!caps.has2DArrayTextures)
            return false;
        device.UploadTexture2DArray(request.textureID, desc);
        return true;
    case kTexDimCubeArray:
        if ((caps.shaderCaps & kShaderRequireCubeArray) == 0)
            return false;
        device.UploadTextureCubeArray(request.textureID, desc);
        return true;
    default:
        return false;
    }
}
} // namespace async_texture_upload
} // namespace

// The view refers to the set's bytes without owning them. For a converted request the pointer is
// placed by AsyncTextureReadComplete, so the view is taken after that.
TextureDataView AsyncTextureConvertedSet::View() const
{
    TextureDataView view;
    view.data = data;
    view.imageSize = imageSize;
    view.width = width;
    view.height = height;
    view.imageCount = imageCount;
    view.format = format;
    view.mipCount = mipCount;
    return view;
}

// From the lowest bit: 8 bits of mip count, 6 of anisotropy, 4 of dimension, 4 of usage mode, 3 of
// filter and 2 for each wrap mode. A value too large for its field is cut off rather than spilling
// into the next one. Mip count 10, anisotropy 1 and a dimension value of 2, with the rest 0, give
// 10 + 256 + 32768 = 33034.
uint32_t PackAsyncTextureSettingsWord(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode,
                                      int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW)
{
    return (uint32_t(mipCount) & 0xFFu) | ((uint32_t(aniso) & 0x3Fu) << 8) | ((uint32_t(dimension) & 0xFu) << 14) |
           ((uint32_t(usageMode) & 0xFu) << 18) | ((uint32_t(filter) & 0x7u) << 22) | ((uint32_t(wrapU) & 0x3u) << 25) |
           ((uint32_t(wrapV) & 0x3u) << 27) | ((uint32_t(wrapW) & 0x3u) << 29);
}

AsyncTextureUploadRequest* AllocateAsyncTextureUploadRequest()
{
    return async_texture_upload::s_Requests.Get()->requests.Allocate();
}

void FreeAsyncTextureUploadRequest(AsyncTextureUploadRequest* request)
{
    async_texture_upload::s_Requests.Get()->requests.Free(request);
}

// Returns a fence for the queued upload, or an already completed one when the file cannot supply
// the bytes. From a successful queueing on, the request belongs to the callbacks and is freed by
// Finish.
AsyncUploadFence QueueTextureUpload(Texture& texture, int32_t mipSkipCount, bool notify)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest* request = AllocateAsyncTextureUploadRequest();
    texture.FillAsyncUploadRequest(*request, mipSkipCount, notify);
    const uint64_t readSize = ReadBytes(*request);
    // The block holds the file bytes, the source format's tail bytes, then the converted sets or
    // the six reduced faces. AsyncTextureReadComplete and the repack job compute their addresses
    // from this same order.
    uint64_t total = readSize + GetTextureFormatTailBytes(request->sourceFormat);
    if ((request->flags & kAsyncTexConvert) != 0)
        total += SetBytes(request->converted[0]) + SetBytes(request->converted[1]);
    else if (RepacksCube(*request))
        total += 6 * ReduceChain(*request).bytes;
    // Rounds up to a multiple of 4: 105 becomes 108, and 108 stays as it is.
    total = (total + 3) & ~uint64_t(3);

    // The bytes must lie in the file before a ring block is sized for them.
    const bool readable = readSize > 0 && total <= UINT32_MAX && IsFileCreated(request->path) &&
                          uint64_t(request->fileOffset) + readSize <= GetFileLength(request->path);
    if (!readable)
    {
        ErrorStringMsg("async texture load: failed to load %s from %s\n", request->textureName.c_str(),
                       request->path.c_str());
        // The listener is not called on this path; the caller learns of the outcome from the
        // returned fence, which is complete at once.
        request->notify = nullptr;
        FreeAsyncTextureUploadRequest(request);
        AsyncUploadFence failed;
        failed.record = &s_FailedRequestVersion;
        failed.value = 0;
        return failed;
    }
    AsyncUploadCallbacks callbacks;
    callbacks.readComplete = &AsyncTextureReadComplete;
    callbacks.uploadStep = &AsyncTextureUploadStep;
    callbacks.userData = request;
    // Both casts keep their value, because the total was checked against the 32-bit limit and the
    // read size is part of it. The second number is the work space that follows the file bytes.
    return GetAsyncUploadManager().QueueUploadAsset(request->path.c_str(), request->fileOffset, uint32_t(readSize),
                                                    uint32_t(total - readSize), callbacks);
}

// Returns the fence of the last job it scheduled, or an empty one when the work was done inline,
// was not needed, or the read failed. After a failed read the request has already been freed.
JobFence AsyncTextureReadComplete(bool success, const AsyncUploadCallbackFrame& frame)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(frame.userData);
    request.totalDataSize = frame.readSize + frame.extraSize;
    request.readData = frame.allocation;
    if ((request.flags & kAsyncTexConvert) != 0 && frame.allocation != nullptr)
    {
        // The first set begins after the file bytes and their tail, the second directly after the
        // first set and its own tail.
        request.converted[0].data =
            frame.allocation + ReadBytes(request) + GetTextureFormatTailBytes(request.sourceFormat);
        request.converted[1].data = request.converted[0].data + SetBytes(request.converted[0]);
    }
    if (!success)
    {
        ErrorStringMsg("async texture load: failed to load %s from %s\n", request.textureName.c_str(),
                       request.path.c_str());
        Finish(request);
        return JobFence();
    }
    // The conversion flag is tested first, so a request with that flag gets neither a repack nor a
    // decrunch job. A plain request that drops no cube levels needs no job at all.
    JobFunc job = nullptr;
    if ((request.flags & kAsyncTexConvert) != 0)
        job = &AsyncTextureConversionJob;
    else if (RepacksCube(request))
        job = &AsyncTextureRepackJob;
    else if (IsCrunched(request.format))
        job = &AsyncTextureDecrunchJob;
    const bool prepareObjects = (request.flags & kAsyncTexPreparedObjects) != 0;
    if (RunsJobsInline())
    {
        if (job != nullptr)
            job(&request);
        if (prepareObjects)
            AsyncTexturePrepareObjectsJob(&request);
        return JobFence();
    }
    JobFence fence;
    if (job != nullptr)
        fence = ScheduleJobAndGetFence(job, &request);
    if (!prepareObjects)
        return fence;
    JobFence prepared;
    // The object job reads the sizes, format and data pointer that the earlier job rewrites, so it
    // must wait for it. The inline branch above keeps the same order by calling them in turn.
    ScheduleJobDepends(prepared, &AsyncTexturePrepareObjectsJob, &request, fence);
    return prepared;
}

void AsyncTexturePrepareObjectsJob(void* userData)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
    // The upload step likewise uses prepared objects for 2D textures only, so other dimensions
    // take the ordinary upload there.
    if (CurrentData(request) == nullptr || GetAsyncTextureDimension(request.settingsWord) != kTexDim2D)
        return;
    GfxDevice& device = GetRealGfxDevice();
    const bool inUploadStep = (request.flags & kAsyncTexObjectsInUploadStep) != 0;
    SubUpload subs[2];
    const int32_t count = SubUploads(request, subs);
    bool failed = false;
    for (int32_t i = 0; i < count; ++i)
    {
        AsyncTexturePreparedObject& object = request.preparedObjects[i];
        TextureUploadDesc desc = SubUploadDesc(request, subs[i]);
        // The prepared data is read until the object is filled.
        desc.keepPreparedData = 1;
        // On failure the prepared data has already been freed and object.data is null, so only the
        // state has to be recorded.
        object.creation = BeginAsyncTexture2DUpload(device, desc, object.data);
        if (object.creation == nullptr)
        {
            object.state = AsyncTexturePreparedObject::kFailed;
            failed = true;
            continue;
        }
        // When objects are to be made in the upload step, this job stops after preparing the data
        // and leaves the state at kNone for the step to pick up.
        if (!inUploadStep)
        {
            CreatePreparedObject(device, object, true);
            failed = failed || object.state == AsyncTexturePreparedObject::kFailed;
        }
    }
    if (failed)
        ErrorString("AsyncResourceUpload failed.");
}

// Writes the converted sets into the work space behind the file bytes and leaves the source
// unchanged. Both sets are copied from the source, not one from the other.
void AsyncTextureConversionJob(void* userData)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
    const TextureDataView source = ReadView(request);
    const bool padded = GetAsyncTextureUsageMode(request.settingsWord) == kTexUsagePadded;
    const TextureDataView scaled = request.converted[0].View(), unscaled = request.converted[1].View();
    for (int32_t image = 0; image < request.imageCount; ++image)
    {
        // The scaled set is skipped for padded textures, because SubUploads takes their data from
        // the unscaled set alone.
        if (!padded)
            for (int32_t mip = 0; mip < scaled.mipCount; ++mip)
                CopyImageTo(source, scaled, image, mip, false, true);
        for (int32_t mip = 0; mip < unscaled.mipCount; ++mip)
            CopyImageTo(source, unscaled, image, mip, true, false);
    }
}

// Drops the large levels of each face and packs what remains, so that the six faces lie one after
// another. Afterwards the request describes one image that contains all six faces.
void AsyncTextureRepackJob(void* userData)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
    const ReducedChain chain = ReduceChain(request);
    const uint8_t* faces = CurrentData(request);
    const uint64_t faceSize = ReadBytes(request) / 6;
    // This address depends on the old image size and count, so it is taken before those fields are
    // overwritten below.
    uint8_t* area = request.readData + ReadBytes(request) + GetTextureFormatTailBytes(request.sourceFormat);
    if (faces != nullptr && chain.bytes <= faceSize)
        for (int face = 0; face < 6; ++face)
            std::memmove(area + chain.bytes * face, faces + faceSize * face + (faceSize - chain.bytes), chain.bytes);
    // Comes after the copy, since the faces may have been read from the decoded bytes.
    FreeDecoded(request);
    request.readData = area;
    request.width = chain.width;
    request.height = chain.height;
    SetAsyncTextureMipCount(request.settingsWord, chain.mipCount);
    request.imageCount = 1;
    request.imageDataSize = 6 * chain.bytes;
    request.faceSize = chain.bytes;
}

void AsyncTextureDecrunchJob(void* userData)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(userData);
    const int32_t mipCount = GetAsyncTextureMipCount(request.settingsWord);
    const bool cube = GetAsyncTextureDimension(request.settingsWord) == kTexDimCube;
    const int32_t skip =
        std::max(0, ComputeMipSkip(int32_t(request.mipSkipCount), mipCount, request.width, request.height, false));
    // Holds the crunched byte count going in and the decoded byte count afterwards; the format is
    // replaced in the same way.
    uint64_t size = ReadBytes(request);
    TextureFormat format = request.format;
    void* decoded = DecompressCrunch(request.readData, size, format, mipCount, request.width, request.height,
                                     cube ? 6 : 1, kMemTempJobAlloc, skip);
    if (decoded == nullptr)
    {
        // No data is left to upload: the upload step reports the failure without decrunching again.
        ErrorString("DoDeCruncherJob failed.");
        request.readData = nullptr;
        return;
    }
    // From here on CurrentData returns the decoded bytes, which FreeDecoded must release with the
    // same memory label.
    request.decodedData = static_cast<uint8_t*>(decoded);
    request.format = format;
    request.width = std::max(1, request.width >> skip);
    request.height = std::max(1, request.height >> skip);
    SetAsyncTextureMipCount(request.settingsWord, std::max(1, mipCount - skip));
    // A cube keeps all its faces in one image: 6144 decoded bytes give an image of 6144 and faces
    // of 1024. Other textures divide the bytes among their images, with a count of 0 treated as 1.
    request.imageDataSize = cube ? size : size / uint64_t(std::max(request.imageCount, 1));
    if (cube)
    {
        request.imageCount = 1;
        // Each face was decompressed from the first kept level: the faces are already packed.
        request.faceSize = size / 6;
    }
}

// May be called several times for one request. It asks for another call while a fill is running or
// a sub-upload remains, and subUploadIndex and the object states carry the progress between calls.
// Once it returns kAsyncUploadStepFinished the request is gone.
int32_t AsyncTextureUploadStep(GfxDevice& device, const AsyncUploadCallbackFrame& frame)
{
    using namespace async_texture_upload;
    AsyncTextureUploadRequest& request = *static_cast<AsyncTextureUploadRequest*>(frame.userData);
    const int32_t dimension = GetAsyncTextureDimension(request.settingsWord);
    const bool preparedObjects = (request.flags & kAsyncTexPreparedObjects) != 0 && dimension == kTexDim2D;
    if (preparedObjects && (request.flags & kAsyncTexObjectsInUploadStep) != 0)
    {
        // One sub-upload per step: its object is made here and filled on a job.
        SubUpload subs[2];
        const int32_t count = SubUploads(request, subs);
        if (request.subUploadIndex < count)
        {
            AsyncTexturePreparedObject& object = request.preparedObjects[request.subUploadIndex];
            // A later call for the same object finds it in kCreating, so the object is not created
            // twice while its fill is running.
            if (object.state == AsyncTexturePreparedObject::kNone)
            {
                CreatePreparedObject(device, object, false);
                if (object.state == AsyncTexturePreparedObject::kCreating)
                {
                    if (RunsJobsInline())
                        FillPreparedObjectJob(&object);
                    else
                        object.fill = ScheduleJobAndGetFence(&FillPreparedObjectJob, &object);
                }
            }
            if (object.state == AsyncTexturePreparedObject::kCreating)
            {
                // Returns instead of blocking while the job runs. An inline fill leaves the fence
                // empty, and the object counts as ready straight away.
                if (!object.fill.IsEmpty() && !IsFenceDone(object.fill))
                    return kAsyncUploadStepNextPass;
                if (!object.fill.IsEmpty())
                    CompleteFence(object.fill);
                object.fill.Clear();
                object.state = AsyncTexturePreparedObject::kReady;
            }
            // A failed object also advances the index; FinishPreparedObjects finds its state later
            // and the failure is logged then.
            ++request.subUploadIndex;
            if (request.subUploadIndex < count)
                return kAsyncUploadStepAgain;
        }
    }
    const bool uploaded =
        preparedObjects ? FinishPreparedObjects(device, request)
                        : CurrentData(request) != nullptr && (dimension == kTexDim2D
                                                                  ? Upload2D(device, request)
                                                                  : UploadOtherDimension(device, request, dimension));
    // In the mode that fills objects on jobs, each of those fills has ended by now, so none still
    // reads the decoded bytes.
    FreeDecoded(request);
    if (!uploaded)
        ErrorString("AsyncResourceUpload failed.");
    // The name is set whether or not the upload succeeded, and has to be set before Finish frees
    // the request that holds it.
    if (!request.textureName.empty())
        device.SetTextureName(request.textureID, request.textureName.c_str());
    Finish(request);
    return kAsyncUploadStepFinished;
}

// ---- The device's asynchronous 2D creation

void* BeginAsyncTexture2DUpload(GfxDevice& device, const TextureUploadDesc& desc, PreparedTextureUpload*& preparedOut)
{
    preparedOut = ZORVA_NEW(PreparedTextureUpload, kMemGfxDevice)();
    void* creation = nullptr;
    if (PrepareTextureUpload(desc, *preparedOut))
    {
        const PreparedTextureUpload& prepared = *preparedOut;
        // Levels skipped during preparation are not part of the data handed over: 9 levels with 2
        // skipped leave 7.
        const int32_t mipCount = std::max(prepared.mipCount - prepared.skippedMipCount, 1);
        const uint32_t format = TextureFormatToGraphicsFormat(prepared.textureFormat, desc.colorSpace == 1);
        // The device reads every level it is told of: data that does not hold them makes no object.
        const uint64_t needed = ComputeMipChainSize(prepared.width, prepared.height, format, mipCount);
        if (prepared.data != nullptr && needed <= prepared.dataSize)
            creation = device.CreateTextureRequest(desc.textureID, kTexDim2D, prepared.data, prepared.width,
                                                   prepared.height, format, mipCount, prepared.uploadFlags);
    }
    if (creation == nullptr || desc.keepPreparedData == 0)
    {
        FreePreparedTextureUpload(*preparedOut);
        ZORVA_DELETE(preparedOut, kMemGfxDevice);
        preparedOut = nullptr;
    }
    return creation;
}

bool QueryTextureObjectCreation(GfxDevice& device, void* creation, void** handle)
{
    if (creation == nullptr || handle == nullptr)
        return false;
    return device.CreateTextureAsync(creation, handle);
}

void CompleteTextureObjectCreation(GfxDevice& device, void* creation)
{
    if (creation != nullptr)
        device.FinishTextureAsync(creation);
}

// The handle and the prepared data are released independently, and either may be missing. The data
// pointer is taken by reference and cleared, so a repeated call does not free it twice. Any fill
// that reads the data must have ended first.
void ReleaseTextureObjectCreation(GfxDevice& device, void** handle, PreparedTextureUpload*& prepared)
{
    if (handle != nullptr && *handle != nullptr)
        device.ReleaseTextureAsyncHandle(handle);
    if (prepared != nullptr)
    {
        FreePreparedTextureUpload(*prepared);
        ZORVA_DELETE(prepared, kMemGfxDevice);
        prepared = nullptr;
    }
}
