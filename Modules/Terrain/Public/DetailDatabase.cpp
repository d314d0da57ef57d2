/*
 * Gives detail prototypes their geometry, from a game object's mesh or a fixed grass quad, packs
 * their textures into one atlas and moves their uvs into atlas space. The atlas comes about in two
 * ways: SetDetailPrototypesDirty may pack it from the preload list without an instance ID, and the
 * next UpdateDetailPrototypes then adopts and uploads it; otherwise UpdateDetailPrototypes packs
 * it itself. m_AtlasID tells these states apart, so it has to change together with m_AtlasTexture.
 * Prototype i, texture i and rectangle i belong together throughout. Two separate checks drop
 * stored patches and layers that do not match the layout or the prototype list.
 */
#include "Modules/Terrain/Public/DetailDatabase.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Geometry/TextureAtlas.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr uint32_t kDetailAtlasHideFlags = 61;
constexpr int32_t kDetailAtlasMaximumSize = 2048;

// The atlas is never sampled anisotropically, whatever the quality settings force (taken at its next upload).
// Its textures sit side by side with no gap, so a stretched footprint reads the neighbours; and Mesa's
// software rasteriser walks the whole footprint texel by texel, which for the thin sliver of a grass quad seen
// edge-on covers the atlas over and over for one pixel and stalls the frame for seconds.
void KeepAtlasIsotropic(Texture2D& atlas)
{
    atlas.GetSettings().m_Aniso = 0;
}

// Empties what a failed build may have half filled, since BuildMeshPrototype can return false
// after it has already written vertices and colors.
void ClearGeometry(DetailPrototype& prototype)
{
    // Normals stay: an invalid prototype keeps whatever it had.
    prototype.vertices.clear();
    prototype.uvs.clear();
    prototype.colors.clear();
    prototype.triangles.clear();
}

// The first texture-coordinate channel as two floats a vertex; false when the mesh has none at all.
bool ReadFirstUVs(const Mesh& mesh, dynamic_array<Vector2f>& uvs)
{
    uvs.clear();
    const VertexData& data = mesh.GetVertexData();
    if (!data.HasChannel(kVertexChannelTexCoord0))
        return false;
    const ChannelInfo& info = data.GetChannel(kVertexChannelTexCoord0);
    // A channel that is not at least two 32-bit floats still returns true with uvs empty, so the
    // prototype stays valid and RemapPrototypeUVs has nothing to move for it.
    if (info.format != kVertexFormatFloat32 || info.GetDimension() < 2)
        return true;
    // Vertices may be interleaved, so the copy steps by the channel's stride rather than by the
    // size of a Vector2f.
    const VertexChannelPointer at = data.GetChannelPointer(kVertexChannelTexCoord0);
    uvs.resize_uninitialized(data.GetVertexCount());
    for (uint32_t i = 0; i < data.GetVertexCount(); ++i)
        std::memcpy(&uvs[i], at.data + size_t(i) * at.stride, sizeof(Vector2f));
    return true;
}

// Leaves exactly vertexCount normals whatever the mesh holds: without a usable float channel of
// three components, every vertex gets straight up (0, 1, 0).
void ReadNormals(const Mesh& mesh, dynamic_array<Vector3f>& normals, size_t vertexCount)
{
    const VertexData& data = mesh.GetVertexData();
    const ChannelInfo& info = data.GetChannel(kVertexChannelNormal);
    if (!data.HasChannel(kVertexChannelNormal) || info.format != kVertexFormatFloat32 || info.GetDimension() < 3)
    {
        normals.resize_initialized(vertexCount, Vector3f(0.0f, 1.0f, 0.0f));
        return;
    }
    const VertexChannelPointer at = data.GetChannelPointer(kVertexChannelNormal);
    normals.resize_uninitialized(vertexCount);
    for (size_t i = 0; i < vertexCount; ++i)
        std::memcpy(&normals[i], at.data + i * at.stride, sizeof(Vector3f));
}

