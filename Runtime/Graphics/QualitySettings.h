#pragma once
// The player's graphics quality levels: an ordered list of levels (the level number is the index), the
// level in force and a floor for the maximum LOD level while the world plays. The manager of slot 11, loaded
// with the settings managers. Applying a level pushes it into the texture limits and anisotropy, texture
// streaming and, for costly changes, the back buffer; other subsystems read the current level's fields
// directly when they need one.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <vector>

struct QualitySetting
{
    core::string name;
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;
    int32_t shadowResolution = 0;
    int32_t shadowProjection = 1;
    int32_t shadowCascades = 1;
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 3.0f;
    float shadowCascade2Split = 0.33333334f;
    float shadowCascade4Split[3] = {0.06666667f, 0.2f, 0.46666667f};
    int32_t shadowmaskMode = 0;
    // Bone weights per vertex; 255 unlimited.
    int32_t skinWeights = 1;
    // The global texture mip limit.
    int32_t textureQuality = 1;
    // 0 off, 1 per texture, 2 forced on.
    int32_t anisotropicTextures = 0;
    int32_t antiAliasing = 0;
    int32_t vSyncCount = 0;
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0;
    int32_t particleRaycastBudget = 4;
    bool streamingMipmapsActive = false;
    bool streamingMipmapsAddAllCameras = true;
    float streamingMipmapsMemoryBudget = 512.0f;
    int32_t streamingMipmapsRenderersPerFrame = 512;
    int32_t streamingMipmapsMaxLevelReduction = 2;
    int32_t streamingMipmapsMaxFileIORequests = 1024;
    int32_t asyncUploadTimeSlice = 2;
    int32_t asyncUploadBufferSize = 16;
    bool asyncUploadPersistentBuffer = true;
    float resolutionScalingFixedDPIFactor = 1.0f;

    QualitySetting() : name("Very Low", kMemString) {}
    // Every field into its range.
    void CheckConsistency();

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

class QualitySettings : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(QualitySettings, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    QualitySettings(MemLabelId label, ObjectCreationMode mode);

    // The level from the player preference "ZorvaGraphicsQuality" (the stored one without the key), applied.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    // The six built-in levels, "Ultra" in force.
    void Reset() override;

    // Pushes the current level into the texture, streaming and screen systems. With applyExpensiveChanges,
    // previousIndex names a level of the list.
    void ApplySettings(int32_t previousIndex, bool applyExpensiveChanges);

    const QualitySetting& GetCurrent() const { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    QualitySetting& GetCurrent() { return m_QualitySettings[size_t(m_CurrentQuality)]; }
    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    std::vector<QualitySetting>& GetLevels() { return m_QualitySettings; }
    const std::vector<QualitySetting>& GetLevels() const { return m_QualitySettings; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }
    float GetShadowDistance() const { return GetCurrent().shadowDistance; }
    // Negative distances are stored as 0.
    void SetShadowDistance(float distance);
    // The largest LOD level in force: the level's, raised to the stripped floor while the world plays.
    int32_t GetEffectiveMaximumLODLevel() const;

    // "Very Low", "Low", "Medium", "High", "Very High", "Ultra".
    static std::vector<QualitySetting> MakeBuiltinLevels();
    static void InitializeClass();
    static void CleanupClass();

private:
    std::vector<QualitySetting> m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0;
};

QualitySettings& GetQualitySettings();
// Null while no quality settings are loaded.
QualitySettings* GetQualitySettingsPtr();
