/*
 * Holds lightmaps, light probes and global illumination settings, and turns the lightmap textures
 * into tables of texture IDs. The mode, GI settings and ID tables sit in a reference-counted
 * record; writers split it off with MakeSharedDataUnique first, so a holder from AcquireSharedData
 * keeps a stable snapshot. The baked table is derived from m_Lightmaps and rebuilt after loading
 * and after changes to that list, while realtime IDs are handed in by callers. Scene ranges record
 * which stretch of the list a scene added, so that it can be removed again.
 */
#include "Runtime/Graphics/LightmapSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/LogAssert.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(LightmapSettings, 157, kTypeNoFlags)

namespace
{
namespace lightmap_settings
{
// The output format of realtime lightmaps: the HDR one (the other choice is 8-bit RGBA, value 4).
constexpr int32_t kRealtimeLightmapFormat = 22;
constexpr int32_t kRealtimeLightmapFormatRGBA8 = 4;

// A null source gives a zeroed table for the caller to fill. A count of 0 gives null, so a table
// pointer must always be read together with its count.
LightmapTextureIDs* CopyTable(const LightmapTextureIDs* source, uint32_t count)
{
    if (count == 0)
        return nullptr;
    LightmapTextureIDs* table =
        static_cast<LightmapTextureIDs*>(ZORVA_MALLOC(kMemDefault, sizeof(LightmapTextureIDs) * count));
    if (source != nullptr)
        std::memcpy(table, source, sizeof(LightmapTextureIDs) * count);
    else
        std::memset(table, 0, sizeof(LightmapTextureIDs) * count);
    return table;
}

// Takes the pointer by reference and nulls it, so freeing twice does nothing and no stale table
// stays behind in the record.
void FreeTable(LightmapTextureIDs*& table, MemLabelId label)
{
    if (table != nullptr)
        FreeWithLabel(table, label);
    table = nullptr;
}
} // namespace lightmap_settings
} // namespace

const char* GetLightmapsModeName(int32_t mode)
{
    // Any value other than the non-directional one is named "Directional", including values
    // outside the enum.
    return mode == kNonDirectionalLightmapsMode ? "Non-Directional" : "Directional";
}

template <class TransferFunction> void LightmapData::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Lightmap, "m_Lightmap");
    transfer.Transfer(m_DirLightmap, "m_DirLightmap");
    transfer.Transfer(m_ShadowMask, "m_ShadowMask");
    // Version 1 data kept this texture under another name. It is read after m_DirLightmap so that
    // the old field has the last word.
    if (transfer.IsVersionAtMost(1))
        transfer.Transfer(m_DirLightmap, "m_IndirectLightmap");
}

template <class TransferFunction> void GISettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_BounceScale, "m_BounceScale");
    transfer.Transfer(m_IndirectOutputScale, "m_IndirectOutputScale");
    transfer.Transfer(m_AlbedoBoost, "m_AlbedoBoost");
    transfer.Transfer(m_EnvironmentLightingMode, "m_EnvironmentLightingMode");
    transfer.Transfer(m_EnableBakedLightmaps, "m_EnableBakedLightmaps");
    transfer.Transfer(m_EnableRealtimeLightmaps, "m_EnableRealtimeLightmaps");
    transfer.Align();
    if (transfer.IsVersionAtMost(1))
    {
        // Absent, the environment lighting is realtime; present, "dynamic" meant realtime. Read into two
        // different defaults: they agree only when the field is there.
        bool dynamicIfPresent = true, dynamicIfAbsent = false;
        transfer.Transfer(dynamicIfPresent, "m_DynamicEnv");
        transfer.Transfer(dynamicIfAbsent, "m_DynamicEnv");
        // Stored true gives true/true, so mode 0; stored false gives false/false, so mode 1; a
        // missing field leaves true/false, which differ, so mode 0.
        const bool present = dynamicIfPresent == dynamicIfAbsent;
        m_EnvironmentLightingMode = present && !dynamicIfPresent ? 1u : 0u;
    }
}

LightmapTextureIDs LightmapSettingsSharedData::GetBaked(uint32_t index) const
{
    // An index past the end yields a default entry. The same check covers the null table, since
    // its count is 0.
    return index < bakedCount ? bakedIDs[index] : LightmapTextureIDs{};
}

LightmapTextureIDs LightmapSettingsSharedData::GetRealtime(uint32_t index) const
{
    return index < realtimeCount ? realtimeIDs[index] : LightmapTextureIDs{};
}

