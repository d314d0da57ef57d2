/*
 * Builds UI geometry in nine pooled lists, eight vertex channels and one index list, and copies it
 * into a mesh. Entry i of every channel describes vertex i, so the eight channel lists must keep
 * equal lengths. Calls that add, read or fill rent the lists when needed; Clear empties them for
 * another build, and Dispose returns them to the pools. The usual path is adding vertices and
 * triangles, then FillMesh, then Dispose. Streams of whole UIVertex records go through
 * CanvasRenderer, which splits them into the channels or joins them again.
 */
#include "packages/ui/Core/VertexHelper.h"

#include "packages/ui/Core/ListPool.h"

#include "ScriptAPI/UI/CanvasRenderer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::UI
{
// Given, with the normal below, to vertices added by position, colour and uv0 alone. Both are
// shared by all helpers, so a change affects each vertex added that way afterwards.
Vector4 VertexHelper::s_DefaultTangent = Vector4(1.0f, 0.0f, 0.0f, -1.0f);
Vector3 VertexHelper::s_DefaultNormal = Vector3(0.0f, 0.0f, -1.0f);

namespace
{
// A null array counts as an empty channel and adds nothing.
template <class T> void AppendArray(Tarvik::List<T>* list, Tarvik::Array<T>* values)
{
    if (values == nullptr)
        return;
    for (int32_t i = 0; i < values->Length(); ++i)
        list->Add((*values)[i]);
}
} // namespace

// Copies the mesh's data into the pooled lists and leaves the mesh itself unchanged. The mesh must
// not be null, and indices are taken from submesh 0 alone.
VertexHelper::VertexHelper(Mesh* m)
{
    InitializeListIfRequired();
    AppendArray(m_Positions, m->get_vertices());
    AppendArray(m_Colors, m->get_colors32());
    AppendArray(m_Uv0S, m->get_uv());
    AppendArray(m_Uv1S, m->get_uv2());
    AppendArray(m_Uv2S, m->get_uv3());
    AppendArray(m_Uv3S, m->get_uv4());
    AppendArray(m_Normals, m->get_normals());
    AppendArray(m_Tangents, m->get_tangents());
    AppendArray(m_Indices, m->GetIndices(0));
}

// Rents the nine lists on first use. Since Dispose resets the flag, a disposed helper can be used
// again and simply rents a new set.
void VertexHelper::InitializeListIfRequired()
{
    if (m_ListsInitalized)
        return;
    m_Positions = ListPool<Vector3>::Get();
    m_Colors = ListPool<Color32>::Get();
    m_Uv0S = ListPool<Vector2>::Get();
    m_Uv1S = ListPool<Vector2>::Get();
    m_Uv2S = ListPool<Vector2>::Get();
    m_Uv3S = ListPool<Vector2>::Get();
    m_Normals = ListPool<Vector3>::Get();
    m_Tangents = ListPool<Vector4>::Get();
    m_Indices = ListPool<int32_t>::Get();
    m_ListsInitalized = true;
}

void VertexHelper::Dispose()
{
    // A second Dispose stops here. Releasing a list twice could let the pool hand the same list to
    // two users.
    if (!m_ListsInitalized)
        return;
    ListPool<Vector3>::Release(m_Positions);
    ListPool<Color32>::Release(m_Colors);
    ListPool<Vector2>::Release(m_Uv0S);
    ListPool<Vector2>::Release(m_Uv1S);
    ListPool<Vector2>::Release(m_Uv2S);
    ListPool<Vector2>::Release(m_Uv3S);
    ListPool<Vector3>::Release(m_Normals);
    ListPool<Vector4>::Release(m_Tangents);
    ListPool<int32_t>::Release(m_Indices);
    // The lists now belong to the pools. Null pointers make get_currentVertCount and
    // get_currentIndexCount report 0 instead of reading a list another user may have rented.
    m_Positions = nullptr;
    m_Colors = nullptr;
    m_Uv0S = m_Uv1S = m_Uv2S = m_Uv3S = nullptr;
    m_Normals = nullptr;
    m_Tangents = nullptr;
    m_Indices = nullptr;
    m_ListsInitalized = false;
}

// Keeps the lists rented, so the next build can reuse them; before the first use there is nothing
// to empty.
void VertexHelper::Clear()
{
    if (!m_ListsInitalized)
        return;
    m_Positions->Clear();
    m_Colors->Clear();
    m_Uv0S->Clear();
    m_Uv1S->Clear();
    m_Uv2S->Clear();
    m_Uv3S->Clear();
    m_Normals->Clear();
    m_Tangents->Clear();
    m_Indices->Clear();
}

// Overwrites all eight channels of the caller's record, uv2 and uv3 included. The index must lie
// from 0 to get_currentVertCount() - 1.
void VertexHelper::PopulateUIVertex(UIVertex& vertex, int32_t i)
{
    InitializeListIfRequired();
    vertex.position = (*m_Positions)[i];
    vertex.color = (*m_Colors)[i];
    vertex.uv0 = (*m_Uv0S)[i];
    vertex.uv1 = (*m_Uv1S)[i];
    vertex.uv2 = (*m_Uv2S)[i];
    vertex.uv3 = (*m_Uv3S)[i];
    vertex.normal = (*m_Normals)[i];
    vertex.tangent = (*m_Tangents)[i];
}

// Replaces an existing vertex and never appends; together with PopulateUIVertex it allows reading
// a vertex, changing it and writing it back.
void VertexHelper::SetUIVertex(UIVertex vertex, int32_t i)
{
    InitializeListIfRequired();
    (*m_Positions)[i] = vertex.position;
    (*m_Colors)[i] = vertex.color;
    (*m_Uv0S)[i] = vertex.uv0;
    (*m_Uv1S)[i] = vertex.uv1;
    (*m_Uv2S)[i] = vertex.uv2;
    (*m_Uv3S)[i] = vertex.uv3;
    (*m_Normals)[i] = vertex.normal;
    (*m_Tangents)[i] = vertex.tangent;
}

void VertexHelper::FillMesh(Mesh* mesh)
{
    InitializeListIfRequired();
    mesh->Clear();
    // 16,249 quads make 64,996 vertices and pass; one more quad makes exactly 65,000 and throws.
    if (m_Positions->Count() >= kMaxVertices)
        Tarvik::Throw<Tarvik::ArgumentException>("Mesh can not have more than 65000 vertices");
    // Positions go in before the triangles that index them, and the bounds are computed last, from
    // the new positions.
    mesh->SetVertices(m_Positions);
    mesh->SetColors(m_Colors);
    mesh->SetUVs(0, m_Uv0S);
    mesh->SetUVs(1, m_Uv1S);
    mesh->SetUVs(2, m_Uv2S);
    mesh->SetUVs(3, m_Uv3S);
    mesh->SetNormals(m_Normals);
    mesh->SetTangents(m_Tangents);
    mesh->SetTriangles(m_Indices, 0);
    mesh->RecalculateBounds();
}

// The other overloads all end here. One entry goes to each of the eight channels, which keeps
// their lengths equal.
void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector2 uv2, Vector2 uv3,
                           Vector3 normal, Vector4 tangent)
{
    InitializeListIfRequired();
    m_Positions->Add(position);
    m_Colors->Add(color);
    m_Uv0S->Add(uv0);
    m_Uv1S->Add(uv1);
    m_Uv2S->Add(uv2);
    m_Uv3S->Add(uv3);
    m_Normals->Add(normal);
    m_Tangents->Add(tangent);
}

