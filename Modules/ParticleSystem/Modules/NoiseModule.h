#pragma once
// Noise: particles drift through a curl-noise field (the curl of three improved gradient noises in one, two or
// three dimensions, optionally over several octaves), scrolled by the module's offset and shifted per system by
// three random offsets. The field adds to animatedVelocity, can turn particles and, in the size step, scale
// them. One update is split into jobs of about 500 particles.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
class ParticleSystemReadOnlyState;
class NoiseModule;

// The improved-noise permutation, stored twice so that an index up to 511 needs no wrap.
extern const int32_t kNoisePermutation[512];
extern const float kNoiseGradients1D[2];
extern const float kNoiseGradients2D[8][2];
extern const float kNoiseGradients3D[16][3];

// One job's share of a noise update.
struct alignas(16) NoiseJobData
{
    const NoiseModule* module;
    ParticleBuffer* buffer;
    size_t begin;
    size_t end;
    float systemRandom[3];
    float deltaTimes[4];
};

typedef void (*NoiseKernelFunc)(void* jobData);

// Partial derivatives of the noise along its first two coordinates at four points, scaled by the frequency.
void NoiseDerivatives1D(const float c0[4], const float c1[4], const float c2[4], const float f[4], float d0[4],
                        float d1[4]);
void NoiseDerivatives2D(const float c0[4], const float c1[4], const float c2[4], const float f[4], float d0[4],
                        float d1[4]);
void NoiseDerivatives3D(const float c0[4], const float c1[4], const float c2[4], const float f[4], float d0[4],
                        float d1[4]);
// The weighted mean over octaves of one of the three above.
void FractalNoiseDerivatives(int dimensions, const float c0[4], const float c1[4], const float c2[4], float f,
                             int octaves, float octaveScale, float octaveMultiplier, float d0[4], float d1[4]);

// Splits [begin, end) into jobs of about 500 particles (whole groups of four) and runs the kernel on each: one
// job on the calling thread, more as one batch on the job queue, waited for before returning.
void ScheduleNoiseKernel(NoiseKernelFunc kernel, const NoiseModule& module, const ParticleSystemReadOnlyState& settings,
                         ParticleBuffer& buffer, size_t begin, size_t end, const float deltaTimes[4]);
// Particles per job, a multiple of 4, and the number of jobs for count particles.
void GetNoiseJobSplit(size_t count, size_t& jobs, size_t& perJob);

class NoiseModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kStrengthSalt = 0x3EDCBA94u;
    static constexpr uint32_t kPositionSalt = 0xB77CE39Au;
    static constexpr uint32_t kRotationSalt = 0xA92BEDCBu;
    static constexpr uint32_t kSizeSalt = 0x38683AAFu;

    explicit NoiseModule(MemLabelId label);
    void Reset() override;
    void ResetScrollOffset() { scrollOffset = 0.0f; }

    // A main update first scrolls the field; then the kernel of the module's dimension, octaves and axes runs.
    void Update(const ParticleSystemReadOnlyState& settings, ParticleBuffer& buffer, size_t begin, size_t end,
                const float deltaTimes[4], bool mainUpdate, float playbackTime);
    // currentSize = base size x max(0.5 x amount x latest noise + 1, 0), base the current size when an earlier
    // size step wrote it, else the start size.
    void ApplySizeAmount(ParticleBuffer& buffer, bool sizeAlreadyModified, size_t begin, size_t end) const;
    bool NeedsNoiseSample() const { return enabled && sizeAmount.scalar > 0.0f; }

    static const char* GetTypeString() { return "NoiseModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    MinMaxCurve strength;
    MinMaxCurve strengthY;
    MinMaxCurve strengthZ;
    bool separateAxes;
    float frequency;
    bool damping;
    int32_t octaves;
    float octaveMultiplier;
    float octaveScale;
    int32_t quality;
    MinMaxCurve scrollSpeed;
    MinMaxCurve remap;
    MinMaxCurve remapY;
    MinMaxCurve remapZ;
    bool remapEnabled;
    MinMaxCurve positionAmount;
    MinMaxCurve rotationAmount;
    MinMaxCurve sizeAmount;
    float scrollOffset;
};

template <class TransferFunction> void NoiseModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    const float limit = 100000.0f;
    transfer.Transfer(strength, "strength");
    ClampMinMaxCurve(strength, -limit, limit);
    transfer.Transfer(strengthY, "strengthY");
    ClampMinMaxCurve(strengthY, -limit, limit);
    transfer.Transfer(strengthZ, "strengthZ");
    ClampMinMaxCurve(strengthZ, -limit, limit);
    transfer.Transfer(separateAxes, "separateAxes");
    transfer.Align();
    transfer.Transfer(frequency, "frequency");
    frequency = std::clamp(frequency, 0.0001f, limit);
    transfer.Transfer(damping, "damping");
    transfer.Align();
    transfer.Transfer(octaves, "octaves");
    octaves = std::clamp(octaves, int32_t(1), int32_t(4));
    transfer.Transfer(octaveMultiplier, "octaveMultiplier");
    octaveMultiplier = std::clamp(octaveMultiplier, 0.0f, 1.0f);
    transfer.Transfer(octaveScale, "octaveScale");
    octaveScale = std::clamp(octaveScale, 1.0f, 4.0f);
    transfer.Transfer(quality, "quality");
    quality = std::clamp(quality, int32_t(0), int32_t(2));
    MinMaxCurve* const clamped[4] = {&scrollSpeed, &remap, &remapY, &remapZ};
    const char* const clampedNames[4] = {"scrollSpeed", "remap", "remapY", "remapZ"};
    for (int i = 0; i < 4; ++i)
    {
        transfer.Transfer(*clamped[i], clampedNames[i]);
        ClampMinMaxCurve(*clamped[i], -limit, limit);
    }
    transfer.Transfer(remapEnabled, "remapEnabled");
    transfer.Align();
    MinMaxCurve* const amounts[3] = {&positionAmount, &rotationAmount, &sizeAmount};
    const char* const amountNames[3] = {"positionAmount", "rotationAmount", "sizeAmount"};
    for (int i = 0; i < 3; ++i)
    {
        transfer.Transfer(*amounts[i], amountNames[i]);
        amounts[i]->UpdatePolyCurves();
    }
}
