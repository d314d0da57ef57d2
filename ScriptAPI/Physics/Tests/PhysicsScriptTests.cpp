// The 3D physics queries as scripts call them: the direction check before the engine is asked, the defaults each
// short form fills in, what a hit record names, collision ignoring, the collider members and the scene handle.

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Modules/Physics/Public/Tests/PhysicsTestSupport.h"
#include "Modules/Physics/Rigidbody.h"
#include "Modules/Physics/SphereCollider.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/Physics/Physics.h"
#include "ScriptAPI/Physics/Rigidbody.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace physicsscripttest
{
using ZorvaEngine::Physics;
using ZorvaEngine::QueryTriggerInteraction;
using ZorvaEngine::Ray;
using ZorvaEngine::RaycastHit;
using V3 = ZorvaEngine::Vector3;
using Hits = Tarvik::Array<RaycastHit>;

// Passed as the distance where a call spells out all its arguments but should not be cut short.
constexpr float kEndless = std::numeric_limits<float>::infinity();

// The fixture brings up the physics manager and a script domain and leaves the scene empty, so
// each test builds the colliders it needs. Queries are made through the script-side Physics class,
// while the expected answers come from the native manager, the native colliders or PhysX asked
// directly. BoxAt makes native objects and ScriptOf crosses over to their script wrappers, which
// is how the two sides are compared.
class PhysicsScriptTest : public physicstest::PhysicsTest
{
protected:
    void SetUp() override
    {
        physicstest::PhysicsTest::SetUp();
        Manager();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Physics Script Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kPhysicsModuleImage});
    }
    // The objects go first, while the domain that holds their wrappers is still there, then the
    // domain, and the harness last.
    void TearDown() override
    {
        for (GameObject* go : m_Objects)
            DestroyGameObject(*go);
        m_Objects.clear();
        m_Scripts.reset();
        physicstest::PhysicsTest::TearDown();
    }
    // Adds no rigid body, so the box is static unless its parent carries one. The layer and the
    // position are set before the collider is added. The box keeps its default size and reaches
    // 0.5 from its centre, which the expected distances below count on.
    BoxCollider& BoxAt(const char* name, const Vector3f& position, uint32_t layer = 0, GameObject* parent = nullptr)
    {
        GameObject& go = MakeObject(name, parent);
        go.SetLayer(layer);
        go.QueryComponent<Transform>()->SetPosition(position);
        return AddComponent<BoxCollider>(go);
    }
    // Gives null when the wrapper is not a T. Repeated calls for one native object give the same
    // pointer, so tests can compare the result with what a query returns.
    template <class T> static T* ScriptOf(Object& native)
    {
        return Tarvik::As<T>(reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&native)));
    }
    // Puts text in place of a null component, so a missing transform fails the comparison with a
    // readable value instead of being dereferenced.
    static std::string NameOf(ZorvaEngine::Component* component)
    {
        return component != nullptr ? component->get_name()->ToUtf8() : "(none)";
    }
    // Whether the kit, asked directly and so without the transform sync of the engine's queries, finds a shape
    // on the +z axis.
    bool KitSeesAlongZ()
    {
        physx::PxRaycastBuffer hit;
        // The reach of 100 units covers the box placed at z = 5 in the direction test.
        return DefaultScene().GetKitScene()->raycast(physx::PxVec3(0, 0, 0), physx::PxVec3(0, 0, 1), 100.0f, hit);
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

// KitSeesAlongZ serves as the detector here: it stays false until some engine query brings the
// moved box into the kit. The order therefore matters. Every direction without length has to be
// tried before the first tiny one, because after one sync the detector stays true and proves
// nothing more.
TEST_F(PhysicsScriptTest, ADirectionOfNoLengthAsksNothingOfTheEngineAndATinyOneIsCastOrZeroedByForm)
{
    // A box moved onto the +z axis after the kit last saw it: any engine query syncs it there first.
    Manager().SetAutoSyncTransforms(true);
    BoxCollider& box = BoxAt("box", Vector3f(100, 0, 0));
    // Fixes the shape at x = 100 in the kit, so that the move on the next line leaves the kit's
    // copy out of date.
    Manager().SyncTransforms();
    box.GetGameObject().QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5));
    // The checks below mean nothing unless the kit still misses the box at this point.
    ASSERT_FALSE(KitSeesAlongZ());

    const V3 origin(0, 0, 0);
    const V3 zero(0, 0, 0);
    EXPECT_FALSE(Physics::Raycast(origin, zero));
    RaycastHit hit;
    // Filled with junk so that a cleared record can be told from one that was never written.
    std::memset(&hit, 0xab, sizeof(hit));
    EXPECT_FALSE(Physics::Raycast(origin, zero, hit));
    EXPECT_EQ(RaycastHit{}.m_Collider, hit.m_Collider);
    EXPECT_EQ(0.0f, hit.m_Distance);
    EXPECT_EQ(0u, hit.m_FaceID) << "the hit is cleared before the check";
    std::memset(&hit, 0xab, sizeof(hit));
    EXPECT_FALSE(Physics::SphereCast(origin, 0.5f, zero, hit, kEndless, -1));
    EXPECT_EQ(0, hit.m_Collider);
    Hits* all = Physics::RaycastAll(origin, zero);
    ASSERT_NE(nullptr, all) << "an empty array, not null";
    EXPECT_EQ(0, all->Length());
    EXPECT_EQ(0, Physics::RaycastNonAlloc(origin, zero, Hits::New(4)));
    // The smallest denormal is no length either.
    EXPECT_FALSE(Physics::Raycast(origin, V3(0, 0, std::numeric_limits<float>::denorm_min())));
    EXPECT_FALSE(KitSeesAlongZ()) << "none of these reached the engine";

    // A direction of 1e-6 is divided by its length for the single hit, and normalised (to zero) for the array.
    const V3 tiny(0, 0, 1e-6f);
    Hits* buffer = Hits::New(4);
    // A count of 0 looks the same as the early return for a zero direction; the kit check that
    // follows tells the two apart.
    EXPECT_EQ(0, Physics::RaycastNonAlloc(origin, tiny, buffer));
    EXPECT_TRUE(KitSeesAlongZ()) << "the array form asked the engine, along the zero vector";
    EXPECT_TRUE(Physics::Raycast(origin, tiny));
    ASSERT_TRUE(Physics::Raycast(origin, tiny, hit));
    EXPECT_EQ(box.GetInstanceID(), hit.m_Collider);
    // The box is centred at z = 5 and reaches 0.5 towards the origin, so the ray meets it at 4.5.
    EXPECT_NEAR(4.5f, hit.m_Distance, 1e-4f);
    ASSERT_TRUE(Physics::SphereCast(origin, 0.25f, tiny, hit, kEndless, -1));
    // The sphere touches the face when its centre is still 0.25 short of it: 4.5 - 0.25 = 4.25.
    EXPECT_NEAR(4.25f, hit.m_Distance, 1e-3f);
    all = Physics::RaycastAll(origin, tiny);
    // RaycastAll goes with the single hit here and not with RaycastNonAlloc: the same tiny
    // direction still finds the box.
    ASSERT_EQ(1, all->Length());
    EXPECT_EQ(box.GetInstanceID(), (*all)[0].m_Collider);
    // A direction of length 2 reaches the engine as a unit one: distances stay in world units.
    EXPECT_EQ(1, Physics::RaycastNonAlloc(origin, V3(0, 0, 2), buffer));
    // Had the vector of length 2 been taken as the unit of measure, the distance would read 2.25.
    EXPECT_NEAR(4.5f, (*buffer)[0].m_Distance, 1e-4f);
}

