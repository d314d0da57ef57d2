#pragma once
// Sliced and tiled sprite meshes: the sprite stretched to a renderer's size with its 9-slice border kept at
// its natural size, the centre and edges stretched (sliced) or repeated (tiled, continuous or adaptive).
// PrepareTilingMesh lays out the cells and sizes the mesh on the main thread; the job that
// ScheduleTilingJob starts writes positions, texture coordinates and indices.

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class SharedMeshData;
class Sprite;

// What auto-tiling colliders follow: the sprite's border and size in units, the renderer's size and mode.
struct SpriteTilingProperty
{
    Vector4f border = Vector4f(0, 0, 0, 0);
    Vector2f pivot = Vector2f(0, 0);
    Vector2f oldSize = Vector2f(0, 0);
    Vector2f newSize = Vector2f(0, 0);
    int32_t drawMode = 0;
    bool adaptiveTiling = false;
    float adaptiveTilingThreshold = 0.0f;

    // Exact on the sizes, border, pivot, mode and adaptive flag; the threshold within 1e-6.
    static bool Differs(const SpriteTilingProperty& a, const SpriteTilingProperty& b);
};

struct SpriteTilingSection
{
    // row * 3 + column; row 0 bottom, column 0 left.
    int32_t cellIndex = 0;
    // Inside the sprite, units from the rectangle's bottom-left corner.
    Vector2f sourceOffset = Vector2f(0, 0);
    Vector2f sourceSize = Vector2f(0, 0);
    // Bottom-left corner in the renderer's local space, and the size as drawn.
    Vector2f position = Vector2f(0, 0);
    Vector2f drawnSize = Vector2f(0, 0);
};

struct SpriteTilingData
{
    // One counted reference while a fill is pending.
    SharedMeshData* mesh = nullptr;
    SpriteTilingSection sections[9];
    // uMin, vMin, uMax, vMax.
    float outerUV[4] = {0, 0, 0, 0};
    Vector2f spriteSize = Vector2f(0, 0);
    float adaptiveThreshold = 0.0f;
    int32_t drawMode = 0;
    int32_t sectionCount = 0;
    bool adaptive = false;
};

namespace SpriteTiling
{
enum DrawMode : int32_t
{
    kDrawModeSimple = 0,
    kDrawModeSliced = 1,
    kDrawModeTiled = 2,
};

// Takes one reference on `mesh`: kept in `data` when true (a fill job must run), dropped when false (the
// fallback quad is already written).
bool PrepareTilingMesh(SharedMeshData* mesh, const Vector2f& size, int32_t drawMode, bool adaptive,
                       const Sprite& sprite, SpriteTilingData& data, float threshold);
bool ScheduleTilingJob(JobFence& fence, int32_t drawMode, SpriteTilingData& data);
void ComputeSliceSections(const float border[4], const Vector2f& origin, const Vector2f& size,
                          const Vector2f& spriteSize, SpriteTilingSection* sections, int32_t& count);
void CountTilingGeometry(float threshold, int32_t drawMode, bool adaptive, const SpriteTilingSection* sections,
                         int32_t count, uint32_t& indexCount, uint32_t& vertexCount);
void FillTilingGeometry(const SpriteTilingData& data);
// How a section is covered: sliced one tile of the drawn size; tiled continuous drawn / source tiles
// (fractional) of the source size; tiled adaptive a whole number of tiles of drawn / count.
void ComputeTileLayout(const SpriteTilingSection& section, int32_t drawMode, bool adaptive, float threshold,
                       float& countX, float& countY, Vector2f& tile);
} // namespace SpriteTiling
