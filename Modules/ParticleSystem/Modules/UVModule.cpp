/*
 * Computes a texture-sheet position for each particle and builds the table of sprite frames.
 * UpdateFrames picks a time source, RunFamily turns the settings into template arguments once per
 * call, and FramesKernel then works through the particles in groups of four without testing the
 * settings again. Each position is the fraction of start frame plus factor times time term,
 * stretched over the whole sheet or squeezed into one row. Random choices are derived from the
 * particle's seed and a salt, so they stay the same from update to update. BuildSpriteFrames fills
 * the table that GetLargestSpriteSizeScale reads.
 */
#include "Modules/ParticleSystem/Modules/UVModule.h"

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Runtime/Graphics/Texture.h"

#include <cstring>

namespace
{
// floor as truncation through a 32-bit integer, minus 1 when the truncation lies above the value.
inline float FloorByTruncation(float v)
{
    // Truncation rounds towards zero, so only negative fractions need the correction: 2.7 gives 2,
    // while -0.25 truncates to 0 and becomes -1. The value must fit a 32-bit integer.
    const float truncated = float(int32_t(v));
    return truncated > v ? truncated - 1.0f : truncated;
}

inline float Fraction(float v)
{
    // Negative values wrap upwards too: -0.25 gives 0.75, and a whole number gives 0.
    return v - FloorByTruncation(v);
}

// The three time sources: each gives the term that the cycle factor multiplies.
enum class FrameTime
{
    Lifetime,
    Speed,
    FrameRate,
};

// The four particles' term for the time source: frameOverTime at the normalised age, the clamped speed remap, or
// the age in seconds.
template <FrameTime Time, CurveVariant F>
inline void TimeTerm(const UVModule& module, const ParticleBuffer& buffer, size_t i, float k, float m, float out[4])
{
    if constexpr (Time == FrameTime::Lifetime)
    {
        float t[4] = {}, r[4] = {};
        // Constant forms do not depend on the age and forms without a random range need no draw,
        // so each input is computed only for the variants that use it; otherwise it stays 0.
        if constexpr (F != CurveVariant::Scalar && F != CurveVariant::ScalarPair)
            CurveTimes(buffer.agePercent.data() + i, t);
        if constexpr (F != CurveVariant::Scalar && F != CurveVariant::Poly)
            PropertyRandom(buffer.randomSeed.data() + i, UVModule::kFrameOverTimeSalt, 1, r);
        EvaluateCurveInVariant<F>(module.frameOverTime, t, r, out);
    }
    else if constexpr (Time == FrameTime::Speed)
        SpeedCurveTimes(buffer, i, k, m, out);
    else
    {
        for (int j = 0; j < 4; ++j)
        {
            // Dividing the share of life by the inverse lifetime gives seconds: 50 percent at 0.25
            // is 2 seconds.
            const float inv = buffer.invStartLifetime.data()[i + j];
            // An infinite lifetime has no share of its life to measure: its age is 0.
            const float a = inv != 0.0f ? (buffer.agePercent.data()[i + j] * 0.01f) / inv : 0.0f;
            out[j] = std::max(a, 0.0f);
        }
    }
}

template <CurveVariant S>
inline void StartFrames(const UVModule& module, const ParticleBuffer& buffer, size_t i, float out[4])
{
    // The curve is read at time 0 whatever the age, so a particle keeps one start frame for life.
    const float t[4] = {};
    float r[4] = {};
    if constexpr (S != CurveVariant::Scalar && S != CurveVariant::Poly)
        PropertyRandom(buffer.randomSeed.data() + i, UVModule::kStartFrameSalt, 1, r);
    EvaluateCurveInVariant<S>(module.startFrame, t, r, out);
}

// The rows of one row mode for the group at i.
enum class RowSource
{
    Fixed,
    Random,
    Mesh,
};

struct RowSettings
{
    // The height of one row as a share of the sheet; rows are counted from 0 and multiplied by it
    // to give their start.
    float span;
    float fixedRow;
    float tilesY;
    float inverseMeshCount;
    int meshCount;
};

template <RowSource Row> inline void Rows(const RowSettings& rows, const ParticleBuffer& buffer, size_t i, float out[4])
{
    if constexpr (Row == RowSource::Fixed)
    {
        for (int j = 0; j < 4; ++j)
            out[j] = rows.fixedRow;
    }
    else if constexpr (Row == RowSource::Random)
    {
        float r[4];
        PropertyRandom(buffer.randomSeed.data() + i, UVModule::kRowSalt, 1, r);
        // A draw of exactly 1 would pick the row past the last one.
        for (int j = 0; j < 4; ++j)
            out[j] = std::min(FloorByTruncation(rows.tilesY * r[j]), rows.tilesY - 1.0f);
    }
    else
    {
        // Without meshes there is no index to spread over the rows, so row 0 is used.
        if (rows.meshCount < 1)
        {
            for (int j = 0; j < 4; ++j)
                out[j] = 0.0f;
            return;
        }
        int mesh[4];
        GetMeshIndices4(rows.meshCount, buffer, i, mesh);
        // Spreads the meshes evenly over the rows: with 4 rows and 2 meshes, mesh 1 gives 4 * 0.5,
        // which is row 2.
        for (int j = 0; j < 4; ++j)
            out[j] = FloorByTruncation(rows.tilesY * (float(mesh[j]) * rows.inverseMeshCount));
    }
}

// One kernel: v = S + c * term, the frame frac(v), placed in the whole sheet or in the particle's row.
template <FrameTime Time, CurveVariant F, CurveVariant S, bool SingleRow, RowSource Row>
void FramesKernel(const UVModule& module, const ParticleBuffer& buffer, float* frames, float c, float k, float m,
                  const RowSettings& rows)
{
    const size_t n = buffer.GetCount();
    if constexpr (Time == FrameTime::Lifetime && !SingleRow && F == CurveVariant::Scalar && S == CurveVariant::Scalar)
    {
        // With both curves constant and no rows, nothing differs between particles, so one value
        // fills the array. A start of 0.5 plus 3 cycles of 0.25 is 1.25, which wraps to 0.25.
        const float value = Fraction(module.startFrame.scalar + c * module.frameOverTime.scalar);
        for (size_t i = 0; i < RoundUpToGroup(n); ++i)
            frames[i] = value;
        return;
    }
    // The last group is processed whole even when the count is not a multiple of four. Both the
    // frames array and the particle arrays must therefore extend to the next multiple: 5 particles
    // touch 8 entries.
    for (size_t i = 0; i < n; i += 4)
    {
        float start[4], term[4];
        StartFrames<S>(module, buffer, i, start);
        TimeTerm<Time, F>(module, buffer, i, k, m, term);
        if constexpr (SingleRow)
        {
            float row[4];
            Rows<Row>(rows, buffer, i, row);
            for (int j = 0; j < 4; ++j)
            {
                const float rowStart = row[j] * rows.span;
                const float rowEnd = rowStart + rows.span;
                // Wrapping happens before the row is applied, so the animation stays in its row.
                // Row 1 with a span of 0.5 and a fraction of 0.25 gives 0.5 + 0.25 * 0.5 = 0.625.
                frames[i + j] = rowStart + Fraction(start[j] + c * term[j]) * (rowEnd - rowStart);
            }
        }
        else
        {
            for (int j = 0; j < 4; ++j)
                frames[i + j] = Fraction(start[j] + c * term[j]);
        }
    }
}

// The layout, the row mode and the start-frame form, once per call; the lifetime family also the form of
// frameOverTime (other families fix it, as they do not read it).
template <FrameTime Time>
void RunFamily(const UVModule& module, const ParticleBuffer& buffer, float* frames, int meshCount, float c)
{
    const std::pair<float, float> remap = GetCurveRangeScaleOffset(module.speedRange.x, module.speedRange.y);
    // Sprite mode ignores the row settings, even if a single row is still selected.
    const bool singleRow = module.mode != UVModule::kModeSprites && module.animationType == UVModule::kSingleRow;
    RowSettings rows = {};
    rows.tilesY = float(module.tilesY);
    // Comes to one over the number of rows: a sheet of 4 by 2 tiles gives 1/8 * 4 = 0.5.
    rows.span = (1.0f / (float(module.tilesX) * float(module.tilesY))) * float(module.tilesX);
    // A stored row beyond the sheet falls back to the last one; the inner maximum keeps the upper
    // limit from going below 0.
    rows.fixedRow = float(std::clamp(module.rowIndex, 0, std::max(module.tilesY - 1, 0)));
    rows.meshCount = meshCount;
    rows.inverseMeshCount = meshCount >= 1 ? FastReciprocal(float(meshCount)) : 0.0f;
    const CurveVariant frameForm =
        Time == FrameTime::Lifetime ? ClassifyCurve(module.frameOverTime) : CurveVariant::Scalar;
    DispatchCurveVariant(frameForm,
                         [&](auto f)
                         {
                             DispatchCurveVariant(
                                 ClassifyCurve(module.startFrame),
                                 [&](auto s)
                                 {
                                     // The variants arrive as types, which lets their values be
                                     // used as template arguments inside the lambdas.
                                     constexpr CurveVariant F = decltype(f)::value, S = decltype(s)::value;
                                     if (!singleRow)
                                         FramesKernel<Time, F, S, false, RowSource::Fixed>(
                                             module, buffer, frames, c, remap.first, remap.second, rows);
                                     else if (module.rowMode == UVModule::kRowFixed)
                                         FramesKernel<Time, F, S, true, RowSource::Fixed>(
                                             module, buffer, frames, c, remap.first, remap.second, rows);
                                     else if (module.rowMode == UVModule::kRowRandom)
                                         FramesKernel<Time, F, S, true, RowSource::Random>(
                                             module, buffer, frames, c, remap.first, remap.second, rows);
                                     else
                                         FramesKernel<Time, F, S, true, RowSource::Mesh>(
                                             module, buffer, frames, c, remap.first, remap.second, rows);
                                 });
                         });
}

// The full 32-bit output of the seed's draw for a salt.
inline uint32_t PropertyRandomBits(uint32_t seed, uint32_t salt)
{
    // Unsigned arithmetic wraps, so any seed and salt are valid, and the same pair always gives
    // the same bits.
    const uint32_t s = seed + salt;
    const uint32_t t = s ^ (s << 11);
    const uint32_t w = s * 1790253981u + 1900727103u;
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}
} // namespace

