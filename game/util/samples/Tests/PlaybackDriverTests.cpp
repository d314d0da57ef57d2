// The playback drivers: fixed steps with their cap and catch-up, mesh rebuilds, several skeletons as one
// character, the pose scrubber and the tester panel's key bindings.

#include "game/util/samples/PlaybackDrivers.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "packages/ui/Core/Text.h"

#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

// Runs the playback components on real hero skeletons for frames of chosen length and checks what
// reached the animation state, the pose or the mesh. The fixture builds a hero whose own updates
// are replaced by a fixed-step driver, and counts its mesh rebuilds through a vertex callback.
// That counter is shared by all such heroes, so a test zeroes it before the frame it measures and
// destroys one hero before making the next. The remaining tests build their own objects, run a
// frame so that the components start up, and then compare track entries by pointer or value.
class PlaybackDriverTest : public SampleSceneTest
{
protected:
    // A hero driven by a fixed-step updater added before it, so that the driver runs first in every frame.
    struct Driven
    {
        SkeletonAnimation* hero;
        FixedStepSkeletonUpdater* driver;
    };
    Driven DrivenHero()
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Stepped"));
        go->AddComponent<ZorvaEngine::MeshFilter>();
        go->AddComponent<ZorvaEngine::MeshRenderer>();
        auto* driver = go->AddComponent<FixedStepSkeletonUpdater>();
        auto* hero = go->AddComponent<SkeletonAnimation>();
        hero->skeletonDataAsset = Hero();
        hero->Initialize(false);
        // Track 0 needs an entry from the start, because TrackTime() reads the current one without
        // a null check.
        hero->get_AnimationState()->SetAnimation(0, S("turn"), true);
        // Called by hand to make the driver pick up the skeleton component beside it, which the
        // next line confirms.
        driver->OnValidate();
        EXPECT_EQ(hero, driver->skeletonAnimation);
        // The callback is a plain function without captures, so it has to reach its counter
        // through a static method.
        hero->add_OnPostProcessVertices(
            SkeletonAnimation::VertexHandler::Create(+[](MeshGeneratorBuffers*) { ++Rebuilds(); }));
        return {hero, driver};
    }
    static int& Rebuilds()
    {
        static int s_Rebuilds = 0;
        return s_Rebuilds;
    }
    static float TrackTime(SkeletonAnimation* hero) { return hero->get_AnimationState()->GetCurrent(0)->get_TrackTime(); }
};

TEST_F(PlaybackDriverTest, FixedStepsAdvanceOnlyWholeStepsAndTheMeshOnlyWhenTheyDoUnlessToldOtherwise)
{
    // Quarter-second steps at 16 display frames a second: three frames of nothing, then one step.
    const struct
    {
        bool frameskipMeshUpdate;
        std::vector<int> rebuilds;
    } cases[] = {{true, {1, 0, 0, 1, 0}}, {false, {1, 1, 1, 1, 1}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.frameskipMeshUpdate);
        Driven d = DrivenHero();
        // Both 0.25 and the 1/16 s frame are exact in binary, and four frames add up to exactly
        // one step, so the advances can be compared without a tolerance.
        d.driver->frameDeltaTime = 0.25f;
        d.driver->frameskipMeshUpdate = c.frameskipMeshUpdate;
        std::vector<float> advances;
        std::vector<int> rebuilds;
        for (int i = 0; i < 5; ++i)
        {
            const float before = TrackTime(d.hero);
            // Zeroed for each frame, so the list holds rebuilds per frame and not a running total.
            // The first frame builds the mesh even though no step has passed.
            Rebuilds() = 0;
            Frame(1.0 / 16);
            advances.push_back(TrackTime(d.hero) - before);
            rebuilds.push_back(Rebuilds());
        }
        EXPECT_EQ((std::vector<float>{0, 0, 0, 0.25f, 0}), advances);
        EXPECT_EQ(c.rebuilds, rebuilds);
        EXPECT_FALSE(d.hero->get_enabled()) << "only the driver advances the skeleton";
        // A hero left alive would go on adding its rebuilds to the shared counter during the next
        // case.
        ZorvaEngine::Object::DestroyImmediate(d.hero->get_gameObject());
    }
}

