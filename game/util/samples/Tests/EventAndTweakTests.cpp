// Animation events forwarded to engine events and sounds, the logger, and the render tweaks: colours, slot
// tints in property blocks, gradient tints, the material override table and the vertex effects.

#include "game/util/samples/EventsAndTweaks.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "ScriptAPI/Core/Gradient.h"
#include "ScriptAPI/Core/Random.h"
#include "ScriptAPI/Core/ZorvaEvent.h"
#include "Tests/Support/LogCapture.h"

#include <set>
#include <vector>

namespace
{
using namespace samplestest;
using namespace Game::Samples;

// Checks components that react to animation events or alter how a skeleton is drawn. A test puts a
// component on a hero, advances frames or calls one of its methods directly, and then reads the
// result from a counter, the log, the audio source, the renderer's property block or the mesh
// vertices. Frames without a given length last a sixtieth of a second, which is how the frame
// counts relate to event times in the animations. Bindings share one static counter, so a test
// that uses them resets it first.
class EventAndTweakTest : public SampleSceneTest
{
protected:
    static int& Fired()
    {
        static int s_Fired = 0;
        return s_Fired;
    }
    // Ties an event name to a new engine event with a counting listener. Bindings raise the same
    // counter, so a total shows how many events fired but not through which binding.
    EventBinding* Binding(const char* eventName)
    {
        auto* binding = Tarvik::New<EventBinding>();
        binding->eventName = S(eventName);
        binding->handler = Tarvik::New<ZorvaEngine::Events::ZorvaEvent>();
        binding->handler->AddListener(ZorvaEngine::Events::EventCallback::Create<ZorvaEngine::Events::EventCallback>(+[] { ++Fired(); }));
        return binding;
    }
};

TEST_F(EventAndTweakTest, TheBridgeForwardsNamedEventsOnlyAndUnsubscribesWhenDestroyed)
{
    SkeletonAnimation* hero = HeroObject("Bridged");
    hero->get_AnimationState()->SetAnimation(0, S("run"), true);
    auto* bridge = hero->get_gameObject()->AddComponent<SkeletonEventBridge>();
    bridge->events->Add(Binding("footstep"));
    // A name the animation never raises must neither stop the other binding nor count.
    bridge->events->Add(Binding("no such event"));
    Fired() = 0;
    Frames(60);
    EXPECT_EQ(2, Fired()) << "two footsteps of the run in one second; the unknown name never fires";
    bridge->Start(); // a second start subscribes nothing more
    // Half a second of the loop holds one footstep, 2 + 1 = 3. A second subscription would have
    // counted it twice and given 4.
    Frames(30);
    EXPECT_EQ(3, Fired());
    // The animation plays on for another second, with two more footsteps, so a count that stays at
    // 3 shows the handler is gone.
    ZorvaEngine::Object::DestroyImmediate(bridge);
    Frames(60);
    EXPECT_EQ(3, Fired());
}

TEST_F(EventAndTweakTest, TheEventSoundPlaysAtTheBasePitchWithoutSpreadAndWithinItWithOne)
{
    // The range is the base pitch plus and minus the offset: 1.25 - 0.1 = 1.15 and 1.25 + 0.1 =
    // 1.35. With an offset of 0 both ends are the base pitch.
    const struct
    {
        float offset;
        float low, high;
        bool varies;
    } cases[] = {{0, 1.25f, 1.25f, false}, {0.1f, 1.15f, 1.35f, true}};
    ZorvaEngine::Random::InitState(7);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.offset);
        SkeletonAnimation* hero = HeroObject("Sounding");
        hero->get_AnimationState()->SetAnimation(0, S("run"), true);
        auto* player = hero->get_gameObject()->AddComponent<EventSoundPlayer>();
        // The source must be on the object before OnValidate is called, which then has to find it
        // by itself.
        ZorvaEngine::AudioSource* source = Speaker(hero->get_gameObject());
        player->eventName = S("footstep");
        player->OnValidate();
        EXPECT_EQ(source, player->audioSource);
        player->audioClip = source->get_clip();
        player->basePitch = 1.25f;
        player->randomPitchOffset = c.offset;
        // A set keeps different pitches only, so its size tells whether the pitch varied, and its
        // first and last elements are the lowest and the highest.
        std::set<float> pitches;
        for (int i = 0; i < 120; ++i)
        {
            Frame();
            // The pitch is read only on frames that played a sound; on others it would say nothing
            // about an event.
            if (Played(source))
                pitches.insert(source->get_pitch());
        }
        // An empty set has no first or last element, so the test must stop here if nothing played.
        ASSERT_FALSE(pitches.empty());
        EXPECT_GE(*pitches.begin(), c.low);
        EXPECT_LE(*pitches.rbegin(), c.high);
        EXPECT_EQ(c.varies, pitches.size() > 1);
    }
}

