#pragma once
// A scene's link to its baked occlusion data: the scene's key in the (possibly shared) data, and its static
// renderers and occlusion portals in the order the bake numbered them. The level manager of slot 20; loading
// or destroying it makes the renderer scene bind the occlusion data anew before the next camera culls.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/dynamic_array.h"

class OcclusionCullingData;
class OcclusionPortal;
class Renderer;

class OcclusionCullingSettings : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(OcclusionCullingSettings, LevelGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    OcclusionCullingSettings(MemLabelId label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    // The data reference resolves to a live object.
    bool HasOcclusionData() const;
    OcclusionCullingData* GetOcclusionCullingData() const;
    void SetOcclusionCullingData(OcclusionCullingData* data);
    const GUID& GetSceneGUID() const { return m_SceneGUID; }
    void SetSceneGUID(const GUID& guid) { m_SceneGUID = guid; }
    dynamic_array<PPtr<Renderer>>& GetStaticRenderers() { return m_StaticRenderers; }
    const dynamic_array<PPtr<Renderer>>& GetStaticRenderers() const { return m_StaticRenderers; }
    dynamic_array<PPtr<OcclusionPortal>>& GetPortals() { return m_Portals; }
    const dynamic_array<PPtr<OcclusionPortal>>& GetPortals() const { return m_Portals; }

private:
    GUID m_SceneGUID;
    PPtr<OcclusionCullingData> m_OcclusionCullingData;
    dynamic_array<PPtr<Renderer>> m_StaticRenderers;
    dynamic_array<PPtr<OcclusionPortal>> m_Portals;
};

// The active scene's manager (slot 20), or null.
OcclusionCullingSettings* GetOcclusionCullingSettingsPtr();
// The manager of every loaded scene (the per-scene slot of each), in the scene list's order; null entries are
// left out.
void GetLoadedOcclusionCullingSettings(dynamic_array<OcclusionCullingSettings*>& out);
// The managers of the loaded scenes (and the current one) that reference the data.
void GetOcclusionCullingSettingsOf(const OcclusionCullingData& data, dynamic_array<OcclusionCullingSettings*>& out);