// Runs every listed form along three rays, each of which finds something only if one particular
// argument was given or left to its default. A form that drops an argument, swaps two of them or
// fills in another default gives a wrong answer on at least one ray. The three flags beside each
// form say which arguments it passes, and the expected answers are worked out from them.
TEST_F(PhysicsScriptTest, EachFormForwardsWhatItIsGivenAndFillsEveryLayerButTwoEndlessAndTheProjectsTriggers)
{
    // One ray finds only a box on layer 2, one only a trigger, one only a box 5000 away.
    const V3 origin(0, 0, 0);
    const V3 towardsLayerTwo(0, 0, -1);
    const V3 towardsTrigger(1, 0, 0);
    const V3 towardsFar(0, 1, 0);
    BoxAt("layer two", Vector3f(0, 0, -3), 2);
    BoxAt("trigger", Vector3f(3, 0, 0)).SetIsTrigger(true);
    BoxAt("far", Vector3f(0, 5000, 0));

    // Given values are chosen against the defaults: every layer, distance 10, triggers always hit.
    constexpr int32_t kEvery = -1;
    // Far enough for the boxes 3 units away and far too short for the one at 5000, so giving it
    // turns that hit into a miss.
    constexpr float kNear = 10.0f;
    // Hits triggers whatever the project setting says, unlike the default, which follows the
    // setting.
    constexpr QueryTriggerInteraction kCollide = QueryTriggerInteraction::Collide;
    using Query = std::function<bool(V3, V3)>;
    struct Form
    {
        const char* name;
        Query query;
        // These describe the arguments the lambda passes. They must be kept in step with it,
        // because the loop below reads them as the expected results.
        bool givesMask, givesDistance, givesTriggers;
    };
    auto ray = [](V3 o, V3 d) { return Ray(o, d); };
    // Shared by all the forms that fill a record. The loop looks at the returned answer alone, so
    // what an earlier form left here does not matter.
    RaycastHit hit{};
    // A null array counts as no hit, so a form that wrongly returned null would fail its check and
    // not crash the test.
    auto hitAny = [](Hits* hits) { return hits != nullptr && hits->Length() > 0; };
    auto filled = [](int32_t count) { return count > 0; };
    // Each family runs from its shortest form to its longest. The array forms make a new
    // two-element array per call, which is room enough, as each ray has one box in its way.
    const Form forms[] = {
        {"test (o, d)", [](V3 o, V3 d) { return Physics::Raycast(o, d); }, false, false, false},
        {"test (o, d, dist)", [](V3 o, V3 d) { return Physics::Raycast(o, d, kNear); }, false, true, false},
        {"test (o, d, dist, mask)", [](V3 o, V3 d) { return Physics::Raycast(o, d, kNear, kEvery); }, true, true,
         false},
        {"test (o, d, dist, mask, mode)", [](V3 o, V3 d) { return Physics::Raycast(o, d, kNear, kEvery, kCollide); },
         true, true, true},
        {"hit (o, d)", [&](V3 o, V3 d) { return Physics::Raycast(o, d, hit); }, false, false, false},
        {"hit (o, d, dist)", [&](V3 o, V3 d) { return Physics::Raycast(o, d, hit, kNear); }, false, true, false},
        {"hit (o, d, dist, mask)", [&](V3 o, V3 d) { return Physics::Raycast(o, d, hit, kNear, kEvery); }, true, true,
         false},
        {"hit (o, d, dist, mask, mode)",
         [&](V3 o, V3 d) { return Physics::Raycast(o, d, hit, kNear, kEvery, kCollide); }, true, true, true},
        {"test (ray)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d)); }, false, false, false},
        {"test (ray, dist)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), kNear); }, false, true, false},
        {"test (ray, dist, mask)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), kNear, kEvery); }, true, true,
         false},
        {"test (ray, dist, mask, mode)",
         [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), kNear, kEvery, kCollide); }, true, true, true},
        {"hit (ray)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), hit); }, false, false, false},
        {"hit (ray, dist)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), hit, kNear); }, false, true, false},
        {"hit (ray, dist, mask)", [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), hit, kNear, kEvery); }, true,
         true, false},
        {"hit (ray, dist, mask, mode)",
         [&](V3 o, V3 d) { return Physics::Raycast(ray(o, d), hit, kNear, kEvery, kCollide); }, true, true, true},
        {"sphere (dist, mask)", [&](V3 o, V3 d) { return Physics::SphereCast(o, 0.1f, d, hit, kNear, kEvery); }, true,
         true, false},
        {"sphere (dist, mask, mode)",
         [&](V3 o, V3 d) { return Physics::SphereCast(o, 0.1f, d, hit, kNear, kEvery, kCollide); }, true, true, true},
        {"all (o, d)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(o, d)); }, false, false, false},
        {"all (o, d, dist)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(o, d, kNear)); }, false, true, false},
        {"all (o, d, dist, mask)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(o, d, kNear, kEvery)); }, true,
         true, false},
        {"all (o, d, dist, mask, mode)",
         [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(o, d, kNear, kEvery, kCollide)); }, true, true, true},
        {"all (ray)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(ray(o, d))); }, false, false, false},
        {"all (ray, dist)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(ray(o, d), kNear)); }, false, true,
         false},
        {"all (ray, dist, mask)", [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(ray(o, d), kNear, kEvery)); },
         true, true, false},
        {"all (ray, dist, mask, mode)",
         [&](V3 o, V3 d) { return hitAny(Physics::RaycastAll(ray(o, d), kNear, kEvery, kCollide)); }, true, true, true},
        {"array (ray)", [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(ray(o, d), Hits::New(2))); }, false,
         false, false},
        {"array (ray, dist)",
         [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(ray(o, d), Hits::New(2), kNear)); }, false, true,
         false},
        {"array (ray, dist, mask)",
         [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(ray(o, d), Hits::New(2), kNear, kEvery)); }, true,
         true, false},
        {"array (ray, dist, mask, mode)",
         [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(ray(o, d), Hits::New(2), kNear, kEvery, kCollide)); },
         true, true, true},
        {"array (o, d)", [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(o, d, Hits::New(2))); }, false, false,
         false},
        {"array (o, d, dist)", [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(o, d, Hits::New(2), kNear)); },
         false, true, false},
        {"array (o, d, dist, mask)",
         [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(o, d, Hits::New(2), kNear, kEvery)); }, true, true,
         false},
        {"array (o, d, dist, mask, mode)",
         [&](V3 o, V3 d) { return filled(Physics::RaycastNonAlloc(o, d, Hits::New(2), kNear, kEvery, kCollide)); },
         true, true, true},
    };
    // Both project settings are needed: with it off, a trigger hit proves that the given mode
    // arrived, and with it on, a hit by a shorter form proves that its default follows the
    // project.
    for (bool projectHitsTriggers : {false, true})
    {
        Manager().SetQueriesHitTriggers(projectHitsTriggers);
        for (const Form& form : forms)
        {
            // Names the form and the setting in a failure, as the checks below share the same
            // lines for every form.
            SCOPED_TRACE(std::string(form.name) + (projectHitsTriggers ? ", project hits triggers" : ""));
            // For example, "test (o, d, dist)" gives no mask, so the default leaves out layer 2
            // and the answer has to be false; "test (o, d, dist, mask)" gives every layer and has
            // to hit.
            EXPECT_EQ(form.givesMask, form.query(origin, towardsLayerTwo)) << "layer 2";
            EXPECT_EQ(form.givesTriggers || projectHitsTriggers, form.query(origin, towardsTrigger)) << "trigger";
            // Turned round from the other two: the default is endless and reaches the box, while a
            // given distance of 10 stops short of it.
            EXPECT_EQ(!form.givesDistance, form.query(origin, towardsFar)) << "5000 away";
        }
    }
}

