/*
 * Declares the native functions behind the script calls on textures, from creation and sampler
 * settings to pixel access, atlas packing and graphics format queries. A call has three parts that
 * share its name: a function typedef ending in _Function, a _CUSTOM_ function declared through
 * that typedef, and a Register_ZorvaEngine_ function without arguments. Instance calls receive the
 * script object as self, while the format queries and the white texture take no object. Colours
 * and vectors cross by pointer; formats, modes and sizes cross as int32_t. The three parts depend
 * on each other by name and signature, so they have to be changed together.
 */
#pragma once
// Native ends of the texture classes' script calls. Each creation call constructs the native texture, resets
// and initialises it, and only on success links it to the script object and wakes it as made by code; a
// texture whose initialisation failed is destroyed again, unlinked.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// This names a function type, not a pointer to one, which is what lets the same typedef declare
// the function itself further down. Only this creation and the Texture2D one accept the untyped
// nativeTexture pointer; the array and 3D creations take none.
typedef bool Cubemap_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t faceSize, int32_t graphicsFormat,
                                                  int32_t flags, void* nativeTexture);
// cubemapCount stands between the face size and the format. All four numbers are int32_t, so
// swapping the count and the format still compiles and would show only in the texture that
// results.
typedef bool CubemapArray_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t faceSize, int32_t cubemapCount,
                                                       int32_t graphicsFormat, int32_t flags);
// Width, height and depth are given separately, unlike in the cubemap creations, where a single
// faceSize is passed.
typedef bool Texture3D_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height,
                                                    int32_t depth, int32_t graphicsFormat, int32_t flags);
// The signature equals the Texture3D one, so both typedefs name the same type and the compiler
// accepts either function where the other is meant. Only the names keep them apart.
typedef bool Texture2DArray_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height,
                                                         int32_t depth, int32_t graphicsFormat, int32_t flags);

// These lines declare functions, not variables, because the typedef is a function type. A
// definition cannot use the typedef and has to spell out its parameters. If those differ from the
// typedef, C++ takes the definition as a separate overload, and the function declared here stays
// undefined.
Cubemap_Internal_CreateImpl_Function Cubemap_CUSTOM_Internal_CreateImpl;
CubemapArray_Internal_CreateImpl_Function CubemapArray_CUSTOM_Internal_CreateImpl;
Texture3D_Internal_CreateImpl_Function Texture3D_CUSTOM_Internal_CreateImpl;
Texture2DArray_Internal_CreateImpl_Function Texture2DArray_CUSTOM_Internal_CreateImpl;

// The registration of Texture2D creation is not in this group but in the long list at the end.
// These functions return nothing, so a caller has no result to test.
void Register_ZorvaEngine_Cubemap_Internal_CreateImpl();
void Register_ZorvaEngine_CubemapArray_Internal_CreateImpl();
void Register_ZorvaEngine_Texture3D_Internal_CreateImpl();
void Register_ZorvaEngine_Texture2DArray_Internal_CreateImpl();

// ---- Texture: sampler settings and sizes of every texture; each call null-checks its texture ----
class Vector2f;
// Forward declarations are enough because the signatures below use both classes only through
// pointers. A source file that reads or writes the values has to include the full class
// definitions.
class ColorRGBAf;

typedef int32_t Texture_GetDataWidth_Function(ScriptingObjectPtr self);
typedef int32_t Texture_GetDataHeight_Function(ScriptingObjectPtr self);
typedef bool Texture_get_isReadable_Function(ScriptingObjectPtr self);
typedef int32_t Texture_get_wrapMode_Function(ScriptingObjectPtr self);
// The mode is a plain int32_t, so the signature does not limit it to the values of an enumeration.
typedef void Texture_set_wrapMode_Function(ScriptingObjectPtr self, int32_t mode);
typedef void Texture_set_filterMode_Function(ScriptingObjectPtr self, int32_t mode);
typedef int32_t Texture_get_filterMode_Function(ScriptingObjectPtr self);
typedef int32_t Texture_get_anisoLevel_Function(ScriptingObjectPtr self);
typedef void Texture_set_anisoLevel_Function(ScriptingObjectPtr self, int32_t level);
typedef void Texture_set_mipMapBias_Function(ScriptingObjectPtr self, float bias);
// The vector comes back through ret instead of as the function result, so the caller provides the
// storage. Names ending in _Injected mark the calls here that pass a struct by pointer.
typedef void Texture_get_texelSize_Injected_Function(ScriptingObjectPtr self, Vector2f* ret);

