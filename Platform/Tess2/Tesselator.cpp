#include "Platform/Tess2/Tesselator.h"

#include <GL/glu.h>

#include <cstddef>
#include <deque>
#include <vector>

// GLU hands each corner back as the pointer it was given; corners live in a deque so that the points made
// at crossings (combine) keep their addresses while more are added.
struct TESStesselator
{
    struct Corner
    {
        GLdouble position[3];
        int32_t index;
    };

    GLUtesselator* glu = nullptr;
    std::deque<Corner> corners;
    std::vector<std::vector<Corner*>> contours;
    std::vector<float> vertices;
    std::vector<int32_t> elements;
    std::vector<Corner*> pending;
    int32_t vertexSize = 2;
    bool failed = false;
};

namespace
{
namespace tess_glu
{
using Corner = TESStesselator::Corner;

void GLAPIENTRY OnBegin(GLenum, void*) {}
// Setting an edge-flag callback makes GLU emit independent triangles only.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}
void GLAPIENTRY OnEnd(void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data)
{
    TESStesselator& tess = *static_cast<TESStesselator*>(data);
    Corner* corner = static_cast<Corner*>(vertex);
    if (corner->index < 0)
    {
        corner->index = int32_t(tess.vertices.size() / size_t(tess.vertexSize));
        for (int32_t i = 0; i < tess.vertexSize; ++i)
            tess.vertices.push_back(float(corner->position[i]));
    }
    tess.elements.push_back(corner->index);
}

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
    gluDeleteTess(tess->glu);
    delete tess;
}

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
    if (tess == nullptr || elementType != TESS_POLYGONS || polySize != 3 || (vertexSize != 2 && vertexSize != 3))
        return 0;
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
    if (normal != nullptr)
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    else
        gluTessNormal(glu, 0, 0, 0);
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
    gluTessEndPolygon(glu);
    if (tess->failed || tess->elements.size() % 3 != 0)
    {
        tess->vertices.clear();
        tess->elements.clear();
        return 0;
    }
    return 1;
}

int32_t tessGetVertexCount(TESStesselator* tess)
{
    return tess != nullptr ? int32_t(tess->vertices.size() / size_t(tess->vertexSize)) : 0;
}

const float* tessGetVertices(TESStesselator* tess)
{
    return tess != nullptr ? tess->vertices.data() : nullptr;
}

int32_t tessGetElementCount(TESStesselator* tess)
{
    return tess != nullptr ? int32_t(tess->elements.size() / 3) : 0;
}

const int32_t* tessGetElements(TESStesselator* tess)
{
    return tess != nullptr ? tess->elements.data() : nullptr;
}
