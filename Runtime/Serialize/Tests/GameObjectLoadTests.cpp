/*
 * Loads game objects from serialized files built in memory and checks how damaged or older
 * component lists are repaired. The helper functions write each object's bytes by hand, a
 * SerializedFileWriter puts them into a file in the test folder, and the PersistentManager loads
 * it by local identifier or as a whole. Type indices in the objects refer to positions in
 * writer.types, so helpers and type lists must agree. The tests then look at the component lists,
 * the back references, the awake calls and the logged messages, which together show which repair
 * was taken.
 */
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/LoadingEngineTest.h"

// Reads its transform's world scale when awoken, as a collider does.
class ScaleReadingComponent : public Component
{
    ZORVA_DECLARE_OBJECT(ScaleReadingComponent, Component)
public:
    ScaleReadingComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Notes at the moment of awaking whether the transform can be used. The scale is read only
    // with a hierarchy in place; otherwise it stays (0, 0, 0), so a test can tell an early awake
    // from a correct one.
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Super::AwakeFromLoad(mode);
        ++awakes;
        Transform* transform = m_GameObject != nullptr ? m_GameObject->GetTransformPtr() : nullptr;
        wholeAtAwake = transform != nullptr && transform->HasHierarchy();
        if (wholeAtAwake)
            scale = transform->GetLossyScale();
    }
    int awakes = 0;
    bool wholeAtAwake = false;
    Vector3f scale = Vector3f(0, 0, 0);
};
ZORVA_IMPLEMENT_OBJECT(ScaleReadingComponent, 910071, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(ScaleReadingComponent)

namespace
{
// A root transform of the game object with no children, scaled by `scale`, for a file of types
// {GameObject, Transform, ...}.
SerializedFileWriter::Object TransformBytes(int64_t id, int64_t gameObject, float scale)
{
    SerializedFileWriter::Object object;
    object.localIdentifier = id;
    // Index into the writer's type list: a file that uses this helper must list Transform second.
    object.typeIndex = 1;
    PutReference(object.bytes, gameObject);
    // Appends the value's raw bytes in the byte order of the machine, without padding. The
    // argument's type sets the width, hence the explicit int32_t below.
    const auto append = [&](const auto value)
    {
        const uint8_t* raw = reinterpret_cast<const uint8_t*>(&value);
        object.bytes.insert(object.bytes.end(), raw, raw + sizeof(value));
    };
    // Rotation, position, scale; no children, no father.
    for (float value : {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 2.0f, 3.0f, scale, scale, scale})
        append(value);
    // A child count of zero with no entries after it, then the father as a reference to identifier
    // 0, which means none.
    append(int32_t(0));
    PutReference(object.bytes, 0);
    return object;
}

// The bytes are nothing but the reference to the game object; 0 stands for a missing back
// reference. The type index assumes the component type is second in the list, and a test with
// another list must change it.
SerializedFileWriter::Object ComponentBytes(int64_t id, int64_t gameObject)
{
    SerializedFileWriter::Object object;
    object.localIdentifier = id;
    object.typeIndex = 1;
    PutReference(object.bytes, gameObject);
    return object;
}

// The stored form of class version 4 and below: pairs of a class ID and the component.
struct OldPair
{
    // Stored as "first" and "second" under the type name "pair"; the tests fill these bytes by
    // hand in the same order.
    int32_t classID = 0;
    PPtr<Component> component;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(component, "second");
    }
};

// Serves to describe the old layout to the type tree builder; its values are never written. The
// bytes put together in the version test have to follow the order of this Transfer.
struct OldGameObject
{
    dynamic_array<OldPair> components;
    uint32_t layer = 0;
    core::string name;
    uint16_t tag = 0;
    bool active = false;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(components, "m_Component");
        transfer.Transfer(layer, "m_Layer");
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tag, "m_Tag");
        transfer.Transfer(active, "m_IsActive");
    }
};

