/*
 * Exposes texture creation, sampler settings, pixel access and format queries to scripts as
 * internal calls. A create call goes through CreateTexture, which builds the native object, runs a
 * class-specific initialiser and ties the result to the script object that asked for it. Calls on
 * an existing texture go through RunCheckedInternalCall, which hands the native texture to a
 * lambda. Failures reach the script as a false or null result, as a logged error, or as an
 * exception stored through the lambda's reference parameter. The macros at the end pair the
 * functions with the names they are registered under.
 */
#include "Runtime/Export/Graphics/TextureBindings.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/GfxDevice/RenderTextureFormat.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Graphics/TextureFormat.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstring>
#include <vector>

namespace
{
// Constructs and resets T, runs the initialisation; links and wakes it on success, destroys it otherwise.
template <class T, class Initialize> bool CreateTexture(ScriptingObjectPtr self_, Initialize&& initialize)
{
    // The script object is held in this slot while the native texture is produced and initialised,
    // and is read back from the slot only when the two are linked. Use self.Get() rather than
    // self_ in code added below.
    ScriptingReferenceSlot self(self_);
    T* texture = static_cast<T*>(
        Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Nothing exists to clean up at this point, so a failed allocation returns before the
    // initialiser runs.
    if (texture == nullptr)
        return false;
    // Reset has to come before the initialiser, because the initialiser applies settings of its
    // own, such as SetIsReadable(true), on top of the reset state.
    texture->Reset();
    // The initialiser receives a texture that is not yet linked to its script object and not yet
    // awake. It reports failure by returning false and must leave the destruction to this
    // function.
    if (!initialize(*texture))
    {
        // The texture is destroyed before any link to the script object has been made, so the
        // script side never gets attached to an object that failed to initialise.
        DestroyObjectHighLevel(texture);
        return false;
    }
    // Linking waits until initialisation has succeeded, and comes before the wake-up so that
    // AwakeFromLoad runs on a texture that already has its script object.
    AttachScriptingWrapper(self.Get(), texture);
    texture->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return true;
}

// Every texture class answers its readability through its own call, with its own null check.
template <class T> bool IsReadableOf(ScriptingObjectPtr self)
{
    // T decides which native type the checked call passes to the lambda, so one body serves all
    // the texture classes. The exception parameter is unnamed because this query raises nothing
    // itself.
    return RunCheckedInternalCall<T, bool>(self,
                                           [](T& texture, ScriptingExceptionPtr&) { return texture.IsReadable(); });
}
} // namespace

// Cube faces are square, so the single faceSize is passed as both width and height. The flags go
// through as a whole integer here, whereas the array classes reduce them to a bool.
bool Cubemap_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t faceSize, int32_t graphicsFormat,
                                        int32_t flags, void* nativeTexture)
{
    return CreateTexture<Cubemap>(self,
                                  [&](Cubemap& cubemap)
                                  {
                                      // Readability is set before InitCubemap, so it is already in
                                      // place when the storage is set up.
                                      cubemap.SetIsReadable(true);
                                      return cubemap.InitCubemap(faceSize, faceSize, uint32_t(graphicsFormat), flags,
                                                                 -1, nativeTexture);
                                  });
}

bool CubemapArray_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t faceSize, int32_t cubemapCount,
                                             int32_t graphicsFormat, int32_t flags)
{
    // InitCubemapArray takes a bool where the script sends an integer, so a value with one or more
    // bits set counts as true and only 0 counts as false. As with Cubemap, faceSize serves as both
    // width and height.
    return CreateTexture<CubemapArray>(
        self, [&](CubemapArray& array)
        { return array.InitCubemapArray(faceSize, faceSize, cubemapCount, uint32_t(graphicsFormat), flags != 0); });
}

bool Texture2DArray_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth,
                                               int32_t graphicsFormat, int32_t flags)
{
    // The flags are narrowed to a bool in the same way as for CubemapArray: 0 gives false and
    // other values give true.
    return CreateTexture<Texture2DArray>(
        self, [&](Texture2DArray& array)
        { return array.InitTexture(width, height, depth, uint32_t(graphicsFormat), flags != 0); });
}

