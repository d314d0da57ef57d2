// The 3D physics internal calls as scripts make them: scene queries into records, arrays and new arrays with
// the collider by instance ID, handles that name no scene, the hit class that must be found, and the collider
// and global calls on live, destroyed and missing objects.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Runtime/Export/Physics/PhysicsBindings.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <set>
#include <string>

namespace physicsbindingstest
{
// Infinity is passed as the distance on purpose, since scripts may ask for a ray without an end.
constexpr float kEndless = std::numeric_limits<float>::infinity();
// All 32 bits are set once the binding converts it to unsigned.
constexpr int32_t kAllLayers = -1;
// Leaves the choice about triggers to the manager's SetQueriesHitTriggers.
constexpr int32_t kUseGlobal = 0;

// Adds a script domain to the physics fixture, plus small helpers that build boxes, allocate hit
// arrays and turn collider IDs back into object names.
class PhysicsBindingsTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        Manager();
        // The physics image is named explicitly so that the RaycastHit class can be found; hit
        // arrays cannot be made without it.
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics Bindings Tests Domain", std::initializer_list<const char*>{"ZorvaEngine.PhysicsModule.dll"});
        // Read last, when the base fixture and the manager are ready.
        m_Scene.handle = DefaultScene().GetHandle();
    }
    void TearDown() override
    {
        // Reverse of SetUp: the script domain goes before the physics world that its objects refer
        // to.
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }
    // A unit box collider centred at (x, 0, 0).
    BoxCollider& BoxAt(float x, const char* name)
    {
        // A unit box reaches half a unit to each side, so its near face as seen from the origin is
        // at x - 0.5.
        GameObject& go = MakeObject(name);
        go.QueryComponent<Transform>()->SetPosition(Vector3f(x, 0.0f, 0.0f));
        return AddComponent<BoxCollider>(go);
    }
    // Five boxes along +x: b0 at x = 2 to b4 at x = 10.
    void Row()
    {
        const char* names[5] = {"b0", "b1", "b2", "b3", "b4"};
        // The near faces lie at x = 1.5, 3.5, 5.5, 7.5 and 9.5, which are the distances a ray from
        // the origin meets.
        for (int i = 0; i < 5; ++i)
            BoxAt(2.0f + 2.0f * float(i), names[i]);
    }
    static ScriptingArrayPtr HitArray(int length)
    {
        ScriptingClassPtr hitClass =
            ScriptingClassLookupRequired("ZorvaEngine.PhysicsModule.dll", "ZorvaEngine", "RaycastHit");
        return ScriptingArrayNew(hitClass, static_cast<int>(sizeof(RaycastHitScriptRecord)), length);
    }
    // Returns a reference into the array's own storage, so a test can both prefill an element and
    // read what a call wrote.
    static RaycastHitScriptRecord& HitAt(ScriptingArrayPtr array, int index)
    {
        return *static_cast<RaycastHitScriptRecord*>(
            ScriptingArrayElementPtr(array, sizeof(RaycastHitScriptRecord), index));
    }
    // Gives "?" for an ID that names no object. The cast relies on the ID belonging to a
    // component, which holds for collider IDs.
    static std::string NameOf(int32_t collider)
    {
        Object* object = Object::IDToPointer(collider);
        return object != nullptr ? static_cast<Component*>(object)->GetGameObject().GetName() : "?";
    }

    // Held by pointer so that one test can replace the domain halfway through.
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    PhysicsSceneScriptHandle m_Scene{0};
    // Passes through the centre of each box in the row.
    const Ray m_Right{Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    // Misses the row: its boxes begin at x = 1.5 and this ray stays at x = 0.
    const Ray m_Up{Vector3f(0, 0, 0), Vector3f(0, 1, 0)};
};

