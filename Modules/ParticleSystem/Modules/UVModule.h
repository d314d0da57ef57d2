#pragma once
// Texture-sheet animation: at render time every particle gets its normalised frame, a value in [0, 1) placing it
// in the whole sheet of tiles (or the sprite list), which the renderer multiplies by the frame count. The frame
// follows the particle's age through a curve, its speed through a range, or a frame rate; it runs over the whole
// grid, one row of it, or the sprite list. Every combination of time source, layout and curve forms has its own
// kernel, so the per-particle loop tests no setting.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/TextureIDs.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class Object;
class ParticleBuffer;
class ParticleSystemRenderer;
class Texture;

struct SpriteData
{
    PPtr<Object> sprite;

    static const char* GetTypeString() { return "SpriteData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(sprite, "sprite"); }
};

// One frame of the sprite list: its texture rectangle in 0..1, its pivot offset from the centre and its size
// relative to the first usable sprite's width.
struct SpriteFrameRecord
{
    float uvMin[2];
    float uvMax[2];
    float pivotOffset[2];
    float sizeScale[2];
};

// What a sprite gives the sprite list: its texture rectangle in texels before the downscale, the downscale, its
// texture (null when it has none) and its pivot.
struct SpriteFrameSource
{
    float x, y, width, height;
    float downscaleMultiplier;
    const Texture* texture;
    Vector2f pivot;
};

class UVModule : public ParticleSystemModule
{
public:
    enum UVMode : int32_t
    {
        kModeGrid = 0,
        kModeSprites = 1,
    };
    enum UVTimeMode : int32_t
    {
        kTimeLifetime = 0,
        kTimeSpeed = 1,
        kTimeFrameRate = 2,
    };
    enum UVAnimationType : int32_t
    {
        kWholeSheet = 0,
        kSingleRow = 1,
    };
    enum UVRowMode : int32_t
    {
        kRowFixed = 0,
        kRowRandom = 1,
        kRowFromMesh = 2,
    };
    static constexpr uint32_t kFrameOverTimeSalt = 0x13740583u;
    static constexpr uint32_t kStartFrameSalt = 0x56B3DBB0u;
    static constexpr uint32_t kRowSalt = 0xAF502044u;
    static constexpr uint32_t kMeshIndexSalt = 0xBC524E5Fu;

    explicit UVModule(MemLabelId label);
    void Reset() override;
    void CheckConsistency() { rowIndex = std::clamp(rowIndex, 0, std::max(tilesY - 1, 0)); }

    // The normalised frame of every particle of the buffer into frames (room for the count rounded up to whole
    // groups of four, all written). meshCount is the number of meshes the renderer draws with, 0 for billboards.
    void UpdateFrames(const ParticleBuffer& buffer, float* frames, int meshCount) const;
    void UpdateFramesLifetime(const ParticleBuffer& buffer, float* frames, int meshCount) const;
    void UpdateFramesSpeed(const ParticleBuffer& buffer, float* frames, int meshCount) const;
    void UpdateFramesFrameRate(const ParticleBuffer& buffer, float* frames, int meshCount) const;

    // Rebuilds the sprite list's frame records from the resolved entries of sprites (null for an entry that is
    // not a usable sprite) and answers the texture the renderer binds (0 for none).
    TextureID BuildSpriteFrames(const SpriteFrameSource* const* sources, size_t count);
    const dynamic_array<SpriteFrameRecord>& GetSpriteFrames() const { return m_SpriteFrames; }

    // (tilesX, tilesY) while enabled, else (1, 1).
    std::pair<int, int> GetTileCount() const { return enabled ? std::make_pair(tilesX, tilesY) : std::make_pair(1, 1); }
    // The largest size scale of the sprite frames after the first, at least 1 (the bounds' size margin).
    float GetLargestSpriteSizeScale() const;

    // Brings the scalars of a frame curve into [0, 0.9999] and rebuilds its fast form.
    static void ClampCurve(MinMaxCurve& curve);

    static const char* GetTypeString() { return "UVModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t mode;
    int32_t timeMode;
    float fps;
    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    Vector2f speedRange;
    int32_t tilesX;
    int32_t tilesY;
    int32_t animationType;
    int32_t rowIndex;
    float cycles;
    int32_t uvChannelMask;
    int32_t rowMode;
    dynamic_array<SpriteData> sprites;
    float flipU;
    float flipV;

private:
    dynamic_array<SpriteFrameRecord> m_SpriteFrames;
};

// The mesh indices deciding the rows of the particles first to first + 3: a particle's own index clamped to the
// mesh count, or for -1 (and without stored indices) one drawn from its seed.
void GetMeshIndices4(int meshCount, const ParticleBuffer& buffer, size_t first, int out[4]);

template <class TransferFunction> void UVModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TransferEnabled(transfer);
    transfer.Transfer(mode, "mode");
    mode = mode > 0 ? kModeSprites : kModeGrid;
    transfer.Transfer(timeMode, "timeMode");
    timeMode = std::clamp(timeMode, int32_t(kTimeLifetime), int32_t(kTimeFrameRate));
    transfer.Transfer(fps, "fps");
    // Not a number reads as the slowest rate.
    fps = fps >= 0.0001f ? std::min(fps, 100000.0f) : 0.0001f;
    transfer.Transfer(frameOverTime, "frameOverTime");
    ClampCurve(frameOverTime);
    transfer.Transfer(startFrame, "startFrame");
    ClampCurve(startFrame);
    transfer.Transfer(speedRange, "speedRange");
    speedRange.x = speedRange.x > 0.0f ? speedRange.x : 0.0f;
    speedRange.y = speedRange.y > 0.0f ? speedRange.y : 0.0f;
    transfer.Transfer(tilesX, "tilesX");
    tilesX = std::max(tilesX, 1);
    transfer.Transfer(tilesY, "tilesY");
    tilesY = std::max(tilesY, 1);
    transfer.Transfer(animationType, "animationType");
    animationType = animationType > 0 ? kSingleRow : kWholeSheet;
    transfer.Transfer(rowIndex, "rowIndex");
    transfer.Transfer(cycles, "cycles");
    cycles = cycles >= 1.0f ? cycles : 1.0f;
    transfer.Transfer(uvChannelMask, "uvChannelMask");
    transfer.Transfer(rowMode, "rowMode");
    rowMode = std::clamp(rowMode, int32_t(kRowFixed), int32_t(kRowFromMesh));
    transfer.Transfer(sprites, "sprites");
    transfer.Align();
    transfer.Transfer(flipU, "flipU");
    transfer.Transfer(flipV, "flipV");
    if (transfer.IsReading() && transfer.IsVersionAtMost(1))
    {
        // Older data chose between a random row and the fixed one.
        bool randomRow = true;
        transfer.Transfer(randomRow, "randomRow");
        rowMode = randomRow ? kRowRandom : kRowFixed;
    }
}
