/*
 * Keeps the frame size the shell reports and, on destruction, withdraws the texture ID from the ID
 * map and the device and itself from the screen manager, since the pixels belong to a native
 * buffer.
 */
#include "Runtime/Graphics/LowerResBlitTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Graphics/ScreenManager.h"

ZORVA_IMPLEMENT_OBJECT(LowerResBlitTexture, 1480428607, kTypeNoFlags)

LowerResBlitTexture::LowerResBlitTexture(MemLabelId label, ObjectCreationMode mode) : Texture(label, mode) {}

LowerResBlitTexture::~LowerResBlitTexture() = default;

void LowerResBlitTexture::PrepareDestroy()
{
    GetTextureIDMap().SetResource(m_TexID, nullptr);
    // The buffer is the shell's: the device only forgets it.
    if (HasGfxDevice())
        GetGfxDevice().UnregisterNativeTexture(m_TexID);
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->ForgetLowerResBlitTexture(this);
    // The base class goes last because the steps above still use m_TexID.
    Super::PrepareDestroy();
}

bool LowerResBlitTexture::ExtractImage(ImageReference&, int32_t) const
{
    return false;
}

void LowerResBlitTexture::SetSize(int32_t width, int32_t height, bool upsideDown)
{
    m_Width = width;
    m_Height = height;
    m_TexelSizeX = width > 0 ? 1.0f / float(width) : 1.0f;
    // A height of 1080 stored upside down gives -1/1080; zero or less gives 1 whatever the flag,
    // so nothing divides by zero.
    m_TexelSizeY = height > 0 ? (upsideDown ? -1.0f : 1.0f) / float(height) : 1.0f;
}
