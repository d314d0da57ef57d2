// The platformer character on a character controller over a box floor: the fall from a ledge, the cut jump,
// soft and hard landings with the forced crouch, the walk and run threshold, crouching in place, and the
// first frame's state change.

#include "game/util/samples/AnimationStates.h"
#include "game/util/samples/Platformer.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Modules/Physics/BoxCollider.h"
#include "Modules/Physics/PhysicsManager.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "ScriptAPI/ParticleSystem/ParticleSystem.h"
#include "ScriptAPI/Physics/CharacterController.h"

#include "Tarvik/Exception.h"

#include <string>
#include <utility>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

// Drives a platformer controller over a box collider and checks its speeds, states and played
// animations after counted frames. SetUp adds a physics manager and two stick axes; the tests then
// build a floor and a hero, feed keys and stick values to the input manager, and step. An update
// reads whether the previous move ended on the ground and only then moves, so a landing or a walk
// off a ledge shows one frame after the move that caused it. The controller's callbacks count
// jumps and landings in these globals, which SetUp zeroes and the tests that rebuild their scene
// for each case zero again.
int g_Jumps = 0, g_Lands = 0, g_HardLands = 0;

class PlatformerTest : public SampleSceneTest
{
protected:
    // At 0.05 s a frame, limits given in seconds can be approached by whole frames: 8 frames are
    // 0.4 s.
    static constexpr double kFrame = 1.0 / 20;

    void SetUp() override
    {
        SampleSceneTest::SetUp();
        m_Physics = CreateObjectFromCode<PhysicsManager>();
        SetManagerInSlot(ManagerContext::kPhysicsManager, m_Physics);
        for (const char* name : {"Stick X", "Stick Y"})
        {
            InputAxis axis(name);
            axis.type = InputAxis::kJoystickAxis;
            // The character at index 6 is the one after "Stick ", so "Stick X" reads joystick axis
            // 5 and "Stick Y" axis 6, the same pair that Stick() writes.
            axis.axis = name[6] == 'X' ? 5 : 6;
            // With no dead zone and a sensitivity of 1, a stick value arrives unscaled; the cases
            // at 0.6 and 0.61 depend on that.
            axis.dead = 0;
            axis.sensitivity = 1;
            m_Input->GetAxes().push_back(axis);
        }
        // Globals outlive the fixture object, so without this the counts of one test would leak
        // into the next.
        g_Jumps = g_Lands = g_HardLands = 0;
    }
    void TearDown() override
    {
        TriggerEndOfFrameCallbacks();
        // Colliders leave the physics manager before it goes.
        if (!Tarvik::IsNullOrDestroyed(m_Hero))
            ZorvaEngine::Object::DestroyImmediate(m_Hero->get_gameObject());
        for (GameObject* go : m_Made3D)
            DestroyGameObject(*go);
        m_Made3D.clear();
        // The slot is emptied before the manager is destroyed, so that no lookup can return a dead
        // manager.
        SetManagerInSlot(ManagerContext::kPhysicsManager, nullptr);
        DestroyObjectHighLevel(m_Physics);
        SampleSceneTest::TearDown();
    }
    GameObject& Floor()
    {
        GameObject& floor = NewGameObject("Floor");
        // The box is 1 high and centred at -0.5, so its top lies at y 0.
        floor.QueryComponent<Transform>()->SetPosition(Vector3f(0, -0.5f, 0));
        AddComponent<BoxCollider>(floor).SetSize(Vector3f(40, 1, 40));
        m_Made3D.push_back(&floor);
        return floor;
    }
    // A hero standing 0.2 above the floor, its handle naming every state after a hero animation.
    PlatformerController* Character(float height = 0.2f)
    {
        // The origin goes 1 above the wanted gap: the default 0.2 starts it at y 1.2, and the
        // first update finds the character in the air.
        SkeletonAnimation* hero = HeroObject("Platformer", ZorvaEngine::Vector3(0, 1 + height, 0));
        ZorvaEngine::GameObject* go = hero->get_gameObject();
        auto* handle = go->AddComponent<AnimationStateHandle>();
        handle->skeletonAnimation = hero;
        // No two states share an animation, so the name that Playing() returns is enough to tell
        // which state was played.
        const std::pair<CharacterState, const char*> table[] = {
            {CharacterState::Idle, "idle"},    {CharacterState::Walk, "turn"}, {CharacterState::Run, "run"},
            {CharacterState::Crouch, "death"}, {CharacterState::Rise, "jump"}, {CharacterState::Fall, "hit"}};
        for (const auto& [state, animation] : table)
        {
            auto* entry = Tarvik::New<StateAnimationEntry>();
            entry->stateName = S(StateName(state));
            entry->animation = Animation(animation);
            handle->statesAndAnimations->Add(entry);
        }
        auto* body = go->AddComponent<ZorvaEngine::CharacterController>();
        auto* controller = go->AddComponent<PlatformerController>();
        controller->characterController = body;
        controller->animationHandle = handle;
        controller->XAxis = S("Stick X");
        controller->YAxis = S("Stick Y");
        using Callback = PlatformerController::Callback;
        // The unary plus turns the lambda into a plain function pointer. Such a lambda can't
        // capture anything, which is why the counters are globals.
        controller->add_OnJump(Callback::Create<Callback>(+[] { ++g_Jumps; }));
        controller->add_OnLand(Callback::Create<Callback>(+[] { ++g_Lands; }));
        controller->add_OnHardLand(Callback::Create<Callback>(+[] { ++g_HardLands; }));
        m_Hero = hero;
        return controller;
    }
    void Stick(float x, float y)
    {
        // Row 0 is any joystick's, made from the others each frame.
        m_Input->SetJoystickAxis(1, 5, x);
        m_Input->SetJoystickAxis(1, 6, y);
    }
    void Step(int count = 1) { Frames(count, kFrame); }
    // Frames until the character stands on the floor.
    void Settle(PlatformerController* c)
    {
        // A touching move makes isGrounded true at once, but the landing is handled in the update
        // after it; waiting for wasGrounded as well lets that update run. The wait gives up after
        // 40 frames, which is 2 s.
        for (int i = 0; i < 40 && !(c->wasGrounded && c->characterController->get_isGrounded()); ++i)
            Step();
        // A fatal assertion returns from this helper only, so the calling test runs on after a
        // failure here.
        ASSERT_TRUE(c->characterController->get_isGrounded());
    }
    std::string Playing() const
    {
        TrackEntry* e = m_Hero->get_AnimationState()->GetCurrent(0);
        return e == nullptr ? "" : std::string(Tarvik::Utf8Text(e->get_Animation()->get_Name()).View());
    }
    // The speed that gravity adds in one airborne frame: with a gravityScale of 0.5 it is -9.81 *
    // 0.5 * 0.05, about -0.245.
    static float GravityStep(PlatformerController* c) { return -9.81f * c->gravityScale * float(kFrame); }

