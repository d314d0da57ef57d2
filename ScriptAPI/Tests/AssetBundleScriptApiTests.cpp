// Asset bundles as scripts use them: loading from a file, assets by name and type (the generic form typed),
// the argument checks made before the engine is asked, streamed-scene bundles, missing files, and the
// unload after which the bundle and, with true, its objects are gone.
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Modules/AssetBundle/Public/AssetBundleManager.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageFormat.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tools/DataWriters/AssetBundleWriter.h"

#include "Tarvik/TypeOf.h"

namespace modulescripts
{
namespace
{
using ScriptBundle = ZorvaEngine::AssetBundle;

constexpr const char* kHeroKey = "assets/prefabs/hero.prefab";

int CountLiveOf(const RuntimeType* type)
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindObjectsOfType(type, objects, false);
    return static_cast<int>(objects.size());
}

class AssetBundleScriptTest : public ModuleScriptTest
{
protected:
    // A bundle file holding the prefab "hero" (a game object with its transform) under kHeroKey.
    std::string MakeHeroBundle(const char* file, bool streamedScenes = false)
    {
        GameObject& hero = NewGameObject("hero");
        Transform* transform = hero.QueryComponent<Transform>();
        ::AssetBundle* bundle = CreateObjectFromCode<::AssetBundle>();
        bundle->m_AssetBundleName = "heroes";
        bundle->m_IsStreamedSceneAssetBundle = streamedScenes;
        bundle->m_PreloadTable.push_back(PPtr<Object>(&hero));
        bundle->m_PreloadTable.push_back(PPtr<Object>(transform));
        AssetInfo info;
        info.preloadSize = 2;
        info.asset = PPtr<Object>(&hero);
        bundle->m_Container.emplace(kHeroKey, info);
        const std::vector<uint8_t> bytes = WriteSerializedObjects({{1, bundle}, {2, &hero}, {3, transform}});
        DeleteObjectAndUnregister(bundle);
        DestroyGameObject(hero);
        const std::string path = m_Folder.Path(file);
        uint32_t crc = 0;
        EXPECT_TRUE(WriteBundleArchive(path, {BundleNode{"CAB-heroes", bytes, kArchiveNodeSerializedFile}},
                                       kCompressionKindLz4, crc));
        return path;
    }
};
} // namespace

TEST_F(AssetBundleScriptTest, LoadsAnAssetByNameAndTypeAndUnloadsTheBundleWithItsObjects)
{
    ScriptBundle* bundle = ScriptBundle::LoadFromFile(Text(MakeHeroBundle("heroes.bundle").c_str()));
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(bundle)) << m_Log->Console();
    EXPECT_EQ(GetAssetBundleManager().GetBundleNameCount(), 1u);

    // The generic form answers the typed wrapper; the plain one the same object.
    ZorvaEngine::GameObject* hero = bundle->LoadAsset<ZorvaEngine::GameObject>(Text(kHeroKey));
    ASSERT_NE(hero, nullptr);
    EXPECT_EQ(hero->get_name()->ToUtf8(), "hero");
    EXPECT_EQ(bundle->LoadAsset(Text(kHeroKey), Tarvik::TypeOf<ZorvaEngine::Object>()), hero);
    // Absent names and assets of another type are null.
    EXPECT_EQ(bundle->LoadAsset(Text("assets/prefabs/villain.prefab"), Tarvik::TypeOf<ZorvaEngine::GameObject>()),
              nullptr);
    EXPECT_EQ(bundle->LoadAsset<ZorvaEngine::Transform>(Text(kHeroKey)), nullptr);

    bundle->Unload(true);
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(bundle));
    EXPECT_FALSE(ZorvaEngine::Object::op_Implicit(hero)) << "its objects go with the bundle";
    EXPECT_EQ(CountLiveOf(TypeOf<::AssetBundle>()), 0);
    EXPECT_EQ(GetAssetBundleManager().GetBundleNameCount(), 0u);

    // An unloaded bundle's natives raise with no message.
    for (const Raised& raised :
         {RaisedBy([&] { bundle->LoadAsset(Text(kHeroKey), Tarvik::TypeOf<ZorvaEngine::GameObject>()); }),
          RaisedBy([&] { bundle->Unload(false); })})
    {
        EXPECT_EQ(raised.className, "System.NullReferenceException");
        EXPECT_EQ(raised.message, "");
    }
}

TEST_F(AssetBundleScriptTest, LoadAssetChecksItsArgumentsInOrderBeforeAskingTheEngine)
{
    // A bundle with no engine object behind it: any internal call would raise an empty-message
    // System.NullReferenceException, so a check's own message shows that no call was made.
    auto* bundle = Tarvik::New<ScriptBundle>();
    Tarvik::SystemType* gameObjectType = Tarvik::TypeOf<ZorvaEngine::GameObject>();
    struct Case
    {
        Tarvik::String* name;
        Tarvik::SystemType* type;
        std::string raised;
        bool messageNamesTheName;
    };
    const Case cases[] = {
        {nullptr, nullptr, "System.NullReferenceException", true},
        {Text(""), gameObjectType, "System.ArgumentException", true},
        {Text(""), nullptr, "System.ArgumentException", true},
        {Text(kHeroKey), nullptr, "System.NullReferenceException", false},
    };
    for (const Case& c : cases)
    {
        const Raised raised = RaisedBy([&] { bundle->LoadAsset(c.name, c.type); });
        SCOPED_TRACE(raised.message);
        EXPECT_EQ(raised.className, c.raised);
        EXPECT_NE(raised.message, "");
        EXPECT_EQ(raised.message.find("name") != std::string::npos, c.messageNamesTheName);
    }
}

TEST_F(AssetBundleScriptTest, StreamedSceneBundlesRefuseLoadAssetAndMissingFilesLoadNothing)
{
    ScriptBundle* scenes = ScriptBundle::LoadFromFile(Text(MakeHeroBundle("scenes.bundle", true).c_str()));
    ASSERT_TRUE(ZorvaEngine::Object::op_Implicit(scenes)) << m_Log->Console();
    const Raised raised =
        RaisedBy([&] { scenes->LoadAsset(Text(kHeroKey), Tarvik::TypeOf<ZorvaEngine::GameObject>()); });
    EXPECT_EQ(raised.className, "System.InvalidOperationException");
    EXPECT_EQ(raised.message, "This method cannot be used on a streamed scene AssetBundle.");
    scenes->Unload(true);
    EXPECT_EQ(CountLiveOf(TypeOf<::AssetBundle>()), 0);

    m_Log->Clear();
    const std::string absent = m_Folder.Path("absent.bundle");
    EXPECT_EQ(ScriptBundle::LoadFromFile(Text(absent.c_str())), nullptr);
    EXPECT_EQ(m_Log->Count("Unable to open archive file: " + absent), 1) << m_Log->Console();
    EXPECT_EQ(GetAssetBundleManager().GetBundleNameCount(), 0u);
    EXPECT_EQ(CountLiveOf(TypeOf<::AssetBundle>()), 0);
}
} // namespace modulescripts
