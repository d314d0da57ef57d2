#pragma once
// Collider outlines that follow a sliced or tiled sprite: the outline made for the sprite's own size is cut
// along the 9-slice border lines and each piece laid over the sections of the new size as the sprite mesh is
// (borders keep their size, the centre and edges stretch or repeat). Jobs write the output polygon; it is
// complete once the fence is.

#include "Runtime/2D/SpriteTiling/SpriteTiling.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector2.h"

#include <cstdint>

class Polygon2D;

namespace TilingShapeGenerator
{
// Paths shorter than `minimumPoints` after mapping are dropped; points closer than `tolerance` merge. The
// output is appended to; `source` is read before this returns.
void SchedulePolygonShape(JobFence& fence, const SpriteTilingProperty& property, int32_t minimumPoints,
                          const Polygon2D& source, Polygon2D& output, float tolerance);
// The box from `minimum` to `maximum` as rectangles (four points each): one when sliced, one per covered tile
// when tiled; nothing when the box misses every section.
void ScheduleBoxShape(JobFence& fence, const SpriteTilingProperty& property, const Vector2f& minimum,
                      const Vector2f& maximum, Polygon2D& output, float tolerance);
// Ascending squared distance to `reference`; equal distances keep their order.
void SortPointsByDistance(Vector2f* points, size_t count, const Vector2f& reference);
} // namespace TilingShapeGenerator
