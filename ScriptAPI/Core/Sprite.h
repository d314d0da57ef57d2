#pragma once
// ZorvaEngine.Sprite: an engine-object wrapper over the native sprite (rectangle, pivot, border, render data)
// and ZorvaEngine.SpriteMetrics, the static queries the UI reads of sliced images. Creation checks its
// arguments on the script side: a null texture gives null, a rectangle past the texture or pixels per unit
// not above 0 raise System.ArgumentException.

#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector4.h"

#include "Tarvik/Array.h"

#include <cstdint>

namespace ZorvaEngine
{
class Texture2D;

enum class SpriteMeshType : int32_t
{
    FullRect = 0,
    Tight = 1,
};
enum class SpritePackingMode : int32_t
{
    Tight = 0,
    Rectangle = 1,
};
enum class SpritePackingRotation : int32_t
{
    None = 0,
    FlipHorizontal = 1,
    FlipVertical = 2,
    Rotate180 = 3,
    Any = 15,
};

class Sprite final : public Object
{
    TARVIK_CLASS(Sprite, Object)

public:
    Sprite() = default;

    Bounds get_bounds();
    Rect get_rect();
    Vector4 get_border();
    Texture2D* get_texture();
    float get_pixelsPerUnit();
    Texture2D* get_associatedAlphaSplitTexture();
    // In pixels from the rectangle's corner.
    Vector2 get_pivot();
    bool get_packed();
    SpritePackingMode get_packingMode();
    SpritePackingRotation get_packingRotation();
    // (0, 0, 0, 0) for a sprite packed tightly, whose placement is no rectangle.
    Rect get_textureRect();
    Tarvik::Array<Vector2>* get_vertices();
    Tarvik::Array<uint16_t>* get_triangles();
    Tarvik::Array<Vector2>* get_uv();

    Rect GetTextureRect();
    Vector4 GetInnerUVs();
    Vector4 GetOuterUVs();
    Vector4 GetPadding();

    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                          SpriteMeshType meshType, Vector4 border, bool generateFallbackPhysicsShape);
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                          SpriteMeshType meshType, Vector4 border)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border, false);
    }
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                          SpriteMeshType meshType)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, Vector4(0, 0, 0, 0), false);
    }
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, extrude, SpriteMeshType::Tight, Vector4(0, 0, 0, 0), false);
    }
    static Sprite* Create(Texture2D* texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::Tight, Vector4(0, 0, 0, 0), false);
    }
};

// Every member raises System.NullReferenceException for a null sprite.
class SpriteMetrics final : public Tarvik::Object
{
    TARVIK_CLASS(SpriteMetrics, Tarvik::Object)

public:
    static Vector4 InnerUVs(Sprite* sprite);
    static Vector4 OuterUVs(Sprite* sprite);
    static Vector4 Padding(Sprite* sprite);
    // The left and right borders, the bottom and top ones.
    static Vector2 MinimumSize(Sprite* sprite);
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::SpriteMeshType)
TARVIK_DECLARE_ENUM(ZorvaEngine::SpritePackingMode)
TARVIK_DECLARE_ENUM(ZorvaEngine::SpritePackingRotation)
