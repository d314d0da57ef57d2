#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LoadingEngineTest.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/ObjectFileWriter.h"

// Assets that record the order in which they were loaded from disk.
std::vector<InstanceID>& LoadJournal()
{
    // One journal serves the whole program, so entries of an earlier test would still be here if
    // SetUp did not clear it.
    static std::vector<InstanceID> journal;
    return journal;
}

// The asset classes the built-in table names are not part of the engine yet; these stand in for them
// under their names, and only while the name is free, so that the real classes replace them.
#define RESOURCE_STAND_IN(Class, Base)                                                                                 \
    class Class : public Base                                                                                          \
    {                                                                                                                  \
        ZORVA_DECLARE_OBJECT(Class, Base)                                                                              \
    public:                                                                                                            \
        Class(MemLabelId label, ObjectCreationMode mode) : Base(label, mode) {}                                        \
        void AwakeFromLoad(AwakeFromLoadMode mode) override                                                            \
        {                                                                                                              \
            Base::AwakeFromLoad(mode);                                                                                 \
            if (mode == kDidLoadFromDisk)                                                                              \
                LoadJournal().push_back(GetInstanceID());                                                              \
        }                                                                                                              \
    };

#define REGISTER_RESOURCE_STAND_IN(Class, Name, ID)                                                                    \
    RuntimeType Class::s_RuntimeType = ZORVA_UNREGISTERED_RUNTIME_TYPE;                                                \
    void RegisterClass_##Class(const char* module)                                                                     \
    {                                                                                                                  \
        if (TypeManager::Get().FindTypeByName(Name) != nullptr)                                                        \
            return;                                                                                                    \
        RegisterObjectClass(Class::s_RuntimeType, TypeOf<Class::Super>(),                                              \
                            objectdefines::FactoryFor<Class, kTypeNoFlags>(), Name, "", module, (ID),                  \
                            static_cast<int32_t>(sizeof(Class)), kTypeNoFlags, nullptr, nullptr, nullptr, nullptr, 0); \
    }                                                                                                                  \
    ZORVA_REGISTER_TEST_CLASS(Class)

RESOURCE_STAND_IN(ResourceTestAsset, Object)
RESOURCE_STAND_IN(StandInTexture, Object)
RESOURCE_STAND_IN(StandInTexture2D, StandInTexture)
RESOURCE_STAND_IN(StandInFont, Object)
RESOURCE_STAND_IN(StandInShader, Object)
// Script assets are the engine's own; this one journals its loads like the stand-ins.
RESOURCE_STAND_IN(ResourceTestScript, MonoScript)

REGISTER_RESOURCE_STAND_IN(ResourceTestAsset, "ResourceTestAsset", 916001)
REGISTER_RESOURCE_STAND_IN(StandInTexture, "Texture", 916002)
REGISTER_RESOURCE_STAND_IN(StandInTexture2D, "Texture2D", 916003)
REGISTER_RESOURCE_STAND_IN(StandInFont, "Font", 916004)
REGISTER_RESOURCE_STAND_IN(StandInShader, "Shader", 916005)
REGISTER_RESOURCE_STAND_IN(ResourceTestScript, "ResourceTestScript", 916006)

