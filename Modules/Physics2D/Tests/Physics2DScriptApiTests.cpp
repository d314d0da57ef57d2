// The 2D physics calls scripts make: the queries' defaults and layer-and-depth filters, the contact filter's
// consistency rules, result arrays and lists, the hit record's body and transform, and the body, collider and
// joint members with their argument checks.

#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Modules/Physics2D/Tests/ProjectSettings2D.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Joint2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Rigidbody2D.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include "Tarvik/List.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace physics2dscript_test
{
using ZorvaEngine::ContactFilter2D;
using ZorvaEngine::Physics2D;
using ScriptHit = ZorvaEngine::RaycastHit2D;
using ZorvaEngine::Vector2;

// Calls the script-side 2D physics types straight from native code and checks their answers
// against the native objects behind them. The fixture sets up project settings and a script
// domain, Object and Box make the native side, and Script turns a native object into the wrapper
// that scripts would hold. Query hits are compared by instance id, with 0 meaning no hit, and
// argument errors are caught through RaisedBy and checked by exception class and parameter name.
// The project settings are shared state that queries read when called, so tests set them before
// each query that depends on them.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Serves both as an unlimited query distance and as an unbounded filter limit.
constexpr float kEndless = std::numeric_limits<float>::infinity();
const Vector2 kOrigin(0, 0);
const Vector2 kRight(1, 0);

class Physics2DScriptTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        // Both scopes are held by pointer so that they begin after the base SetUp and can be ended
        // before the base TearDown.
        m_Settings = std::make_unique<physics2d_test::ProjectSettingsScope>();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics2D Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysics2DModuleImage});
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the objects go while the script domain that holds their
        // wrappers still exists, then the domain, then the settings.
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        m_Scripts.reset();
        m_Settings.reset();
        EngineTest::TearDown();
    }
    GameObject& Object(const char* name, Vector3f position, uint32_t layer = 0)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.SetLayer(layer);
        go.QueryComponent<Transform>()->SetPosition(position);
        return go;
    }
    // The collider keeps its default size, which the expected distances take to be one unit
    // square: a box at x 2 is met at 1.5.
    BoxCollider2D& Box(const char* name, Vector3f position, uint32_t layer = 0)
    {
        return AddComponent<BoxCollider2D>(Object(name, position, layer));
    }
    // Yields null when the wrapper is not a T, which is why tests check the result before using
    // it. An existing wrapper is reused, so two routes to the same native object can be compared
    // by pointer.
    template <class T> static T* Script(::Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    // Every restriction is off and triggers are let in; the zero bounds and zero mask have no
    // effect while their use flags are false.
    static ContactFilter2D Unfiltered()
    {
        ContactFilter2D filter{};
        filter.m_UseTriggers = true;
        return filter;
    }

    std::unique_ptr<physics2d_test::ProjectSettingsScope> m_Settings;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<GameObject*> m_Objects;
};

