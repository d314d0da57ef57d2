// The 2D physics internal calls as scripts make them: query records, arrays and lists with their room and
// missing arguments, the 3D ray on a scene of its own, the hit class that must be found, the argument order
// of IgnoreCollision, and the rigidbody and collider properties.

#include "External/Box2D/Box2D/Jobs/b2Body.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Export/Physics2D/Physics2DBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Physics2D/RaycastHit2D.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/List.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace physics2dbindings_test
{
constexpr float kEndless = std::numeric_limits<float>::infinity();

// Each test runs with the engine up and a script runtime that has loaded the 2D physics module.
// Tests put colliders into the world with Box or Row, call the native ends directly as a script
// would, and read the hits back by object name. Objects made through Box are recorded in m_Objects
// and destroyed in TearDown.
class Physics2DBindingsTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // The module's assembly has to be loaded here because HitArray looks up RaycastHit2D in it
        // and requires the class to be found.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics2D Bindings Tests Domain", std::initializer_list<const char*>{"ZorvaEngine.Physics2DModule.dll"});
    }
    void TearDown() override
    {
        // Objects go in reverse order of creation, while the script runtime and the engine are
        // both still up; the runtime ends next and the engine last.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    // A negative bodyType leaves the object without a Rigidbody2D. Zero can't serve as that mark,
    // because it is a real body type, Dynamic. The transform is placed first and the body added
    // before the collider, so the collider is created on an object that already has its position
    // and body.
    BoxCollider2D& Box(const char* name, Vector3f position, int bodyType = -1)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        if (bodyType >= 0)
            AddComponent<Rigidbody2D>(go).SetBodyType(bodyType);
        return AddComponent<BoxCollider2D>(go);
    }
    // Five boxes along +x from the origin.
    void Row()
    {
        const char* names[5] = {"b0", "b1", "b2", "b3", "b4"};
        // The centres lie at x = 2, 4, 6, 8 and 10, so b0 is nearest to the origin and b4 is
        // farthest.
        for (int i = 0; i < 5; ++i)
            Box(names[i], Vector3f(2.0f + 2.0f * i, 0, 0));
    }
    // The element size given is that of the native record, so the array stores whole hits side by
    // side and HitAt can step through them with the same size.
    static ScriptingArrayPtr HitArray(int length)
    {
        ScriptingClassPtr hitClass =
            ScriptingClassLookupRequired("ZorvaEngine.Physics2DModule.dll", "ZorvaEngine", "RaycastHit2D");
        return ScriptingArrayNew(hitClass, static_cast<int>(sizeof(RaycastHit2D)), length);
    }
    static const RaycastHit2D& HitAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<const RaycastHit2D*>(ScriptingArrayElementPtr(array, sizeof(RaycastHit2D), index));
    }
    // A hit carries its collider as an instance ID, not as a pointer. An ID that no longer
    // resolves gives "?", which makes a comparison fail with a readable name instead of a crash.
    // The ID must belong to a component, since the cast isn't checked.
    static std::string NameOf(int32_t collider)
    {
        Object* object = Object::IDToPointer(collider);
        return object != nullptr ? static_cast<Component*>(object)->GetGameObject().GetName() : "?";
    }
    // Only useTriggers is switched on; the rest of the filter stays as value initialisation leaves
    // it.
    static ContactFilter Unfiltered()
    {
        ContactFilter filter{};
        filter.useTriggers = true;
        return filter;
    }

    physics2d_test::ProjectSettingsScope m_Settings;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    // In creation order. TearDown destroys each entry, so a test whose object dies some other way
    // must take it out of here first.
    std::vector<GameObject*> m_Objects;
    const PhysicsScene2DHandle m_Default{0};
    const Vector2f m_Origin{0, 0};
    const Vector2f m_Right{1, 0};
};

