// The core module's script API over its internal calls: resolution by name, engine objects and their
// equality with null, game objects, components and behaviours, as script code sees them.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Export/Scripting/ObjectBindings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Scripting/Tests/ScriptComponentTest.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/BootConfigData.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Core/ValueTypes.h"
#include "ScriptAPI/Core/ZorvaException.h"

#include "Tarvik/Array.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <functional>
#include <string>

namespace CoreScriptApiTests
{
// Script components of the tests.
class Mover : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Mover, ZorvaEngine::MonoBehaviour)

public:
    // Appends instead of overwriting, so one string shows both the number and the order of the
    // messages: "a" followed by "b" reads "ab".
    void Ping(Tarvik::String* text) { pings += text->ToUtf8(); }
    std::string pings;
};
// Has no members of its own. It serves as a second component type, for searches that must tell it
// from Mover and for references that a clone has to redirect.
class Looker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Looker, ZorvaEngine::MonoBehaviour)
};
// A plain serializable record holding references, as script fields nest them.
class LinkRecord : public Tarvik::Object
{
    TARVIK_CLASS(LinkRecord, Tarvik::Object)

public:
    // In the clone test this points into the cloned hierarchy, while the target may lie inside or
    // outside it, so both outcomes are checked within a nested record.
    Looker* looker = nullptr;
    ZorvaEngine::GameObject* target = nullptr;
};
// References into and out of its own hierarchy, in every shape a script field takes.
class Linker : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Linker, ZorvaEngine::MonoBehaviour)

public:
    // This and the next four fields cover single references: a child's component, a child object,
    // the component itself, an object outside the hierarchy and a native component.
    Looker* part = nullptr;
    ZorvaEngine::GameObject* child = nullptr;
    Linker* self = nullptr;
    ZorvaEngine::GameObject* outside = nullptr;
    ZorvaEngine::Transform* childTransform = nullptr;
    // Filled with child, outside and root in that order, so redirected and untouched elements
    // stand side by side in one list.
    Tarvik::List<ZorvaEngine::GameObject*>* objects = nullptr;
    // Given two slots with the second left null, which must still be null in the clone.
    Tarvik::Array<Looker*>* lookers = nullptr;
    LinkRecord* record = nullptr;
    Tarvik::List<LinkRecord*>* records = nullptr;
};

// Index 0 counts calls to the first spy and index 1 calls to the second. The counters are static,
// so the test zeroes them before use.
int s_SpyCalls[2] = {0, 0};
// Has the signature of the engine's destroy call so that it can be registered in that call's
// place. The arguments are ignored, so passing null is fine here.
void FirstSpy(ScriptingObjectPtr, float)
{
    ++s_SpyCalls[0];
}
void SecondSpy(ScriptingObjectPtr, float)
{
    ++s_SpyCalls[1];
}

// What the script exception of a call was: class name and message, or "" when the call raised nothing.
std::string RaisedBy(const std::function<void()>& call)
{
    // Just script exceptions are turned into text. Other C++ exceptions pass through and fail the
    // test.
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException& thrown)
    {
        Tarvik::String* message = thrown.Get()->GetMessage();
        // The class name comes without its namespace. A missing message leaves the text ending
        // after the separator, as in "NullReferenceException: ", so a raised exception never looks
        // like the empty result of a call that succeeded.
        return std::string(thrown.Get()->GetClass()->Name()) + ": " + (message != nullptr ? message->ToUtf8() : "");
    }
    return "";
}

Tarvik::String* Text(const char* text)
{
    return Tarvik::String::New(text);
}
} // namespace CoreScriptApiTests

// Scripts know the class as Tests.ApiMover, not by its C++ name. The expected ToString text uses
// this registered name.
TARVIK_REGISTER(CoreScriptApiTests::Mover, TestCore::kTestImage, "Tests", "ApiMover")
{
    // Lets SendMessage find the method by its name, which the messaging test depends on.
    r.Method("Ping", &CoreScriptApiTests::Mover::Ping);
}
TARVIK_REGISTER(CoreScriptApiTests::Looker, TestCore::kTestImage, "Tests", "ApiLooker") {}
// The record is no engine object, so a clone of its holder must receive a record of its own
// instead of a reference to the same one.
TARVIK_REGISTER(CoreScriptApiTests::LinkRecord, TestCore::kTestImage, "Tests", "ApiLinkRecord")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Field("looker", &CoreScriptApiTests::LinkRecord::looker);
    r.Field("target", &CoreScriptApiTests::LinkRecord::target);
}
// The asset pass of the clone test creates its MonoScript under this registered name, so the two
// strings must stay equal.
TARVIK_REGISTER(CoreScriptApiTests::Linker, TestCore::kTestImage, "Tests", "ApiLinker")
{
    using CoreScriptApiTests::Linker;
    r.Field("part", &Linker::part);
    r.Field("child", &Linker::child);
    r.Field("self", &Linker::self);
    r.Field("outside", &Linker::outside);
    r.Field("childTransform", &Linker::childTransform);
    r.Field("objects", &Linker::objects);
    r.Field("lookers", &Linker::lookers);
    r.Field("record", &Linker::record);
    r.Field("records", &Linker::records);
}