// The prototype's geometry from its game object's mesh; its texture from the one material's "_MainTex".
bool BuildMeshPrototype(DetailPrototype& prototype, GameObject& go, Texture2D*& texture)
{
    // Exactly one material is required, because a prototype has a single slot in the texture list
    // and so a single atlas rectangle.
    Renderer* renderer = go.QueryComponent<Renderer>();
    if (renderer == nullptr || renderer->GetMaterialCount() != 1)
        return false;
    PPtr<Material> materialRef;
    materialRef.SetInstanceID(renderer->GetMaterial(0));
    Material* material = materialRef;
    MeshFilter* filter = go.QueryComponent<MeshFilter>();
    Mesh* mesh = filter ? filter->GetSharedMesh() : nullptr;
    if (material == nullptr || mesh == nullptr)
        return false;

    mesh->GetVertices(prototype.vertices);
    if (prototype.vertices.empty())
        return false;
    const size_t count = prototype.vertices.size();
    // Missing vertex colors become opaque white, so the array has one entry for each vertex.
    if (mesh->GetVertexData().HasChannel(kVertexChannelColor))
        mesh->GetColors32(prototype.colors);
    else
        prototype.colors.resize_initialized(count, ColorRGBA32(255, 255, 255, 255));
    ReadNormals(*mesh, prototype.normals, count);
    if (!ReadFirstUVs(*mesh, prototype.uvs))
        return false;
    dynamic_array<uint32_t> indices(kMemTempAlloc);
    mesh->GetAllTriangles(indices);
    if (indices.empty())
        return false;
    prototype.triangles.resize_uninitialized(indices.size());
    for (size_t i = 0; i < indices.size(); ++i)
        prototype.triangles[i] = uint16_t(indices[i]);
    // A null texture here does not fail the build; RefreshPrototypes puts the white texture in its
    // slot.
    texture = object_cast<Texture2D>(material->GetTexture(GetPropertyID("_MainTex")));
    return true;
}

// A unit quad, centred on x = 0 with its roots at y = 0. The uvs cover the whole texture from 0 to
// 1, with v = 0 at the roots, until RemapPrototypeUVs shrinks them into the atlas.
void BuildGrassQuad(DetailPrototype& prototype)
{
    const Vector3f vertices[4] = {Vector3f(-0.5f, 0.0f, 0.0f), Vector3f(-0.5f, 1.0f, 0.0f),
                                  Vector3f(0.5f, 1.0f, 0.0f), Vector3f(0.5f, 0.0f, 0.0f)};
    const Vector2f uvs[4] = {Vector2f(0.0f, 0.0f), Vector2f(0.0f, 1.0f), Vector2f(1.0f, 1.0f),
                             Vector2f(1.0f, 0.0f)};
    // Opaque white at the top, grey with alpha 0 at the roots.
    const ColorRGBA32 colors[4] = {ColorRGBA32(160, 160, 160, 0), ColorRGBA32(255, 255, 255, 255),
                                   ColorRGBA32(255, 255, 255, 255), ColorRGBA32(160, 160, 160, 0)};
    // Two triangles that share the diagonal from vertex 0 (bottom left) to vertex 2 (top right).
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    prototype.vertices.assign(vertices, vertices + 4);
    prototype.uvs.assign(uvs, uvs + 4);
    prototype.colors.assign(colors, colors + 4);
    prototype.triangles.assign(triangles, triangles + 6);
}
} // namespace

DetailDatabase::DetailDatabase(TerrainData* owner, TreeDatabase* trees)
    : m_Owner(owner), m_TreeDatabase(trees), m_Patches(kMemTerrain), m_DetailPrototypes(kMemTerrain),
      m_RandomRotations(kMemTerrain), m_PreloadTextureAtlasData(kMemTerrain), m_PreloadRectangles(kMemGfxThread)
{
}

// Frees the arrays but not the atlas, which is held by a raw pointer; DestroyDetailAtlas has to
// run before this.
DetailDatabase::~DetailDatabase() = default;

// Looks a registered atlas up by ID, so one that was destroyed elsewhere comes back as null
// instead of a dangling pointer. An atlas not yet adopted has no ID and is returned directly.
Texture2D* DetailDatabase::GetAtlasTexture() const
{
    if (m_AtlasID != kInstanceIDNone)
        return static_cast<Texture2D*>(Object::IDToPointer(m_AtlasID));
    return m_AtlasTexture;
}

void DetailDatabase::ForgetDestroyedAtlas()
{
    if (m_AtlasID != kInstanceIDNone && Object::IDToPointer(m_AtlasID) == nullptr)
    {
        m_AtlasTexture = nullptr;
        m_AtlasID = kInstanceIDNone;
    }
}

void DetailDatabase::DestroyDetailAtlas()
{
    // Must come first: a registered atlas that is already gone would otherwise be deleted a second
    // time through the stale pointer.
    ForgetDestroyedAtlas();
    if (m_AtlasTexture == nullptr)
        return;
    if (m_AtlasID != kInstanceIDNone)
        DeleteObjectAndUnregister(m_AtlasTexture);
    else
        Object::DestroyUnregistered(m_AtlasTexture);
    m_AtlasTexture = nullptr;
    m_AtlasID = kInstanceIDNone;
}