// Needs no fixture, as the filter is a plain value and no scene is involved.
TEST(ContactFilter2DScriptTest, ClampRangesMakesEndlessAndNaNBoundsFiniteClampsAnglesAndOrdersEachPair)
{
    struct Case
    {
        float minDepth, maxDepth, minAngle, maxAngle;
        float wantMinDepth, wantMaxDepth, wantMinAngle, wantMaxAngle;
    };
    const float kLimit = ContactFilter2D::kNormalAngleUpperLimit;
    // Infinities of either sign and NaN end as the widest range. In the fourth row depths 5 and 1
    // change places, while angles 400 and -10 are clamped to the limit and 0 and then form the
    // pair 0 to the limit.
    const Case cases[] = {
        {-kEndless, kEndless, 0, 90, -FLT_MAX, FLT_MAX, 0, 90},
        {kEndless, -kEndless, 10, 20, -FLT_MAX, FLT_MAX, 10, 20},
        {kNaN, kNaN, kNaN, kNaN, -FLT_MAX, FLT_MAX, 0, kLimit},
        {5, 1, 400, -10, 1, 5, 0, kLimit},
        {2, 2, 360, 360, 2, 2, kLimit, kLimit},
    };
    for (const Case& c : cases)
    {
        ContactFilter2D filter{};
        filter.m_MinDepth = c.minDepth;
        filter.m_MaxDepth = c.maxDepth;
        filter.m_MinNormalAngle = c.minAngle;
        filter.m_MaxNormalAngle = c.maxAngle;
        filter.ClampRanges();
        SCOPED_TRACE(testing::Message() << c.minDepth << " " << c.maxDepth << " " << c.minAngle << " " << c.maxAngle);
        // Exact comparison also catches a NaN left in place, since NaN equals nothing.
        EXPECT_EQ(c.wantMinDepth, filter.m_MinDepth);
        EXPECT_EQ(c.wantMaxDepth, filter.m_MaxDepth);
        EXPECT_EQ(c.wantMinAngle, filter.m_MinNormalAngle);
        EXPECT_EQ(c.wantMaxAngle, filter.m_MaxNormalAngle);
    }
    EXPECT_EQ(359.9999f, kLimit) << "the limit is the float 359.9999, not 360";

    ContactFilter2D filter{};
    // The setter orders its bounds as well, with no separate call to ClampRanges.
    filter.SetDepthRange(5, 1);
    EXPECT_TRUE(filter.m_UseDepth);
    EXPECT_EQ(1.0f, filter.m_MinDepth);
    EXPECT_EQ(5.0f, filter.m_MaxDepth);
    // Takes a bit mask, not a layer number: layer 3 is the value 8.
    filter.SetLayerFilter(1 << 3);
    EXPECT_TRUE(filter.m_UseLayerMask);
    EXPECT_EQ(1 << 3, filter.m_LayerMask);
}

TEST_F(Physics2DScriptTest, TheLayerAndDepthFilterFollowsTheQueriesHitTriggersSettingEachTimeItIsBuilt)
{
    // Both values are tried in one test so that a setting remembered from the first filter would
    // fail on the second.
    for (bool hitTriggers : {true, false})
    {
        m_Settings->Get()->SetQueriesHitTriggers(hitTriggers);
        // The NaN minimum becomes -FLT_MAX while the given maximum of 3 stays; the mask 7 covers
        // layers 0 to 2.
        const ContactFilter2D filter = ContactFilter2D::FilterFromLayerAndDepth(7, kNaN, 3);
        EXPECT_EQ(hitTriggers, filter.m_UseTriggers);
        EXPECT_TRUE(filter.m_UseLayerMask);
        EXPECT_EQ(7, filter.m_LayerMask);
        EXPECT_TRUE(filter.m_UseDepth);
        EXPECT_EQ(-FLT_MAX, filter.m_MinDepth);
        EXPECT_EQ(3.0f, filter.m_MaxDepth);
        EXPECT_FALSE(filter.m_UseOutsideDepth || filter.m_UseNormalAngle || filter.m_UseOutsideNormalAngle);
        EXPECT_EQ(0.0f, filter.m_MinNormalAngle);
        EXPECT_EQ(0.0f, filter.m_MaxNormalAngle);
    }
}

