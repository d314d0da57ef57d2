#pragma once
// Bundles for the asset-bundle tests: two prefabs ("hero" and "shield", each a game object with its
// transform) under the container keys "assets/prefabs/hero.prefab" and "assets/prefabs/shield.prefab",
// written by the engine's own transfer functions into a bundle file, stored, LZ4 or stream-compressed
// LZMA. The caching root is a temporary folder; the caching manager starts afresh in every test.

#include <string>
#include <vector>

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/Tests/ArchiveTestData.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tools/DataWriters/AssetBundleWriter.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

// The oldest stored layout of a bundle: names straight to objects, and a main object.
class LegacyBundleV1 : public NamedObject
{
    ZORVA_DECLARE_OBJECT(LegacyBundleV1, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LegacyBundleV1(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    std::multimap<core::string, PPtr<Object>> m_Container;
    PPtr<Object> m_MainAsset;
};

enum Packing
{
    kStored,
    kLz4,
    kStreamedLzma,
};

struct BundleOptions
{
    std::string cab = "CAB-1234";
    std::string bundleName = "heroes";
    Packing packing = kLz4;
    bool serializedFlag = true;
    bool withBundleObject = true;
    uint32_t runtimeCompatibility = 1;
    // The bundle object stored in the version-1 layout.
    bool legacyLayout = false;
    // The shield's transform a child of the hero's, listed first in the preload table after the hero itself: the
    // load numbers the objects in that order, so the child's transform sorts between the hero and the hero's
    // transform. Both names load the whole tree.
    bool shieldUnderHero = false;
};

class AssetBundleTest : public LoadingEngineTest
{
protected:

    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        m_Folder.MakeFolder("Caches");
        HostFolders folders;
        m_Caches = m_Folder.Path("Caches");
        folders.caches = m_Caches.c_str();
        SetHostFolders(folders);
    }
    void TearDown() override
    {
        ReleaseCachingManager();
        SetHostFolders(HostFolders());
        LoadingEngineTest::TearDown();
    }

    // The serialized file of the bundle: the AssetBundle at 1, then the prefabs.
    std::vector<uint8_t> MakeSerializedFile(const BundleOptions& options)
    {
        GameObject& hero = NewGameObject("hero");
        GameObject& shield = NewGameObject("shield");
        AssetBundle* bundle = CreateObjectFromCode<AssetBundle>();
        bundle->m_AssetBundleName = options.bundleName.c_str();
        bundle->m_RuntimeCompatibility = options.runtimeCompatibility;
        Transform* heroTransform = hero.QueryComponent<Transform>();
        Transform* shieldTransform = shield.QueryComponent<Transform>();
        std::vector<Object*> preload = {&hero, heroTransform, &shield, shieldTransform};
        if (options.shieldUnderHero)
        {
            shieldTransform->SetParent(heroTransform);
            preload = {&hero, shieldTransform, heroTransform, &shield};
        }
        for (Object* object : preload)
            bundle->m_PreloadTable.push_back(PPtr<Object>(object));
        AssetInfo heroInfo;
        heroInfo.preloadSize = options.shieldUnderHero ? 4 : 2;
        heroInfo.asset = PPtr<Object>(&hero);
        AssetInfo shieldInfo;
        shieldInfo.preloadIndex = options.shieldUnderHero ? 0 : 2;
        shieldInfo.preloadSize = options.shieldUnderHero ? 4 : 2;
        shieldInfo.asset = PPtr<Object>(&shield);
        bundle->m_Container.emplace("assets/prefabs/hero.prefab", heroInfo);
        bundle->m_Container.emplace("assets/prefabs/shield.prefab", shieldInfo);
        bundle->m_MainAsset = heroInfo;

        std::vector<std::pair<int64_t, Object*>> objects = {{2, &hero}, {3, heroTransform}, {4, &shield},
                                                            {5, shieldTransform}};
        LegacyBundleV1* legacy = CreateObjectFromCode<LegacyBundleV1>();
        legacy->m_Container.emplace("hero", PPtr<Object>(&hero));
        if (options.withBundleObject)
            objects.insert(objects.begin(), {1, options.legacyLayout ? (Object*)legacy : (Object*)bundle});
        ObjectFileWriter writer(objects);
        // Stored under the bundle's class, in the old layout.
        if (options.legacyLayout)
            writer.types[0].classID = TypeOf<AssetBundle>()->persistentTypeID;
        std::vector<uint8_t> bytes = writer.Write();
        DeleteObjectAndUnregister(legacy);
        DeleteObjectAndUnregister(bundle);
        DestroyGameObject(hero);
        if (!options.shieldUnderHero)
            DestroyGameObject(shield);
        return bytes;
    }

    // A bundle file in the test folder; empty when it could not be written.
    std::string MakeBundle(const std::string& file, const BundleOptions& options = {})
    {
        const std::vector<BundleNode> nodes = {
            {options.cab, MakeSerializedFile(options), options.serializedFlag ? static_cast<uint32_t>(kArchiveNodeSerializedFile) : 0u},
            {options.cab + ".resS", MakeMixedData(3000, 7), 0}};
        const std::string path = m_Folder.Path(file);
        m_LastCrc = 0;
        if (options.packing == kStreamedLzma)
        {
            std::vector<TestNode> testNodes;
            for (const BundleNode& node : nodes)
                testNodes.push_back(TestNode{node.path, node.bytes, node.flags});
            const std::vector<uint8_t> archive = BuildStreamedLzmaArchive(testNodes, m_Folder.Path(""));
            if (archive.empty())
                return std::string();
            WriteBytesToFile(path, archive);
            const std::vector<uint8_t> all = Concatenate(testNodes);
            m_LastCrc = Crc32Compute(all.data(), all.size());
            return path;
        }
        const CompressionKind kind = options.packing == kLz4 ? kCompressionKindLz4 : kCompressionKindNone;
        return WriteBundleArchive(path, nodes, kind, m_LastCrc) ? path : std::string();
    }

    std::string m_Caches;
    uint32_t m_LastCrc = 0;
};
