/*
 * Holds the list of graphics quality levels, keeps their fields in range, reads and writes them,
 * and pushes the level in force into other systems. On load, AwakeFromLoad picks the level from
 * the player preference and calls ApplySettings, which sets texture limits, LOD and streaming and,
 * on request, has the back buffer rebuilt. The same push, without that rebuild, runs again when
 * the levelLoaded callback fires; it is registered from InitializeClass to CleanupClass. All of it
 * works on one vector and one index into it. GetCurrent does not check that index, so the list
 * must be filled and the index clamped before use.
 */
#include "Runtime/Graphics/QualitySettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/LOD/LODGroupManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/PlayerPrefs.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Shaders/SerializedShaderRecord.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(QualitySettings, 47, kTypeNoFlags, &QualitySettings::InitializeClass, nullptr,
                                      &QualitySettings::CleanupClass)

namespace
{
namespace quality_levels
{
const char* const kLevelNames[6] = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
// Names of the six levels in data of version 3 or older.
const char* const kOldLevelFields[6] = {"Fastest", "Fast", "Simple", "Good", "Beautiful", "Fantastic"};
// Index of "High" in kLevelNames and kBuiltinRows. CheckConsistency puts this one level into an
// empty list.
constexpr int kHighLevel = 3;

// "shadowCascade4Split" as stored.
struct StoredSplit
{
    // Points at the level's own three floats, so a read through this wrapper lands in the level
    // directly and nothing has to be copied back.
    float* values;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(values[0], "x");
        transfer.Transfer(values[1], "y");
        transfer.Transfer(values[2], "z");
    }
};

// Values of the built-in levels, in the order of kLevelNames.
struct BuiltinRow
{
    // The rows below are filled by position, so adding or reordering a field here means changing
    // every row in the same way.
    int32_t pixelLightCount, shadows, shadowResolution, shadowCascades;
    float shadowDistance;
    int32_t shadowmaskMode, skinWeights, textureQuality, anisotropicTextures, antiAliasing, vSyncCount;
    bool softParticles, softVegetation, realtimeReflectionProbes, billboardsFaceCameraPosition;
    float lodBias;
    int32_t particleRaycastBudget;
};
// Fields without a column keep the defaults of QualitySetting, such as shadowProjection 1. In the
// row of "High", 2, 2, 1, 2, 40 gives two pixel lights, shadows 2, shadow resolution 1, two
// cascades and a shadow distance of 40.
const BuiltinRow kBuiltinRows[6] = {
    {0, 0, 0, 1, 15, 0, 1, 1, 0, 0, 0, false, false, false, false, 0.3f, 4},
    {0, 0, 0, 1, 20, 0, 2, 0, 0, 0, 0, false, false, false, false, 0.4f, 16},
    {1, 1, 0, 1, 20, 0, 2, 0, 1, 0, 1, false, false, false, false, 0.7f, 64},
    {2, 2, 1, 2, 40, 1, 2, 0, 1, 0, 1, false, true, true, true, 1.0f, 256},
    {3, 2, 2, 2, 70, 1, 4, 0, 2, 2, 1, true, true, true, true, 1.5f, 1024},
    {4, 2, 2, 4, 150, 1, 255, 0, 2, 2, 1, true, true, true, true, 2.0f, 4096},
};

// Passes no previous level, so ApplySettings stops before the comparison that can rebuild the back
// buffer.
void OnLevelLoaded()
{
    if (QualitySettings* settings = GetQualitySettingsPtr())
        settings->ApplySettings(-1, false);
}
} // namespace quality_levels
} // namespace

