// The self-running demonstrations: the hit reaction's count-down, the run-time loader's refusals, the
// spawners, the keyboard character, the pole run and the action cycle.

#include "game/util/samples/Demonstrations.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "Tests/Support/LogCapture.h"
#include "packages/ui/Core/Text.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

// Drives sample components in a simulated scene: a test builds objects, fills in fields, presses
// keys or advances frames, then reads back animation names, positions, colours or log entries.
// Fields are filled in before the first frame or a direct call of Start, since the components read
// them from there on. Playing turns a track into a comparable name, Tap makes one full key press,
// and LoadDemo and KeepRuntimeAssets cover the making and the ownership of run-time assets. Frames
// without a given length last a sixtieth of a second, so waits are written as frame counts.
class DemonstrationTest : public SampleSceneTest
{
protected:
    // An empty track has no current entry and gives "none". The name is copied by pointer and
    // length, so it need not end in a zero byte.
    static std::string Playing(SkeletonAnimation* skeleton, int32_t track)
    {
        TrackEntry* entry = skeleton->get_AnimationState()->GetCurrent(track);
        return entry == nullptr ? "none" : std::string(entry->animation->name.data(), entry->animation->name.size());
    }
    // Costs two frames: one with the key down and one with it up. The release lets the next Tap
    // count as a new press instead of a key still held.
    void Tap(KeyCode key)
    {
        Key(key, true);
        Frame();
        Key(key, false);
        Frame();
    }
    // Static because the listener that raises it is a plain function without captures. The value
    // outlives a test, so a test sets it to zero before counting.
    static int& Attacks()
    {
        static int s_Attacks = 0;
        return s_Attacks;
    }
    // The run-time assets a loader made are the test's to destroy.
    void KeepRuntimeAssets(RuntimeAssetLoadDemo* demo)
    {
        // Either asset may be null, since a refused load can stop before making it. The materials
        // belong to the atlas asset but are kept one by one, as objects of their own.
        if (demo->runtimeAtlasAsset != nullptr)
        {
            Keep(demo->runtimeAtlasAsset);
            if (auto* materials = demo->runtimeAtlasAsset->get_Materials())
                for (int32_t i = 0; i < materials->Length(); ++i)
                    Keep((*materials)[i]);
        }
        if (demo->runtimeSkeletonDataAsset != nullptr)
            Keep(demo->runtimeSkeletonDataAsset);
    }
    // Returns the loader before any frame has run, so the caller decides when it starts. Without a
    // texture the array is empty, not null, which is the input for the missing page case.
    RuntimeAssetLoadDemo* LoadDemo(const std::string& json, const std::string& atlas, bool withTexture)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Loader"));
        auto* demo = go->AddComponent<RuntimeAssetLoadDemo>();
        demo->skeletonJson = Text("hero", json);
        demo->atlasText = Text("hero.atlas", atlas);
        demo->textures = Tarvik::Array<ZorvaEngine::Texture2D*>::New(withTexture ? 1 : 0);
        if (withTexture)
            (*demo->textures)[0] = HeroPage();
        demo->materialPropertySource = SpriteMaterial(nullptr);
        return demo;
    }
};