void DetailDatabase::SetDetailPrototypesDirty()
{
    // Stays set even when an atlas is packed below, because the main thread still has to build the
    // geometry and adopt that atlas.
    m_PrototypesDirty = true;
    PrepareAtlasFromPreload();
}

void DetailDatabase::UpdateDetailPrototypes()
{
    const size_t count = m_DetailPrototypes.size();
    dynamic_array<Texture2D*> textures(count, nullptr, kMemTempAlloc);
    // Rebuilds the uvs in their source range before any remapping. Remapping uvs that are already
    // in atlas space would shrink them twice.
    RefreshPrototypes(textures.data());

    ForgetDestroyedAtlas();
    if (m_AtlasTexture == nullptr)
    {
        m_AtlasTexture = CreateObjectFromCode<Texture2D>();
        m_AtlasID = m_AtlasTexture->GetInstanceID();
        // Readable: the atlas keeps its CPU copy after each upload.
        m_AtlasTexture->SetIsReadable(true);
        m_AtlasTexture->InitTexture(2, 2, 5, Texture2D::kMipmapFlag, 1, -1, nullptr, kTexDim2D);
        m_AtlasTexture->SetHideFlags(kDetailAtlasHideFlags);
        KeepAtlasIsotropic(*m_AtlasTexture);
        m_AtlasTexture->SetWrapMode(1);
    }
    else if (m_AtlasID == kInstanceIDNone)
    {
        // Packed on the loading thread: adopt it as it is.
        Object::AssignNewInstanceID(m_AtlasTexture);
        // From here on the atlas counts as registered: GetAtlasTexture finds it by ID, and later
        // updates repack into it instead of adopting it.
        m_AtlasID = m_AtlasTexture->GetInstanceID();
        m_AtlasTexture->SetWrapMode(1);
        // The sizes differ when packing failed, which clears the rectangles, or when the preload
        // list was not as long as the prototype list. With 3 rectangles for 4 prototypes, the uvs
        // stay as built.
        if (m_PreloadRectangles.size() == count)
            RemapPrototypeUVs(m_PreloadRectangles.data());
        m_PreloadRectangles.clear();
        m_AtlasTexture->UploadTexture();
        m_PreloadTextureAtlasData.clear();
        m_PrototypesDirty = false;
        return;
    }

    dynamic_array<Rectf> rectangles(count, Rectf(), kMemTempAlloc);
    // When the textures never fit the uvs stay as the prototypes have them.
    if (PackPrototypeTextures(textures.data(), rectangles.data()))
        RemapPrototypeUVs(rectangles.data());
    m_PreloadTextureAtlasData.clear();
    m_PrototypesDirty = false;
}

// The caller's array needs one slot for each prototype. A nonzero usePrototypeMesh needs a game
// object that resolves, zero needs a prototypeTexture; anything else leaves the prototype without
// vertices or triangles.
void DetailDatabase::RefreshPrototypes(Texture2D** textures)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        DetailPrototype& prototype = m_DetailPrototypes[i];
        textures[i] = nullptr;
        GameObject* go = prototype.prototype;
        bool valid = false;
        if (go != nullptr && prototype.usePrototypeMesh != 0)
            valid = BuildMeshPrototype(prototype, *go, textures[i]);
        else if (prototype.usePrototypeMesh == 0)
        {
            if (Texture2D* grass = prototype.prototypeTexture)
            {
                BuildGrassQuad(prototype);
                textures[i] = grass;
                valid = true;
            }
        }
        if (!valid)
        {
            ClearGeometry(prototype);
            textures[i] = nullptr;
        }
    }
    // Filling the empty slots keeps the list free of nulls and its indices aligned with the
    // prototypes.
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
        if (textures[i] == nullptr)
            textures[i] = GetWhiteTexture();
}

bool DetailDatabase::PackPrototypeTextures(Texture2D** textures, Rectf* rectangles)
{
    return PackTextures(*m_AtlasTexture, kDetailAtlasMaximumSize, int32_t(m_DetailPrototypes.size()), textures,
                        rectangles, 0, true, false);
}

