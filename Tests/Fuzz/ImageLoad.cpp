// Fuzzes image loading the way a script or the shell loads an image: any bytes go through
// LoadImageIntoTexture into a 2D texture on the OpenGL ES device (Mesa), which decodes PNG or JPEG, re-fits
// the texture, rebuilds its mip chain and uploads it; the uploaded texture is then read back from the device
// once and the texture destroyed. The first input byte chooses the texture the bytes load into (format, mip
// maps, readable); the rest is the image file.

#include <cstddef>
#include <cstdint>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzGLESDevice.h"
#include "Tools/DataWriters/EngineBringUp.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

// Reads one texel of the uploaded top level back from the device: the upload really reached it.
void ReadBackOnce(GfxDeviceGLES& device, const Texture2D& texture)
{
    uint32_t target = 0;
    int32_t mipCount = 0;
    const uint32_t name = device.GetTextureName(texture.GetCurrentTextureID(), target, mipCount);
    if (name == 0 || target != GL_TEXTURE_2D)
        return;
    const auto& gl = device.GetApi().gl;
    GLuint framebuffer = 0;
    gl.glGenFramebuffers(1, &framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    uint8_t texel[4] = {};
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        gl.glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, texel);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.glDeleteFramebuffers(1, &framebuffer);
    gl.glGetError();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static GfxDeviceGLES* device = [] {
        BringUpObjectModel();
        SetConsoleLogCallback(&Quiet);
        return fuzzdevice::StartGLESDevice();
    }();
    if (device == nullptr || size == 0)
        return 0;
    static const int32_t kFormats[] = {4, 5, 3, 14, 10, 12, 1, 7};
    const uint8_t options = data[0];
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return 0;
    texture->InitTexture(4, 4, kFormats[options & 7], (options & 8) != 0 ? Texture2D::kMipmapFlag : 0);
    texture->SetIsReadable((options & 16) != 0);
    LoadImageIntoTexture(*texture, data + 1, size - 1, (options & 32) != 0);
    if (texture->IsUploaded())
        ReadBackOnce(*device, *texture);
    DestroyObjectHighLevel(texture);
    return 0;
}
