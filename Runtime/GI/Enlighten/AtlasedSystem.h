#pragma once
// The GI kit's CPU system as the engine makes it: it also holds the shared record of the atlas textures its
// outputs are written into, and the two kit textures of its outputs (irradiance, directionality). When the kit has
// written new output it marks both outputs of the atlas dirty (to be uploaded) and filled as the kit says they
// are valid. The kit destroys systems on its own thread, so the atlas reference count is atomic; the kit writes
// outputs and the dirty and filled bytes on the main thread, inside its update, where the main thread reads them.

#include "Platform/Enlighten/EnlightenSystem.h"

#include <atomic>
#include <cstdint>

class ZorvaGPUTexture;

// One atlas of real-time GI outputs, shared by the systems placed in it.
struct EnlightenAtlasRecord
{
    enum Texture
    {
        kIrradiance = 0,
        kDirectionality = 1,
        // The systems' RGBX textures ("rgb" files), copied into one atlas.
        kSystemRGBX = 2,
    };

    // Instance IDs; 0 = none.
    int32_t texture[3] = {};
    uint8_t dirty[3] = {};
    uint8_t filled[3] = {};
    std::atomic<int32_t> referenceCount{1};
    int32_t pendingCount = 0;
};
static_assert(sizeof(EnlightenAtlasRecord) == 28, "an atlas record is 28 bytes");

class AtlasedSystem : public Enlighten::CpuSystem
{
public:
    static constexpr int32_t kOutputCount = 2;

    AtlasedSystem(const Geo::GeoGuid& id, const Enlighten::InputWorkspace* workspace,
                  const Enlighten::PrecomputedVisibilityData* visibility)
        : Enlighten::CpuSystem(id, workspace, visibility)
    {
    }
    // Gives back the atlas reference each output took and releases the output textures.
    ~AtlasedSystem() override;

    bool OnOutputWritten() override;

    EnlightenAtlasRecord* GetAtlas() const { return m_Atlas; }
    void SetAtlas(EnlightenAtlasRecord* atlas) { m_Atlas = atlas; }
    ZorvaGPUTexture* GetOutputTexture(int32_t output) const { return m_OutputTextures[output]; }
    // The system owns the textures from now on.
    void SetOutputTextures(ZorvaGPUTexture* irradiance, ZorvaGPUTexture* directionality);

private:
    EnlightenAtlasRecord* m_Atlas = nullptr;
    ZorvaGPUTexture* m_OutputTextures[kOutputCount] = {};
};
