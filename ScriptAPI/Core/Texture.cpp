/*
 * Gives scripts the texture classes as thin wrappers whose state sits in the native texture. A
 * constructor first checks the format, then converts it to a graphics format where needed, and
 * only then asks the engine to create the texture. A rejected format ends the constructor early
 * with a log entry, while a refused creation raises ZorvaException. Later calls pass the object's
 * engine handle to an internal call, and several Texture2D operations test readability first. The
 * registration blocks at the end bind the constructors, methods and overloads to their script
 * names.
 */
#include "ScriptAPI/Core/Texture.h"

#include "Runtime/Export/Graphics/TextureBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GraphicsFormatUtility.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <algorithm>
#include <cstdio>

// Script values are handed to the engine by reinterpret_cast in get_texelSize, SetPixel and
// GetPixelBilinear, without conversion. The assertion stops the build when the sizes differ, but
// it compares sizes only, so the order and type of the fields must be kept equal by hand.
static_assert(sizeof(ZorvaEngine::Color) == sizeof(ColorRGBAf) && sizeof(ZorvaEngine::Vector2) == sizeof(Vector2f),
              "the script values are the engine's in place");

namespace ZorvaEngine
{
using Experimental::Rendering::FormatUsage;
using Experimental::Rendering::GraphicsFormat;
using Experimental::Rendering::GraphicsFormatUtility;
using Experimental::Rendering::TextureCreationFlags;

namespace
{
using Tarvik::InternalCall;
// Each handle pairs a native function type with the full script signature that names the call. The
// compiler cannot compare the two, so a change to a parameter list has to be made in both the
// string and the function type.
InternalCall<Texture_GetDataWidth_Function> s_GetDataWidth("ZorvaEngine.Texture::GetDataWidth()");
InternalCall<Texture_GetDataHeight_Function> s_GetDataHeight("ZorvaEngine.Texture::GetDataHeight()");
InternalCall<Texture_get_isReadable_Function> s_TextureIsReadable("ZorvaEngine.Texture::get_isReadable()");
InternalCall<Texture_get_wrapMode_Function> s_GetWrapMode("ZorvaEngine.Texture::get_wrapMode()");
InternalCall<Texture_set_wrapMode_Function>
    s_SetWrapMode("ZorvaEngine.Texture::set_wrapMode(ZorvaEngine.TextureWrapMode)");
InternalCall<Texture_set_filterMode_Function>
    s_SetFilterMode("ZorvaEngine.Texture::set_filterMode(ZorvaEngine.FilterMode)");
InternalCall<Texture_get_filterMode_Function> s_GetFilterMode("ZorvaEngine.Texture::get_filterMode()");
InternalCall<Texture_get_anisoLevel_Function> s_GetAnisoLevel("ZorvaEngine.Texture::get_anisoLevel()");
InternalCall<Texture_set_anisoLevel_Function> s_SetAnisoLevel("ZorvaEngine.Texture::set_anisoLevel(System.Int32)");
InternalCall<Texture_set_mipMapBias_Function> s_SetMipMapBias("ZorvaEngine.Texture::set_mipMapBias(System.Single)");
// The _Injected calls carry a struct by reference, as the & in the signature shows, so the caller
// supplies the storage and passes its address instead of taking or giving the value directly.
InternalCall<Texture_get_texelSize_Injected_Function>
    s_GetTexelSize("ZorvaEngine.Texture::get_texelSize_Injected(ZorvaEngine.Vector2&)");

InternalCall<Texture2D_get_format_Function> s_GetFormat("ZorvaEngine.Texture2D::get_format()");
InternalCall<Texture2D_get_whiteTexture_Function> s_GetWhiteTexture("ZorvaEngine.Texture2D::get_whiteTexture()");
// The Texture2D and Cubemap creation calls end in a System.IntPtr for an existing native texture;
// the calls for the other three classes have no such parameter, so their constructors offer none.
InternalCall<Texture2D_Internal_CreateImpl_Function> s_Texture2DCreate(
    "ZorvaEngine.Texture2D::Internal_CreateImpl(ZorvaEngine.Texture2D,System.Int32,System.Int32,"
    "ZorvaEngine.Experimental.Rendering.GraphicsFormat,ZorvaEngine.Experimental.Rendering.TextureCreationFlags,"
    "System.IntPtr)");
InternalCall<Texture2D_get_isReadable_Function> s_Texture2DIsReadable("ZorvaEngine.Texture2D::get_isReadable()");
InternalCall<Texture2D_ApplyImpl_Function>
    s_ApplyImpl("ZorvaEngine.Texture2D::ApplyImpl(System.Boolean,System.Boolean)");
InternalCall<Texture2D_ResizeImpl_Function>
    s_ResizeImpl("ZorvaEngine.Texture2D::ResizeImpl(System.Int32,System.Int32)");
InternalCall<Texture2D_SetPixelImpl_Injected_Function> s_SetPixelImpl(
    "ZorvaEngine.Texture2D::SetPixelImpl_Injected(System.Int32,System.Int32,System.Int32,ZorvaEngine.Color&)");
InternalCall<Texture2D_GetPixelBilinearImpl_Injected_Function> s_GetPixelBilinearImpl(
    "ZorvaEngine.Texture2D::GetPixelBilinearImpl_Injected(System.Int32,System.Single,System.Single,"
    "ZorvaEngine.Color&)");
InternalCall<Texture2D_ResizeWithFormatImpl_Function> s_ResizeWithFormatImpl(
    "ZorvaEngine.Texture2D::ResizeWithFormatImpl(System.Int32,System.Int32,ZorvaEngine.TextureFormat,System.Boolean)");
InternalCall<Texture2D_SetPixelsImpl_Function> s_SetPixelsImpl(
    "ZorvaEngine.Texture2D::SetPixelsImpl(System.Int32,System.Int32,System.Int32,System.Int32,ZorvaEngine.Color[],"
    "System.Int32,System.Int32)");
InternalCall<Texture2D_GetRawTextureData_Function> s_GetRawTextureData("ZorvaEngine.Texture2D::GetRawTextureData()");
InternalCall<Texture2D_GetPixels_Function>
    s_GetPixels("ZorvaEngine.Texture2D::GetPixels(System.Int32,System.Int32,System.Int32,System.Int32,System.Int32)");
InternalCall<Texture2D_PackTextures_Function> s_PackTextures(
    "ZorvaEngine.Texture2D::PackTextures(ZorvaEngine.Texture2D[],System.Int32,System.Int32,System.Boolean)");

InternalCall<Cubemap_Internal_CreateImpl_Function> s_CubemapCreate(
    "ZorvaEngine.Cubemap::Internal_CreateImpl(ZorvaEngine.Cubemap,System.Int32,"
    "ZorvaEngine.Experimental.Rendering.GraphicsFormat,ZorvaEngine.Experimental.Rendering.TextureCreationFlags,"
    "System.IntPtr)");
InternalCall<Cubemap_get_isReadable_Function> s_CubemapIsReadable("ZorvaEngine.Cubemap::get_isReadable()");
InternalCall<Texture3D_Internal_CreateImpl_Function> s_Texture3DCreate(
    "ZorvaEngine.Texture3D::Internal_CreateImpl(ZorvaEngine.Texture3D,System.Int32,System.Int32,System.Int32,"
    "ZorvaEngine.Experimental.Rendering.GraphicsFormat,ZorvaEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCall<Texture3D_get_isReadable_Function> s_Texture3DIsReadable("ZorvaEngine.Texture3D::get_isReadable()");
InternalCall<Texture2DArray_Internal_CreateImpl_Function> s_Texture2DArrayCreate(
    "ZorvaEngine.Texture2DArray::Internal_CreateImpl(ZorvaEngine.Texture2DArray,System.Int32,System.Int32,"
    "System.Int32,ZorvaEngine.Experimental.Rendering.GraphicsFormat,"
    "ZorvaEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCall<Texture2DArray_get_isReadable_Function>
    s_Texture2DArrayIsReadable("ZorvaEngine.Texture2DArray::get_isReadable()");
InternalCall<CubemapArray_Internal_CreateImpl_Function> s_CubemapArrayCreate(
    "ZorvaEngine.CubemapArray::Internal_CreateImpl(ZorvaEngine.CubemapArray,System.Int32,System.Int32,"
    "ZorvaEngine.Experimental.Rendering.GraphicsFormat,ZorvaEngine.Experimental.Rendering.TextureCreationFlags)");
InternalCall<CubemapArray_get_isReadable_Function>
    s_CubemapArrayIsReadable("ZorvaEngine.CubemapArray::get_isReadable()");

// Shared by Texture2D, Cubemap and Texture3D; the two array classes have messages of their own
// below.
constexpr const char* kCreationFailed = "Failed to create texture because of invalid parameters.";
constexpr const char* kTexture2DArrayCreationFailed =
    "Failed to create 2D array texture because of invalid parameters.";
constexpr const char* kCubemapArrayCreationFailed =
    "Failed to create cubemap array texture because of invalid parameters.";

// The texture format's name as its enumeration writes it; the number for a value without one.
std::string TextureFormatName(TextureFormat format)
{
    // Indexed directly by the format's numeric value, so position is meaning: index 4 holds
    // "RGBA32" and index 71 holds "ASTC_HDR_12x12". The nullptr entries keep later names in place;
    // removing one would shift every name after it.
    static const char* const kNames[] = {
        nullptr,
        "Alpha8",
        "ARGB4444",
        "RGB24",
        "RGBA32",
        "ARGB32",
        nullptr,
        "RGB565",
        nullptr,
        "R16",
        "DXT1",
        nullptr,
        "DXT5",
        "RGBA4444",
        "BGRA32",
        "RHalf",
        "RGHalf",
        "RGBAHalf",
        "RFloat",
        "RGFloat",
        "RGBAFloat",
        "YUY2",
        "RGB9e5Float",
        nullptr,
        "BC6H",
        "BC7",
        "BC4",
        "BC5",
        "DXT1Crunched",
        "DXT5Crunched",
        "PVRTC_RGB2",
        "PVRTC_RGBA2",
        "PVRTC_RGB4",
        "PVRTC_RGBA4",
        "ETC_RGB4",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "EAC_R",
        "EAC_R_SIGNED",
        "EAC_RG",
        "EAC_RG_SIGNED",
        "ETC2_RGB",
        "ETC2_RGBA1",
        "ETC2_RGBA8",
        "ASTC_4x4",
        "ASTC_5x5",
        "ASTC_6x6",
        "ASTC_8x8",
        "ASTC_10x10",
        "ASTC_12x12",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "RG16",
        "R8",
        "ETC_RGB4Crunched",
        "ETC2_RGBA8Crunched",
        "ASTC_HDR_4x4",
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        "ASTC_HDR_12x12",
    };
    const int32_t value = int32_t(format);
    // The range test must come before the lookup, since the format may be any integer cast to the
    // enum. Value 6 is in range but has a null entry, so it gives "6"; -1 and 72 fail the range
    // test and give "-1" and "72".
    if (value >= 0 && value < int32_t(sizeof(kNames) / sizeof(kNames[0])) && kNames[value] != nullptr)
        return kNames[value];
    return std::to_string(value);
}

// Turns the legacy mipChain switch into creation flags: true gives 1, false gives 0. Constructors
// that take a TextureFormat build their flags here, so they never set the Crunch bit; those that
// take TextureCreationFlags pass the caller's bits on unchanged.
int32_t MipChainFlags(bool mipChain)
{
    return mipChain ? int32_t(TextureCreationFlags::MipChain) : 0;
}

// Shortens the conversion of a wrapper to the engine handle that the instance calls take as their
// first argument.
template <class T> ScriptingObjectPtr Self(T* object)
{
    return ToScriptingObject(object);
}
} // namespace

// ---- Texture ----

int32_t Texture::get_width()
{
    return s_GetDataWidth(Self(this));
}
// The base class has no way to change a size, so this raises instead of ignoring the value. It is
// virtual, and a subclass whose size can change must override it together with set_height.
void Texture::set_width(int32_t)
{
    Tarvik::Throw<Tarvik::NotImplementedException>("The texture's width cannot be set.");
}
int32_t Texture::get_height()
{
    return s_GetDataHeight(Self(this));
}
void Texture::set_height(int32_t)
{
    Tarvik::Throw<Tarvik::NotImplementedException>("The texture's height cannot be set.");
}
// The base answer for textures in general. Texture2D, Cubemap, Texture3D and both array classes
// override it with an internal call of their own, and GuardReadable reaches the override through
// virtual dispatch.
bool Texture::get_isReadable()
{
    return s_TextureIsReadable(Self(this));
}
int32_t Texture::get_wrapMode()
{
    return s_GetWrapMode(Self(this));
}
void Texture::set_wrapMode(int32_t value)
{
    s_SetWrapMode(Self(this), value);
}
int32_t Texture::get_filterMode()
{
    return s_GetFilterMode(Self(this));
}
void Texture::set_filterMode(int32_t value)
{
    s_SetFilterMode(Self(this), value);
}
int32_t Texture::get_anisoLevel()
{
    return s_GetAnisoLevel(Self(this));
}
void Texture::set_anisoLevel(int32_t value)
{
    s_SetAnisoLevel(Self(this), value);
}
void Texture::set_mipMapBias(float value)
{
    s_SetMipMapBias(Self(this), value);
}
Vector2 Texture::get_texelSize()
{
    // The engine writes its answer through the pointer, so the local must exist first; its zeros
    // are what the caller sees if the call leaves it untouched.
    Vector2 size(0, 0);
    s_GetTexelSize(Self(this), reinterpret_cast<Vector2f*>(&size));
    return size;
}

// True means that creation should go on, not that the device has the format. A supported format
// passes silently, an unsupported compressed one passes with a warning, and an unsupported
// uncompressed one logs an error and returns false, on which the constructors stop.
bool Texture::ValidateFormat(TextureFormat format)
{
    if (SystemInfo::SupportsTextureFormat(format))
        return true;
    // The name is built only after the support test has failed, so the usual path makes no string.
    const std::string name = TextureFormatName(format);
    if (GraphicsFormatUtility::IsCompressedTextureFormat(format))
    {
        const std::string text = "'" + name +
                                 "' is not supported on this platform. Decompressing texture. Use a texture format "
                                 "supported by your platform.";
        // The texture itself goes along as the log's context object. This happens inside the
        // constructor, before the native texture has been created, so the wrapper has nothing
        // native behind it yet.
        Debug::LogWarning(Tarvik::String::New(text.c_str()), this);
        return true;
    }
    const std::string text = "Texture creation failed. '" + name + "' is not supported on this platform.";
    Debug::LogError(Tarvik::String::New(text.c_str()), this);
    return false;
}

// Stricter than the TextureFormat overload: there is no pass for compressed formats, so any format
// that the device cannot use in the given way fails. The message gives both enums as plain
// numbers.
bool Texture::ValidateFormat(GraphicsFormat format, FormatUsage usage)
{
    if (SystemInfo::IsFormatSupported(format, usage))
        return true;
    // The fixed text is under 90 characters and each number takes at most 11, as in -2147483648,
    // so the message fits with room to spare. A longer wording needs the size checked again;
    // snprintf would cut the text, not overrun the buffer.
    char text[160];
    std::snprintf(text, sizeof(text),
                  "Texture creation failed. Graphics format %d is not supported for usage %d on "
                  "this platform.",
                  int(format), int(usage));
    Debug::LogError(Tarvik::String::New(text), this);
    return false;
}

// Builds the exception and returns it without raising it; GuardReadable does the raising. The name
// comes from the texture argument, not from this object, so the two may differ.
ZorvaException* Texture::CreateNonReadableException(Texture* texture)
{
    Tarvik::String* name = texture->get_name();
    // A null name is replaced by an empty one, which gives "Texture '' is not readable" and avoids
    // a call through a null pointer.
    const std::string text = "Texture '" + (name != nullptr ? name->ToUtf8() : std::string()) +
                             "' is not readable, the texture memory can not be accessed from scripts. You can make the "
                             "texture readable in the Texture Import Settings.";
    return Tarvik::New<ZorvaException>(Tarvik::String::New(text.c_str()));
}

// Call this before a pixel operation reaches the engine. Raise does not come back, so code after
// the guard runs only for a readable texture.
void Texture::GuardReadable()
{
    if (!get_isReadable())
        Tarvik::Raise(CreateNonReadableException(this));
}

// ---- Texture2D ----

Texture2D::Texture2D(int32_t width, int32_t height) : Texture2D(width, height, TextureFormat::RGBA32, true, false) {}

Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain)
    : Texture2D(width, height, format, mipChain, false)
{
}

// The shorter constructors delegate step by step down to the one with nativeTexture, so the format
// check and the creation are written once and run once for each object.
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear)
    : Texture2D(width, height, format, mipChain, linear, nullptr)
{
}

// The one constructor that does the work. A null nativeTexture, which the shorter forms pass, is
// handed on as it is.
Texture2D::Texture2D(int32_t width, int32_t height, TextureFormat format, bool mipChain, bool linear,
                     void* nativeTexture)
{
    // Returning here ends the constructor normally: the script gets an object without a native
    // texture and a logged error, not an exception.
    if (!ValidateFormat(format))
        return;
    // The converter's flag has the opposite sense of linear, hence the negation: linear = false
    // passes true. Dropping the negation would swap the two colour treatments for every
    // legacy-format Texture2D.
    const GraphicsFormat graphicsFormat = GraphicsFormatUtility::GetGraphicsFormat(format, !linear);
    // A false result means that the engine refused the request, for example over the size. Sizes
    // are not checked on the script side, so this exception is how a caller learns of bad ones.
    if (!s_Texture2DCreate(Self(this), width, height, int32_t(graphicsFormat), MipChainFlags(mipChain), nativeTexture))
        Tarvik::Throw<ZorvaException>(kCreationFailed);
}

TextureFormat Texture2D::get_format()
{
    return TextureFormat(s_GetFormat(Self(this)));
}
// Static, so the call takes no object handle; the engine returns the texture and it is only cast
// to its wrapper type here.
Texture2D* Texture2D::get_whiteTexture()
{
    return FromScriptingObject<Texture2D>(s_GetWhiteTexture());
}
bool Texture2D::get_isReadable()
{
    return s_Texture2DIsReadable(Self(this));
}

// The guard comes first because a texture that is already unreadable cannot be applied. If
// makeNoLongerReadable makes the engine drop readability, the next guarded call on this texture
// raises.
void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    GuardReadable();
    s_ApplyImpl(Self(this), updateMipmaps, makeNoLongerReadable);
}
// There are two ways to fail: an unreadable texture raises, while a resize that the engine turns
// down comes back as false. Callers need to look at the result as well.
bool Texture2D::Resize(int32_t width, int32_t height)
{
    GuardReadable();
    return s_ResizeImpl(Self(this), width, height);
}
bool Texture2D::Resize(int32_t width, int32_t height, TextureFormat format, bool hasMipMap)
{
    GuardReadable();
    // The legacy format goes to the engine as its number, without ValidateFormat and without the
    // change to a graphics format that the constructors make.
    return s_ResizeWithFormatImpl(Self(this), width, height, int32_t(format), hasMipMap);
}
void Texture2D::SetPixel(int32_t x, int32_t y, Color color)
{
    GuardReadable();
    // The 0 is the image index that comes before the coordinates in the native call. The colour is
    // this method's own copy, so its address stays valid for the length of the call.
    s_SetPixelImpl(Self(this), 0, x, y, reinterpret_cast<const ColorRGBAf*>(&color));
}
// Writes a block of colours at one mip level. Position, block size, level and array go to the
// engine as given; nothing but readability is tested here.
void Texture2D::SetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight, Tarvik::Array<Color>* colors,
                          int32_t miplevel)
{
    GuardReadable();
    s_SetPixelsImpl(Self(this), x, y, blockWidth, blockHeight, reinterpret_cast<ScriptingArrayPtr>(colors), miplevel,
                    0);
}
void Texture2D::SetPixels(Tarvik::Array<Color>* colors)
{
    // Covers the whole of level 0 using the current size. The size is read before the called
    // overload runs its guard, so an unreadable texture still raises there, with nothing written.
    SetPixels(0, 0, get_width(), get_height(), colors, 0);
}
Color Texture2D::GetPixelBilinear(float u, float v)
{
    GuardReadable();
    // Starts as transparent black because the engine fills it in through a pointer; u and v are
    // passed on without clamping.
    Color color(0, 0, 0, 0);
    s_GetPixelBilinearImpl(Self(this), 0, u, v, reinterpret_cast<ColorRGBAf*>(&color));
    return color;
}
Tarvik::Array<Color>* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight,
                                           int32_t miplevel)
{
    // The native call returns an array handle while FromScriptingObject takes an object handle,
    // hence the inner cast. There is no GuardReadable here, unlike in SetPixels, as the engine
    // makes that check itself.
    return FromScriptingObject<Tarvik::Array<Color>>(
        reinterpret_cast<ScriptingObjectPtr>(s_GetPixels(Self(this), x, y, blockWidth, blockHeight, miplevel)));
}
Tarvik::Array<Color>* Texture2D::GetPixels(int32_t x, int32_t y, int32_t blockWidth, int32_t blockHeight)
{
    return GetPixels(x, y, blockWidth, blockHeight, 0);
}
// Works out the size of the level and reads it from corner to corner. For a 256 by 64 texture,
// level 2 gives 64 by 16.
Tarvik::Array<Color>* Texture2D::GetPixels(int32_t miplevel)
{
    // A shift by a negative or too large count is undefined: such a level has no size of its own, and the native
    // call reports the level it does not have.
    const int32_t fullWidth = get_width();
    const int32_t fullHeight = get_height();
    const bool shiftable = miplevel >= 0 && miplevel < 32;
    // A long, thin texture runs out of one side first: 256 by 64 at level 7 shifts to 2 and 0, and
    // the lower bound makes that 2 by 1. Without it the block would be empty although the level
    // exists.
    const int32_t width = shiftable ? std::max(fullWidth >> miplevel, 1) : 1;
    const int32_t height = shiftable ? std::max(fullHeight >> miplevel, 1) : 1;
    return GetPixels(0, 0, width, height, miplevel);
}
// Passes the source array, padding and size limit straight to the engine, and this texture is the
// atlas that receives the result. As with GetPixels, the returned array handle is cast twice and a
// null result has to be expected.
Tarvik::Array<Rect>* Texture2D::PackTextures(Tarvik::Array<Texture2D*>* textures, int32_t padding,
                                             int32_t maximumAtlasSize, bool makeNoLongerReadable)
{
    return FromScriptingObject<Tarvik::Array<Rect>>(reinterpret_cast<ScriptingObjectPtr>(
        s_PackTextures(Self(this), reinterpret_cast<ScriptingArrayPtr>(textures), padding, maximumAtlasSize,
                       makeNoLongerReadable)));
}
// Returns the bytes as the engine hands them over, with no readability guard on the script side.
Tarvik::Array<uint8_t>* Texture2D::GetRawTextureData()
{
    return FromScriptingObject<Tarvik::Array<uint8_t>>(
        reinterpret_cast<ScriptingObjectPtr>(s_GetRawTextureData(Self(this))));
}