// Each hit takes 10 from a health of 100, so the tenth reaches 0. Target and attacker use
// different tracks: hit, idle and death run on track 0, the shot on the attacker's track 1.
TEST_F(DemonstrationTest, TheTenthHitKillsAndHoldsTheDeathPoseAndTheEleventhOnlyFiresTheAttacker)
{
    SkeletonAnimation* target = HeroObject("Target");
    SkeletonAnimation* attacker = HeroObject("Attacker", ZorvaEngine::Vector3(-3, 0, 0));
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Demo"));
    auto* demo = go->AddComponent<HitReactionDemo>();
    demo->target = target;
    demo->attacker = attacker;
    demo->gauge = go->AddComponent<FillGauge>();
    demo->healthText = Tarvik::New<ZorvaEngine::GameObject>(S("Health"))->AddComponent<ZorvaEngine::UI::Text>();
    demo->shootAnimation = Animation("shoot");
    demo->hitAnimation = Animation("hit");
    demo->idleAnimation = Animation("idle");
    demo->deathAnimation = Animation("death");
    demo->onAttack = Tarvik::New<ZorvaEngine::Events::ZorvaEvent>();
    Attacks() = 0;
    // The unary plus turns the lambda into a function pointer, which works because it captures
    // nothing.
    demo->onAttack->AddListener(
        ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(+[] { ++Attacks(); }));

    Tap(KeyCode::Space);
    EXPECT_EQ(90, demo->health);
    EXPECT_EQ("90/100", demo->healthText->get_text()->ToUtf8());
    EXPECT_FLOAT_EQ(0.9f, demo->gauge->fillPercent);
    EXPECT_EQ("hit", Playing(target, 0));
    EXPECT_EQ("shoot", Playing(attacker, 1));
    // Something must be queued behind the shot. The delay on the next line is read from the shot's
    // own entry, not from the queued one.
    ASSERT_NE(nullptr, attacker->get_AnimationState()->GetCurrent(1)->get_Next());
    EXPECT_EQ(2.0f, attacker->get_AnimationState()->GetCurrent(1)->get_Delay());
    // Half a second, long enough for the hit to finish and the queued idle to take over.
    Frames(30);
    EXPECT_EQ("idle", Playing(target, 0)) << "the hit is followed by the idle";
    // Nine more hits: 90 - 9 * 10 = 0. Hits one to nine raise the attack event, which gives the
    // count of 9 below.
    for (int i = 0; i < 9; ++i)
        Tap(KeyCode::Space);
    EXPECT_EQ(0, demo->health);
    EXPECT_FLOAT_EQ(0, demo->gauge->fillPercent);
    EXPECT_EQ(9, Attacks()) << "the killing hit is no attack";
    // The entry itself is kept, so the later comparisons show that the death was neither replaced
    // nor started again, which its name alone could not show.
    TrackEntry* death = target->get_AnimationState()->GetCurrent(0);
    EXPECT_EQ("death", Playing(target, 0));
    // With an infinite track end the track does not drop the entry once the animation is over, so
    // the last pose stays applied.
    EXPECT_TRUE(std::isinf(death->get_TrackEnd()));
    Frames(120);
    EXPECT_EQ(death, target->get_AnimationState()->GetCurrent(0)) << "the death pose holds";
    EXPECT_FLOAT_EQ(90, target->get_Skeleton()->FindBone("body")->rotation);

    // Entries are compared by address, so a new shot is recognised even where the animation name
    // is the same.
    TrackEntry* shot = attacker->get_AnimationState()->GetCurrent(1);
    Tap(KeyCode::Space);
    // Health is not held at zero: the eleventh hit gives 0 - 10 = -10, and the text shows the
    // negative number as it is.
    EXPECT_EQ(-10, demo->health);
    EXPECT_EQ("-10/100", demo->healthText->get_text()->ToUtf8());
    EXPECT_EQ(death, target->get_AnimationState()->GetCurrent(0));
    EXPECT_NE(shot, attacker->get_AnimationState()->GetCurrent(1)) << "the attacker shoots again";
    EXPECT_EQ(9, Attacks());
}

TEST_F(DemonstrationTest, TheSpawnerMakesItsCountOfSkeletonsWithTheAnimationWhenTheDataHasIt)
{
    // With a count of 0 the expected name is not read, since there is no child to ask.
    const struct
    {
        int32_t count;
        const char* animation;
        const char* playing;
    } cases[] = {{0, "run", "none"}, {3, "no such animation", "none"}, {2, "run", "run"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.count);
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Spawner"));
        auto* spawner = go->AddComponent<SkeletonSpawner>();
        spawner->skeletonDataAsset = Hero();
        spawner->count = c.count;
        spawner->startingAnimation = S(c.animation);
        // Eight frames, four seconds in all, give the spawner time to make its children over
        // several frames.
        Frames(8, 0.5);
        ZorvaEngine::Transform* transform = go->get_transform();
        // An assertion rather than an expectation, because the loop below fetches children by
        // index up to this count.
        ASSERT_EQ(c.count, transform->get_childCount());
        for (int32_t i = 0; i < c.count; ++i)
        {
            ZorvaEngine::Transform* child = transform->GetChild(i);
            EXPECT_EQ(std::to_string(i), child->get_gameObject()->get_name()->ToUtf8());
            const ZorvaEngine::Vector3 at = child->get_localPosition();
            // Children lie within 6 units of the spawner in the x-y plane; the small extra allows
            // for rounding.
            EXPECT_LE(std::hypot(at.x, at.y), 6.0f + 1e-4f);
            auto* spawned = child->GetComponent<SkeletonAnimation>();
            ASSERT_NE(nullptr, spawned);
            EXPECT_TRUE(spawned->get_IsValid());
            EXPECT_EQ(c.playing, Playing(spawned, 0));
        }
        // Removes the spawner with its children at once, so the next case starts without them.
        ZorvaEngine::Object::DestroyImmediate(go);
    }
}

