/*
 * Gives scripts access to the engine's sprites through internal calls. Getters pass the sprite's
 * handle and either convert the returned value or let the engine fill a local struct through a
 * pointer. Create checks its arguments on the script side before asking the engine for a new
 * sprite. SpriteMetrics offers the layout values as static functions that throw a script exception
 * on a null sprite.
 */
#include "ScriptAPI/Core/Sprite.h"

#include "Runtime/Export/2D/SpriteBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstdio>

// The getters below hand these script structs to the engine by reinterpret_cast, so a size
// difference would let it write past a local. Only sizes are checked here; the field order must be
// kept the same by hand.
static_assert(sizeof(ZorvaEngine::Rect) == sizeof(Rectf) && sizeof(ZorvaEngine::Vector4) == sizeof(Vector4f) &&
                  sizeof(ZorvaEngine::Bounds) == sizeof(AABB),
              "the script values are the engine's in place");

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The calls ending in _Injected return their struct through a reference parameter, and their
// function types take a matching pointer. Each signature string must agree with the function type
// beside it.
InternalCall<Sprite_get_bounds_Injected_Function>
    s_GetBounds("ZorvaEngine.Sprite::get_bounds_Injected(ZorvaEngine.Bounds&)");
InternalCall<Sprite_get_rect_Injected_Function> s_GetSpriteRect("ZorvaEngine.Sprite::get_rect_Injected(ZorvaEngine.Rect&)");
InternalCall<Sprite_get_border_Injected_Function>
    s_GetBorder("ZorvaEngine.Sprite::get_border_Injected(ZorvaEngine.Vector4&)");
InternalCall<Sprite_get_texture_Function> s_GetTexture("ZorvaEngine.Sprite::get_texture()");
InternalCall<Sprite_get_pixelsPerUnit_Function> s_GetPixelsPerUnit("ZorvaEngine.Sprite::get_pixelsPerUnit()");
InternalCall<Sprite_get_associatedAlphaSplitTexture_Function>
    s_GetAlphaTexture("ZorvaEngine.Sprite::get_associatedAlphaSplitTexture()");
InternalCall<Sprite_get_pivot_Injected_Function>
    s_GetSpritePivot("ZorvaEngine.Sprite::get_pivot_Injected(ZorvaEngine.Vector2&)");
InternalCall<Sprite_GetPacked_Function> s_GetPacked("ZorvaEngine.Sprite::GetPacked()");
InternalCall<Sprite_GetPackingMode_Function> s_GetPackingMode("ZorvaEngine.Sprite::GetPackingMode()");
InternalCall<Sprite_GetPackingRotation_Function> s_GetPackingRotation("ZorvaEngine.Sprite::GetPackingRotation()");
InternalCall<Sprite_GetTextureRect_Injected_Function>
    s_GetTextureRect("ZorvaEngine.Sprite::GetTextureRect_Injected(ZorvaEngine.Rect&)");
InternalCall<Sprite_GetInnerUVs_Injected_Function>
    s_GetInnerUVs("ZorvaEngine.Sprite::GetInnerUVs_Injected(ZorvaEngine.Vector4&)");
InternalCall<Sprite_GetOuterUVs_Injected_Function>
    s_GetOuterUVs("ZorvaEngine.Sprite::GetOuterUVs_Injected(ZorvaEngine.Vector4&)");
InternalCall<Sprite_GetPadding_Injected_Function>
    s_GetPadding("ZorvaEngine.Sprite::GetPadding_Injected(ZorvaEngine.Vector4&)");
InternalCall<Sprite_get_vertices_Function> s_GetVertices("ZorvaEngine.Sprite::get_vertices()");
InternalCall<Sprite_get_triangles_Function> s_GetTriangles("ZorvaEngine.Sprite::get_triangles()");
InternalCall<Sprite_get_uv_Function> s_GetUV("ZorvaEngine.Sprite::get_uv()");
InternalCall<Sprite_CreateSprite_Injected_Function> s_CreateSprite(
    "ZorvaEngine.Sprite::CreateSprite_Injected(ZorvaEngine.Texture2D,ZorvaEngine.Rect&,ZorvaEngine.Vector2&,"
    "System.Single,System.UInt32,ZorvaEngine.SpriteMeshType,ZorvaEngine.Vector4&,System.Boolean)");

// The engine returns arrays as a separate handle type, so the handle is first cast to an object
// handle that FromScriptingObject accepts. T is the whole array type, not the element type.
template <class T> T* ArrayFrom(ScriptingArrayPtr array)
{
    return FromScriptingObject<T>(reinterpret_cast<ScriptingObjectPtr>(array));
}

// Returns its argument so that a call can be chained onto the check.
Sprite* Checked(Sprite* sprite)
{
    if (sprite == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return sprite;
}
} // namespace

