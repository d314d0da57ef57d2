// The input, model and view character: requests during a jump, the shooting cadence, the jump's path, the
// landing footstep and the shot's second-track entries.

#include "game/util/samples/CharacterSample.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "ScriptAPI/Core/Time.h"

#include "Tarvik/Exception.h"

#include <algorithm>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

// Checks the character at two levels: a bare model given requests and frames, and a model joined
// to a view, whose requests come out as skeleton animations and sounds. Body animations are read
// from track 0 and shots from track 1, so the two can be followed separately. Tests that use the
// view run at least one frame before their first request. Time moves only through the frames a
// test asks for, which is what lets intervals, delays and fades be counted in frames.
class CharacterSampleTest : public SampleSceneTest
{
protected:
    struct Character
    {
        SkeletonAnimation* skeleton;
        CharacterModel* model;
        CharacterView* view;
        ZorvaEngine::AudioSource *footstep, *gun, *jump;
    };
    // The view gets its model, animations and sources before any frame runs. Each sound has a
    // source of its own, so a test can tell a footstep from a jump or a shot by asking which
    // source played.
    Character MakeCharacter()
    {
        SkeletonAnimation* skeleton = HeroObject("Hero");
        ZorvaEngine::GameObject* go = skeleton->get_gameObject();
        auto* model = go->AddComponent<CharacterModel>();
        auto* view = go->AddComponent<CharacterView>();
        view->model = model;
        view->skeletonAnimation = skeleton;
        view->run = Animation("run");
        view->idle = Animation("idle");
        view->shoot = Animation("shoot");
        view->jump = Animation("jump");
        view->footstepEvent = EventDataReferenceAsset::Make(Hero(), "footstep");
        Keep(view->footstepEvent);
        Character c{skeleton, model, view, Speaker(go), Speaker(go), Speaker(go)};
        view->footstepSource = c.footstep;
        view->gunSource = c.gun;
        view->jumpSource = c.jump;
        view->gunParticles = go->AddComponent<ZorvaEngine::ParticleSystem>();
        return c;
    }
    // An unused track gives "none", which differs from the "<empty>" of an empty animation still
    // fading on it. The fade test depends on telling these apart.
    static std::string TrackAnimation(SkeletonAnimation* skeleton, int32_t track)
    {
        TrackEntry* entry = skeleton->get_AnimationState()->GetCurrent(track);
        return entry == nullptr ? "none" : std::string(entry->animation->name.data(), entry->animation->name.size());
    }
};

TEST_F(CharacterSampleTest, InputDuringAJumpTurnsAndSetsTheSpeedButTheStateStaysIdleAfterLandingUntilTheNextMove)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Model"));
    auto* model = go->AddComponent<CharacterModel>();
    model->TryJump();
    ASSERT_EQ(BodyState::Jumping, model->state);
    model->TryMove(-0.5f);
    EXPECT_EQ(BodyState::Jumping, model->state);
    EXPECT_TRUE(model->facingLeft);
    EXPECT_FLOAT_EQ(-0.5f, model->currentSpeed);
    model->TryMove(0);
    EXPECT_TRUE(model->facingLeft) << "no input keeps the facing";
    model->TryMove(1);
    EXPECT_FALSE(model->facingLeft);
    model->TryJump(); // ignored while jumping
    // Ninety frames are 1.5 s, longer than the jump. Landing sets Idle even though the speed is
    // still 1; only the next TryMove turns that into Running.
    Frames(90);
    EXPECT_EQ(BodyState::Idle, model->state) << "landed, whatever the last request was";
    EXPECT_FLOAT_EQ(1, model->currentSpeed);
    model->TryMove(1);
    EXPECT_EQ(BodyState::Running, model->state);
}

