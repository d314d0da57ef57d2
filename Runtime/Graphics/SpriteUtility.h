#pragma once
// Sprite services read from texture pixels: outlines of the visible pixels (traced along pixel corners,
// refined and simplified) as paths, as a tight triangle mesh or as a rectangle; the outline of a sprite mesh
// authored as a polygon; the texture coordinates of sprite vertices; and the refresh of every loaded sprite.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Geometry/Polygon2D.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SharedMeshData;
class Texture2D;

// Paths, when given: with points on entry custom outlines (pixels around the rectangle centre) that are
// tessellated unchanged; empty on entry, they receive the generated outlines (pixels around the origin).
void GenerateSpriteOutline(PPtr<Texture2D> texture, const Rectf& rect, const Vector2f& offset, int32_t alphaTolerance,
                           bool holeDetection, int32_t extrude, int32_t mode, bool keepFractional, float pixelsToUnits,
                           float detail, Polygon2DPaths* paths, SharedMeshData* mesh, Rectf* bounds,
                           Vector4f* uvTransform);
// The boundary edges of a triangle mesh chained into one path (every loop, one after the other).
void GetSpriteMeshOutline(const SharedMeshData& mesh, uint32_t indexCount, Polygon2DPath& path);
// One texture coordinate per vertex position, `uvStride` and `positionStride` bytes apart, until uvEnd.
void GenerateSpriteUVs(uint8_t* uvBegin, const uint8_t* uvEnd, uint32_t uvStride, const uint8_t* positions,
                       uint32_t positionStride, const Texture2D& texture, const Vector2f& pivot,
                       const Rectf& spriteRect, const Vector4f& uvTransform, const Rectf& textureRect,
                       const Vector2f& textureRectOffset, float downscaleMultiplier, uint32_t packingRotation);
// Both refresh flags of every loaded sprite's render data.
void MarkAllSpritesForRefresh();