// Fills uv2 and uv3 with zero instead of skipping them, as a skipped channel would fall out of
// step with the positions.
void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0, Vector2 uv1, Vector3 normal, Vector4 tangent)
{
    AddVert(position, color, uv0, uv1, Vector2(0, 0), Vector2(0, 0), normal, tangent);
}

void VertexHelper::AddVert(Vector3 position, Color32 color, Vector2 uv0)
{
    AddVert(position, color, uv0, Vector2(0, 0), s_DefaultNormal, s_DefaultTangent);
}

void VertexHelper::AddVert(UIVertex v)
{
    AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
}

// Indices count from the helper's first vertex, not from the latest shape. Callers adding a shape
// read get_currentVertCount before its vertices and add that as an offset.
void VertexHelper::AddTriangle(int32_t idx0, int32_t idx1, int32_t idx2)
{
    InitializeListIfRequired();
    m_Indices->Add(idx0);
    m_Indices->Add(idx1);
    m_Indices->Add(idx2);
}

// Needs at least four records, given in order around the quad; further ones are ignored. The uv2
// and uv3 of the records are dropped, as in AddVert.
void VertexHelper::AddUIVertexQuad(Tarvik::Array<UIVertex>* verts)
{
    // Must be read before the loop adds vertices. It is 0 on a helper that has no lists yet.
    const int32_t startIndex = get_currentVertCount();
    for (int32_t i = 0; i < 4; ++i)
    {
        const UIVertex& v = (*verts)[i];
        AddVert(v.position, v.color, v.uv0, v.uv1, v.normal, v.tangent);
    }
    // With startIndex 8 the triangles are (8, 9, 10) and (10, 11, 8): both run the same way round
    // and share the edge between 8 and 10.
    AddTriangle(startIndex, startIndex + 1, startIndex + 2);
    AddTriangle(startIndex + 2, startIndex + 3, startIndex);
}