TEST_F(CharacterSampleTest, HoldingTheAttackButtonShootsAtMostOncePerIntervalAndNeverTwiceInAFrame)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Shooter"));
    auto* model = go->AddComponent<CharacterModel>();
    auto* input = go->AddComponent<CharacterInput>();
    input->OnValidate();
    EXPECT_EQ(model, input->model) << "the validation hook finds the model beside it";
    // The handler is a lambda turned into a plain function pointer, so it cannot capture a local;
    // a static is reachable without capture. It outlives the test body and is therefore cleared
    // before use.
    static std::vector<float> s_Shots;
    s_Shots.clear();
    model->add_ShootEvent(CharacterModel::ShootHandler::Create(+[] { s_Shots.push_back(ZorvaEngine::Time::get_time()); }));
    Frames(10); // well past the first interval
    Key(KeyCode::LeftControl, true);
    // Seven frames are about 0.117 s, just short of the interval, so the eighth is the first that
    // may shoot again. With the first shot in frame 1, the others fall in frames 9, 17 and so on
    // up to 57.
    Frames(60);
    // 8 frames of 1/60 s are the first gap longer than 0.12 s: one shot every eighth frame.
    ASSERT_EQ(8u, s_Shots.size());
    for (size_t i = 1; i < s_Shots.size(); ++i)
        EXPECT_GT(s_Shots[i] - s_Shots[i - 1], 0.12f);
    const size_t before = s_Shots.size();
    Frame(0.5);
    EXPECT_EQ(before + 1, s_Shots.size()) << "a long frame still shoots once";
    Key(KeyCode::LeftControl, false);
    // Twenty frames are about 0.33 s, more than two intervals, so a shot would have shown if the
    // released button still counted.
    Frames(20);
    EXPECT_EQ(before + 1, s_Shots.size());
}

TEST_F(CharacterSampleTest, AFullJumpRisesAbout3Point6UnitsAndEndsExactlyWhereItBegan)
{
    // The coarser frame gets a wider upper limit, because the height reached depends on the step
    // length; the landing position must be exact for both.
    const struct
    {
        double frame;
        float low, high;
    } cases[] = {{1.0 / 60, 3.5f, 3.8f}, {1.0 / 15, 3.5f, 4.2f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frame);
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Jumper"));
        // Three different non-zero coordinates show that landing returns to the starting height
        // rather than to zero, and that x and z are untouched. All are binary fractions, so they
        // can be compared exactly.
        go->get_transform()->set_localPosition(ZorvaEngine::Vector3(1.25f, -0.75f, 0.5f));
        auto* model = go->AddComponent<CharacterModel>();
        Frame(c.frame);
        model->TryJump();
        float top = -0.75f;
        int frames = 0;
        // The frame limit ends the loop even if the model never leaves the jump.
        while (model->state == BodyState::Jumping && frames < 1000)
        {
            Frame(c.frame);
            top = std::max(top, go->get_transform()->get_localPosition().y);
            ++frames;
        }
        EXPECT_GE(top + 0.75f, c.low);
        EXPECT_LE(top + 0.75f, c.high);
        const ZorvaEngine::Vector3 end = go->get_transform()->get_localPosition();
        EXPECT_EQ(1.25f, end.x);
        EXPECT_EQ(-0.75f, end.y);
        EXPECT_EQ(0.5f, end.z);
    }
}

TEST_F(CharacterSampleTest, LandingPlaysAFootstepWithoutAFootstepEventAndTheRunsEventPlaysOneToo)
{
    Character c = MakeCharacter();
    Frame();
    c.model->TryJump();
    Frame();
    EXPECT_EQ("jump", TrackAnimation(c.skeleton, 0));
    EXPECT_TRUE(Played(c.jump));
    // The loop's last pass is the frame in which the model lands. The view answers one frame
    // later, so even that pass must be silent, and the footstep is looked for after the extra
    // frame below.
    bool steppedWhileJumping = false;
    while (c.model->state == BodyState::Jumping)
    {
        Frame();
        steppedWhileJumping = steppedWhileJumping || Played(c.footstep);
    }
    EXPECT_FALSE(steppedWhileJumping) << "the jump animation has no footstep event";
    Frame();
    EXPECT_TRUE(Played(c.footstep)) << "landing";
    EXPECT_EQ("idle", TrackAnimation(c.skeleton, 0));

    // Running: the run's footstep key (at 0.25 s of its 0.5 s loop) plays one.
    c.model->TryMove(1);
    Frame();
    EXPECT_EQ("run", TrackAnimation(c.skeleton, 0));
    // Counting starts one frame into the run and covers one second, which takes in the keys at
    // 0.25 s and 0.75 s but not the one at 1.25 s.
    int steps = 0;
    for (int i = 0; i < 60; ++i)
    {
        c.model->TryMove(1);
        Frame();
        steps += Played(c.footstep) ? 1 : 0;
    }
    EXPECT_EQ(2, steps) << "two loops in one second";
}