TEST_F(EventAndTweakTest, TheLoggerWritesEachEventAndEachTrackEndAndQueuesItsTwoAnimations)
{
    std::string json = ReadHeroFile("json");
    SkeletonAnimation* hero = HeroObject("Logged");
    auto* logger = hero->get_gameObject()->AddComponent<AnimationEventLogger>();
    // Opened before the first frame, so it also catches what the logger writes as it starts.
    LogCapture log;
    Frame();
    TrackEntry* first = hero->get_AnimationState()->GetCurrent(0);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("jump", std::string(first->animation->name.data(), first->animation->name.size()));
    // About 1.5 s in all, so the first animation is current but still in its two seconds of delay.
    Frames(90);
    EXPECT_EQ(0, first->get_TrackTime()) << "it waits two seconds";
    EXPECT_GT(first->get_StartDelay(), 0);
    Frames(60); // 2.5 s: half a second into the jump
    // 151 frames are 2.517 s, which makes the track time 0.517; the tolerance is a little more
    // than one frame.
    EXPECT_NEAR(0.5f, first->get_TrackTime(), 0.02f);
    EXPECT_EQ(0, log.Count("End of track 0"));
    Frames(60); // 3.5 s: the jump ended at 2.6 s, the run plays its footsteps at 0.25 s and 0.75 s
    EXPECT_EQ(1, log.Count("End of track 0")) << "the jump left the track";
    // The run starts at 2.6 s, so its footsteps fall at 2.85 s and 3.35 s. The next would come at
    // 3.85 s, after this check.
    EXPECT_EQ(2, log.Count("0 run: event footstep, 1"));
    // A second track shows that the message begins with the number of the track that raised the
    // event.
    hero->get_AnimationState()->SetAnimation(1, S("shoot"), false);
    Frame();
    EXPECT_EQ(1, log.Count("1 shoot: event shot, 2"));
    // Replaces the run at once, so its end is logged without another frame.
    logger->Replay();
    EXPECT_EQ(2, log.Count("End of track 0")) << "the run was replaced";
}

TEST_F(EventAndTweakTest, ColourSetupTintsTheSkeletonAndNamedSlotsAndSkipsAnAbsentOne)
{
    SkeletonAnimation* hero = HeroObject("Coloured");
    auto* setup = hero->get_gameObject()->AddComponent<SkeletonColorSetup>();
    setup->skeletonColor = ZorvaEngine::Color(0.5f, 0.5f, 0.5f, 1);
    SlotColorSetting body;
    body.slot = S("body");
    body.color = ZorvaEngine::Color(0, 0, 1, 1);
    SlotColorSetting absent;
    absent.slot = S("tail");
    // The absent slot goes first, so the body's colour shows that a missing name does not stop the
    // settings after it.
    setup->slotSettings->Add(absent);
    setup->slotSettings->Add(body);
    setup->ApplySettings();
    EXPECT_FLOAT_EQ(0.5f, hero->get_Skeleton()->color.r);
    Slot* slot = hero->get_Skeleton()->FindSlot("body");
    EXPECT_FLOAT_EQ(0, slot->color.r);
    // The slot keeps its full blue of 1, not 0.5: the skeleton's colour is stored beside the
    // slot's and not multiplied into it here.
    EXPECT_FLOAT_EQ(1, slot->color.b);
}

