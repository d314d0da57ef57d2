#pragma once
// A scene's baked lighting: its lightmaps (colour, direction and shadow-mask texture each), the lightmaps mode,
// the scene's light-probe asset, the realtime-GI scene mapping and the GI settings. A level manager of slot
// 22: the active scene's instance is the one rendering reads, and scenes loaded additively append their
// lightmaps to it (the scene ranges remember which run came from which scene so that unloading can cut it
// out). What culling and the render jobs read each frame lives in one counted record; the main thread copies
// it before any change while another holder still has it, so a frame in flight keeps the IDs it started with.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class LightProbes;
class Texture;
class Texture2D;

enum LightmapsMode : int32_t
{
    kNonDirectionalLightmapsMode = 0,
    kCombinedDirectionalLightmapsMode = 1,
};
// "Non-Directional" or "Directional".
const char* GetLightmapsModeName(int32_t mode);

// The largest number of lightmaps: indices 0xFFFE and 0xFFFF are the special values, and one more is kept free.
constexpr int32_t kMaxLightmapCount = 65533;

struct LightmapData
{
    PPtr<Texture2D> m_Lightmap;
    PPtr<Texture2D> m_DirLightmap;
    PPtr<Texture2D> m_ShadowMask;

    static const char* GetTypeString() { return "LightmapData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct GISettings
{
    // Read by the GI runtime beside the two scales; not stored.
    float m_TemporalCoherenceThreshold = 1.0f;
    float m_BounceScale = 1.0f;
    float m_AlbedoBoost = 1.0f;
    // 0 realtime environment lighting, 1 baked.
    uint32_t m_EnvironmentLightingMode = 0;
    float m_IndirectOutputScale = 1.0f;
    bool m_EnableBakedLightmaps = true;
    bool m_EnableRealtimeLightmaps = true;

    static const char* GetTypeString() { return "GISettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Per lightmap: colour, direction, shadow mask.
struct LightmapTextureIDs
{
    TextureID ids[3];
};

// The record culling and render jobs hold: counted with atomics, freed by its last holder, never written
// while it has more than one.
struct LightmapSettingsSharedData
{
    MemLabelId label = kMemDefault;
    std::atomic<int32_t> refCount{1};
    int32_t lightmapsMode = kCombinedDirectionalLightmapsMode;
    bool hasShadowMask = false;
    LightmapTextureIDs* bakedIDs = nullptr;
    uint32_t bakedCount = 0;
    LightmapTextureIDs* realtimeIDs = nullptr;
    uint32_t realtimeCount = 0;
    GISettings giSettings;

    // Entries past the count read all zero.
    LightmapTextureIDs GetBaked(uint32_t index) const;
    LightmapTextureIDs GetRealtime(uint32_t index) const;

    void AddRef() { refCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the record and both tables when this was the last reference.
    void Release();
};

class LightmapSettings : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(LightmapSettings, LevelGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LightmapSettings(MemLabelId label, ObjectCreationMode mode);
    ~LightmapSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override;

    const dynamic_array<LightmapData>& GetLightmaps() const { return m_Lightmaps; }
    // Replaces the list and rebuilds the texture IDs.
    void SetLightmaps(const dynamic_array<LightmapData>& lightmaps);
    int32_t GetLightmapsMode() const;
    void SetLightmapsMode(int32_t mode);
    bool GetUseShadowmask() const { return m_UseShadowmask; }
    const GISettings& GetGISettings() const;
    // Copies the record first when others hold it.
    GISettings& GetGISettingsForWriting();

    EnlightenSceneMapping& GetEnlightenSceneMapping() { return m_EnlightenSceneMapping; }
    const EnlightenSceneMapping& GetEnlightenSceneMapping() const { return m_EnlightenSceneMapping; }
    const LightmapSceneRanges& GetLightmapSceneRanges() const { return m_LightmapSceneRanges; }

    // A scene's lightmaps behind the present ones, with a range for the scene; refused past the limit.
    void AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps);
    // Cuts out the scene's run; the remap for the indices above it, (-1, 0) when nothing moves.
    LightmapIndexRemap RemoveLightmaps(int32_t sceneHandle);
    // For a scene loaded alone: its mapping ranges and one lightmap range over the whole list.
    void ResetSceneRanges(int32_t sceneHandle);

    void SetLightProbes(LightProbes* probes);
    LightProbes* GetLightProbes() const;
    bool HasLightProbePositions() const;
    bool HasLightProbeTetrahedra() const;

    void GetLightmapDecodeValues(float out[4]) const;
    void GetRealtimeLightmapDecodeValues(float out[4]) const;

    // A counted reference on the shared record (made when missing); the holder calls Release.
    LightmapSettingsSharedData* AcquireSharedData();
    const LightmapSettingsSharedData& GetSharedData();
    void MakeSharedDataUnique();
    void RebuildLightmapTextureIDs();
    void SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* ids, uint32_t count);

    static TextureID GetTextureIDOrBlack(const Texture* texture);

private:
    template <class TransferFunction> void UpgradeOldData(TransferFunction& transfer);
    LightmapSettingsSharedData& SharedData();

    LightmapSettingsSharedData* m_SharedData = nullptr;
    PPtr<LightProbes> m_LightProbes;
    dynamic_array<LightmapData> m_Lightmaps;
    LightmapSceneRanges m_LightmapSceneRanges;
    EnlightenSceneMapping m_EnlightenSceneMapping;
    bool m_UseShadowmask = true;

    friend void CopyLightmapSettings(LightmapSettings& destination, const LightmapSettings& source);
};

// The active scene's lightmap settings (slot 22), or null.
LightmapSettings* GetLightmapSettings();
LightmapSettings* GetLightmapSettingsPtr();
// The lighting of source into destination, which thereby takes over every loaded scene's lightmaps and
// mapping; its lightmaps mode, GI settings and shadow-mask switch stay.
void CopyLightmapSettings(LightmapSettings& destination, const LightmapSettings& source);

// The record's reset values: scales 1, environment lighting realtime, both kinds of lightmaps on.
void ResetGISettings(GISettings& settings);
// The current lightmap settings' record, made unique so the caller may change it; without lightmap settings
// a record of reset values owned by the process.
GISettings& GetGISettings();
// The render pipeline supports realtime GI (asked of the scripts each time; no answer is no) and the record
// has realtime lightmaps on.
bool IsRealtimeGIEnabled(const GISettings& settings);
// As above, with the environment lit in realtime or no baked lightmaps.
bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings);