namespace
{
const char* const kBuiltinFile = "Library/zorva default resources";
// Compared as a whole with the file name of a captured log entry, so it has to match what the
// logging code reports, down to the leading "./" and the absent extension.
const char* const kErrorSource = "./Runtime/Misc/ResourceManager";

const RuntimeType* Class(const char* name)
{
    return TypeManager::Get().FindTypeByName(name);
}

// Fixture for tests that load from files: it writes object files into the test folder, translates
// local IDs to instance IDs and leaves no persistent object behind. Objects that a test creates in
// code and neither writes to a file nor marks persistent must be deleted by that test.
class ResourceManagerTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
        LoadJournal().clear();
    }
    void TearDown() override
    {
        // This also runs after tests that never filled the store or have emptied it themselves, so
        // UnloadAll has to accept an empty table.
        GetBuiltinResourceStore().UnloadAll();
        dynamic_array<Object*> left(kMemTempAlloc);
        // The objects are collected first and destroyed afterwards, so the search is finished
        // before the set of live objects changes.
        FindObjectsOfType(TypeOf<Object>(), left, false);
        for (Object* object : left)
            if (object->IsPersistent())
                DestroyObjectByInstanceID(object->GetInstanceID(), true);
        // The base fixture goes last, the reverse of SetUp, because the clean-up above still works
        // with engine objects.
        LoadingEngineTest::TearDown();
    }

    // Writes the objects into a file under the given local identifiers, each class with its type tree;
    // references between them are kept, others are written as null. The objects are destroyed.
    void WriteFile(const std::string& path, const std::vector<std::pair<int64_t, Object*>>& objects)
    {
        // The order matters: the writer is constructed while the objects are alive, and Write()
        // runs when they are already gone. Whatever it needs from them must be taken in the
        // constructor.
        const ObjectFileWriter writer(objects);
        // With the originals gone, a later request for one of these objects has to be answered
        // from the file. Pointers the test still holds to them are dangling from here on.
        for (const auto& entry : objects)
            DeleteObjectAndUnregister(entry.second);
        const std::vector<uint8_t> data = writer.Write();
        // The folder is made only for paths that have one: "Library/zorva default resources" needs
        // "Library", while "graph.assets" goes straight into the test folder.
        const size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            m_Folder.MakeFolder(path.substr(0, slash));
        m_Folder.WriteFile(path, std::string(data.begin(), data.end()));
    }

    // Creates an object of the class that holds the name, which must be registered. The caller
    // hands the result to WriteFile, which destroys it, or sees to its destruction otherwise.
    static Object* Make(const char* className)
    {
        return Object::Produce(Class(className), Class(className), kInstanceIDNone, kMemDefault, kCreateObjectDefault);
    }

    // The built-in file with a font, the font's texture and the soft-particle texture.
    void WriteBuiltinFile()
    {
        // The local IDs are the file IDs of the table rows: 10102 and 10103 are the two
        // "Arial.ttf" objects and 10001 is "Soft.psd". All other rows have no object in this file,
        // which the tests use to provoke a failed load.
        WriteFile(kBuiltinFile, {{10102, Make("Font")}, {10103, Make("Texture2D")}, {10001, Make("Texture2D")}});
    }

    // Asks the persistent manager for the instance ID that belongs to a place in a file. The
    // object need not be loaded for this, and the same place gives the same ID when asked again.
    static InstanceID IDAt(const char* path, int64_t localID)
    {
        return GetPersistentManager().InstanceIDForPathAndLocalID(core::string(path), localID);
    }

};