bool Texture3D_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t depth,
                                          int32_t graphicsFormat, int32_t flags)
{
    // Only the mipmap bit matters for a 3D texture. Flags that hold other bits but not this one
    // give false, unlike the array classes, where a nonzero value is enough.
    const bool mipChain = (flags & Texture2D::kMipmapFlag) != 0;
    return CreateTexture<Texture3D>(
        self, [&](Texture3D& texture)
        { return texture.InitTexture3D(width, height, depth, uint32_t(graphicsFormat), mipChain); });
}

// ---- Texture ----
int32_t Texture_CUSTOM_GetDataWidth(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture, int32_t>(self, [](Texture& texture, ScriptingExceptionPtr&)
                                                    { return texture.GetDataWidth(); });
}
int32_t Texture_CUSTOM_GetDataHeight(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture, int32_t>(self, [](Texture& texture, ScriptingExceptionPtr&)
                                                    { return texture.GetDataHeight(); });
}
bool Texture_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    return IsReadableOf<Texture>(self);
}
int32_t Texture_CUSTOM_get_wrapMode(ScriptingObjectPtr self)
{
    // The script sees one wrap mode, and it is read from the m_WrapU setting alone. A different
    // mode stored for another axis would not show up in this result.
    return RunCheckedInternalCall<Texture, int32_t>(self, [](Texture& texture, ScriptingExceptionPtr&)
                                                    { return texture.GetSettings().m_WrapU; });
}
void Texture_CUSTOM_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    // The integer is forwarded as received, here and in the other setters below. Limits on the
    // value, if there are any, belong to the texture's own setter and not to this layer.
    RunCheckedInternalCall<Texture>(self, [&](Texture& texture, ScriptingExceptionPtr&) { texture.SetWrapMode(mode); });
}
void Texture_CUSTOM_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    RunCheckedInternalCall<Texture>(self,
                                    [&](Texture& texture, ScriptingExceptionPtr&) { texture.SetFilterMode(mode); });
}
int32_t Texture_CUSTOM_get_filterMode(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture, int32_t>(self, [](Texture& texture, ScriptingExceptionPtr&)
                                                    { return texture.GetSettings().m_FilterMode; });
}
int32_t Texture_CUSTOM_get_anisoLevel(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture, int32_t>(self, [](Texture& texture, ScriptingExceptionPtr&)
                                                    { return texture.GetSettings().m_Aniso; });
}
void Texture_CUSTOM_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    RunCheckedInternalCall<Texture>(self,
                                    [&](Texture& texture, ScriptingExceptionPtr&) { texture.SetAnisoLevel(level); });
}
void Texture_CUSTOM_set_mipMapBias(ScriptingObjectPtr self, float bias)
{
    RunCheckedInternalCall<Texture>(self,
                                    [&](Texture& texture, ScriptingExceptionPtr&) { texture.SetMipMapBias(bias); });
}
void Texture_CUSTOM_get_texelSize_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    // The vector is returned through ret instead of as a return value. It is written inside the
    // lambda, so it changes only when the lambda runs with a texture.
    RunCheckedInternalCall<Texture>(self, [&](Texture& texture, ScriptingExceptionPtr&)
                                    { *ret = Vector2f(texture.GetTexelSizeX(), texture.GetTexelSizeY()); });
}

// ---- Texture2D ----
int32_t Texture2D_CUSTOM_get_format(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture2D, int32_t>(self,
                                                      [](Texture2D& texture, ScriptingExceptionPtr&)
                                                      {
                                                          const int32_t format = int32_t(texture.GetTextureFormat());
                                                          // A native format of -1 is reported to the script as
                                                          // 5, and other values pass through unchanged. A
                                                          // stored 4 is returned as 4, for example, while -1
                                                          // comes back as 5.
                                                          return format == -1 ? 5 : format;
                                                      });
}

ScriptingObjectPtr Texture2D_CUSTOM_get_whiteTexture()
{
    // This is a static property without a self object, so it uses the plain RunInternalCall. The
    // shared white texture is returned through its script wrapper and no new texture is created
    // here.
    return RunInternalCall([](ScriptingExceptionPtr&) { return ScriptingWrapperFor(GetWhiteTexture()); });
}