TEST_F(Physics2DScriptTest, TheShortRaycastSkipsTheIgnoreRaysLayerReachesFarAndHitsTriggersAsTheProjectSays)
{
    // Three boxes on one ray: a trigger with its face at 1.5, one on layer 2 behind it, and one at
    // 4999.5. Layer 31 is the sign bit of the mask, so a mask handled wrongly as a signed number
    // would lose it.
    BoxCollider2D& trigger = Box("trigger", Vector3f(2, 0, 0));
    trigger.SetIsTrigger(true);
    Box("ignores rays", Vector3f(3, 0, 0), 2);
    BoxCollider2D& far = Box("far", Vector3f(5000, 0, 0), 31);

    m_Settings->Get()->SetQueriesHitTriggers(true);
    ScriptHit hit = Physics2D::Raycast(kOrigin, kRight);
    EXPECT_EQ(trigger.GetInstanceID(), hit.m_Collider);
    EXPECT_FLOAT_EQ(1.5f, hit.get_distance());

    m_Settings->Get()->SetQueriesHitTriggers(false);
    // With triggers off the ray passes the first box by the setting and the second by its layer,
    // and so reaches the far one.
    hit = Physics2D::Raycast(kOrigin, kRight);
    EXPECT_EQ(far.GetInstanceID(), hit.m_Collider) << "layer 2 is left out, the distance is endless";
    EXPECT_FLOAT_EQ(4999.5f, hit.get_distance());
    EXPECT_EQ(Vector2f(-1, 0), Vector2f(hit.get_normal().x, hit.get_normal().y));

    EXPECT_EQ(0, Physics2D::Raycast(kOrigin, kRight, 1000.0f).m_Collider) << "the distance given holds";
    // Triggers are still off here, so the only box on layer 0 does not count and the far one is
    // outside the mask.
    EXPECT_EQ(0, Physics2D::Raycast(kOrigin, kRight, kEndless, 1 << 0).m_Collider) << "the layer mask given holds";
    const ScriptHit miss = Physics2D::Raycast(kOrigin, Vector2(-1, 0));
    const ScriptHit zero{};
    // Comparing whole records shows up any field that a miss leaves set, not just the collider id.
    EXPECT_EQ(0, std::memcmp(&zero, &miss, sizeof(zero))) << "a miss is the all-zero record";
    EXPECT_EQ(nullptr, miss.get_collider());
    EXPECT_EQ(nullptr, miss.get_transform());
}

TEST_F(Physics2DScriptTest, DepthBoundsOfTheRaycastHoldAndANaNMinimumDepthIsUnbounded)
{
    // The depth is the object's z, here -1000, while the ray itself runs in the plane. The mask of
    // -1 in the calls below lets in all layers.
    BoxCollider2D& deep = Box("deep", Vector3f(2, 0, -1000));
    EXPECT_EQ(deep.GetInstanceID(), Physics2D::Raycast(kOrigin, kRight, kEndless, -1, kNaN).m_Collider);
    EXPECT_EQ(0, Physics2D::Raycast(kOrigin, kRight, kEndless, -1, 0.0f).m_Collider);
    EXPECT_EQ(deep.GetInstanceID(), Physics2D::Raycast(kOrigin, kRight, kEndless, -1, -2000.0f, -500.0f).m_Collider);
    EXPECT_EQ(0, Physics2D::Raycast(kOrigin, kRight, kEndless, -1, -2000.0f, -1500.0f).m_Collider);
    // Swapped, the bounds are -2000 to -500 and hold -1000; taken as given they would hold
    // nothing.
    EXPECT_EQ(deep.GetInstanceID(), Physics2D::Raycast(kOrigin, kRight, kEndless, -1, -500.0f, -2000.0f).m_Collider)
        << "bounds given in the wrong order are swapped";
}