TEST_F(PhysicsScriptTest, AHitNamesItsColliderTheColliderBodyAndTheBodysTransformOrNothingWhenCleared)
{
    // A cleared record holds collider ID 0, which names no object, so all three getters have to
    // cope with finding nothing.
    const RaycastHit cleared{};
    EXPECT_EQ(nullptr, cleared.get_collider());
    EXPECT_EQ(nullptr, cleared.get_rigidbody());
    EXPECT_EQ(nullptr, cleared.get_transform());

    // A body whose box sits on a child, and a static box.
    GameObject& bodyObject = MakeObject("body");
    bodyObject.QueryComponent<Transform>()->SetPosition(Vector3f(0, 0, 5));
    Rigidbody& body = AddComponent<Rigidbody>(bodyObject);
    body.SetUseGravity(false);
    // The child has a collider but no body of its own, so its shape belongs to the parent's body.
    // This lets the test tell the collider's object from the body's.
    BoxCollider& part = BoxAt("part", Vector3f(0, 0, 5), 0, &bodyObject);
    BoxCollider& ground = BoxAt("ground", Vector3f(5, 0, 0));

    RaycastHit hit{};
    ASSERT_TRUE(Physics::Raycast(V3(0, 0, 0), V3(0, 0, 1), hit));
    EXPECT_EQ(ScriptOf<ZorvaEngine::BoxCollider>(part), hit.get_collider());
    EXPECT_EQ(ScriptOf<ZorvaEngine::Rigidbody>(body), hit.get_rigidbody());
    // The transform is that of the body, not of the child that was hit; otherwise the name would
    // be "part".
    EXPECT_EQ("body", NameOf(hit.get_transform()));
    ASSERT_TRUE(Physics::Raycast(V3(0, 0, 0), V3(1, 0, 0), hit));
    EXPECT_EQ(nullptr, hit.get_rigidbody());
    // Without a body the transform falls back to the collider's own object.
    EXPECT_EQ("ground", NameOf(hit.get_transform()));
    EXPECT_EQ(0.0f, hit.get_texCoord().x) << "a box has no texture coordinates";

    // An instance ID of an object that is not a collider names none, and a destroyed collider none.
    hit.m_Collider = bodyObject.QueryComponent<Transform>()->GetInstanceID();
    EXPECT_EQ(nullptr, hit.get_collider());
    EXPECT_EQ(nullptr, hit.get_transform());
    // The ID is taken while the collider still exists. Its game object stays behind and is
    // destroyed in TearDown.
    hit.m_Collider = ground.GetInstanceID();
    DestroyObjectHighLevel(&ground);
    EXPECT_EQ(nullptr, hit.get_rigidbody());
    EXPECT_EQ(nullptr, hit.get_transform());
}

