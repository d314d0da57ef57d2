/*
 * Holds a sprite's mesh, textures and UV mapping, and takes them from generation or loading to the
 * device. CPU geometry and device buffers are separate reference-counted records that may be
 * shared, so code unshares a record before changing it. Generation writes positions and
 * uvTransform, UpdateUVs derives texture coordinates from them, and UploadGPUBuffers sends the
 * result. The UV and upload flags let the last two return early when nothing has changed, and
 * UpdateUVs has to run first because it requests the upload.
 */
#include "Runtime/2D/Common/SpriteRenderData.h"

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/SpriteUtility.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

namespace
{
namespace sprite_render_data
{
// The stored vertex of data written before sub-meshes existed.
struct SpriteVertex
{
    Vector3f pos = Vector3f(0, 0, 0);
    Vector2f uv = Vector2f(0, 0);

    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(pos, "pos");
        // Only version 1 vertices stored a texture coordinate; for later ones uv stays at zero.
        if (transfer.IsReading() && transfer.IsVersionAtMost(1))
            transfer.Transfer(uv, "uv");
    }
};

// Covers all indices from byte 0 with base vertex 0, so the indices address the vertices directly.
SubMesh WholeTriangleSubMesh(uint32_t indexCount, uint32_t vertexCount)
{
    SubMesh subMesh;
    subMesh.firstByte = 0;
    subMesh.indexCount = indexCount;
    subMesh.topology = kPrimitiveTriangles;
    subMesh.baseVertex = 0;
    subMesh.firstVertex = 0;
    subMesh.vertexCount = vertexCount;
    return subMesh;
}
} // namespace sprite_render_data
} // namespace

using namespace sprite_render_data;

template <class TransferFunction> void SecondarySpriteTexture::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(texture, "texture");
    transfer.Transfer(name, "name");
    transfer.Align();
}

SpriteRenderData::SpriteRenderData()
    : secondaryTextures(kMemSprites), m_SharedData(SharedMeshData::Create(kMemSprites)),
      m_GPUBuffers(MeshBuffers::Create(kMemSprites))
{
}

SpriteRenderData::~SpriteRenderData()
{
    Release();
}

// The caller owns the added reference and must release it. The data must exist, which is no longer
// so after Release().
SharedMeshData* SpriteRenderData::AcquireSharedData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

// While the caller holds the returned reference the count is at least 2, so another UnshareData in
// that time would move this object to a fresh copy and leave the caller writing to the old one.
SharedMeshData* SpriteRenderData::GetWritableSharedData()
{
    UnshareData();
    return AcquireSharedData();
}