    PhysicsManager* m_Physics = nullptr;
    std::vector<GameObject*> m_Made3D;
    // The hero of the latest Character() call. Tests may destroy it themselves, so TearDown checks
    // it before use.
    SkeletonAnimation* m_Hero = nullptr;
};

TEST_F(PlatformerTest, TheFirstFramePlaysItsStateAndALedgeStartsTheFallFromRest)
{
    GameObject& floor = Floor();
    PlatformerController* c = Character();
    Step();
    EXPECT_EQ(CharacterState::Fall, c->currentState);
    EXPECT_EQ("hit", Playing()) << "the first frame always changes state";
    Settle(c);
    EXPECT_EQ(CharacterState::Idle, c->currentState);
    EXPECT_EQ("idle", Playing());
    c->velocity.y = -3; // the ground's pressing speed, kept while grounded

    DestroyGameObject(floor);
    // The list must not keep a destroyed floor, because TearDown destroys whatever is still in it.
    m_Made3D.clear();
    Step(); // still grounded by the last move; this move meets nothing
    EXPECT_TRUE(c->wasGrounded);
    EXPECT_EQ(-3, c->velocity.y);
    Step();
    EXPECT_FALSE(c->wasGrounded);
    EXPECT_EQ(0, c->velocity.y) << "the first airborne frame drops the downward speed";
    Step();
    EXPECT_NEAR(GravityStep(c), c->velocity.y, 1e-4f) << "gravity from the next frame";
    EXPECT_EQ(CharacterState::Fall, c->currentState);
}

