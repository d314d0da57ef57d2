/*
 * Exposes native sprites, sprite atlases and the atlas manager to script code as internal calls.
 * Most entry points take a script object, have a checked wrapper resolve it to its native object,
 * and run a small lambda on that object. Plain values and script objects go back as return values,
 * while rectangles, vectors and bounds are written through a pointer supplied by the caller. Lists
 * are gathered in temporary native memory and then handed over as new script arrays. The macros
 * define one registration function per entry point, and RegisterSpriteInternalCalls runs them all.
 */
#include "Runtime/Export/2D/SpriteBindings.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

#include <cstring>

namespace
{
namespace sprite_bindings
{
// Result comes first so that a caller can name it and leave Body to be deduced, as in
// WithSprite<float>(self, ...). The void default suits getters that write through a pointer. The
// body reports an error by filling the exception slot.
template <class Result = void, class Body> Result WithSprite(ScriptingObjectPtr self, Body&& body)
{
    return RunCheckedInternalCall<Sprite, Result>(self, [&](Sprite& sprite, ScriptingExceptionPtr& exception)
                                                  { return body(sprite, exception); });
}

// A new script Vector2 array of what the read puts into a temporary list.
template <class Read> ScriptingArrayPtr Vector2ArrayOf(ScriptingObjectPtr self, Read&& read)
{
    return WithSprite<ScriptingArrayPtr>(self,
                                         [&](Sprite& sprite, ScriptingExceptionPtr& exception)
                                         {
                                             // This list lives only until the lambda returns, so
                                             // the script array has to be built from it before
                                             // then.
                                             dynamic_array<Vector2f> values(kMemTempAlloc);
                                             read(sprite, values);
                                             // The elements are taken as raw memory with
                                             // sizeof(Vector2f) as the stride, so the native and
                                             // script structs must keep the same layout. The
                                             // exception slot is passed on so that a failure here
                                             // can reach the script.
                                             return ScriptingValueArrayResult("ZorvaEngine", "Vector2", values.data(),
                                                                              sizeof(Vector2f), values.size(),
                                                                              exception);
                                         });
}
} // namespace sprite_bindings
} // namespace

using namespace sprite_bindings;

// The body is the only place that writes *ret. If the wrapper turns the call down without running
// the body, the caller's struct keeps what it held before. The other getters with a ret pointer
// work the same way.
void Sprite_CUSTOM_get_rect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetRect(); });
}
void Sprite_CUSTOM_get_border_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetBorder(); });
}
float Sprite_CUSTOM_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return WithSprite<float>(self, [](Sprite& sprite, ScriptingExceptionPtr&) { return sprite.GetPixelsToUnits(); });
}
// The value is in pixels, which the script-side name does not tell.
void Sprite_CUSTOM_get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetPivotInPixels(); });
}
void Sprite_CUSTOM_get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    // Center and extent are filled in place in the caller's struct, so both must be written by
    // CalculateBounds for the result to be complete.
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&)
               { sprite.CalculateBounds(false, false, false, ret->m_Center, ret->m_Extent); });
}
ScriptingObjectPtr Sprite_CUSTOM_get_texture(ScriptingObjectPtr self)
{
    // The texture is read from the render data on each call and leaves as its script wrapper,
    // never as a native pointer.
    return WithSprite<ScriptingObjectPtr>(self, [](Sprite& sprite, ScriptingExceptionPtr&)
                                          { return ScriptingWrapperFor(sprite.GetRenderData().texture); });
}
ScriptingObjectPtr Sprite_CUSTOM_get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    return WithSprite<ScriptingObjectPtr>(self, [](Sprite& sprite, ScriptingExceptionPtr&)
                                          { return ScriptingWrapperFor(sprite.GetRenderData().alphaTexture); });
}
void Sprite_CUSTOM_GetTextureRect_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    // This rectangle comes from the render data, while get_rect asks the sprite itself, so the two
    // need not agree.
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetRenderData().textureRect; });
}
int32_t Sprite_CUSTOM_GetPacked(ScriptingObjectPtr self)
{
    // The cast gives the script side a fixed 32-bit result whatever type the native getter
    // returns. The packing mode and rotation below are handled alike.
    return WithSprite<int32_t>(self,
                               [](Sprite& sprite, ScriptingExceptionPtr&) { return int32_t(sprite.GetPacked()); });
}
int32_t Sprite_CUSTOM_GetPackingMode(ScriptingObjectPtr self)
{
    return WithSprite<int32_t>(self,
                               [](Sprite& sprite, ScriptingExceptionPtr&) { return int32_t(sprite.GetPackingMode()); });
}
int32_t Sprite_CUSTOM_GetPackingRotation(ScriptingObjectPtr self)
{
    return WithSprite<int32_t>(self, [](Sprite& sprite, ScriptingExceptionPtr&)
                               { return int32_t(sprite.GetPackingRotation()); });
}
void Sprite_CUSTOM_GetPadding_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetPadding(); });
}
void Sprite_CUSTOM_GetOuterUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetOuterUVs(); });
}
void Sprite_CUSTOM_GetInnerUVs_Injected(ScriptingObjectPtr self, Vector4f* ret)
{
    WithSprite(self, [&](Sprite& sprite, ScriptingExceptionPtr&) { *ret = sprite.GetInnerUVs(); });
}