TEST_F(PhysicsScriptTest, CollidersAndTheWorldAnswerThroughTheirCalls)
{
    BoxCollider& a = BoxAt("a", Vector3f(0, 0, 0));
    GameObject& sphereObject = MakeObject("sphere");
    SphereCollider& sphere = AddComponent<SphereCollider>(sphereObject);
    auto* scriptA = ScriptOf<ZorvaEngine::BoxCollider>(a);
    auto* scriptB = ScriptOf<ZorvaEngine::SphereCollider>(sphere);
    ASSERT_NE(nullptr, scriptA) << "an engine box's wrapper is a script box collider";
    ASSERT_NE(nullptr, scriptB);

    Physics::IgnoreCollision(scriptA, scriptB);
    EXPECT_TRUE(Manager().GetIgnoreCollision(&a, &sphere)) << "the two-collider form ignores";
    // An explicit false undoes the call before it, which shows that the third argument is
    // forwarded and not fixed to true.
    Physics::IgnoreCollision(scriptA, scriptB, false);
    EXPECT_FALSE(Manager().GetIgnoreCollision(&a, &sphere));
    Physics::IgnoreCollision(scriptA, scriptB, true);
    EXPECT_TRUE(Manager().GetIgnoreCollision(&a, &sphere));

    // These sizes also set up the ray below. A depth of 6 gives z from -3 to 3, and a height of 4
    // around y = 1 gives y from -1 to 3, so a ray at y = 0 still meets the box.
    scriptA->set_size(V3(2, 4, 6));
    scriptA->set_center(V3(0, 1, 0));
    EXPECT_EQ(Vector3f(2, 4, 6), a.GetSize());
    EXPECT_EQ(Vector3f(0, 1, 0), a.GetCenter());
    scriptB->set_radius(3);
    EXPECT_EQ(3.0f, sphere.GetRadius());

    // The collider's own ray: the box now reaches from z = -3 to 3. The ray is taken as it is.
    RaycastHit hit{};
    EXPECT_TRUE(scriptA->Raycast(Ray(V3(0, 0, -10), V3(0, 0, 1)), hit, 20));
    // From z = -10 to the near face at z = -3 is 7, within the limit of 20. The same ray limited
    // to 5 stops before the face and misses.
    EXPECT_NEAR(7.0f, hit.m_Distance, 1e-4f);
    EXPECT_EQ(scriptA, hit.get_collider());
    EXPECT_FALSE(scriptA->Raycast(Ray(V3(0, 0, -10), V3(0, 0, 1)), hit, 5));
    EXPECT_EQ(0, hit.m_Collider) << "a miss hands back a cleared record";
    EXPECT_EQ(nullptr, scriptA->get_attachedRigidbody());
    // Added after the sphere collider, which has to report the new body as its own from then on.
    Rigidbody& body = AddComponent<Rigidbody>(sphereObject);
    EXPECT_EQ(ScriptOf<ZorvaEngine::Rigidbody>(body), scriptB->get_attachedRigidbody());

    Manager().SetGravity(Vector3f(0, -3, 1));
    const V3 gravity = Physics::get_gravity();
    EXPECT_EQ(Vector3f(0, -3, 1), Vector3f(gravity.x, gravity.y, gravity.z));

    // Destroys one of the two colliders. The box is still alive, so the last check shows that one
    // dead argument is enough for IgnoreCollision to raise.
    DestroyObjectHighLevel(&sphere);
    EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { scriptB->set_radius(1); }).className);
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy([&] { Physics::IgnoreCollision(scriptA, scriptB); }).className);
}

