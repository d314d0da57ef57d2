/*
 * Wraps the CoreVideo texture caches of Metal and OpenGL ES, choosing between them at each call by
 * asking CVTextureCacheRenderingAPI. Objects leave as untyped retained references and are cast
 * back to the type the current interface implies. A cache or texture must therefore be used under
 * the same interface it was made under, since nothing in the reference itself tells the two kinds
 * apart.
 */
#include "Classes/Zorva/CVTextureCache.h"

#include "Classes/RenderingAPISelection.h"
#include "Classes/Zorva/DisplayManager.h"
#include "Metal/MTLTypes.h"
#include "Runtime/Utilities/LogAssert.h"
#include "iOS/CFType.h"
#include "iOS/CoreVideo.h"

#include <cstdio>
#include <cstdlib>

using namespace ios;

namespace
{
constexpr uint32_t kGLTexture2D = 0x0DE1;
constexpr int32_t kGLRGBA = 0x1908;
constexpr uint32_t kGLBGRAExt = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr int32_t kGLR16F = 0x822D;
// Both red formats have the same value, but the half-float types differ between the OpenGL ES 2
// extension and OpenGL ES 3, so they can't be exchanged.
constexpr uint32_t kGLRed = 0x1903;
constexpr uint32_t kGLRedExt = 0x1903;
constexpr uint32_t kGLHalfFloat = 0x140B;
constexpr uint32_t kGLHalfFloatOES = 0x8D61;

// A programming error: stops the program, as the platform's assertion does.
void Require(bool holds, const char* expression)
{
    if (holds)
        return;
    // Logged first, because abort does not return. The check does not depend on the build type.
    ErrorString(expression);
    std::abort();
}

void* CreateMetalTexture(void* cache, void* pixelBuffer, size_t width, size_t height, uint32_t pixelFormat)
{
    CVMetalTextureRef texture;
    const CVReturn status =
        CVMetalTextureCacheCreateTextureFromImage(CFBridge<CVMetalTextureCache>(cache),
                                                  CFBridge<const CVPixelBuffer>(pixelBuffer), pixelFormat, width,
                                                  height, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        std::fflush(stdout);
        return nullptr;
    }
    // The local reference is handed over to the caller, who gives it back with CFRelease. The same
    // holds for the OpenGL ES texture below.
    return CFBridgingRetain(std::move(texture));
}

void* CreateTexture(void* cache, void* pixelBuffer, size_t width, size_t height, int32_t internalFormat,
                    uint32_t format, uint32_t type)
{
    CVOpenGLESTextureRef texture;
    const CVReturn status =
        CVOpenGLESTextureCacheCreateTextureFromImage(CFBridge<CVOpenGLESTextureCache>(cache),
                                                     CFBridge<const CVPixelBuffer>(pixelBuffer), kGLTexture2D, internalFormat,
                                                     int32_t(width), int32_t(height), format, type, 0, &texture);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", status);
        std::fflush(stdout);
        return nullptr;
    }
    return CFBridgingRetain(std::move(texture));
}
} // namespace

int32_t CVTextureCacheRenderingAPI()
{
    // Before the main display has an OpenGL ES surface, and whenever it renders with Metal, the
    // answer is the interface selected at launch.
    const ZorvaDisplaySurfaceGLES* surface = ZorvaGetMainDisplaySurfaceGLES();
    return surface != nullptr ? surface->api : ZorvaSelectedRenderingAPI();
}

void* CreateCVTextureCache()
{
    const bool metal = CVTextureCacheRenderingAPI() == apiMetal;
    // Only the reference of the chosen interface is filled; the other stays empty and is not
    // returned.
    CVOpenGLESTextureCacheRef cache;
    CVMetalTextureCacheRef metalCache;
    const CVReturn status =
        metal ? CVMetalTextureCacheCreate(static_cast<MTLDevice*>(ZorvaGetMetalDevice()), &metalCache)
              : CVOpenGLESTextureCacheCreate(ZorvaGetMainDisplayContextGLES(), &cache);
    if (status != kCVReturnSuccess)
    {
        std::printf("Error at CVOpenGLESTextureCacheCreate: %d", status);
        std::fflush(stdout);
        return nullptr;
    }
    return metal ? CFBridgingRetain(std::move(metalCache)) : CFBridgingRetain(std::move(cache));
}