// Copy on write: a count of 1 means this object is the sole holder and may write in place.
void SpriteRenderData::UnshareData()
{
    if (m_SharedData == nullptr)
    {
        m_SharedData = SharedMeshData::Create(kMemSprites);
        return;
    }
    if (m_SharedData->GetRefCount() == 1)
        return;
    // Copied before the reference is dropped, while the source is certain to be alive.
    SharedMeshData* copy = SharedMeshData::Create(m_SharedData->GetMemoryLabel(), *m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

void SpriteRenderData::UnshareGPUBuffers()
{
    if (m_GPUBuffers == nullptr)
    {
        m_GPUBuffers = MeshBuffers::Create(kMemVertexData);
        return;
    }
    if (m_GPUBuffers->GetRefCount() == 1)
        return;
    // The old buffers stay with whoever still holds the old record.
    m_GPUBuffers->Release();
    // Unlike the CPU data, the new record starts empty, so the buffers have to be uploaded again
    // before drawing.
    m_GPUBuffers = MeshBuffers::Create(kMemVertexData);
}

// Builds a quad centred on the rectangle and shifted by `offset`, in units of `p` pixels; `p` must
// not be zero.
void SpriteRenderData::GenerateFullRectMesh(const Rectf& rect, const Vector2f& offset, float p)
{
    const Vector2f h(rect.width * 0.5f, rect.height * 0.5f);
    // Maps a position back to pixels as position * p + centre. For a 100 x 50 rectangle at the
    // origin with no offset and p = 100, the left edge is at -0.5, and -0.5 * 100 + 50 = 0.
    uvTransform = Vector4f(p, rect.x + h.x + offset.x, p, rect.y + h.y + offset.y);
    UnshareData();
    SharedMeshData* data = AcquireSharedData();
    ResizeSpriteGeometryVertices(*data, 4);
    ResizeSpriteGeometryIndices(*data, 6);
    const Vector2f corners[4] = {Vector2f(-h.x, h.y), Vector2f(h.x, h.y), Vector2f(-h.x, -h.y), Vector2f(h.x, -h.y)};
    const VertexChannelPointer positions = data->m_VertexData.GetChannelPointer(kVertexChannelPosition);
    const VertexChannelPointer uvs = data->m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
    for (int i = 0; i < 4; ++i)
    {
        const Vector3f position((corners[i].x - offset.x) / p, (corners[i].y - offset.y) / p, 0.0f);
        std::memcpy(positions.data + i * positions.stride, &position, sizeof(position));
        // Only a placeholder: UpdateUVs computes the real coordinates once the texture is
        // available.
        const Vector2f zero(0, 0);
        std::memcpy(uvs.data + i * uvs.stride, &zero, sizeof(zero));
    }
    // Corners run top left, top right, bottom left, bottom right. The two triangles share the
    // diagonal 1-2 and wind the same way.
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    std::memcpy(data->m_IndexBuffer.data(), indices, sizeof(indices));
    data->m_SubMeshes.push_back(WholeTriangleSubMesh(6, 4));
    data->Release();
    SetDirty();
}

// Lets the outline generator write the mesh, bounds and uvTransform, and falls back to the full
// rectangle if no triangles result.
void SpriteRenderData::GenerateTightMesh(const Rectf& rect, const Vector2f& offset, uint32_t extrude, Rectf& bounds,
                                         bool keepFractional, const Polygon2DPaths* customOutline, float p,
                                         float detail)
{
    UnshareData();
    SharedMeshData* data = AcquireSharedData();
    // The generator takes a mutable outline, so it works on a copy and the caller's stays
    // unchanged.
    Polygon2DPaths custom(kMemTempAlloc);
    if (customOutline != nullptr)
        custom = *customOutline;
    GenerateSpriteOutline(texture, rect, offset, 0, true, int32_t(extrude), 1, keepFractional, p, detail,
                          customOutline != nullptr ? &custom : nullptr, data, &bounds, &uvTransform);
    const bool noTriangles = data->m_IndexBuffer.size() / 2 == 0;
    // Cleared so that the rectangle's sub-mesh becomes the first, the one that checking and
    // drawing read.
    if (noTriangles)
        data->m_SubMeshes.clear();
    // Released before the fallback, whose UnshareData would otherwise see a second holder and copy
    // the mesh.
    data->Release();
    if (noTriangles)
        GenerateFullRectMesh(rect, offset, p);
    SetDirty();
}

// Prefers the texture already in memory and loads it by instance ID only when the reference is set
// but not resolved.
Texture2D* SpriteRenderData::GetTexture() const
{
    if (Texture2D* loaded = texture.Dereference())
        return loaded;
    if (texture.IsNull())
        return nullptr;
    return object_cast<Texture2D>(LoadObjectByInstanceID(texture.GetInstanceID()));
}

void SpriteRenderData::UpdateUVs(const Vector2f& pivot, const Rectf& spriteRect)
{
    if (!m_NeedsUVRefresh)
        return;
    Texture2D* source = GetTexture();
    // Returns with the refresh flag still set, so a texture that becomes available later is picked
    // up by the next call.
    if (source == nullptr || (settingsRaw & kSettingKeepUVs) != 0)
        return;
    UnshareData();
    SharedMeshData* data = AcquireSharedData();
    const VertexData& vertices = data->m_VertexData;
    const VertexChannelPointer uvs = vertices.GetChannelPointer(kVertexChannelTexCoord0);
    const VertexChannelPointer positions = vertices.GetChannelPointer(kVertexChannelPosition);
    // The generator gets raw pointers and strides, so geometry in other formats is left as it is.
    if (uvs.data != nullptr && positions.data != nullptr && HasSpriteChannelFormats(vertices))
        GenerateSpriteUVs(uvs.data, uvs.data + size_t(uvs.stride) * vertices.GetVertexCount(), uvs.stride,
                          positions.data, positions.stride, *source, pivot, spriteRect, uvTransform, textureRect,
                          textureRectOffset, downscaleMultiplier, GetPackingRotation());
    data->Release();
    m_NeedsUVRefresh = false;
    m_NeedsUpload = true;
}

void SpriteRenderData::UploadGPUBuffers()
{
    if (!m_NeedsUpload)
        return;
    // Unsharing comes before deleting, so that buffers still used by another holder of the record
    // survive.
    UnshareGPUBuffers();
    DeleteSpriteMeshBuffers(*m_GPUBuffers);
    SharedMeshData* data = AcquireSharedData();
    UploadSpriteMeshBuffers(*data, *m_GPUBuffers);
    data->Release();
    m_NeedsUpload = false;
}

void SpriteRenderData::InvalidateGPUBuffers()
{
    UnshareGPUBuffers();
    DeleteSpriteMeshBuffers(*m_GPUBuffers);
    SetDirty();
}

// Clearing both pointers allows a second call, such as the destructor's after an explicit one.
void SpriteRenderData::Release()
{
    if (m_GPUBuffers != nullptr)
    {
        DeleteSpriteMeshBuffers(*m_GPUBuffers);
        m_GPUBuffers->Release();
        m_GPUBuffers = nullptr;
    }
    if (m_SharedData != nullptr)
    {
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
}

// Reads and writes the stored fields in a fixed order and converts two older layouts on reading:
// separate vertex and index arrays, and skin weights kept outside the vertex data.
template <class TransferFunction> void SpriteRenderData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(texture, "texture");
    transfer.Transfer(alphaTexture, "alphaTexture");
    transfer.Transfer(secondaryTextures, "secondaryTextures");
    // Reference remapping is concerned only with object references, all of which have been visited
    // by now.
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
        return;
    else
    {
        const bool reading = transfer.IsReading();
        // Reading overwrites the geometry and needs a copy of its own; writing can use shared data
        // as it is.
        if (reading || m_SharedData == nullptr)
            UnshareData();
        SharedMeshData& shared = *m_SharedData;
        const bool hasSubMeshes = HasStoredMember(transfer, "m_SubMeshes");
        transfer.Transfer(shared.m_SubMeshes, "m_SubMeshes");
        // The version alone does not decide: old data that already has sub-meshes takes the newer
        // branch.
        if (reading && transfer.IsVersionAtMost(1) && !hasSubMeshes)
        {
            dynamic_array<SpriteVertex> vertices(kMemTempAlloc);
            dynamic_array<uint16_t> indices(kMemTempAlloc);
            transfer.Transfer(vertices, "vertices");
            transfer.Transfer(indices, "indices");
            if (!vertices.empty() && !indices.empty())
            {
                ResizeSpriteGeometryIndices(shared, uint32_t(indices.size()));
                std::memcpy(shared.m_IndexBuffer.data(), indices.data(), indices.size() * 2);
                ResizeSpriteGeometryVertices(shared, uint32_t(vertices.size()));
                // Fetched after the resize, which sets the layout these pointers describe.
                const VertexChannelPointer positions = shared.m_VertexData.GetChannelPointer(kVertexChannelPosition);
                const VertexChannelPointer uvs = shared.m_VertexData.GetChannelPointer(kVertexChannelTexCoord0);
                for (size_t i = 0; i < vertices.size(); ++i)
                {
                    std::memcpy(positions.data + i * positions.stride, &vertices[i].pos, 12);
                    std::memcpy(uvs.data + i * uvs.stride, &vertices[i].uv, 8);
                }
                // The old layout had no sub-meshes, so exactly one is made to span everything.
                shared.m_SubMeshes.clear();
                shared.m_SubMeshes.push_back(WholeTriangleSubMesh(uint32_t(indices.size()), uint32_t(vertices.size())));
            }
        }
        else
        {
            transfer.Transfer(shared.m_IndexBuffer, "m_IndexBuffer");
            transfer.Transfer(shared.m_VertexData, "m_VertexData");
            transfer.Transfer(shared.m_BindPose, "m_Bindpose");
            transfer.Align();
            if (reading)
            {
                // Sprites hold 16-bit indices; an odd byte count leaves a half index that nothing reads.
                shared.m_IndexFormat = kMeshIndexFormat16;
                if (transfer.IsVersionAtMost(2))
                {
                    dynamic_array<BoneWeights4> skin(kMemTempAlloc);
                    transfer.Transfer(skin, "m_SourceSkin");
                    // Skin is moved into the vertex channels only if there is one record per
                    // vertex; a partial array could not be matched up.
                    if (!skin.empty() && skin.size() == shared.GetVertexCount())
                        SetSpriteChannelData(shared, kVertexChannelBlendWeights, skin.data(), skin.size());
                }
            }
        }
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(atlasRectOffset, "atlasRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
        transfer.Transfer(downscaleMultiplier, "downscaleMultiplier");
    }
}

// The template body lives in this source file, so each transfer type that other files use has to
// be instantiated here to link.
template void SpriteRenderData::Transfer(FastBinaryWrite&);
template void SpriteRenderData::Transfer(FastBinaryRead&);
template void SpriteRenderData::Transfer(ReferenceRemapTransfer&);
template void SpriteRenderData::Transfer(TypeTreeBuilder&);
template void SpriteRenderData::Transfer(SafeBinaryRead&);
