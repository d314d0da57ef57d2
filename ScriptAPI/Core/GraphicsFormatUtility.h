#pragma once
// ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility: legacy texture and render-texture formats as
// graphics formats, and the format sets scripts ask about. sRGB forms are given only in linear colour space.

#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/SystemInfo.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
// ZorvaEngine.RenderTextureFormat: 7 is the device's default LDR format.
enum class RenderTextureFormat : int32_t
{
    ARGB32 = 0,
    Depth = 1,
    ARGBHalf = 2,
    Shadowmap = 3,
    RGB565 = 4,
    ARGB4444 = 5,
    ARGB1555 = 6,
    Default = 7,
    ARGB2101010 = 8,
    DefaultHDR = 9,
};
// 0 follows the project's colour space.
enum class RenderTextureReadWrite : int32_t
{
    Default = 0,
    Linear = 1,
    sRGB = 2,
};

namespace Experimental::Rendering
{
class GraphicsFormatUtility final : public Tarvik::Object
{
    TARVIK_CLASS(GraphicsFormatUtility, Tarvik::Object)

public:
    static GraphicsFormat GetGraphicsFormat(TextureFormat format, bool isSRGB);
    static GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, bool isSRGB);
    static GraphicsFormat GetGraphicsFormat(RenderTextureFormat format, RenderTextureReadWrite readWrite);
    static bool IsSRGBFormat(GraphicsFormat format);
    static bool IsCompressedTextureFormat(TextureFormat format);
};
} // namespace Experimental::Rendering
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::RenderTextureFormat)
TARVIK_DECLARE_ENUM(ZorvaEngine::RenderTextureReadWrite)
