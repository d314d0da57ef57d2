#pragma once
// The polygon tessellator the geometry module calls: closed 2D contours in, convex polygons out. Our own small
// layer over the GLU tessellator of Mesa's libGLU, shaped after the calls the engine makes: create, add
// contours, run with a winding rule and element kind, read vertices and elements, delete.

#include <cstdint>

struct TESStesselator;

enum TessWindingRule
{
    TESS_WINDING_ODD = 0,
    TESS_WINDING_NONZERO = 1,
    TESS_WINDING_POSITIVE = 2,
    TESS_WINDING_NEGATIVE = 3,
    TESS_WINDING_ABS_GEQ_TWO = 4,
};

enum TessElementType
{
    // Convex polygons of at most polySize corners (3 gives triangles), unused slots TESS_UNDEF.
    TESS_POLYGONS = 0,
};

constexpr int32_t kTessMaxPolySize = 8;

// The index of an element slot left empty.
constexpr int32_t TESS_UNDEF = -1;

// Null allocator: the default heap.
TESStesselator* tessNewTess(void* allocator);
void tessDeleteTess(TESStesselator* tess);
// `count` points of `size` floats each (2 or 3), `stride` bytes apart.
void tessAddContour(TESStesselator* tess, int32_t size, const void* pointer, int32_t stride, int32_t count);
// 1 on success, 0 when the run failed (out of memory, a reported error); the results are then empty.
int32_t tessTesselate(TESStesselator* tess, int32_t windingRule, int32_t elementType, int32_t polySize,
                      int32_t vertexSize, const float* normal);
int32_t tessGetVertexCount(TESStesselator* tess);
// vertexSize floats per vertex.
const float* tessGetVertices(TESStesselator* tess);
int32_t tessGetElementCount(TESStesselator* tess);
// polySize vertex indices per element.
const int32_t* tessGetElements(TESStesselator* tess);
