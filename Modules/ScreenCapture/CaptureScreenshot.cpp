/*
 * Turns a pending request into a PNG in two stages. CaptureIfPending reads the pixels on the
 * calling thread through CaptureScreenImage and hands the image with its path to a worker thread,
 * where StoreScreenshot encodes and writes it. The request lives in file-level variables set by
 * RequestScreenshotCapture, and the worker reports back through s_LastStoreSucceeded, which may be
 * read only after waiting for the worker. Factors of 2 or more go through CaptureSuperSized, which
 * re-renders the display with shifted cameras and puts cameras, textures and anisotropy limits
 * back afterwards. InitializeScreenCaptureModule must run before a request can be served.
 */
#include "Modules/ScreenCapture/CaptureScreenshot.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/ImageDecoder.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Misc/Player.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <cmath>
#include <cstring>
#include <vector>

using namespace image_formats;

namespace
{
// The pending request.
char* s_PendingPath = nullptr;
int32_t s_SuperSize = 1;
int32_t s_StereoMode = 0;
// Written by the worker, read after waiting for it.
bool s_LastStoreSucceeded = false;

// What the worker needs for one store. It holds its own path string because CaptureIfPending frees
// s_PendingPath as soon as the thread has been started. Ownership of both the job and its image
// passes to StoreEntry.
struct StoreJob
{
    core::string path;
    Image* image;
};

class CaptureScreenshotImplementation : public ICaptureScreenshot
{
public:
    CaptureScreenshotImplementation() { m_Worker.SetName("ScreenCapture"); }
    // Waiting here keeps the thread from outliving m_Worker while a file is still being written.
    ~CaptureScreenshotImplementation() override { m_Worker.WaitForExit(); }

