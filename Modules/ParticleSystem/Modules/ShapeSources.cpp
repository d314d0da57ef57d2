// The shape module's mesh and sprite sources: resolving them, weighted sampling tables over their triangles and
// edges, sub-mesh colours from the renderer's materials, the geometry and skinned pose held while particles are
// emitted, and the shape texture's pixels.

#include "Modules/ParticleSystem/Modules/ShapeModule.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshSkinning.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cmath>

namespace
{
// Types whose particles start on resolved geometry. Sprites belong here because they go through
// the same sampling tables as meshes; PrepareForEmission skips the source work for other types.
bool IsMeshSourceType(int32_t type)
{
    return type == kShapeMesh || type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer ||
           type == kShapeSprite || type == kShapeSpriteRenderer;
}

// Either condition is enough for the tables to read vertices and indices; PrepareSource refuses a
// mesh that meets neither.
bool KeepsDataOnCPU(const Mesh& mesh)
{
    return mesh.IsReadable() || mesh.GetKeepVertices();
}

// Copies three raw floats, so the caller must have checked that the channel holds at least three
// 32-bit floats and that the vertex exists. memcpy makes no demand on the alignment of the stream.
// With a stride of 32, vertex 3 is read at byte 96.
Vector3f PositionAt(const VertexChannelPointer& positions, uint32_t vertex)
{
    Vector3f p;
    std::memcpy(&p, positions.data + size_t(vertex) * positions.stride, sizeof(p));
    return p;
}

// The indices of a sub-mesh as 32-bit values; false when they lie outside the index buffer or name a vertex
// the geometry lacks.
bool ReadIndices(const SharedMeshData& data, const SubMesh& subMesh, dynamic_array<uint32_t>& out)
{
    const size_t size = data.GetIndexSize();
    // Turns the byte offset into an index position: with 16-bit indices, byte 12 is index 6. An
    // offset that is no multiple of the index size is rejected below, since the division would
    // round it down.
    const size_t first = subMesh.firstByte / size;
    if (subMesh.firstByte % size != 0 || first + size_t(subMesh.indexCount) > data.m_IndexBuffer.size() / size)
        return false;
    out.resize_uninitialized(subMesh.indexCount);
    size_t k = 0;
    bool inside = true;
    const uint32_t vertices = data.GetVertexCount();
    data.ForEachIndex(first, subMesh.indexCount, [&](uint32_t index)
    {
        // One bad index makes the result false for good, but the loop still writes every slot,
        // because the array was resized without initial values.
        inside = inside && index < vertices;
        out[k++] = index;
    });
    return inside;
}

// -1 when the sub-mesh cannot be sampled (quads, points or broken indices).
int64_t CountPrimitives(const SharedMeshData& data, const SubMesh& subMesh, dynamic_array<uint32_t>& indices)
{
    // A sub-mesh without indices is sampled as a chain of edges through the vertices in order: 4
    // vertices give 3 edges. The lower limit of 0 covers geometry with no vertices, which would
    // otherwise give -1 and read as a failure.
    if (subMesh.indexCount == 0)
        return std::max<int64_t>(int64_t(data.GetVertexCount()) - 1, 0);
    if (subMesh.topology == kPrimitiveQuads || subMesh.topology >= kPrimitivePoints || subMesh.topology < 0)
        return -1;
    if (!ReadIndices(data, subMesh, indices))
        return -1;
    const size_t n = indices.size();
    switch (subMesh.topology)
    {
    // Leftover indices are dropped: 7 indices give 2 triangles, the same number the filling loop
    // in BuildSamplingTables reaches.
    case kPrimitiveTriangles: return int64_t(n / 3);
    case kPrimitiveTriangleStrip:
    {
        int64_t count = 0;
        // Triangles with a repeated corner join strips and have no area, so they are not counted.
        // The indices 0 1 2 2 3 4 give 2 triangles out of 4 windows. BuildSamplingTables must skip
        // exactly the same ones.
        for (size_t i = 0; i + 2 < n; ++i)
            count += indices[i] != indices[i + 1] && indices[i] != indices[i + 2] && indices[i + 1] != indices[i + 2];
        return count;
    }
    case kPrimitiveLines: return int64_t(n / 2);
    default:
    {
        int64_t count = 0;
        for (size_t i = 0; i + 1 < n; ++i)
            count += indices[i] != indices[i + 1];
        return count;
    }
    }
}

ColorRGBA32 ToColour32(const ColorRGBAf& c)
{
    // Adding 0.5 rounds to the nearest step, so 0.5 becomes 128. The clamp keeps bright colours
    // above 1 from overflowing the byte.
    auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    return ColorRGBA32(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

const ColorRGBA32 kWhite(255, 255, 255, 255);
} // namespace

ShapeModule::~ShapeModule()
{
    // Geometry and pose still held from an emission are given back, and the node leaves the mesh's
    // user list, which would otherwise point into a destroyed module.
    ReleaseAfterEmission();
    UnlinkMeshUser();
}

void ShapeModule::ClampMaterialIndex(const Mesh& mesh)
{
    // A mesh with 3 sub-meshes turns index 5 into 2. The inner max keeps the upper limit at 0 for
    // a mesh without sub-meshes, since std::clamp needs its limits in order.
    meshMaterialIndex = std::clamp(meshMaterialIndex, int32_t(0), std::max(mesh.GetSubMeshCount() - 1, 0));
}

// Entries and buckets have to go together, because a bucket names an entry by its position.
void ShapeModule::ClearTables()
{
    m_Entries.resize_uninitialized(0);
    m_Buckets.resize_uninitialized(0);
    m_SubMeshColors.resize_uninitialized(0);
    m_TotalWeight = 0.0f;
}

void ShapeModule::AwakeFromLoad()
{
    // The pointers resolved before loading may not match the loaded references, and PrepareSource
    // does not overwrite them for every type, so they are dropped first.
    m_ResolvedMesh = nullptr;
    m_ResolvedSprite = nullptr;
    m_SourceBounds = AABB::zero;
    m_BuiltSelection = CurrentSelection();
    PrepareSource();
}

bool ShapeModule::EmitsFromRenderer() const
{
    return enabled && (type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer || type == kShapeSpriteRenderer);
}

// Follows the one reference the type selects and gives null for types without a renderer, as well
// as for a renderer without a game object. Unlike EmitsFromRenderer it does not look at the
// enabled flag.
Transform* ShapeModule::GetRendererTransform() const
{
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer)
        renderer = static_cast<MeshRenderer*>(meshRenderer);
    else if (type == kShapeSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(skinnedMeshRenderer);
    else if (type == kShapeSpriteRenderer)
        renderer = static_cast<SpriteRenderer*>(spriteRenderer);
    GameObject* gameObject = renderer != nullptr ? renderer->GetGameObjectPtr() : nullptr;
    return gameObject != nullptr ? gameObject->GetTransformPtr() : nullptr;
}

// Resolves the source the type names, checks that a mesh can be read, links the module to it and
// rebuilds the tables. Callers clear both resolved pointers first: the sprite cases assign just
// when they find a sprite, and a leftover mesh would win over a sprite in BuildSamplingTables.
void ShapeModule::PrepareSource()
{
    switch (type)
    {
    case kShapeMesh:
        m_ResolvedMesh = mesh;
        m_SourceBounds = m_ResolvedMesh != nullptr ? m_ResolvedMesh->GetLocalAABB() : AABB::zero;
        break;
    case kShapeMeshRenderer:
    case kShapeSkinnedMeshRenderer:
    {
        Renderer* renderer = nullptr;
        if (type == kShapeMeshRenderer)
        {
            MeshRenderer* r = meshRenderer;
            m_ResolvedMesh = r != nullptr ? r->GetCachedMesh() : nullptr;
            renderer = r;
        }
        else
        {
            SkinnedMeshRenderer* r = skinnedMeshRenderer;
            m_ResolvedMesh = r != nullptr ? r->GetMesh() : nullptr;
            renderer = r;
        }
        // Set before the query, so a missing renderer leaves an empty box instead of the previous
        // source's.
        m_SourceBounds = AABB::zero;
        if (renderer != nullptr)
            renderer->GetLocalAABB(m_SourceBounds);
        break;
    }
    case kShapeSprite:
        if (Sprite* found = sprite)
            m_ResolvedSprite = found;
        break;
    case kShapeSpriteRenderer:
        if (SpriteRenderer* r = spriteRenderer)
            if (Sprite* found = r->GetSprite())
                m_ResolvedSprite = found;
        break;
    default: break;
    }
    if (m_ResolvedMesh != nullptr)
    {
        if (KeepsDataOnCPU(*m_ResolvedMesh))
        {
            // The node can sit in one list at a time, so it leaves the former mesh's list before
            // it joins the new one.
            m_MeshUser.RemoveFromList();
            m_ResolvedMesh->AddObjectUserAtFront(m_MeshUser);
            ClampMaterialIndex(*m_ResolvedMesh);
        }
        else
        {
            WarningStringObject(Format("Mesh %s requires Read/Write Enabled to be set in the importer to work on "
                                       "the particle system shape module",
                                       m_ResolvedMesh->GetName())
                                    .c_str(),
                                kInstanceIDNone);
            // With the reference emptied, later preparations find no mesh and do not repeat the
            // warning.
            if (type == kShapeMesh)
                mesh.SetInstanceID(kInstanceIDNone);
            else if (type == kShapeMeshRenderer)
                meshRenderer.SetInstanceID(kInstanceIDNone);
            else
                skinnedMeshRenderer.SetInstanceID(kInstanceIDNone);
            m_ResolvedMesh = nullptr;
            m_SourceBounds = AABB::zero;
        }
    }
    BuildSamplingTables();
}

// Works in two passes over one acquired copy of the geometry: the first counts and checks the
// primitives, the second fills an array of exactly that size. Once acquired, the data must be
// released on each way out.
void ShapeModule::BuildSamplingTables()
{
    SharedMeshData* data = m_ResolvedMesh != nullptr   ? m_ResolvedMesh->AcquireSharedMeshData()
                           : m_ResolvedSprite != nullptr ? m_ResolvedSprite->GetRenderData().AcquireSharedData()
                                                         : nullptr;
    if (data == nullptr)
    {
        ClearTables();
        return;
    }
    const VertexData& vertices = data->m_VertexData;
    const ChannelInfo& channel = vertices.GetChannel(kVertexChannelPosition);
    const uint32_t vertexCount = data->GetVertexCount();
    // PositionAt copies three floats as they lie in memory, so another format or fewer components
    // cannot be sampled.
    const bool positions = vertices.HasChannel(kVertexChannelPosition) && channel.format == kVertexFormatFloat32 &&
                           channel.GetDimension() >= 3;
    const size_t subMeshes = data->m_SubMeshes.size();
    // Both sides are widened to a signed type, so the comparison does not mix signed and unsigned
    // values.
    auto used = [&](size_t i) { return !useMeshMaterialIndex || int64_t(i) == int64_t(meshMaterialIndex); };
    // Dropping both sources as well as the tables means RetainGeometry holds nothing afterwards,
    // so no emission gets geometry without tables for it.
    auto giveUp = [&]()
    {
        data->Release();
        ClearTables();
        m_ResolvedMesh = nullptr;
        m_ResolvedSprite = nullptr;
    };
    // Geometry without vertices may lack positions, because none is read: ReadIndices rejects any
    // index into it, and the edge chain is empty.
    if (!positions && vertexCount > 0)
        return giveUp();
    dynamic_array<int64_t> counts(kMemTempAlloc);
    counts.resize_initialized(subMeshes, 0);
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    int64_t total = 0;
    for (size_t i = 0; i < subMeshes; ++i)
    {
        if (!used(i))
            continue;
        counts[i] = CountPrimitives(*data, data->m_SubMeshes[i], indices);
        if (counts[i] < 0)
            return giveUp();
        total += counts[i];
    }
    // The entries start uninitialized, so the second pass has to write as many as were counted. A
    // change to what counts as a primitive must be made in CountPrimitives and in the loops below
    // alike.
    m_Entries.resize_uninitialized(size_t(total));
    m_TotalWeight = 0.0f;
    m_PrimitiveKind = 0;
    const VertexChannelPointer pos = vertexCount > 0 ? vertices.GetChannelPointer(kVertexChannelPosition)
                                                     : VertexChannelPointer{nullptr, 0};
    size_t e = 0;
    // Numbers the sub-meshes in use, not those of the mesh. With sub-mesh 2 selected, its entries
    // get colour index 0 and the colour table has one element.
    uint32_t k = 0;
    auto edge = [&](uint32_t a, uint32_t b)
    {
        // An edge weighs its length, so longer edges receive proportionally more particles in a
        // weighted pick.
        const float w = Magnitude(PositionAt(pos, b) - PositionAt(pos, a));
        m_Entries[e++] = {w, {a, b, b}, k};
        m_TotalWeight += w;
        m_PrimitiveKind = 2;
    };
    auto triangle = [&](uint32_t a, uint32_t b, uint32_t c)
    {
        const Vector3f p0 = PositionAt(pos, a);
        // Half the length of the cross product is the triangle's area: legs of 3 and 4 at a right
        // angle give 0.5 × 12 = 6.
        const float w = 0.5f * Magnitude(Cross(PositionAt(pos, b) - p0, PositionAt(pos, c) - p0));
        m_Entries[e++] = {w, {a, b, c}, k};
        m_TotalWeight += w;
        m_PrimitiveKind = 3;
    };
    for (size_t i = 0; i < subMeshes; ++i)
    {
        if (!used(i))
            continue;
        const SubMesh& subMesh = data->m_SubMeshes[i];
        if (subMesh.indexCount == 0)
            for (uint32_t j = 1; j < vertexCount; ++j)
                edge(j - 1, j);
        else
        {
            // The result needs no second check, since the counting pass has read the same indices
            // from the same data and gave up on a failure.
            ReadIndices(*data, subMesh, indices);
            const size_t n = indices.size();
            switch (subMesh.topology)
            {
            case kPrimitiveTriangles:
                for (size_t j = 0; j + 2 < n; j += 3)
                    triangle(indices[j], indices[j + 1], indices[j + 2]);
                break;
            case kPrimitiveTriangleStrip:
                for (size_t j = 0; j + 2 < n; ++j)
                {
                    const uint32_t a = indices[j], b = indices[j + 1], c = indices[j + 2];
                    if (a == b || a == c || b == c)
                        continue;
                    // Neighbouring triangles of a strip alternate in winding, so the odd ones swap
                    // two corners to face the same way. The strip 0 1 2 3 gives (0, 1, 2) and (2,
                    // 1, 3). The position in the strip decides, so skipped triangles still count
                    // towards odd and even.
                    if (j & 1)
                        triangle(b, a, c);
                    else
                        triangle(a, b, c);
                }
                break;
            case kPrimitiveLines:
                for (size_t j = 0; j + 1 < n; j += 2)
                    edge(indices[j], indices[j + 1]);
                break;
            default:
                for (size_t j = 0; j + 1 < n; ++j)
                    if (indices[j] != indices[j + 1])
                        edge(indices[j], indices[j + 1]);
                break;
            }
        }
        // Advances even when the sub-mesh added no entry, which keeps the numbering in step with
        // BuildSubMeshColors.
        ++k;
    }
    m_SubMeshColors.resize_uninitialized(k);
    // White is final for sprites and for switched-off mesh colours. In the remaining case the
    // table stays unfilled until RetainGeometry calls BuildSubMeshColors.
    if (!useMeshColors || m_ResolvedMesh == nullptr)
        for (ColorRGBA32& c : m_SubMeshColors)
            c = kWhite;
    m_Buckets.resize_uninitialized(0);
    if (placementMode != 0 && !m_Entries.empty())
    {
        // At most 50 buckets split the total weight evenly. Weights 1, 3, 4, 2 give 4 buckets at
        // 0, 2.5, 5 and 7.5, which start at entries 0, 1, 2 and 2 with 0, 1, 4 and 4 of weight
        // before them.
        const size_t N = std::min<size_t>(m_Entries.size(), 50);
        m_Buckets.resize_uninitialized(N);
        const float step = m_TotalWeight / float(N);
        size_t J = 0;
        float C = 0.0f;
        for (size_t b = 0; b < N; ++b)
        {
            const float target = step * float(b);
            // The targets rise, so the scan goes on from the last bucket and passes over the
            // entries once. The test on J ends it when the weights run out; with a total weight of
            // zero, the buckets name the position after the last entry.
            while (J < m_Entries.size() && C + m_Entries[J].weight <= target)
                C += m_Entries[J++].weight;
            m_Buckets[b] = {C, uint32_t(J)};
        }
    }
    data->Release();
}

// Runs each time a mesh is retained, not just when the tables are built, so a changed material
// colour shows without a rebuild. A material's _Color comes before its _TintColor, and white
// stands in when there is no renderer, material or such property.
void ShapeModule::BuildSubMeshColors()
{
    if (!useMeshColors || m_SubMeshColors.empty() || m_ResolvedMesh == nullptr)
        return;
    static const int32_t colourId = GetPropertyID("_Color");
    static const int32_t tintId = GetPropertyID("_TintColor");
    Renderer* renderer = nullptr;
    if (type == kShapeMeshRenderer)
        renderer = static_cast<MeshRenderer*>(meshRenderer);
    else if (type == kShapeSkinnedMeshRenderer)
        renderer = static_cast<SkinnedMeshRenderer*>(skinnedMeshRenderer);
    size_t k = 0;
    const int subMeshes = m_ResolvedMesh->GetSubMeshCount();
    for (int j = 0; j < subMeshes && k < m_SubMeshColors.size(); ++j)
    {
        // Must select the same sub-meshes as BuildSamplingTables, or the colours would shift
        // against the entries' colour indices.
        if (useMeshMaterialIndex && j != meshMaterialIndex)
            continue;
        ColorRGBA32 colour = kWhite;
        if (renderer != nullptr && j < renderer->GetMaterialCount())
        {
            PPtr<Material> reference;
            reference.SetInstanceID(renderer->GetMaterial(j));
            if (Material* material = reference)
            {
                if (material->HasProperty(colourId))
                    colour = ToColour32(material->GetColor(colourId));
                else if (material->HasProperty(tintId))
                    colour = ToColour32(material->GetColor(tintId));
            }
        }
        m_SubMeshColors[k++] = colour;
    }
}

// Compares the settings and the references, not the contents of the geometry. ForgetMesh relies on
// this: a null resolved mesh no longer equals the one referenced, so the source is resolved again.
bool ShapeModule::SourceStillValid() const
{
    if (!(CurrentSelection() == m_BuiltSelection))
        return false;
    switch (type)
    {
    case kShapeMeshRenderer:
    {
        const MeshRenderer* r = meshRenderer;
        // A renderer that has no mesh matches a null resolved mesh, so its empty tables are kept.
        // An empty mesh or sprite reference, in contrast, is resolved anew at each preparation.
        return r != nullptr && r->GetCachedMesh() == m_ResolvedMesh;
    }
    case kShapeSkinnedMeshRenderer:
    {
        SkinnedMeshRenderer* r = skinnedMeshRenderer;
        return r != nullptr && r->GetMesh() == m_ResolvedMesh;
    }
    case kShapeMesh: return m_ResolvedMesh != nullptr && static_cast<Mesh*>(mesh) == m_ResolvedMesh;
    case kShapeSprite: return m_ResolvedSprite != nullptr && static_cast<Sprite*>(sprite) == m_ResolvedSprite;
    case kShapeSpriteRenderer:
    {
        const SpriteRenderer* r = spriteRenderer;
        return r != nullptr && m_ResolvedSprite != nullptr && r->GetSprite() == m_ResolvedSprite;
    }
    default: return false;
    }
}

// Overwrites m_Retained without releasing it, so it may be called just while that is null, as
// PrepareForEmission ensures.
void ShapeModule::RetainGeometry()
{
    if (m_ResolvedMesh != nullptr)
    {
        m_Retained = m_ResolvedMesh->AcquireSharedMeshData();
        BuildSubMeshColors();
    }
    else if (m_ResolvedSprite != nullptr)
        m_Retained = m_ResolvedSprite->GetRenderData().AcquireSharedData();
}

void ShapeModule::PrepareForEmission(InstanceID system)
{
    // A second call before ReleaseAfterEmission keeps the geometry already held and takes no
    // further reference, but still looks at the texture.
    if (IsMeshSourceType(type) && m_Retained == nullptr)
    {
        if (!SourceStillValid())
        {
            m_ResolvedMesh = nullptr;
            m_ResolvedSprite = nullptr;
            m_SourceBounds = AABB::zero;
            m_BuiltSelection = CurrentSelection();
            PrepareSource();
        }
        RetainGeometry();
        if (type == kShapeSkinnedMeshRenderer && m_SkinnedPose == nullptr && m_Retained != nullptr)
            if (SkinnedMeshRenderer* r = skinnedMeshRenderer)
                if (SkinMeshJob* pose = r->PrepareSkinMeshJob(false))
                {
                    // The matrices may come from an animator's job: they are read by the emission jobs.
                    CompleteFence(pose->skinMatricesFence);
                    m_SkinnedPose = pose;
                }
        // Placement mode 0 builds no weighted buckets, so a total weight of zero is reported for
        // the other modes alone.
        if (m_TotalWeight == 0.0f && placementMode != 0)
            WarningStringObject("Particle System is trying to spawn on a mesh with zero surface area", system);
    }

    const InstanceID id = texture.GetInstanceID();
    if (m_TextureResolved && id == m_ResolvedTexture)
        return;
    // Marked as done before the checks below, so a texture that cannot be read is reported once
    // and not at every emission. SetTexture and Reset clear the mark.
    m_TextureResolved = true;
    m_ResolvedTexture = id;
    // The old pixels go before the first early return, or a texture that fails a check would leave
    // its predecessor's pixels in use.
    m_TexturePixels.clear();
    m_TextureWidth = m_TextureHeight = 0;
    const Texture2D* source = texture;
    if (source == nullptr)
        return;
    if (!source->IsReadable())
    {
        ErrorStringObject("Ensure Read/Write is enabled on the Particle System's Texture.", id);
        return;
    }
    // The table is sized by the pixels the texture holds: a stored texture whose size its data does not match
    // keeps its stored size but no pixels.
    const SharedTextureData* pixels = source->GetSharedTextureData();
    if (pixels == nullptr || !pixels->HasData())
        return;
    const int32_t width = pixels->GetWidth(), height = pixels->GetHeight();
    if (width <= 0 || height <= 0)
        return;
    m_TexturePixels.resize_uninitialized(size_t(width) * size_t(height));
    // A table that could not be filled stays empty, so the sampler never reads it.
    if (!source->GetPixels32(0, m_TexturePixels.data(), int64_t(m_TexturePixels.size())))
    {
        m_TexturePixels.clear();
        return;
    }
    // The size is stored after the copy has succeeded, so it stays 0 × 0 whenever the pixel table
    // is empty.
    m_TextureWidth = width;
    m_TextureHeight = height;
}

// Setting the pointers to null makes a repeated call harmless and lets the next PrepareForEmission
// retain geometry again. Jobs that read the geometry or the pose have to be finished by then.
void ShapeModule::ReleaseAfterEmission()
{
    if (m_Retained != nullptr)
    {
        m_Retained->Release();
        m_Retained = nullptr;
    }
    if (m_SkinnedPose != nullptr)
    {
        SkinMeshJob::Release(m_SkinnedPose);
        m_SkinnedPose = nullptr;
    }
}
