#pragma once
// Trails: in particle mode a share of the particles records the positions it passes as time-stamped points in
// the buffer's rings, and points expire after the trail lifetime; in ribbon mode nothing is recorded and the
// renderer joins the particles themselves. The remaining settings are the renderer's; the module keeps, limits
// and stores them.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Modules/ParticleSystem/ParticleSystemGradients.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class ParticleBuffer;
struct ParticleSystemUpdateJobData;

class TrailModule : public ParticleSystemModule
{
public:
    enum Mode
    {
        kEachParticle = 0,
        kRibbons = 1,
    };
    static constexpr uint32_t kLifetimeSalt = 884714267u;
    static constexpr uint32_t kRatioSalt = 2327835488u;

    explicit TrailModule(MemLabelId label);
    void Reset() override;

    bool RecordsPoints() const { return enabled && mode == kEachParticle; }
    // Seconds particle i's points last; sizes are the buffer's current sizes when it keeps them.
    float GetTrailLifetime(const ParticleBuffer& buffer, size_t i, const dynamic_array<float, 16>* sizes) const;
    // Expires and records the points of [first, end) after a step of dt.
    void Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end, float dt);

    static const char* GetTypeString() { return "TrailModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    int32_t mode;
    float ratio;
    MinMaxCurve lifetime;
    float minVertexDistance;
    int32_t textureMode;
    int32_t ribbonCount;
    float shadowBias;
    bool worldSpace;
    bool dieWithParticles;
    bool sizeAffectsWidth;
    bool sizeAffectsLifetime;
    bool inheritParticleColor;
    bool generateLightingData;
    bool splitSubEmitterRibbons;
    bool attachRibbonsToTransform;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    // Set by a transfer that changes the mode or the space: the next update starts from empty trails.
    bool needsTrailReset;
    // The summed step lengths since Reset; the time stamp of every point.
    float trailClock;
};

template <class TransferFunction> void TrailModule::Transfer(TransferFunction& transfer)
{
    const int32_t modeBefore = mode;
    const bool worldSpaceBefore = worldSpace;
    TransferEnabled(transfer);
    transfer.Transfer(mode, "mode");
    transfer.Transfer(ratio, "ratio");
    transfer.Transfer(lifetime, "lifetime");
    transfer.Transfer(minVertexDistance, "minVertexDistance");
    transfer.Transfer(textureMode, "textureMode");
    transfer.Transfer(ribbonCount, "ribbonCount");
    transfer.Transfer(shadowBias, "shadowBias");
    transfer.Transfer(worldSpace, "worldSpace");
    transfer.Transfer(dieWithParticles, "dieWithParticles");
    transfer.Transfer(sizeAffectsWidth, "sizeAffectsWidth");
    transfer.Transfer(sizeAffectsLifetime, "sizeAffectsLifetime");
    transfer.Transfer(inheritParticleColor, "inheritParticleColor");
    transfer.Transfer(generateLightingData, "generateLightingData");
    transfer.Transfer(splitSubEmitterRibbons, "splitSubEmitterRibbons");
    transfer.Transfer(attachRibbonsToTransform, "attachRibbonsToTransform");
    transfer.Align();
    transfer.Transfer(colorOverLifetime, "colorOverLifetime");
    transfer.Transfer(widthOverTrail, "widthOverTrail");
    transfer.Transfer(colorOverTrail, "colorOverTrail");

    mode = mode > 0 ? kRibbons : kEachParticle;
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    ClampMinMaxCurve(lifetime, 0.0f, 1.0f);
    minVertexDistance = std::max(minVertexDistance, 0.0f);
    textureMode = std::clamp(textureMode, 0, 3);
    ribbonCount = ribbonCount < 2 ? 1 : ribbonCount;
    shadowBias = std::max(shadowBias, 0.0f);
    widthOverTrail.scalar = std::max(widthOverTrail.scalar, 0.0f);
    widthOverTrail.minScalar = std::max(widthOverTrail.minScalar, 0.0f);
    widthOverTrail.UpdatePolyCurves();
    if (mode != modeBefore || worldSpace != worldSpaceBefore)
        needsTrailReset = true;
}
