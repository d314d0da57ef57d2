/*
 * Tests the bundle object, its manager, the module's interface and the manifest without any bundle
 * file. Bundles are made in memory and filled directly through their fields, so RebuildLookups has
 * to run after a change before a name or preload lookup can see it. Where the stored form matters,
 * an object is written to a byte array and read back into another one. Bundles listed in m_Bundles
 * are unregistered and deleted by TearDown; other objects are deleted by the test that made them.
 */
#include "Modules/AssetBundle/Tests/AssetBundleTestFixture.h"

#include "Modules/AssetBundle/Public/AssetBundleManifest.h"
#include "Modules/AssetBundle/Public/AssetBundleUtility.h"
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

// A class for these tests that writes the version 1 layout, in which a container name leads
// straight to an object, without a preload slice. Its bytes are later read into an AssetBundle.
ZORVA_IMPLEMENT_OBJECT(LegacyBundleV1, 910142, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(LegacyBundleV1)

template <class TransferFunction> void LegacyBundleV1::Transfer(TransferFunction& transfer)
{
    // The field names must stay those of AssetBundle, because the read through the stored type
    // tree pairs fields by name.
    Super::Transfer(transfer);
    transfer.SetVersion(1);
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_MainAsset, "m_MainAsset");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LegacyBundleV1)

namespace
{
class AssetBundleObject : public AssetBundleTest
{
protected:
    // Makes a bundle with one container entry per key, adds it to m_Bundles for clean-up and
    // leaves registering it to the test.
    AssetBundle* NewBundle(const char* name, bool scenes, std::initializer_list<const char*> keys)
    {
        AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
        bundle->m_AssetBundleName = name;
        bundle->m_IsStreamedSceneAssetBundle = scenes;
        InstanceID id = 1000;
        for (const char* key : keys)
        {
            AssetInfo info;
            // The ID is raised before use, so the entries get 1002, 1004 and so on. No objects
            // with these IDs are created; the lookups need just the numbers.
            info.asset = PPtr<Object>::FromInstanceID(id += 2);
            // Equal keys are kept side by side, which the tests with a repeated name rely on.
            bundle->m_Container.emplace(key, info);
        }
        bundle->RebuildLookups();
        m_Bundles.push_back(bundle);
        return bundle;
    }
    void TearDown() override
    {
        for (AssetBundle* bundle : m_Bundles)
        {
            // Done for bundles that were never registered or are already unregistered too, and
            // before the deletion, so that the manager keeps no pointer to a deleted bundle.
            GetAssetBundleManager().UnregisterAssetBundle(bundle);
            DeleteObjectAndUnregister(bundle);
        }
        AssetBundleTest::TearDown();
    }
    static size_t RangeSize(const AssetBundle::Range& range) { return std::distance(range.first, range.second); }