TEST_F(DemonstrationTest, TheKeyboardCharacterPrefersAttackThenRightAndBlinksOncePerRebuild)
{
    // A fixed seed makes the random blink wait the same on each run.
    ZorvaEngine::Random::InitState(5);
    SkeletonAnimation* hero = HeroObject("Walker");
    auto* controller = hero->get_gameObject()->AddComponent<KeyboardBlinkController>();
    controller->idleAnimation = S("idle");
    controller->attackAnimation = S("shoot");
    controller->moveAnimation = S("run");
    controller->eyesSlot = S("eyes");
    controller->eyesOpenAttachment = S("eyes");
    controller->blinkAttachment = S("eyes-closed");
    Frame();
    EXPECT_EQ("idle", Playing(hero, 0));

    // Both directions are held together, so the result shows which one wins.
    Key(KeyCode::D, true);
    Key(KeyCode::A, true);
    // One second in four frames at 3 units a second takes x from 0 to 3.
    Frames(4, 0.25);
    EXPECT_NEAR(3.0f, hero->get_transform()->get_localPosition().x, 1e-4f) << "right is tested first";
    EXPECT_EQ(1.0f, hero->get_Skeleton()->scaleX);
    EXPECT_EQ("run", Playing(hero, 0));
    Key(KeyCode::D, false);
    // A is still down, so half a second to the left gives 3 - 0.5 * 3 = 1.5, and the skeleton is
    // mirrored.
    Frames(2, 0.25);
    EXPECT_NEAR(1.5f, hero->get_transform()->get_localPosition().x, 1e-4f);
    EXPECT_EQ(-1.0f, hero->get_Skeleton()->scaleX);
    // A stays held during the attack, so the unchanged x shows that attacking suppresses the
    // movement and not that no key was pressed.
    Key(KeyCode::Mouse0, true);
    TrackEntry* before = hero->get_AnimationState()->GetCurrent(0);
    Frames(2, 0.25);
    EXPECT_NEAR(1.5f, hero->get_transform()->get_localPosition().x, 1e-4f) << "attacking does not move";
    EXPECT_EQ("shoot", Playing(hero, 0));
    EXPECT_NE(before, hero->get_AnimationState()->GetCurrent(0));
    TrackEntry* attack = hero->get_AnimationState()->GetCurrent(0);
    // One more frame with the same keys. Setting the animation again each frame would restart it
    // and hold it near its first pose.
    Frame();
    EXPECT_EQ(attack, hero->get_AnimationState()->GetCurrent(0)) << "the same name is not set again";
    Key(KeyCode::Mouse0, false);
    Key(KeyCode::A, false);

    // No blink before a rebuild; after one, the eyes close within three seconds and open again.
    Slot* eyes = hero->get_Skeleton()->FindSlot("eyes");
    // Three seconds, the longest wait a blink would need, and the eyes are still open at the end.
    Frames(60, 0.05);
    EXPECT_EQ("eyes", std::string(eyes->attachmentName.data(), eyes->attachmentName.size()));
    hero->Initialize(true);
    // Rebuilding replaces the skeleton, so the slot must be looked up again; the old pointer
    // belongs to the one that is gone.
    eyes = hero->get_Skeleton()->FindSlot("eyes");
    int closedFrames = 0;
    // 70 frames of 0.05 s are 3.5 s: up to three for the wait and the rest for the eyes to open
    // again.
    for (int i = 0; i < 70; ++i)
    {
        Frame(0.05);
        // Counts closed frames, not blinks, so one blink may add several.
        closedFrames += eyes->attachment != nullptr && eyes->attachmentName == "eyes-closed" ? 1 : 0;
    }
    EXPECT_GE(closedFrames, 1);
    EXPECT_EQ("eyes", std::string(eyes->attachmentName.data(), eyes->attachmentName.size()));
}

