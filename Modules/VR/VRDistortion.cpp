/*
 * Corrects lens distortion by drawing the eye textures through grids that the plug-in fills. A
 * Prepare function must run before its matching Draw function: it makes the material and meshes,
 * while drawing only uses what it finds in VRDistortionResources. The meshes stay there until the
 * plug-in reports a change or the resources are released. With separate eye textures each eye has
 * its own draw; with a double-wide texture both eye meshes are combined and drawn once.
 */
#include "Modules/VR/VRDistortion.h"

#include "Modules/VR/VRDeviceBlock.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshCombiner.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
constexpr const char* kDistortionShaderName = "Hidden/VR/Internal-VRDistortion";
constexpr uint32_t kMeshHideFlags = 61;
constexpr uint32_t kMaterialHideFlags = 125;
// A 40 by 40 grid has 1600 vertices and 39 * 39 * 6 = 9126 indices.
constexpr int32_t kDefaultGridSize = 40;
// A grid larger than this is no lens mesh: refused before anything is allocated for it.
constexpr int64_t kMaxGridVertices = 1 << 20;

void PrepareMaterial(VRDistortionResources& resources)
{
    Shader* shader = resources.shader;
    if (shader == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        shader = mapper != nullptr ? mapper->FindShader(kDistortionShaderName) : nullptr;
        // A failed search stores null, so the next Prepare call searches again. Until a shader is
        // found there is no material, and the Draw functions return early.
        resources.shader = PPtr<Shader>(shader);
    }
    if (static_cast<Material*>(resources.material) == nullptr)
    {
        Material* material = shader != nullptr ? Material::CreateMaterial(shader, kMaterialHideFlags) : nullptr;
        resources.material = PPtr<Material>(material);
    }
}

void DestroyMesh(PPtr<Mesh>& slot)
{
    if (Mesh* mesh = slot)
        DeleteObjectAndUnregister(mesh);
    // The emptied slot is what makes the next Prepare call build a new mesh.
    slot = PPtr<Mesh>();
}

Mesh* NewDistortionMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (mesh != nullptr)
        mesh->SetHideFlags(kMeshHideFlags);
    return mesh;
}

// Keeps, rebuilds or makes the eye's mesh.
Mesh* PrepareEyeMesh(PPtr<Mesh>& slot, const VRDeviceBlock& block, int32_t eye, bool changed, bool half,
                     float divisor)
{
    // After a change the old mesh goes first; otherwise the test below would find it and return
    // the outdated grid.
    if (changed)
        DestroyMesh(slot);
    Mesh* mesh = slot;
    if (mesh != nullptr)
        return mesh;
    mesh = NewDistortionMesh();
    if (mesh == nullptr)
        return nullptr;
    // The slot is filled before the build and the build's result is not checked. A mesh without a
    // grid is therefore kept, and the plug-in is not asked for it again until it reports a change.
    slot = PPtr<Mesh>(mesh);
    VRDistortion::BuildDistortionMesh(block, eye, *mesh, half, divisor);
    return mesh;
}

// Without the callback the distortion counts as constant, and each mesh is built once.
bool DistortionChanged(const VRDeviceBlock& block)
{
    return block.distortionChanged != nullptr && block.distortionChanged();
}

// Draws the texture through the mesh over the active target with the full-screen orthographic matrix.
void DrawThroughMesh(Material& material, int32_t mainTex, Texture* texture, Mesh* mesh)
{
    // A grid the plug-in could not give stays empty and draws nothing.
    if (texture == nullptr || mesh == nullptr || mesh->GetVertexCount() == 0)
        return;
    material.SetTexture(mainTex, texture);
    material.SetTextureScaleAndOffset(mainTex, Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    const int32_t channels = material.SetPass(0);
    // A negative result means there is no pass to draw with. The texture is still taken off the
    // material below.
    if (channels >= 0)
    {
        GfxDevice& device = GetGfxDevice();
        // The vertices lie at z = 0, within the -1 to 100 depth range given here.
        LoadFullScreenOrthoMatrix(device, -1.0f, 100.0f);
        DrawUtil::DrawMesh(uint32_t(channels), *mesh, Matrix4x4f::identity, -1, 0);
    }
    // The material outlives the draw, so it must not go on referring to the caller's eye texture.
    material.SetTexture(mainTex, nullptr);
}
} // namespace