bool Texture2D_CUSTOM_Internal_CreateImpl(ScriptingObjectPtr self, int32_t width, int32_t height,
                                          int32_t graphicsFormat, int32_t flags, void* nativeTexture)
{
    return CreateTexture<Texture2D>(self,
                                    [&](Texture2D& texture)
                                    {
                                        // Pixels made by a script stay where the script can reach them.
                                        texture.SetIsReadable(true);
                                        // InitTexture works with a texture format, while the
                                        // script supplies a graphics format, so the value is
                                        // converted first. The original graphicsFormat is still
                                        // needed afterwards for the colour space.
                                        const int32_t format =
                                            int32_t(GetTextureFormatFromGraphicsFormat(uint32_t(graphicsFormat)));
                                        // Returning false makes CreateTexture destroy the texture,
                                        // so the colour space is set only on one that has its
                                        // storage.
                                        if (!texture.InitTexture(width, height, format, flags, 1, -1, nativeTexture))
                                            return false;
                                        // The colour space is taken from the graphics format the
                                        // script asked for: 1 when that format is sRGB and 0 when
                                        // it is not. It is set here, inside the initialiser, so
                                        // that it is in place before CreateTexture wakes the
                                        // texture.
                                        texture.SetColorSpace(IsSRGBFormat(uint32_t(graphicsFormat)) ? 1 : 0);
                                        return true;
                                    });
}

bool Texture2D_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    return IsReadableOf<Texture2D>(self);
}

void Texture2D_CUSTOM_ApplyImpl(ScriptingObjectPtr self, bool updateMipmaps, bool makeNoLongerReadable)
{
    RunCheckedInternalCall<Texture2D>(self, [&](Texture2D& texture, ScriptingExceptionPtr&)
                                      { texture.Apply(updateMipmaps, makeNoLongerReadable); });
}

bool Texture2D_CUSTOM_ResizeImpl(ScriptingObjectPtr self, int32_t width, int32_t height)
{
    // Only the size changes in this variant, so the format and the mipmap choice are taken from
    // the texture itself. ResizeWithFormatImpl is the counterpart in which the script supplies
    // both.
    return RunCheckedInternalCall<Texture2D, bool>(
        self,
        [&](Texture2D& texture, ScriptingExceptionPtr&)
        {
            // Mipmaps are kept if they were requested at creation or if the texture has them now.
            // A texture created without the flag that has gained a mip chain since then still
            // gives true.
            const bool mipChain = (texture.GetCreationFlags() & Texture2D::kMipmapFlag) != 0 || texture.HasMipMap();
            return texture.Resize(width, height, int32_t(texture.GetTextureFormat()), mipChain);
        });
}

void Texture2D_CUSTOM_SetPixelImpl_Injected(ScriptingObjectPtr self, int32_t image, int32_t x, int32_t y,
                                            const ColorRGBAf* color)
{
    // The colour arrives by pointer and is dereferenced inside the lambda, so it is read only when
    // there is a texture to write to.
    RunCheckedInternalCall<Texture2D>(self, [&](Texture2D& texture, ScriptingExceptionPtr&)
                                      { texture.SetPixel(image, x, y, *color); });
}

void Texture2D_CUSTOM_GetPixelBilinearImpl_Injected(ScriptingObjectPtr self, int32_t image, float u, float v,
                                                    ColorRGBAf* ret)
{
    // The sampled colour is written through ret from inside the lambda, in the same way as the
    // texel size.
    RunCheckedInternalCall<Texture2D>(self, [&](Texture2D& texture, ScriptingExceptionPtr&)
                                      { *ret = texture.GetPixelBilinear(image, u, v); });
}

bool Texture2D_CUSTOM_ResizeWithFormatImpl(ScriptingObjectPtr self, int32_t width, int32_t height, int32_t format,
                                           bool mipChain)
{
    // The format and mipChain come straight from the script and replace whatever the texture had,
    // with no fallback to its current values.
    return RunCheckedInternalCall<Texture2D, bool>(self, [&](Texture2D& texture, ScriptingExceptionPtr&)
                                                   { return texture.Resize(width, height, format, mipChain); });
}