TEST_F(DemonstrationTest, ThePoleRunWithItsStartPastItsEndSnapsToTheEndAndVaultsAtOnce)
{
    SkeletonAnimation* hero = HeroObject("Runner");
    auto* demo = hero->get_gameObject()->AddComponent<PoleRunDemo>();
    demo->skeletonAnimation = hero;
    demo->separator = hero->get_gameObject()->AddComponent<FillGauge>();
    demo->runAnimation = Animation("run");
    demo->poleAnimation = Animation("pole");
    // The frame count only selects the branch: zero means that no run is expected. At 18 units a
    // second a frame of 0.05 s covers the 0.9 of the second case.
    const struct
    {
        float start, end;
        int runFrames;
    } cases[] = {{2, 1, 0}, {0, 0.9f, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.start);
        // Both cases use the same component, and the first leaves its sequence under way. Without
        // the stop, two sequences would move the hero at once.
        demo->StopAllCoroutines();
        demo->startX = c.start;
        demo->endX = c.end;
        // Called directly, so the first step of the sequence can be checked before any frame has
        // passed.
        demo->Start();
        if (c.runFrames == 0)
        {
            EXPECT_EQ(c.end, hero->get_transform()->get_localPosition().x);
            EXPECT_EQ("pole", Playing(hero, 0));
            EXPECT_TRUE(demo->separator->get_enabled());
            EXPECT_FLOAT_EQ(1.5f, hero->get_AnimationState()->get_TimeScale());
            continue;
        }
        EXPECT_EQ("run", Playing(hero, 0));
        EXPECT_FALSE(demo->separator->get_enabled());
        Frame(0.05); // 18 units a second: 0.9 in one frame
        Frame(0.05);
        // An exact comparison: the position must be the end value itself, not a sum of steps that
        // comes close.
        EXPECT_EQ(c.end, hero->get_transform()->get_localPosition().x);
        EXPECT_EQ("pole", Playing(hero, 0));
        // The vault (0.5 s at time scale 1.5) completes, then a second's wait, then the run again.
        Frames(8, 0.05);
        EXPECT_EQ("pole", Playing(hero, 0));
        // Starts at 8 for the frames already spent in the pole animation.
        int poleFrames = 8;
        // The limit of 60 makes a sequence that never returns to the run fail the test instead of
        // hanging it.
        while (Playing(hero, 0) == "pole" && poleFrames < 60)
        {
            Frame(0.05);
            ++poleFrames;
        }
        EXPECT_EQ("run", Playing(hero, 0));
        // The vault and the wait take about 1.33 s, near 27 frames; the accepted range of 18 to 30
        // frames is 0.9 s to 1.5 s.
        EXPECT_GE(poleFrames, 18) << "a third of a second for the vault, then a second's wait";
        EXPECT_LE(poleFrames, 30);
    }
}

