#pragma once
// The terrain sample's scene ("Assets/Scenes/Terrain.zorva"): a perspective camera and a directional light over
// the sample hill (a terrain of 128 x 30 x 128 with grass below and rock on its top, trees round its foot), which
// carries a terrain collider, a directional wind zone, a tree of its own before the hill that sways in the wind
// (a Tree with a tree wind asset), and a red sphere with a rigid body and a sphere collider dropped onto the hill's top. The sphere's
// probe script (Sample.TerrainProbe) logs where the sphere comes to rest, once. Grass grows in two areas of the
// hill, one near enough to be drawn.
//
// Everything is written into the scene's own file. The numbers below place it; the player tests read them.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class SampleSkeleton;
class Shader;

namespace terrain_sample_scene
{
constexpr const char* kSceneName = "Terrain";
constexpr float kFieldOfView = 60.0f;
// Before the hill, above its foot, looking along +z and down at its top.
constexpr float kCameraPosition[3] = {64.0f, 30.0f, -20.0f};
constexpr float kCameraPitchDegrees = 15.0f;
constexpr float kBackground[3] = {0.45f, 0.6f, 0.85f};
// The sphere falls from above the hill's top, the middle of the terrain.
constexpr float kSphereStart[3] = {64.0f, 25.0f, 64.0f};
constexpr float kSphereRadius = 0.5f;
constexpr float kSphereColor[3] = {0.85f, 0.1f, 0.1f};
// "Unlit-Color.shader" in the built-in resources.
constexpr int64_t kFlatShaderFileID = 7005;
// "Nature-SoftOcclusionBark.shader": the trees' trunks and crowns.
constexpr int64_t kTreeShaderFileID = 8923;
// Trees planted round the hill's foot, from an inactive prefab of the scene.
constexpr int kTreeCount = 300;
constexpr const char* kTreePrefabName = "Terrain_TreePrefab";
// "SpeedTreeSampleWind.shader": the standalone tree that sways in the wind, on the hill's near slope.
constexpr int64_t kWindTreeShaderFileID = 8925;
constexpr const char* kWindTreeName = "Terrain_WindTree";
constexpr float kWindTreePosition[3] = {72.0f, 0.0f, 46.0f};
constexpr float kWindTreeScale[3] = {3.0f, 6.0f, 3.0f};
// LOD-group trees of an inactive prefab: the sample tree's mesh in their own colours (the wind tree's shader)
// while a group of their size covers a tenth of the view's height, then a billboard of one colour
// ("Billboard.shader"). A tall one stands on the near side of the hill's top (its mesh at LOD biases from 1 to
// 2), smaller ones in a row on its far side (billboards).
constexpr int64_t kBillboardShaderFileID = 7630;
// The detail shaders of the three detail modes, in mode order.
constexpr int64_t kDetailShaderFileIDs[3] = {8930, 8931, 8932};
constexpr const char* kLODTreePrefabName = "Terrain_LODTreePrefab";
constexpr float kLODTreeMeshHeight = 0.1f;
constexpr uint8_t kLODTreeTrunkColor[3] = {120, 60, 140};
constexpr uint8_t kLODTreeCrownColor[3] = {210, 160, 30};
constexpr uint8_t kLODTreeBillboardColor[3] = {230, 90, 170};
constexpr int kLODTreeCount = 9;
// Normalised (u, v), width and height scale of LOD tree i: the first near, the rest far.
struct LODTreePlace
{
    float u, v, width, height;
};
inline LODTreePlace GetLODTreePlace(int i)
{
    if (i == 0)
        return LODTreePlace{0.42f, 0.3f, 4.0f, 10.0f};
    return LODTreePlace{0.29f + 0.022f * float(i - 1), 0.7f, 2.5f, 5.0f};
}
// Grass: one detail prototype of a flat-colour texture in detail cells of one unit (16 patches of 8 cells a side),
// four to a cell, in two areas of cells [x0, x1) x [z0, z1): one on the hill's near slope between the tree ring
// and the rock, within the terrain's detail distance, and one beyond the hill's top, past it.
constexpr float kDetailDistance = 70.0f;
constexpr int kDetailPatchCount = 16;
constexpr int kDetailPatchSamples = 8;
constexpr int kGrassPerCell = 4;
constexpr uint8_t kGrassColor[3] = {180, 230, 40};
struct GrassArea
{
    int x0, z0, x1, z1;
};
constexpr GrassArea kNearGrass = {56, 28, 72, 40};
constexpr GrassArea kFarGrass = {56, 68, 72, 80};
// The probe's line once the sphere has stood still for a second of fixed steps: its position, four decimals.
constexpr const char* kRestLine = "TerrainProbe: the sphere rests at ";
constexpr const char* kTerrainName = "Terrain_Hill";
constexpr const char* kSphereName = "Terrain_Sphere";
} // namespace terrain_sample_scene

// The built-in shaders the terrain's trees, the wind tree and the LOD trees' billboards are drawn with, set before
// the scene is made (none: no trees, no wind tree, no LOD trees); the detail shaders likewise (none: no grass).
void SetTerrainSampleTreeShaders(Shader* trees, Shader* windTree, Shader* billboard);
void SetTerrainSampleDetailShaders(Shader* billboard, Shader* meshLit, Shader* meshGrass);

// The scene's objects (the camera's game object first); false with `error` when the probe script or the flat
// shader is missing. `skeletons` is unused, as the sample scenes' makers share one form.
bool MakeTerrainSampleScene(const std::string& content, Shader* flatShader,
                            const std::vector<std::pair<int64_t, Object*>>& scripts, SampleSkeleton& skeletons,
                            std::vector<Object*>& objects, std::vector<Object*>& made, std::string& error);
