/*
 * Draws a pixel buffer of the loader into the player's texture. PlayerPriv::UpdateTexture fetches
 * the buffer and hands it to Blit, which has the texture cache wrap it as a native texture, points
 * a persistent wrapper Texture2D at it and runs a flipping decode pass. The native texture then
 * goes back to the cache, which holds it until the GPU is done. Wrapper and cache live on between
 * frames and are both replaced when the renderer changes to or from Metal.
 */
#include "Modules/Video/Public/Media/AVFoundation/PixelBufferBlitter.h"

#include "Modules/Video/Public/Base/VideoYUV420Convert.h"
#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Modules/Video/Public/Media/AVFoundation/TextureCache.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>

Texture2D* PixelBufferBlitter::GetWrapper() const
{
    // An instance ID is kept instead of a pointer, so a wrapper destroyed elsewhere leaves nothing
    // dangling here, and Blit can make a new one.
    return m_Wrapper != 0 ? object_cast<Texture2D>(Object::IDToPointer(m_Wrapper)) : nullptr;
}

void PixelBufferBlitter::CreateCache()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    m_Cache = device != nullptr ? CreateTextureCache(device->GetRenderer()) : nullptr;
}

bool PixelBufferBlitter::Blit(ios::CVPixelBufferRef buffer, Texture* target, bool split)
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || buffer == nullptr)
        return false;
    // The renderer changed under the cache.
    if (m_Cache == nullptr || (device->GetRenderer() == kGfxRendererMetal) != m_Cache->IsMetal())
    {
        Release();
        CreateCache();
        if (m_Cache == nullptr)
            return false;
    }
    // The size is read now because the next statement moves the buffer away.
    const uint32_t width = buffer->width, height = buffer->height;
    void* native = m_Cache->CreateTexture(std::move(buffer), width, height);
    if (native == nullptr)
        return false;

    Texture2D* wrapper = GetWrapper();
    if (wrapper == nullptr)
    {
        wrapper = CreateObjectFromCode<Texture2D>();
        wrapper->SetHideFlags(61);
        wrapper->InitTexture(int32_t(width), int32_t(height), 5, Texture2D::kExternalTexture, 1, -1);
        wrapper->SetFilterMode(0);
        wrapper->SetWrapMode(1);
        m_Wrapper = wrapper->GetInstanceID();
    }
    // The wrapper keeps its texture ID from frame to frame while the native texture behind it
    // changes, so the old registration is dropped before the new one is made.
    device->UnregisterNativeTexture(wrapper->GetTextureID());
    device->RegisterNativeTexture(wrapper->GetTextureID(), native);
    wrapper->ApplySettings();

    const bool converted = BlitVideoDecodePass(split ? kVideoDecodeFlipRGBASplitToRGBA : kVideoDecodeFlipRGBAToRGBA,
                                               wrapper, dynamic_cast<RenderTexture*>(target));
    // This follows the decode pass that reads the texture and runs even if the pass failed, so
    // each created texture gets its one release.
    m_Cache->ReleaseTexture(native);
    return converted;
}

void PixelBufferBlitter::Release()
{
    if (Texture2D* wrapper = GetWrapper())
    {
        if (GfxDevice* device = GetUncheckedGfxDevice())
            device->UnregisterNativeTexture(wrapper->GetTextureID());
        DestroyObjectHighLevel(wrapper);
    }
    m_Wrapper = 0;
    if (m_Cache != nullptr)
        m_Cache->DestroyAfterGPU();
    m_Cache = nullptr;
}

PlayerPriv::PlayerPriv()
{
    blitter.CreateCache();
}

PlayerPriv::~PlayerPriv() = default;

bool PlayerPriv::UpdateTexture(Texture* target, ios::CMTime time, int64_t* frameIndex)
{
    ios::CVPixelBufferRef buffer = loader->CopyPixelBufferForItemTime(time);
    if (buffer == nullptr)
        return false;
    const bool split = splitAlphaAllowed && loader->HasSplitAlpha();
    const bool ok = blitter.Blit(std::move(buffer), target, split);
    // At 30 frames per second, 1.5 s gives index 45. The cast drops the fraction, so 1.52 s (45.6)
    // gives 45 as well.
    if (ok && frameIndex != nullptr)
        *frameIndex = int64_t(ios::CMTimeGetSeconds(time) * loader->GetFrameRate());
    return ok;
}
