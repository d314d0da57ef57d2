/*
 * Turns a decoded video frame into a texture of the rendering interface in use and holds on to it.
 * Initialize makes the texture cache, each sampling call swaps the held pixel buffer and cache
 * texture for those of the new frame, and Uninitialize gives the references back. A texture value
 * handed out is good only until the next sampling call, which releases the object behind it.
 */
#include "Classes/Zorva/CMVideoSampling.h"

#include "Classes/Zorva/CVTextureCache.h"
#include "Classes/Zorva/DisplayManager.h"
#include "iOS/CFType.h"

#include <GLES3/gl3.h>

#include <cstdio>

using namespace ios;

namespace
{
void ReleaseReference(void*& reference)
{
    if (reference != nullptr)
        CFRelease(reference);
    reference = nullptr;
}
} // namespace

// Overwrites the references without releasing them, so the struct must hold nothing on entry.
void CMVideoSampling_Initialize(CMVideoSampling* sampling)
{
    sampling->cvTextureCache = sampling->cvTextureCacheTexture = sampling->cvImageBuffer = nullptr;
    sampling->cvTextureCache = CreateCVTextureCache();
}

void CMVideoSampling_Uninitialize(CMVideoSampling* sampling)
{
    // The cache goes last, after the texture that was made from it.
    ReleaseReference(sampling->cvImageBuffer);
    ReleaseReference(sampling->cvTextureCacheTexture);
    ReleaseReference(sampling->cvTextureCache);
}

uint64_t CMVideoSampling_SampleBuffer(CMVideoSampling* sampling, const CMSampleBufferRef& buffer, size_t* width,
                                      size_t* height)
{
    return CMVideoSampling_ImageBuffer(sampling, CMSampleBufferGetImageBuffer(buffer), width, height);
}

uint64_t CMVideoSampling_ImageBuffer(CMVideoSampling* sampling, const CVPixelBufferRef& buffer, size_t* width,
                                     size_t* height)
{
    ReleaseReference(sampling->cvImageBuffer);
    sampling->cvImageBuffer = CFBridgingRetain(buffer);
    *width = CVPixelBufferGetWidth(buffer);
    *height = CVPixelBufferGetHeight(buffer);
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        // A flush recycles only textures that are no longer referenced, so the release comes
        // first. Clearing the field makes an unexpected format below answer 0 instead of the old
        // frame.
        CFRelease(sampling->cvTextureCacheTexture);
        FlushCVTextureCache(sampling->cvTextureCache);
        sampling->cvTextureCacheTexture = nullptr;
    }

    const uint32_t format = CVPixelBufferGetPixelFormatType(buffer);
    if (format == kCVPixelFormatType_32BGRA)
        sampling->cvTextureCacheTexture =
            CreateBGRA32TextureFromCVTextureCache(sampling->cvTextureCache, sampling->cvImageBuffer, *width, *height);
    else if (format == kCVPixelFormatType_DepthFloat16)
        sampling->cvTextureCacheTexture = CreateHalfFloatTextureFromCVTextureCache(
            sampling->cvTextureCache, sampling->cvImageBuffer, *width, *height);
    else
    {
        // The format packs four characters, highest byte first: 0x34323076 prints as 420v.
        const char code[5] = {char(format >> 24), char(format >> 16), char(format >> 8), char(format), 0};
        std::printf("CMVideoSampling_SampleBuffer: unexpected pixel format '%s'\n", code);
        std::fflush(stdout);
    }

    const uint64_t texture =
        sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture) : 0;
    const int32_t api = CVTextureCacheRenderingAPI();
    if (api == apiOpenGLES2 || api == apiOpenGLES3)
    {
        // Video sizes need not be powers of two and the frame has no mipmaps, so without linear
        // minification and edge clamping OpenGL ES 2 would treat the texture as incomplete. The
        // earlier binding is put back for the code that set it.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glBindTexture(GL_TEXTURE_2D, GLuint(texture));
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    }
    return texture;
}

uint64_t CMVideoSampling_LastSampledTexture(const CMVideoSampling* sampling)
{
    return sampling->cvTextureCacheTexture != nullptr ? GetTextureFromCVTextureCache(sampling->cvTextureCacheTexture)
                                                      : 0;
}