TEST_F(Physics2DScriptTest, ArrayFormsFillOnlyTheirLengthAndTheListHoldsExactlyTheNewHits)
{
    std::vector<int32_t> ids;
    // Centres at 2, 4, 6, 8 and 10 put the near faces at 1.5, 3.5, 5.5, 7.5 and 9.5, so a distance
    // of 4.6 reaches exactly two.
    for (int i = 0; i < 5; ++i)
        ids.push_back(Box("box", Vector3f(2.0f + 2.0f * i, 0, 0)).GetInstanceID());

    auto* three = Tarvik::Array<ScriptHit>::New(3);
    // Five boxes are in the way, but the return value is the number written, not the number met.
    EXPECT_EQ(3, Physics2D::Raycast(kOrigin, kRight, Unfiltered(), three));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ids[i], (*three)[i].m_Collider) << "nearest first, element " << i;

    auto* eight = Tarvik::Array<ScriptHit>::New(8);
    (*eight)[5].m_Distance = 77.0f;
    EXPECT_EQ(5, Physics2D::Raycast(kOrigin, kRight, Unfiltered(), eight));
    EXPECT_EQ(77.0f, (*eight)[5].m_Distance) << "elements past the count keep what they held";
    EXPECT_EQ(2, Physics2D::Raycast(kOrigin, kRight, Unfiltered(), eight, 4.6f)) << "the distance given holds";
    EXPECT_EQ(0, Physics2D::Raycast(kOrigin, kRight, Unfiltered(), Tarvik::Array<ScriptHit>::New(0)));
    // The box is 2.5 wide around x 3 and covers 1.75 to 4.25. That overlaps the boxes at 2 and 4,
    // while the one at 6 starts at 5.5.
    EXPECT_EQ(2, Physics2D::BoxCast(Vector2(3, 5), Vector2(2.5f, 1), 0, Vector2(0, -1), Unfiltered(), eight))
        << "a box as wide as two columns meets two boxes";

    // Starts with more elements than there will be hits, so the call has to shrink the list to 2
    // and not just overwrite its front.
    auto* list = Tarvik::New<Tarvik::List<ScriptHit>>();
    for (int i = 0; i < 10; ++i)
        list->Add(ScriptHit{});
    int32_t before = 0;
    // The list's version is read from its raw memory at the known offset. Enumerators compare it
    // to notice changes, so a fill that writes the elements directly must raise it too.
    std::memcpy(&before, reinterpret_cast<const char*>(list) + Tarvik::List<ScriptHit>::kVersionOffset, 4);
    EXPECT_EQ(2, Physics2D::Raycast(kOrigin, kRight, Unfiltered(), list, 4.6f));
    ASSERT_EQ(2, list->Count());
    EXPECT_EQ(ids[0], (*list)[0].m_Collider);
    EXPECT_EQ(ids[1], (*list)[1].m_Collider);
    int32_t after = 0;
    std::memcpy(&after, reinterpret_cast<const char*>(list) + Tarvik::List<ScriptHit>::kVersionOffset, 4);
    EXPECT_GT(after, before) << "enumerators of the old contents see the change";

    // The cast picks the array overload; a bare nullptr would fit the list form as well.
    const auto raised = scriptingtest::RaisedBy(
        [&] { Physics2D::Raycast(kOrigin, kRight, Unfiltered(), static_cast<Tarvik::Array<ScriptHit>*>(nullptr)); });
    EXPECT_EQ("ArgumentNullException", raised.className);
    EXPECT_EQ("results", raised.paramName);
}

TEST_F(Physics2DScriptTest, AHitsTransformIsItsBodysAndElseItsCollidersOwn)
{
    BoxCollider2D& loose = Box("loose", Vector3f(2, 0, 0));
    GameObject& parent = Object("parent", Vector3f(0, 5, 0));
    Rigidbody2D& body = AddComponent<Rigidbody2D>(parent);
    body.SetBodyType(kRigidbodyKinematic);
    BoxCollider2D& child = Box("child", Vector3f(2, 5, 0));
    // The child is placed before it is parented and has to keep its world position: the ray at y 5
    // further down would miss it if (2, 5) became an offset from the parent.
    child.GetGameObject().QueryComponent<Transform>()->SetParent(parent.QueryComponent<Transform>());

    const ScriptHit onLoose = Physics2D::Raycast(kOrigin, kRight);
    ASSERT_EQ(loose.GetInstanceID(), onLoose.m_Collider);
    EXPECT_EQ(nullptr, onLoose.get_rigidbody());
    EXPECT_EQ(Script<ZorvaEngine::Transform>(*loose.GetGameObject().QueryComponent<Transform>()),
              onLoose.get_transform());

    // Starts at the parent's own position, but the parent has no collider, so the child's box is
    // the first thing met.
    const ScriptHit onChild = Physics2D::Raycast(Vector2(0, 5), kRight);
    ASSERT_EQ(child.GetInstanceID(), onChild.m_Collider);
    EXPECT_EQ(Script<ZorvaEngine::Rigidbody2D>(body), onChild.get_rigidbody());
    // The collider sits on the child, yet the transform is the parent's, because that is where the
    // body is.
    EXPECT_EQ(Script<ZorvaEngine::Transform>(*parent.QueryComponent<Transform>()), onChild.get_transform());
}

