/*
 * Translates legacy texture and render-texture formats to graphics formats and answers questions
 * about formats, leaving the mapping itself to the engine. Enums cross to the engine as int32_t
 * and format results are cast back. The one decision made here is in the read-write overload,
 * which turns its mode into an sRGB flag and then calls the boolean overload.
 */
#include "ScriptAPI/Core/GraphicsFormatUtility.h"

#include "Runtime/Export/Graphics/TextureBindings.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Experimental::Rendering
{
namespace
{
using Tarvik::InternalCall;
// The engine side has a separately named function for each source enum, while the C++ and script
// sides overload the one name GetGraphicsFormat.
InternalCall<GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat_Function> s_FromTextureFormat(
    "ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_TextureFormat("
    "ZorvaEngine.TextureFormat,System.Boolean)");
InternalCall<GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat_Function> s_FromRenderTextureFormat(
    "ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility::GetGraphicsFormat_Native_RenderTextureFormat("
    "ZorvaEngine.RenderTextureFormat,System.Boolean)");
InternalCall<GraphicsFormatUtility_IsSRGBFormat_Function>
    s_IsSRGBFormat("ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility::IsSRGBFormat("
                   "ZorvaEngine.Experimental.Rendering.GraphicsFormat)");
InternalCall<GraphicsFormatUtility_IsCompressedTextureFormat_Function> s_IsCompressedTextureFormat(
    "ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility::IsCompressedTextureFormat(ZorvaEngine.TextureFormat)");
} // namespace

GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(TextureFormat format, bool isSRGB)
{
    return GraphicsFormat(s_FromTextureFormat(int32_t(format), isSRGB));
}

GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat format, bool isSRGB)
{
    return GraphicsFormat(s_FromRenderTextureFormat(int32_t(format), isSRGB));
}

// Linear gives false and sRGB gives true without a look at the project's colour space; only
// Default asks for it. For ARGB32 with Default, an active colour space of 1 leads to
// GetGraphicsFormat(ARGB32, true), and any other value to GetGraphicsFormat(ARGB32, false).
GraphicsFormat GraphicsFormatUtility::GetGraphicsFormat(RenderTextureFormat format, RenderTextureReadWrite readWrite)
{
    bool isSRGB = readWrite == RenderTextureReadWrite::sRGB;
    if (readWrite == RenderTextureReadWrite::Default)
        isSRGB = QualitySettings::get_activeColorSpace() == 1;
    // The bool argument selects the overload above, so this method does not call itself.
    return GetGraphicsFormat(format, isSRGB);
}

bool GraphicsFormatUtility::IsSRGBFormat(GraphicsFormat format)
{
    return s_IsSRGBFormat(int32_t(format));
}

bool GraphicsFormatUtility::IsCompressedTextureFormat(TextureFormat format)
{
    return s_IsCompressedTextureFormat(int32_t(format));
}
} // namespace ZorvaEngine::Experimental::Rendering

// Both enums belong to the ZorvaEngine script namespace, unlike the utility class registered below
// them.
TARVIK_REGISTER_ENUM(ZorvaEngine::RenderTextureFormat, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "RenderTextureFormat");
TARVIK_REGISTER_ENUM(ZorvaEngine::RenderTextureReadWrite, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "RenderTextureReadWrite");

TARVIK_REGISTER(ZorvaEngine::Experimental::Rendering::GraphicsFormatUtility, ZorvaEngine::kCoreModuleImage,
                "ZorvaEngine.Experimental.Rendering", "GraphicsFormatUtility")
{
    using ZorvaEngine::RenderTextureFormat;
    using ZorvaEngine::RenderTextureReadWrite;
    using ZorvaEngine::TextureFormat;
    using namespace ZorvaEngine::Experimental::Rendering;
    // Three overloads share one script name, so each address needs a cast to choose its signature.
    // A change to an overload's parameters must be repeated in its cast, or the registration no
    // longer compiles.
    r.Method("GetGraphicsFormat",
             static_cast<GraphicsFormat (*)(TextureFormat, bool)>(&GraphicsFormatUtility::GetGraphicsFormat));
    r.Method("GetGraphicsFormat",
             static_cast<GraphicsFormat (*)(RenderTextureFormat, bool)>(&GraphicsFormatUtility::GetGraphicsFormat));
    r.Method("GetGraphicsFormat", static_cast<GraphicsFormat (*)(RenderTextureFormat, RenderTextureReadWrite)>(
                                      &GraphicsFormatUtility::GetGraphicsFormat));
    r.Method("IsSRGBFormat", &GraphicsFormatUtility::IsSRGBFormat);
    r.Method("IsCompressedTextureFormat", &GraphicsFormatUtility::IsCompressedTextureFormat);
}
