/*
 * Loads, creates, notifies and tears down a terrain data asset. The stored form goes through
 * Transfer, and AwakeFromLoad then runs the databases' after-load steps and links the asset to the
 * enabled terrains that refer to it. Later changes pass through NotifyUsers, which walks the
 * sorted user list that AddUser and RemoveUser keep. PrepareDestroy tells the same users first and
 * releases the databases' resources afterwards.
 */
#include "Modules/Terrain/Public/TerrainData.h"

#include "Modules/Terrain/Public/TerrainDataTransfer.h"
#include "Modules/Terrain/Public/TerrainDataUser.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/TerrainScriptingClasses.h"

#include <algorithm>

ZORVA_IMPLEMENT_OBJECT(TerrainData, 156, kTypeNoFlags)

MessageIdentifier kTerrainChanged("OnTerrainChanged", MessageIdentifier::kSendToScripts, TypeOf<int>(),
                                  "TerrainChangedFlags");

// The list is a function-local static, built on the first call, so it can be used whatever the
// order of static initialisation. It holds plain pointers and owns no terrain.
dynamic_array<TerrainDataUser*>& GetActiveTerrainList()
{
    static dynamic_array<TerrainDataUser*> s_ActiveTerrains(kMemTerrain);
    return s_ActiveTerrains;
}

// The tree database has no line of its own here, because the detail database writes and reads the
// trees inside its own block. The user list is not stored; AwakeFromLoad fills it again.
template <class TransferFunction> void TerrainData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SplatDatabase, "m_SplatDatabase", MetaHideInEditor);
    transfer.Transfer(m_DetailDatabase, "m_DetailDatabase", MetaHideInEditor);
    transfer.Transfer(m_Heightmap, "m_Heightmap", MetaHideInEditor);
    if (transfer.IsReading())
        m_DetailDatabase.SetDetailPrototypesDirty();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(TerrainData)

TerrainData::TerrainData(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_SplatDatabase(this), m_TreeDatabase(this), m_DetailDatabase(this, &m_TreeDatabase),
      m_Heightmap(this), m_Users(kMemTerrain)
{
}

TerrainData::~TerrainData() = default;

TerrainData* TerrainData::CreateFromCode()
{
    TerrainData* data = static_cast<TerrainData*>(
        Object::Produce(TypeOf<TerrainData>(), TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject,
                        kCreateObjectDefault));
    if (!data)
        return nullptr;
    data->Reset();
    // Set before the after-load step, so that the heightmap's PostLoad already works on its final
    // size.
    data->m_Heightmap.SetResolution(0);
    data->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return data;
}

void TerrainData::CheckConsistency()
{
    Super::CheckConsistency();
    m_Heightmap.CheckConsistency();
    m_TreeDatabase.ValidateTrees();
    m_DetailDatabase.CheckPatchCount();
    m_DetailDatabase.RemoveInvalidDetailLayers();
}

// Terrains are matched by instance ID, so no reference has to be resolved during the load. A
// repeated load registers nobody twice, since AddUser refuses a user already listed.
void TerrainData::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    m_SplatDatabase.PostLoad();
    m_Heightmap.PostLoad();
    // Terrains enabled before this data was loaded register now.
    for (TerrainDataUser* terrain : GetActiveTerrainList())
        if (terrain->GetTerrainDataInstanceID() == GetInstanceID())
            AddUser(terrain);
    // Ends with the rebuild notice (8), which then reaches those terrains too.
    m_TreeDatabase.RefreshPrototypes();
    m_DetailDatabase.RefreshPrototypesNow();
}

void TerrainData::PrepareDestroy()
{
    // Sent while the databases still hold their resources, so users can react before anything
    // below is released.
    NotifyUsers(kTerrainChangedWillBeDestroyed);
    m_Heightmap.MainThreadCleanup();
    m_SplatDatabase.MainThreadCleanup();
    m_TreeDatabase.ReleaseAllPrototypeMaterials();
    m_DetailDatabase.DestroyDetailAtlas();
    Super::PrepareDestroy();
}

// A height change also counts as a tree change, because trees stand on the ground: flags 1 reach
// the users as 3, and 0x21 as 0x23. The delayed update (4) lacks bit 1 and passes unchanged.
void TerrainData::NotifyUsers(uint32_t flags)
{
    if (flags & kTerrainChangedHeightmap)
    {
        // Runs once, ahead of the loop, so that no user is told before the tree positions are
        // recalculated.
        m_TreeDatabase.RecalculateTreePositions();
        flags |= kTerrainChangedTreeInstances;
    }
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        TerrainDataUser* user = m_Users[i];
        user->HandleTerrainChanged(flags);
        if (GameObject* go = user->GetTerrainGameObject())
        {
            MessageData data;
            // The cast matches the int parameter type with which the message was declared.
            data.SetData(static_cast<int>(flags), TypeOf<int>());
            go->SendMessage(kTerrainChanged, data);
        }
    }
}

// Keeps the list sorted by address and free of duplicates, which the binary searches here and in
// RemoveUser depend on. False means the user was already there.
bool TerrainData::AddUser(TerrainDataUser* user)
{
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), user);
    if (at != m_Users.end() && *at == user)
        return false;
    m_Users.insert(at, user);
    return true;
}

bool TerrainData::RemoveUser(TerrainDataUser* user)
{
    auto at = std::lower_bound(m_Users.begin(), m_Users.end(), user);
    // The end test must come first: when the searched address is above all those listed, the
    // search returns the end, which must not be dereferenced.
    if (at == m_Users.end() || *at != user)
        return false;
    m_Users.erase(at);
    return true;
}

void TerrainData::SendHeightmapChangedCallback(const RectInt& region, bool flag)
{
    ScriptingObjectPtr script = GetScriptingHandle().Resolve();
    if (!script)
        return;
    Invoke_TerrainCallbacks_InvokeHeightmapChangedCallback(script, region, flag);
}

// The databases

SplatDatabase::SplatDatabase(TerrainData* owner)
    : m_Owner(owner), m_TerrainLayers(kMemTerrain), m_AlphaTextures(kMemTerrain), m_StoredSplats(kMemTerrain)
{
}
