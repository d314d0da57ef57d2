#pragma once
// Lights carried by particles: a share of the particles, chosen when they are added, carries a copy of a
// template light that follows it, coloured and sized from it every step. The copies are pooled records that the
// cameras' light culling borrows; a record goes back to the pool once nobody but the module holds it.

#include "Modules/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Modules/ParticleSystem/ParticleSystemCurves.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>

class Light;
class ParticleBuffer;
struct CameraCullingParameters;
struct ExtraVisibleLights;
class ParticleSystemReadOnlyState;
struct ParticleSystemUpdateJobData;
struct SharedLightData;

class LightsModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRangeSalt = 0xAAA0982Au;
    static constexpr uint32_t kIntensitySalt = 0x5B5B290Au;

    explicit LightsModule(MemLabelId label);
    ~LightsModule() override;
    LightsModule(const LightsModule&) = delete;
    LightsModule& operator=(const LightsModule&) = delete;
    void Reset() override;

    // The generator from the system's seed; the counting share starts over.
    void ResetSeed(const ParticleSystemReadOnlyState& settings);
    // Decides which of the particles from first to the buffer's end carry a light; n of them are new.
    void MarkNewParticles(ParticleBuffer& buffer, size_t first, size_t n);
    // Main thread, before an update: takes the named light's data; another light than before empties the pools.
    void ResolveTemplateLight();
    // Rebuilds one record per marked particle of [first, end), in particle order.
    void Update(const ParticleSystemUpdateJobData& job, ParticleBuffer& buffer, size_t first, size_t end);
    // Records that only the module still holds go to the free pool.
    void RecycleLights();
    // Drops the template and every pooled record.
    void ReleaseAll();
    // At most maxLights of the active records of the given type that the camera sees.
    void AddVisibleLights(const CameraCullingParameters& camera, ExtraVisibleLights& out, int32_t type) const;

    const dynamic_array<SharedLightData*>& GetActiveLights() const { return activeLights; }
    const dynamic_array<SharedLightData*>& GetFreeLights() const { return freeLights; }
    const SharedLightData* GetTemplateLight() const { return templateLight; }

    static const char* GetTypeString() { return "LightsModule"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    PPtr<Light> light;
    float ratio;
    bool randomDistribution;
    bool useParticleColor;
    bool sizeAffectsRange;
    bool alphaAffectsIntensity;
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights;

    uint32_t lightRandom[4];
    float ratioAccumulator;

private:
    void ClampSettings();
    static void ReleaseLightList(dynamic_array<SharedLightData*>& list);
    void DropTemplate();

    // Arrays in place of intrusive lists: records are appended and taken in order, never searched.
    dynamic_array<SharedLightData*> activeLights;
    dynamic_array<SharedLightData*> freeLights;
    SharedLightData* templateLight;
    int32_t templateLightID;
};

template <class TransferFunction> void LightsModule::Transfer(TransferFunction& transfer)
{
    TransferEnabled(transfer);
    transfer.Transfer(ratio, "ratio");
    ratio = std::clamp(ratio, 0.0f, 1.0f);
    transfer.Transfer(light, "light");
    transfer.Transfer(randomDistribution, "randomDistribution");
    transfer.Transfer(useParticleColor, "color");
    transfer.Transfer(sizeAffectsRange, "range");
    transfer.Transfer(alphaAffectsIntensity, "intensity");
    transfer.Transfer(rangeCurve, "rangeCurve");
    ClampMinMaxCurve(rangeCurve, 0.0f, std::numeric_limits<float>::infinity());
    transfer.Transfer(intensityCurve, "intensityCurve");
    ClampMinMaxCurve(intensityCurve, 0.0f, std::numeric_limits<float>::infinity());
    transfer.Transfer(maxLights, "maxLights");
    maxLights = std::max(maxLights, 0);
}