// Runs the ray calls against the row of five boxes and checks what is written, and what is left
// alone, when there are no hits, fewer hits than room and more hits than room.
TEST_F(PhysicsBindingsTest, RayCallsFillRecordsAndArraysWithinTheirRoom)
{
    Row();
    EXPECT_TRUE(PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(&m_Scene, &m_Right, kEndless, kAllLayers, kUseGlobal));
    EXPECT_FALSE(PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(&m_Scene, &m_Up, kEndless, kAllLayers, kUseGlobal));

    RaycastHitScriptRecord hit;
    // A byte pattern that no real hit would produce, with a copy kept, so that any write to the
    // record shows up in the comparison.
    std::memset(&hit, 0xab, sizeof(hit));
    const RaycastHitScriptRecord untouched = hit;
    EXPECT_FALSE(PhysicsScene_CUSTOM_Internal_Raycast_Injected(&m_Scene, &m_Up, kEndless, &hit, kAllLayers, kUseGlobal));
    EXPECT_EQ(0, std::memcmp(&untouched, &hit, sizeof(hit))) << "a miss leaves the record";
    ASSERT_TRUE(PhysicsScene_CUSTOM_Internal_Raycast_Injected(&m_Scene, &m_Right, kEndless, &hit, kAllLayers, kUseGlobal));
    EXPECT_EQ("b0", NameOf(hit.collider));
    // b0 is centred at x = 2, so its near face is 2 - 0.5 = 1.5 away.
    EXPECT_NEAR(1.5f, hit.distance, 1e-3f);
    // The normal points back towards the ray's origin.
    EXPECT_NEAR(-1.0f, hit.normal.x, 1e-4f);
    EXPECT_EQ(0xFFFFFFFFu, hit.faceID);

    // Two of the five hits fit; the third element keeps what it held.
    ScriptingArrayPtr three = HitArray(3);
    // Marked before the query so the later comparison can tell whether the unused element was
    // written.
    std::memset(&HitAt(three, 2), 0xab, sizeof(RaycastHitScriptRecord));
    // The same ray as m_Right; what shortens it is the distance given in the call.
    const Ray shortRay{Vector3f(0, 0, 0), Vector3f(1, 0, 0)};
    ScriptingArrayPtr two = HitArray(2);
    EXPECT_EQ(2, PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(&m_Scene, &m_Right, two, kEndless, kAllLayers,
                                                                       kUseGlobal));
    // Two different names show that the two elements hold different colliders. Which two of the
    // five they are is left open, since the test does not rely on an order.
    std::set<std::string> names{NameOf(HitAt(two, 0).collider), NameOf(HitAt(two, 1).collider)};
    EXPECT_EQ(2u, names.size());
    EXPECT_EQ(0u, names.count("?"));
    // Only b0 and b1 lie within 4.6 of the origin.
    EXPECT_EQ(2, PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(&m_Scene, &shortRay, three, 4.6f, kAllLayers,
                                                                       kUseGlobal));
    // The limit of 4.6 takes in the faces at 1.5 and 3.5 but not the one at 5.5, so only elements
    // 0 and 1 are written.
    EXPECT_EQ(0, std::memcmp(&untouched, &HitAt(three, 2), sizeof(RaycastHitScriptRecord)));
    // An empty array and a null one both answer 0, although the ray would hit all five boxes.
    EXPECT_EQ(0, PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(&m_Scene, &m_Right, HitArray(0), kEndless,
                                                                       kAllLayers, kUseGlobal));
    EXPECT_EQ(0, PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(&m_Scene, &m_Right, nullptr, kEndless,
                                                                       kAllLayers, kUseGlobal));

    ScriptingArrayPtr all = Physics_CUSTOM_Internal_RaycastAll_Injected(&m_Scene, &m_Right, kEndless, kAllLayers,
                                                                        kUseGlobal);
    ASSERT_EQ(5, ScriptingArrayLength(all));
    std::set<std::string> allNames;
    for (int i = 0; i < 5; ++i)
        allNames.insert(NameOf(HitAt(all, i).collider));
    // Compared as a set, so the order of the hits does not matter.
    EXPECT_EQ((std::set<std::string>{"b0", "b1", "b2", "b3", "b4"}), allNames);
    ScriptingArrayPtr none = Physics_CUSTOM_Internal_RaycastAll_Injected(&m_Scene, &m_Up, kEndless, kAllLayers,
                                                                         kUseGlobal);
    // No hits must give an empty array and not null.
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, ScriptingArrayLength(none));
}