TEST_F(PlatformerTest, ReleasingJumpWhileYoungAndRisingHalvesTheRise)
{
    const struct
    {
        // Includes the frame of the jump itself, so the release is seen 8 * 0.05 = 0.4 s or 11 *
        // 0.05 = 0.55 s after it, on either side of half a second.
        int framesHeld;
        bool halves;
    } cases[] = {{8, true}, {11, false}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.framesHeld);
        Floor();
        PlatformerController* c = Character();
        // At this scale a frame takes about 0.245 off the starting 25, so even the longer case is
        // released with more than 22 left.
        c->gravityScale = 0.5f; // still rising half a second after the jump
        Settle(c);
        Key(KeyCode::Space, true);
        Step();
        ASSERT_EQ(1, g_Jumps);
        EXPECT_EQ(25, c->velocity.y) << "no gravity on the ground";
        Step(k.framesHeld - 1);
        const float rising = c->velocity.y;
        ASSERT_GT(rising, 0);
        Key(KeyCode::Space, false);
        Step();
        // The cut comes before gravity. Halving after it would halve the gravity step too and end
        // about 0.12 off, far outside the tolerance.
        const float expected = (k.halves ? rising * 0.5f : rising) + GravityStep(c);
        EXPECT_NEAR(expected, c->velocity.y, 1e-4f);
        EXPECT_EQ(CharacterState::Rise, c->currentState);
        // A hero left alive would answer the next case's keys and add to the same counters, so
        // each case clears its whole scene.
        ZorvaEngine::Object::DestroyImmediate(m_Hero->get_gameObject());
        for (GameObject* go : m_Made3D)
            DestroyGameObject(*go);
        m_Made3D.clear();
        g_Jumps = 0;
    }
}

TEST_F(PlatformerTest, LandingFasterThanTheLimitIsHardAndForcesACrouchWithoutJumpOrMovement)
{
    const struct
    {
        // The two speeds bracket the limit: exactly 25 is still a soft landing, 25.5 is a hard
        // one.
        float speed;
        bool hard;
    } cases[] = {{25, false}, {25.5f, true}};
    for (const auto& k : cases)
    {
        SCOPED_TRACE(k.speed);
        Floor();
        PlatformerController* c = Character(0.5f);
        // With gravity the 25 would grow on the way down and pass the limit; without it the speed
        // set below is the landing speed.
        c->gravityScale = 0;
        Step();
        ASSERT_FALSE(c->wasGrounded);
        // At 25 one frame covers 25 * 0.05 = 1.25, more than the 0.5 gap, so a single step is
        // enough to touch the floor.
        c->velocity.y = -k.speed;
        Step(); // moves down onto the floor
        Step(); // lands
        EXPECT_EQ(k.hard ? 0 : 1, g_Lands);
        EXPECT_EQ(k.hard ? 1 : 0, g_HardLands);
        EXPECT_EQ(k.hard ? CharacterState::Crouch : CharacterState::Idle, c->currentState);
        if (k.hard)
        {
            EXPECT_EQ("death", Playing());
            Stick(1, 0);
            Key(KeyCode::Space, true);
            Step(8); // 0.4 s of the forced half second
            EXPECT_EQ(0, g_Jumps);
            EXPECT_EQ(0, c->velocity.x);
            EXPECT_EQ(CharacterState::Crouch, c->currentState);
            EXPECT_EQ(1, m_Hero->get_Skeleton()->scaleX) << "it still turns to the input";
            Key(KeyCode::Space, false);
            // With the 8 frames before, this makes 11 * 0.05 = 0.55 s since the landing. The stick
            // is still held, so the character goes straight into a run.
            Step(3);
            EXPECT_EQ(CharacterState::Run, c->currentState) << "free once the crouch is over";
            Stick(0, 0);
        }
        ZorvaEngine::Object::DestroyImmediate(m_Hero->get_gameObject());
        for (GameObject* go : m_Made3D)
            DestroyGameObject(*go);
        m_Made3D.clear();
        g_Lands = g_HardLands = g_Jumps = 0;
    }
}