TEST_F(Physics2DBindingsTest, RayCallsFillRecordsArraysAndListsWithinTheirRoom)
{
    Row();
    const ContactFilter filter = Unfiltered();
    RaycastHit2D hit;
    // The record starts as all ones, so the comparison with zeros passes only if the call itself
    // clears every byte on a miss. A record that began as zeros would pass even if the call wrote
    // nothing.
    std::memset(&hit, 0xff, sizeof(hit));
    const Vector2f up(0, 1);
    // The ray goes straight up from the origin, while the row begins to the right of it, so
    // nothing is hit.
    PhysicsScene2D_CUSTOM_Raycast_Internal_Injected(&m_Default, &m_Origin, &up, kEndless, &filter, &hit);
    const RaycastHit2D zeros{};
    EXPECT_EQ(0, std::memcmp(&zeros, &hit, sizeof(hit))) << "a miss is a record of zeros";
    PhysicsScene2D_CUSTOM_Raycast_Internal_Injected(&m_Default, &m_Origin, &m_Right, kEndless, &filter, &hit);
    EXPECT_EQ("b0", NameOf(hit.collider));

    // Five boxes lie on the ray but the array holds two: the count returned is what was written,
    // not what was there to hit, and the nearest two are kept in order.
    ScriptingArrayPtr two = HitArray(2);
    EXPECT_EQ(2, PhysicsScene2D_CUSTOM_RaycastArray_Internal_Injected(&m_Default, &m_Origin, &m_Right, kEndless,
                                                                      &filter, two));
    EXPECT_EQ("b0", NameOf(HitAt(two, 0).collider));
    EXPECT_EQ("b1", NameOf(HitAt(two, 1).collider));
    // An array of length zero is a valid argument that yields 0; only a null array raises.
    EXPECT_EQ(0, PhysicsScene2D_CUSTOM_RaycastArray_Internal_Injected(&m_Default, &m_Origin, &m_Right, kEndless,
                                                                      &filter, HitArray(0)));
    const scriptingtest::RaisedException noArray = scriptingtest::RaisedBy(
        [&] { PhysicsScene2D_CUSTOM_RaycastArray_Internal_Injected(&m_Default, &m_Origin, &m_Right, kEndless,
                                                                   &filter, nullptr); });
    EXPECT_EQ("ArgumentNullException", noArray.className);
    EXPECT_EQ("results", noArray.paramName);

    // An empty list grows to the hits, its size becomes their count and its version moves on.
    auto* list = Tarvik::New<Tarvik::List<ZorvaEngine::RaycastHit2D>>();
    // The list made here is passed as a script object, so the call works on the same fields that
    // Count reads below.
    ScriptingObjectPtr listObject = reinterpret_cast<ScriptingObjectPtr>(list);
    const int32_t version = ScriptingListFieldsOf(listObject).version;
    // x = 5 lies between b1 at 4 and b2 at 6, so the ray to the right meets b2, b3 and b4: three
    // hits.
    const Vector2f start(5, 0);
    EXPECT_EQ(3, PhysicsScene2D_CUSTOM_RaycastList_Internal_Injected(&m_Default, &start, &m_Right, kEndless, &filter,
                                                                     listObject));
    EXPECT_EQ(3, list->Count());
    // The version moves by one for the whole fill, not once for each of the three hits.
    EXPECT_EQ(version + 1, ScriptingListFieldsOf(listObject).version);
    EXPECT_EQ("b2", NameOf(ScriptingListItems<RaycastHit2D>(listObject)[0].collider));
    EXPECT_EQ("b4", NameOf(ScriptingListItems<RaycastHit2D>(listObject)[2].collider));
    EXPECT_EQ("results", scriptingtest::RaisedBy([&] {
                             PhysicsScene2D_CUSTOM_RaycastList_Internal_Injected(&m_Default, &start, &m_Right,
                                                                                 kEndless, &filter, nullptr);
                         }).paramName);

    // Casts and 3D rays by the same rules.
    const Vector2f size(0.5f, 0.5f);
    EXPECT_EQ(2, PhysicsScene2D_CUSTOM_BoxCastArray_Internal_Injected(&m_Default, &m_Origin, &size, 0, &m_Right,
                                                                      kEndless, &filter, HitArray(2)));
    // The record still holds the b0 hit from the earlier ray, so finding b2 shows that the cast
    // has overwritten it.
    PhysicsScene2D_CUSTOM_CircleCast_Internal_Injected(&m_Default, &start, 0.25f, &m_Right, kEndless, &filter, &hit);
    EXPECT_EQ("b2", NameOf(hit.collider));
    // The ray runs along z through x = 4, the centre of b1 (2 + 2 * 1). It therefore passes one
    // box, and the result is 1 although the array has room for four.
    const Vector3f eye(4, 0, -10), forward(0, 0, 1);
    ScriptingArrayPtr picked = HitArray(4);
    EXPECT_EQ(1, PhysicsScene2D_CUSTOM_GetRayIntersectionArray_Internal_Injected(&m_Default, &eye, &forward,
                                                                                 kEndless, -1, picked));
    EXPECT_EQ("b1", NameOf(HitAt(picked, 0).collider));
    EXPECT_EQ("results", scriptingtest::RaisedBy([&] {
                             PhysicsScene2D_CUSTOM_GetRayIntersectionArray_Internal_Injected(&m_Default, &eye,
                                                                                             &forward, kEndless, -1,
                                                                                             nullptr);
                         }).paramName);
}

