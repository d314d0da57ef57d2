#pragma once
// The GLESTexture record behind every TextureID of the OpenGL ES device, kept in a resource-ID map: IDs
// above 0xFFFFF are reported by the map and read as missing.

#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/opengles/TextureUploadGLES.h"

class TextureIdMapGLES
{
public:
    TextureIdMapGLES() = default;
    ~TextureIdMapGLES();
    TextureIdMapGLES(const TextureIdMapGLES&) = delete;
    TextureIdMapGLES& operator=(const TextureIdMapGLES&) = delete;

    GLESTexture* Get(TextureID id) const { return static_cast<GLESTexture*>(m_Map.GetResource(id)); }
    // A missing record is made with the defaults: 2D, RGBA8, 1 x 1, one mip, no GL name yet. Null for IDs
    // outside the map's range.
    GLESTexture* GetOrCreate(TextureID id);
    // Frees the record; the GL texture is the caller's.
    void Remove(TextureID id);

private:
    GfxResourceIDMap m_Map;
    TextureID m_Highest = 0;
};