void LightmapSettingsSharedData::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // Acquire-release ordering lets the thread that frees the record see the writes made by the
    // others before they let go.
    if (refCount.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    // The label is copied out because it lives in the record that is about to be deleted.
    const MemLabelId recordLabel = label;
    lightmap_settings::FreeTable(bakedIDs, recordLabel);
    lightmap_settings::FreeTable(realtimeIDs, recordLabel);
    ZORVA_DELETE(this, recordLabel);
}

LightmapSettings::LightmapSettings(MemLabelId label, ObjectCreationMode mode)
    : Super(label, mode), m_Lightmaps(kMemDynamicArray), m_LightmapSceneRanges(kMemDynamicArray)
{
    // The record's first reference belongs to this object, and the destructor gives it back
    // through Release.
    m_SharedData = ZORVA_NEW(LightmapSettingsSharedData, kMemDefault)();
}

LightmapSettings::~LightmapSettings()
{
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    m_SharedData = nullptr;
}

LightmapSettingsSharedData& LightmapSettings::SharedData()
{
    // Creates the record on demand, so callers of SharedData never have to deal with null. The
    // const getters can't do this and fall back to defaults instead.
    if (m_SharedData == nullptr)
        m_SharedData = ZORVA_NEW(LightmapSettingsSharedData, kMemDefault)();
    return *m_SharedData;
}

const LightmapSettingsSharedData& LightmapSettings::GetSharedData()
{
    return SharedData();
}

// The caller owns the added reference and must give it back with Release. Later setters here then
// see a count above 1 and work on a copy, leaving the acquired record as it was.
LightmapSettingsSharedData* LightmapSettings::AcquireSharedData()
{
    LightmapSettingsSharedData& shared = SharedData();
    shared.AddRef();
    return &shared;
}

void LightmapSettings::MakeSharedDataUnique()
{
    // A count of 1 means that only this object holds the record, so it can be changed in place.
    // Otherwise a full copy is made, including both ID tables, as the two records free their
    // tables separately. A new field in the record must be copied here too, or it falls back to
    // its default whenever a snapshot is held.
    if (m_SharedData == nullptr || m_SharedData->refCount.load(std::memory_order_acquire) == 1)
        return;
    const LightmapSettingsSharedData& old = *m_SharedData;
    LightmapSettingsSharedData* copy = ZORVA_NEW(LightmapSettingsSharedData, kMemDefault)();
    copy->label = old.label;
    copy->lightmapsMode = old.lightmapsMode;
    copy->hasShadowMask = old.hasShadowMask;
    copy->giSettings = old.giSettings;
    copy->bakedIDs = lightmap_settings::CopyTable(old.bakedIDs, old.bakedCount);
    copy->bakedCount = old.bakedCount;
    copy->realtimeIDs = lightmap_settings::CopyTable(old.realtimeIDs, old.realtimeCount);
    copy->realtimeCount = old.realtimeCount;
    // Released only after the last read through old: if the other holder has let go in the
    // meantime, this call frees that record.
    m_SharedData->Release();
    m_SharedData = copy;
}

TextureID LightmapSettings::GetTextureIDOrBlack(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GetBlackTextureID();
}

// Must run after every change to m_Lightmaps, as readers of the shared record see only this table.
// Missing textures get the black texture's ID. With three lightmaps of which only the second has a
// shadow mask, hasShadowMask becomes true and entries 0 and 2 hold black in slot 2.
void LightmapSettings::RebuildLightmapTextureIDs()
{
    MakeSharedDataUnique();
    LightmapSettingsSharedData& shared = SharedData();
    lightmap_settings::FreeTable(shared.bakedIDs, shared.label);
    shared.bakedIDs = lightmap_settings::CopyTable(nullptr, uint32_t(m_Lightmaps.size()));
    shared.hasShadowMask = false;
    for (size_t i = 0; i < m_Lightmaps.size(); ++i)
    {
        const LightmapData& entry = m_Lightmaps[i];
        const Texture2D* shadowMask = entry.m_ShadowMask;
        shared.bakedIDs[i].ids[0] = GetTextureIDOrBlack(entry.m_Lightmap);
        shared.bakedIDs[i].ids[1] = GetTextureIDOrBlack(entry.m_DirLightmap);
        shared.bakedIDs[i].ids[2] = GetTextureIDOrBlack(shadowMask);
        if (shadowMask != nullptr)
            shared.hasShadowMask = true;
    }
    shared.bakedCount = uint32_t(m_Lightmaps.size());
}