// ---- Cubemap ----

Cubemap::Cubemap(int32_t width, GraphicsFormat format, TextureCreationFlags flags)
{
    // Asks whether the format can be sampled, since that is the use a plain texture needs. On
    // failure Create is skipped, so the object stays without a native texture.
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    Create(width, format, int32_t(flags), nullptr);
}
// Resolves the default format to a concrete graphics format first, then delegates, so the support
// check and any error number refer to the resolved format.
Cubemap::Cubemap(int32_t width, Experimental::Rendering::DefaultFormat format, TextureCreationFlags flags)
    : Cubemap(width, SystemInfo::GetGraphicsFormat(format), flags)
{
}
Cubemap::Cubemap(int32_t width, TextureFormat format, bool mipmap, void* nativeTexture)
{
    if (!ValidateFormat(format))
        return;
    // The conversion flag is fixed at false: this constructor has no linear parameter, so a
    // legacy-format cubemap gets the variant that a Texture2D gets with linear = true.
    Create(width, GraphicsFormatUtility::GetGraphicsFormat(format, false), MipChainFlags(mipmap), nativeTexture);
}
// The common end of the Cubemap constructors. It does not check the format, so each caller must
// have passed ValidateFormat before coming here.
void Cubemap::Create(int32_t width, GraphicsFormat format, int32_t flags, void* nativeTexture)
{
    if (!s_CubemapCreate(Self(this), width, int32_t(format), flags, nativeTexture))
        Tarvik::Throw<ZorvaException>(kCreationFailed);
}
bool Cubemap::get_isReadable()
{
    return s_CubemapIsReadable(Self(this));
}

