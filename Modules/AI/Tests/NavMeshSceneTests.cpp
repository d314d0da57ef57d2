// Scenes bring their navigation data: the settings read from scene files, data shared by two scenes, additive
// loads, merges and unloads, and settings naming nothing.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/NavMeshManager/NavMeshSettings.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/PreloadManager/LoadSceneOperation.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"
#include "Tests/Support/StoredLayout.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// Works on files written afresh for each test: nav.assets holds the data as object 5, a.level and
// b.level each hold settings that refer to it, and empty.level holds settings without data.
class NavMeshSceneTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        ASSERT_NE(nullptr, GetNavMeshManager()) << "the settings class creates the manager at start-up";
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        navmeshtest::FillTestFloorData(*data, true);
        Write("nav.assets", ObjectFileWriter({{5, data}}));
        // Tells the writer which file and local ID stand for the data pointer. The 5 must match
        // the ID under which nav.assets stores it, or the levels would refer to nothing.
        const ObjectFileReference nav{"nav.assets", {{5, data}}};
        for (const char* name : {"a.level", "b.level"})
        {
            NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
            settings->SetNavMeshData(data);
            Write(name, ObjectFileWriter({{1, settings}}, {nav}));
            // The originals go once they are written, so what the tests see later has been loaded
            // from the files.
            DeleteObjectAndUnregister(settings);
        }
        NavMeshSettings* empty = CreateObjectFromCode<NavMeshSettings>();
        Write("empty.level", ObjectFileWriter({{1, empty}}));
        DeleteObjectAndUnregister(empty);
        // Deleted only after both levels are written, since the settings and the reference table
        // hold this pointer.
        DeleteObjectAndUnregister(data);
        // The ID the data will have once it is loaded from the file. Tests use it to recognise the
        // object and to ask whether it is in memory.
        m_DataID = GetPersistentManager().InstanceIDForPathAndLocalID("nav.assets", 5);
    }
    // Takes things down from user to used: first the loading, then the scenes with their surfaces,
    // then the data, and last the manager's empty remains.
    void TearDown() override
    {
        DestroyPreloadManager();
        for (AsyncOperation* operation : m_Operations)
            operation->Release();
        RuntimeSceneManager& scenes = GetSceneManager();
        // Always takes index 0, because Unload removes the scene from the list. That removal is
        // also what ends the loop.
        while (scenes.GetSceneCount() > 0)
            Unload(*scenes.GetSceneAt(0));
        DestroySceneManager();
        CreateSceneManager();
        // The data belongs to an asset file and not to a scene, so it can outlive the scenes. It
        // may also be gone already, as after the test that destroys it.
        if (Object::IDToPointer(m_DataID) != nullptr)
            DestroyObjectByInstanceID(m_DataID, true);
        EXPECT_EQ(nullptr, Object::IDToPointer(m_DataID));
        GetNavMeshManager()->PurgeIfEmpty();
        LoadingEngineTest::TearDown();
    }
    void Write(const char* name, const SerializedFileWriter& writer)
    {
        const std::vector<uint8_t> bytes = writer.Write();
        // The string is built from a range, so zero bytes in the file data don't cut it short.
        m_Folder.WriteFile(name, std::string(bytes.begin(), bytes.end()));
    }
    // Starts an asynchronous load and waits for it, so the scene is complete on return. The
    // operation is kept in m_Operations and released in TearDown. The reference must not be used
    // after the scene has been unloaded.
    ZorvaScene& Load(const char* path, int mode)
    {
        SceneLoadSource source;
        source.scenePath = path;
        source.levelFileName = path;
        source.sharedAssetsFileName = "";
        source.buildIndex = 3;
        LoadSceneOperation* operation = GetSceneManager().StartSceneLoad(source, mode, 0, false);
        m_Operations.push_back(operation);
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
        EXPECT_TRUE(operation->IsDone());
        return operation->GetScene();
    }
    // Unloading the contents and removing the scene from the manager's list are separate steps,
    // and both are needed for the scene count to drop.
    void Unload(ZorvaScene& scene)
    {
        GetSceneManager().UnloadSceneInternal(scene, 1);
        GetSceneManager().RemoveScene(scene);
    }
    int32_t SurfaceCount() const { return GetNavMeshManager()->GetLoadedSurfaceCount(); }

    InstanceID m_DataID = kInstanceIDNone;
    std::vector<AsyncOperation*> m_Operations;
};