// Either argument may be null, so vertices or indices can be added on their own.
void VertexHelper::AddUIVertexStream(Tarvik::List<UIVertex>* verts, Tarvik::List<int32_t>* indices)
{
    InitializeListIfRequired();
    if (verts != nullptr)
        CanvasRenderer::SplitUIVertexChannels(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                              m_Tangents);
    // Indices are added as they stand, with no offset for vertices already present, so the caller
    // must have counted those in.
    if (indices != nullptr)
        for (int32_t i = 0; i < indices->Count(); ++i)
            m_Indices->Add((*indices)[i]);
}

void VertexHelper::AddUIVertexTriangleStream(Tarvik::List<UIVertex>* verts)
{
    if (verts == nullptr)
        return;
    InitializeListIfRequired();
    // Unlike AddUIVertexStream, this passes m_Indices too, so the split call supplies the indices
    // and the caller gives none.
    CanvasRenderer::SplitUIVertexStreams(verts, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                         m_Tangents, m_Indices);
}

// Goes the other way: the channels and indices are joined into records in the caller's list, while
// the helper's own lists serve as input.
void VertexHelper::GetUIVertexStream(Tarvik::List<UIVertex>* stream)
{
    if (stream == nullptr)
        return;
    // Makes sure that an unused helper passes empty-handed but real lists to the renderer, not
    // null pointers.
    InitializeListIfRequired();
    CanvasRenderer::CreateUIVertexStream(stream, m_Positions, m_Colors, m_Uv0S, m_Uv1S, m_Uv2S, m_Uv3S, m_Normals,
                                         m_Tangents, m_Indices);
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::VertexHelper, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "VertexHelper")
{
    using ZorvaEngine::UI::VertexHelper;
    r.Constructor<>();
    r.StaticField("s_DefaultTangent", &VertexHelper::s_DefaultTangent)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.StaticField("s_DefaultNormal", &VertexHelper::s_DefaultNormal)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Field("m_Positions", &VertexHelper::m_Positions).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Colors", &VertexHelper::m_Colors).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Uv0S", &VertexHelper::m_Uv0S).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Uv1S", &VertexHelper::m_Uv1S).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Uv2S", &VertexHelper::m_Uv2S).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Uv3S", &VertexHelper::m_Uv3S).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Normals", &VertexHelper::m_Normals).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Tangents", &VertexHelper::m_Tangents).Flags(Tarvik::FieldAttributes::Private);
    r.Field("m_Indices", &VertexHelper::m_Indices).Flags(Tarvik::FieldAttributes::Private);
    // The string repeats the member's own spelling; changing one without the other would make the
    // two names differ.
    r.Field("m_ListsInitalized", &VertexHelper::m_ListsInitalized).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Clear", &VertexHelper::Clear);
    r.Method("Dispose", &VertexHelper::Dispose);
    r.Method("get_currentVertCount", &VertexHelper::get_currentVertCount);
    r.Method("get_currentIndexCount", &VertexHelper::get_currentIndexCount);
    r.Method("FillMesh", &VertexHelper::FillMesh);
    r.Method("AddTriangle", &VertexHelper::AddTriangle);
    r.Method("AddUIVertexQuad", &VertexHelper::AddUIVertexQuad);
    r.Method("AddUIVertexStream", &VertexHelper::AddUIVertexStream);
    r.Method("AddUIVertexTriangleStream", &VertexHelper::AddUIVertexTriangleStream);
    r.Method("GetUIVertexStream", &VertexHelper::GetUIVertexStream);
}
