#pragma once
// Texture-cache helpers: CoreVideo pixel buffers as textures of the rendering interface the shell chose, behind
// one set of functions. Caches, cache textures and pixel buffers are untyped references (ios::CFTypeRef), each
// given back with ios::CFRelease; a pixel buffer's reference holds an ios::CVPixelBufferRef. Main thread, with the cache's context current.
//
// Metal has no framework on this machine: under it no cache is made (the failure is reported as under OpenGL ES)
// and no Metal texture exists.

#include <cstddef>
#include <cstdint>

// Null, with "Error at CVOpenGLESTextureCacheCreate: %d" printed, when the cache cannot be made (under OpenGL ES:
// without a main display context).
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// Null, with the status printed, when the texture cannot be made.
void* CreateBGRA32TextureFromCVTextureCache(void* cache, void* pixelBuffer, size_t width, size_t height);
// One half-float channel.
void* CreateHalfFloatTextureFromCVTextureCache(void* cache, void* pixelBuffer, size_t width, size_t height);
// The OpenGL name; calling it under Metal stops the program.
uint32_t GetGLTextureFromCVTextureCache(void* texture);
// The Metal texture; calling it under OpenGL ES stops the program.
void* GetMetalTextureFromCVTextureCache(void* texture);
// The Metal texture, or the OpenGL name widened; 0 for no texture.
uint64_t GetTextureFromCVTextureCache(void* texture);
// An IOSurface-backed 32BGRA buffer, owned by the caller.
void* CreatePixelBufferForCVTextureCache(size_t width, size_t height);
// A render target the CPU reads back: the new pixel buffer goes to `pixelBuffer`, its texture is answered.
void* CreateReadableRTFromCVTextureCache(void* cache, size_t width, size_t height, void** pixelBuffer);
// The interface the helpers work for: the main display surface's, else the one chosen at launch.
int32_t CVTextureCacheRenderingAPI();