TEST_F(NavMeshSceneTest, TwoScenesNamingOneDataShareASurfaceUntilTheSecondUnloads)
{
    NavMeshManager& manager = *GetNavMeshManager();
    // Opened before the loads, so that a message from either of them is caught.
    LogCapture log;
    ZorvaScene& a = Load("a.level", RuntimeSceneManager::kLoadSingle);
    ZorvaScene& b = Load("b.level", RuntimeSceneManager::kLoadAdditive);
    EXPECT_EQ(0, log.Count("NavMesh")) << log.Console();
    ASSERT_EQ(2u, manager.GetOwners().size());
    // Owners are listed in load order, which the indices here rely on.
    EXPECT_EQ(a.GetHandle(), manager.GetOwners()[0].owner);
    EXPECT_EQ(b.GetHandle(), manager.GetOwners()[1].owner) << "the additive load placed its own settings' data";
    // 0 means no surface. Without this check, two failed placements would pass the comparison on
    // the next line.
    EXPECT_NE(0, manager.GetOwners()[0].surfaceId);
    EXPECT_EQ(manager.GetOwners()[0].surfaceId, manager.GetOwners()[1].surfaceId);
    EXPECT_EQ(1, SurfaceCount());
    EXPECT_EQ(m_DataID, manager.GetOwners()[0].data->GetInstanceID());

    // Takes away one owner of two. The surface stays because the other scene still uses it, and
    // goes with that scene two lines further on.
    Unload(a);
    EXPECT_EQ(1, SurfaceCount());
    Unload(b);
    EXPECT_EQ(0, SurfaceCount());
    EXPECT_TRUE(manager.GetOwners().empty());
}

TEST_F(NavMeshSceneTest, MergingMovesTheOwnersAndSettingsNamingNothingPlaceNothing)
{
    NavMeshManager& manager = *GetNavMeshManager();
    ZorvaScene& empty = Load("empty.level", RuntimeSceneManager::kLoadSingle);
    // The settings were loaded, but without data they add no owner entry, not even one with
    // surface 0.
    EXPECT_TRUE(manager.GetOwners().empty());
    EXPECT_EQ(0, SurfaceCount());

    ZorvaScene& a = Load("a.level", RuntimeSceneManager::kLoadAdditive);
    ASSERT_EQ(1u, manager.GetOwners().size());
    // The first scene is merged into the second: a's entry now carries the handle of empty, and
    // the surface stays the same single one.
    GetSceneManager().MergeScenes(a, empty);
    EXPECT_EQ(empty.GetHandle(), manager.GetOwners()[0].owner);
    EXPECT_EQ(1, SurfaceCount());
    // The surface goes with the scene it was merged into, which shows that the ownership really
    // moved.
    Unload(empty);
    EXPECT_EQ(0, SurfaceCount());
}

TEST_F(NavMeshSceneTest, DestroyingPlacedDataTakesItsSurfaceFirst)
{
    Load("a.level", RuntimeSceneManager::kLoadSingle);
    ASSERT_EQ(1, SurfaceCount());
    // The scene is still loaded here. The owner entry has to go along with the surface, or it
    // would keep a pointer to destroyed data.
    DestroyObjectByInstanceID(m_DataID, true);
    EXPECT_EQ(0, SurfaceCount());
    EXPECT_TRUE(GetNavMeshManager()->GetOwners().empty());
}