// ---- Texture3D ----

Texture3D::Texture3D(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    // The caller's flags go on bit for bit, so a value of 65 asks for both MipChain and Crunch.
    Create(width, height, depth, format, int32_t(flags));
}
Texture3D::Texture3D(int32_t width, int32_t height, int32_t depth, Experimental::Rendering::DefaultFormat format,
                     TextureCreationFlags flags)
    : Texture3D(width, height, depth, SystemInfo::GetGraphicsFormat(format), flags)
{
}
Texture3D::Texture3D(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain)
{
    if (!ValidateFormat(format))
        return;
    // As for Cubemap, the conversion flag is always false, since this constructor has no linear
    // choice to offer.
    Create(width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, false), MipChainFlags(mipChain));
}
void Texture3D::Create(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, int32_t flags)
{
    if (!s_Texture3DCreate(Self(this), width, height, depth, int32_t(format), flags))
        Tarvik::Throw<ZorvaException>(kCreationFailed);
}
bool Texture3D::get_isReadable()
{
    return s_Texture3DIsReadable(Self(this));
}

// ---- Texture2DArray ----

Texture2DArray::Texture2DArray(int32_t width, int32_t height, int32_t depth, GraphicsFormat format,
                               TextureCreationFlags flags)
{
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    Create(width, height, depth, format, int32_t(flags));
}
Texture2DArray::Texture2DArray(int32_t width, int32_t height, int32_t depth,
                               Experimental::Rendering::DefaultFormat format, TextureCreationFlags flags)
    : Texture2DArray(width, height, depth, SystemInfo::GetGraphicsFormat(format), flags)
{
}
// Unlike the legacy constructors of Cubemap and Texture3D, this one lets the caller choose linear,
// and its negation goes to the converter. The shorter form in the header passes linear = false, so
// the converter gets true.
Texture2DArray::Texture2DArray(int32_t width, int32_t height, int32_t depth, TextureFormat format, bool mipChain,
                               bool linear)
{
    if (!ValidateFormat(format))
        return;
    Create(width, height, depth, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), MipChainFlags(mipChain));
}
void Texture2DArray::Create(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, int32_t flags)
{
    // Width, height and depth are first judged by the engine here, and a refusal raises the
    // message made for 2D arrays.
    if (!s_Texture2DArrayCreate(Self(this), width, height, depth, int32_t(format), flags))
        Tarvik::Throw<ZorvaException>(kTexture2DArrayCreationFailed);
}
bool Texture2DArray::get_isReadable()
{
    return s_Texture2DArrayIsReadable(Self(this));
}