TEST_F(ResourceManagerTest, BuiltinTableIsSortedByNameThenClassWithUnknownClassesFirst)
{
    InitBuiltinResources();
    BuiltinResourceStore& store = GetBuiltinResourceStore();
    size_t rowCount = 0;
    const BuiltinResourceStore::Row* rows = GetBuiltinResourceRows(rowCount);
    const dynamic_array<BuiltinResourceStore::Entry>& entries = store.GetEntries();
    // Every row becomes one entry, also those whose class is unknown; none is dropped.
    ASSERT_EQ(rowCount, entries.size());
    EXPECT_TRUE(store.IsInitialized());
    EXPECT_EQ("Library/zorva default resources", std::string(store.GetFileName().c_str()));

    // Comparing neighbours is enough to prove the order of the whole table.
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const int order = std::strcmp(entries[i - 1].name, entries[i].name);
        ASSERT_LE(order, 0) << entries[i].name;
        if (order == 0)
        {
            // Among equal names only the first entry may lack a class, so a name can have at most
            // one entry of unknown class.
            ASSERT_NE(nullptr, entries[i].type) << entries[i].name;
            if (entries[i - 1].type != nullptr)
            {
                // Strictly less, not equal: a pair of name and class may occur only once, or an
                // exact lookup would have two answers.
                EXPECT_LT(entries[i - 1].type->persistentTypeID, entries[i].type->persistentTypeID);
            }
        }
    }
    // Every row keeps its file ID, and its instance ID is the persistent manager's for that file ID.
    for (size_t i = 0; i < rowCount; ++i)
    {
        // Sorting has moved the entries away from their row positions, so the row is found again
        // by its file ID.
        const auto found = std::find_if(entries.begin(), entries.end(),
                                        [&](const BuiltinResourceStore::Entry& e) { return e.fileID == rows[i].fileID; });
        ASSERT_NE(entries.end(), found) << rows[i].fileID;
        EXPECT_STREQ(rows[i].name, found->name);
        // For a class that is not registered both sides are null: the entry is kept without a
        // type.
        EXPECT_EQ(Class(rows[i].className), found->type) << rows[i].className;
        EXPECT_EQ(IDAt(kBuiltinFile, rows[i].fileID), found->instanceID);
        EXPECT_NE(kInstanceIDNone, found->instanceID);
    }
    // The three "Arial.ttf" entries: the material (no class here) first, then by persistent class ID.
    EXPECT_EQ(IDAt(kBuiltinFile, 10102), store.GetResourceInstanceID(Class("Font"), "Arial.ttf"));
    EXPECT_EQ(IDAt(kBuiltinFile, 10103), store.GetResourceInstanceID(Class("Texture2D"), "Arial.ttf"));
    // The name exists, but not with this class, and the lookup does not fall back to another entry
    // of that name.
    EXPECT_EQ(kInstanceIDNone, store.GetResourceInstanceID(Class("Shader"), "Arial.ttf"));
    EXPECT_EQ(IDAt(kBuiltinFile, 10101), store.GetResourceInstanceID(Class("Shader"), "Font.shader"));
}

TEST_F(ResourceManagerTest, ResourcesAreFoundByExactClassAndNameAndLoadedOnDemand)
{
    WriteBuiltinFile();
    InitBuiltinResources();
    BuiltinResourceStore& store = GetBuiltinResourceStore();

    // The two requests share a name and differ in class, so each must reach its own object: 10102
    // for the font and 10103 for the texture.
    Object* font = store.GetResource(Class("Font"), "Arial.ttf");
    Object* fontTexture = store.GetResource(Class("Texture2D"), "Arial.ttf");
    ASSERT_NE(nullptr, font);
    ASSERT_NE(nullptr, fontTexture);
    EXPECT_NE(font, fontTexture);
    EXPECT_EQ(Class("Font"), font->GetType());
    EXPECT_EQ(Class("Texture2D"), fontTexture->GetType());
    EXPECT_EQ(IDAt(kBuiltinFile, 10103), fontTexture->GetInstanceID());
    // A second request answers the same object without loading it again.
    const size_t loads = LoadJournal().size();
    // The journal length is compared as well as the pointer, since a reload could also end in the
    // same object.
    EXPECT_EQ(font, store.GetResource(Class("Font"), "Arial.ttf"));
    EXPECT_EQ(loads, LoadJournal().size());

    struct Miss
    {
        const char* className;
        const char* name;
    };
    // Wrong class, a base class of the stored one, an unknown name, an entry whose object the file lacks.
    const Miss misses[] = {{"Shader", "Arial.ttf"}, {"Texture", "Soft.psd"}, {"Texture2D", "NoSuch.png"},
                           {"Texture2D", "WarningSign.psd"}};
    // Each miss gets its own capture, so the single entry expected below belongs to this request
    // alone.
    for (const Miss& miss : misses)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, store.GetResource(Class(miss.className), miss.name)) << miss.name;
        const std::vector<LogCapture::Entry> entries = log.Entries();
        ASSERT_EQ(1u, entries.size()) << miss.name;
        EXPECT_EQ(std::string("The resource ") + miss.name + " could not be loaded from the resource file!",
                  entries[0].message);
        EXPECT_EQ(kErrorSource, entries[0].file);
        EXPECT_EQ(kLogTypeError, entries[0].type);
    }
    // "Soft.psd" does load with its own class. The miss for "Texture" above thus came from the
    // class comparison, not from an absent object.
    EXPECT_NE(nullptr, store.GetResource(Class("Texture2D"), "Soft.psd"));
}