TEST_F(Physics2DBindingsTest, TheRayIntersectionOfALocalSceneFindsOnlyThatScenesColliders)
{
    // Made before the local scene becomes active, so it belongs to the default 2D scene.
    Box("shared", Vector3f(0, 0, 0));
    RuntimeSceneManager& scenes = GetSceneManager();
    ZorvaScene* previous = scenes.GetActiveScene();
    // A scene that shares the default 2D scene stays loaded while the local one unloads.
    ZorvaScene* shared = scenes.CreateScene(0);
    ZorvaScene* local = scenes.CreateScene(1);
    // The handle is a copy held by the test, so it can still be passed after the scene it came
    // from has been unloaded.
    const PhysicsScene2DHandle handle{local->GetPhysicsScene2DHandle()};
    // The local scene has to be active before Box is called, as that is what puts the new object
    // into it.
    ASSERT_TRUE(scenes.SetActiveScene(*local));
    // Both boxes have the same x and y and so lie on the same ray, at z = 0 and z = 1. Only the
    // scene handle can tell them apart.
    BoxCollider2D& own = Box("own", Vector3f(0, 0, 1));
    // This removes the last entry, so it has to follow the Box call directly. If the entry stayed,
    // TearDown would destroy an object that had already gone with its scene.
    m_Objects.pop_back(); // unloaded with its scene
    const Vector3f eye(0, 0, -10), forward(0, 0, 1);
    auto namesOf = [](ScriptingArrayPtr hits)
    {
        std::vector<std::string> names;
        for (int i = 0; i < ScriptingArrayLength(hits); ++i)
            names.push_back(NameOf(HitAt(hits, i).collider));
        return names;
    };
    // Whole lists of names are compared, so an extra hit from the other scene fails the check as
    // surely as a missing one.
    EXPECT_EQ(std::vector<std::string>{"own"},
              namesOf(Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(&handle, &eye, &forward, kEndless, -1)));
    EXPECT_EQ(std::vector<std::string>{"shared"},
              namesOf(Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(&m_Default, &eye, &forward, kEndless,
                                                                               -1)));
    (void)own;
    EXPECT_TRUE(scenes.UnloadSceneSync(*local, 0));
    // The handle names no scene once it is gone.
    EXPECT_EQ(0, ScriptingArrayLength(
                     Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(&handle, &eye, &forward, kEndless, -1)));
    // The scene that was active before the test is made active again before the shared one is
    // taken away.
    if (previous != nullptr)
        scenes.SetActiveScene(*previous);
    // The level managers of the shared scene are destroyed while it is still registered, and only
    // then is it removed.
    shared->DestroyLevelManagers();
    scenes.RemoveScene(*shared);
}