// Out-of-range values are repaired, not rejected, and a second run changes nothing further.
void QualitySetting::CheckConsistency()
{
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = std::clamp(shadows, 0, 2);
    shadowResolution = std::clamp(shadowResolution, 0, 3);
    shadowProjection = std::clamp(shadowProjection, 0, 1);
    // Only 1, 2 and 4 cascades may remain, and values between them round down: 3 becomes 2, 7
    // becomes 4, and 0 or less becomes 1.
    if (shadowCascades <= 1)
        shadowCascades = 1;
    else if (shadowCascades <= 3)
        shadowCascades = 2;
    else
        shadowCascades = 4;
    shadowDistance = std::max(shadowDistance, 0.0f);
    shadowNearPlaneOffset = std::max(shadowNearPlaneOffset, 0.0f);
    // The values left are 0, 1, 2, 4 and 255. Unlike the cascades this rounds up: 3 becomes 4, and
    // 5 or more becomes 255.
    if (skinWeights <= 0)
        skinWeights = 0;
    else if (skinWeights <= 2)
        ;
    else if (skinWeights <= 4)
        skinWeights = 4;
    else
        skinWeights = 255;
    textureQuality = std::clamp(textureQuality, 0, 10);
    anisotropicTextures = std::clamp(anisotropicTextures, 0, 2);
    // Rounds down to 0, 2, 4 or 8: 1 becomes 0, 3 becomes 2, 6 becomes 4 and 16 becomes 8.
    if (antiAliasing <= 1)
        antiAliasing = 0;
    else if (antiAliasing <= 3)
        antiAliasing = 2;
    else if (antiAliasing <= 7)
        antiAliasing = 4;
    else
        antiAliasing = 8;
    vSyncCount = std::clamp(vSyncCount, 0, 4);
    // The negated comparison also catches NaN, for which every ordering test is false;
    // std::max(lodBias, 0.01f) would hand the NaN back.
    if (!(lodBias > 0.01f))
        lodBias = 0.01f;
    maximumLODLevel = std::clamp(maximumLODLevel, 0, 7);
    // NaN ends as 0 here, for the same reason as with lodBias. This has to come before the
    // std::min below, which would let a NaN through.
    if (!(streamingMipmapsMemoryBudget >= 0.0f))
        streamingMipmapsMemoryBudget = 0.0f;
    streamingMipmapsMemoryBudget = std::min(streamingMipmapsMemoryBudget, 4096.0f);
    streamingMipmapsRenderersPerFrame = std::max(streamingMipmapsRenderersPerFrame, 1);
    streamingMipmapsMaxLevelReduction = std::clamp(streamingMipmapsMaxLevelReduction, 1, 7);
    streamingMipmapsMaxFileIORequests = std::max(streamingMipmapsMaxFileIORequests, 1);
}

// One template serves both reading and writing, so the strings are the names under which the data
// is stored. Renaming one needs a conversion like the one InitializeClass registers for
// skinWeights.
template <class TransferFunction> void QualitySetting::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(name, "name");
    transfer.Transfer(pixelLightCount, "pixelLightCount");
    transfer.Transfer(shadows, "shadows");
    transfer.Transfer(shadowResolution, "shadowResolution");
    transfer.Transfer(shadowProjection, "shadowProjection");
    transfer.Transfer(shadowCascades, "shadowCascades");
    transfer.Transfer(shadowDistance, "shadowDistance");
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset");
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split");
    quality_levels::StoredSplit split = {shadowCascade4Split};
    transfer.Transfer(split, "shadowCascade4Split");
    transfer.Transfer(shadowmaskMode, "shadowmaskMode");
    transfer.Transfer(skinWeights, "skinWeights");
    transfer.Transfer(textureQuality, "textureQuality");
    transfer.Transfer(anisotropicTextures, "anisotropicTextures");
    transfer.Transfer(antiAliasing, "antiAliasing");
    TransferStoredBool(transfer, softParticles, "softParticles");
    // Goes through a byte declared as "bool" so that the editor flag can be attached. Only a read
    // copies the byte back into the field.
    uint8_t vegetation = softVegetation ? 1 : 0;
    transfer.TransferWithTypeString(vegetation, "softVegetation", "bool", MetaHideInEditor);
    if (transfer.IsReading())
        softVegetation = vegetation != 0;
    TransferStoredBool(transfer, realtimeReflectionProbes, "realtimeReflectionProbes");
    TransferStoredBool(transfer, billboardsFaceCameraPosition, "billboardsFaceCameraPosition");
    transfer.Align();
    // In data of version 1 a set flag becomes a count of 1 and a cleared one 0; "vSyncCount" is
    // not asked for there.
    if (transfer.IsVersionAtMost(1))
    {
        // Older data kept a flag instead of the count.
        bool syncToVBL = false;
        TransferStoredBool(transfer, syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    }
    else
        transfer.Transfer(vSyncCount, "vSyncCount");
    transfer.Transfer(lodBias, "lodBias");
    transfer.Transfer(maximumLODLevel, "maximumLODLevel");
    TransferStoredBool(transfer, streamingMipmapsActive, "streamingMipmapsActive");
    TransferStoredBool(transfer, streamingMipmapsAddAllCameras, "streamingMipmapsAddAllCameras");
    transfer.Align();
    transfer.Transfer(streamingMipmapsMemoryBudget, "streamingMipmapsMemoryBudget");
    transfer.Transfer(streamingMipmapsRenderersPerFrame, "streamingMipmapsRenderersPerFrame");
    transfer.Transfer(streamingMipmapsMaxLevelReduction, "streamingMipmapsMaxLevelReduction");
    transfer.Transfer(streamingMipmapsMaxFileIORequests, "streamingMipmapsMaxFileIORequests");
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget");
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice");
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize");
    TransferStoredBool(transfer, asyncUploadPersistentBuffer, "asyncUploadPersistentBuffer");
    transfer.Align();
    transfer.Transfer(resolutionScalingFixedDPIFactor, "resolutionScalingFixedDPIFactor");
    transfer.Align();
}