TEST_F(ResourceManagerTest, BeforeInitialisationOnlyTheTwoEarlyNamesAreLookedUp)
{
    // A separate store that is never initialised, so its table is empty whatever the global store
    // holds.
    BuiltinResourceStore store(kMemResource);
    LogCapture log;
    EXPECT_EQ(nullptr, store.GetResource(Class("Texture2D"), "Arial.ttf"));
    EXPECT_EQ(nullptr, store.GetResource(Class("Shader"), "Internal-ErrorShader.shader"));
    // The two requests so far returned null without an error. Before initialisation a name outside
    // the early two is not even searched for.
    EXPECT_EQ(0, log.Count("could not be loaded"));
    // These two are looked up; the empty table cannot answer them.
    EXPECT_EQ(nullptr, store.GetResource(Class("Texture2D"), "Soft.psd"));
    // Class("Material") is null as long as no such class is registered. The request is still
    // looked up and logged, so it is the name that decides here.
    EXPECT_EQ(nullptr, store.GetResource(Class("Material"), "Default-Material.mat"));
    EXPECT_EQ(1, log.Count("The resource Soft.psd could not be loaded from the resource file!"));
    EXPECT_EQ(1, log.Count("The resource Default-Material.mat could not be loaded from the resource file!"));
}

TEST_F(ResourceManagerTest, DestroyResourceAndUnloadAllDestroyOnlyLoadedBuiltins)
{
    WriteBuiltinFile();
    InitBuiltinResources();
    BuiltinResourceStore& store = GetBuiltinResourceStore();
    // The IDs are kept instead of the pointers: after the destruction only an ID can still be
    // asked whether its object exists.
    const InstanceID fontID = store.GetResource(Class("Font"), "Arial.ttf")->GetInstanceID();
    const InstanceID softID = store.GetResource(Class("Texture2D"), "Soft.psd")->GetInstanceID();
    store.DestroyResource(Class("Font"), "Arial.ttf");
    EXPECT_EQ(nullptr, Object::IDToPointer(fontID));
    // Destroying one resource leaves the others loaded.
    EXPECT_NE(nullptr, Object::IDToPointer(softID));

    // Most rows were never loaded, and the font is already destroyed; UnloadAll has to pass over
    // such entries.
    store.UnloadAll();
    EXPECT_EQ(nullptr, Object::IDToPointer(softID));
    // The table goes together with the objects, so the store must be initialised again before it
    // can answer further requests.
    EXPECT_TRUE(store.GetEntries().empty());
    EXPECT_FALSE(store.IsInitialized());
}