    bool IsCapturePending() override { return s_PendingPath != nullptr; }
    void CaptureIfPending() override;
    void WaitForStore() { m_Worker.WaitForExit(); }

private:
    static void* StoreEntry(void* userData);
    Thread m_Worker;
};

CaptureScreenshotImplementation* s_Implementation = nullptr;

// Thread entry for one store. It is the last owner of the job and the image and deletes both
// whether or not the store succeeded; the result survives only in s_LastStoreSucceeded.
void* CaptureScreenshotImplementation::StoreEntry(void* userData)
{
    StoreJob* job = static_cast<StoreJob*>(userData);
    s_LastStoreSucceeded = StoreScreenshot(*job->image, job->path.c_str());
    ZORVA_DELETE(job->image, kMemImage);
    ZORVA_DELETE(job, kMemImage);
    return nullptr;
}

// Serves the pending request, if there is one, and clears it on success and on failure alike, so a
// capture that fails is reported once and not tried again on the next frame.
void CaptureScreenshotImplementation::CaptureIfPending()
{
    if (s_PendingPath == nullptr)
        return;
    s_LastStoreSucceeded = false;
    if (Image* image = CaptureScreenImage(s_SuperSize, s_StereoMode))
    {
        // From Run onwards the worker owns the job, so nothing here may touch it or the image
        // after that call.
        StoreJob* job = ZORVA_NEW(StoreJob, kMemImage)();
        job->path = s_PendingPath;
        job->image = image;
        // One store at a time: the previous file is written before this one starts.
        m_Worker.WaitForExit();
        m_Worker.Run(&StoreEntry, job);
    }
    else
        ErrorString("Failed to capture screen shot");
    ZORVA_FREE(kMemImage, s_PendingPath);
    s_PendingPath = nullptr;
}

// The player loop's capture slot: only a Metal device presents without the shell's capture point.
void UpdateCaptureScreenshot()
{
    if (s_Implementation != nullptr && HasGfxDevice() && GetGfxDevice().GetRenderer() == kGfxRendererMetal)
        s_Implementation->CaptureIfPending();
}

// State of a camera before super-sizing. The camera is kept by instance ID and looked up again at
// each use, so one destroyed while the passes render is skipped instead of being reached through a
// stale pointer.
struct SavedCamera
{
    InstanceID camera;
    Rectf viewport;
    bool orthographic;
    Matrix4x4f projection;
    bool explicitProjection;
};

struct SavedTexture
{
    InstanceID texture;
    float mipBias;
};

// Only the pointer goes to the device, so the image must already have the size of the rect at four
// bytes per pixel, as both callers allocate it.
bool ReadScreen(GfxDevice& device, const RectInt& rect, Image& into)
{
    return device.CaptureScreenshot(rect, into.GetImageData());
}

// Renders the display factor x factor times, each pass shifted by a fraction of a pixel, and
// spreads each pass over the result with a stride of factor. Returns null if an image cannot be
// allocated or a read fails; otherwise the caller owns the result.
Image* CaptureSuperSized(GfxDevice& device, const RectInt& rect, int32_t factor)
{
    Image* result = ZORVA_NEW(Image, kMemImage)(rect.width * factor, rect.height * factor, kRGBA8);
    Image pass(rect.width, rect.height, kRGBA8);
    if (!result->IsValid() || !pass.IsValid())
    {
        ZORVA_DELETE(result, kMemImage);
        return nullptr;
    }

    std::vector<SavedCamera> cameras;
    if (RenderManager* manager = GetRenderManagerPtr())
    {
        std::vector<Camera*> all(manager->GetCameraCount());
        // GetAllCameras returns how many entries it filled, and the list is cut to that number.
        all.resize(manager->GetAllCameras(all.data(), all.size()));
        for (Camera* camera : all)
            if (camera != nullptr)
                cameras.push_back({camera->GetInstanceID(), camera->GetNormalizedViewportRect(),
                                   camera->GetOrthographic(), camera->GetProjectionMatrix(),
                                   camera->GetProjectionMatrixMode() == Camera::kProjectionExplicit});
    }

    int32_t anisoMin = 0, anisoMax = 0;
    GetAnisoLimits(anisoMin, anisoMax);
    SetAnisoLimits(16, 16);
    std::vector<SavedTexture> textures;
    dynamic_array<Object*> found(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Texture>(), found, false);
    // A larger picture needs sharper mips, so the bias falls with the factor: factor 2 gives -(1 +
    // 1) = -2, factor 4 gives -(1 + 2) = -3.
    const float bias = -(1.0f + std::log2(float(factor)));
    for (Object* object : found)
    {
        Texture& texture = static_cast<Texture&>(*object);
        // The bias is recorded before it is changed, and for textures that keep theirs too, so the
        // loop after the passes can treat them alike.
        textures.push_back({texture.GetInstanceID(), texture.GetSettings().m_MipBias});
        if (texture.HasMipMap() && texture.GetDimension() == kTexDim2D)
            texture.GetSettings().m_MipBias += bias;
        texture.ApplySettings();
    }

    bool read = true;
    for (int32_t r = 0; r < factor && read; ++r)
    {
        for (int32_t c = 0; c < factor && read; ++c)
        {
            // Offsets in pixels, from -0.5 up to just below 0.5. Factor 2 gives -0.5 and 0; factor
            // 4 gives -0.5, -0.25, 0 and 0.25.
            const float dx = float(c) / float(factor) - 0.5f;
            const float dy = float(r) / float(factor) - 0.5f;
            for (const SavedCamera& saved : cameras)
            {
                Camera* camera = PPtr<Camera>::FromInstanceID(saved.camera).Dereference();
                if (camera == nullptr)
                    continue;
                // Each pass starts again from the camera's unshifted projection. Without this the
                // offsets of earlier passes would add up.
                camera->ResetProjectionMatrix();
                if (saved.explicitProjection)
                    camera->SetProjectionMatrix(saved.projection);
                Matrix4x4f projection = camera->GetProjectionMatrix();
                const RectInt pixels = camera->GetScreenViewportRectInt();
                // Clip space is 2 units wide, so one pixel is 2 / width. With 64 pixels and dx =
                // -0.5, mx is -0.5 / 32 = -1/64. An empty viewport gets no shift, which avoids
                // dividing by zero.
                const float mx = pixels.width > 0 ? dx / (float(pixels.width) * 0.5f) : 0.0f;
                const float my = pixels.height > 0 ? dy / (float(pixels.height) * 0.5f) : 0.0f;
                if (camera->GetOrthographic())
                {
                    // An orthographic projection has w = 1, so the shift goes into the translation
                    // column.
                    projection.Get(0, 3) -= mx;
                    projection.Get(1, 3) -= my;
                }
                else
                {
                    // In a perspective projection the third column is multiplied by view z and
                    // then divided by w = -z. Adding here therefore moves the picture the same way
                    // as subtracting does in the orthographic case.
                    projection.Get(0, 2) += mx;
                    projection.Get(1, 2) += my;
                }
                camera->SetProjectionMatrix(projection);
            }
            // The frame's colour-space writes, as the player frame sets them.
            const bool srgb = device.GetSRGBWrite();
            device.SetSRGBWrite(GetActiveColorSpace() == 1);
            PlayerRenderDisplay(0);
            device.SetSRGBWrite(srgb);
            read = ReadScreen(device, rect, pass);
            for (int32_t y = 0; y < rect.height && read; ++y)
            {
                const uint32_t* from = reinterpret_cast<const uint32_t*>(pass.GetRowPtr(y));
                // Pixel (x, y) of pass (c, r) lands at (x * factor + c, y * factor + r). With
                // factor 2, pixel (32, 32) of pass (1, 0) becomes (65, 64).
                uint32_t* to = reinterpret_cast<uint32_t*>(result->GetRowPtr(y * factor + r));
                for (int32_t x = 0; x < rect.width; ++x)
                    to[x * factor + c] = from[x];
            }
        }
    }

    // A failed read ends the loops but still comes through here, so the engine's state is restored
    // before the result is discarded.
    SetAnisoLimits(anisoMin, anisoMax);
    for (const SavedTexture& saved : textures)
        if (Texture* texture = PPtr<Texture>::FromInstanceID(saved.texture).Dereference())
        {
            texture->GetSettings().m_MipBias = saved.mipBias;
            texture->ApplySettings();
        }
    for (const SavedCamera& saved : cameras)
        if (Camera* camera = PPtr<Camera>::FromInstanceID(saved.camera).Dereference())
        {
            camera->SetNormalizedViewportRect(saved.viewport);
            camera->ResetProjectionMatrix();
            if (saved.explicitProjection)
                camera->SetProjectionMatrix(saved.projection);
        }
    if (!read)
    {
        ZORVA_DELETE(result, kMemImage);
        return nullptr;
    }
    return result;
}
} // namespace