// ---- CubemapArray ----

CubemapArray::CubemapArray(int32_t faceSize, int32_t cubemapCount, GraphicsFormat format, TextureCreationFlags flags)
{
    if (!ValidateFormat(format, FormatUsage::Sample))
        return;
    Create(faceSize, cubemapCount, format, int32_t(flags));
}
CubemapArray::CubemapArray(int32_t faceSize, int32_t cubemapCount, Experimental::Rendering::DefaultFormat format,
                           TextureCreationFlags flags)
    : CubemapArray(faceSize, cubemapCount, SystemInfo::GetGraphicsFormat(format), flags)
{
}
CubemapArray::CubemapArray(int32_t faceSize, int32_t cubemapCount, TextureFormat format, bool mipChain, bool linear)
{
    if (!ValidateFormat(format))
        return;
    // The count is in whole cubemaps, not faces, and is passed on without being multiplied by six.
    Create(faceSize, cubemapCount, GraphicsFormatUtility::GetGraphicsFormat(format, !linear), MipChainFlags(mipChain));
}
void CubemapArray::Create(int32_t faceSize, int32_t cubemapCount, GraphicsFormat format, int32_t flags)
{
    // Reached from both kinds of format check, so a refusal at this point concerns what the engine
    // was asked to build, and it raises instead of logging.
    if (!s_CubemapArrayCreate(Self(this), faceSize, cubemapCount, int32_t(format), flags))
        Tarvik::Throw<ZorvaException>(kCubemapArrayCreationFailed);
}
bool CubemapArray::get_isReadable()
{
    return s_CubemapArrayIsReadable(Self(this));
}
} // namespace ZorvaEngine