void DetailDatabase::RemapPrototypeUVs(const Rectf* rectangles)
{
    for (size_t i = 0; i < m_DetailPrototypes.size(); ++i)
    {
        // With x = 0.5 and width = 0.25, u = 0 becomes 0.5 and u = 1 becomes 0.75.
        const Rectf& r = rectangles[i];
        for (Vector2f& uv : m_DetailPrototypes[i].uvs)
            uv = Vector2f(r.x + r.width * uv.x, r.y + r.height * uv.y);
    }
}

void DetailDatabase::PrepareAtlasFromPreload()
{
    if (m_PreloadTextureAtlasData.empty())
        return;
    dynamic_array<Texture2D*> textures(kMemTempAlloc);
    for (const PPtr<Texture2D>& entry : m_PreloadTextureAtlasData)
    {
        Texture2D* texture = entry;
        // The whole list is resolved before the old atlas is touched, so one missing texture
        // leaves everything as it was and UpdateDetailPrototypes does the packing.
        if (texture == nullptr)
            return;
        textures.push_back(texture);
    }
    DestroyDetailAtlas();
    // No instance ID yet: the main thread registers it when it adopts the atlas.
    m_AtlasTexture =
        static_cast<Texture2D*>(TypeOf<Texture2D>()->factory(kMemBaseObject, kCreateObjectFromNonMainThread));
    if (m_AtlasTexture == nullptr)
        return;
    m_AtlasTexture->Reset();
    m_AtlasTexture->SetIsReadable(true);
    m_AtlasTexture->PostRead();
    m_AtlasTexture->SetHideFlags(kDetailAtlasHideFlags);
    KeepAtlasIsotropic(*m_AtlasTexture);
    // Kept until adoption, since the uvs these rectangles apply to are only built by
    // RefreshPrototypes.
    m_PreloadRectangles.resize_initialized(textures.size(), Rectf());
    if (!PackTextures(*m_AtlasTexture, kDetailAtlasMaximumSize, int32_t(textures.size()), textures.data(),
                      m_PreloadRectangles.data(), 0, false, false))
        m_PreloadRectangles.clear();
}

void DetailDatabase::CheckPatchCount()
{
    const uint64_t count = uint64_t(std::max(m_PatchCount, 0));
    // The sign is tested separately because a negative count is clamped to 0 above and would
    // otherwise match an empty patch list. A count of 4 needs 16 patches; squaring in 64 bits
    // cannot overflow.
    if (m_PatchCount >= 0 && count * count == m_Patches.size())
        return;
    ErrorStringObject(Format("Terrain data '%s' has a detail patch count %d that does not match its %zu stored "
                             "patches; its details are removed.",
                             m_Owner ? m_Owner->GetName() : "", m_PatchCount, m_Patches.size())
                          .c_str(),
                      m_Owner ? m_Owner->GetInstanceID() : kInstanceIDNone);
    m_Patches.clear();
    // Zero patches with a count of 0 satisfy the check again.
    m_PatchCount = 0;
}

void DetailDatabase::RemoveInvalidDetailLayers()
{
    const size_t samples = size_t(std::max(m_PatchSamples, 0));
    // numberOfObjects holds one block of this size per layer, in the order of layerIndices: with
    // 32 samples, layer 1 takes bytes 1024 to 2047.
    const size_t layerBytes = samples * samples;
    dynamic_array<int32_t> removed(kMemTempAlloc);
    for (DetailPatch& patch : m_Patches)
    {
        for (size_t layer = 0; layer < patch.layerIndices.size();)
        {
            const int32_t index = patch.layerIndices[layer];
            if (size_t(index) < m_DetailPrototypes.size())
            {
                // Advances only past a kept layer; after an erase the next layer has moved into
                // this position.
                ++layer;
                continue;
            }
            patch.layerIndices.erase(patch.layerIndices.begin() + layer);
            // Both ends are clamped to the stored size, so a patch with too few bytes loses what
            // is there and the erase never runs past the end.
            const size_t from = std::min(layer * layerBytes, patch.numberOfObjects.size());
            const size_t to = std::min(from + layerBytes, patch.numberOfObjects.size());
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + from, patch.numberOfObjects.begin() + to);
            // The same index can turn up in many patches, but is recorded once and so reported
            // once, in ascending order.
            if (std::find(removed.begin(), removed.end(), index) == removed.end())
                removed.push_back(index);
        }
    }
    std::sort(removed.begin(), removed.end());
    const InstanceID owner = m_Owner ? m_Owner->GetInstanceID() : kInstanceIDNone;
    for (int32_t index : removed)
        ErrorStringObject(Format("Detail removed: invalid detail layer %d", index).c_str(), owner);
}