    std::vector<AssetBundle*> m_Bundles;
};

TEST_F(AssetBundleObject, NamesAreFoundByPathFileNameAndShortName)
{
    // The same key twice, so a name that matches has to yield both entries, not just the first.
    AssetBundle* bundle = NewBundle("art", false, {"assets/art/sprite.png", "assets/art/sprite.png"});
    struct Case
    {
        const char* name;
        size_t found;
    };
    // The short name, the file name and the full path match in any case, and backslashes count as
    // slashes. A part of the path such as "Art/Sprite.png" or a mere beginning such as "sprit"
    // finds nothing.
    for (const Case& c : {Case{"Sprite", 2}, Case{"Sprite.PNG", 2}, Case{"Art/Sprite.png", 0},
                          Case{"assets\\art\\sprite.png", 2}, Case{"ASSETS/ART/SPRITE.PNG", 2}, Case{"sprit", 0}})
        EXPECT_EQ(RangeSize(bundle->GetPathRange(c.name)), c.found) << c.name;

    // Explicit layout without path flags: exact container keys only.
    bundle->m_ExplicitDataLayout = true;
    bundle->m_PathFlags = 0;
    // The flags take effect when the lookups are built. Afterwards even the capital in
    // "Assets/art/sprite.png" makes the lookup miss.
    bundle->RebuildLookups();
    EXPECT_EQ(RangeSize(bundle->GetPathRange("sprite")), 0u);
    EXPECT_EQ(RangeSize(bundle->GetPathRange("Assets/art/sprite.png")), 0u);
    EXPECT_EQ(RangeSize(bundle->GetPathRange("assets/art/sprite.png")), 2u);
}

TEST_F(AssetBundleObject, MountPointsFollowTheFirstNodesName)
{
    // The mount folder is the node's name without its extension, and appending the full node name
    // gives the path of the file inside it.
    EXPECT_STREQ(GetAssetBundleMountPoint("CAB-1234.resource").c_str(), "archive:/CAB-1234/");
    EXPECT_STREQ(AppendPathName(GetAssetBundleMountPoint("CAB-1234.resource"), "CAB-1234.resource").c_str(),
                 "archive:/CAB-1234/CAB-1234.resource");
    EXPECT_STREQ(GetAssetBundleMountPoint("BuildPlayer-Board.sharedAssets").c_str(), "archive:/BuildPlayer-Board/");
    // A name that begins with neither "CAB-" nor "BuildPlayer-" gets no folder of its own, just
    // the bare prefix.
    EXPECT_STREQ(GetAssetBundleMountPoint("data/other.bin").c_str(), "archive:/");
}

TEST_F(AssetBundleObject, PreloadSlicesOutsideTheTableAreRefused)
{
    AssetBundle* bundle = NewBundle("slices", false, {"a", "b"});
    bundle->m_PreloadTable.push_back(PPtr<Object>::FromInstanceID(77));
    // The first slice covers the one entry of the table. The second starts at 1 with size
    // 0x7fffffff: the sum 0x80000000 is beyond a signed 32-bit number, so a check that simply adds
    // the two could wrap round and let it pass.
    bundle->m_Container.begin()->second.preloadSize = 1;
    (++bundle->m_Container.begin())->second.preloadIndex = 1;
    (++bundle->m_Container.begin())->second.preloadSize = 0x7fffffff;
    bundle->RebuildLookups();
    dynamic_array<InstanceID> list(kMemTempAlloc);
    EXPECT_TRUE(bundle->GetPreloadData(bundle->m_Container.begin()->second.asset.GetInstanceID(), list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], 77);
    LogCapture log;
    EXPECT_FALSE(bundle->GetPreloadData((++bundle->m_Container.begin())->second.asset.GetInstanceID(), list));
    // The refusal leaves the caller's list as it was, with the entry from the call before. An ID
    // that isn't in the container, as in the last line, is refused too.
    EXPECT_EQ(list.size(), 1u);
    EXPECT_EQ(log.Count("AssetBundle 'slices'"), 1);
    EXPECT_FALSE(bundle->GetPreloadData(12345, list));
}

TEST_F(AssetBundleObject, ASceneRegisteredTwiceStaysWithTheFirstBundle)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* first = NewBundle("first", true, {"Assets/Scenes/Board.zorva"});
    AssetBundle* second = NewBundle("second", true, {"Assets/Scenes/Board.zorva"});
    manager.RegisterAssetBundle(first);
    LogCapture log;
    manager.RegisterAssetBundle(second);
    EXPECT_EQ(log.Count("Scene 'Assets/Scenes/Board.zorva' from AssetBundle 'second' is already registered with "
                        "another AssetBundle 'first'."),
              1);
    core::string registered;
    // The Find methods are called with the manager's lock held for reading; registering and
    // unregistering happen outside it.
    manager.GetLock().ReadLock();
    EXPECT_EQ(manager.FindAssetBundleForScene("Board", registered), first);
    EXPECT_STREQ(registered.c_str(), "Assets/Scenes/Board.zorva");
    // A scene is found by its file name, by the end of its path or by the whole path, but the
    // whole path in different case finds nothing.
    EXPECT_EQ(manager.FindAssetBundleForScene("Scenes/Board", registered), first);
    EXPECT_EQ(manager.FindAssetBundleForScene("assets/scenes/board.ZORVA", registered), nullptr);
    manager.GetLock().ReadUnlock();