QualitySettings::QualitySettings(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

std::vector<QualitySetting> QualitySettings::MakeBuiltinLevels()
{
    using namespace quality_levels;
    std::vector<QualitySetting> levels(6);
    for (int i = 0; i < 6; ++i)
    {
        const BuiltinRow& row = kBuiltinRows[i];
        QualitySetting& level = levels[size_t(i)];
        level.name = kLevelNames[i];
        level.pixelLightCount = row.pixelLightCount;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.shadowCascades;
        level.shadowDistance = row.shadowDistance;
        level.shadowmaskMode = row.shadowmaskMode;
        level.skinWeights = row.skinWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.anisotropicTextures;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSyncCount;
        level.softParticles = row.softParticles;
        level.softVegetation = row.softVegetation;
        level.realtimeReflectionProbes = row.realtimeReflectionProbes;
        level.billboardsFaceCameraPosition = row.billboardsFaceCameraPosition;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.particleRaycastBudget;
        // The same splits for every level. From 0 over 1/15, 3/15 and 7/15 to 1 the steps are 1,
        // 2, 4 and 8 fifteenths, so each cascade is twice as deep as the one before; 1/3 does the
        // same for two cascades.
        level.shadowCascade2Split = 1.0f / 3.0f;
        level.shadowCascade4Split[0] = 1.0f / 15.0f;
        level.shadowCascade4Split[1] = 0.2f;
        level.shadowCascade4Split[2] = 7.0f / 15.0f;
    }
    return levels;
}

void QualitySettings::Reset()
{
    Super::Reset();
    m_QualitySettings = MakeBuiltinLevels();
    // The last index of the six levels just made; it has to follow if their number changes.
    m_CurrentQuality = 5;
}

void QualitySettings::CheckConsistency()
{
    Super::CheckConsistency();
    // Must run before the count is taken. With no level, the clamp below would get an upper bound
    // of -1, under its lower bound, and GetCurrent would have nothing to return.
    if (m_QualitySettings.empty())
        m_QualitySettings.push_back(MakeBuiltinLevels()[quality_levels::kHighLevel]);
    for (QualitySetting& level : m_QualitySettings)
        level.CheckConsistency();
    const int32_t count = int32_t(m_QualitySettings.size());
    m_CurrentQuality = std::clamp(m_CurrentQuality, 0, count - 1);
}

void QualitySettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (m_QualitySettings.empty())
        CheckConsistency();
    // The preference is stored apart from the list and may not fit it, hence the clamp: with six
    // levels a 9 becomes 5 and a -1 becomes 0. Without the key the loaded index goes through the
    // same clamp.
    const int32_t chosen = PlayerPrefs::GetInt("ZorvaGraphicsQuality", m_CurrentQuality);
    m_CurrentQuality = std::clamp(chosen, 0, int32_t(m_QualitySettings.size()) - 1);
    ApplySettings(-1, false);
}

void QualitySettings::SetShadowDistance(float distance)
{
    // Writes into the level in force itself, so the distance stays with that level and does not
    // carry over to another one.
    GetCurrent().shadowDistance = distance < 0.0f ? 0.0f : distance;
}

// With a level value of 0 and a stripped value of 2 the result is 2 while the world plays and 0
// otherwise. The answer can therefore change without a change of level, and the LOD manager learns
// of it only at the next ApplySettings.
int32_t QualitySettings::GetEffectiveMaximumLODLevel() const
{
    const int32_t level = GetCurrent().maximumLODLevel;
    return IsWorldPlaying() ? std::max(level, m_StrippedMaximumLODLevel) : level;
}

