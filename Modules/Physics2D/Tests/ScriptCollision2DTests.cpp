// 2D collisions as scripts receive them: a script on each side of a landing box reads its Collision2D, and
// the collision builder's orientation, reuse and array rules on records made by hand.

#include "Modules/Physics2D/PhysicsContacts2D.h"
#include "Modules/Physics2D/PhysicsManager2D.h"
#include "Modules/Physics2D/Public/BoxCollider2D.h"
#include "Modules/Physics2D/Public/Physics2DSettings.h"
#include "Modules/Physics2D/Public/Rigidbody2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Collision2D.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/EngineTestHarness.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace collision2dtest
{
// Registration, the domain's image list in SetUp and the class lookup in AddListener all use this
// name; if they differed, the lookup would not find Listener.
constexpr const char* kTestImage = "Collision2DScriptTests.dll";

// Holds plain values instead of the Collision2D itself, so a test can still read what a callback
// saw after the step, even if the collision object has been refilled since.
struct Heard
{
    std::string message;
    int32_t otherCollider;
    int32_t ownCollider;
    // -1 means the callback got no collision object, which keeps that case apart from a collision
    // with 0 points.
    int32_t contactCount;
    // Stays (0, 0) unless there was at least one contact to read.
    ZorvaEngine::Vector2 firstNormal;
};

class Listener : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(Listener, ZorvaEngine::MonoBehaviour)
public:
    // One log for both listeners, so its order is the order of the calls across objects. Being
    // static it outlives each test, which is why SetUp clears it.
    static std::vector<Heard>& Log()
    {
        static std::vector<Heard> log;
        return log;
    }
    void Hear(const char* message, ZorvaEngine::Collision2D* collision)
    {
        Heard heard{message, 0, 0, -1, {0, 0}};
        if (collision != nullptr)
        {
            // The names read crosswise: m_Collider is the other side's collider and
            // m_OtherCollider the listener's own.
            heard.otherCollider = collision->m_Collider;
            heard.ownCollider = collision->m_OtherCollider;
            heard.contactCount = collision->get_contactCount();
            if (heard.contactCount > 0)
                heard.firstNormal = (*collision->get_contacts())[0].get_normal();
        }
        Log().push_back(heard);
    }
    void OnCollisionEnter2D(ZorvaEngine::Collision2D* collision) { Hear("enter", collision); }
    // Stay and exit are logged as well, so a stray one would break the test's count of two
    // messages.
    void OnCollisionStay2D(ZorvaEngine::Collision2D* collision) { Hear("stay", collision); }
    void OnCollisionExit2D(ZorvaEngine::Collision2D* collision) { Hear("exit", collision); }
};
} // namespace collision2dtest

TARVIK_REGISTER(collision2dtest::Listener, collision2dtest::kTestImage, "Tests", "Listener")
{
    using collision2dtest::Listener;
    r.Method("OnCollisionEnter2D", &Listener::OnCollisionEnter2D);
    r.Method("OnCollisionStay2D", &Listener::OnCollisionStay2D);
    r.Method("OnCollisionExit2D", &Listener::OnCollisionExit2D);
}

