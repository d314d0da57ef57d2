/*
 * Turns closed contours into triangles with GLU and, when more than three corners per polygon are
 * allowed, joins them into larger convex polygons. tessAddContour copies points into the object;
 * tessTesselate replays them to GLU, whose callbacks get the same object back as their data
 * pointer and append to `vertices` and `elements`. MergeConvex then works on lists of vertex
 * indices, and its result is packed into slots of equal width. Contours must be added before the
 * run, and the tessGet functions read what the run left in the object.
 */
#include "Platform/Tess2/Tesselator.h"

#include <GL/glu.h>

#include <cstddef>
#include <deque>
#include <utility>
#include <vector>

// GLU hands each corner back as the pointer it was given; corners live in a deque so that the points made
// at crossings (combine) keep their addresses while more are added.
struct TESStesselator
{
    struct Corner
    {
        GLdouble position[3];
        // Place of the corner in `vertices`, or -1 until GLU first emits it.
        int32_t index;
    };

    GLUtesselator* glu = nullptr;
    std::deque<Corner> corners;
    std::vector<std::vector<Corner*>> contours;
    std::vector<float> vertices;
    std::vector<int32_t> elements;
    std::vector<Corner*> pending;
    int32_t vertexSize = 2;
    int32_t polySize = 3;
    // Set from inside the GLU run by OnError and read once gluTessEndPolygon has returned.
    bool failed = false;
};

namespace
{
namespace tess_glu
{
using Corner = TESStesselator::Corner;

// Nothing to record here: with independent triangles, three OnVertex calls in a row make one
// triangle, wherever a primitive begins.
void GLAPIENTRY OnBegin(GLenum, void*) {}
// Setting an edge-flag callback makes GLU emit independent triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnEnd(void*) {}

// A corner gets its index the first time it is emitted, so triangles that share it share one
// vertex, and a corner GLU never emits takes no room in the output.
void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(data);
    Corner* corner = static_cast<Corner*>(vertex);
    if (corner->index < 0)
    {
        // Counted before the push: with 6 floats stored and a vertexSize of 2, the new vertex gets
        // index 3.
        corner->index = int32_t(tess.vertices.size() / size_t(tess.vertexSize));
        for (int32_t i = 0; i < tess.vertexSize; ++i)
            tess.vertices.push_back(float(corner->position[i]));
    }
    tess.elements.push_back(corner->index);
}

// GLU needs a new corner where edges cross. It starts at index -1 like an input corner, so
// OnVertex numbers it in the same way; the four source corners and their weights are not needed,
// as a corner carries nothing but its position.
void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(data);
    tess.corners.push_back(Corner{{coords[0], coords[1], coords[2]}, -1});
    *out = &tess.corners.back();
}

void GLAPIENTRY OnError(GLenum, void* data)
{
    static_cast<TESStesselator*>(data)->failed = true;
}
// Twice the signed area of the triangle a, b, c: positive when it turns counter-clockwise.
double Cross(const float* a, const float* b, const float* c)
{
    // Uses x and y alone, even when vertices have three floats, so turning is judged in the xy
    // plane.
    return double(b[0] - a[0]) * double(c[1] - a[1]) - double(b[1] - a[1]) * double(c[0] - a[0]);
}

// Whether the counter-clockwise polygon turns left (or goes straight) at every corner.
bool IsConvex(const std::vector<int32_t>& polygon, const std::vector<float>& vertices, int32_t size)
{
    // Indices wrap by the modulo, so the corners at the end of the list are tested against those
    // at its start.
    const size_t n = polygon.size();
    for (size_t i = 0; i < n; ++i)
    {
        const float* a = &vertices[size_t(polygon[i]) * size_t(size)];
        const float* b = &vertices[size_t(polygon[(i + 1) % n]) * size_t(size)];
        const float* c = &vertices[size_t(polygon[(i + 2) % n]) * size_t(size)];
        if (Cross(a, b, c) < 0.0)
            return false;
    }
    return true;
}