namespace CoreScriptApiTests
{
using ZorvaEngine::Component;
using ZObject = ZorvaEngine::Object;
using ZGameObject = ZorvaEngine::GameObject;
// Gives the runtime type object that the non-template overloads take, so tests can exercise those
// beside the template forms.
template <class T> Tarvik::SystemType* ScriptType()
{
    return Tarvik::TypeOf<T>();
}

// Tests create their objects through the script API and compare them with the native side. Game
// objects enter m_Made through Make or Keep and are destroyed at teardown. One that goes through
// neither must be destroyed by the test itself or hang below a parent that is listed.
class CoreScriptApiTest : public ScriptComponentTest
{
protected:
    void SetUp() override
    {
        ScriptComponentTest::SetUp();
        m_Manager->RebuildEngineClassMaps();
        // The script API reaches the engine through calls looked up by name, and an unregistered
        // name raises MissingMethodException, so this must come before a test makes its first
        // object.
        RegisterAllInternalCalls();
    }
    void TearDown() override
    {
        // Destroying a parent also destroys its children, which may have entries of their own
        // further on. The conversion to bool is false for those and for objects a test has already
        // destroyed, so they are skipped.
        for (ZGameObject* gameObject : m_Made)
            if (ZObject::op_Implicit(gameObject))
                DestroyObjectHighLevel(static_cast<Object*>(gameObject->GetCachedPtr()));
        m_Made.clear();
        ScriptComponentTest::TearDown();
    }
    // A game object made by script code, destroyed at the end of the test.
    ZGameObject* Make(const char* name)
    {
        ZGameObject* gameObject = Tarvik::New<ZGameObject>(Text(name));
        m_Made.push_back(gameObject);
        return gameObject;
    }
    // Registers an object that a test got some other way, such as a clone, and returns it so that
    // the call can wrap an expression. An object that is not a game object is returned without
    // being registered.
    template <class T = ZObject> T* Keep(T* object)
    {
        if (auto* gameObject = Tarvik::As<ZGameObject>(object))
            m_Made.push_back(gameObject);
        return object;
    }
    // Dereferences the native pointer without a check, so the game object must still be alive.
    static GameObject& Native(ZGameObject* gameObject) { return *static_cast<GameObject*>(gameObject->GetCachedPtr()); }