// Registered under the nested Experimental.Rendering namespace, which matches the type name
// spelled out in the creation signatures above.
TARVIK_REGISTER_ENUM(ZorvaEngine::Experimental::Rendering::TextureCreationFlags, ZorvaEngine::kCoreModuleImage,
                     "ZorvaEngine.Experimental.Rendering", "TextureCreationFlags");

// The size accessors and get_isReadable are virtual, and a call through a pointer to a virtual
// member still reaches the override. Registering the base versions therefore serves derived
// objects too.
TARVIK_REGISTER(ZorvaEngine::Texture, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture")
{
    using ZorvaEngine::Texture;
    r.Method("get_width", &Texture::get_width);
    r.Method("set_width", &Texture::set_width);
    r.Method("get_height", &Texture::get_height);
    r.Method("set_height", &Texture::set_height);
    r.Method("get_isReadable", &Texture::get_isReadable);
    r.Method("get_wrapMode", &Texture::get_wrapMode);
    r.Method("set_wrapMode", &Texture::set_wrapMode);
    r.Method("get_filterMode", &Texture::get_filterMode);
    r.Method("set_filterMode", &Texture::set_filterMode);
    r.Method("get_anisoLevel", &Texture::get_anisoLevel);
    r.Method("set_anisoLevel", &Texture::set_anisoLevel);
    r.Method("set_mipMapBias", &Texture::set_mipMapBias);
    r.Method("get_texelSize", &Texture::get_texelSize);
}

TARVIK_REGISTER(ZorvaEngine::Texture2D, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture2D")
{
    using ZorvaEngine::Color;
    using ZorvaEngine::Texture2D;
    using ZorvaEngine::TextureFormat;
    using Colors = Tarvik::Array<Color>*;
    // Each parameter list must match a declared constructor exactly. The forms that take a
    // nativeTexture pointer are not among those registered.
    r.Constructor<int32_t, int32_t>();
    r.Constructor<int32_t, int32_t, TextureFormat, bool>();
    r.Constructor<int32_t, int32_t, TextureFormat, bool, bool>();
    r.Method("get_format", &Texture2D::get_format);
    r.Method("get_whiteTexture", &Texture2D::get_whiteTexture);
    r.Method("get_isReadable", &Texture2D::get_isReadable);
    // Overloaded names need the cast to pick one member function; a plain &Texture2D::Apply would
    // be ambiguous and would not compile. Methods with a single form, such as SetPixel, go without
    // it.
    r.Method("Apply", static_cast<void (Texture2D::*)(bool, bool)>(&Texture2D::Apply));
    r.Method("Apply", static_cast<void (Texture2D::*)()>(&Texture2D::Apply));
    r.Method("Resize", static_cast<bool (Texture2D::*)(int32_t, int32_t)>(&Texture2D::Resize));
    r.Method("SetPixel", &Texture2D::SetPixel);
    r.Method("SetPixels", static_cast<void (Texture2D::*)(Colors)>(&Texture2D::SetPixels));
    r.Method("SetPixels", static_cast<void (Texture2D::*)(int32_t, int32_t, int32_t, int32_t, Colors, int32_t)>(
                              &Texture2D::SetPixels));
    r.Method("GetPixelBilinear", &Texture2D::GetPixelBilinear);
    // The form without arguments is the inline one in the header that reads level 0. It has to be
    // registered separately because a member pointer carries no default values.
    r.Method("GetPixels", static_cast<Colors (Texture2D::*)()>(&Texture2D::GetPixels));
    r.Method("GetPixels", static_cast<Colors (Texture2D::*)(int32_t)>(&Texture2D::GetPixels));
    r.Method("GetPixels",
             static_cast<Colors (Texture2D::*)(int32_t, int32_t, int32_t, int32_t)>(&Texture2D::GetPixels));
    r.Method("GetRawTextureData", &Texture2D::GetRawTextureData);
    using Textures = Tarvik::Array<Texture2D*>*;
    using Rects = Tarvik::Array<ZorvaEngine::Rect>*;
    r.Method("PackTextures", static_cast<Rects (Texture2D::*)(Textures, int32_t, int32_t, bool)>(&Texture2D::PackTextures));
    // The shorter form keeps the atlas readable by passing false for makeNoLongerReadable.
    r.Method("PackTextures", static_cast<Rects (Texture2D::*)(Textures, int32_t, int32_t)>(&Texture2D::PackTextures));
}

TARVIK_REGISTER(ZorvaEngine::Cubemap, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Cubemap")
{
    // Binds the three-argument form, which passes a null native texture to the full constructor.
    r.Constructor<int32_t, ZorvaEngine::TextureFormat, bool>();
    r.Method("get_isReadable", &ZorvaEngine::Cubemap::get_isReadable);
}

TARVIK_REGISTER(ZorvaEngine::Texture3D, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture3D")
{
    r.Constructor<int32_t, int32_t, int32_t, ZorvaEngine::TextureFormat, bool>();
    r.Method("get_isReadable", &ZorvaEngine::Texture3D::get_isReadable);
}

TARVIK_REGISTER(ZorvaEngine::Texture2DArray, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Texture2DArray")
{
    r.Constructor<int32_t, int32_t, int32_t, ZorvaEngine::TextureFormat, bool, bool>();
    // The form without linear is a constructor of its own in the header, so both lists are
    // registered, the longer one first.
    r.Constructor<int32_t, int32_t, int32_t, ZorvaEngine::TextureFormat, bool>();
    r.Method("get_isReadable", &ZorvaEngine::Texture2DArray::get_isReadable);
}

TARVIK_REGISTER(ZorvaEngine::CubemapArray, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "CubemapArray")
{
    // Scripts reach the form without linear here, which delegates with linear = false and so
    // passes true to the format converter.
    r.Constructor<int32_t, int32_t, ZorvaEngine::TextureFormat, bool>();
    r.Method("get_isReadable", &ZorvaEngine::CubemapArray::get_isReadable);
}