class GameObjectLoadTest : public LoadingEngineTest
{
protected:
    void SetUp() override
    {
        LoadingEngineTest::SetUp();
    }
    void TearDown() override
    {
        LoadingEngineTest::TearDown();
    }
    // Always writes "scene.assets" with GameObject as type 0 and TestAwakeComponent as type 1,
    // which fits the index that ComponentBytes sets. There are no type trees in the file, so the
    // objects must be in the current layout.
    void WriteScene(const std::vector<SerializedFileWriter::Object>& objects)
    {
        SerializedFileWriter writer;
        writer.withTypeTrees = false;
        writer.engineVersion = SerializedFile::GetEngineVersionString();
        SerializedFileWriter::Type gameObject;
        gameObject.classID = TypeOf<GameObject>()->persistentTypeID;
        SerializedFileWriter::Type component;
        component.classID = TypeOf<TestAwakeComponent>()->persistentTypeID;
        writer.types = {gameObject, component};
        writer.objects = objects;
        const std::vector<uint8_t> bytes = writer.Write();
        m_Folder.WriteFile("scene.assets", std::string(bytes.begin(), bytes.end()));
    }
    // Asks the manager to load the object, and with it whatever the load brings in. Find below
    // just looks up the pointer for an ID, so it shows what an earlier load has already made.
    GameObject* Load(int64_t localIdentifier)
    {
        PersistentManager& manager = GetPersistentManager();
        return object_cast<GameObject>(
            manager.LoadByInstanceID(manager.InstanceIDForPathAndLocalID("scene.assets", localIdentifier)));
    }
    Object* Find(int64_t localIdentifier)
    {
        return Object::IDToPointer(GetPersistentManager().InstanceIDForPathAndLocalID("scene.assets", localIdentifier));
    }
    // Other transforms may be alive, so a result is useful as a difference between two calls.
    static int CountLiveTransforms()
    {
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        FindObjectIDsOfType(TypeOf<Transform>(), ids, true);
        return int(ids.size());
    }

};

