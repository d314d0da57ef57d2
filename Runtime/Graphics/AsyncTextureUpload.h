#pragma once
// The texture side of the asynchronous upload: the request a texture fills from its stream data, its sizing
// in the ring buffer, the jobs that prepare the read bytes (conversion to the device size, cube repacking,
// crunch decompression) and the upload step that hands them to the device. Requests are recycled through a
// pool of their own.
//
// Ring layout of one request: the read bytes and their format's tail, then (when converting) the two converted
// image sets with their tails, or (plain cubes that drop levels) the repacking area.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/TextureUploadDesc.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Threads/AtomicQueue.h"

#include <cstdint>

class Texture;

enum AsyncTextureRequestFlags : uint8_t
{
    kAsyncTexColorSpaceMask = 0x3,
    // The read data is converted on a job into one or two image sets before the upload.
    kAsyncTexConvert = 0x4,
    // A second texture is uploaded (from the second converted set, or from the same data).
    kAsyncTexSecondTexture = 0x8,
    kAsyncTexMipMaps = 0x10,
    kAsyncTexDownscaleFallback = 0x20,
    // The device creates the 2D texture objects away from its thread: their creation requests are prepared on
    // a job after the read.
    kAsyncTexPreparedObjects = 0x40,
    // With kAsyncTexPreparedObjects: the objects are created in the upload step, one sub-upload per step, and
    // filled on a job; without it the preparation job creates and fills them.
    kAsyncTexObjectsInUploadStep = 0x80,
};

struct PreparedTextureUpload;

// The texture object of one sub-upload made through the device's asynchronous creation: its creation request,
// the handle of the creation under way, the prepared data it reads and the job that fills it.
struct AsyncTexturePreparedObject
{
    void* creation = nullptr;
    void* handle = nullptr;
    PreparedTextureUpload* data = nullptr;
    JobFence fill;
    enum State : uint8_t
    {
        kNone,
        kCreating, // created; the fill job may still run
        kReady,
        kFailed,
    };
    State state = kNone;
};

// One converted image set; the layout of SharedTextureData.
struct AsyncTextureConvertedSet
{
    uint8_t* data = nullptr;
    uint64_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    uint32_t format = 0;
    int32_t mipCount = 0;

    TextureDataView View() const;
};

struct AsyncTextureUploadRequest : AtomicNode
{
    TextureID textureID = 0;
    // The unscaled texture's ID with kAsyncTexSecondTexture.
    TextureID secondTextureID = 0;
    // Bytes of one image with its chain; for cubes the decoding jobs set it to the six faces and one face.
    uint64_t imageDataSize = 0;
    // Bytes of one face with its chain (cubes and cube arrays).
    uint64_t faceSize = 0;
    int32_t imageCount = 0;
    // Slices of a volume, faces of a cube array (six a cube); 1 otherwise.
    int32_t layerCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    float mipBias = 0.0f;
    // The stored format and the format the read data has after decoding.
    uint32_t sourceFormat = 0;
    uint32_t format = 0;
    // Bits 0-7 mip count, 8-13 anisotropy, 14-17 dimension, 18-21 usage mode, 22-24 filter, 25-30 wrap U, V, W.
    uint32_t settingsWord = 0;
    uint8_t flags = 0;
    uint8_t* readData = nullptr;
    // Owned (label "TempJobAlloc") when a decompression produced it.
    uint8_t* decodedData = nullptr;
    // The second set is the one uploaded alone for a padded texture.
    AsyncTextureConvertedSet converted[2];
    int32_t subUploadIndex = 0;
    // One per sub-upload (the texture, and the unscaled second texture) with kAsyncTexPreparedObjects.
    AsyncTexturePreparedObject preparedObjects[2];
    uint32_t totalDataSize = 0;
    // Top levels the quality settings drop.
    uint32_t mipSkipCount = 0;
    core::string path;
    uint32_t fileOffset = 0;
    core::string textureName;
    int32_t forcedFallbackFormat = 4;
    // Told when the upload reached the device; null when nobody waits.
    Texture* notify = nullptr;
};

uint32_t PackAsyncTextureSettingsWord(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode,
                                      int32_t filter, int32_t wrapU, int32_t wrapV, int32_t wrapW);
inline int32_t GetAsyncTextureMipCount(uint32_t word)
{
    return int32_t(word & 0xFFu);
}
inline void SetAsyncTextureMipCount(uint32_t& word, int32_t mipCount)
{
    word = (word & ~0xFFu) | (uint32_t(mipCount) & 0xFFu);
}
inline int32_t GetAsyncTextureDimension(uint32_t word)
{
    return int32_t((word >> 14) & 0xFu);
}
inline int32_t GetAsyncTextureUsageMode(uint32_t word)
{
    return int32_t((word >> 18) & 0xFu);
}

AsyncTextureUploadRequest* AllocateAsyncTextureUploadRequest();
void FreeAsyncTextureUploadRequest(AsyncTextureUploadRequest* request);

// Builds the texture's request (the texture fills it), sizes it and queues its read; the texture keeps the
// handle. When the bytes do not lie in the file, the error of a failed read and a handle already complete.
AsyncUploadFence QueueTextureUpload(Texture& texture, int32_t mipSkipCount, bool notify);

// The request's callbacks and jobs, as the manager and the job system run them.
JobFence AsyncTextureReadComplete(bool success, const AsyncUploadCallbackFrame& frame);
int32_t AsyncTextureUploadStep(GfxDevice& device, const AsyncUploadCallbackFrame& frame);
void AsyncTextureConversionJob(void* request);
void AsyncTextureRepackJob(void* request);
void AsyncTextureDecrunchJob(void* request);
void AsyncTexturePrepareObjectsJob(void* request);

// The device's asynchronous 2D creation from a texture upload description: the data is prepared (crunch
// decompressed, levels dropped) and a creation request made from it. Null when either fails; the prepared
// record is handed out only when the description asks to keep it (else it is freed).
void* BeginAsyncTexture2DUpload(GfxDevice& device, const TextureUploadDesc& desc, PreparedTextureUpload*& preparedOut);
// Null for a null request; else whether the object was made (the handle set).
bool QueryTextureObjectCreation(GfxDevice& device, void* creation, void** handle);
// The object reaches its ID (skipped for a null request); the request is gone afterwards.
void CompleteTextureObjectCreation(GfxDevice& device, void* creation);
// Lets go of the creation's handle and the prepared record.
void ReleaseTextureObjectCreation(GfxDevice& device, void** handle, PreparedTextureUpload*& prepared);
