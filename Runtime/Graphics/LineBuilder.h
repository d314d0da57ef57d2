#pragma once
// Turns a polyline into a ribbon written straight into a vertex buffer: two vertices per point, widened by
// the width curve, coloured by the gradient, textured along its length, with mitred joins, optional rounded
// corners and rounded end caps. The points are taken into a line space (camera space for view-facing lines)
// where the ribbon is built from x-y offsets; every vertex is then taken into the output space. Runs in
// geometry jobs: one temporary allocation per line, polynomial trigonometry and refined estimates.
//
//   uint8_t* cursor = vertices;
//   LineBuilder::BuildLine(cursor, parameters, intoLine, outOfLine, points, nullptr, count, false, 0.0f);

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

#include <cstddef>
#include <cstdint>

class LineParameters;

struct LineVertex
{
    Vector3f position;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertex) == 24, "plain line vertices are 24 bytes");

struct LineVertexLit
{
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
    ColorRGBA32 color;
    float u, v;
};
static_assert(sizeof(LineVertexLit) == 52, "lit line vertices are 52 bytes");

// The working arrays of one line, for `entries` entries (the point count, or point count + 2 looping).
struct LineWorkingArrays
{
    Vector4f* positions;
    float* segmentLengths;
    float* relativeLengths;
    Vector2f* perpendiculars;
    // One per interior entry (entries - 2), in half widths.
    Vector2f* miters;
    size_t entries;
};

namespace LineBuilder
{
// The vertices BuildLine writes for `count` points (the position count, plus one for a loop's closing entry),
// with the corner and cap settings; 0 below two points.
uint32_t CountVertices(int32_t count, int32_t cornerVertices, int32_t capVertices, bool loop);
size_t GetVertexSize(bool lit);
// Bytes of working memory for the entries of a line.
size_t GetWorkingSize(size_t entries);
// Lays the arrays out over `memory` (GetWorkingSize bytes).
LineWorkingArrays MapWorkingArrays(void* memory, size_t entries);

// Line-space positions, segment lengths, perpendiculars and miters; answers the total length (at least 1e-6).
// A loop's entries count - 1 .. count + 1 repeat entries 0 .. 2. At least two entries.
float PrepareLine(LineWorkingArrays& arrays, const Matrix4x4f& intoLine, const Vector3f* points, int32_t count,
                  bool loop, float widthMultiplier, bool viewAligned);

// Writes CountVertices vertices at `cursor` and advances it; nothing for fewer than two points. Width factors
// (one per point) may be null.
void BuildLine(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& intoLine,
               const Matrix4x4f& outOfLine, const Vector3f* points, const float* widthFactors, int32_t count,
               bool loop, float depthBias);
// The same ribbon computed with the standard library's sine, cosine, arc tangent and square root: the
// baseline the polynomial forms are measured against.
void BuildLineWithStandardMath(uint8_t*& cursor, const LineParameters& parameters, const Matrix4x4f& intoLine,
                               const Matrix4x4f& outOfLine, const Vector3f* points, const float* widthFactors,
                               int32_t count, bool loop, float depthBias);

// The polynomial forms (angles in radians).
float FastSin(float angle);
float FastCos(float angle);
float FastAtan2(float y, float x);
// Estimates refined by two Newton steps.
float FastRsqrt(float value);
float FastReciprocal(float value);
} // namespace LineBuilder