ScriptingArrayPtr Sprite_CUSTOM_get_vertices(ScriptingObjectPtr self)
{
    return Vector2ArrayOf(self, [](Sprite& sprite, dynamic_array<Vector2f>& out) { sprite.GetVertices(out); });
}

// Vector2ArrayOf cannot serve here because the elements are 16-bit indices, so the array is
// created and filled by hand.
ScriptingArrayPtr Sprite_CUSTOM_get_triangles(ScriptingObjectPtr self)
{
    return WithSprite<ScriptingArrayPtr>(
        self,
        [](Sprite& sprite, ScriptingExceptionPtr&)
        {
            dynamic_array<uint16_t> indices(kMemTempAlloc);
            sprite.GetTriangles(indices);
            // The 2 is the element size in bytes and must match both UInt16 and the uint16_t list.
            // Six indices, enough for two triangles, give a six-element array and a copy of 12
            // bytes.
            ScriptingArrayPtr array =
                ScriptingArrayNew(CorlibClassLookupRequired("System", "UInt16"), 2, int64_t(indices.size()));
            // If no array could be created, null is returned and nothing is copied. An empty list
            // still returns a zero-length array, but skips the copy because there is no element 0
            // to address.
            if (array != nullptr && !indices.empty())
                std::memcpy(ScriptingArrayElementPtr(array, 2, 0), indices.data(), indices.size() * 2);
            return array;
        });
}

ScriptingArrayPtr Sprite_CUSTOM_get_uv(ScriptingObjectPtr self)
{
    // The texture coordinates are brought up to date first.
    return Vector2ArrayOf(self, [](Sprite& sprite, dynamic_array<Vector2f>& out) { sprite.GetUVs(out); });
}

// There is no self object to check, so this uses RunInternalCall instead of the checked form. The
// rect, pivot and border pointers are dereferenced directly, so the caller must supply all three
// structs.
ScriptingObjectPtr Sprite_CUSTOM_CreateSprite_Injected(ScriptingObjectPtr texture_, const Rectf* rect,
                                                       const Vector2f* pivot, float pixelsPerUnit, uint32_t extrude,
                                                       int32_t meshType, const Vector4f* border,
                                                       bool generateFallbackPhysicsShape)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingReferenceSlot texture(texture_);
            // The cached pointer carries no type of its own, so it is treated as an Object and
            // then cast to Texture2D. The result of the cast goes to CreateSprite as it is,
            // including when it is null.
            Texture2D* native =
                object_cast<Texture2D>(static_cast<Object*>(ScriptingObjectGetCachedPtr(texture.Get())));
            return ScriptingWrapperFor(Sprite::CreateSprite(native, *rect, *pivot, pixelsPerUnit, extrude, meshType,
                                                            *border, generateFallbackPhysicsShape));
        });
}

// Each macro line defines a function named after its arguments: Sprite and get_rect_Injected give
// Register_ZorvaEngine_Sprite_get_rect_Injected. A new binding needs its function, a line here and
// a call in RegisterSpriteInternalCalls.
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_rect_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_border_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_pixelsPerUnit)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_pivot_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_bounds_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_texture)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_associatedAlphaSplitTexture)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetTextureRect_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetPacked)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetPackingMode)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetPackingRotation)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetPadding_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetOuterUVs_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, GetInnerUVs_Injected)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_vertices)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_triangles)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, get_uv)
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(Sprite, CreateSprite_Injected)