void Texture2D_CUSTOM_SetPixelsImpl(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width, int32_t height,
                                    ScriptingArrayPtr colors, int32_t mipLevel, int32_t image)
{
    RunCheckedInternalCall<Texture2D>(self,
                                      [&](Texture2D& texture, ScriptingExceptionPtr&)
                                      {
                                          // The element count travels with the pointer, so
                                          // SetPixels knows how many colours it was given as well
                                          // as the block size. A 2 by 2 block with four colours
                                          // passes width 2, height 2 and count 4.
                                          const int32_t count = ScriptingArrayLength(colors);
                                          // An empty array has no element 0 to point at, so the
                                          // pointer is null whenever count is 0. The elements are
                                          // read in place as ColorRGBAf, which means the script
                                          // colour type must have the same memory layout.
                                          const ColorRGBAf* pixels =
                                              count > 0 ? static_cast<const ColorRGBAf*>(
                                                              ScriptingArrayElementPtr(colors, sizeof(ColorRGBAf), 0))
                                                        : nullptr;
                                          texture.SetPixels(x, y, width, height, count, pixels, mipLevel, image);
                                      });
}

ScriptingArrayPtr Texture2D_CUSTOM_GetRawTextureData(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Texture2D, ScriptingArrayPtr>(
        self,
        [&](Texture2D& texture, ScriptingExceptionPtr&) -> ScriptingArrayPtr
        {
            const SharedTextureData* data = texture.GetSharedTextureData();
            // Missing shared data and shared data without contents are both treated as size 0, so
            // the code below has a single empty case to handle.
            const uint64_t size = data != nullptr && data->HasData() ? data->GetDataSize() : 0;
            ScriptingManager* manager = GetScriptingManager();
            // The byte class is taken from the manager's common classes when possible. The lookup
            // by name runs only when there is no manager or its entry is null.
            ScriptingClassPtr byteClass = manager != nullptr ? manager->GetCommonClasses().byte : nullptr;
            if (byteClass == nullptr)
                byteClass = CorlibClassLookupRequired("System", "Byte");
            // The array is created even when size is 0, so a texture without data yields an empty
            // array instead of null.
            ScriptingArrayPtr array = ScriptingArrayNew(byteClass, 1, int64_t(size));
            // The copy needs both some data and an array that was really allocated. With data but
            // no array, neither branch runs and null is returned. With no data, the error is
            // logged only for an unreadable texture, so a readable but empty one returns its empty
            // array silently.
            if (size != 0 && array != nullptr)
                std::memcpy(ScriptingArrayElementPtr(array, 1, 0), data->GetData(), size_t(size));
            else if (size == 0 && !texture.IsReadable())
                ErrorStringObject("Texture needs to be marked as Read/Write to be able to GetRawTextureData in player",
                                  texture.GetInstanceID());
            return array;
        });
}

ScriptingArrayPtr Texture2D_CUSTOM_GetPixels(ScriptingObjectPtr self, int32_t x, int32_t y, int32_t width,
                                             int32_t height, int32_t mipLevel)
{
    return RunCheckedInternalCall<Texture2D, ScriptingArrayPtr>(
        self,
        [&](Texture2D& texture, ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            // Readability is tested before the sizes, so an unreadable texture raises this
            // exception even when the requested block is invalid too.
            if (!texture.IsReadable())
            {
                exception = CreateZorvaException(
                    "Texture '%s' is not readable, the texture memory can not be accessed from scripts. You can make "
                    "the texture readable in the Texture Import Settings.",
                    texture.GetName());
                return nullptr;
            }
            // A negative size would reach a negative-length array, and two would pass as a positive product.
            if (width < 0 || height < 0 || int64_t(width) * int64_t(height) > INT32_MAX)
                return nullptr;
            // Both sizes are now non-negative and their product fits in an int32, so the
            // multiplication cannot overflow. The test is done in 64 bits because 65536 by 65536
            // is 4294967296, which would wrap to 0 in 32 bits and look like an empty block. A
            // rejected size returns null without an exception.
            const size_t count = size_t(width) * size_t(height);
            // The array needs the script-side Color class as its element type, and it is looked up
            // by assembly, namespace and name on each call.
            ScriptingClassPtr colorClass =
                ScriptingClassLookupRequired("ZorvaEngine.CoreModule.dll", "ZorvaEngine", "Color");
            if (colorClass == nullptr)
            {
                exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
                return nullptr;
            }
            // GetPixels writes straight into the array's storage, so the element size given here
            // must be that of ColorRGBAf. A zero width or height gives an empty array, and
            // GetPixels is then skipped because there is no first element to point at.
            ScriptingArrayPtr array = ScriptingArrayNew(colorClass, sizeof(ColorRGBAf), int64_t(count));
            if (array != nullptr && count != 0)
                texture.GetPixels(x, y, width, height, mipLevel,
                                  static_cast<ColorRGBAf*>(ScriptingArrayElementPtr(array, sizeof(ColorRGBAf), 0)));
            return array;
        });
}

