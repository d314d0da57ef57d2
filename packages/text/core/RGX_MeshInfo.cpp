/*
 * Keeps the script-side arrays of a text mesh and sends them to the engine mesh. Both constructors
 * cap the quad count and hand over to Build, which makes fresh arrays, lays down defaults and
 * indices and uploads; Resize later changes the array lengths and uploads again. Reordering
 * touches the arrays alone, while the clearing calls can also pass the positions on to the mesh.
 * The shared defaults hold zeros until the class initialiser has run, so the methods that read
 * them call Ready first.
 */
#include "packages/text/core/RGX_MeshInfo.h"

#include "ScriptAPI/Core/Mesh.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <utility>

namespace Zorva::Text
{
using ZorvaEngine::Color32;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;
using ZorvaEngine::Vector4;

ZorvaEngine::Color32 RGX_MeshInfo::s_DefaultColor{};
ZorvaEngine::Vector3 RGX_MeshInfo::s_DefaultNormal{};
ZorvaEngine::Vector4 RGX_MeshInfo::s_DefaultTangent{};
ZorvaEngine::Bounds RGX_MeshInfo::s_DefaultBounds{};

namespace
{
// Two triangles, 0-1-2 and 2-3-0, that share the diagonal between corners 0 and 2.
constexpr int32_t kQuadPattern[6] = {0, 1, 2, 2, 3, 0};
// Twelve triangles over eight corners: 0 to 3 form one end face, 4 to 7 the opposite one, and the
// middle entries join them.
constexpr int32_t kBoxPattern[36] = {0, 1, 2, 2, 3, 0, 4, 5, 1, 1, 0, 4, 3, 2, 6, 6, 7, 3,
                                     1, 5, 6, 6, 2, 1, 4, 0, 3, 3, 7, 4, 7, 6, 5, 5, 4, 7};

void Ready()
{
    Tarvik::EnsureClassInitialized<RGX_MeshInfo>();
}


// A new array of the length holding the leading elements of the old one (new elements zero).
template <class T> Tarvik::Array<T>* Resized(Tarvik::Array<T>* array, int32_t length)
{
    // An unchanged length gives back the same array; any other length gives a new one, so the
    // caller has to store the result.
    if (array != nullptr && array->Length() == length)
        return array;
    Tarvik::Array<T>* resized = Tarvik::Array<T>::New(length);
    if (array != nullptr)
        std::copy_n(array->Items(), std::min(array->Length(), length), resized->Items());
    return resized;
}

// Adds the quad's first vertex to each pattern entry. Flat quad 2 fills index slots 12 to 17 with
// 8, 9, 10, 10, 11, 8.
void WritePattern(Tarvik::Array<int32_t>* indices, int32_t quad, bool volumetric)
{
    const int32_t k = volumetric ? 8 : 4, i = volumetric ? 36 : 6;
    const int32_t* pattern = volumetric ? kBoxPattern : kQuadPattern;
    for (int32_t n = 0; n < i; ++n)
        (*indices)[quad * i + n] = quad * k + pattern[n];
}

int32_t VerticesPerQuad(bool volumetric)
{
    return volumetric ? 8 : 4;
}

template <class T> void Swap(Tarvik::Array<T>* array, int32_t a, int32_t b)
{
    // Tested before the elements are touched, so an unallocated array raises the script exception.
    if (array == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    std::swap((*array)[a], (*array)[b]);
}
} // namespace

void RGX_MeshInfo::InitializeClass()
{
    s_DefaultColor = Color32(255, 255, 255, 255);
    s_DefaultNormal = Vector3(0, 0, -1);
    s_DefaultTangent = Vector4(-1, 0, 0, 1);
    s_DefaultBounds = ZorvaEngine::Bounds(Vector3(0, 0, 0), Vector3(0, 0, 0));
}

RGX_MeshInfo::RGX_MeshInfo(ZorvaEngine::Mesh* target, int32_t quadCount)
{
    Build(target, std::min(quadCount, kMaxFlatQuads), false);
}

RGX_MeshInfo::RGX_MeshInfo(ZorvaEngine::Mesh* target, int32_t quadCount, bool volumetric)
{
    // The division rounds down to whole quads: 65532 / 8 gives 8191 boxes, or 65528 vertices, and
    // a flat buffer may have 16383 quads.
    Build(target, std::min(quadCount, kMaxVertices / VerticesPerQuad(volumetric)), volumetric);
}

void RGX_MeshInfo::Build(ZorvaEngine::Mesh* target, int32_t quadCount, bool volumetric)
{
    Ready();
    if (!Alive(target))
        target = Tarvik::New<ZorvaEngine::Mesh>();
    else
        target->Clear();
    mesh = target;
    const int32_t k = VerticesPerQuad(volumetric), i = volumetric ? 36 : 6;
    // A negative count becomes 0, which gives empty arrays rather than a negative length.
    quadCount = std::max(quadCount, 0);
    usedVertexCount = 0;
    positions = Tarvik::Array<Vector3>::New(k * quadCount);
    normals = Tarvik::Array<Vector3>::New(k * quadCount);
    tangents = Tarvik::Array<Vector4>::New(k * quadCount);
    texCoords0 = Tarvik::Array<Vector2>::New(k * quadCount);
    texCoords1 = Tarvik::Array<Vector2>::New(k * quadCount);
    colors = Tarvik::Array<Color32>::New(k * quadCount);
    indices = Tarvik::Array<int32_t>::New(i * quadCount);
    // Positions and texture coordinates keep their zeros, so the new quads have no area until they
    // are filled.
    for (int32_t v = 0; v < k * quadCount; ++v)
    {
        (*colors)[v] = s_DefaultColor;
        (*normals)[v] = s_DefaultNormal;
        (*tangents)[v] = s_DefaultTangent;
    }
    for (int32_t q = 0; q < quadCount; ++q)
        WritePattern(indices, q, volumetric);
    Upload(false);
    // Set after the upload, so the zero-sized default bounds are what Build leaves behind.
    mesh->set_bounds(s_DefaultBounds);
}

// Vertices go first when the buffer is new or growing, so that no index names a vertex the mesh
// lacks. Texture coordinates and colours are not sent here.
void RGX_MeshInfo::Upload(bool indicesFirst)
{
    if (indicesFirst)
        mesh->set_triangles(indices);
    mesh->set_vertices(positions);
    mesh->set_normals(normals);
    mesh->set_tangents(tangents);
    if (!indicesFirst)
        mesh->set_triangles(indices);
}

void RGX_MeshInfo::Resize(int32_t quadCount)
{
    Resize(std::min(quadCount, kMaxFlatQuads), false);
}

// The count is clamped to 0 at the low end and to the vertex limit at the high end. Unlike the
// clearing calls without a first index, this throws when nothing was allocated.
void RGX_MeshInfo::Resize(int32_t quadCount, bool volumetric)
{
    Ready();
    const int32_t k = VerticesPerQuad(volumetric), i = volumetric ? 36 : 6;
    quadCount = std::max(std::min(quadCount, kMaxVertices / k), 0);
    if (positions == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Must be taken before positions is replaced below. Growing a flat buffer from 2 to 5 quads
    // gives 8 / 4 = 2, so only quads 2 to 4 receive defaults and indices.
    const int32_t held = positions->Length() / k;
    positions = Resized(positions, k * quadCount);
    normals = Resized(normals, k * quadCount);
    tangents = Resized(tangents, k * quadCount);
    texCoords0 = Resized(texCoords0, k * quadCount);
    texCoords1 = Resized(texCoords1, k * quadCount);
    colors = Resized(colors, k * quadCount);
    indices = Resized(indices, i * quadCount);
    if (held < quadCount)
    {
        for (int32_t q = held; q < quadCount; ++q)
        {
            for (int32_t v = q * k; v < (q + 1) * k; ++v)
            {
                (*normals)[v] = s_DefaultNormal;
                (*tangents)[v] = s_DefaultTangent;
            }
            WritePattern(indices, q, volumetric);
        }
        Upload(false);
    }
    else
        // Fewer vertices: the indices go first, so that the mesh never holds indices past its vertices.
        Upload(true);
}

// Zeroed positions collapse each triangle to a point, so nothing is drawn although indices and
// array lengths stay as they were.
void RGX_MeshInfo::Clear()
{
    if (positions == nullptr)
        return;
    std::fill_n(positions->Items(), positions->Length(), Vector3());
    usedVertexCount = 0;
    if (Alive(mesh))
        mesh->set_vertices(positions);
}

void RGX_MeshInfo::Clear(bool upload)
{
    if (positions == nullptr)
        return;
    Ready();
    std::fill_n(positions->Items(), positions->Length(), Vector3());
    usedVertexCount = 0;
    if (upload && Alive(mesh))
        mesh->set_vertices(positions);
    // The bounds are reset even when the positions are not uploaded.
    if (Alive(mesh))
        mesh->set_bounds(s_DefaultBounds);
}

void RGX_MeshInfo::ClearUnused()
{
    ClearUnused(usedVertexCount);
}

// Zeroes the positions from firstIndex to the end. With 20 positions and firstIndex 12 the last 8
// are cleared; a firstIndex at or past the end clears nothing, and a negative one throws before
// anything is written.
void RGX_MeshInfo::ClearUnused(int32_t firstIndex)
{
    if (positions == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t length = positions->Length() - firstIndex;
    if (length > 0)
    {
        if (firstIndex < 0)
            Tarvik::Throw<Tarvik::IndexOutOfRangeException>();
        std::fill_n(positions->Items() + firstIndex, length, Vector3());
    }
}

void RGX_MeshInfo::ClearUnused(int32_t firstIndex, bool upload)
{
    ClearUnused(firstIndex);
    if (upload && Alive(mesh))
        mesh->set_vertices(positions);
}

void RGX_MeshInfo::ReorderQuads(int32_t order)
{
    if (order != 1)
        return;
    const int32_t n = usedVertexCount;
    if (n <= 3)
        return;
    // Vertices past the last whole quad are ignored.
    const int32_t quads = n / 4;
    for (int32_t i = 0; i < quads; ++i)
    {
        const int32_t source = i * 4, destination = (quads - 1 - i) * 4;
        // Swaps each pair once, from its lower half; without the test the second half of the loop
        // would undo the first. With 3 quads only vertices 0 and 8 are exchanged as starts, and
        // the middle quad stays.
        if (source < destination)
            SwapQuads(source, destination);
    }
}

// Entry i names the original quad wanted at place i, and the list should name each quad from 0 to
// count - 1 once. For {2, 0, 1}, quads A B C become C B A after the first swap and C A B after the
// second.
void RGX_MeshInfo::ReorderQuads(Tarvik::List<int32_t>* order)
{
    if (order == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    const int32_t count = order->Count();
    // A list longer than the buffer leaves the quads untouched instead of moving some of them.
    if (count <= 0 || positions == nullptr || positions->Length() < count * 4)
        return;
    for (int32_t i = 0; i < count; ++i)
    {
        // The step limit ends the walk for a list with repeats: in {0, 1, 1}, place 2 would
        // otherwise follow entry 1 to itself forever.
        int32_t j = (*order)[i];
        // Quads before i were placed already: follow where the one wanted went.
        for (int32_t steps = 0; j < i && steps <= count; ++steps)
            j = (*order)[j];
        if (j != i)
            SwapQuads(j * 4, i * 4);
    }
}

// Works on flat quads of four vertices. Normals and tangents stay in place, as Build and Resize
// fill them with one default value. The mesh does not see the change until positions and the other
// arrays are uploaded.
void RGX_MeshInfo::SwapQuads(int32_t source, int32_t destination)
{
    for (int32_t k = 0; k < 4; ++k)
    {
        Swap(positions, source + k, destination + k);
        Swap(texCoords0, source + k, destination + k);
        Swap(texCoords1, source + k, destination + k);
        Swap(colors, source + k, destination + k);
    }
}
} // namespace Zorva::Text

using namespace Zorva::Text;

// Exposes the initialiser, the shared defaults and the instance fields under their script names.
TARVIK_REGISTER(RGX_MeshInfo, kTextImage, "Zorva.Text", "RGX_MeshInfo")
{
    using M = RGX_MeshInfo;
    r.StaticConstructor(&M::InitializeClass);
    r.StaticField("s_DefaultColor", &M::s_DefaultColor);
    r.StaticField("s_DefaultNormal", &M::s_DefaultNormal);
    r.StaticField("s_DefaultTangent", &M::s_DefaultTangent);
    r.StaticField("s_DefaultBounds", &M::s_DefaultBounds);
    r.Field("mesh", &M::mesh);
    r.Field("usedVertexCount", &M::usedVertexCount);
    r.Field("positions", &M::positions);
    r.Field("normals", &M::normals);
    r.Field("tangents", &M::tangents);
    r.Field("texCoords0", &M::texCoords0);
    r.Field("texCoords1", &M::texCoords1);
    r.Field("colors", &M::colors);
    r.Field("indices", &M::indices);
}
