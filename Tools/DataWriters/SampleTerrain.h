#pragma once
// The sample terrain: 129 x 129 heights of a gentle hill of known formula, two terrain layers of flat
// colours, and an alphamap that puts the second layer on the hill's top. Used by the terrain tests and the
// player data's terrain scene.

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"

#include <cstdint>

class Mesh;
class TerrainData;
class TerrainLayer;
class Texture2D;

namespace sample_terrain
{
constexpr int kResolution = 129;
constexpr int kAlphamapResolution = 64;
// One sample step of 1 along x and z, 30 of height at normalised height 1.
const Vector3f kScale(1.0f, 30.0f, 1.0f);
// The layers' colours: grass below, rock on top.
constexpr ColorRGBA32 kLayerColors[2] = {ColorRGBA32(60, 140, 50, 255), ColorRGBA32(150, 140, 130, 255)};
// Above this normalised height the alphamap picks the second layer.
constexpr float kTopHeight = 0.3f;

// Normalised height (0..1) of the hill at (u, v) in 0..1: a raised cosine of radius 0.5 around the
// middle, 0.1 at the rim and 0.4 at the top.
float HillHeight(float u, float v);
// The stored sample at (x, z).
int16_t HillSample(int x, int z);

struct SampleTerrain
{
    TerrainData* data = nullptr;
    TerrainLayer* layers[2] = {nullptr, nullptr};
    Texture2D* layerTextures[2] = {nullptr, nullptr};
    Texture2D* alphamap = nullptr;
};

// Objects made from code, the data referring to the layers and the alphamap.
SampleTerrain MakeSampleTerrain();

// The sample tree: a trunk and a crown, each two crossed upright quads (so that it reads from every side), one
// unit wide at the crown and one high, standing on its origin; sub-mesh 0 the trunk, 1 the crown.
constexpr float kTreeTrunkTop = 0.4f;
constexpr ColorRGBA32 kTreeTrunkColor = ColorRGBA32(110, 70, 30, 255);
constexpr ColorRGBA32 kTreeCrownColor = ColorRGBA32(30, 110, 40, 255);
Mesh* MakeSampleTreeMesh();
// Where tree i of `count` stands (normalised u, v) and its width and height scales: a golden-angle spiral
// between radius 0.3 and 0.48 round the middle, off the hill's top.
struct TreePlace
{
    float u, v, width, height;
};
TreePlace SampleTreePlace(int i, int count);
// Plants `count` trees of the prototype at deterministic places off the hill's top (a spiral ring round its foot),
// each on the ground, 2 to 3 wide and 4 to 6 high.
void PlantSampleTrees(TerrainData& data, int32_t prototype, int count);
void DestroySampleTerrain(SampleTerrain& terrain);
} // namespace sample_terrain