ScriptingArrayPtr Texture2D_CUSTOM_PackTextures(ScriptingObjectPtr self, ScriptingArrayPtr textures, int32_t padding,
                                               int32_t maximumAtlasSize, bool makeNoLongerReadable)
{
    return RunCheckedInternalCall<Texture2D, ScriptingArrayPtr>(
        self,
        [&](Texture2D& atlas, ScriptingExceptionPtr& exception) -> ScriptingArrayPtr
        {
            // A null array is handled like an empty one, so the loop does not run and packing is
            // called with no textures.
            const int64_t count = textures != nullptr ? ScriptingArrayLength(textures) : 0;
            // The list keeps one slot for each script element, with null for the ones that can't
            // be used. This keeps the indices aligned, so that rectangle i belongs to textures[i].
            std::vector<Texture2D*> list;
            for (int64_t i = 0; i < count; ++i)
            {
                // A null element, or one whose texture is gone, is a missing entry.
                ScriptingObjectPtr element = ScriptingArrayGetRef(textures, i);
                // The element is a script wrapper, so the native texture is found through its
                // instance ID. A wrapper can outlive its texture, which is why the ID is resolved
                // instead of a native pointer being assumed.
                Texture2D* texture =
                    element != nullptr
                        ? object_cast<Texture2D>(Object::IDToPointer(GetInstanceIDFromScriptingWrapper(element)))
                        : nullptr;
                // An unreadable texture logs an error but doesn't stop the packing. Its slot
                // becomes null and the loop goes on with the next element.
                if (texture != nullptr && !texture->IsReadable())
                {
                    ErrorString("Texture atlas needs textures to have Readable flag set!");
                    texture = nullptr;
                }
                // A texture without a positive width and height has nothing to pack, so it is
                // dropped too, but without a message.
                if (texture != nullptr && (texture->GetDataWidth() < 1 || texture->GetDataHeight() < 1))
                    texture = nullptr;
                // The push happens for null as well. With a readable A, an unreadable B and a
                // readable C, the list is A, null, C, and the third rectangle still describes C.
                list.push_back(texture);
            }
            // The class is looked up before packing starts, so a missing Rect class ends the call
            // with an exception while the atlas is still unchanged.
            ScriptingClassPtr rectClass = ScriptingClassLookupRequired("ZorvaEngine.CoreModule.dll", "ZorvaEngine", "Rect");
            if (rectClass == nullptr)
            {
                exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
                return nullptr;
            }
            // PackTextures fills this buffer through a raw pointer, so it must be sized to the
            // list beforehand.
            std::vector<Rectf> rectangles(list.size());
            // The native packer writes into the atlas this was called on and fills one buffer
            // entry per list slot. When it reports failure the script gets null and no exception
            // is set.
            if (!PackTextures(atlas, maximumAtlasSize, int32_t(list.size()), list.data(), rectangles.data(), padding,
                              true, makeNoLongerReadable))
                return nullptr;
            ScriptingArrayPtr array = ScriptingArrayNew(rectClass, sizeof(Rectf), count);
            // The rectangles are copied as raw bytes, so Rectf must match the script Rect in size
            // and field order. Since the list got one entry per element, rectangles.size() equals
            // count and the copy fills the array exactly.
            if (array != nullptr && count != 0)
                std::memcpy(ScriptingArrayElementPtr(array, sizeof(Rectf), 0), rectangles.data(),
                            rectangles.size() * sizeof(Rectf));
            return array;
        });
}