TEST_F(Physics2DScriptTest, BodyColliderAndJointMembersReachTheEngine)
{
    GameObject& go = Object("body", Vector3f(1, 2, 0));
    Rigidbody2D& native = AddComponent<Rigidbody2D>(go);
    auto* body = Script<ZorvaEngine::Rigidbody2D>(native);
    ASSERT_NE(nullptr, body) << "the native body's wrapper is a script 2D body";

    body->set_bodyType(ZorvaEngine::RigidbodyType2D::Static);
    EXPECT_EQ(kRigidbodyStatic, native.GetBodyType());
    // One value above the valid range and one below it. The body stays static after each, so the
    // check comes before any change.
    for (int32_t outside : {7, -1})
    {
        const auto raised =
            scriptingtest::RaisedBy([&] { body->set_bodyType(static_cast<ZorvaEngine::RigidbodyType2D>(outside)); });
        EXPECT_EQ("ArgumentException", raised.className) << outside;
        EXPECT_NE(std::string::npos, raised.message.find("Invalid body type " + std::to_string(outside))) << outside;
        EXPECT_EQ(kRigidbodyStatic, native.GetBodyType()) << outside;
    }
    body->set_isKinematic(true);
    EXPECT_EQ(kRigidbodyKinematic, native.GetBodyType());
    // The body was static before it was made kinematic, so this also shows that the earlier type
    // is not restored.
    body->set_isKinematic(false);
    EXPECT_EQ(kRigidbodyDynamic, native.GetBodyType()) << "not kinematic is dynamic, never static";

    body->set_mass(3.0f);
    EXPECT_FLOAT_EQ(3.0f, body->get_mass());
    body->set_velocity(Vector2(4, -1));
    EXPECT_EQ(Vector2f(4, -1), native.GetVelocity());
    EXPECT_FLOAT_EQ(-1.0f, body->get_velocity().y);
    body->set_position(Vector2(6, 7));
    EXPECT_FLOAT_EQ(6.0f, body->get_position().x);
    EXPECT_FLOAT_EQ(7.0f, body->get_position().y);

    BoxCollider2D& box = AddComponent<BoxCollider2D>(go);
    auto* collider = Script<ZorvaEngine::BoxCollider2D>(box);
    // Pointer equality holds because the getter hands back the wrapper made for the same native
    // body earlier.
    EXPECT_EQ(body, collider->get_attachedRigidbody());

    GameObject& other = Object("other", Vector3f(3, 2, 0));
    Rigidbody2D& otherBody = AddComponent<Rigidbody2D>(other);
    HingeJoint2D& hinge = AddComponent<HingeJoint2D>(other);
    auto* joint = Script<ZorvaEngine::HingeJoint2D>(hinge);
    // The joint sits on the second object and connects to the first one's body; null afterwards
    // detaches it.
    joint->set_connectedBody(body);
    EXPECT_EQ(body, joint->get_connectedBody());
    joint->set_connectedBody(nullptr);
    EXPECT_EQ(nullptr, joint->get_connectedBody());
    (void)otherBody;

    DestroyGameObject(go);
    // The body's object was the first one made, so its entry is at the front. It is removed to
    // keep TearDown from destroying it again; the other object stays listed.
    m_Objects.erase(m_Objects.begin());
    // The script wrapper outlives its native body, and using it then raises an exception in the
    // script.
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { body->set_mass(1.0f); }).className);
}