void LightmapSettings::SetRealtimeLightmapTextureIDs(const LightmapTextureIDs* ids, uint32_t count)
{
    MakeSharedDataUnique();
    LightmapSettingsSharedData& shared = SharedData();
    lightmap_settings::FreeTable(shared.realtimeIDs, shared.label);
    shared.realtimeIDs = ids != nullptr ? lightmap_settings::CopyTable(ids, count) : nullptr;
    // The count follows the table, not the argument: null ids with a count of 5 clear the table
    // and store 0, so GetRealtime never indexes a null pointer.
    shared.realtimeCount = shared.realtimeIDs != nullptr ? count : 0;
}

void LightmapSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // Loading restores texture references, not their IDs, so the table has to be derived here.
    RebuildLightmapTextureIDs();
}

void LightmapSettings::Reset()
{
    Super::Reset();
    m_UseShadowmask = true;
    MakeSharedDataUnique();
    ResetGISettings(SharedData().giSettings);
}

// Replaces the list but keeps the recorded scene ranges, which is why RemoveLightmaps clamps them.
void LightmapSettings::SetLightmaps(const dynamic_array<LightmapData>& lightmaps)
{
    m_Lightmaps = lightmaps;
    RebuildLightmapTextureIDs();
}

int32_t LightmapSettings::GetLightmapsMode() const
{
    return m_SharedData != nullptr ? m_SharedData->lightmapsMode : int32_t(kCombinedDirectionalLightmapsMode);
}

void LightmapSettings::SetLightmapsMode(int32_t mode)
{
    MakeSharedDataUnique();
    SharedData().lightmapsMode = mode;
}

const GISettings& LightmapSettings::GetGISettings() const
{
    static const GISettings kDefaults;
    return m_SharedData != nullptr ? m_SharedData->giSettings : kDefaults;
}

// Fetch the reference anew for each change. One kept across AcquireSharedData would write into the
// snapshot, and one kept across a later split may point into a freed record.
GISettings& LightmapSettings::GetGISettingsForWriting()
{
    MakeSharedDataUnique();
    return SharedData().giSettings;
}

void LightmapSettings::AppendLightmaps(int32_t sceneHandle, const dynamic_array<LightmapData>& lightmaps)
{
    if (lightmaps.empty())
        return;
    // All or nothing: a batch that would pass the limit is refused whole, before the list or the
    // ranges change.
    if (m_Lightmaps.size() + lightmaps.size() > size_t(kMaxLightmapCount))
    {
        ErrorStringMsg("Can't append %i lightmaps, since that would exceed the %i lightmaps limit. ",
                       int(lightmaps.size()), int(kMaxLightmapCount));
        return;
    }
    // Taken before the entries are added, so it is the index of the scene's first lightmap. With 3
    // in the list and 2 appended, the scene gets first 3 and length 2.
    const int32_t first = int32_t(m_Lightmaps.size());
    m_Lightmaps.reserve(m_Lightmaps.size() + lightmaps.size(), false);
    for (const LightmapData& entry : lightmaps)
        m_Lightmaps.push_back(entry);
    AddSceneRange(m_LightmapSceneRanges, sceneHandle, first, int32_t(lightmaps.size()), 0, 0);
    RebuildLightmapTextureIDs();
}

// Removes the scene's stretch and tells the caller how indices behind it move. With ranges 0-2,
// 3-4 and 5-8, removing the middle one erases entries 3 and 4, moves the last range's start from 5
// to 3 and returns {5, -2}: old index 5 is now 3. An unknown scene changes nothing.
LightmapIndexRemap LightmapSettings::RemoveLightmaps(int32_t sceneHandle)
{
    const int32_t index = FindSceneRange(m_LightmapSceneRanges, sceneHandle);
    if (index < 0)
        return kNoLightmapIndexRemap;
    const LightmapSceneRange range = m_LightmapSceneRanges[size_t(index)];
    // Clamped: the list may have been replaced since the range was recorded.
    const size_t first = std::min(size_t(std::max(range.firstA, 0)), m_Lightmaps.size());
    const size_t length = std::min(size_t(std::max(range.lengthA, 0)), m_Lightmaps.size() - first);
    m_Lightmaps.erase(m_Lightmaps.begin() + first, m_Lightmaps.begin() + first + length);
    m_LightmapSceneRanges.erase(m_LightmapSceneRanges.begin() + index);
    // After the erase, index names the range that followed the removed one. Ranges later in the
    // list are taken to lie higher in m_Lightmaps.
    for (size_t i = size_t(index); i < m_LightmapSceneRanges.size(); ++i)
        m_LightmapSceneRanges[i].firstA -= int32_t(length);
    RebuildLightmapTextureIDs();
    // The last range was removed, so no later scene has indices to shift.
    if (size_t(index) == m_LightmapSceneRanges.size())
        return kNoLightmapIndexRemap;
    return {int32_t(first + length), -int32_t(length)};
}