// ---- Readability of the other texture classes ----
bool Cubemap_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    // The template argument here and in the three calls below must name the class that the
    // function is registered for, because it selects the native type the checked call works with.
    return IsReadableOf<Cubemap>(self);
}
bool Texture3D_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    return IsReadableOf<Texture3D>(self);
}
bool CubemapArray_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    return IsReadableOf<CubemapArray>(self);
}
bool Texture2DArray_CUSTOM_get_isReadable(ScriptingObjectPtr self)
{
    return IsReadableOf<Texture2DArray>(self);
}

// ---- GraphicsFormatUtility ----
int32_t GraphicsFormatUtility_CUSTOM_GetGraphicsFormat_Native_TextureFormat(int32_t format, bool isSRGB)
{
    // The sRGB request counts only while the active colour space is 1. With isSRGB true and an
    // active colour space of 0, the conversion is asked for the non-sRGB format, so the same
    // arguments can give different results under different project settings.
    return int32_t(TextureFormatToGraphicsFormat(TextureFormat(format), isSRGB && GetActiveColorSpace() == 1));
}
int32_t GraphicsFormatUtility_CUSTOM_GetGraphicsFormat_Native_RenderTextureFormat(int32_t format, bool isSRGB)
{
    // Render texture formats have their own conversion function, but the sRGB request is gated by
    // the active colour space in the same way as above.
    return int32_t(RenderTextureFormatToGraphicsFormat(uint32_t(format), isSRGB && GetActiveColorSpace() == 1));
}
bool GraphicsFormatUtility_CUSTOM_IsSRGBFormat(int32_t format)
{
    // This is the same test that Texture2D creation uses to choose its colour space, so a script
    // can find out beforehand which one a format will lead to. It has no self object and needs no
    // checked call.
    return IsSRGBFormat(uint32_t(format));
}
bool GraphicsFormatUtility_CUSTOM_IsCompressedTextureFormat(int32_t format)
{
    return IsCompressedTextureFormat(TextureFormat(format));
}

// Builds the registration from the member name alone, with the nested namespace written out in the
// script-side name. For IsSRGBFormat, the quoted name ends in GraphicsFormatUtility::IsSRGBFormat
// and the function is GraphicsFormatUtility_CUSTOM_IsSRGBFormat. The argument must therefore match
// the function's suffix exactly.
#define DEFINE_GRAPHICS_FORMAT_UTILITY_REGISTRATION(Member)                                                            \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Experimental_Rendering_GraphicsFormatUtility_##Member,      \
                                      GraphicsFormatUtility_##Member##_Function,                                       \
                                      "ZorvaEngine.Experimental.Rendering.GraphicsFormatUtility::" #Member,            \
                                      GraphicsFormatUtility_CUSTOM_##Member)

// The two arguments are the class and member parts of a function name above, and suffixes such as
// _Injected belong to the member. A new binding needs an entry in this list as well as its
// function, and a rename has to be made in both places.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, GetDataWidth)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, GetDataHeight)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, get_isReadable)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, get_wrapMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, get_filterMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, set_wrapMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, set_filterMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, get_anisoLevel)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, set_anisoLevel)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, set_mipMapBias)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture, get_texelSize_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, get_format)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, get_whiteTexture)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, get_isReadable)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, ApplyImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, ResizeImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, SetPixelImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, GetPixelBilinearImpl_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, ResizeWithFormatImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, SetPixelsImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, GetRawTextureData)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, GetPixels)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2D, PackTextures)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Cubemap, get_isReadable)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture3D, get_isReadable)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CubemapArray, get_isReadable)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2DArray, get_isReadable)
DEFINE_GRAPHICS_FORMAT_UTILITY_REGISTRATION(GetGraphicsFormat_Native_TextureFormat)
DEFINE_GRAPHICS_FORMAT_UTILITY_REGISTRATION(GetGraphicsFormat_Native_RenderTextureFormat)
DEFINE_GRAPHICS_FORMAT_UTILITY_REGISTRATION(IsSRGBFormat)
DEFINE_GRAPHICS_FORMAT_UTILITY_REGISTRATION(IsCompressedTextureFormat)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Cubemap, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(CubemapArray, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture2DArray, Internal_CreateImpl)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Texture3D, Internal_CreateImpl)