TEST_F(EventAndTweakTest, TheSlotTintGoesIntoTheBlockEachFrameAndAnAbsentSlotWritesNothing)
{
    const struct
    {
        const char* slot;
        bool written;
    } cases[] = {{"body", true}, {"tail", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.slot);
        SkeletonAnimation* hero = HeroObject("Tinted");
        auto* tint = hero->get_gameObject()->AddComponent<SlotTintToMaterial>();
        tint->slotName = S(c.slot);
        Frame();
        // Changed after the component has already run, so the new value reaches the block only if
        // it is written again each frame.
        hero->get_Skeleton()->FindSlot("body")->color = {0.25f, 0.5f, 0.75f, 1};
        Frame();
        auto* renderer = hero->GetComponent<ZorvaEngine::MeshRenderer>();
        ColorRGBAf colour;
        ASSERT_EQ(c.written, BlockColour(renderer, "_Color", colour));
        if (c.written)
        {
            EXPECT_NEAR(0.5f, colour.g, 1e-3f);
            ColorRGBAf dark;
            // The dark colour is written along with the light one, although the test set only the
            // latter.
            EXPECT_TRUE(BlockColour(renderer, "_Black", dark));
            EXPECT_NEAR(0, dark.r, 1e-3f);
            tint->OnDisable();
            EXPECT_FALSE(BlockColour(renderer, "_Color", colour)) << "the reset removes the overrides";
        }
    }
}