TEST_F(PlaybackDriverTest, ALongFrameAdvancesFiveStepsAndTakesAllFiveOutOfTheAccumulator)
{
    Driven d = DrivenHero();
    Frame(0.01); // start-up
    // Throws away the 0.01 s of the start-up frame, so that the sums below start from zero.
    d.driver->accumulatedTime = 0;
    const float before = TrackTime(d.hero);
    Frame(0.5);
    // The driver keeps its default step of 1/15 s. The 0.5 s frame holds 7.5 of them, but the cap
    // lets 5 through: 0.333 s is played and 0.167 s stays in the accumulator.
    const float step = 1.0f / 15.0f;
    EXPECT_NEAR(5 * step, TrackTime(d.hero) - before, 1e-5f);
    EXPECT_NEAR(0.5f - 5 * step, d.driver->accumulatedTime, 1e-5f);
    // The rest is caught up in the next frames, never more than the cap at once.
    const float second = TrackTime(d.hero);
    // The 0.167 s left over and this frame's 0.017 s make 0.183 s, which holds two whole steps of
    // 0.067 s and leaves 0.05 s.
    Frame(1.0 / 60);
    EXPECT_NEAR(2 * step, TrackTime(d.hero) - second, 1e-5f);
    EXPECT_NEAR(0.5f - 5 * step + 1.0f / 60 - 2 * step, d.driver->accumulatedTime, 1e-5f);

    // The validation hook mends impossible settings.
    d.driver->frameDeltaTime = 0;
    // A step of 0 would take nothing out of the accumulator; validation turns it into 1/60 s and
    // raises the negative cap to 1.
    d.driver->maxFrameSkip = -3;
    d.driver->OnValidate();
    EXPECT_FLOAT_EQ(1.0f / 60.0f, d.driver->frameDeltaTime);
    EXPECT_EQ(1, d.driver->maxFrameSkip);
}