void LightmapSettings::ResetSceneRanges(int32_t sceneHandle)
{
    m_EnlightenSceneMapping.ResetMappingRanges(sceneHandle);
    if (m_Lightmaps.empty())
        return;
    m_LightmapSceneRanges.clear();
    // Assigns the whole list to one scene: with 12 lightmaps the only range starts at 0 and has
    // length 12.
    AddSceneRange(m_LightmapSceneRanges, sceneHandle, 0, int32_t(m_Lightmaps.size()), 0, 0);
}

void LightmapSettings::SetLightProbes(LightProbes* probes)
{
    m_LightProbes = probes;
}

LightProbes* LightmapSettings::GetLightProbes() const
{
    return m_LightProbes;
}

bool LightmapSettings::HasLightProbePositions() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetData().m_Positions.empty();
}

bool LightmapSettings::HasLightProbeTetrahedra() const
{
    const LightProbes* probes = GetLightProbes();
    return probes != nullptr && !probes->GetData().m_Tetrahedralization.m_Tetrahedra.empty();
}

void LightmapSettings::GetLightmapDecodeValues(float out[4]) const
{
    // The first lightmap speaks for the whole list; later entries are not looked at. An empty list
    // or an empty first entry takes the decode values for usage mode 0.
    const Texture2D* lightmap = m_Lightmaps.empty() ? nullptr : static_cast<Texture2D*>(m_Lightmaps[0].m_Lightmap);
    if (lightmap == nullptr)
    {
        GetTextureDecodeValues(0, false, out);
        return;
    }
    const bool linear = GetActiveColorSpace() == 1;
    GetTextureDecodeValues(lightmap->GetUsageMode(), linear && lightmap->GetStoredColorSpace() != 0, out);
}

void LightmapSettings::GetRealtimeLightmapDecodeValues(float out[4]) const
{
    out[0] = lightmap_settings::kRealtimeLightmapFormat == lightmap_settings::kRealtimeLightmapFormatRGBA8 ? 5.0f
                                                                                                          : 1.0f;
    out[1] = GetActiveColorSpace() == 0 ? 0.45454547f : 1.0f;
    out[2] = 0.0f;
    out[3] = 0.0f;
}

template <class TransferFunction> void LightmapSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(11);
    Super::Transfer(transfer);
    // Passes that store into the fields need a record of their own, or a snapshot held elsewhere
    // would change. Plain writing only reads, so it leaves the record shared.
    if (transfer.IsReading() || (transfer.IsRemapPPtrTransfer() && transfer.IsWritingBack()))
        MakeSharedDataUnique();
    // Bound after the split, because MakeSharedDataUnique may replace the record.
    LightmapSettingsSharedData& shared = SharedData();
    transfer.Transfer(m_EnlightenSceneMapping, "m_EnlightenSceneMapping");
    transfer.Transfer(m_LightProbes, "m_LightProbes");
    transfer.Transfer(m_Lightmaps, "m_Lightmaps");
    transfer.Align();
    transfer.Transfer(shared.lightmapsMode, "m_LightmapsMode");
    transfer.Align();
    if (transfer.IsWriting())
    {
        // Baked environment lighting needs baked lightmaps; without them it is stored as realtime.
        GISettings written = shared.giSettings;
        if (written.m_EnvironmentLightingMode == 1 && !written.m_EnableBakedLightmaps)
            written.m_EnvironmentLightingMode = 0;
        transfer.Transfer(written, "m_GISettings");
    }
    else
        transfer.Transfer(shared.giSettings, "m_GISettings");
    transfer.Align();
    transfer.Transfer(m_UseShadowmask, "m_UseShadowmask");
    // Runs last, since the upgrades overwrite values that the transfers above have just filled in.
    UpgradeOldData(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LightmapSettings)