void FlushCVTextureCache(void* cache)
{
    // Lets the cache drop textures whose references have been released; those still held are kept.
    if (CVTextureCacheRenderingAPI() == apiMetal)
        CVMetalTextureCacheFlush(CFBridge<CVMetalTextureCache>(cache), 0);
    else
        CVOpenGLESTextureCacheFlush(CFBridge<CVOpenGLESTextureCache>(cache), 0);
}

void* CreateBGRA32TextureFromCVTextureCache(void* cache, void* pixelBuffer, size_t width, size_t height)
{
    if (CVTextureCacheRenderingAPI() == apiMetal)
    {
        // The main display's colour format.
        const ZorvaDisplaySurfaceMTL* surface = ZorvaGetMainDisplaySurfaceMTL();
        // A surface that is missing, or whose colour format is still 0, falls back to plain 8-bit
        // BGRA.
        const uint32_t format = surface != nullptr && surface->colorFormat != 0 ? surface->colorFormat
                                                                                : uint32_t(MTLPixelFormatBGRA8Unorm);
        return CreateMetalTexture(cache, pixelBuffer, width, height, format);
    }
    return CreateTexture(cache, pixelBuffer, width, height, kGLRGBA, kGLBGRAExt, kGLUnsignedByte);
}

void* CreateHalfFloatTextureFromCVTextureCache(void* cache, void* pixelBuffer, size_t width, size_t height)
{
    if (CVTextureCacheRenderingAPI() == apiMetal)
        return CreateMetalTexture(cache, pixelBuffer, width, height, MTLPixelFormatR16Float);
    // OpenGL ES 2 wants the internal format equal to the format, so the unsized red goes in both
    // places with the extension's half-float type. OpenGL ES 3 takes the sized R16F with its own
    // half-float type.
    if (CVTextureCacheRenderingAPI() == apiOpenGLES2)
        return CreateTexture(cache, pixelBuffer, width, height, int32_t(kGLRedExt), kGLRedExt, kGLHalfFloatOES);
    return CreateTexture(cache, pixelBuffer, width, height, kGLR16F, kGLRed, kGLHalfFloat);
}

uint32_t GetGLTextureFromCVTextureCache(void* texture)
{
    Require(CVTextureCacheRenderingAPI() != apiMetal, "ZorvaSelectedRenderingAPI() != apiMetal");
    const CVOpenGLESTextureRef held = CFBridge<CVOpenGLESTexture>(texture);
    // Borrowed from the cache texture: the name lasts no longer than the reference it was read
    // from.
    return held != nullptr ? held->GetName() : 0;
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    Require(CVTextureCacheRenderingAPI() == apiMetal, "ZorvaSelectedRenderingAPI() == apiMetal");
    return CVMetalTextureGetTexture(CFBridge<CVMetalTexture>(texture));
}

uint64_t GetTextureFromCVTextureCache(void* texture)
{
    // Branching on the same question the two getters assert keeps either from stopping the program
    // here.
    if (CVTextureCacheRenderingAPI() == apiMetal)
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

void* CreatePixelBufferForCVTextureCache(size_t width, size_t height)
{
    CVPixelBufferAttributes attributes;
    attributes.pixelFormatType = kCVPixelFormatType_32BGRA;
    attributes.width = uint32_t(width);
    attributes.height = uint32_t(height);
    // Exactly one of the two compatibility flags is set, for the interface in use now. The
    // IOSurface backing is what lets a texture share the buffer's memory.
    attributes.metalCompatibility = CVTextureCacheRenderingAPI() == apiMetal;
    attributes.openGLESCompatibility = !attributes.metalCompatibility;
    attributes.ioSurfaceProperties = true;
    std::shared_ptr<CVPixelBuffer> buffer;
    CVPixelBufferCreate(uint32_t(width), uint32_t(height), kCVPixelFormatType_32BGRA, &attributes, &buffer);
    return CFBridgingRetain(CVPixelBufferRef(std::move(buffer)));
}

void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer)
{
    *pixelBuffer = CreatePixelBufferForCVTextureCache(width, height);
    // The caller ends up with two references to release, the buffer and the texture. The buffer is
    // handed out even when the texture comes back null.
    return CreateBGRA32TextureFromCVTextureCache(cache, *pixelBuffer, width, height);
}