// Puts a trigger in front of a solid box and checks which one answers under each trigger setting,
// for an endless sphere cast and for a raycast.
TEST_F(PhysicsBindingsTest, AnEndlessSphereCastReachesTheKitAndTriggersFollowTheInteraction)
{
    BoxCollider& trigger = BoxAt(2.0f, "trigger");
    trigger.SetIsTrigger(true);
    BoxAt(6.0f, "solid");
    const Vector3f origin(0, 0, 0), right(1, 0, 0);
    RaycastHitScriptRecord hit{};
    // With the manager's setting off and the call following it, the trigger at x = 2 is passed
    // through and the solid box at x = 6 answers.
    Manager().SetQueriesHitTriggers(false);
    ASSERT_TRUE(PhysicsScene_CUSTOM_Query_SphereCast_Injected(&m_Scene, &origin, 0.25f, &right, kEndless, &hit,
                                                              kAllLayers, kUseGlobal));
    EXPECT_EQ("solid", NameOf(hit.collider));
    // The sphere stops when its surface touches the face at x = 5.5, so its centre has moved 5.5 -
    // 0.25 = 5.25.
    EXPECT_NEAR(5.25f, hit.distance, 1e-2f);
    EXPECT_EQ(Vector2f(0, 0), hit.uv);
    // The value 2 includes triggers even though the manager's setting is off, so the nearer box
    // now answers.
    ASSERT_TRUE(PhysicsScene_CUSTOM_Query_SphereCast_Injected(&m_Scene, &origin, 0.25f, &right, kEndless, &hit,
                                                              kAllLayers, 2));
    EXPECT_EQ("trigger", NameOf(hit.collider));
    // The opposite case: the setting is on, but 1 in the call leaves triggers out, so the raycast
    // reaches the solid box.
    Manager().SetQueriesHitTriggers(true);
    ASSERT_TRUE(PhysicsScene_CUSTOM_Internal_Raycast_Injected(&m_Scene, &m_Right, kEndless, &hit, kAllLayers, 1));
    EXPECT_EQ("solid", NameOf(hit.collider));
    // A mask of 0 selects no layer, so even a ray through both boxes finds nothing.
    EXPECT_FALSE(PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(&m_Scene, &m_Right, kEndless, 0, kUseGlobal));
}

// The row lies on the ray, so a hit would be reported if the unknown handle fell back to the
// default scene.
TEST_F(PhysicsBindingsTest, AHandleThatNamesNoSceneAnswersNoHit)
{
    Row();
    // A number chosen to match no scene the fixture creates.
    const PhysicsSceneScriptHandle nowhere{12345};
    RaycastHitScriptRecord hit{};
    EXPECT_FALSE(PhysicsScene_CUSTOM_Internal_RaycastTest_Injected(&nowhere, &m_Right, kEndless, kAllLayers, kUseGlobal));
    EXPECT_FALSE(PhysicsScene_CUSTOM_Internal_Raycast_Injected(&nowhere, &m_Right, kEndless, &hit, kAllLayers, kUseGlobal));
    EXPECT_EQ(0, PhysicsScene_CUSTOM_Internal_RaycastNonAlloc_Injected(&nowhere, &m_Right, HitArray(4), kEndless,
                                                                       kAllLayers, kUseGlobal));
    const Vector3f origin(0, 0, 0), right(1, 0, 0);
    EXPECT_FALSE(PhysicsScene_CUSTOM_Query_SphereCast_Injected(&nowhere, &origin, 0.25f, &right, kEndless, &hit,
                                                               kAllLayers, kUseGlobal));
    ScriptingArrayPtr all = Physics_CUSTOM_Internal_RaycastAll_Injected(&nowhere, &m_Right, kEndless, kAllLayers,
                                                                        kUseGlobal);
    // Even without a scene the call returns an empty array, just as it does for a miss.
    ASSERT_NE(nullptr, all);
    EXPECT_EQ(0, ScriptingArrayLength(all));

    // Starts at a value the default scene would not have, so the comparison proves that the call
    // wrote the handle.
    PhysicsSceneScriptHandle defaultScene{-7};
    Physics_CUSTOM_get_defaultPhysicsScene_Injected(&defaultScene);
    EXPECT_EQ(DefaultScene().GetHandle(), defaultScene.handle);
}

// Checks both the class and the text of the exception raised when the element class cannot be
// found.
TEST_F(PhysicsBindingsTest, AMissingHitClassRaisesTheUnmarshallingException)
{
    Row();
    // A script runtime without the physics module's assembly.
    m_Scripts.reset();
    // The old domain was released first, so the two never exist together. This one is given no
    // extra image, which is why the lookup of RaycastHit fails.
    m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>("Physics Without Module Domain");
    const scriptingtest::RaisedException raised = scriptingtest::RaisedBy(
        [&] { Physics_CUSTOM_Internal_RaycastAll_Injected(&m_Scene, &m_Right, kEndless, kAllLayers, kUseGlobal); });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ("Cannot unmarshal. No scripting class type for element!", raised.message);
}