    // Holds script objects, which outlive their native side. An entry may therefore already be
    // destroyed and has to be tested before use.
    std::vector<ZGameObject*> m_Made;
};

TEST_F(CoreScriptApiTest, InternalCallsResolveOnceByTheirBareName)
{
    // The lookup name carries a parameter list, while registration uses the bare name.
    // "Tests.Spy::Destroy(ZorvaEngine.Object,System.Single)" below finds what was added as
    // "Tests.Spy::Destroy".
    EXPECT_EQ(reinterpret_cast<Tarvik::NativeFunction>(&Object_CUSTOM_Destroy),
              Tarvik::ResolveInternalCall("ZorvaEngine.Object::Destroy(ZorvaEngine.Object,System.Single)"));

    // The slot keeps what its first call resolved: a later registration under the name is not looked up.
    s_SpyCalls[0] = s_SpyCalls[1] = 0;
    ScriptingApi::AddInternalCall<Object_Destroy_Function>("Tests.Spy::Destroy", &FirstSpy);
    Tarvik::InternalCall<Object_Destroy_Function> slot("Tests.Spy::Destroy(ZorvaEngine.Object,System.Single)");
    slot(nullptr, 0.0f);
    // Replaces the registration after the slot was used once. The second call still lands in the
    // first spy, giving counts of 2 and 0.
    ScriptingApi::AddInternalCall<Object_Destroy_Function>("Tests.Spy::Destroy", &SecondSpy);
    slot(nullptr, 0.0f);
    EXPECT_EQ(2, s_SpyCalls[0]);
    EXPECT_EQ(0, s_SpyCalls[1]);

    // An unknown name fails on every call, not only the first.
    Tarvik::InternalCall<Object_Destroy_Function> missing("Tests.Nowhere::Gone(ZorvaEngine.Object,System.Single)");
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ("MissingMethodException: Tests.Nowhere::Gone(ZorvaEngine.Object,System.Single)",
                  RaisedBy([&] { missing(nullptr, 0.0f); }));
}

TEST_F(CoreScriptApiTest, ADestroyedObjectEqualsNullWithoutAskingTheEngine)
{
    ZGameObject* gameObject = Make("Doomed");
    ZGameObject* other = Make("Other");
    // Read while the native object exists, since it cannot be fetched after the destruction below.
    const InstanceID id = Native(gameObject).GetInstanceID();
    EXPECT_EQ(id, gameObject->GetInstanceID());
    EXPECT_TRUE(ZObject::op_Implicit(gameObject));
    EXPECT_FALSE(gameObject->Equals(other));
    // A string with the same text as the object's name is still not equal to it.
    EXPECT_FALSE(gameObject->Equals(Text("Doomed")));
    EXPECT_EQ("Doomed (ZorvaEngine.GameObject)", gameObject->ToString()->ToUtf8());

    // Takes effect within the call, so the checks below need no frame in between.
    ZObject::DestroyImmediate(gameObject);
    EXPECT_TRUE(ZObject::op_Equality(gameObject, nullptr));
    EXPECT_TRUE(ZObject::op_Equality(nullptr, gameObject));
    // Comparing the object with itself stays true after destruction, even though it also equals
    // null.
    EXPECT_TRUE(ZObject::CompareBaseObjects(gameObject, gameObject));
    EXPECT_FALSE(ZObject::op_Implicit(gameObject));
    EXPECT_NE(nullptr, gameObject) << "the script object itself stays";
    EXPECT_TRUE(gameObject->Equals(nullptr));
    // Equality with null does not make a destroyed object equal to a live one, whichever side is
    // asked.
    EXPECT_FALSE(gameObject->Equals(other));
    EXPECT_FALSE(other->Equals(gameObject));

    // No engine call for the instance ID, even before the offset was fetched once.
    ZObject::s_OffsetOfInstanceIDInCPlusPlusObject = -1;
    // The offset is reset to -1, meaning not fetched. A destroyed object answers 0 and leaves it
    // at -1, and the live object two lines down is what fetches it. Swapping these checks would
    // fill the offset too early and prove nothing.
    EXPECT_EQ(0, gameObject->GetInstanceID());
    EXPECT_EQ(-1, ZObject::s_OffsetOfInstanceIDInCPlusPlusObject);
    EXPECT_EQ(Native(other).GetInstanceID(), other->GetInstanceID());
    EXPECT_EQ(Object_CUSTOM_GetOffsetOfInstanceIDInCPlusPlusObject(), ZObject::s_OffsetOfInstanceIDInCPlusPlusObject);

    // Properties that need the native object raise an exception, whereas ToString below answers
    // "null" without raising one.
    EXPECT_EQ("NullReferenceException: ", RaisedBy([&] { gameObject->get_name(); }));
    EXPECT_EQ("NullReferenceException: ", RaisedBy([&] { gameObject->get_layer(); }));
    EXPECT_EQ("null", gameObject->ToString()->ToUtf8());
    EXPECT_EQ("", RaisedBy([&] { ZObject::DestroyImmediate(gameObject); })) << "destroying twice does nothing";
}

TEST_F(CoreScriptApiTest, NamesHideFlagsAndFindsGoThroughTheEngine)
{
    ZGameObject* gameObject = Make("Named");
    gameObject->set_name(Text("Renamed"));
    EXPECT_STREQ("Renamed", Native(gameObject).GetName());
    EXPECT_EQ("Renamed", gameObject->get_name()->ToUtf8());
    // A null name is accepted and reads back as an empty string, not as null.
    gameObject->set_name(nullptr);
    EXPECT_EQ("", gameObject->get_name()->ToUtf8());
    gameObject->set_name(Text("Renamed"));
    gameObject->set_hideFlags(ZorvaEngine::HideFlags::DontSave);
    EXPECT_EQ(ZorvaEngine::HideFlags::DontSave, gameObject->get_hideFlags());
    gameObject->set_hideFlags(ZorvaEngine::HideFlags::None); // the finds skip what is hidden

    // The lookup returns the very same script object, not a second wrapper for the native one.
    EXPECT_EQ(gameObject, ZObject::FindObjectFromInstanceID(gameObject->GetInstanceID()));
    // An instance ID of 0 stands for no object.
    EXPECT_EQ(nullptr, ZObject::FindObjectFromInstanceID(0));
    Mover* mover = gameObject->AddComponent<Mover>();
    ASSERT_NE(nullptr, mover);
    EXPECT_EQ(mover, ZObject::FindObjectOfType(ScriptType<Mover>()));
    // No object carries a Looker here, and a search without a match gives null instead of raising
    // an exception.
    EXPECT_EQ(nullptr, ZObject::FindObjectOfType(ScriptType<Looker>()));
    // A component has no name of its own: the text shows its game object's name followed by the
    // component's registered class.
    EXPECT_EQ("Renamed (Tests.ApiMover)", mover->ToString()->ToUtf8());
}

TEST_F(CoreScriptApiTest, GameObjectFindMatchesWholePathSegmentsOnly)
{
    ZGameObject* player = Make("Player");
    ZGameObject* child = Make("Hand");
    SetParent(Native(child), &Native(player));
    // An object with an empty name gives the paths "" and "/" something they could wrongly match.
    // Without it, those two cases would pass trivially.
    Make("");
    struct Case
    {
        const char* path;
        ZGameObject* expected;
    };
    // A leading slash ties the path to a root: "Hand" finds the child at its depth, but "/Hand"
    // does not, because Hand is no root. "Play" and "Player/Han" are mere prefixes of real names
    // and must not match.
    const Case cases[] = {
        {"Player", player}, {"/Player", player},     {"Player/Hand", child}, {"Hand", child}, {"/Hand", nullptr},
        {"Play", nullptr},  {"Player/Han", nullptr}, {"/", nullptr},         {"", nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, ZGameObject::Find(Text(c.path))) << c.path;
    EXPECT_EQ(nullptr, ZGameObject::Find(nullptr));
}

TEST_F(CoreScriptApiTest, LayersOutsideTheRangeAreRefusedAndKept)
{
    ZGameObject* gameObject = Make("Layered");
    // A valid layer other than the default, so that a refused change can be told apart from a
    // reset to 0.
    gameObject->set_layer(5);
    // The nearest values on either side of the valid range 0 to 31.
    for (int32_t layer : {32, -1})
    {
        // Cleared on each pass, since the message is the same for both values and the second pass
        // would otherwise count 2.
        m_Log->Clear();
        gameObject->set_layer(layer);
        EXPECT_EQ(5, gameObject->get_layer()) << layer;
        EXPECT_EQ(1,
                  m_Log->Count("A game object can only be in one layer. The layer needs to be in the range [0...31]"))
            << layer;
    }
}

TEST_F(CoreScriptApiTest, ConstructorsCreateNamedGameObjectsWithTheirComponentsInOrder)
{
    EXPECT_EQ("New Game Object", Keep(Tarvik::New<ZGameObject>())->get_name()->ToUtf8());

    auto* types = Tarvik::Array<Tarvik::SystemType*>::New(2);
    (*types)[0] = ScriptType<Looker>();
    (*types)[1] = ScriptType<Mover>();
    ZGameObject* gameObject = Keep(Tarvik::New<ZGameObject>(Text("A"), types));
    Tarvik::Array<Component*>* all = gameObject->GetComponents(ScriptType<Component>());
    // Two requested types give three components, because the Transform comes with the game object
    // and takes the first place. The requested ones follow in array order.
    ASSERT_EQ(3, all->Length());
    EXPECT_NE(nullptr, Tarvik::As<ZorvaEngine::Transform>((*all)[0]));
    EXPECT_NE(nullptr, Tarvik::As<Looker>((*all)[1]));
    EXPECT_NE(nullptr, Tarvik::As<Mover>((*all)[2]));
    EXPECT_TRUE(gameObject->get_activeSelf());

    // The game object exists before the missing array is noticed.
    EXPECT_TRUE(
        RaisedBy([&] { Tarvik::New<ZGameObject>(Text("Half"), nullptr); }).starts_with("NullReferenceException"));
    // The constructor raised an exception, so the caller never received the object. Finding it by
    // name is the way to prove that it exists and to hand it to Keep for cleanup.
    ZGameObject* half = ZGameObject::Find(Text("Half"));
    ASSERT_NE(nullptr, half);
    Keep(half);
}

TEST_F(CoreScriptApiTest, ComponentsAreAddedFoundAndRefusedAsTheEngineSays)
{
    ZGameObject* gameObject = Make("Holder");
    EXPECT_EQ(nullptr, gameObject->GetComponent<Mover>());
    Mover* mover = gameObject->AddComponent<Mover>();
    ASSERT_NE(nullptr, mover);
    EXPECT_EQ(mover, gameObject->GetComponent<Mover>());
    EXPECT_EQ(mover, gameObject->GetComponent(ScriptType<Mover>()));
    // Asking a component searches the game object it sits on, so a component can find itself as
    // well as its siblings.
    EXPECT_EQ(mover, mover->GetComponent<Mover>());
    EXPECT_EQ(gameObject->get_transform(), mover->GetComponent<ZorvaEngine::Transform>());
    EXPECT_EQ(gameObject, mover->get_gameObject());
    EXPECT_EQ(gameObject->get_transform(), mover->get_transform());
    EXPECT_EQ(0, gameObject->GetComponents(ScriptType<Looker>())->Length()) << "an empty array, never null";

    auto* list = Tarvik::New<Tarvik::List<Component*>>();
    mover->GetComponents(ScriptType<Component>(), list);
    // The Transform and the Mover.
    EXPECT_EQ(2, list->Count());

    m_Log->Clear();
    // A refused type gives null and one log entry, with no exception. The three refusals differ
    // just in their message: the bare base class, no type at all, and a class that is no engine
    // type.
    EXPECT_EQ(nullptr, gameObject->AddComponent(ScriptType<ZorvaEngine::MonoBehaviour>()));
    EXPECT_EQ(1, m_Log->Count("AddComponent with MonoBehaviour is not allowed. Create a class that derives from "
                              "MonoBehaviour and add it instead."));
    EXPECT_EQ(nullptr, gameObject->AddComponent(nullptr));
    EXPECT_EQ(1, m_Log->Count("AddComponent asking for invalid type"));
    EXPECT_EQ(nullptr, gameObject->AddComponent(ScriptType<Tarvik::String>()));
    EXPECT_EQ(1, m_Log->Count("AddComponent asking for \"String\" which is not a Zorva engine type."));

    // Unlike AddComponent, which logs a null type, the search raises an exception for it.
    EXPECT_EQ("ArgumentException: Type cannot be null.", RaisedBy([&] { gameObject->GetComponent(nullptr); }));

    // A component made by script code has no native object.
    Mover* loose = Tarvik::New<Mover>();
    // The script object exists, yet it compares equal to null because there is no native object
    // behind it.
    EXPECT_TRUE(ZObject::op_Equality(loose, nullptr));
    EXPECT_EQ("NullReferenceException: ", RaisedBy([&] { loose->GetComponent(ScriptType<Mover>()); }));
}

TEST_F(CoreScriptApiTest, SearchesReachChildrenAndParentsAndMessagesReachReceivers)
{
    ZGameObject* parent = Make("Parent");
    ZGameObject* child = Make("Child");
    SetParent(Native(child), &Native(parent));
    Mover* mover = parent->AddComponent<Mover>();
    Looker* looker = child->AddComponent<Looker>();

    EXPECT_EQ(looker, parent->GetComponentInChildren<Looker>());
    EXPECT_EQ(mover, looker->GetComponentInParent<Mover>());
    // Two components on each of two objects: Transform and Mover on the parent, Transform and
    // Looker on the child. The upward search from the child gives the same 4, so both directions
    // include the object they start from.
    EXPECT_EQ(4, parent->GetComponentsInChildren(ScriptType<Component>())->Length());
    EXPECT_EQ(4, looker->GetComponentsInParent(ScriptType<Component>())->Length());
    // An inactive child drops out of the default search, which lowers the count from 4 to the
    // parent's own 2. Passing true brings it back in.
    child->SetActive(false);
    EXPECT_EQ(nullptr, parent->GetComponentInChildren<Looker>());
    EXPECT_EQ(looker, parent->GetComponentInChildren<Looker>(true));
    EXPECT_EQ(2, parent->GetComponentsInChildren(ScriptType<Component>())->Length());

    parent->SendMessage(Text("Ping"), Text("a"));
    parent->SendMessage(Text("Ping"), Text("b"), ZorvaEngine::SendMessageOptions::DontRequireReceiver);
    // Goes to the child, which has no Ping method. The parent's string staying "ab" shows that the
    // message does not travel upwards.
    child->SendMessage(Text("Ping"), Text("inactive"));
    // Cleared just before the unanswered message, so that the empty log checked below refers to
    // that message alone.
    m_Log->Clear();
    parent->SendMessage(Text("Nobody"), ZorvaEngine::SendMessageOptions::RequireReceiver);
    EXPECT_EQ("ab", mover->pings);
    EXPECT_TRUE(m_Log->Entries().empty()) << "a message without receiver reports nothing";
}

TEST_F(CoreScriptApiTest, ADetachedComponentHasNoTransform)
{
    // A native component on no game object: its wrapper lives, its game object is null.
    auto* transform = static_cast<::Transform*>(Object::Produce(TypeOf<::Transform>(), TypeOf<::Transform>(),
                                                                kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    auto* detached = reinterpret_cast<Component*>(GetOrCreateScriptingWrapper(transform));
    ASSERT_NE(nullptr, detached);
    EXPECT_EQ(nullptr, detached->get_gameObject());
    // The transform getter names the cause in its own exception, while the component search on the
    // same object fails with a plain null reference.
    EXPECT_EQ("ZorvaException: The component is not attached to any game object!",
              RaisedBy([&] { detached->get_transform(); }));
    EXPECT_EQ("NullReferenceException: ", RaisedBy([&] { detached->template GetComponent<Mover>(); }));
    // There is no game object to destroy and nothing was added to m_Made, so the component has to
    // be deleted by hand.
    DeleteObjectAndUnregister(transform);
}

TEST_F(CoreScriptApiTest, InstantiateClonesWithTheirNamesAndChecksItsArguments)
{
    ZGameObject* original = Make("A");
    ZGameObject* clone = Keep(Tarvik::Cast<ZGameObject>(ZObject::Instantiate(original)));
    EXPECT_EQ("A(Clone)", clone->get_name()->ToUtf8());
    // A null parent is valid and means no parent, in contrast to a null original, which is refused
    // further down.
    ZGameObject* unparented = Keep(Tarvik::Cast<ZGameObject>(ZObject::Instantiate(original, nullptr)));
    EXPECT_EQ(nullptr, Native(unparented).GetTransformPtr()->GetParent());

    ZGameObject* parent = Make("Parent");
    ZorvaEngine::Transform* parentTransform = parent->get_transform();
    // Not passed to Keep, because the clone hangs below an object that is already registered and
    // goes away with it.
    ZGameObject* child = ZObject::Instantiate(original, parentTransform);
    EXPECT_EQ(Native(parent).GetTransformPtr(), Native(child).GetTransformPtr()->GetParent());
    ZorvaEngine::Vector3 position{1, 2, 3};
    ZorvaEngine::Quaternion rotation{0, 0, 0, 1};
    ZGameObject* placed = Keep(Tarvik::Cast<ZGameObject>(ZObject::Instantiate(original, position, rotation)));
    // The y value of the position {1, 2, 3}. The clone has no parent, so its world position is the
    // one passed in.
    EXPECT_EQ(2.0f, Native(placed).GetTransformPtr()->GetPosition().y);

    EXPECT_EQ("ArgumentException: The Object you want to instantiate is null.",
              RaisedBy([&] { ZObject::Instantiate(nullptr); }));
    auto* asset = Tarvik::New<ZorvaEngine::ScriptableObject>();
    // A scriptable object has no place in a scene, so the overload with position and rotation
    // refuses it.
    EXPECT_TRUE(RaisedBy([&] { ZObject::Instantiate(asset, position, rotation); }).starts_with("ArgumentException"));
    DestroyObjectHighLevel(static_cast<Object*>(asset->GetCachedPtr())); // the host its constructor made
}

// Script components made from code have a class and no script asset; those loaded from data have both. A
// clone's references into its own hierarchy point at the clone's objects either way.
TEST_F(CoreScriptApiTest, AClonesScriptFieldsPointIntoTheCloneAndOutsideReferencesStay)
{
    // The field passes' routines, as scripting start makes them.
    CreateTransferFunctionScriptingTraits();
    for (const bool withScriptAssets : {false, true})
    {
        SCOPED_TRACE(withScriptAssets ? "script assets" : "classes only");
        // Index 0 belongs to ApiLinker and index 1 to ApiLooker, and the loop that assigns the
        // scripts below relies on this order. IDs are kept instead of pointers, so the cleanup can
        // look up whether a script still exists.
        std::vector<InstanceID> scripts;
        if (withScriptAssets)
            for (const char* name : {"ApiLinker", "ApiLooker"})
            {
                MonoScript* script = CreateObjectFromCode<MonoScript>();
                script->Init("", name, "Tests", TestCore::kTestImage);
                script->AwakeFromLoad(kDefaultAwakeFromLoad);
                scripts.push_back(script->GetInstanceID());
            }
        ZGameObject* root = Make("Root");
        ZGameObject* child = Make("Child");
        ZGameObject* outside = Make("Outside");
        SetParent(Native(child), &Native(root));
        Looker* part = child->AddComponent<Looker>();
        Linker* linker = root->AddComponent<Linker>();
        ASSERT_NE(nullptr, part);
        ASSERT_NE(nullptr, linker);
        // As loaded data has them: the script asset beside the class.
        if (withScriptAssets)
            for (size_t i = 0; i < scripts.size(); ++i)
                static_cast<::MonoBehaviour*>(i == 0 ? linker->GetCachedPtr() : part->GetCachedPtr())
                    ->GetManagedMonoReference()
                    .SetScriptInstanceIDInternal(scripts[i]);
        // From here the fields are filled with a mix of targets inside Root's hierarchy, which the
        // clone must redirect to its own objects, and Outside, which it must leave alone.
        linker->part = part;
        linker->child = child;
        linker->self = linker;
        linker->outside = outside;
        linker->childTransform = child->get_transform();
        linker->objects = Tarvik::New<Tarvik::List<ZGameObject*>>();
        linker->objects->Add(child);
        linker->objects->Add(outside);
        linker->objects->Add(root);
        // The second slot stays null on purpose.
        linker->lookers = Tarvik::Array<Looker*>::New(2);
        (*linker->lookers)[0] = part;
        linker->record = Tarvik::New<LinkRecord>();
        linker->record->looker = part;
        linker->record->target = outside;
        linker->records = Tarvik::New<Tarvik::List<LinkRecord*>>();
        LinkRecord* listed = Tarvik::New<LinkRecord>();
        listed->looker = part;
        listed->target = child;
        linker->records->Add(listed);

        ZGameObject* copy = Keep(Tarvik::Cast<ZGameObject>(ZObject::Instantiate(root)));
        ASSERT_NE(nullptr, copy);
        Linker* copied = copy->GetComponent<Linker>();
        ASSERT_NE(nullptr, copied);
        // If the clone returned the source's own component, the comparisons below would examine
        // the source instead of a copy.
        ASSERT_NE(linker, copied);
        ASSERT_EQ(1, copy->get_transform()->get_childCount());
        // The expected targets are reached through the clone's transform hierarchy and not through
        // its script fields, so they form an independent reference for those fields.
        ZorvaEngine::Transform* copiedChildTransform = copy->get_transform()->GetChild(0);
        ZGameObject* copiedChild = copiedChildTransform->get_gameObject();
        Looker* copiedPart = copiedChild->GetComponent<Looker>();
        ASSERT_NE(child, copiedChild);
        ASSERT_NE(nullptr, copiedPart);

        EXPECT_EQ(copiedPart, copied->part) << "a component of a child";
        EXPECT_EQ(copiedChild, copied->child) << "a child game object";
        EXPECT_EQ(copied, copied->self) << "itself";
        EXPECT_EQ(outside, copied->outside) << "an object outside the hierarchy stays";
        EXPECT_EQ(copiedChildTransform, copied->childTransform) << "a native component of a child";
        ASSERT_NE(nullptr, copied->objects);
        ASSERT_EQ(3, copied->objects->Count());
        // The source list {child, outside, root} must become {cloned child, outside, clone}, with
        // order and length unchanged.
        EXPECT_EQ(copiedChild, (*copied->objects)[0]);
        EXPECT_EQ(outside, (*copied->objects)[1]);
        EXPECT_EQ(copy, (*copied->objects)[2]);
        ASSERT_NE(nullptr, copied->lookers);
        ASSERT_EQ(2, copied->lookers->Length());
        EXPECT_EQ(copiedPart, (*copied->lookers)[0]);
        EXPECT_EQ(nullptr, (*copied->lookers)[1]);
        ASSERT_NE(nullptr, copied->record);
        EXPECT_NE(linker->record, copied->record) << "a record is copied, not shared";
        EXPECT_EQ(copiedPart, copied->record->looker);
        EXPECT_EQ(outside, copied->record->target);
        ASSERT_NE(nullptr, copied->records);
        ASSERT_EQ(1, copied->records->Count());
        EXPECT_EQ(copiedPart, (*copied->records)[0]->looker);
        EXPECT_EQ(copiedChild, (*copied->records)[0]->target);

        // The source keeps its own references.
        EXPECT_EQ(part, linker->part);
        // Redirecting must write to the copy alone, so the source still points at its own objects.
        EXPECT_EQ(linker, linker->self);
        EXPECT_EQ(child, (*linker->records)[0]->target);
        // The clone carries a script ID in the pass with assets and none in the other, which shows
        // that each pass really tested its own case.
        EXPECT_EQ(withScriptAssets, static_cast<::MonoBehaviour*>(copied->GetCachedPtr())
                                        ->GetManagedMonoReference()
                                        .GetScriptInstanceID() != kInstanceIDNone);

        // Both passes use the same object names, so the first pass cleans up after itself. The
        // objects go before the script assets they refer to, and clearing the list keeps the next
        // pass and teardown from visiting them again.
        for (ZGameObject* made : m_Made)
            if (ZObject::op_Implicit(made))
                DestroyObjectHighLevel(static_cast<Object*>(made->GetCachedPtr()));
        m_Made.clear();
        for (InstanceID id : scripts)
            if (Object* script = Object::IDToPointer(id))
                DestroyObjectHighLevel(script);
    }
    // The cache is emptied while the transfer routines created at the start of the test still
    // exist, and the routines are destroyed after that.
    SerializationCache::Clear();
    DestroyTransferFunctionScriptingTraits();
}

TEST_F(CoreScriptApiTest, DestroyWithNoDelayDisablesBehavioursAtOnce)
{
    ZGameObject* parent = Make("Parent");
    ZGameObject* child = Make("Child");
    SetParent(Native(child), &Native(parent));
    Mover* own = parent->AddComponent<Mover>();
    Mover* childs = child->AddComponent<Mover>();
    EXPECT_TRUE(own->get_enabled());
    EXPECT_TRUE(own->get_isActiveAndEnabled());

    // A null argument is ignored.
    ZObject::Destroy(nullptr);
    ZObject::Destroy(parent, 0.0f);
    // Destroying the parent disables behaviours throughout its hierarchy within the call,
    // including the child's, although the objects live on until the frame below.
    EXPECT_FALSE(own->get_enabled());
    EXPECT_FALSE(childs->get_enabled());
    EXPECT_TRUE(ZObject::op_Implicit(parent)) << "the destruction itself waits for the delayed calls";
    // Runs the delayed calls, which carry out the destruction. The child goes with its parent
    // without a request of its own.
    Frame();
    EXPECT_FALSE(ZObject::op_Implicit(parent));
    EXPECT_FALSE(ZObject::op_Implicit(child));
}

TEST_F(CoreScriptApiTest, ActivityAndEnabledStateFollowTheEngine)
{
    ZGameObject* gameObject = Make("Switch");
    Mover* mover = gameObject->AddComponent<Mover>();
    gameObject->SetActive(false);
    EXPECT_FALSE(gameObject->get_activeSelf());
    EXPECT_FALSE(gameObject->get_activeInHierarchy());
    // Deactivating the game object leaves the component's own enabled flag alone. Just the
    // combined state turns false, and it needs both flags to be true.
    EXPECT_TRUE(mover->get_enabled());
    EXPECT_FALSE(mover->get_isActiveAndEnabled());
    gameObject->SetActive(true);
    mover->set_enabled(false);
    EXPECT_FALSE(mover->get_isActiveAndEnabled());
    mover->set_enabled(true);
    EXPECT_TRUE(mover->get_isActiveAndEnabled());
}

TEST_F(CoreScriptApiTest, DontDestroyOnLoadTakesRootsOnly)
{
    ZGameObject* root = Make("Root");
    ZGameObject* child = Make("Child");
    SetParent(Native(child), &Native(root));
    m_Log->Clear();
    // A child is refused with a log message and no exception.
    ZObject::DontDestroyOnLoad(child);
    EXPECT_EQ(1, m_Log->Count("DontDestroyOnLoad only works for root GameObjects or components on root GameObjects."));
    // A component stands for its game object here, so passing the root's transform moves the root
    // into the persistent scene.
    ZObject::DontDestroyOnLoad(root->get_transform());
    EXPECT_EQ(GetSceneManager().GetDontDestroyOnLoadScene().GetHandle(), root->get_scene().m_SceneHandle);
    // Null raises an exception here, whereas Destroy ignores it.
    EXPECT_EQ("NullReferenceException: ", RaisedBy([] { ZObject::DontDestroyOnLoad(nullptr); }));
}

TEST_F(CoreScriptApiTest, TrackedReferencesCompareByTheirNativePointer)
{
    auto* a = Tarvik::New<ZorvaEngine::TrackedReference>();
    auto* b = Tarvik::New<ZorvaEngine::TrackedReference>();
    int native = 0;
    // Two separate script objects share one native address, and that alone makes them equal and
    // gives them the same hash code.
    a->m_Ptr = b->m_Ptr = &native;
    EXPECT_TRUE(ZorvaEngine::TrackedReference::op_Equality(a, b));
    EXPECT_TRUE(a->Equals(b));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());
    EXPECT_TRUE(ZorvaEngine::TrackedReference::op_Implicit(a));

    b->m_Ptr = nullptr;
    EXPECT_TRUE(ZorvaEngine::TrackedReference::op_Equality(b, nullptr));
    EXPECT_FALSE(ZorvaEngine::TrackedReference::op_Implicit(b));
    // An argument that is no tracked reference counts as null. It therefore equals b, whose
    // pointer is null, but not a, whose pointer is set.
    EXPECT_TRUE(b->Equals(Text("anything")));
    EXPECT_FALSE(a->Equals(Text("anything")));
    EXPECT_FALSE(a->Equals(b));
}

TEST_F(CoreScriptApiTest, BootConfigurationsNeedTheirNativeRecord)
{
    EXPECT_TRUE(RaisedBy([] { Tarvik::New<ZorvaEngine::BootConfigData>(nullptr); }).starts_with("ArgumentException"));
    int record = 0;
    // Wrapping stores the given address as it is, so the record must live as long as the wrapper
    // is used. A null address is refused by the constructor above.
    EXPECT_EQ(&record, ZorvaEngine::BootConfigData::WrapBootConfigData(&record)->m_Ptr);
}
} // namespace CoreScriptApiTests
