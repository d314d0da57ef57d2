#pragma once
// The per-scene manager that names the scene's baked navigation data (manager slot 23). Its class start-up
// creates the navigation manager and joins the scene events, so that a loaded scene's data is placed.

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"

class NavMeshData;

class NavMeshSettings : public LevelGameManager
{
    ZORVA_DECLARE_OBJECT(NavMeshSettings, LevelGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    NavMeshSettings(MemLabelId label, ObjectCreationMode mode);

    // Loads the data when needed; null when the reference names nothing that exists.
    NavMeshData* GetNavMeshData() const;
    void SetNavMeshData(NavMeshData* data) { m_NavMeshData = PPtr<NavMeshData>(data); }
    const PPtr<NavMeshData>& GetNavMeshDataReference() const { return m_NavMeshData; }
    bool HasNavMeshData() const { return GetNavMeshData() != nullptr; }

    static void InitializeClass();
    static void CleanupClass();

private:
    PPtr<NavMeshData> m_NavMeshData;
};