// Goes through the per-collider and global calls on live objects first, then repeats some with
// null and destroyed colliders to show that they raise and leave the state alone.
TEST_F(PhysicsBindingsTest, ColliderCallsReachTheirColliderAndDestroyedOnesRaiseAndChangeNothing)
{
    BoxCollider& box = BoxAt(4.0f, "box");
    GameObject& carried = MakeObject("carried");
    carried.QueryComponent<Transform>()->SetPosition(Vector3f(0.0f, 3.0f, 0.0f));
    // The body and the sphere share one object, so the sphere has an attached body, while the box
    // stands alone and has none.
    Rigidbody& body = AddComponent<Rigidbody>(carried);
    SphereCollider& ball = AddComponent<SphereCollider>(carried);
    // The wrappers are taken while both colliders are alive; the sphere's is used again after its
    // native object has been destroyed.
    ScriptingObjectPtr boxScript = ScriptingWrapperFor(&box);
    ScriptingObjectPtr ballScript = ScriptingWrapperFor(&ball);

    EXPECT_EQ(nullptr, Collider_CUSTOM_get_attachedRigidbody(boxScript));
    EXPECT_EQ(ScriptingWrapperFor(&body), Collider_CUSTOM_get_attachedRigidbody(ballScript));

    // The box grows towards the ray's origin and its own raycast sees the new face.
    const Vector3f size(4, 1, 1);
    BoxCollider_CUSTOM_set_size_Injected(boxScript, &size);
    EXPECT_EQ(size, box.GetSize());
    bool hasHit = false;
    RaycastHitScriptRecord hit{};
    Collider_CUSTOM_Raycast_Injected(boxScript, &m_Right, 100.0f, &hasHit, &hit);
    ASSERT_TRUE(hasHit);
    // A width of 4 puts the near face at 4 - 2 = 2; with the unit size it would have been 3.5.
    EXPECT_NEAR(2.0f, hit.distance, 1e-3f);
    EXPECT_EQ(box.GetInstanceID(), hit.collider);
    // Only this collider answers: the ball above is never its hit.
    Collider_CUSTOM_Raycast_Injected(boxScript, &m_Up, 100.0f, &hasHit, &hit);
    EXPECT_FALSE(hasHit);
    const Vector3f centre(0, 0, 1);
    BoxCollider_CUSTOM_set_center_Injected(boxScript, &centre);
    EXPECT_EQ(centre, box.GetCenter());
    SphereCollider_CUSTOM_set_radius(ballScript, 2.0f);
    EXPECT_EQ(2.0f, ball.GetRadius());

    // An unusual vector, so the getter cannot pass by returning a default.
    Manager().SetGravity(Vector3f(0, -3, 1));
    Vector3f gravity(0, 0, 0);
    Physics_CUSTOM_get_gravity_Injected(&gravity);
    EXPECT_EQ(Vector3f(0, -3, 1), gravity);

    // IgnoreCollision checks both colliders before it changes anything.
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { Physics_CUSTOM_IgnoreCollision(nullptr, ballScript, true); }).className);
    // Here the first collider is valid and the second is null, so it is the second check that
    // raises.
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { Physics_CUSTOM_IgnoreCollision(boxScript, nullptr, true); }).className);
    // Neither failed call may leave a trace, neither in the manager's record of pairs nor in the
    // box's own count.
    EXPECT_FALSE(Manager().GetIgnoreCollision(&box, &ball));
    EXPECT_EQ(0u, box.GetIgnoredCount());
    Physics_CUSTOM_IgnoreCollision(boxScript, ballScript, true);
    EXPECT_TRUE(Manager().GetIgnoreCollision(&box, &ball));

    // A destroyed sphere: every call raises before it writes anything.
    DestroyObjectHighLevel(&ball);
    // Pairs a call with a name, so a failure in the loop tells which call it came from.
    struct Call
    {
        const char* name;
        std::function<void()> call;
    };
    // The lambdas capture by reference and run in the loop below, once the sphere is gone. They
    // use the wrapper taken earlier, which still exists as a script object.
    const Call calls[] = {
        {"get_attachedRigidbody", [&] { Collider_CUSTOM_get_attachedRigidbody(ballScript); }},
        {"Raycast", [&] { Collider_CUSTOM_Raycast_Injected(ballScript, &m_Up, 100.0f, &hasHit, &hit); }},
        {"set_radius", [&] { SphereCollider_CUSTOM_set_radius(ballScript, 5.0f); }},
        {"IgnoreCollision", [&] { Physics_CUSTOM_IgnoreCollision(boxScript, ballScript, false); }},
    };
    // Set to true because the earlier miss left it false; a raycast that wrote its result before
    // raising would reset it.
    hasHit = true;
    for (const Call& c : calls)
        EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy(c.call).className) << c.name;
    EXPECT_TRUE(hasHit) << "a raising raycast writes no result";

    // A hit's texture coordinate: boxes carry none, and a null collider gives (0, 0).
    Vector2f uv(5, 5);
    // The coordinate starts at (5, 5), so a result of (0, 0) can only come from the call. The
    // barycentric values are not zero either, which shows that they are not simply passed through.
    const Vector2f barycentric(0.25f, 0.5f);
    RaycastHit_CUSTOM_CalculateRaycastTexCoord_Injected(boxScript, &barycentric, &centre, 0, 0, &uv);
    EXPECT_EQ(Vector2f(0, 0), uv);
}
} // namespace physicsbindingstest