TEST_F(Physics2DScriptTest, ANegativePathIndexRaisesBeforeTheEngineIsAskedAndNullPointsReachTheEngine)
{
    GameObject& go = Object("polygon", Vector3f(0, 0, 0));
    auto* polygon = Script<ZorvaEngine::PolygonCollider2D>(AddComponent<PolygonCollider2D>(go));
    ASSERT_NE(nullptr, polygon);
    auto* points = Tarvik::Array<Vector2>::New(3);

    // The collider is still alive here, so the exception can only come from the missing points.
    const auto nullPoints = scriptingtest::RaisedBy([&] { polygon->SetPath(0, nullptr); });
    EXPECT_EQ("ArgumentNullException", nullPoints.className);
    EXPECT_EQ("points", nullPoints.paramName);

    DestroyGameObject(go);
    // Clearing the whole list is enough, as the polygon's object is the only one this test made.
    m_Objects.clear();
    // The engine would answer a destroyed collider with a null reference: the index check comes first.
    const auto negative = scriptingtest::RaisedBy([&] { polygon->SetPath(-1, points); });
    EXPECT_EQ("ArgumentOutOfRangeException", negative.className);
    EXPECT_EQ("index", negative.paramName);
    // The same destroyed collider with a valid index does raise the null reference, which proves
    // that the -1 above was stopped earlier.
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { polygon->SetPath(0, points); }).className);
}

TEST_F(Physics2DScriptTest, SceneHandlesCompareByHandleAndAnUnknownSceneAnswersNoHit)
{
    using ZorvaEngine::PhysicsScene2D;
    Box("box", Vector3f(2, 0, 0));
    const PhysicsScene2D scene = Physics2D::get_defaultPhysicsScene();
    EXPECT_EQ(0, scene.m_Handle);
    EXPECT_TRUE(scene.Equals(PhysicsScene2D{0}));
    EXPECT_FALSE(scene.Equals(PhysicsScene2D{9}));
    EXPECT_EQ(9, PhysicsScene2D{9}.GetHashCode());
    // The boxed form has to match by type as well as by value; null and a boxed integer 0 are both
    // unequal to the scene with handle 0.
    EXPECT_TRUE(scene.Equals(Tarvik::Box(PhysicsScene2D{0})));
    EXPECT_FALSE(scene.Equals(static_cast<Tarvik::Object*>(nullptr)));
    EXPECT_FALSE(scene.Equals(Tarvik::Box(int32_t(0)))) << "a boxed handle of another type is not a scene";
    EXPECT_NE(0, scene.Raycast(kOrigin, kRight, kEndless, Unfiltered()).m_Collider);
    // A handle that belongs to no scene gives an empty hit and does not raise, nor does it fall
    // back to the default scene, where the same ray meets the box.
    EXPECT_EQ(0, PhysicsScene2D{12345}.Raycast(kOrigin, kRight, kEndless, Unfiltered()).m_Collider);
    // Dropped from y 5 onto the box, whose top is at 0.5.
    EXPECT_NE(0, scene.CircleCast(Vector2(2, 5), 0.25f, Vector2(0, -1), kEndless, Unfiltered()).m_Collider);
}
TEST_F(Physics2DScriptTest, ACameraRayThroughA2DColliderAnswersItsGameObject)
{
    BoxCollider2D& box = Box("under the pointer", Vector3f(1, 1, 0));
    GameObject& eye = Object("eye", Vector3f(1, 1, -10));
    auto* camera = Script<ZorvaEngine::Camera>(AddComponent<::Camera>(eye));
    ASSERT_NE(nullptr, camera);
    ZorvaEngine::Ray ray;
    ray.m_Origin = ZorvaEngine::Vector3(1, 1, -10);
    ray.m_Direction = ZorvaEngine::Vector3(0, 0, 1);
    // The ray starts at z -10 and runs along +z, so it crosses the collider's plane after 10
    // units, well within the 25 allowed.
    ZorvaEngine::GameObject* hit = camera->RaycastTry2D(ray, 25.0f, 0);
    ASSERT_NE(nullptr, hit);
    // The script object is compared through its native pointer, so a wrapper for some other object
    // would not pass.
    EXPECT_EQ(&box.GetGameObject(), static_cast<GameObject*>(hit->GetCachedPtr()));
    // Only the origin moves: x 3 is outside the box's span of 0.5 to 1.5.
    ray.m_Origin = ZorvaEngine::Vector3(3, 1, -10);
    EXPECT_EQ(nullptr, camera->RaycastTry2D(ray, 25.0f, 0)) << "a ray beside the collider";
}
} // namespace physics2dscript_test