TEST_F(ResourceManagerTest, PathsAreLoweredAndSeveralObjectsMayShareOne)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    // Plain numbers serve as IDs. The container stores references and nothing in this test
    // resolves them to objects.
    manager->AddResource("Sprites/Hero", PPtr<Object>::FromInstanceID(11));
    manager->AddResource("sprites/hero", PPtr<Object>::FromInstanceID(12));
    manager->AddResource("Sprites/Heroine", PPtr<Object>::FromInstanceID(13));
    const char* const asked[] = {"sprites/hero", "SPRITES/HERO", "Sprites/Hero"};
    // The path asked for is lowered like the stored one, so each of the three spellings finds both
    // objects.
    for (const char* path : asked)
    {
        ResourceManager::Range range = manager->GetPathRange(path);
        std::vector<InstanceID> found;
        for (auto it = range.first; it != range.second; ++it)
            found.push_back(it->second.GetInstanceID());
        // Objects under the same path come back in the order in which they were added, 11 before
        // 12.
        EXPECT_EQ((std::vector<InstanceID>{11, 12}), found) << path;
    }
    // A prefix is not a match: "sprites/her" begins all three stored paths but finds none. A miss
    // is an empty range with two equal iterators.
    ResourceManager::Range none = manager->GetPathRange("sprites/her");
    EXPECT_TRUE(none.first == none.second);
    ResourceManager::Range all = manager->GetAll();
    EXPECT_EQ(3, std::distance(all.first, all.second));
    // The container is ordered by lowered path, and "sprites/heroine" follows "sprites/hero"
    // because it continues it.
    EXPECT_EQ("sprites/heroine", std::string(std::prev(all.second)->first.c_str()));
    DeleteObjectAndUnregister(manager);
}

// The stored layout: names and types of every node, one line each, indented by level.
std::string Layout(const TypeTree& tree)
{
    std::string text;
    // A node at depth 2 gets four spaces. The tree is turned into one text so that a mismatch
    // shows the whole layout instead of a single node.
    for (const TypeTreeEntry& node : tree.Nodes())
        text += std::string(node.m_Depth * 2, ' ') + tree.GetData().GetString(node.m_Type) + " " +
                tree.GetData().GetString(node.m_Name) + "\n";
    return text;
}

TEST_F(ResourceManagerTest, StoredLayoutAndRoundTripThroughAFile)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    TypeTree tree;
    // Files are read by this layout, so the order, the names and the type names of the fields all
    // count. A map or vector appears as an Array node with its size and one "data" node that
    // describes the element.
    GenerateTypeTree(*manager, tree, TransferFromSerializedFile);
    EXPECT_EQ("ResourceManager Base\n"
              "  map m_Container\n"
              "    Array Array\n"
              "      int size\n"
              "      pair data\n"
              "        string first\n"
              "          Array Array\n"
              "            int size\n"
              "            char data\n"
              "        PPtr<Object> second\n"
              "          int m_FileID\n"
              "          SInt64 m_PathID\n"
              "  vector m_DependentAssets\n"
              "    Array Array\n"
              "      int size\n"
              "      ResourceManager_Dependency data\n"
              "        PPtr<Object> m_Object\n"
              "          int m_FileID\n"
              "          SInt64 m_PathID\n"
              "        vector m_Dependencies\n"
              "          Array Array\n"
              "            int size\n"
              "            PPtr<Object> data\n"
              "              int m_FileID\n"
              "              SInt64 m_PathID\n",
              Layout(tree));

    Object* a = Make("ResourceTestAsset");
    Object* b = Make("ResourceTestAsset");
    Object* c = Make("ResourceTestAsset");
    // The two spellings of the first path fall together once lowered, which gives the file two
    // entries with an equal key.
    manager->AddResource("Levels/Board", a);
    manager->AddResource("levels/board", b);
    manager->AddResource("Music", c);
    // Records given out of order: reading sorts them by object.
    ResourceManager::Dependencies dependencies(kMemTempAlloc);
    dependencies.resize(2);
    dependencies[0].m_Object = c;
    dependencies[0].m_Dependencies.push_back(a);
    dependencies[1].m_Object = a;
    dependencies[1].m_Dependencies.push_back(b);
    dependencies[1].m_Dependencies.push_back(c);
    manager->SetDependentAssets(dependencies);
    // Everything goes into one file, since references to objects outside of it would be written as
    // null. The four pointers are dead after this call.
    WriteFile("resources.assets", {{1, manager}, {2, a}, {3, b}, {4, c}});

    // Instance IDs come from the file in an order chosen to differ from the objects' local order.
    const InstanceID idC = IDAt("resources.assets", 4), idA = IDAt("resources.assets", 2);
    const InstanceID idB = IDAt("resources.assets", 3);
    ResourceManager* loaded =
        object_cast<ResourceManager>(GetPersistentManager().LoadByInstanceID(IDAt("resources.assets", 1)));
    ASSERT_NE(nullptr, loaded);
    std::vector<std::pair<std::string, InstanceID>> container;
    for (const auto& entry : loaded->GetContainer())
        container.emplace_back(entry.first.c_str(), entry.second.GetInstanceID());
    // Equal keys keep their stored order across the round trip: A was added before B and is read
    // before B.
    const std::vector<std::pair<std::string, InstanceID>> expected = {
        {"levels/board", idA}, {"levels/board", idB}, {"music", idC}};
    EXPECT_EQ(expected, container);
    const ResourceManager::Dependencies& read = loaded->GetDependentAssets();
    ASSERT_EQ(2u, read.size());
    // Only the ascending order is required; which of the two objects has the lower ID is left
    // open. The loop below therefore recognises each record by its object.
    EXPECT_LT(read[0].m_Object.GetInstanceID(), read[1].m_Object.GetInstanceID());
    for (const ResourceManagerDependency& record : read)
    {
        std::vector<InstanceID> ids;
        for (const PPtr<Object>& dependency : record.m_Dependencies)
            ids.push_back(dependency.GetInstanceID());
        // Sorting concerns the records alone. The dependencies within a record stay in the order
        // they were given, B then C.
        if (record.m_Object.GetInstanceID() == idA)
            EXPECT_EQ((std::vector<InstanceID>{idB, idC}), ids);
        else
        {
            EXPECT_EQ(idC, record.m_Object.GetInstanceID());
            EXPECT_EQ(std::vector<InstanceID>{idA}, ids);
        }
    }
}

