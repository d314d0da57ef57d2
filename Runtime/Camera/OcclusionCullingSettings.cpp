/*
 * Stores one scene's link to its occlusion data and answers which loaded scenes share a given data
 * object. Loading and destroying a manager both ask the renderer scene to bind again, since either
 * can change what is bound. The lookup by data builds on the list of loaded managers, adds the
 * current manager if it is absent, and then filters by the resolved reference.
 */
#include "Runtime/Camera/OcclusionCullingSettings.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/OcclusionCullingData.h"
#include "Runtime/Camera/OcclusionPortal.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <type_traits>

ZORVA_IMPLEMENT_OBJECT(OcclusionCullingSettings, 29, kTypeNoFlags)

OcclusionCullingSettings::OcclusionCullingSettings(MemLabelId label, ObjectCreationMode mode)
    : LevelGameManager(label, mode), m_StaticRenderers(kMemDynamicArray), m_Portals(kMemDynamicArray)
{
}

template <class TransferFunction> void OcclusionCullingSettings::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    Super::Transfer(transfer);
    transfer.Transfer(m_SceneGUID, "m_SceneGUID");
    transfer.Transfer(m_OcclusionCullingData, "m_OcclusionCullingData");
    transfer.Transfer(m_StaticRenderers, "m_StaticRenderers");
    transfer.Align();
    transfer.Transfer(m_Portals, "m_Portals");
    transfer.Align();
    if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    {
        // Version 1 kept the baked bytes in the settings themselves. They are read only to see
        // whether there were any, then dropped with a message, so such a scene gets no occlusion
        // data from them.
        if (transfer.IsVersionAtMost(1))
        {
            dynamic_array<uint8_t> bytes(kMemTempAlloc);
            transfer.Transfer(bytes, "m_PVSData");
            if (!bytes.empty())
                ErrorString("Occlusion culling data is out of date. Please rebake");
        }
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(OcclusionCullingSettings)

void OcclusionCullingSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    GetRendererScene().RequestOcclusionRebind();
}

void OcclusionCullingSettings::PrepareDestroy()
{
    // Requested before the base class tears the object down.
    GetRendererScene().RequestOcclusionRebind();
    Super::PrepareDestroy();
}

bool OcclusionCullingSettings::HasOcclusionData() const
{
    return GetOcclusionCullingData() != nullptr;
}

OcclusionCullingData* OcclusionCullingSettings::GetOcclusionCullingData() const
{
    return m_OcclusionCullingData;
}

void OcclusionCullingSettings::SetOcclusionCullingData(OcclusionCullingData* data)
{
    // Only the reference changes here; unlike AwakeFromLoad, this requests no rebind.
    m_OcclusionCullingData = PPtr<OcclusionCullingData>(data);
}

OcclusionCullingSettings* GetOcclusionCullingSettingsPtr()
{
    return object_cast<OcclusionCullingSettings>(GetManagerBySlot(ManagerContext::kOcclusionCullingSettings));
}

void GetLoadedOcclusionCullingSettings(dynamic_array<OcclusionCullingSettings*>& out)
{
    // Cleared before the manager test, so the caller gets an empty list and not old entries when
    // there is no scene manager.
    out.clear();
    RuntimeSceneManager* manager = GetSceneManagerPtr();
    if (manager == nullptr)
        return;
    dynamic_array<ZorvaScene*> scenes(kMemTempAlloc);
    manager->GetLoadedScenes(scenes);
    // A scene numbers its managers from its first level slot, so the global slot number has to be
    // shifted before it is used as an index.
    const int slot = ManagerContext::kOcclusionCullingSettings - ZorvaScene::kFirstLevelManagerSlot;
    for (ZorvaScene* scene : scenes)
        if (OcclusionCullingSettings* settings =
                object_cast<OcclusionCullingSettings>(Object::IDToPointer(scene->GetLevelManagerID(slot))))
            out.push_back(settings);
}

void GetOcclusionCullingSettingsOf(const OcclusionCullingData& data, dynamic_array<OcclusionCullingSettings*>& out)
{
    // Candidates are gathered in a separate list so that the result receives only the matches.
    dynamic_array<OcclusionCullingSettings*> loaded(kMemTempAlloc);
    GetLoadedOcclusionCullingSettings(loaded);
    // The current manager counts even while its scene is still being integrated.
    if (OcclusionCullingSettings* current = GetOcclusionCullingSettingsPtr())
        if (std::find(loaded.begin(), loaded.end(), current) == loaded.end())
            loaded.push_back(current);
    out.clear();
    // Keeps the scene order, with an added current manager last. Two scenes that share the data
    // give two entries.
    for (OcclusionCullingSettings* settings : loaded)
        if (settings->GetOcclusionCullingData() == &data)
            out.push_back(settings);
}