namespace VRDistortion
{
int32_t GridColumns(const VRDeviceBlock& block)
{
    // Only zero selects the default. A negative count passes through and is refused by
    // BuildDistortionMesh.
    return block.distortionMeshColumns == 0 ? kDefaultGridSize : block.distortionMeshColumns;
}

int32_t GridRows(const VRDeviceBlock& block)
{
    return block.distortionMeshRows == 0 ? kDefaultGridSize : block.distortionMeshRows;
}

int64_t GridIndexCount(int32_t columns, int32_t rows)
{
    // Each grid cell takes two triangles, six indices. Example: 3 columns by 2 rows have 2 cells,
    // and (18 - 6) * 1 = 12.
    return (6 * int64_t(columns) - 6) * (int64_t(rows) - 1);
}

bool BuildDistortionMesh(const VRDeviceBlock& block, int32_t eye, Mesh& mesh, bool half, float divisor)
{
    mesh.SetName("DistortMesh");
    const int32_t columns = GridColumns(block), rows = GridRows(block);
    const int64_t vertexCount = int64_t(columns) * int64_t(rows);
    const int64_t indexCount = GridIndexCount(columns, rows);
    // Both sizes need their own test, since -40 by -40 would give a harmless-looking product of
    // 1600. A grid of 1024 by 1024 is exactly at the limit and passes. A refusal leaves the mesh's
    // geometry as it was.
    if (block.distortionMesh == nullptr || columns < 2 || rows < 2 || vertexCount > kMaxGridVertices ||
        divisor == 0.0f)
        return false;
    const size_t n = size_t(vertexCount);
    dynamic_array<float> positions(kMemTempAlloc), coordinates(kMemTempAlloc);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    // The arrays are zeroed because the plug-in may leave entries unwritten. An index left at 0
    // names the first vertex, and a triangle of three such indices covers no area. The plug-in
    // gets only columns and rows, so it must keep to the sizes derived from them.
    positions.resize_initialized(2 * n, 0.0f);
    coordinates.resize_initialized(2 * n, 0.0f);
    indices.resize_initialized(size_t(indexCount), 0);
    block.distortionMesh(eye, columns, rows, positions.data(), coordinates.data(), indices.data());

    dynamic_array<Vector3f> vertices(kMemTempAlloc);
    dynamic_array<float> uv(kMemTempAlloc);
    vertices.resize_uninitialized(n);
    uv.resize_uninitialized(2 * n);
    // Each eye's x is halved and the right eye moves to the right half: x = 0.5 becomes 0.25 for
    // eye 0 and 0.75 for eye 1. The y value is unchanged.
    const double positionOffset = eye == 1 ? 0.5 : 0.0;
    // In a double-wide texture each eye samples its own half. With divisor 2, u = 1 becomes 0.5
    // for the left eye and 1.0 for the right; with separate textures u stays as given.
    const float uOffset = half && eye == 1 ? 0.5f : 0.0f;
    for (size_t i = 0; i < n; ++i)
    {
        vertices[i] = Vector3f(float(double(positions[2 * i]) * 0.5 + positionOffset), positions[2 * i + 1], 0.0f);
        uv[2 * i] = uOffset + coordinates[2 * i] / divisor;
        uv[2 * i + 1] = coordinates[2 * i + 1];
    }
    mesh.Clear(false);
    // The index format has to be chosen before the indices are set. A grid of 256 by 256 has 65536
    // vertices and takes 32-bit indices; 65535 vertices still use 16-bit ones. The vertices also
    // come first, because SetIndices checks against them.
    mesh.SetIndexFormat(n > 0xFFFFu ? kMeshIndexFormat32 : kMeshIndexFormat16);
    mesh.SetVertices(vertices.data(), uint32_t(n));
    mesh.SetUVs(0, uv.data(), 2, uint32_t(n));
    mesh.SetSubMeshCount(1, false);
    // The mesh refuses indices past its vertices (a negative one reads as past them).
    if (!mesh.SetIndices(indices.data(), uint32_t(indices.size()), 0, kPrimitiveTriangles))
        return false;
    mesh.RecalculateBounds();
    mesh.UploadMeshData(false);
    return true;
}

void PrepareSeparate(VRDistortionResources& resources, const VRDeviceBlock& block)
{
    PrepareMaterial(resources);
    // The plug-in is asked once per call and the answer serves both eyes, so one cannot be rebuilt
    // while the other keeps an old grid.
    const bool changed = DistortionChanged(block);
    for (int32_t eye = 0; eye < 2; ++eye)
        PrepareEyeMesh(resources.eyeMeshes[eye], block, eye, changed, false, 1.0f);
}

void DrawSeparate(VRDistortionResources& resources, Texture* left, Texture* right, RenderTexture* target)
{
    Material* material = resources.material;
    if (material == nullptr || !HasGfxDevice())
        return;
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    // The target is bound once for both draws. The meshes already lie in separate halves, so no
    // viewport change is needed; a null eye texture skips just that eye.
    RenderTexture::SetActive(target, 0, -1, 0);
    DrawThroughMesh(*material, kMainTex, left, resources.eyeMeshes[0]);
    DrawThroughMesh(*material, kMainTex, right, resources.eyeMeshes[1]);
}

void PrepareDoubleWide(VRDistortionResources& resources, const VRDeviceBlock& block)
{
    PrepareMaterial(resources);
    const bool changed = DistortionChanged(block);
    if (changed)
        DestroyMesh(resources.combinedMesh);
    dynamic_array<CombineInstance> instances(kMemTempAlloc);
    for (int32_t eye = 0; eye < 2; ++eye)
    {
        Mesh* mesh = PrepareEyeMesh(resources.eyeMeshes[eye], block, eye, changed, true, 2.0f);
        // An eye whose mesh could not be created is left out, and the other is still combined.
        if (mesh == nullptr)
            continue;
        CombineInstance instance;
        instance.mesh = mesh;
        instances.push_back(instance);
    }
    Mesh* combined = resources.combinedMesh;
    if (combined == nullptr)
    {
        combined = NewDistortionMesh();
        resources.combinedMesh = PPtr<Mesh>(combined);
    }
    if (combined != nullptr)
    {
        // The eye meshes already carry their half-screen positions and texture halves, so they are
        // joined as they are. Two 40 by 40 grids give 3200 vertices.
        CombineMeshes(instances, *combined, true, false);
        combined->UploadMeshData(false);
    }
}

void DrawDoubleWide(VRDistortionResources& resources, Texture* texture)
{
    Material* material = resources.material;
    if (material == nullptr || !HasGfxDevice())
        return;
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    RenderTexture::SetActive(nullptr, 0, -1, 0);
    DrawThroughMesh(*material, kMainTex, texture, resources.combinedMesh);
}

// The material and meshes were created here and are deleted. The shader came from the script
// mapper, so only the reference is dropped. All slots end up empty, so a second call finds nothing
// to delete and a later Prepare starts afresh.
void ReleaseDistortionResources(VRDistortionResources& resources)
{
    if (Material* material = resources.material)
        DeleteObjectAndUnregister(material);
    resources.material = PPtr<Material>();
    resources.shader = PPtr<Shader>();
    for (PPtr<Mesh>& mesh : resources.eyeMeshes)
        DestroyMesh(mesh);
    DestroyMesh(resources.combinedMesh);
}
} // namespace VRDistortion