namespace
{
using namespace collision2dtest;

// What the builder wrote, read back through the script types.
ZorvaEngine::Collision2D& AsCollision(ScriptingObjectPtr object)
{
    // An unchecked cast: pass only what GetScriptCollision2D returned.
    return *reinterpret_cast<ZorvaEngine::Collision2D*>(object);
}

class ScriptCollision2DTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Collision2D Tests Domain",
            std::initializer_list<const char*>{ZorvaEngine::kPhysics2DModuleImage, kTestImage});
        m_SavedSettings = GetManagerPtrFromContext(ManagerContext::kPhysics2DSettings);
        // The tests run on their own settings object, so turning on callback reuse in one of them
        // does not reach the settings that were in the slot before.
        m_Settings = CreateObjectFromCode<Physics2DSettings>(kDefaultAwakeFromLoad);
        m_Settings->Reset();
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_Settings);
        m_WasPlaying = IsWorldPlaying();
        SetIsWorldPlaying(true);
        Listener::Log().clear();
        // Fill never writes receivingCollider, so a test that leaves it alone depends on the null
        // set here. The zeros also cover the entries a small Fill does not reach.
        std::memset(static_cast<void*>(&m_Record), 0, sizeof(m_Record));
    }
    // Undoes SetUp roughly backwards: the objects go before the script assets their listeners use,
    // and the manager lets go of its script objects while the script domain still exists.
    void TearDown() override
    {
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it)
            DestroyGameObject(**it);
        for (InstanceID script : m_ScriptAssets)
            DestroyObjectByInstanceID(script, false);
        Manager().ReleaseScriptObjects();
        SetIsWorldPlaying(m_WasPlaying);
        // The saved settings go back into the slot before the test's own are destroyed, so the
        // slot never points at a dead object.
        SetManagerInSlot(ManagerContext::kPhysics2DSettings, m_SavedSettings);
        DestroyObjectHighLevel(m_Settings);
        m_Scripts.reset();
        EngineTest::TearDown();
    }
    static PhysicsManager2D& Manager() { return *GetPhysicsManager2DPtr(); }
    // The position is set before any component is added, so body and collider start in place.
    // Without `body` the object gets a collider alone.
    BoxCollider2D& Box(const char* name, Vector3f position, bool body)
    {
        GameObject& go = NewGameObject(name);
        m_Objects.push_back(&go);
        go.QueryComponent<Transform>()->SetPosition(position);
        if (body)
            AddComponent<Rigidbody2D>(go);
        return AddComponent<BoxCollider2D>(go);
    }
    void AddListener(GameObject& go)
    {
        ScriptingClassPtr klass = ScriptingClassLookup(kTestImage, "Tests", "Listener");
        // A failed ASSERT leaves only this helper; the calling test carries on without its
        // listener.
        ASSERT_NE(nullptr, klass);
        // The second listener of a test finds the script made for the first, so only assets
        // created here are recorded for TearDown to destroy.
        if (FindScriptByClass(klass) == nullptr)
            if (MonoScript* script = CreateMonoScriptForClass(klass))
                m_ScriptAssets.push_back(script->GetInstanceID());
        core::string error;
        EXPECT_NE(nullptr, ::AddComponent(go, TypeOf<::MonoBehaviour>(), klass, &error)) << error.c_str();
    }
    // A hand-made record of `points` points spread over entries of two, seen from the first collider.
    void Fill(int points)
    {
        // m_A and m_B must be set before Fill is called, as both are dereferenced here.
        m_Record.colliders[0] = &*m_A;
        m_Record.colliders[1] = &*m_B;
        m_Record.enabled = true;
        // Rounds up: 3 points need 2 entries, 64 need 32, and 0 need none, which skips the loop.
        m_Record.trackedCount = (points + 1) / 2;
        for (int i = 0; i < m_Record.trackedCount; ++i)
        {
            ContactEntry2D& entry = m_Record.contacts[i];
            // For 3 points the first entry gets min(2, 3) = 2 and the second min(2, 1) = 1.
            entry.pointCount = std::min(2, points - 2 * i);
            entry.normal = Vector2f(0, 1);
            entry.relativeVelocities[0] = Vector2f(3, -4);
            entry.enabled = true;
        }
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    std::vector<GameObject*> m_Objects;
    std::vector<InstanceID> m_ScriptAssets;
    // Created in SetUp and destroyed in TearDown, unlike m_SavedSettings, which is only put back.
    Physics2DSettings* m_Settings = nullptr;
    Object* m_SavedSettings = nullptr;
    bool m_WasPlaying = false;
    Collision2DRecord m_Record;
    BoxCollider2D* m_A = nullptr;
    BoxCollider2D* m_B = nullptr;
};

TEST_F(ScriptCollision2DTest, BothSidesScriptsHearTheTouchWithTheOtherColliderAndOppositeNormals)
{
    // With unit boxes the bottom of this one is at -0.05 and the top of the ground at 0, so they
    // overlap already and a single step is enough for the touch.
    BoxCollider2D& box = Box("box", Vector3f(0, 0.45f, 0), true);
    BoxCollider2D& ground = Box("ground", Vector3f(0, -0.5f, 0), false);
    AddListener(box.GetGameObject());
    AddListener(ground.GetGameObject());
    PhysicsScene2D& scene = *Manager().GetPhysicsScene(Manager().GetDefaultPhysicsScene());
    ASSERT_TRUE(Manager().Simulate(scene, 0.02f));
    const std::vector<Heard>& log = Listener::Log();
    // An ASSERT, because log[0] and log[1] are read below.
    ASSERT_EQ(2u, log.size());
    for (const Heard& heard : log)
    {
        EXPECT_EQ("enter", heard.message);
        EXPECT_GT(heard.contactCount, 0);
    }
    // The side whose collider has the lower instance ID is expected to hear first. The test
    // compares the IDs instead of assuming that creation order decides them.
    const bool boxFirst = box.GetInstanceID() < ground.GetInstanceID();
    const Heard& toBox = log[boxFirst ? 0 : 1];
    const Heard& toGround = log[boxFirst ? 1 : 0];
    EXPECT_EQ(ground.GetInstanceID(), toBox.otherCollider);
    EXPECT_EQ(box.GetInstanceID(), toBox.ownCollider);
    EXPECT_EQ(box.GetInstanceID(), toGround.otherCollider);
    // The box lies on the ground: the normal it reads points up, away from the ground, and the ground's down.
    EXPECT_NEAR(1.0f, toBox.firstNormal.y, 1e-4f);
    EXPECT_NEAR(-1.0f, toGround.firstNormal.y, 1e-4f);
}