TEST_F(NavMeshSceneTest, PlacedDataOutlivesTheUnusedAssetCollectionUntilItsSurfaceGoes)
{
    NavMeshManager& manager = *GetNavMeshManager();
    // Loaded by its ID with no scene involved, so no settings object refers to the data and only
    // the placement below can keep it alive.
    NavMeshData* data = object_cast<NavMeshData>(LoadObjectByInstanceID(m_DataID));
    ASSERT_NE(nullptr, data);
    const int32_t surface = manager.AddData(data, data->GetPosition(), data->GetRotation());
    ASSERT_NE(0, surface);
    UnloadUnusedAssetsImmediate(false, false);
    // Compares the pointer as well as checking for presence: it must be the same object, not one
    // loaded again.
    ASSERT_EQ(data, Object::IDToPointer(m_DataID)) << "placed data is in use";
    // With the surface gone, the same collection call now destroys the data, so the surface was
    // what kept it. The local pointer must not be used after that.
    manager.UnloadSurface(surface);
    UnloadUnusedAssetsImmediate(false, false);
    EXPECT_EQ(nullptr, Object::IDToPointer(m_DataID));
}

// Kept apart from the scene fixture, as this test writes its own two files and needs none of the
// levels.
class NavMeshSettingsTest : public LoadingEngineTest
{
};

// Stored data with a version and no fields, as if written without the reference.
struct BareSettingsLayout
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.SetVersion(2); }
};

TEST_F(NavMeshSettingsTest, AStoredTreeWithoutTheDataKeepsNullAndReferencesAreRemapped)
{
    NavMeshSettings* fresh = CreateObjectFromCode<NavMeshSettings>();
    EXPECT_TRUE(fresh->GetNavMeshDataReference().IsNull());
    EXPECT_FALSE(fresh->HasNavMeshData());
    // A stored layout without "m_NavMeshData" leaves the field as it was.
    NavMeshData* kept = CreateObjectFromCode<NavMeshData>();
    // Set to a real object first, because with null in the field, "left as it was" would look the
    // same as "reset to null".
    fresh->SetNavMeshData(kept);
    BareSettingsLayout bare;
    ReadFromStoredLayout(bare, *fresh, "NavMeshSettings");
    EXPECT_EQ(kept->GetInstanceID(), fresh->GetNavMeshDataReference().GetInstanceID());
    EXPECT_EQ(kept, fresh->GetNavMeshData());
    DeleteObjectAndUnregister(fresh);
    DeleteObjectAndUnregister(kept);

    // A reference into another file comes back as that file's object.
    NavMeshData* data = CreateObjectFromCode<NavMeshData>();
    NavMeshSettings* settings = CreateObjectFromCode<NavMeshSettings>();
    settings->SetNavMeshData(data);
    // The data is entered under local ID 9 both in this reference and in other.assets. Both files
    // are written before the objects are deleted, as the writer works from the live pointers.
    const std::vector<uint8_t> sceneBytes = ObjectFileWriter({{1, settings}}, {{"other.assets", {{9, data}}}}).Write();
    m_Folder.WriteFile("one.level", std::string(sceneBytes.begin(), sceneBytes.end()));
    const std::vector<uint8_t> dataBytes = ObjectFileWriter({{9, data}}).Write();
    m_Folder.WriteFile("other.assets", std::string(dataBytes.begin(), dataBytes.end()));
    DeleteObjectAndUnregister(settings);
    DeleteObjectAndUnregister(data);
    PersistentManager& persistent = GetPersistentManager();
    const InstanceID settingsID = persistent.InstanceIDForPathAndLocalID("one.level", 1);
    const InstanceID dataID = persistent.InstanceIDForPathAndLocalID("other.assets", 9);
    // Only the settings are loaded explicitly. The ID is compared before HasNavMeshData is called,
    // since that call loads the data.
    NavMeshSettings* loaded = object_cast<NavMeshSettings>(LoadObjectByInstanceID(settingsID));
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(dataID, loaded->GetNavMeshDataReference().GetInstanceID());
    EXPECT_TRUE(loaded->HasNavMeshData()) << "the data is loaded when asked for";
    DestroyObjectByInstanceID(settingsID, true);
    DestroyObjectByInstanceID(dataID, true);
}
} // namespace
