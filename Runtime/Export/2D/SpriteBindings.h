#pragma once
// Native ends of the sprite's script calls: its rectangle, border, pivot and bounds, the textures and packing
// state of its render data, the padding and texture coordinates of sliced images, its geometry as new script
// arrays, and creation over a texture rectangle. Every instance call null-checks its sprite.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

struct AABB;
template <class T> struct RectT;
typedef RectT<float> Rectf;
class Vector2f;
class Vector4f;

typedef void Sprite_get_rect_Injected_Function(ScriptingObjectPtr self, Rectf* ret);
typedef void Sprite_get_border_Injected_Function(ScriptingObjectPtr self, Vector4f* ret);
typedef float Sprite_get_pixelsPerUnit_Function(ScriptingObjectPtr self);
typedef void Sprite_get_pivot_Injected_Function(ScriptingObjectPtr self, Vector2f* ret);
typedef void Sprite_get_bounds_Injected_Function(ScriptingObjectPtr self, AABB* ret);
typedef ScriptingObjectPtr Sprite_get_texture_Function(ScriptingObjectPtr self);
typedef ScriptingObjectPtr Sprite_get_associatedAlphaSplitTexture_Function(ScriptingObjectPtr self);
typedef void Sprite_GetTextureRect_Injected_Function(ScriptingObjectPtr self, Rectf* ret);
typedef int32_t Sprite_GetPacked_Function(ScriptingObjectPtr self);
typedef int32_t Sprite_GetPackingMode_Function(ScriptingObjectPtr self);
typedef int32_t Sprite_GetPackingRotation_Function(ScriptingObjectPtr self);
typedef void Sprite_GetPadding_Injected_Function(ScriptingObjectPtr self, Vector4f* ret);
// (0, 0, 1, 1) when the render data's texture does not resolve.
typedef void Sprite_GetOuterUVs_Injected_Function(ScriptingObjectPtr self, Vector4f* ret);
typedef void Sprite_GetInnerUVs_Injected_Function(ScriptingObjectPtr self, Vector4f* ret);
typedef ScriptingArrayPtr Sprite_get_vertices_Function(ScriptingObjectPtr self);
typedef ScriptingArrayPtr Sprite_get_triangles_Function(ScriptingObjectPtr self);
typedef ScriptingArrayPtr Sprite_get_uv_Function(ScriptingObjectPtr self);
// No checks of its own: the script side has refused bad arguments already.
typedef ScriptingObjectPtr Sprite_CreateSprite_Injected_Function(ScriptingObjectPtr texture, const Rectf* rect,
                                                                 const Vector2f* pivot, float pixelsPerUnit,
                                                                 uint32_t extrude, int32_t meshType,
                                                                 const Vector4f* border,
                                                                 bool generateFallbackPhysicsShape);

Sprite_get_rect_Injected_Function Sprite_CUSTOM_get_rect_Injected;
Sprite_get_border_Injected_Function Sprite_CUSTOM_get_border_Injected;
Sprite_get_pixelsPerUnit_Function Sprite_CUSTOM_get_pixelsPerUnit;
Sprite_get_pivot_Injected_Function Sprite_CUSTOM_get_pivot_Injected;
Sprite_get_bounds_Injected_Function Sprite_CUSTOM_get_bounds_Injected;
Sprite_get_texture_Function Sprite_CUSTOM_get_texture;
Sprite_get_associatedAlphaSplitTexture_Function Sprite_CUSTOM_get_associatedAlphaSplitTexture;
Sprite_GetTextureRect_Injected_Function Sprite_CUSTOM_GetTextureRect_Injected;
Sprite_GetPacked_Function Sprite_CUSTOM_GetPacked;
Sprite_GetPackingMode_Function Sprite_CUSTOM_GetPackingMode;
Sprite_GetPackingRotation_Function Sprite_CUSTOM_GetPackingRotation;
Sprite_GetPadding_Injected_Function Sprite_CUSTOM_GetPadding_Injected;
Sprite_GetOuterUVs_Injected_Function Sprite_CUSTOM_GetOuterUVs_Injected;
Sprite_GetInnerUVs_Injected_Function Sprite_CUSTOM_GetInnerUVs_Injected;
Sprite_get_vertices_Function Sprite_CUSTOM_get_vertices;
Sprite_get_triangles_Function Sprite_CUSTOM_get_triangles;
Sprite_get_uv_Function Sprite_CUSTOM_get_uv;
Sprite_CreateSprite_Injected_Function Sprite_CUSTOM_CreateSprite_Injected;

// Sprite atlases: a new clone bound to the atlas for every lookup (null for a name not packed), whether the
// atlas holds a sprite's placement, and the registration of an atlas a script loaded (null registers nothing).
typedef ScriptingObjectPtr SpriteAtlas_GetSprite_Function(ScriptingObjectPtr self, ScriptingStringPtr name);
typedef bool SpriteAtlas_CanBindTo_Function(ScriptingObjectPtr self, ScriptingObjectPtr sprite);
typedef void SpriteAtlasManager_Register_Function(ScriptingObjectPtr atlas);
SpriteAtlas_GetSprite_Function SpriteAtlas_CUSTOM_GetSprite;
SpriteAtlas_CanBindTo_Function SpriteAtlas_CUSTOM_CanBindTo;
SpriteAtlasManager_Register_Function SpriteAtlasManager_CUSTOM_Register;

// Registers every call above under its full name.
void RegisterSpriteInternalCalls();