TEST_F(ScriptCollision2DTest, ARecordWithoutPointsGivesZeroVelocityAndCountAndAMirroredOneFlipsItsVectors)
{
    // These boxes only lend their identities to the record; no step is run, so their distance does
    // not matter.
    m_A = &Box("a", Vector3f(0, 0, 0), false);
    m_B = &Box("b", Vector3f(5, 0, 0), false);
    Fill(0);
    ZorvaEngine::Collision2D& none = AsCollision(Manager().GetScriptCollision2D(m_Record));
    EXPECT_EQ(0, none.get_contactCount());
    EXPECT_EQ(0.0f, none.get_relativeVelocity().x);
    EXPECT_EQ(0.0f, none.get_relativeVelocity().y);
    // Without points the array is empty but not null, so a script can loop over it unchecked.
    ASSERT_NE(nullptr, none.get_contacts());
    EXPECT_EQ(0, none.get_contacts()->Length());

    Fill(3);
    // The record is written from a's side. With b receiving, a becomes the other collider and the
    // vectors change sign: velocity (3, -4) reads (-3, 4) and normal (0, 1) reads (0, -1).
    m_Record.receivingCollider = m_B;
    ZorvaEngine::Collision2D& mirrored = AsCollision(Manager().GetScriptCollision2D(m_Record));
    EXPECT_EQ(3, mirrored.get_contactCount());
    EXPECT_EQ(m_A->GetInstanceID(), mirrored.m_Collider);
    EXPECT_EQ(m_B->GetInstanceID(), mirrored.m_OtherCollider);
    EXPECT_EQ(-3.0f, mirrored.get_relativeVelocity().x);
    EXPECT_EQ(4.0f, mirrored.get_relativeVelocity().y);
    ASSERT_EQ(3, mirrored.get_contacts()->Length());
    // Three points span two entries, so this also checks that the flip reaches past the first
    // entry.
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(-1.0f, (*mirrored.get_contacts())[i].get_normal().y);
        EXPECT_EQ(m_A->GetInstanceID(), (*mirrored.get_contacts())[i].m_Collider);
    }
}

TEST_F(ScriptCollision2DTest, WithReuseOneObjectAndA128ArrayServeEveryCollisionARecordCanHold)
{
    // Set before the first collision is built, so that one already uses the shared array.
    m_Settings->SetReuseCollisionCallbacks(true);
    m_A = &Box("a", Vector3f(0, 0, 0), false);
    m_B = &Box("b", Vector3f(5, 0, 0), false);
    Fill(2);
    ScriptingObjectPtr first = Manager().GetScriptCollision2D(m_Record);
    ZorvaEngine::Collision2D& collision = AsCollision(first);
    EXPECT_EQ(nullptr, collision.m_LegacyContacts);
    ASSERT_NE(nullptr, collision.m_ReusedContacts);
    EXPECT_EQ(128, collision.m_ReusedContacts->Length());
    EXPECT_EQ(2, collision.get_contactCount());
    Tarvik::Array<ZorvaEngine::ContactPoint2D>* shared = collision.m_ReusedContacts;

    // A record holds at most 32 contacts of two points, so the largest collision still fits the array.
    Fill(64);
    // The same object is refilled in place, so `collision`, taken before this call, now reports 64
    // points. A script that keeps a reused collision would see it change in the same way.
    EXPECT_EQ(first, Manager().GetScriptCollision2D(m_Record));
    EXPECT_EQ(shared, collision.m_ReusedContacts);
    EXPECT_EQ(64, collision.get_contactCount());
}
} // namespace