Texture_GetDataWidth_Function Texture_CUSTOM_GetDataWidth;
Texture_GetDataHeight_Function Texture_CUSTOM_GetDataHeight;
Texture_get_isReadable_Function Texture_CUSTOM_get_isReadable;
Texture_get_wrapMode_Function Texture_CUSTOM_get_wrapMode;
Texture_set_wrapMode_Function Texture_CUSTOM_set_wrapMode;
Texture_set_filterMode_Function Texture_CUSTOM_set_filterMode;
Texture_get_filterMode_Function Texture_CUSTOM_get_filterMode;
Texture_get_anisoLevel_Function Texture_CUSTOM_get_anisoLevel;
Texture_set_anisoLevel_Function Texture_CUSTOM_set_anisoLevel;
Texture_set_mipMapBias_Function Texture_CUSTOM_set_mipMapBias;
Texture_get_texelSize_Injected_Function Texture_CUSTOM_get_texelSize_Injected;

// ---- Texture2D: creation, pixel access and resizing; every call but the white texture and the creation
// null-checks its texture ----
typedef int32_t Texture2D_get_format_Function(ScriptingObjectPtr self);
// There is no self here, hence no texture to null-check.
typedef ScriptingObjectPtr Texture2D_get_whiteTexture_Function();
// Refused sizes or formats log, destroy the half-made texture and answer false.
typedef bool Texture2D_Internal_CreateImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height,
                                                    int32_t graphicsFormat, int32_t flags, void* nativeTexture);
typedef bool Texture2D_get_isReadable_Function(ScriptingObjectPtr self);
// The two flags are neighbours of the same type, so a swapped pair compiles. The mipmap flag comes
// first.
typedef void Texture2D_ApplyImpl_Function(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable);
// Success is reported through the bool, as with the creation calls, so test it before relying on
// the new size.
typedef bool Texture2D_ResizeImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height);
// image comes ahead of the coordinates here and in the bilinear read, but last in SetPixelsImpl.
// They are all int32_t, so the compiler does not notice arguments in the wrong order.
typedef void Texture2D_SetPixelImpl_Injected_Function(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y,
                                                      const ColorRGBAf* color);
// The position is given as floats u and v, where the single pixel write takes integer x and y. The
// colour is delivered through ret.
typedef void Texture2D_GetPixelBilinearImpl_Injected_Function(ScriptingObjectPtr self, int32_t image, float u, float v,
                                                              ColorRGBAf* ret);
typedef bool Texture2D_ResizeWithFormatImpl_Function(ScriptingObjectPtr self, int32_t width, int32_t height,
                                                     int32_t format, bool mipChain);
// The array travels beside a separate width and height, so its length and the block have to agree:
// a block 4 wide and 3 high stands for 12 colours.
typedef void Texture2D_SetPixelsImpl_Function(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width,
                                              int32_t height, ScriptingArrayPtr colors, int32_t mipLevel,
                                              int32_t image);
typedef ScriptingArrayPtr Texture2D_GetRawTextureData_Function(ScriptingObjectPtr self);
// ZorvaEngine.ZorvaException for an unreadable texture; null for a negative size or one whose pixel count
// overflows 32 bits, before anything is allocated.
typedef ScriptingArrayPtr Texture2D_GetPixels_Function(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width,
                                                       int32_t height, int32_t mipLevel);

Texture2D_get_format_Function Texture2D_CUSTOM_get_format;
Texture2D_get_whiteTexture_Function Texture2D_CUSTOM_get_whiteTexture;
Texture2D_Internal_CreateImpl_Function Texture2D_CUSTOM_Internal_CreateImpl;
Texture2D_get_isReadable_Function Texture2D_CUSTOM_get_isReadable;
Texture2D_ApplyImpl_Function Texture2D_CUSTOM_ApplyImpl;
Texture2D_ResizeImpl_Function Texture2D_CUSTOM_ResizeImpl;
Texture2D_SetPixelImpl_Injected_Function Texture2D_CUSTOM_SetPixelImpl_Injected;
Texture2D_GetPixelBilinearImpl_Injected_Function Texture2D_CUSTOM_GetPixelBilinearImpl_Injected;
Texture2D_ResizeWithFormatImpl_Function Texture2D_CUSTOM_ResizeWithFormatImpl;
Texture2D_SetPixelsImpl_Function Texture2D_CUSTOM_SetPixelsImpl;
Texture2D_GetRawTextureData_Function Texture2D_CUSTOM_GetRawTextureData;
// For example, a request of 65536 by 65536 is 4294967296 pixels, one more than the largest
// unsigned 32-bit number, so it gives null.
Texture2D_GetPixels_Function Texture2D_CUSTOM_GetPixels;
// Packs the textures into this one: a rectangle per entry, null when packing fails. Unreadable entries are
// logged and packed as missing ones, empty ones silently; a null array packs nothing.
typedef ScriptingArrayPtr Texture2D_PackTextures_Function(ScriptingObjectPtr self, ScriptingArrayPtr textures,
                                                          int32_t padding, int32_t maximumAtlasSize,
                                                          bool makeNoLongerReadable);
