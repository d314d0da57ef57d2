#pragma once
// A pixel buffer of the platform player into the player's texture: the buffer as a native texture of the
// texture cache, shown through one reused wrapper texture and turned upright (its split alpha joined) by a
// decode pass. Main thread only.

#include <cstdint>

#include "iOS/CoreVideo.h"

class Texture;
class Texture2D;
class TextureCache;

class PixelBufferBlitter
{
public:
    PixelBufferBlitter() = default;
    ~PixelBufferBlitter() { Release(); }
    PixelBufferBlitter(const PixelBufferBlitter&) = delete;
    PixelBufferBlitter& operator=(const PixelBufferBlitter&) = delete;

    // The cache of the device's renderer (none without a device or for a renderer without one).
    void CreateCache();
    // Takes over the caller's reference to the buffer; false when nothing reached the target.
    bool Blit(ios::CVPixelBufferRef buffer, Texture* target, bool split);
    // The wrapper goes now; the cache after the GPU has finished with its textures.
    void Release();

    TextureCache* GetCache() const { return m_Cache; }
    Texture2D* GetWrapper() const;

private:
    TextureCache* m_Cache = nullptr;
    int32_t m_Wrapper = 0; // instance ID
};
