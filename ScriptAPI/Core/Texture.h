#pragma once
// ZorvaEngine.Texture and the texture classes scripts create: Texture2D, Cubemap, Texture3D and CubemapArray.
// Each is an engine-object wrapper without script fields of its own. The script side checks formats before
// anything is created (a format the device lacks logs against the texture: a warning for compressed formats,
// which still go on to the engine, an error otherwise, which leaves the object without a native texture),
// turns legacy formats into graphics formats, raises ZorvaEngine.ZorvaException when the engine refuses a
// creation, and guards pixel operations on textures that are not readable.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/SystemInfo.h"
#include "ScriptAPI/Core/Vector2.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class ZorvaException;

namespace Experimental::Rendering
{
// Bit 0 asks for a full mip chain.
enum class TextureCreationFlags : int32_t
{
    None = 0,
    MipChain = 1,
    Crunch = 64,
};
} // namespace Experimental::Rendering

class Texture : public Object
{
    TARVIK_CLASS(Texture, Object)

public:
    Texture() = default;

    virtual int32_t get_width();
    // System.NotImplementedException; render textures override them.
    virtual void set_width(int32_t value);
    virtual int32_t get_height();
    virtual void set_height(int32_t value);
    virtual bool get_isReadable();
    int32_t get_wrapMode();
    void set_wrapMode(int32_t value);
    int32_t get_filterMode();
    void set_filterMode(int32_t value);
    int32_t get_anisoLevel();
    void set_anisoLevel(int32_t value);
    void set_mipMapBias(float value);
    Vector2 get_texelSize();

    // True when the device has the format; a compressed one it lacks warns and passes, any other logs an
    // error and fails. System.ArgumentException for a value that is no texture format.
    bool ValidateFormat(TextureFormat format);
    // Logs an error naming the format and the usage when the device cannot use the format so.
    bool ValidateFormat(Experimental::Rendering::GraphicsFormat format, Experimental::Rendering::FormatUsage usage);
    ZorvaException* CreateNonReadableException(Texture* texture);

protected:
    // Raises the non-readable exception unless the virtual isReadable holds.
    void GuardReadable();
};

class Texture2D final : public Texture
{
    TARVIK_CLASS(Texture2D, Texture)

public:
    // Wrappers the engine makes for its own textures.
    Texture2D() = default;
    // Format RGBA32 with a full mip chain in the colour space's graphics format.
    Texture2D(int32_t width, int32_t height);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear);
    Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear, void* nativeTexture);

    TextureFormat get_format();
    static Texture2D* get_whiteTexture();
    bool get_isReadable() override;

    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void Apply() { Apply(true, false); }
    bool Resize(int32_t width, int32_t height);
    bool Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap);
    void SetPixel(int32_t x, int32_t y, Color color);
    void SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Tarvik::Array<Color>* colors,
                   int32_t miplevel);
    void SetPixels(Tarvik::Array<Color>* colors);
    Color GetPixelBilinear(float u, float v);
    // The engine raises for unreadable textures; null for a negative size or one too large to count.
    Tarvik::Array<Color>* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, int32_t miplevel);
    Tarvik::Array<Color>* GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight);
    // The whole level: each size shifted right by the level, at least 1.
    Tarvik::Array<Color>* GetPixels(int32_t miplevel);
    Tarvik::Array<Color>* GetPixels() { return GetPixels(0); }
    Tarvik::Array<uint8_t>* GetRawTextureData();
    // Packs the textures into this texture: one rectangle per entry in its normalised coordinates (zero for a
    // missing entry), null when they could not be packed.
    Tarvik::Array<Rect>* PackTextures(Tarvik::Array<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize,
                                      bool makeNoLongerReadable);
    Tarvik::Array<Rect>* PackTextures(Tarvik::Array<Texture2D*>* textures, int32_t padding, int32_t maximumAtlasSize)
    {
        return PackTextures(textures, padding, maximumAtlasSize, false);
    }
};

class Cubemap final : public Texture
{
    TARVIK_CLASS(Cubemap, Texture)

public:
    Cubemap() = default;
    Cubemap(int32_t width, Experimental::Rendering::GraphicsFormat format,
            Experimental::Rendering::TextureCreationFlags flags);
    Cubemap(int32_t width, Experimental::Rendering::DefaultFormat format,
            Experimental::Rendering::TextureCreationFlags flags);
    Cubemap(int32_t width, TextureFormat format, bool mipmap, void* nativeTexture);
    Cubemap(int32_t width, TextureFormat format, bool mipmap) : Cubemap(width, format, mipmap, nullptr) {}

    bool get_isReadable() override;

private:
    void Create(int32_t width, Experimental::Rendering::GraphicsFormat format, int32_t flags, void* nativeTexture);
};

class Texture3D final : public Texture
{
    TARVIK_CLASS(Texture3D, Texture)

public:
    Texture3D() = default;
    Texture3D(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
              Experimental::Rendering::TextureCreationFlags flags);
    Texture3D(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format,
              Experimental::Rendering::TextureCreationFlags flags);
    Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain);

    bool get_isReadable() override;

private:
    void Create(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                int32_t flags);
};

class Texture2DArray final : public Texture
{
    TARVIK_CLASS(Texture2DArray, Texture)

public:
    Texture2DArray() = default;
    Texture2DArray(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                   Experimental::Rendering::TextureCreationFlags flags);
    Texture2DArray(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format,
                   Experimental::Rendering::TextureCreationFlags flags);
    Texture2DArray(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain, bool linear);
    Texture2DArray(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
        : Texture2DArray(width, height, depth, format, mipChain, false)
    {
    }

    bool get_isReadable() override;

private:
    void Create(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::GraphicsFormat format,
                int32_t flags);
};

class CubemapArray final : public Texture
{
    TARVIK_CLASS(CubemapArray, Texture)

public:
    CubemapArray() = default;
    CubemapArray(int32_t faceSize, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format,
                 Experimental::Rendering::TextureCreationFlags flags);
    CubemapArray(int32_t faceSize, int32_t cubemapCount, Experimental::Rendering::DefaultFormat format,
                 Experimental::Rendering::TextureCreationFlags flags);
    CubemapArray(int32_t faceSize, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear);
    CubemapArray(int32_t faceSize, int32_t cubemapCount, TextureFormat format, bool mipChain)
        : CubemapArray(faceSize, cubemapCount, format, mipChain, false)
    {
    }

    bool get_isReadable() override;

private:
    void Create(int32_t faceSize, int32_t cubemapCount, Experimental::Rendering::GraphicsFormat format, int32_t flags);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::Experimental::Rendering::TextureCreationFlags)