// Answers every instance ID plus 1000 and remembers what it saw.
class ShiftIDs : public GenerateIDFunctor
{
public:
    // The returned ID takes the place of the reference that was passed in. The offset of 1000
    // keeps new IDs apart from the small ones used in the test, so a reference left unchanged
    // stands out.
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    // Keeps the order of the calls and repeated IDs, so it shows the path of the pass and not just
    // the set of references.
    std::vector<InstanceID> seen;
};

TEST_F(ResourceManagerTest, RemapPassRewritesEveryReferenceOfBothFields)
{
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    manager->AddResource("a", PPtr<Object>::FromInstanceID(2));
    manager->AddResource("b", PPtr<Object>::FromInstanceID(4));
    ResourceManager::Dependencies dependencies(kMemTempAlloc);
    dependencies.resize(1);
    dependencies[0].m_Object = PPtr<Object>::FromInstanceID(2);
    dependencies[0].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(4));
    dependencies[0].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(6));
    manager->SetDependentAssets(dependencies);

    ShiftIDs shift;
    ReferenceRemapTransfer transfer(kNoTransferInstructionFlags, shift, true);
    manager->TransferRemapPPtr(transfer);
    // The container comes first in key order, "a" with 2 and "b" with 4, then the record with its
    // object 2 and its dependencies 4 and 6. IDs that occur twice are passed twice, once for each
    // place that must be rewritten.
    EXPECT_EQ((std::vector<InstanceID>{2, 4, 2, 4, 6}), shift.seen);
    // The rewritten references keep their keys, and the upper-case "A" is lowered before the
    // search.
    EXPECT_EQ(1002, manager->GetPathRange("A").first->second.GetInstanceID());
    EXPECT_EQ(1004, manager->GetPathRange("b").first->second.GetInstanceID());
    EXPECT_EQ(1002, manager->GetDependentAssets()[0].m_Object.GetInstanceID());
    EXPECT_EQ(1004, manager->GetDependentAssets()[0].m_Dependencies[0].GetInstanceID());
    EXPECT_EQ(1006, manager->GetDependentAssets()[0].m_Dependencies[1].GetInstanceID());
    DeleteObjectAndUnregister(manager);
}