    // The second bundle never got the scene, so unregistering it must not remove the entry of the
    // first.
    manager.UnregisterAssetBundle(second);
    manager.GetLock().ReadLock();
    EXPECT_EQ(manager.FindAssetBundleForScene("Board", registered), first);
    manager.GetLock().ReadUnlock();
    // Not opened from an archive: nothing to resolve into.
    EXPECT_FALSE(GetIAssetBundle()->ResolveScene("Board", registered, registered, registered));
    manager.UnregisterAssetBundle(first);
    manager.GetLock().ReadLock();
    EXPECT_EQ(manager.FindAssetBundleForScene("Board", registered), nullptr);
    manager.GetLock().ReadUnlock();
}

TEST_F(AssetBundleObject, BundlesByNameTakeTheLaterOfTwoAndTheClassTestIsExact)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    AssetBundle* a = NewBundle("same", false, {});
    AssetBundle* b = NewBundle("same", false, {});
    manager.RegisterAssetBundle(a);
    manager.RegisterAssetBundle(b);
    EXPECT_EQ(manager.GetBundleNameCount(), 1u);
    manager.GetLock().ReadLock();
    EXPECT_EQ(manager.FindAssetBundleByName("same"), b);
    manager.GetLock().ReadUnlock();
    // The name is stored once and stood for b, yet unregistering a removes it, since removal goes
    // by name.
    manager.UnregisterAssetBundle(a);
    EXPECT_EQ(manager.GetBundleNameCount(), 0u);

    IAssetBundle* module = GetIAssetBundle();
    ASSERT_NE(module, nullptr);
    EXPECT_STREQ(module->GetArchivePrefix(), "archive:/");
    EXPECT_TRUE(module->IsAssetBundleClass(TypeOf<AssetBundle>()));
    EXPECT_FALSE(module->IsAssetBundleClass(TypeOf<NamedObject>()));
}

TEST_F(AssetBundleObject, TransferRoundTripKeepsTheTableOfContents)
{
    // The keys are given out of order and with a repeat; the copy must have three entries that
    // begin with "a/y.png".
    AssetBundle* bundle = NewBundle("round", false, {"b/x.png", "a/y.png", "a/y.png"});
    bundle->m_Dependencies.push_back("shared");
    bundle->m_SceneHashes.insert(core::string("Assets/S.zorva"), core::string("BuildPlayer-S"));
    bundle->m_ExplicitDataLayout = true;
    // Stored as 1 and read back as 5, which is 1 | 4: the read adds the bit for lower-case
    // lookups.
    bundle->m_PathFlags = 1;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*bundle, bytes);

    AssetBundle* copy = CreateObjectFromCode<AssetBundle>();
    m_Bundles.push_back(copy);
    MemoryCacheReader reader(bytes);
    // The result is the number of bytes read. That it equals the size written shows that reader
    // and writer agree on the layout to the last field.
    EXPECT_EQ(ReadObjectFast(*copy, reader, 0, bytes.size()), bytes.size());
    EXPECT_STREQ(copy->GetAssetBundleName().c_str(), "round");
    EXPECT_EQ(copy->GetContainer().size(), 3u);
    EXPECT_STREQ(copy->GetContainer().begin()->first.c_str(), "a/y.png");
    ASSERT_EQ(copy->GetDependencies().size(), 1u);
    core::string scene;
    EXPECT_TRUE(copy->GetSceneHash("Assets/S.zorva", scene));
    EXPECT_STREQ(scene.c_str(), "BuildPlayer-S");
    EXPECT_TRUE(copy->IsExplicitDataLayout());
    // A name index asks for lower-case lookups.
    EXPECT_EQ(copy->GetPathFlags(), 5);
    EXPECT_EQ(copy->GetRuntimeCompatibility(), 1u);
}