// Gives four consecutive particles their mesh. The draw is reduced by remainder, so 7 with 3
// meshes gives 1. A negative count gives a result of zero or below, and a count of 0 gives 0. The
// negation is done in 64 bits because the lowest 32-bit value has no positive counterpart.
void GetMeshIndices4(int meshCount, const ParticleBuffer& buffer, size_t first, int out[4])
{
    for (int k = 0; k < 4; ++k)
    {
        const uint32_t o = PropertyRandomBits(buffer.randomSeed.data()[first + k], UVModule::kMeshIndexSalt);
        int random = 0;
        if (meshCount > 0)
            random = int(o % uint32_t(meshCount));
        else if (meshCount < 0)
            random = -int(o % uint32_t(-int64_t(meshCount)));
        out[k] = random;
        if (buffer.hasMeshIndex && meshCount > 0)
        {
            // An index stored with the particle overrides the draw, and -1 means that none is
            // stored. It is limited to the current count, so a stored 5 with 3 meshes gives 2.
            const int32_t own = buffer.meshIndex.data()[first + k];
            if (own != -1)
                out[k] = std::clamp(own, 0, meshCount - 1);
        }
    }
}

UVModule::UVModule(MemLabelId label)
    : mode(kModeGrid), timeMode(kTimeLifetime), fps(30.0f), frameOverTime(label), startFrame(label),
      speedRange(0.0f, 1.0f), tilesX(1), tilesY(1), animationType(kWholeSheet), rowIndex(0), cycles(1.0f),
      uvChannelMask(-1), rowMode(kRowRandom), sprites(label), flipU(0.0f), flipV(0.0f), m_SpriteFrames(label)
{
    // Reset also sets what the initialisers cannot, such as the curve modes and the single sprite
    // entry.
    Reset();
}

