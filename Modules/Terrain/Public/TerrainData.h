#pragma once
// The asset holding a terrain's shape and vegetation: height field, texture layers, details and trees,
// embedded by value. The terrains drawing it are its users; changes reach them as change flags, by a direct
// call and as the message "OnTerrainChanged" to their game objects' components.

#include "Modules/Terrain/Public/DetailDatabase.h"
#include "Modules/Terrain/Public/Heightmap.h"
#include "Modules/Terrain/Public/SplatDatabase.h"
#include "Modules/Terrain/Public/TreeDatabase.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Rect.h"

class MessageIdentifier;
class TerrainDataUser;

// "TerrainChangedFlags"
enum TerrainChangedFlags : uint32_t
{
    kTerrainChangedHeightmap = 1,
    kTerrainChangedTreeInstances = 2,
    kTerrainChangedDelayedHeightmapUpdate = 4,
    kTerrainChangedFlushEverythingImmediately = 8,
    kTerrainChangedRemoveDirtyDetailsImmediately = 0x10,
    kTerrainChangedHeightmapResolution = 0x20,
    kTerrainChangedWillBeDestroyed = 0x100,
};

extern MessageIdentifier kTerrainChanged;

class TerrainData : public NamedObject
{
    ZORVA_DECLARE_OBJECT(TerrainData, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    TerrainData(MemLabelId label, ObjectCreationMode mode);
    ~TerrainData() override;

    // Made from code: a one-level 33 x 33 heightmap, then the after-load step.
    static TerrainData* CreateFromCode();

    void CheckConsistency() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;

    void NotifyUsers(uint32_t flags);
    bool AddUser(TerrainDataUser* user);
    bool RemoveUser(TerrainDataUser* user);
    const dynamic_array<TerrainDataUser*>& GetUsers() const { return m_Users; }
    void SendHeightmapChangedCallback(const RectInt& region, bool flag);

    Heightmap& GetHeightmap() { return m_Heightmap; }
    const Heightmap& GetHeightmap() const { return m_Heightmap; }
    SplatDatabase& GetSplatDatabase() { return m_SplatDatabase; }
    TreeDatabase& GetTreeDatabase() { return m_TreeDatabase; }
    DetailDatabase& GetDetailDatabase() { return m_DetailDatabase; }

private:
    SplatDatabase m_SplatDatabase;
    TreeDatabase m_TreeDatabase;
    DetailDatabase m_DetailDatabase;
    Heightmap m_Heightmap;
    dynamic_array<TerrainDataUser*> m_Users;
};