TEST_F(AssetBundleObject, AVersionOneLayoutReadsIntoEmptySlicesAndIsMarkedIncompatible)
{
    LegacyBundleV1* legacy = CreateObjectFromCode<LegacyBundleV1>();
    legacy->m_Container.emplace("b", PPtr<Object>::FromInstanceID(20));
    legacy->m_Container.emplace("a", PPtr<Object>::FromInstanceID(10));
    legacy->m_MainAsset = PPtr<Object>::FromInstanceID(10);
    TypeTree stored;
    // The type tree has to come from the legacy object, as it describes the bytes written below;
    // both are taken before the object is deleted.
    GenerateTypeTree(*legacy, stored, 0);
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*legacy, bytes);
    DeleteObjectAndUnregister(legacy);

    AssetBundle* bundle = NewBundle("before", false, {});
    // Set to 1 first, so that the 0 found afterwards must come from the read and not from a
    // default.
    bundle->m_RuntimeCompatibility = 1;
    MemoryCacheReader reader(bytes);
    EXPECT_EQ(ReadObjectWithTypeTree(*bundle, reader, 0, bytes.size(), stored.Root(), 0), bytes.size());
    ASSERT_EQ(bundle->GetContainer().size(), 2u);
    EXPECT_STREQ(bundle->GetContainer().begin()->first.c_str(), "a");
    for (const auto& entry : bundle->GetContainer())
    {
        EXPECT_EQ(entry.second.preloadIndex, 0);
        EXPECT_EQ(entry.second.preloadSize, 0);
    }
    EXPECT_EQ(bundle->GetMainAsset().asset.GetInstanceID(), 10);
    EXPECT_EQ(bundle->GetRuntimeCompatibility(), 0u);
    // This layout stores no flags, so the bundle ends up with 7, that is 1 | 2 | 4. "B" then finds
    // the key "b" without a call to RebuildLookups here, so the read has built the lookups.
    EXPECT_EQ(bundle->GetPathFlags(), 7);
    EXPECT_EQ(RangeSize(bundle->GetPathRange("B")), 1u);
    core::string message;
    EXPECT_FALSE(CheckRuntimeCompatibility(*bundle, "old", message));
}

TEST_F(AssetBundleObject, ManifestKeepsItsStoredOrder)
{
    AssetBundleManifest* manifest = CreateObjectFromCode<AssetBundleManifest>();
    // Index 2 goes in before 1, so a copy that sorted its entries would fail the checks below.
    manifest->m_AssetBundleNames.push_back({2, core::string("b")});
    manifest->m_AssetBundleNames.push_back({1, core::string("a")});
    manifest->m_AssetBundlesWithVariant.push_back(2);
    AssetBundleInfo info;
    // The last of the 16 bytes, so a hash that is cut short on the way would be noticed.
    info.AssetBundleHash.bytes[15] = 9;
    info.AssetBundleDependencies.push_back(1);
    manifest->m_AssetBundleInfos.push_back({2, info});
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToArray(*manifest, bytes);

    AssetBundleManifest* copy = CreateObjectFromCode<AssetBundleManifest>();
    MemoryCacheReader reader(bytes);
    EXPECT_EQ(ReadObjectFast(*copy, reader, 0, bytes.size()), bytes.size());
    ASSERT_EQ(copy->m_AssetBundleNames.size(), 2u);
    EXPECT_EQ(copy->m_AssetBundleNames[0].first, 2);
    EXPECT_STREQ(copy->m_AssetBundleNames[1].second.c_str(), "a");
    ASSERT_EQ(copy->m_AssetBundleInfos.size(), 1u);
    EXPECT_EQ(copy->m_AssetBundleInfos[0].second.AssetBundleHash.bytes[15], 9);
    EXPECT_EQ(copy->m_AssetBundleInfos[0].second.AssetBundleDependencies.size(), 1u);
    // Manifests aren't in m_Bundles, so TearDown doesn't know them and they are deleted here.
    DeleteObjectAndUnregister(manifest);
    DeleteObjectAndUnregister(copy);
}
} // namespace