ScriptingObjectPtr SpriteAtlas_CUSTOM_GetSprite(ScriptingObjectPtr self, ScriptingStringPtr name_)
{
    return RunCheckedInternalCall<SpriteAtlas, ScriptingObjectPtr>(
        self,
        [&](SpriteAtlas& atlas, ScriptingExceptionPtr&) -> ScriptingObjectPtr
        {
            ScriptingStringArgument name(name_);
            // A null script string is looked up as an empty name instead of raising an exception.
            // Other names are converted to UTF-8 and copied from a C string, so the copy ends at
            // the first zero byte.
            return ScriptingWrapperFor(atlas.GetSprite(name.IsNull() ? core::string() : core::string(name.ToUtf8().c_str())));
        });
}

bool SpriteAtlas_CUSTOM_CanBindTo(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    return RunCheckedInternalCall<SpriteAtlas, bool>(
        self,
        [&](SpriteAtlas& atlas, ScriptingExceptionPtr& exception)
        {
            // The sprite is found through its instance ID and not through a cached pointer. A null
            // argument skips the lookup, since it has no wrapper to read an ID from.
            Sprite* native =
                sprite != nullptr ? object_cast<Sprite>(Object::IDToPointer(GetInstanceIDFromScriptingWrapper(sprite)))
                                  : nullptr;
            // One test covers a null argument, an ID that finds no object and an object that is
            // not a Sprite; all three end in the same exception.
            if (native == nullptr)
            {
                // The exception is stored in the slot and the lambda returns normally, so the
                // false below only fills the return value and is not an answer about binding.
                exception = CreateNullReferenceException();
                return false;
            }
            return atlas.CanBindTo(native);
        });
}

void SpriteAtlasManager_CUSTOM_Register(ScriptingObjectPtr atlas)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            // The manager receives an instance ID, so the atlas is not resolved to a native object
            // here. A null atlas is passed on as kInstanceIDNone and raises no exception at this
            // point.
            GetSpriteAtlasManager().Register(atlas != nullptr ? GetInstanceIDFromScriptingWrapper(atlas)
                                                              : kInstanceIDNone);
        });
}

// These classes sit in the nested U2D namespace, so the registration name, the full script name
// and the native function are spelled out instead of being built from a class and a method name.
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_U2D_SpriteAtlas_GetSprite, SpriteAtlas_GetSprite_Function,
                                  "ZorvaEngine.U2D.SpriteAtlas::GetSprite", SpriteAtlas_CUSTOM_GetSprite)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_U2D_SpriteAtlas_CanBindTo, SpriteAtlas_CanBindTo_Function,
                                  "ZorvaEngine.U2D.SpriteAtlas::CanBindTo", SpriteAtlas_CUSTOM_CanBindTo)
DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_U2D_SpriteAtlasManager_Register,
                                  SpriteAtlasManager_Register_Function, "ZorvaEngine.U2D.SpriteAtlasManager::Register",
                                  SpriteAtlasManager_CUSTOM_Register)

void RegisterSpriteInternalCalls()
{
    // Defining a registration function does not run it, so a binding left out of this list stays
    // unregistered even though it compiles.
    Register_ZorvaEngine_Sprite_get_rect_Injected();
    Register_ZorvaEngine_Sprite_get_border_Injected();
    Register_ZorvaEngine_Sprite_get_pixelsPerUnit();
    Register_ZorvaEngine_Sprite_get_pivot_Injected();
    Register_ZorvaEngine_Sprite_get_bounds_Injected();
    Register_ZorvaEngine_Sprite_get_texture();
    Register_ZorvaEngine_Sprite_get_associatedAlphaSplitTexture();
    Register_ZorvaEngine_Sprite_GetTextureRect_Injected();
    Register_ZorvaEngine_Sprite_GetPacked();
    Register_ZorvaEngine_Sprite_GetPackingMode();
    Register_ZorvaEngine_Sprite_GetPackingRotation();
    Register_ZorvaEngine_Sprite_GetPadding_Injected();
    Register_ZorvaEngine_Sprite_GetOuterUVs_Injected();
    Register_ZorvaEngine_Sprite_GetInnerUVs_Injected();
    Register_ZorvaEngine_Sprite_get_vertices();
    Register_ZorvaEngine_Sprite_get_triangles();
    Register_ZorvaEngine_Sprite_get_uv();
    Register_ZorvaEngine_Sprite_CreateSprite_Injected();
    Register_ZorvaEngine_U2D_SpriteAtlas_GetSprite();
    Register_ZorvaEngine_U2D_SpriteAtlas_CanBindTo();
    Register_ZorvaEngine_U2D_SpriteAtlasManager_Register();
}