TEST_F(CharacterSampleTest, TheEmptyAnimationQueuedAfterAShotTakesTrackOneAfterAPointOneSecondAndFadesItOverHalfASecond)
{
    // Frames of 1/16 s, which the clock and the float times hold exactly.
    const double frame = 1.0 / 16;
    Character c = MakeCharacter();
    Frames(4, frame);
    c.model->TryShoot();
    // No frame has passed since the request, so the shot reaches the view and its sound within the
    // TryShoot call.
    EXPECT_TRUE(Played(c.gun));
    TrackEntry* shot = c.skeleton->get_AnimationState()->GetCurrent(1);
    ASSERT_NE(nullptr, shot);
    EXPECT_EQ("shoot", TrackAnimation(c.skeleton, 1));
    Frame(frame);
    EXPECT_EQ("shoot", TrackAnimation(c.skeleton, 1)) << "0.0625 s";
    Frame(frame);
    TrackEntry* fade = c.skeleton->get_AnimationState()->GetCurrent(1);
    ASSERT_NE(nullptr, fade);
    EXPECT_EQ("<empty>", TrackAnimation(c.skeleton, 1)) << "0.125 s: past the delay of 0.1 s";
    EXPECT_EQ(shot, fade->get_MixingFrom());
    EXPECT_FLOAT_EQ(0.5f, fade->get_MixDuration());
    EXPECT_FLOAT_EQ(0.025f, fade->get_TrackTime()) << "the time past the delay carries over";
    // The fade already stands at 0.025 s; seven frames add 0.4375 s and stay below 0.5 s. The
    // eighth brings it to 0.525 s, and the track is then cleared rather than left on the empty
    // animation.
    Frames(7, frame);
    EXPECT_EQ(fade, c.skeleton->get_AnimationState()->GetCurrent(1)) << "still fading at 0.4625 s into it";
    Frame(frame);
    EXPECT_EQ("none", TrackAnimation(c.skeleton, 1)) << "faded out after 0.5 s";

    // A new shot before the fade replaces both.
    c.view->PlayShoot();
    // PlayShoot is called on the view, past the model's shooting interval, since the shots are
    // only 0.0625 s apart. That is inside the 0.1 s delay, so the first shot's fade is still
    // queued when the second arrives.
    TrackEntry* first = c.skeleton->get_AnimationState()->GetCurrent(1);
    Frame(frame);
    c.view->PlayShoot();
    TrackEntry* second = c.skeleton->get_AnimationState()->GetCurrent(1);
    EXPECT_NE(first, second);
    EXPECT_EQ(nullptr, second->get_MixingFrom());
    EXPECT_EQ(nullptr, first->get_Next()) << "the old queue went with the old entry";
    ASSERT_NE(nullptr, second->get_Next());
    EXPECT_EQ(0.1f, second->get_Delay());
}

TEST_F(CharacterSampleTest, AMissingSoundIsTheScriptsNullReferenceAndLeavesTheRestOfTheShotUndone)
{
    Character c = MakeCharacter();
    c.view->gunSource = nullptr;
    Frames(10);
    bool raised = false;
    try
    {
        c.view->PlayShoot();
    }
    catch (const Tarvik::ThrownException& e)
    {
        // The cast gives null for any other exception type, so only a null reference sets the
        // flag.
        raised = Tarvik::As<Tarvik::NullReferenceException>(e.Get()) != nullptr;
    }
    EXPECT_TRUE(raised);
    EXPECT_EQ("shoot", TrackAnimation(c.skeleton, 1)) << "the animations before the sound were set";
}
} // namespace