// Checks the handle as a plain value first, through its hash, text and equality, and then as the
// key that decides which engine scene a query goes to.
TEST_F(PhysicsScriptTest, TheSceneIsTheEnginesDefaultHandleAndComparesByIt)
{
    const ZorvaEngine::PhysicsScene scene = Physics::get_defaultPhysicsScene();
    EXPECT_EQ(GetPhysicsStatics().defaultHandle, scene.m_Handle);
    EXPECT_EQ(scene.m_Handle, scene.GetHashCode());
    const std::string text = "(handle " + std::to_string(scene.m_Handle) + ")";
    EXPECT_EQ(text, scene.ToString()->ToUtf8());
    // One past the default handle, which names no engine scene in this test.
    const ZorvaEngine::PhysicsScene other{scene.m_Handle + 1};
    EXPECT_TRUE(scene.Equals(ZorvaEngine::PhysicsScene{scene.m_Handle}));
    EXPECT_FALSE(scene.Equals(other));
    EXPECT_TRUE(scene.Equals(Tarvik::Box(scene)));
    // The cast picks the overload that takes an object, where null has to compare as unequal and
    // not raise.
    EXPECT_FALSE(scene.Equals(static_cast<Tarvik::Object*>(nullptr)));
    EXPECT_FALSE(scene.Equals(Tarvik::Box(scene.m_Handle))) << "a boxed handle is another type";

    // A scene that names no engine scene answers no hit, through every form.
    BoxAt("box", Vector3f(0, 0, 5));
    RaycastHit hit{};
    // The same ray on the real scene must hit first; without that, the misses below could come
    // from a badly placed box.
    EXPECT_TRUE(scene.Raycast(V3(0, 0, 0), V3(0, 0, 1), hit, kEndless, -1, QueryTriggerInteraction::UseGlobal));
    EXPECT_FALSE(other.Raycast(V3(0, 0, 0), V3(0, 0, 1), hit, kEndless, -1, QueryTriggerInteraction::UseGlobal));
    EXPECT_EQ(0,
              other.Raycast(V3(0, 0, 0), V3(0, 0, 1), Hits::New(2), kEndless, -1, QueryTriggerInteraction::UseGlobal));
}
} // namespace physicsscripttest