TEST_F(EventAndTweakTest, AGradientTintWithoutAnIntervalPicksAColourEveryFrame)
{
    // Each pick draws from the engine's random generator: its state moves exactly on the frames that pick.
    const struct
    {
        float interval;
        std::vector<bool> picks;
    } cases[] = {{0, {true, true, true, true}}, {0.04f, {true, false, false, true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.interval);
        SkeletonAnimation* hero = HeroObject("Gradient");
        auto* tint = hero->get_gameObject()->AddComponent<RandomGradientTint>();
        tint->changeInterval = c.interval;
        std::vector<bool> picks;
        // With an interval of 0.04 s the first frame picks. The next two bring 0.017 s and 0.033
        // s, still too short, and the third brings 0.05 s, so the fourth frame picks again.
        for (size_t i = 0; i < c.picks.size(); ++i)
        {
            const ZorvaEngine::Random::State before = ZorvaEngine::Random::get_state();
            Frame(1.0 / 60);
            const ZorvaEngine::Random::State after = ZorvaEngine::Random::get_state();
            // The generator's state is four words; a change in any one of them means that a number
            // was drawn.
            picks.push_back(before.s0 != after.s0 || before.s1 != after.s1 || before.s2 != after.s2 ||
                            before.s3 != after.s3);
        }
        EXPECT_EQ(c.picks, picks);
        ColorRGBAf colour;
        EXPECT_TRUE(BlockColour(hero->GetComponent<ZorvaEngine::MeshRenderer>(), "_Color", colour));
        // Needed between cases: a tint still alive would draw from the same generator and show up
        // as picks in the next case.
        ZorvaEngine::Object::DestroyImmediate(hero->get_gameObject());
    }
}

TEST_F(EventAndTweakTest, TheOverrideToggleChangesTheTableOnTheNextFrameAndOnAndOffWithinAFrameChangesNothing)
{
    SkeletonAnimation* hero = HeroObject("Toggled");
    auto* toggle = hero->get_gameObject()->AddComponent<MaterialOverrideToggle>();
    toggle->originalMaterial = m_HeroMaterial;
    toggle->replacementMaterial = SpriteMaterial(SolidTexture(ColorRGBA32(0, 0, 255, 255)));
    // The switch has not been set by the test, so the replacement found below shows that it starts
    // switched on.
    Frame();
    MaterialOverrideTable* table = hero->get_CustomMaterialOverride();
    EXPECT_EQ(toggle->replacementMaterial, table->Resolve(m_HeroMaterial));
    toggle->overrideEnabled = false;
    EXPECT_TRUE(table->ContainsKey(m_HeroMaterial)) << "not before the next frame";
    Frame();
    EXPECT_FALSE(table->ContainsKey(m_HeroMaterial));
    // The component sees the switch only when a frame runs, and by then it is off again, as it was
    // before.
    toggle->overrideEnabled = true;
    toggle->overrideEnabled = false;
    Frame();
    EXPECT_EQ(0, table->get_Count());
}

TEST_F(EventAndTweakTest, TheAxisEffectWithItsDefaultsKeepsXAndYFlattensZAndTogglingNeverStacksHandlers)
{
    SkeletonAnimation* hero = HeroObject("Axes");
    auto* effect = hero->get_gameObject()->AddComponent<VertexAxisTransformEffect>();
    auto* buffers = Tarvik::New<MeshGeneratorBuffers>();
    buffers->vertexBuffer = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();
    buffers->vertexBuffer->Add(ZorvaEngine::Vector3(0.25f, -0.5f, 3));
    buffers->vertexBuffer->Add(ZorvaEngine::Vector3(-1, 2, -4));
    buffers->vertexBuffer->Add(ZorvaEngine::Vector3(7, 7, 7)); // beyond the count: untouched
    // The list may be longer than the count, and only the first two entries are live vertices.
    buffers->vertexCount = 2;
    effect->ProcessVertices(buffers);
    const auto& v = *buffers->vertexBuffer;
    EXPECT_EQ(ZorvaEngine::Vector3(0.25f, -0.5f, 0), v[0]);
    EXPECT_EQ(ZorvaEngine::Vector3(-1, 2, 0), v[1]);
    EXPECT_EQ(ZorvaEngine::Vector3(7, 7, 7), v[2]);

    // Mirrored in x three times over by enabling, disabling and enabling: mirrored once, not three times.
    effect->xAxis = ZorvaEngine::Vector2(-1, 0);
    effect->set_enabled(false);
    effect->set_enabled(true);
    // An extra enable on top of the one before. Two handlers would mirror twice, x to -x and back
    // to x, and the gun would reach 0.7 again.
    effect->OnEnable();
    Frame();
    Tarvik::Array<ZorvaEngine::Vector3>* vertices = hero->get_Mesh()->get_vertices();
    // Starts well below any x in the mesh, so the first vertex replaces it.
    float maxX = -10;
    for (int32_t i = 0; i < vertices->Length(); ++i)
        maxX = std::max(maxX, (*vertices)[i].x);
    // Mirrored, the gun covers -0.7 to -0.4.
    EXPECT_NEAR(0.3f, maxX, 1e-4f) << "the gun (0.4 to 0.7) went left; the body's right edge is the rightmost";
    effect->set_enabled(false);
    Frame();
    // Fetched again after the frame, since the earlier array describes the mirrored mesh.
    vertices = hero->get_Mesh()->get_vertices();
    maxX = -10;
    for (int32_t i = 0; i < vertices->Length(); ++i)
        maxX = std::max(maxX, (*vertices)[i].x);
    EXPECT_NEAR(0.7f, maxX, 1e-4f) << "disabled, the effect is gone";
}

TEST_F(EventAndTweakTest, TheJitterMovesEachVertexWithinItsMagnitudeInXAndYOnly)
{
    SkeletonAnimation* hero = HeroObject("Jitter");
    auto* effect = hero->get_gameObject()->AddComponent<VertexJitterEffect>();
    effect->jitterMagnitude = 0.1f;
    auto* buffers = Tarvik::New<MeshGeneratorBuffers>();
    buffers->vertexBuffer = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();
    // Vertices start at the same point, so a difference afterwards comes from the jitter alone.
    for (int i = 0; i < 50; ++i)
        buffers->vertexBuffer->Add(ZorvaEngine::Vector3(1, 1, 2));
    buffers->vertexCount = 50;
    effect->ProcessVertices(buffers);
    bool moved = false;
    for (int32_t i = 0; i < 50; ++i)
    {
        const ZorvaEngine::Vector3 p = (*buffers->vertexBuffer)[i];
        // The limit is a circle: the offset's length, not x and y separately, must stay within the
        // magnitude.
        EXPECT_LE(std::hypot(p.x - 1, p.y - 1), 0.1f + 1e-6f);
        EXPECT_EQ(2, p.z);
        moved = moved || p.x != 1;
    }
    EXPECT_TRUE(moved);
    effect->set_enabled(false);
    // Taken after the first pass, so it already holds a displaced position; the disabled effect
    // must leave exactly that in place.
    const ZorvaEngine::Vector3 before = (*buffers->vertexBuffer)[0];
    effect->ProcessVertices(buffers);
    EXPECT_EQ(before, (*buffers->vertexBuffer)[0]) << "a disabled effect does nothing";
}
} // namespace