// Keeps a private copy of the path, terminator included, so the caller's string may go away before
// the capture. A null path just withdraws the pending request.
void RequestScreenshotCapture(const char* path, int32_t superSize, int32_t stereoMode)
{
    if (s_PendingPath != nullptr)
        ZORVA_FREE(kMemImage, s_PendingPath);
    s_PendingPath = nullptr;
    if (path == nullptr)
        return;
    const size_t length = std::strlen(path);
    s_PendingPath = static_cast<char*>(ZORVA_MALLOC(kMemImage, length + 1));
    std::memcpy(s_PendingPath, path, length + 1);
    s_SuperSize = superSize;
    s_StereoMode = stereoMode;
}

bool WaitForScreenshotStore()
{
    if (s_Implementation == nullptr)
        return false;
    // The wait has to come before the read below, since the worker writes the flag.
    s_Implementation->WaitForStore();
    return s_LastStoreSucceeded;
}

bool CaptureScreenshotToFile(const char* path, int32_t superSize)
{
    if (s_Implementation == nullptr || path == nullptr)
        return false;
    RequestScreenshotCapture(path, superSize);
    s_Implementation->CaptureIfPending();
    return WaitForScreenshotStore();
}

// Picks the source of the picture: the VR eyes, the shifted renders of CaptureSuperSized, or a
// single read of the screen. The factor plays no part in an eye capture.
Image* CaptureScreenImage(int32_t superSize, int32_t stereoMode)
{
    if (!HasGfxDevice())
        return nullptr;
    GfxDevice& device = GetGfxDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    // A stereo capture takes the eyes from the VR device, in the mirror mode of the same number.
    IVRDevice* vr = GetIVRDevice();
    if (stereoMode != 0 && vr != nullptr && vr->CanCaptureEyeTextures())
    {
        vr->CreateCaptureTexture(screen != nullptr ? screen->GetWidth() : 0, screen != nullptr ? screen->GetHeight() : 0,
                                 stereoMode);
        return static_cast<Image*>(vr->CaptureEyeTexturesToImage());
    }
    RectInt rect(0, 0, screen != nullptr ? screen->GetWidth() : 0, screen != nullptr ? screen->GetHeight() : 0);
    // A shell whose screen has no size yet presents its back buffer: that is the picture.
    const RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    if ((rect.width <= 0 || rect.height <= 0) && back != nullptr)
        rect = RectInt(0, 0, back->width, back->height);
    if (rect.width <= 0 || rect.height <= 0)
        return nullptr;
    // Factors of 1, 0 and below fall through to the single read.
    if (superSize >= 2)
        return CaptureSuperSized(device, rect, superSize);
    Image* image = ZORVA_NEW(Image, kMemImage)(rect.width, rect.height, kRGBA8);
    if (!image->IsValid() || !ReadScreen(device, rect, *image))
    {
        ZORVA_DELETE(image, kMemImage);
        return nullptr;
    }
    return image;
}

// Converts the caller's image in place, so it has lost its alpha channel when this returns. In a
// capture this runs on the worker thread.
bool StoreScreenshot(Image& image, const char* path)
{
    image.Reformat(image.GetWidth(), image.GetHeight(), kRGB8, kBlitCopy);
    if (!image.IsValid() || !WriteImageToPNGFile(image, path))
    {
        ErrorString(Format("Failed to store screen shot (%s)", path).c_str());
        return false;
    }
    return true;
}

// A second call while the module is running changes nothing.
void InitializeScreenCaptureModule()
{
    if (s_Implementation != nullptr)
        return;
    s_Implementation = ZORVA_NEW(CaptureScreenshotImplementation, kMemImage)();
    SetICaptureScreenshot(s_Implementation);
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateCaptureScreenshot] = &UpdateCaptureScreenshot;
}

void CleanupScreenCaptureModule()
{
    if (s_Implementation == nullptr)
        return;
    // Both ways to reach the object, the player loop slot and the interface pointer, are cleared
    // before it is deleted.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_UpdateCaptureScreenshot] = nullptr;
    SetICaptureScreenshot(nullptr);
    // The destructor waits for the worker's last store.
    ZORVA_DELETE(s_Implementation, kMemImage);
    s_Implementation = nullptr;
}