// The local is initialized first, then its address goes to the engine, which writes the result in
// place. The other struct getters follow the same pattern.
Bounds Sprite::get_bounds()
{
    Bounds bounds{};
    s_GetBounds(ToScriptingObject(this), reinterpret_cast<AABB*>(&bounds));
    return bounds;
}
Rect Sprite::get_rect()
{
    Rect rect(0, 0, 0, 0);
    s_GetSpriteRect(ToScriptingObject(this), reinterpret_cast<Rectf*>(&rect));
    return rect;
}
Vector4 Sprite::get_border()
{
    Vector4 border(0, 0, 0, 0);
    s_GetBorder(ToScriptingObject(this), reinterpret_cast<Vector4f*>(&border));
    return border;
}
Texture2D* Sprite::get_texture()
{
    return FromScriptingObject<Texture2D>(s_GetTexture(ToScriptingObject(this)));
}
float Sprite::get_pixelsPerUnit()
{
    return s_GetPixelsPerUnit(ToScriptingObject(this));
}
Texture2D* Sprite::get_associatedAlphaSplitTexture()
{
    return FromScriptingObject<Texture2D>(s_GetAlphaTexture(ToScriptingObject(this)));
}
Vector2 Sprite::get_pivot()
{
    Vector2 pivot(0, 0);
    s_GetSpritePivot(ToScriptingObject(this), reinterpret_cast<Vector2f*>(&pivot));
    return pivot;
}
bool Sprite::get_packed()
{
    // The engine answers with an integer; only 1 counts as packed.
    return s_GetPacked(ToScriptingObject(this)) == 1;
}
SpritePackingMode Sprite::get_packingMode()
{
    return SpritePackingMode(s_GetPackingMode(ToScriptingObject(this)));
}
SpritePackingRotation Sprite::get_packingRotation()
{
    return SpritePackingRotation(s_GetPackingRotation(ToScriptingObject(this)));
}
Rect Sprite::get_textureRect()
{
    // A packed sprite whose packing mode is not 1 gets an empty rectangle instead of an engine
    // query. The mode is asked for only when the sprite is packed: packed 1 with mode 0 gives (0,
    // 0, 0, 0), while packed 0 goes straight to GetTextureRect.
    if (s_GetPacked(ToScriptingObject(this)) == 1 && s_GetPackingMode(ToScriptingObject(this)) != 1)
        return Rect(0, 0, 0, 0);
    return GetTextureRect();
}
Tarvik::Array<Vector2>* Sprite::get_vertices()
{
    return ArrayFrom<Tarvik::Array<Vector2>>(s_GetVertices(ToScriptingObject(this)));
}
Tarvik::Array<uint16_t>* Sprite::get_triangles()
{
    return ArrayFrom<Tarvik::Array<uint16_t>>(s_GetTriangles(ToScriptingObject(this)));
}
Tarvik::Array<Vector2>* Sprite::get_uv()
{
    return ArrayFrom<Tarvik::Array<Vector2>>(s_GetUV(ToScriptingObject(this)));
}

// Asks the engine directly, without the packing test that get_textureRect makes first.
Rect Sprite::GetTextureRect()
{
    Rect rect(0, 0, 0, 0);
    s_GetTextureRect(ToScriptingObject(this), reinterpret_cast<Rectf*>(&rect));
    return rect;
}
Vector4 Sprite::GetInnerUVs()
{
    Vector4 uvs(0, 0, 0, 0);
    s_GetInnerUVs(ToScriptingObject(this), reinterpret_cast<Vector4f*>(&uvs));
    return uvs;
}
Vector4 Sprite::GetOuterUVs()
{
    Vector4 uvs(0, 0, 0, 0);
    s_GetOuterUVs(ToScriptingObject(this), reinterpret_cast<Vector4f*>(&uvs));
    return uvs;
}
Vector4 Sprite::GetPadding()
{
    Vector4 padding(0, 0, 0, 0);
    s_GetPadding(ToScriptingObject(this), reinterpret_cast<Vector4f*>(&padding));
    return padding;
}