TEST_F(PlaybackDriverTest, SeveralSkeletonsPlayAsOneTheLaterOneWinsSharedNamesAndAnUnknownNamePlaysNothing)
{
    // A second hero whose pole animation is called "vault"; both have "run".
    std::string json = ReadHeroFile("json");
    // The 6 characters are the name with both its quotes. If the name were not in the file,
    // replace would throw instead of leaving the two heroes alike.
    json.replace(json.find("\"pole\""), 6, "\"vault\"");
    auto* second = ZorvaEngine::ScriptableObject::CreateInstance<SkeletonDataAsset>();
    Keep(second);
    second->skeletonJSON = Text("second.json", json);
    second->atlasText = Text("second.atlas", ReadHeroFile("atlas"));
    second->materials = Hero()->materials;
    second->scale = 0.01f;

    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Multi"));
    auto* multi = go->AddComponent<MultiSkeletonAnimation>();
    multi->skeletonDataAssets->Add(Hero());
    multi->skeletonDataAssets->Add(second);
    // Only the first asset has this animation, so starting with it shows that the search goes on
    // past the later asset.
    multi->initialAnimation = S("pole");
    multi->initialFlipX = true;
    // The skeletons are made during this frame, as children of the object, and the flip and the
    // first animation are applied to them.
    Frame();
    ASSERT_EQ(2, multi->skeletonAnimations->Count());
    SkeletonAnimation* first = (*multi->skeletonAnimations)[0];
    SkeletonAnimation* other = (*multi->skeletonAnimations)[1];
    EXPECT_EQ(go->get_transform(), first->get_transform()->get_parent());
    EXPECT_EQ(-1.0f, other->get_Skeleton()->scaleX);
    EXPECT_EQ(first, multi->currentSkeletonAnimation) << "only the first has the pole";
    EXPECT_TRUE(first->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(other->get_gameObject()->get_activeSelf());

    EXPECT_NE(nullptr, multi->PlayAnimation(S("run"), true));
    EXPECT_EQ(other, multi->currentSkeletonAnimation) << "the later asset's run";
    EXPECT_FALSE(first->get_gameObject()->get_activeSelf());
    EXPECT_EQ(nullptr, multi->PlayAnimation(S("fly"), true));
    EXPECT_EQ(other, multi->currentSkeletonAnimation) << "the active skeleton stays";
    EXPECT_TRUE(other->get_gameObject()->get_activeSelf());
    // The cast picks the overload that takes an animation; a bare nullptr would fit the one that
    // takes a name just as well.
    EXPECT_EQ(nullptr, multi->PlayAnimation(static_cast<Zorva::Kits::Skeletons::Animation*>(nullptr), true));

    // The argument asks not to overwrite, so the existing skeletons must stay, which comparing the
    // pointer shows.
    multi->Initialize(false);
    EXPECT_EQ(other, (*multi->skeletonAnimations)[1]) << "made once unless overwritten";
    multi->SetEmptyAnimation(0.25f);
    EXPECT_FLOAT_EQ(0.25f, multi->GetCurrent()->get_MixDuration());
    multi->ClearAnimation();
    EXPECT_EQ(nullptr, multi->GetCurrent());
}

TEST_F(PlaybackDriverTest, TheScrubberPosesTheAnimationAtItsTimeFromTheSetupPose)
{
    SkeletonAnimation* hero = HeroObject("Scrubbed");
    // The hero's own component is switched off so that it can't pose the skeleton over the
    // scrubber's result.
    hero->set_enabled(false);
    auto* scrubber = hero->get_gameObject()->AddComponent<AnimationPoseScrubber>();
    scrubber->animation = Animation("death");
    scrubber->time = 0.25f;
    Frame();
    EXPECT_EQ(hero, scrubber->skeletonRenderer);
    Bone* body = hero->get_Skeleton()->FindBone("body");
    EXPECT_FLOAT_EQ(45, body->rotation);
    scrubber->time = 2; // held at the end
    Frame();
    // Posing starts again from the setup pose in each frame; turning on from the last pose would
    // give 45 + 90 = 135.
    EXPECT_FLOAT_EQ(90, body->rotation);
    // The skeleton's clock follows the two frames of 1/60 s, not the scrubbed time of 2.
    EXPECT_NEAR(2.0f / 60, hero->get_Skeleton()->time, 1e-6f);
}

TEST_F(PlaybackDriverTest, TheTesterPanelPlaysTheFirstControlOfEachTrackWhoseKeyWentDown)
{
    SkeletonAnimation* hero = HeroObject("Tested");
    auto* panel = hero->get_gameObject()->AddComponent<AnimationTesterPanel>();
    panel->skeletonAnimation = hero;
    panel->useOverrideDefaultMix = true;
    panel->defaultMix = 0.3f;
    auto control = [](const char* name, KeyCode key, bool custom = false, float mix = 0)
    {
        AnimationControl c;
        // A null name stands for the empty animation, which fades the track out.
        c.animationName = name != nullptr ? S(name) : nullptr;
        c.loop = true;
        c.key = key;
        c.useCustomMixDuration = custom;
        c.mixDuration = mix;
        return c;
    };
    auto* track0 = Tarvik::New<TesterTrack>();
    track0->animationControls->Add(control("run", KeyCode::Alpha1));
    // Shares its key with the control before it on the same track, to show that the first match
    // wins.
    track0->animationControls->Add(control("death", KeyCode::Alpha1));
    // Its own mix of 0.4 differs from the panel's default of 0.3, so the check at the end can tell
    // which was used.
    track0->animationControls->Add(control(nullptr, KeyCode::Alpha2, true, 0.4f));
    auto* track1 = Tarvik::New<TesterTrack>();
    track1->animationControls->Add(control("blink", KeyCode::Alpha1));
    panel->tracks->Add(track0);
    panel->tracks->Add(track1);
    auto* texts = Tarvik::New<ZorvaEngine::GameObject>(S("Texts"));
    panel->controlsText = texts->AddComponent<ZorvaEngine::UI::Text>();
    Frame();
    EXPECT_FLOAT_EQ(0.3f, hero->get_AnimationState()->get_DefaultMix());
    EXPECT_EQ("Controls:\nTrack 0\nAlpha1 - run\nAlpha1 - death\nAlpha2 - (SetEmptyAnimation)\n\nTrack 1\nAlpha1 - blink\n",
              panel->controlsText->get_text()->ToUtf8());

    Key(KeyCode::Alpha1, true);
    Frame();
    TrackEntry* body = hero->get_AnimationState()->GetCurrent(0);
    ASSERT_NE(nullptr, body);
    EXPECT_EQ("run", std::string(body->animation->name.data(), body->animation->name.size())) << "not the second";
    EXPECT_FLOAT_EQ(0.5f, body->get_AttachmentThreshold());
    ASSERT_NE(nullptr, hero->get_AnimationState()->GetCurrent(1)) << "the same key on another track plays too";
    Key(KeyCode::Alpha1, false);
    Frame();
    // Playing again would have put a new entry on the track, so finding the same pointer is proof
    // enough.
    EXPECT_EQ(body, hero->get_AnimationState()->GetCurrent(0)) << "held keys do not play again";

    Key(KeyCode::Alpha2, true);
    Frame();
    TrackEntry* empty = hero->get_AnimationState()->GetCurrent(0);
    EXPECT_EQ("<empty>", std::string(empty->animation->name.data(), empty->animation->name.size()));
    EXPECT_FLOAT_EQ(0.4f, empty->get_MixDuration());
    // The empty animation doesn't cut the run off: the old entry stays linked as the one being
    // mixed out, over 0.4 s.
    EXPECT_EQ(body, empty->get_MixingFrom());
}
} // namespace