TEST_F(GameObjectLoadTest, InconsistentComponentListIsRepairedAfterLoad)
{
    // Hero lists 3 twice, 4 (no back reference), 5 (owned by Other) and 6 (not in the file).
    WriteScene({GameObjectBytes(1, {3, 4, 3, 5, 6}, "Hero"), GameObjectBytes(2, {5}, "Other"), ComponentBytes(3, 1),
                ComponentBytes(4, 0), ComponentBytes(5, 2)});
    LogCapture log;
    GameObject* hero = Load(1);
    ASSERT_NE(nullptr, hero);
    // Only object 1 was asked for; Other must be in memory too, since component 5 names it as its
    // game object.
    GameObject* other = object_cast<GameObject>(Find(2));
    ASSERT_NE(nullptr, other);
    Component* kept = object_cast<Component>(Find(3));
    Component* fixed = object_cast<Component>(Find(4));
    Component* foreign = object_cast<Component>(Find(5));

    EXPECT_STREQ("Hero", hero->GetName());
    // Of the five entries 3 and 4 remain: the second 3, the foreign 5 and the missing 6 are
    // dropped. The added transform goes in front, which makes three.
    ASSERT_EQ(3, hero->GetComponentCount());
    EXPECT_NE(nullptr, object_cast<Transform>(&hero->GetComponentAtIndex(0)));
    EXPECT_EQ(kept, &hero->GetComponentAtIndex(1));
    EXPECT_EQ(fixed, &hero->GetComponentAtIndex(2));
    // Component 4 was stored without a game object; being listed by Hero is enough to make Hero
    // its owner.
    EXPECT_EQ(hero, fixed->GetGameObjectPtr());
    // Component 5 names Other and Other lists it, so Hero's claim loses and the component stays
    // where it was.
    EXPECT_EQ(other, foreign->GetGameObjectPtr());
    EXPECT_EQ(61u, foreign->GetHideFlags());
    ASSERT_EQ(2, other->GetComponentCount());
    EXPECT_EQ(foreign, &other->GetComponentAtIndex(1));

    // One message per kind of damage: the duplicate 3, the missing 6, the unowned 4 and the
    // foreign 5, in this order.
    EXPECT_EQ(1, log.Count("Object GameObject (named 'Hero') has multiple entries of the same TestAwakeComponent "
                           "component. Removing it!"));
    EXPECT_EQ(1, log.Count("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1, log.Count("Component (TestAwakeComponent) has a broken GameObject reference. Fixing!"));
    EXPECT_EQ(1, log.Count("Failed to load component (TestAwakeComponent)! Removing it!"));
    // Neither Hero nor Other lists a transform, so each is given one.
    EXPECT_EQ(2, log.Count("Transform component could not be found on game object. Adding one!"));
    EXPECT_EQ(0, log.Count("multiple Transform components"));

    DestroyGameObject(*hero);
    DestroyGameObject(*other);
}

TEST_F(GameObjectLoadTest, ComponentMissingFromItsGameObjectIsAddedBack)
{
    WriteScene({GameObjectBytes(1, {}, "Lonely"), ComponentBytes(3, 1)});
    LogCapture log;
    GameObject* lonely = Load(1);
    ASSERT_NE(nullptr, lonely);
    // The component is loaded on its own after its game object. Its own consistency check finds
    // that the list does not mention it and adds it.
    Component* component = object_cast<Component>(GetPersistentManager().LoadByInstanceID(
        GetPersistentManager().InstanceIDForPathAndLocalID("scene.assets", 3)));
    ASSERT_NE(nullptr, component);
    EXPECT_EQ(1, log.Count("CheckConsistency: GameObject does not reference component TestAwakeComponent. Fixing."));
    // Compared with the last entry, since the transform added by the earlier repair is already in
    // the list.
    EXPECT_EQ(component, &lonely->GetComponentAtIndex(lonely->GetComponentCount() - 1));
    DestroyGameObject(*lonely);
}

// The component its game object lost (a damaged list) is listed again by the repair and awoken with the others of
// the load, once its game object's transform, loaded beside it, is whole: never during the repair itself.
TEST_F(GameObjectLoadTest, AComponentTheRepairListsAgainIsAwokenOnceItsTransformIsWhole)
{
    // Written out here because WriteScene knows two types and this file needs three.
    SerializedFileWriter writer;
    writer.withTypeTrees = false;
    writer.engineVersion = SerializedFile::GetEngineVersionString();
    SerializedFileWriter::Type gameObject, transform, component;
    gameObject.classID = TypeOf<GameObject>()->persistentTypeID;
    transform.classID = TypeOf<Transform>()->persistentTypeID;
    component.classID = TypeOf<ScaleReadingComponent>()->persistentTypeID;
    writer.types = {gameObject, transform, component};
    const SerializedFileWriter::Object transformBytes = TransformBytes(2, 1, 2.0f);
    SerializedFileWriter::Object lost = ComponentBytes(3, 1);
    // ComponentBytes set 1, which is Transform in this file; the component type is third.
    lost.typeIndex = 2;
    // The game object lists its transform, and in place of the component one that is not in the file.
    writer.objects = {GameObjectBytes(1, {2, 9}, "Door"), transformBytes, lost};
    const std::vector<uint8_t> bytes = writer.Write();
    m_Folder.WriteFile("scene.assets", std::string(bytes.begin(), bytes.end()));

    LogCapture log;
    // As a scene is loaded: the whole file in one batch.
    GetPersistentManager().LoadWholeFile("scene.assets");
    auto* door = object_cast<GameObject>(Find(1));
    auto* reader = object_cast<ScaleReadingComponent>(Find(3));
    ASSERT_NE(nullptr, door);
    ASSERT_NE(nullptr, reader);
    EXPECT_EQ(1, log.Count("Component could not be loaded when loading game object. Cleaning up!"));
    EXPECT_EQ(1, log.Count("CheckConsistency: GameObject does not reference component ScaleReadingComponent. Fixing."));
    EXPECT_EQ(reader, door->QueryComponent<ScaleReadingComponent>());
    // Exactly one awake: neither left out because the component was listed late, nor repeated by
    // both the repair and the load.
    EXPECT_EQ(1, reader->awakes);
    EXPECT_TRUE(reader->wholeAtAwake);
    // The scale stored in the file. (0, 0, 0) here would mean that the component was awoken before
    // the transform had its hierarchy.
    EXPECT_EQ(Vector3f(2, 2, 2), reader->scale);
    DestroyGameObject(*door);
}

// A game object whose list lost its transform: the list repair makes one, and the file's transform, listed again,
// takes its place; the new one goes. Beside a transform the game object lists, a second one that names it is left
// out, naming no game object: it outlives the game object it named.
TEST_F(GameObjectLoadTest, ALostTransformTakesThePlaceOfTheOneTheRepairMade)
{
    SerializedFileWriter writer;
    writer.withTypeTrees = false;
    writer.engineVersion = SerializedFile::GetEngineVersionString();
    SerializedFileWriter::Type gameObject, transform;
    gameObject.classID = TypeOf<GameObject>()->persistentTypeID;
    transform.classID = TypeOf<Transform>()->persistentTypeID;
    writer.types = {gameObject, transform};
    // 1 lists a component the file does not hold in place of its transform 2; 3 lists its own transform 4, and 5
    // names 3 too.
    writer.objects = {GameObjectBytes(1, {9}, "Lost"), TransformBytes(2, 1, 2.0f), GameObjectBytes(3, {4}, "Kept"),
                      TransformBytes(4, 3, 3.0f), TransformBytes(5, 3, 5.0f)};
    const std::vector<uint8_t> bytes = writer.Write();
    m_Folder.WriteFile("scene.assets", std::string(bytes.begin(), bytes.end()));
    // Taken before the load so that the difference below counts what this load leaves behind.
    const int transformsBefore = CountLiveTransforms();

    LogCapture log;
    GetPersistentManager().LoadWholeFile("scene.assets");
    auto* lost = object_cast<GameObject>(Find(1));
    auto* kept = object_cast<GameObject>(Find(3));
    ASSERT_NE(nullptr, lost);
    ASSERT_NE(nullptr, kept);
    // Once, for object 1: object 3 lists its own transform and needs no other.
    EXPECT_EQ(1, log.Count("Transform component could not be found on game object. Adding one!"));
    // Logged for transform 2 and for transform 5, since neither is in the list of the game object
    // it names. The outcomes differ: 2 replaces a transform made by the repair, while 5 meets one
    // that came from the file.
    EXPECT_EQ(2, log.Count("CheckConsistency: GameObject does not reference component Transform. Fixing."));
    EXPECT_EQ(1, log.Count("CheckConsistency: GameObject has a transform of its own; the lost Transform is left out."));
    // The entry for the missing 9 is gone and the made transform was replaced, not joined, so
    // transform 2 stands alone.
    ASSERT_EQ(1, lost->GetComponentCount());
    EXPECT_EQ(Find(2), lost->GetTransformPtr());
    EXPECT_EQ(Vector3f(2, 2, 2), lost->GetTransformPtr()->GetLocalScale());
    ASSERT_EQ(1, kept->GetComponentCount());
    EXPECT_EQ(Find(4), kept->GetTransformPtr());
    // The file's transforms 2, 4 and 5 remain. A fourth would be the one made for object 1, left
    // alive after it was replaced.
    EXPECT_EQ(3, CountLiveTransforms() - transformsBefore) << "the repair's own transform is gone";
    auto* leftOut = object_cast<Transform>(Find(5));
    ASSERT_NE(nullptr, leftOut);
    EXPECT_EQ(nullptr, leftOut->GetGameObjectPtr());
    DestroyGameObject(*lost);
    DestroyGameObject(*kept);
    // It belongs to no game object, so destroying the other two does not reach it and it has to go
    // by itself.
    DestroyObjectHighLevel(leftOut);
}

TEST_F(GameObjectLoadTest, BuiltinResourcesHideAGameObjectWhoseComponentsDidNotResolve)
{
    SerializedFileWriter writer;
    writer.withTypeTrees = false;
    SerializedFileWriter::Type gameObject;
    gameObject.classID = TypeOf<GameObject>()->persistentTypeID;
    writer.types = {gameObject};
    writer.objects = {GameObjectBytes(1, {9}, "Builtin")};
    const std::vector<uint8_t> bytes = writer.Write();
    // The file is opened and read directly, without the PersistentManager, so that the builtin
    // flag can be passed and the object can be seen as the read leaves it. Release at the end
    // gives the file up.
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    ASSERT_EQ(0, file->OpenFromMemory(bytes.data(), bytes.size(), "library/zorva default resources",
                                      TransferBuiltinResources));
    // Made by hand with an instance ID chosen for the test and in the mode for creation off the
    // main thread; the test therefore has to delete it as well.
    GameObject* go = static_cast<GameObject*>(Object::Produce(TypeOf<GameObject>(), TypeOf<GameObject>(), 1000000,
                                                              kMemBaseObject, kCreateObjectFromNonMainThread));
    TypeTree* tree = nullptr;
    bool tolerant = false;
    file->ReadObjectData(1, 1, true, tree, tolerant, *go);
    EXPECT_EQ(0x3Fu, go->GetHideFlags());
    // The entry for 9 stays in the list as a null pointer: unlike in the tests above, nothing is
    // removed and no transform is added.
    ASSERT_EQ(1, go->GetComponentCount());
    EXPECT_EQ(nullptr, go->GetComponentContainer()[0].component);
    // Empties the list first, so that the deletion finds no entry with a null component.
    go->GetComponentContainerInternal().clear();
    DeleteObjectAndUnregister(go);
    file->Release();
}

TEST_F(GameObjectLoadTest, OlderStoredVersionsReadPairsAndMakePersistentObjectsActive)
{
    // Both versions store pairs; they differ in what happens to an object stored as inactive, so
    // the same bytes are read twice under different version numbers.
    for (int version : {3, 4})
    {
        TypeTree goTree;
        {
            TypeTreeBuilder builder(goTree, TransferFromSerializedFile);
            OldGameObject old;
            // The root is opened by hand to name it "GameObject". SetVersion has to fall between
            // this call and EndTransfer, so that the version is put on the root node.
            builder.BeginTransfer("Base", "GameObject", nullptr, kNoTransferFlags);
            builder.SetVersion(version);
            old.Transfer(builder);
            builder.EndTransfer();
        }
        // Needed only to generate the component's type tree, and deleted before the file is
        // written.
        TestAwakeComponent* probe = CreateObjectFromCode<TestAwakeComponent>();
        TypeTree componentTree;
        GenerateTypeTree(*probe, componentTree, TransferFromSerializedFile);
        DeleteObjectAndUnregister(probe);

        SerializedFileWriter writer;
        SerializedFileWriter::Type gameObjectType;
        gameObjectType.classID = TypeOf<GameObject>()->persistentTypeID;
        // The type holds a pointer to the tree, so both trees must stay alive until Write has run.
        gameObjectType.tree = &goTree;
        SerializedFileWriter::Type componentType;
        componentType.classID = TypeOf<TestAwakeComponent>()->persistentTypeID;
        componentType.tree = &componentTree;
        writer.types = {gameObjectType, componentType};
        SerializedFileWriter::Object go;
        go.localIdentifier = 1;
        std::vector<uint8_t>& b = go.bytes;
        // The array length, 2, and the class ID of the first pair. The reference to component 3
        // that follows completes that pair.
        const int32_t header[2] = {2, 114};
        b.insert(b.end(), reinterpret_cast<const uint8_t*>(header), reinterpret_cast<const uint8_t*>(header) + 8);
        PutReference(b, 3);
        b.insert(b.end(), {114, 0, 0, 0});
        PutReference(b, 7); // not in the file: left out
        // Four bytes of layer, the name's length 3, its three characters and one byte of padding,
        // two bytes of tag, and a zero for the active flag.
        b.insert(b.end(), {0, 0, 0, 0, 3, 0, 0, 0, 'O', 'l', 'd', 0, 0, 0, 0}); // layer, name, tag, inactive
        writer.objects = {go, ComponentBytes(3, 1)};
        const std::vector<uint8_t> bytes = writer.Write();
        // A file name for each version, so the second pass does not meet the IDs and the file of
        // the first.
        const std::string path = "old" + std::to_string(version) + ".assets";
        m_Folder.WriteFile(path, std::string(bytes.begin(), bytes.end()));

        PersistentManager& manager = GetPersistentManager();
        GameObject* loaded = object_cast<GameObject>(
            manager.LoadByInstanceID(manager.InstanceIDForPathAndLocalID(path.c_str(), 1)));
        ASSERT_NE(nullptr, loaded) << version;
        EXPECT_STREQ("Old", loaded->GetName());
        // Stored inactive in both files. Version 3 must turn it active, while version 4 keeps the
        // stored flag.
        EXPECT_EQ(version == 3, loaded->IsSelfActive()) << version;
        ASSERT_EQ(2, loaded->GetComponentCount()); // the transform added by repair, then the component
        EXPECT_EQ(manager.InstanceIDForPathAndLocalID(path.c_str(), 3),
                  loaded->GetComponentAtIndex(1).GetInstanceID());
        DestroyGameObject(*loaded);
    }
}

TEST_F(GameObjectLoadTest, LinksAreLeftOutOfTreesForInMemoryCopies)
{
    GameObject& go = NewGameObject("Probe");
    TypeTree full;
    TypeTree copy;
    // Flags 0 give the full layout for comparison; the second tree differs from it by the
    // in-memory copy flag alone.
    GenerateTypeTree(go, full, 0);
    GenerateTypeTree(go, copy, TransferCopyInMemory);
    EXPECT_FALSE(TypeTreeFindByPath(full.Root(), "m_Component").IsNull());
    EXPECT_TRUE(TypeTreeFindByPath(copy.Root(), "m_Component").IsNull());
    // The name is still there, so the missing links were left out on purpose and the tree is not
    // just empty.
    EXPECT_FALSE(TypeTreeFindByPath(copy.Root(), "m_Name").IsNull());
    TypeTree componentTree;
    // The same rule from the other side: a component's tree has no link back to its game object.
    GenerateTypeTree(*go.GetTransformPtr(), componentTree, TransferCopyInMemory);
    EXPECT_TRUE(TypeTreeFindByPath(componentTree.Root(), "m_GameObject").IsNull());
    DestroyGameObject(go);
}
} // namespace