// The index in force must already name the new level; previousIndex is the one left behind and
// serves only for the comparison at the end. Subsystems whose manager is absent are skipped.
void QualitySettings::ApplySettings(int32_t previousIndex, bool applyExpensiveChanges)
{
    if (m_QualitySettings.empty())
        return;
    const QualitySetting& current = GetCurrent();
    Texture::SetAnisotropicFilteringMode(current.anisotropicTextures);
    Texture::SetMasterTextureLimit(current.textureQuality, true);
    if (LODGroupManager* lods = GetLODGroupManagerPtr())
    {
        lods->SetLODBias(current.lodBias);
        lods->SetMaximumLODLevel(GetEffectiveMaximumLODLevel());
    }
    if (TextureStreamingManager* streaming = GetTextureStreamingManagerPtr())
    {
        streaming->SetActive(current.streamingMipmapsActive);
        streaming->SetMemoryBudget(current.streamingMipmapsMemoryBudget);
        if (streaming->GetRenderersPerFrame() != current.streamingMipmapsRenderersPerFrame)
            streaming->SetRenderersPerFrame(current.streamingMipmapsRenderersPerFrame);
    }
    // Everything above runs on each call. From here on a real previous level is needed, so -1 or
    // an index past the list ends the call even when expensive changes are allowed.
    if (!applyExpensiveChanges || previousIndex < 0 || previousIndex >= int32_t(m_QualitySettings.size()))
        return;
    const QualitySetting& previous = m_QualitySettings[size_t(previousIndex)];
    // Only these two fields lead to a new back buffer. If the previous index is also the current
    // one, nothing differs and no request is made.
    if (previous.antiAliasing != current.antiAliasing || previous.vSyncCount != current.vSyncCount)
        if (ScreenManager* screen = GetScreenManagerPtr())
            // -1 keeps the pending or current value: the back buffer is rebuilt with the new settings.
            screen->RequestResolution(-1, -1, -1, -1);
}

template <class TransferFunction> void QualitySettings::Transfer(TransferFunction& transfer)
{
    using namespace quality_levels;
    transfer.SetVersion(5);
    Super::Transfer(transfer);
    transfer.Transfer(m_CurrentQuality, "m_CurrentQuality");
    transfer.Transfer(m_QualitySettings, "m_QualitySettings");
    if (transfer.IsVersionAtMost(4))
    {
        int32_t standalone = 3, mobile = 2;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(m_CurrentQuality, "m_EditorQuality");
        m_CurrentQuality = mobile;
        // Only a list of exactly six levels is taken for the built-in set and renamed by position.
        // A list of another length keeps its own names.
        if (m_QualitySettings.size() == 6)
            for (size_t i = 0; i < 6; ++i)
                m_QualitySettings[i].name = kLevelNames[i];
    }
    // The version tests add up: data of version 2 runs the block above, this one and the
    // projection step inside it. Each level was a field of its own then, so the list built here
    // replaces the one transferred above.
    if (transfer.IsVersionAtMost(3))
    {
        std::vector<QualitySetting> levels = MakeBuiltinLevels();
        for (size_t i = 0; i < 6; ++i)
            transfer.Transfer(levels[i], kOldLevelFields[i]);
        // Runs after the levels are read, so that 0 replaces the default projection of 1.
        if (transfer.IsVersionAtMost(2))
            for (QualitySetting& level : levels)
                level.shadowProjection = 0;
        m_QualitySettings = std::move(levels);
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(QualitySettings)

void QualitySettings::InitializeClass()
{
    // Lets a level stored with "blendWeights" load into skinWeights. The type string must be the
    // one QualitySetting itself reports.
    RegisterAllowNameConversion(QualitySetting::GetTypeString(), "blendWeights", "skinWeights");
    GetModuleCallbackRecord().levelLoaded.Register(&quality_levels::OnLevelLoaded);
}

void QualitySettings::CleanupClass()
{
    GetModuleCallbackRecord().levelLoaded.Unregister(&quality_levels::OnLevelLoaded);
}

// Dereferences without a check, so call it only where the settings are known to be loaded;
// elsewhere test the pointer, as OnLevelLoaded does.
QualitySettings& GetQualitySettings()
{
    return *GetQualitySettingsPtr();
}

QualitySettings* GetQualitySettingsPtr()
{
    return static_cast<QualitySettings*>(GetManagerBySlot(ManagerContext::kQualitySettings));
}
