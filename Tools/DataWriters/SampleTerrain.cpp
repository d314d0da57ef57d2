/*
 * Builds a small terrain from a formula instead of stored assets, along with a tree mesh and a
 * repeatable planting of trees. HillHeight is the one source of shape: the height samples come
 * from it, and so does the alphamap's choice of layer, which keeps colour and ground in step.
 * Planting reads the finished heightmap, so it comes after MakeSampleTerrain. The objects are
 * handed out as raw pointers, and the terrain's own set goes back through DestroySampleTerrain.
 */
#include "Tools/DataWriters/SampleTerrain.h"

#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

#include <cmath>
#include <vector>

namespace sample_terrain
{
namespace
{
constexpr int kRGBA32 = 4;

// The pixels must fill the square, size * size of them, since the count passed on comes from the
// vector and not from the size.
Texture2D* FlatTexture(int size, const std::vector<ColorRGBA32>& pixels, const char* name)
{
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    texture->SetName(name);
    texture->InitTexture(size, size, kRGBA32, 0);
    texture->SetPixels32(0, pixels.data(), static_cast<int64_t>(pixels.size()));
    texture->Apply(false, false);
    return texture;
}
} // namespace

float HillHeight(float u, float v)
{
    const float r = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
    // The middle has r = 0, so s = 1 and the height is 0.4; at r = 0.25 the cosine is 0, s = 0.5
    // and the height 0.25. The clamp holds everything beyond r = 0.5 at 0.1; without it the cosine
    // would rise again towards the corners.
    const float s = 0.5f * (1.0f + std::cos(3.14159265f * std::fmin(1.0f, 2.0f * r)));
    return 0.1f + 0.3f * s;
}

int16_t HillSample(int x, int z)
{
    // Dividing by the last index puts the edge samples exactly at 0 and 1, and sample 64 at 0.5.
    // The top is then 0.4 * 32766, rounded to 13106, and a corner 3277.
    const float u = x / float(kResolution - 1), v = z / float(kResolution - 1);
    return static_cast<int16_t>(std::lround(HillHeight(u, v) * 32766.0f));
}

SampleTerrain MakeSampleTerrain()
{
    SampleTerrain terrain;
    terrain.data = TerrainData::CreateFromCode();
    terrain.data->SetName("Sample Terrain");
    Heightmap& heightmap = terrain.data->GetHeightmap();
    heightmap.SetResolution(kResolution);
    heightmap.SetScale(kScale);
    for (int z = 0; z < kResolution; ++z)
        for (int x = 0; x < kResolution; ++x)
            heightmap.SetRawHeight(x, z, HillSample(x, z));
    // The patches are derived from the raw heights, so this has to follow the loop that sets them.
    heightmap.RecomputePatches(0, 0, kResolution, kResolution, false);
    // The kit's height field was cooked from the heights before these.
    heightmap.RebuildPhysicsHeightField();

    const char* const names[2] = {"Grass", "Rock"};
    for (int i = 0; i < 2; ++i)
    {
        terrain.layerTextures[i] = FlatTexture(4, std::vector<ColorRGBA32>(16, kLayerColors[i]), names[i]);
        terrain.layers[i] = CreateObjectFromCode<TerrainLayer>();
        terrain.layers[i]->SetName(names[i]);
        terrain.layers[i]->m_DiffuseTexture = terrain.layerTextures[i];
        // One tile over the whole terrain: a flat colour shows nothing of its tiling, and a tiny texture
        // repeated many times over a distant slope costs the software rasteriser dearly.
        terrain.layers[i]->m_TileSize = Vector2f(kScale.x * (kResolution - 1), kScale.z * (kResolution - 1));
        // The order of these pushes matters: the alphamap's red channel weighs the first layer and
        // green the second.
        terrain.data->GetSplatDatabase().GetTerrainLayers().push_back(terrain.layers[i]);
    }

    std::vector<ColorRGBA32> weights(kAlphamapResolution * kAlphamapResolution);
    for (int z = 0; z < kAlphamapResolution; ++z)
        for (int x = 0; x < kAlphamapResolution; ++x)
        {
            const float u = x / float(kAlphamapResolution - 1), v = z / float(kAlphamapResolution - 1);
            // A height above 0.3 needs s above 2/3, which holds within about 0.196 of the middle.
            // The edge is hard: each texel gives its full weight to one layer.
            const bool top = HillHeight(u, v) > kTopHeight;
            weights[z * kAlphamapResolution + x] = top ? ColorRGBA32(0, 255, 0, 0) : ColorRGBA32(255, 0, 0, 0);
        }
    terrain.alphamap = FlatTexture(kAlphamapResolution, weights, "SplatAlpha 0");
    terrain.data->GetSplatDatabase().GetAlphaTextures().push_back(terrain.alphamap);
    terrain.data->GetSplatDatabase().SetAlphamapResolution(kAlphamapResolution);
    return terrain;
}

void DestroySampleTerrain(SampleTerrain& terrain)
{
    Object* objects[] = {terrain.data, terrain.layers[0], terrain.layers[1], terrain.layerTextures[0],
                         terrain.layerTextures[1], terrain.alphamap};
    // Null entries are skipped and the struct is cleared afterwards, so a second call does
    // nothing. A mesh from MakeSampleTreeMesh is not covered and stays with its caller.
    for (Object* object : objects)
        if (object)
            DestroyObjectHighLevel(object);
    terrain = SampleTerrain();
}
Mesh* MakeSampleTreeMesh()
{
    Mesh* mesh = CreateObjectFromCode<Mesh>();
    mesh->SetName("Terrain_TreeMesh");
    // Per part: a quad across x and one across z, from bottom to top at the half width given.
    std::vector<Vector3f> vertices;
    std::vector<uint32_t> parts[2];
    // The crown starts at 0.35, a little below the trunk's top at 0.4, so that no gap shows
    // between them.
    const float bottoms[2] = {0.0f, kTreeTrunkTop - 0.05f}, tops[2] = {kTreeTrunkTop, 1.0f},
                halves[2] = {0.08f, 0.5f};
    for (int part = 0; part < 2; ++part)
        for (int axis = 0; axis < 2; ++axis)
        {
            const uint32_t first = uint32_t(vertices.size());
            const float h = halves[part];
            const Vector3f across = axis == 0 ? Vector3f(h, 0.0f, 0.0f) : Vector3f(0.0f, 0.0f, h);
            vertices.push_back(Vector3f(0.0f, bottoms[part], 0.0f) - across);
            vertices.push_back(Vector3f(0.0f, bottoms[part], 0.0f) + across);
            vertices.push_back(Vector3f(0.0f, tops[part], 0.0f) + across);
            vertices.push_back(Vector3f(0.0f, tops[part], 0.0f) - across);
            // Corners run bottom minus, bottom plus, top plus, top minus. Both triangles wind the
            // same way, so the quad has one facing. The second quad starts at vertex 4 and gives
            // 4, 6, 5 and 4, 7, 6.
            for (uint32_t corner : {0u, 2u, 1u, 0u, 3u, 2u})
                parts[part].push_back(first + corner);
        }
    mesh->SetVertices(vertices.data(), uint32_t(vertices.size()));
    mesh->SetSubMeshCount(2, false);
    for (int part = 0; part < 2; ++part)
        mesh->SetIndices(parts[part].data(), uint32_t(parts[part].size()), part, kPrimitiveTriangles);
    mesh->RecalculateBounds();
    return mesh;
}

TreePlace SampleTreePlace(int i, int count)
{
    // The half step keeps t strictly between 0 and 1 for i in 0..count-1, so the radius stays
    // inside its range and no tree leaves the terrain. With 10 trees the first has t = 0.05 and
    // radius 0.309.
    const float t = (i + 0.5f) / float(count);
    const float radius = 0.3f + 0.18f * t;
    const float angle = float(i) * 2.3999632f;
    // The remainders vary the sizes without a random source: tree 3 has 21 % 11 = 10, so width
    // 3.0, and 15 % 13 = 2, so height about 4.33.
    return TreePlace{0.5f + radius * std::cos(angle), 0.5f + radius * std::sin(angle),
                     2.0f + float((i * 7) % 11) / 10.0f, 4.0f + 2.0f * float((i * 5) % 13) / 12.0f};
}

void PlantSampleTrees(TerrainData& data, int32_t prototype, int count)
{
    const Heightmap& heightmap = data.GetHeightmap();
    const float height = heightmap.GetSize().y;
    dynamic_array<TreeInstance>& trees = data.GetTreeDatabase().GetTreeInstances();
    for (int i = 0; i < count; ++i)
    {
        const TreePlace place = SampleTreePlace(i, count);
        TreeInstance tree;
        // Tree positions are normalised on all three axes, so the ground height is divided by the
        // terrain's full height, which must not be 0. Later changes to the heightmap do not move
        // the trees.
        tree.position = Vector3f(place.u, heightmap.GetInterpolatedHeight(place.u, place.v) / height, place.v);
        tree.widthScale = place.width;
        tree.heightScale = place.height;
        tree.color = ColorRGBA32(255, 255, 255, 255);
        tree.lightmapColor = ColorRGBA32(255, 255, 255, 255);
        tree.index = prototype;
        // Appends to the trees already there, so calling twice plants the same places twice.
        trees.push_back(tree);
    }
}
} // namespace sample_terrain