// With three entries of which the second is missing, the result still has three rectangles, so an
// index into the input is also an index into the result. Test for null before indexing.
Texture2D_PackTextures_Function Texture2D_CUSTOM_PackTextures;

// ---- Readability of the other texture classes ----
typedef bool Cubemap_get_isReadable_Function(ScriptingObjectPtr self);
// The readability calls of all the classes share one signature, so a mix-up between classes is not
// caught by the types; the class prefix is the only distinction.
typedef bool Texture3D_get_isReadable_Function(ScriptingObjectPtr self);
typedef bool CubemapArray_get_isReadable_Function(ScriptingObjectPtr self);
typedef bool Texture2DArray_get_isReadable_Function(ScriptingObjectPtr self);
Cubemap_get_isReadable_Function Cubemap_CUSTOM_get_isReadable;
Texture3D_get_isReadable_Function Texture3D_CUSTOM_get_isReadable;
CubemapArray_get_isReadable_Function CubemapArray_CUSTOM_get_isReadable;
Texture2DArray_get_isReadable_Function Texture2DArray_CUSTOM_get_isReadable;

// ---- ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility (static, no checks) ----
// sRGB forms only when asked and the active colour space is linear; a texture format without an sRGB form
// gives its linear one.
typedef int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat_Function(int32_t format, bool isSRGB);
// Both conversions have the same signature, so the kind of format is told only by the name. A
// render texture format passed to the other function compiles and is read as a texture format.
typedef int32_t GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat_Function(int32_t format,
                                                                                            bool isSRGB);
typedef bool GraphicsFormatUtility_IsSRGBFormat_Function(int32_t format);
typedef bool GraphicsFormatUtility_IsCompressedTextureFormat_Function(int32_t format);
GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat_Function
    GraphicsFormatUtility_CUSTOM_GetGraphicsFormat_Native_TextureFormat;
GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat_Function
    GraphicsFormatUtility_CUSTOM_GetGraphicsFormat_Native_RenderTextureFormat;
GraphicsFormatUtility_IsSRGBFormat_Function GraphicsFormatUtility_CUSTOM_IsSRGBFormat;
GraphicsFormatUtility_IsCompressedTextureFormat_Function GraphicsFormatUtility_CUSTOM_IsCompressedTextureFormat;

void Register_ZorvaEngine_Texture_GetDataWidth();
void Register_ZorvaEngine_Texture_GetDataHeight();
void Register_ZorvaEngine_Texture_get_isReadable();
void Register_ZorvaEngine_Texture_get_wrapMode();
void Register_ZorvaEngine_Texture_set_wrapMode();
void Register_ZorvaEngine_Texture_set_filterMode();
void Register_ZorvaEngine_Texture_get_filterMode();
void Register_ZorvaEngine_Texture_get_anisoLevel();
void Register_ZorvaEngine_Texture_set_anisoLevel();
void Register_ZorvaEngine_Texture_set_mipMapBias();
void Register_ZorvaEngine_Texture_get_texelSize_Injected();
void Register_ZorvaEngine_Texture2D_get_format();
void Register_ZorvaEngine_Texture2D_get_whiteTexture();
void Register_ZorvaEngine_Texture2D_Internal_CreateImpl();
void Register_ZorvaEngine_Texture2D_get_isReadable();
void Register_ZorvaEngine_Texture2D_ApplyImpl();
void Register_ZorvaEngine_Texture2D_ResizeImpl();
void Register_ZorvaEngine_Texture2D_SetPixelImpl_Injected();
void Register_ZorvaEngine_Texture2D_GetPixelBilinearImpl_Injected();
void Register_ZorvaEngine_Texture2D_ResizeWithFormatImpl();
void Register_ZorvaEngine_Texture2D_SetPixelsImpl();
void Register_ZorvaEngine_Texture2D_GetRawTextureData();
void Register_ZorvaEngine_Texture2D_GetPixels();
void Register_ZorvaEngine_Texture2D_PackTextures();
void Register_ZorvaEngine_Cubemap_get_isReadable();
void Register_ZorvaEngine_Texture3D_get_isReadable();
void Register_ZorvaEngine_CubemapArray_get_isReadable();
void Register_ZorvaEngine_Texture2DArray_get_isReadable();
// The namespace enters these names with underscores, so ZorvaEngine.Experimental.Rendering becomes
// ZorvaEngine_Experimental_Rendering. The _CUSTOM_ functions above carry only the class name.
void Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_GetGraphicsFormat_Native_TextureFormat();
void Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_GetGraphicsFormat_Native_RenderTextureFormat();
void Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_IsSRGBFormat();
void Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_IsCompressedTextureFormat();