TEST_F(ResourceManagerTest, UnloadingUnusedAssetsDoesNotFollowTheManagersReferences)
{
    EXPECT_TRUE(kNoReferencesToFollowAttribute.HasType(TypeOf<ResourceManager>()->GetRuntimeTypeIndex()));
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    // Both objects are marked persistent so that they count as assets, as they would after loading
    // from a file.
    manager->SetIsPersistent(true);
    Object* listed = Make("ResourceTestAsset");
    listed->SetIsPersistent(true);
    const InstanceID listedID = listed->GetInstanceID(), managerID = manager->GetInstanceID();
    manager->AddResource("listed", listed);
    SetManagerInSlot(ManagerContext::kResourceManager, manager);
    ASSERT_EQ(manager, GetResourceManagerPtr());

    LogCapture log;
    // The asset is unloaded although the manager's container still lists it: being listed does not
    // keep an object in memory. The count of one covers that asset, while the manager itself
    // survives.
    EXPECT_EQ(1, UnloadUnusedAssetsImmediate(true, false));
    EXPECT_EQ(nullptr, Object::IDToPointer(listedID));
    EXPECT_EQ(manager, Object::IDToPointer(managerID));
    // The slot is emptied before the manager is deleted, or it would keep pointing to a deleted
    // object.
    SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
    DeleteObjectAndUnregister(manager);
}

TEST_F(ResourceManagerTest, PreloadDependenciesLoadsScriptsFirstAndEndsOnCycles)
{
    // root -> [first, script1]; first -> [root, second, script2]; second -> [first] (cycles both ways).
    ResourceManager* manager = CreateObjectFromCode<ResourceManager>();
    Object* root = Make("ResourceTestAsset");
    Object* first = Make("ResourceTestAsset");
    Object* second = Make("ResourceTestAsset");
    Object* script1 = Make("ResourceTestScript");
    Object* script2 = Make("ResourceTestScript");
    // Writing destroys the five objects, so each load that follows comes from disk and reaches the
    // journal.
    WriteFile("graph.assets", {{1, root}, {2, first}, {3, second}, {4, script1}, {5, script2}});
    const InstanceID rootID = IDAt("graph.assets", 1), firstID = IDAt("graph.assets", 2);
    const InstanceID secondID = IDAt("graph.assets", 3), script1ID = IDAt("graph.assets", 4);
    const InstanceID script2ID = IDAt("graph.assets", 5);
    ResourceManager::Dependencies dependencies(kMemTempAlloc);
    dependencies.resize(3);
    // The records are built from IDs because the object pointers are no longer valid.
    dependencies[0].m_Object = PPtr<Object>::FromInstanceID(rootID);
    dependencies[0].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(firstID));
    dependencies[0].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(script1ID));
    dependencies[1].m_Object = PPtr<Object>::FromInstanceID(firstID);
    dependencies[1].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(rootID));
    dependencies[1].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(secondID));
    dependencies[1].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(script2ID));
    dependencies[2].m_Object = PPtr<Object>::FromInstanceID(secondID);
    dependencies[2].m_Dependencies.push_back(PPtr<Object>::FromInstanceID(firstID));
    manager->SetDependentAssets(dependencies);

    // The list of root begins with first, whose own list is walked before script1 is reached, so
    // script2 comes ahead of script1. The remaining objects follow as first, then root and second
    // out of first's list. The way back from second to first adds nothing, since first is already
    // included.
    manager->PreloadDependencies(rootID);
    // Scripts in depth-first order, then the rest; the root is loaded as its own dependant's dependency.
    EXPECT_EQ((std::vector<InstanceID>{script2ID, script1ID, firstID, rootID, secondID}), LoadJournal());

    // An object without a record loads nothing.
    LoadJournal().clear();
    manager->PreloadDependencies(script1ID);
    EXPECT_TRUE(LoadJournal().empty());
    DeleteObjectAndUnregister(manager);
}
} // namespace