// Joins polygons across shared edges while the union stays convex and within `polySize` corners, as the
// tessellator the engine's calls are shaped after does. Triangles first turn counter-clockwise.
void MergeConvex(std::vector<std::vector<int32_t>>& polygons, const std::vector<float>& vertices, int32_t size,
                 int32_t polySize)
{
    // Two neighbours that both turn counter-clockwise run along their shared edge in opposite
    // directions, which is what the search below relies on.
    for (std::vector<int32_t>& polygon : polygons)
        if (Cross(&vertices[size_t(polygon[0]) * size_t(size)], &vertices[size_t(polygon[1]) * size_t(size)],
                  &vertices[size_t(polygon[2]) * size_t(size)]) < 0.0)
            std::swap(polygon[1], polygon[2]);
    bool merged = true;
    while (merged)
    {
        // Each join changes the list, so the search starts again from the first pair; it ends
        // after a full pass without a join.
        merged = false;
        for (size_t p = 0; p < polygons.size() && !merged; ++p)
            for (size_t q = p + 1; q < polygons.size() && !merged; ++q)
            {
                std::vector<int32_t>& a = polygons[p];
                std::vector<int32_t>& b = polygons[q];
                // The two ends of the shared edge are counted in both polygons: two triangles give
                // 3 + 3 - 2 = 4 corners.
                if (a.size() + b.size() - 2 > size_t(polySize))
                    continue;
                for (size_t i = 0; i < a.size() && !merged; ++i)
                {
                    // For a = {0, 1, 2} and b = {2, 1, 3}, the edge 1 to 2 of a is the edge 2 to 1
                    // of b, and the union becomes {0, 1, 3, 2}.
                    const int32_t u = a[i], v = a[(i + 1) % a.size()];
                    for (size_t j = 0; j < b.size(); ++j)
                    {
                        if (b[j] != v || b[(j + 1) % b.size()] != u)
                            continue;
                        // a up to u, then b from u round to v, then a on from v.
                        std::vector<int32_t> joined;
                        for (size_t k = 0; k <= i; ++k)
                            joined.push_back(a[k]);
                        for (size_t k = 2; k < b.size(); ++k)
                            joined.push_back(b[(j + k) % b.size()]);
                        for (size_t k = i + 1; k < a.size(); ++k)
                            joined.push_back(a[k]);
                        if (IsConvex(joined, vertices, size))
                        {
                            // `a` stays valid through the erase because q lies after p; `b` must
                            // not be used from here on, and `merged` ends all the loops around it.
                            a = std::move(joined);
                            polygons.erase(polygons.begin() + std::ptrdiff_t(q));
                            merged = true;
                        }
                        break;
                    }
                }
            }
    }
}
} // namespace tess_glu
} // namespace

using namespace tess_glu;

TESStesselator* tessNewTess(void*)
{
    TESStesselator* tess = new TESStesselator();
    tess->glu = gluNewTess();
    if (tess->glu == nullptr)
    {
        delete tess;
        return nullptr;
    }
    return tess;
}

void tessDeleteTess(TESStesselator* tess)
{
    if (tess == nullptr)
        return;
    // The GLU object goes first, while the handle to it can still be read.
    gluDeleteTess(tess->glu);
    delete tess;
}

// The points are copied, so the caller's array may go once the call returns. A count or size out
// of range adds nothing and reports nothing.
void tessAddContour(TESStesselator* tess, int32_t size, const void* pointer, int32_t stride, int32_t count)
{
    if (tess == nullptr || count <= 0 || (size != 2 && size != 3))
        return;
    std::vector<Corner*> contour;
    contour.reserve(size_t(count));
    const unsigned char* bytes = static_cast<const unsigned char*>(pointer);
    for (int32_t i = 0; i < count; ++i)
    {
        const float* point = reinterpret_cast<const float*>(bytes + size_t(i) * size_t(stride));
        tess->corners.push_back(Corner{{point[0], point[1], size == 3 ? point[2] : 0.0}, -1});
        contour.push_back(&tess->corners.back());
    }
    tess->contours.push_back(std::move(contour));
}