TEST_F(PlatformerTest, InputPicksWalkRunOrACrouchInPlaceThatStillTurns)
{
    Floor();
    PlatformerController* c = Character();
    Settle(c);
    // The rows run in order on one character, so facing carries over: the last row has no input
    // and keeps the -1 of the row before it. A stick at 0.6 still walks and 0.61 runs, while -0.6
    // on the other axis is enough to crouch.
    const struct
    {
        float x, y;
        CharacterState state;
        float speed;
        float facing;
    } steps[] = {
        {0.6f, 0, CharacterState::Walk, 1.5f, 1},    {0.61f, 0, CharacterState::Run, 7, 1},
        {-0.6f, 0, CharacterState::Walk, -1.5f, -1}, {-1, 0, CharacterState::Run, -7, -1},
        {1, -0.6f, CharacterState::Crouch, 0, 1},    {-1, -0.6f, CharacterState::Crouch, 0, -1},
        {0, 0, CharacterState::Idle, 0, -1},
    };
    for (const auto& s : steps)
    {
        SCOPED_TRACE(testing::Message() << s.x << ", " << s.y);
        Stick(s.x, s.y);
        // The distance is checked as well as the speed field: a run covers 7 * 0.05 = 0.35 in the
        // frame, a crouch nothing.
        const float before = m_Hero->get_transform()->get_position().x;
        Step();
        EXPECT_EQ(s.state, c->currentState);
        EXPECT_EQ(s.speed, c->velocity.x);
        EXPECT_NEAR(s.speed * kFrame, m_Hero->get_transform()->get_position().x - before, 1e-3);
        EXPECT_EQ(s.facing, m_Hero->get_Skeleton()->scaleX);
    }
}

TEST_F(PlatformerTest, TheCharacterControllerAndTheHandleAreRequiredWhereTheyAreUsed)
{
    Floor();
    PlatformerController* c = Character();
    Settle(c);
    c->animationHandle = nullptr;
    EXPECT_NO_THROW(c->Update()) << "no state change, no input: the handle is not needed";
    Stick(1, 0);
    // Time and input are moved on by hand instead of through Step(), so that Update is called
    // directly and its exception reaches the check.
    Advance(kFrame);
    m_Input->ProcessInput();
    EXPECT_THROW(c->Update(), Tarvik::ThrownException);
    c->characterController = nullptr;
    EXPECT_THROW(c->Update(), Tarvik::ThrownException);
}

TEST_F(PlatformerTest, TheHooksPlayEachEventsEffect)
{
    Floor();
    PlatformerController* c = Character(0.5f);
    auto* hooks = m_Hero->get_gameObject()->AddComponent<PlatformerEventHooks>();
    // Assigned before any frame runs, because Start does nothing when it finds no controller.
    hooks->controller = c;
    ZorvaEngine::ParticleSystem* effects[3];
    for (auto*& effect : effects)
    {
        effect = Tarvik::New<ZorvaEngine::GameObject>(S("Effect"))->AddComponent<ZorvaEngine::ParticleSystem>();
        // Stopped from the beginning, so that an effect found playing later was started by a hook.
        effect->Stop();
    }
    hooks->jumpEffect = effects[0];
    hooks->landEffect = effects[1];
    hooks->hardLandEffect = effects[2];
    // Gives one digit per effect in the order jump, land, hard land. Reading also stops them, so a
    // call reports only what has started since the one before.
    auto playing = [&]
    {
        std::string text;
        for (auto* effect : effects)
        {
            text += effect->get_isPlaying() ? '1' : '0';
            effect->Stop();
        }
        return text;
    };
    Settle(c);
    EXPECT_EQ("010", playing());
    Key(KeyCode::Space, true);
    Step();
    EXPECT_EQ("100", playing());
    Key(KeyCode::Space, false);
    Step(); // the first airborne frame, which would drop a downward speed
    c->gravityScale = 0;
    // Over the hard limit of 25, and kept at 30 because gravity is off.
    c->velocity.y = -30;
    for (int i = 0; i < 40 && !c->characterController->get_isGrounded(); ++i)
        Step();
    // The loop ends with the move that touched the floor; the landing event is raised by the
    // update after that.
    Step();
    EXPECT_EQ(1, g_HardLands);
    EXPECT_EQ("001", playing());

    auto* loose = m_Hero->get_gameObject()->AddComponent<PlatformerEventHooks>();
    EXPECT_NO_THROW(loose->Start()) << "without a controller the hooks do nothing";
}
} // namespace