// The flash's particles (a looping parent with a child, both emitting) are stopped and emptied at the start and
// played only with the flash; the main module no longer loops.
TEST_F(DemonstrationTest, TheTintFlashStopsAndClearsItsParticlesAndPlaysThemOnlyWithTheFlash)
{
    SkeletonAnimation* hero = HeroObject("Flashing");
    auto* go = hero->get_gameObject();
    auto* particles = go->AddComponent<ZorvaEngine::ParticleSystem>();
    auto* childObject = Tarvik::New<ZorvaEngine::GameObject>(S("Sparks"));
    // The child must hang under the parent's object, since stopping, clearing and playing reach it
    // through the hierarchy.
    childObject->get_transform()->SetParent(go->get_transform());
    auto* child = childObject->AddComponent<ZorvaEngine::ParticleSystem>();
    ::ParticleSystem* systems[2] = {static_cast<::ParticleSystem*>(particles->GetCachedPtr()),
                                    static_cast<::ParticleSystem*>(child->GetCachedPtr())};
    for (::ParticleSystem* system : systems)
    {
        system->SetLooping(true);
        // Particles that live ten seconds cannot run out during the first frame, so an empty
        // system later proves that it was cleared.
        system->GetModules().initial.startLifetime.Reset(MinMaxCurveMode::Scalar, 10.0f);
        system->Play();
        system->EmitCount(3);
        ASSERT_EQ(3u, system->GetParticleCount());
    }
    EXPECT_TRUE(particles->get_main().get_loop());
    // Added once the particles are running, so its start finds something to stop.
    auto* demo = go->AddComponent<TintFlashDemo>();
    demo->skeletonAnimation = hero;
    demo->particles = particles;
    demo->firstAnimation = Animation("shoot");
    demo->secondAnimation = Animation("idle");
    demo->flashColor = ZorvaEngine::Color(0, 0, 1, 1);
    auto* renderer = go->GetComponent<ZorvaEngine::MeshRenderer>();

    Frame();
    for (::ParticleSystem* system : systems)
    {
        EXPECT_FALSE(system->IsPlaying());
        EXPECT_EQ(0u, system->GetParticleCount()) << "cleared, the child's too";
    }
    EXPECT_FALSE(particles->get_main().get_loop());
    EXPECT_TRUE(systems[1]->GetLooping()) << "the main module is the parent's own";

    // A second's wait, the first animation, the flash delay: then the particles play with the flash colour.
    Frames(62);
    EXPECT_EQ("shoot", Playing(hero, 0));
    EXPECT_FALSE(systems[0]->IsPlaying());
    // 97 frames so far after the first, about 1.6 s. The flash was not there at 62 frames and must
    // be by now.
    Frames(35);
    EXPECT_TRUE(systems[0]->IsPlaying());
    EXPECT_TRUE(systems[1]->IsPlaying()) << "played with its children";
    ColorRGBAf colour;
    ASSERT_TRUE(BlockColour(renderer, "_Color", colour));
    EXPECT_EQ(ColorRGBAf(0, 0, 1, 1), colour);
    // Two seconds later the second animation loops and the tint is white again.
    Frames(120);
    EXPECT_EQ("idle", Playing(hero, 0));
    ASSERT_TRUE(BlockColour(renderer, "_Color", colour));
    EXPECT_EQ(ColorRGBAf(1, 1, 1, 1), colour);
    // Leaves no live particles behind for the scene's clean-up.
    for (::ParticleSystem* system : systems)
        system->Stop(::ParticleSystem::kStopEmittingAndClear);
}

TEST_F(DemonstrationTest, TheRunTimeLoaderShowsTheFilesSkeletonAndRefusesBadFilesWithOneError)
{
    const std::string json = ReadHeroFile("json"), atlas = ReadHeroFile("atlas");
    RuntimeAssetLoadDemo* demo = LoadDemo(json, atlas, true);
    Frame();
    // Done before the first assertion: a failed assertion leaves the test at once, and the assets
    // would then have no owner.
    KeepRuntimeAssets(demo);
    ASSERT_NE(nullptr, demo->runtimeSkeletonDataAsset);
    EXPECT_EQ(nullptr, demo->runtimeSkeletonAnimation) << "half a second later";
    // 0.6 s, just past the half second the loader waits before making the skeleton.
    Frames(6, 0.1);
    SkeletonAnimation* made = demo->runtimeSkeletonAnimation;
    ASSERT_NE(nullptr, made);
    EXPECT_EQ("run", Playing(made, 0));
    EXPECT_EQ("base", made->get_Skeleton()->get_Skin()->name);
    EXPECT_EQ(10, made->GetComponent<ZorvaEngine::MeshRenderer>()->get_sortingOrder());
    EXPECT_FLOAT_EQ(-2, made->get_transform()->get_position().y);

    std::string badRegion = json;
    // 15 is the length of the text searched for, quotes included. Should the file no longer
    // contain it, replace throws instead of leaving the data valid unnoticed.
    badRegion.replace(badRegion.find("\"path\": \"green\""), 15, "\"path\": \"grey\"");
    // Each case spoils one input: a region name the atlas lacks, a missing page texture, and an
    // atlas cut off before its green region and given another one.
    const struct
    {
        std::string json, atlas;
        bool texture;
        const char* error;
    } cases[] = {
        {badRegion, atlas, true,
         "Skeleton data asset 'hero_SkeletonData' refused: skeleton: skins[0].gun.gun.path: 'grey' is not a region of "
         "the atlas"},
        {json, atlas, false, "Atlas asset 'hero.atlas_Atlas' refused: pages[0]: no texture for 'hero.png'"},
        {json, atlas.substr(0, atlas.find("green")) + "green\n  xy: 38, 0\n  size: 4, 4\n", true,
         "Atlas asset 'hero.atlas_Atlas' refused: atlas: "},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.error);
        // A capture for each case, so the count of one error starts from nothing.
        LogCapture log;
        RuntimeAssetLoadDemo* refused = LoadDemo(c.json, c.atlas, c.texture);
        // 0.8 s, longer than the loader's wait, so a skeleton made in spite of the refusal would
        // be there by now.
        Frames(8, 0.1);
        KeepRuntimeAssets(refused);
        EXPECT_EQ(nullptr, refused->runtimeSkeletonAnimation);
        ASSERT_EQ(1u, log.Entries().size()) << log.Console();
        // Found at position 0 means that the message begins with the expected text; what follows
        // may differ.
        EXPECT_EQ(0u, log.Entries()[0].message.find(c.error)) << log.Entries()[0].message;
    }
}