int32_t tessTesselate(TESStesselator* tess, int32_t windingRule, int32_t elementType, int32_t polySize,
                      int32_t vertexSize, const float* normal)
{
    if (tess == nullptr || elementType != TESS_POLYGONS || polySize < 3 || polySize > kTessMaxPolySize ||
        (vertexSize != 2 && vertexSize != 3))
        return 0;
    // Indexed by the TessWindingRule value, so the order must follow that enum.
    static const GLdouble kRules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                      GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};
    if (windingRule < 0 || windingRule > TESS_WINDING_ABS_GEQ_TWO)
        return 0;
    tess->vertexSize = vertexSize;
    tess->vertices.clear();
    tess->elements.clear();
    tess->failed = false;
    GLUtesselator* glu = tess->glu;
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, kRules[windingRule]);
    gluTessProperty(glu, GLU_TESS_BOUNDARY_ONLY, GL_FALSE);
    // A zero normal makes GLU work out the plane from the points themselves.
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0, 0, 0);
    // The _DATA forms pass on the pointer given to gluTessBeginPolygon, which is how the callbacks
    // reach `tess` without a global.
    gluTessCallback(glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<_GLUfuncptr>(&OnBegin));
    gluTessCallback(glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<_GLUfuncptr>(&OnEdgeFlag));
    gluTessCallback(glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<_GLUfuncptr>(&OnVertex));
    gluTessCallback(glu, GLU_TESS_END_DATA, reinterpret_cast<_GLUfuncptr>(&OnEnd));
    gluTessCallback(glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<_GLUfuncptr>(&OnCombine));
    gluTessCallback(glu, GLU_TESS_ERROR_DATA, reinterpret_cast<_GLUfuncptr>(&OnError));
    gluTessBeginPolygon(glu, tess);
    for (std::vector<Corner*>& contour : tess->contours)
    {
        gluTessBeginContour(glu);
        for (Corner* corner : contour)
            gluTessVertex(glu, corner->position, corner);
        gluTessEndContour(glu);
    }
    // GLU keeps the corner pointers until this call, which does the work and runs the callbacks,
    // so the corners must not move or go before it returns.
    gluTessEndPolygon(glu);
    // A count that is no multiple of three would make the grouping below read past the end.
    if (tess->failed || tess->elements.size() % 3 != 0)
    {
        tess->vertices.clear();
        tess->elements.clear();
        return 0;
    }
    tess->polySize = polySize;
    // With a polySize of 3 the triangles stay just as GLU emitted them, turning direction
    // included.
    if (polySize > 3)
    {
        std::vector<std::vector<int32_t>> polygons;
        polygons.reserve(tess->elements.size() / 3);
        for (size_t i = 0; i < tess->elements.size(); i += 3)
            polygons.push_back({tess->elements[i], tess->elements[i + 1], tess->elements[i + 2]});
        MergeConvex(polygons, tess->vertices, vertexSize, polySize);
        // Filled first, so short polygons end in empty slots: with a polySize of 4, {0, 1, 3, 2}
        // and {4, 5, 6} become 0, 1, 3, 2, 4, 5, 6, -1.
        tess->elements.assign(polygons.size() * size_t(polySize), TESS_UNDEF);
        for (size_t p = 0; p < polygons.size(); ++p)
            for (size_t k = 0; k < polygons[p].size(); ++k)
                tess->elements[p * size_t(polySize) + k] = polygons[p][k];
    }
    return 1;
}

int32_t tessGetVertexCount(TESStesselator* tess)
{
    return tess != nullptr ? int32_t(tess->vertices.size() / size_t(tess->vertexSize)) : 0;
}

// Points into the object's own storage: good until the next run or tessDeleteTess.
const float* tessGetVertices(TESStesselator* tess)
{
    return tess != nullptr ? tess->vertices.data() : nullptr;
}

// Counts slots of polySize indices, padding included: 8 indices at a polySize of 4 are 2 elements.
int32_t tessGetElementCount(TESStesselator* tess)
{
    return tess != nullptr ? int32_t(tess->elements.size() / size_t(tess->polySize)) : 0;
}

const int32_t* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr ? tess->elements.data() : nullptr;
}