TEST_F(Physics2DBindingsTest, AMissingHitClassRaisesTheUnmarshallingException)
{
    Box("box", Vector3f(0, 0, 0));
    // A script runtime without the 2D physics module's assembly.
    m_Scripts.reset();
    // The old scope was reset first because assignment alone would build the new scope before
    // destroying the old one, leaving two alive at once. TearDown ends this one as usual.
    m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Physics2D Without Module Domain");
    const Vector3f eye(0, 0, -10), forward(0, 0, 1);
    const scriptingtest::RaisedException raised = scriptingtest::RaisedBy(
        [&] { Physics2D_CUSTOM_GetRayIntersectionAll_Internal_Injected(&m_Default, &eye, &forward, kEndless, -1); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", raised.message);
}

TEST_F(Physics2DBindingsTest, ComponentCallsCheckTheirArgumentsAndReachTheBodies)
{
    BoxCollider2D& loose = Box("loose", Vector3f(0, 0, 0));
    BoxCollider2D& carried = Box("carried", Vector3f(3, 0, 0), kRigidbodyDynamic);
    ScriptingObjectPtr looseScript = ScriptingWrapperFor(&loose);
    ScriptingObjectPtr carriedScript = ScriptingWrapperFor(&carried);

    // A collider without a body is an ordinary case that returns null and raises nothing.
    EXPECT_EQ(nullptr, Collider2D_CUSTOM_get_attachedRigidbody(looseScript));
    Rigidbody2D& body = *carried.GetAttachedRigidbody(true);
    // Comparing pointers checks that the call returns the body's existing wrapper, not a second
    // one for the same body.
    EXPECT_EQ(ScriptingWrapperFor(&body), Collider2D_CUSTOM_get_attachedRigidbody(carriedScript));

    // Static: no velocity is kept.
    ScriptingObjectPtr bodyScript = ScriptingWrapperFor(&body);
    const Vector2f velocity(3, 4);
    Rigidbody2D_CUSTOM_set_velocity_Injected(bodyScript, &velocity);
    Vector2f read(0, 0);
    Rigidbody2D_CUSTOM_get_velocity_Injected(bodyScript, &read);
    EXPECT_EQ(velocity, read);
    // The velocity is (3, 4) at this point, so the zero read afterwards comes from the change to
    // Static.
    Rigidbody2D_CUSTOM_set_bodyType(bodyScript, 2);
    EXPECT_EQ(kRigidbodyStatic, body.GetBodyType());
    Rigidbody2D_CUSTOM_get_velocity_Injected(bodyScript, &read);
    EXPECT_EQ(Vector2f(0, 0), read);

    // Numbers outside the enumeration raise, naming the value, and the body stays what it was.
    Rigidbody2D_CUSTOM_set_bodyType(bodyScript, 1);
    // Valid numbers run from 0 to 2, so -1 and 3 are the nearest on either side and 7 lies further
    // out.
    for (int32_t outside : {7, -1, 3})
    {
        SCOPED_TRACE(outside);
        const scriptingtest::RaisedException raised =
            scriptingtest::RaisedBy([&] { Rigidbody2D_CUSTOM_set_bodyType(bodyScript, outside); });
        EXPECT_EQ("ArgumentException", raised.className);
        EXPECT_EQ("Invalid body type " + std::to_string(outside) +
                      ": a Rigidbody2D's body type is Dynamic (0), Kinematic (1) or Static (2).",
                  raised.message);
        // The component's own type and the type of the Box2D body are both checked, since a
        // rejected number must change neither.
        EXPECT_EQ(kRigidbodyKinematic, body.GetBodyType());
        EXPECT_EQ(zorva2d::b2_kinematicBody, body.GetBody()->GetType());
    }

    // The first collider is looked at first: a destroyed one names "collider1" even beside a missing second.
    DestroyObjectHighLevel(&loose);
    // The wrapper outlives the collider it stood for and is treated here as a null argument. Both
    // arguments are bad, so the name in the exception shows which was checked first.
    const scriptingtest::RaisedException first =
        scriptingtest::RaisedBy([&] { Physics2D_CUSTOM_IgnoreCollision(looseScript, nullptr, true); });
    EXPECT_EQ("ArgumentNullException", first.className);
    EXPECT_EQ("collider1", first.paramName);
    EXPECT_EQ("collider2",
              scriptingtest::RaisedBy([&] { Physics2D_CUSTOM_IgnoreCollision(carriedScript, nullptr, true); }).paramName);
    BoxCollider2D& other = Box("other", Vector3f(6, 0, 0));
    Physics2D_CUSTOM_IgnoreCollision(carriedScript, ScriptingWrapperFor(&other), true);
    // The pair was set as (carried, other) and is asked for as (other, carried): ignoring doesn't
    // depend on the order.
    EXPECT_TRUE(carried.GetPhysicsScene()->IsCollisionIgnored(&other, &carried));
    // The same destroyed collider raises a different exception here, because it is the object the
    // property is read from and not an argument.
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { Collider2D_CUSTOM_get_attachedRigidbody(looseScript); }).className);
}
} // namespace physics2dbindings_test