TEST_F(DemonstrationTest, TheActionCycleAndTheSecondTrackDemonstrationsPlayTheirSequences)
{
    SkeletonAnimation* hero = HeroObject("Cycler");
    auto* cycle = hero->get_gameObject()->AddComponent<ActionCycleDemo>();
    cycle->loopAnimationA = S("run");
    // The second loop and the idle share a name, so the steps below cannot tell them apart.
    cycle->loopAnimationB = S("idle");
    cycle->idleAnimation = S("idle");
    cycle->turnAnimation = S("turn");
    cycle->actionAnimation = S("shoot");
    cycle->loopDuration = 0.5f;
    // After the first frame a step is 4 * 0.125 = 0.5 s, one loop duration. An eighth is exact in
    // binary, so the summed times do not drift off the boundaries. The steps build on each other
    // and cannot be reordered.
    const struct
    {
        int frames; // of 1/8 s, from the previous line
        const char* playing;
        float scaleX;
    } steps[] = {{1, "idle", 1}, {4, "run", 1}, {4, "shoot", 1}, {4, "idle", 1}, {4, "turn", -1}, {4, "turn", 1},
                 {4, "idle", 1}};
    for (const auto& s : steps)
    {
        SCOPED_TRACE(s.playing);
        Frames(s.frames, 0.125);
        EXPECT_EQ(s.playing, Playing(hero, 0));
        EXPECT_EQ(s.scaleX, hero->get_Skeleton()->scaleX);
    }

    ZorvaEngine::Random::InitState(3);
    SkeletonAnimation* other = HeroObject("Blinker");
    // Both components act on the same skeleton, and the actions of both are looked for on track 1,
    // above the idle on track 0.
    auto* blinker = other->get_gameObject()->AddComponent<RandomBlinkPlayer>();
    blinker->blinkAnimation = Animation("blink");
    auto* alternator = other->get_gameObject()->AddComponent<RandomTrackAlternator>();
    alternator->baseAnimation = Animation("idle");
    alternator->firstAction = Animation("shoot");
    alternator->secondAction = Animation("hit");
    Frame();
    EXPECT_EQ("idle", Playing(other, 0));
    std::vector<std::string> second;
    // Ten seconds in steps of 0.05 s, long enough for each random action to turn up.
    for (int i = 0; i < 200; ++i)
    {
        Frame(0.05);
        const std::string now = Playing(other, 1);
        // Records changes only: none, shoot, shoot, none becomes none, shoot, none. The test for
        // empty comes first because back() needs an element.
        if (second.empty() || second.back() != now)
            second.push_back(now);
    }
    // Only the presence of each action is required, since their order and number depend on the
    // random draws.
    EXPECT_GE(std::count(second.begin(), second.end(), "shoot"), 1);
    EXPECT_GE(std::count(second.begin(), second.end(), "hit"), 1);
    EXPECT_GE(std::count(second.begin(), second.end(), "blink"), 1);
}
} // namespace