void UVModule::Reset()
{
    enabled = false;
    mode = kModeGrid;
    timeMode = kTimeLifetime;
    fps = 30.0f;
    // The peak stays just under 1 because a full 1 would wrap to 0 and show the first frame at the
    // end of life.
    frameOverTime.Reset(MinMaxCurveMode::Curve, 0.9999f);
    startFrame.Reset(MinMaxCurveMode::Scalar, 0.0f);
    speedRange = Vector2f(0.0f, 1.0f);
    tilesX = 1;
    tilesY = 1;
    animationType = kWholeSheet;
    rowIndex = 0;
    cycles = 1.0f;
    uvChannelMask = -1;
    rowMode = kRowRandom;
    sprites.resize_initialized(1, SpriteData(), true);
    flipU = 0.0f;
    flipV = 0.0f;
}

// Limits a curve's values to 0 to 0.9999, short of the 1 that would wrap round to the first frame.
// The scalar is limited before the polynomial curves are updated.
void UVModule::ClampCurve(MinMaxCurve& curve)
{
    // Not a number reads as 0.
    curve.scalar = curve.scalar >= 0.0f ? std::min(curve.scalar, 0.9999f) : 0.0f;
    curve.UpdatePolyCurves();
    curve.minScalar = curve.minScalar >= 0.0f ? std::min(curve.minScalar, 0.9999f) : 0.0f;
}

void UVModule::UpdateFrames(const ParticleBuffer& buffer, float* frames, int meshCount) const
{
    // Any value other than lifetime and speed is treated as frame rate.
    if (timeMode == kTimeLifetime)
        UpdateFramesLifetime(buffer, frames, meshCount);
    else if (timeMode == kTimeSpeed)
        UpdateFramesSpeed(buffer, frames, meshCount);
    else
        UpdateFramesFrameRate(buffer, frames, meshCount);
}