// Rejects bad input in a fixed order: a missing texture gives null, then the rectangle and after
// it pixelsPerUnit throw ArgumentException. If both are wrong, the rectangle is the one reported.
Sprite* Sprite::Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                       SpriteMeshType meshType, Vector4 border, bool generateFallbackPhysicsShape)
{
    // The engine's equality also treats a destroyed texture as null, so the size queries below are
    // not made on one.
    if (Object::op_Equality(texture, nullptr))
        return nullptr;
    const float textureWidth = float(texture->get_width());
    const float textureHeight = float(texture->get_height());
    // Touching the edge is allowed: on a texture 256 wide, x = 56 with width 200 ends at 256 and
    // passes, while x = 100 ends at 300 and throws.
    if (rect.get_xMax() > textureWidth || rect.get_yMax() > textureHeight)
    {
        char text[256];
        // snprintf cuts the message to the buffer size, so very long numbers cannot overrun it.
        std::snprintf(text, sizeof(text),
                      "Could not create sprite (%g, %g, %g, %g) from a %gx%g texture: the rectangle lies outside it.",
                      double(rect.m_XMin), double(rect.m_YMin), double(rect.m_Width), double(rect.m_Height),
                      double(textureWidth), double(textureHeight));
        Tarvik::Throw<Tarvik::ArgumentException>(text);
    }
    if (pixelsPerUnit <= 0)
        Tarvik::Throw<Tarvik::ArgumentException>("pixelsPerUnit must be set to a positive non-zero value.");
    // The engine call takes these values by pointer; the locals stay alive until it returns.
    Rect rectCopy = rect;
    Vector2 pivotCopy = pivot;
    Vector4 borderCopy = border;
    // The arguments must keep the order of the s_CreateSprite signature, with the mesh type passed
    // as a plain 32-bit integer.
    return FromScriptingObject<Sprite>(
        s_CreateSprite(ToScriptingObject(texture), reinterpret_cast<const Rectf*>(&rectCopy),
                       reinterpret_cast<const Vector2f*>(&pivotCopy), pixelsPerUnit, extrude, int32_t(meshType),
                       reinterpret_cast<const Vector4f*>(&borderCopy), generateFallbackPhysicsShape));
}

// The check comes before the member call, so a null sprite raises NullReferenceException in the
// script instead of reaching the engine.
Vector4 SpriteMetrics::InnerUVs(Sprite* sprite)
{
    return Checked(sprite)->GetInnerUVs();
}
Vector4 SpriteMetrics::OuterUVs(Sprite* sprite)
{
    return Checked(sprite)->GetOuterUVs();
}
Vector4 SpriteMetrics::Padding(Sprite* sprite)
{
    return Checked(sprite)->GetPadding();
}
// Adds opposite borders: x + z for the width and y + w for the height. A border of (4, 2, 6, 3)
// gives (10, 5), and a sprite without borders gives (0, 0).
Vector2 SpriteMetrics::MinimumSize(Sprite* sprite)
{
    Checked(sprite);
    // The border is read anew for each term, as the UI's layout expects of a property.
    return Vector2(sprite->get_border().x + sprite->get_border().z, sprite->get_border().y + sprite->get_border().w);
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::SpriteMeshType, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SpriteMeshType");
TARVIK_REGISTER_ENUM(ZorvaEngine::SpritePackingMode, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SpritePackingMode");
TARVIK_REGISTER_ENUM(ZorvaEngine::SpritePackingRotation, ZorvaEngine::kCoreModuleImage, "ZorvaEngine",
                     "SpritePackingRotation");

TARVIK_REGISTER(ZorvaEngine::Sprite, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "Sprite")
{
    using ZorvaEngine::Rect;
    using ZorvaEngine::Sprite;
    using ZorvaEngine::Texture2D;
    using ZorvaEngine::Vector2;
    r.Method("get_bounds", &Sprite::get_bounds);
    r.Method("get_rect", &Sprite::get_rect);
    r.Method("get_border", &Sprite::get_border);
    r.Method("get_texture", &Sprite::get_texture);
    r.Method("get_pixelsPerUnit", &Sprite::get_pixelsPerUnit);
    r.Method("get_associatedAlphaSplitTexture", &Sprite::get_associatedAlphaSplitTexture);
    r.Method("get_pivot", &Sprite::get_pivot);
    r.Method("get_packed", &Sprite::get_packed);
    r.Method("get_packingMode", &Sprite::get_packingMode);
    r.Method("get_packingRotation", &Sprite::get_packingRotation);
    r.Method("get_textureRect", &Sprite::get_textureRect);
    r.Method("get_vertices", &Sprite::get_vertices);
    r.Method("get_triangles", &Sprite::get_triangles);
    r.Method("get_uv", &Sprite::get_uv);
    // Create is overloaded, so the cast is needed to choose one. Scripts get the form with four
    // parameters; the full form above is not registered here.
    r.Method("Create", static_cast<Sprite* (*)(Texture2D*, Rect, Vector2, float)>(&Sprite::Create));
}

// These are static functions taking the sprite as an argument, so a script can pass null and
// receive the exception thrown by Checked.
TARVIK_REGISTER(ZorvaEngine::SpriteMetrics, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "SpriteMetrics")
{
    using ZorvaEngine::SpriteMetrics;
    r.Method("InnerUVs", &SpriteMetrics::InnerUVs);
    r.Method("OuterUVs", &SpriteMetrics::OuterUVs);
    r.Method("Padding", &SpriteMetrics::Padding);
    r.Method("MinimumSize", &SpriteMetrics::MinimumSize);
}