template <class TransferFunction> void LightmapSettings::UpgradeOldData(TransferFunction& transfer)
{
    LightmapSettingsSharedData& shared = SharedData();
    // The checks are cumulative: version 1 data passes through every step below, version 10 data
    // only through the last.
    if (transfer.IsVersionAtMost(3))
        shared.lightmapsMode = kCombinedDirectionalLightmapsMode;
    if (transfer.IsVersionAtMost(1))
    {
        shared.giSettings.m_EnableBakedLightmaps = true;
        shared.giSettings.m_EnableRealtimeLightmaps = false;
    }
    // Old mode values of 2 and above are folded into the combined directional mode, while lower
    // ones stay as stored.
    if (transfer.IsVersionAtMost(8) && shared.lightmapsMode >= 2)
        shared.lightmapsMode = kCombinedDirectionalLightmapsMode;
    if (transfer.IsVersionAtMost(9))
    {
        // Starts at 0, so data without the field ends up with the shadowmask off; a stored 1 or
        // more turns it on.
        int32_t shadowMaskMode = 0;
        transfer.Transfer(shadowMaskMode, "m_ShadowMaskMode");
        m_UseShadowmask = shadowMaskMode > 0;
    }
    // The key differs from the current one only in the capital M. Data without it keeps the value
    // set so far, including the one derived from m_ShadowMaskMode.
    if (transfer.IsVersionAtMost(10))
        transfer.Transfer(m_UseShadowmask, "m_UseShadowMask");
}

LightmapSettings* GetLightmapSettings()
{
    return object_cast<LightmapSettings>(GetManagerBySlot(ManagerContext::kLightmapSettings));
}

LightmapSettings* GetLightmapSettingsPtr()
{
    return GetLightmapSettings();
}

// Copies the lightmaps, probes, scene ranges and mapping, then rebuilds the baked table from the
// copied list. The destination keeps its own lightmaps mode, GI settings and shadowmask flag.
void CopyLightmapSettings(LightmapSettings& destination, const LightmapSettings& source)
{
    if (&destination == &source)
        return;
    destination.m_LightProbes = source.m_LightProbes;
    destination.m_Lightmaps = source.m_Lightmaps;
    destination.m_LightmapSceneRanges = source.m_LightmapSceneRanges;
    destination.m_EnlightenSceneMapping.CopyFrom(source.m_EnlightenSceneMapping);
    destination.RebuildLightmapTextureIDs();
    const LightmapSettingsSharedData* sourceShared = source.m_SharedData;
    // Realtime IDs can't be derived from m_Lightmaps, so the source's table is copied.
    destination.SetRealtimeLightmapTextureIDs(sourceShared != nullptr ? sourceShared->realtimeIDs : nullptr,
                                              sourceShared != nullptr ? sourceShared->realtimeCount : 0);
}

void ResetGISettings(GISettings& settings)
{
    settings = GISettings();
}

GISettings& GetGISettings()
{
    if (LightmapSettings* settings = GetLightmapSettings())
        return settings->GetGISettingsForWriting();
    // Without a settings object callers share this static instance, so what they write is kept but
    // belongs to no LightmapSettings.
    static GISettings s_Unowned;
    return s_Unowned;
}

namespace
{
namespace lightmap_settings
{
constexpr int32_t kRealtimeBakeType = 4;

// Asks script code on each call and caches nothing. The method writes its result through the
// pointer to answer, which must outlive Invoke. Unbuilt scripting classes, a missing method or an
// exception all count as no.
bool PipelineSupportsRealtimeGI()
{
    ScriptingMethodPtr method =
        CoreScriptingClasses::IsBuilt()
            ? CoreScriptingClasses::Get().supportedRenderingFeatures_IsLightmapBakeTypeSupportedByRef
            : nullptr;
    uint8_t answer = 0;
    if (method == nullptr)
        return false;
    ScriptingInvocation invocation(method);
    invocation.AddInt(kRealtimeBakeType);
    invocation.AddIntPtr(&answer);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception != nullptr)
    {
        LogScriptingException(exception, 0, "Asking the render pipeline for realtime GI", false);
        return false;
    }
    return answer != 0;
}
} // namespace lightmap_settings
} // namespace

bool IsRealtimeGIEnabled(const GISettings& settings)
{
    return lightmap_settings::PipelineSupportsRealtimeGI() && settings.m_EnableRealtimeLightmaps;
}

bool IsRealtimeEnvironmentLightingEnabled(const GISettings& settings)
{
    // Environment mode 1 asks for baked lighting, which holds only while baked lightmaps are on:
    // mode 1 with them gives false, mode 1 without them gives true. Transfer applies the same rule
    // when it writes.
    return lightmap_settings::PipelineSupportsRealtimeGI() && settings.m_EnableRealtimeLightmaps &&
           (settings.m_EnvironmentLightingMode == 0 || !settings.m_EnableBakedLightmaps);
}