void UVModule::UpdateFramesLifetime(const ParticleBuffer& buffer, float* frames, int meshCount) const
{
    RunFamily<FrameTime::Lifetime>(*this, buffer, frames, meshCount, cycles);
}

void UVModule::UpdateFramesSpeed(const ParticleBuffer& buffer, float* frames, int meshCount) const
{
    // Just short of whole cycles, so that the fastest particles show the last frame rather than the first.
    RunFamily<FrameTime::Speed>(*this, buffer, frames, meshCount, cycles * 0.999999f);
}

void UVModule::UpdateFramesFrameRate(const ParticleBuffer& buffer, float* frames, int meshCount) const
{
    // The tile product in integers as stored data gives it; wide enough not to wrap.
    const int64_t tiles = int64_t(tilesX) * int64_t(tilesY);
    // The factor is sheets per second: 30 frames per second on 4 by 4 tiles is 1.875, so an age of
    // 0.5 seconds gives 0.9375, the start of tile 15 counting from 0. The cycles setting plays no
    // part here.
    RunFamily<FrameTime::FrameRate>(*this, buffer, frames, meshCount, fps / float(tiles));
}

// Usable sources are packed to the front of the table, so a frame's position can differ from its
// source's once null or textureless entries are skipped.
TextureID UVModule::BuildSpriteFrames(const SpriteFrameSource* const* sources, size_t count)
{
    m_SpriteFrames.resize_uninitialized(count);
    size_t usable = 0;
    const SpriteFrameSource* firstSource = nullptr;
    const Texture* firstTexture = nullptr;
    float referenceWidth = 0.0f;
    bool sameTexture = true;
    for (size_t i = 0; i < count; ++i)
    {
        const SpriteFrameSource* source = sources[i];
        if (source == nullptr)
            continue;
        if (firstSource == nullptr)
            firstSource = source;
        if (source->texture == nullptr)
        {
            // A sprite without a texture also counts as a mismatch, so two or more usable frames
            // then all show the first one.
            sameTexture = false;
            continue;
        }
        // The multiplier brings the rectangle to the size of the actual texture before it is
        // divided by that texture's dimensions: x 100 at 0.5 is 50, which on a width of 200 gives
        // 0.25.
        const float d = source->downscaleMultiplier;
        const float x = source->x * d, y = source->y * d, width = source->width * d, height = source->height * d;
        const float W = float(source->texture->GetDataWidth()), H = float(source->texture->GetDataHeight());
        if (usable == 0)
        {
            // The first usable sprite's width is the unit for both size scales, which preserves
            // proportions. After a first sprite of 64 by 32, scaled to 1 and 0.5, one of 128 by
            // 128 gets 2 and 2.
            referenceWidth = width;
            firstTexture = source->texture;
        }
        else if (source->texture != firstTexture)
            sameTexture = false;
        SpriteFrameRecord& record = m_SpriteFrames[usable++];
        record = {{x / W, y / H},
                  {(x + width) / W, (y + height) / H},
                  {0.5f - source->pivot.x, 0.5f - source->pivot.y},
                  {width / referenceWidth, height / referenceWidth}};
    }
    // The table never ends up empty: a single frame with an empty rectangle and a size scale of 1
    // stands in when no source is usable.
    if (usable == 0)
    {
        m_SpriteFrames.resize_uninitialized(1);
        m_SpriteFrames[0] = {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}};
    }
    else
    {
        m_SpriteFrames.resize_uninitialized(usable);
        // Frames on several textures cannot be drawn from one: every frame shows the first sprite.
        if (usable >= 2 && !sameTexture)
            for (size_t i = 1; i < usable; ++i)
                m_SpriteFrames[i] = m_SpriteFrames[0];
    }
    // The texture comes from the first source that is not null, so the result is 0 if that one has
    // no texture, even when later sources do.
    return firstSource != nullptr && firstSource->texture != nullptr ? firstSource->texture->GetTextureID()
                                                                     : TextureID(0);
}

float UVModule::GetLargestSpriteSizeScale() const
{
    // The result never falls below 1, which is also what a table with a single frame gives. It
    // reflects the latest BuildSpriteFrames call.
    float largest = 1.0f;
    for (size_t i = 1; i < m_SpriteFrames.size(); ++i)
        largest = std::max(largest, std::max(m_SpriteFrames[i].sizeScale[0], m_SpriteFrames[i].sizeScale[1]));
    return largest;
}
