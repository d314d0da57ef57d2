// The legacy clip player: its states by clip name, the default clip played when the game object wakes, the
// frame update that advances the state by its wrap mode and writes the clip's transform curves, the stops,
// plays by layer and mode, blending by layer groups, additive states, the queue, and reference curves that swap
// a sprite renderer's sprite and material at their keys.

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationState.h"
#include "Modules/Animation/Tests/LegacyAnimationTestSupport.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace
{
// Tests build clips with ScaleClip or HoldClip, put them on a window with Player, and step the
// player by UpdateAnimation with absolute times written as an offset from m_Start. The result is
// read back from the child "Panel", so most checks cover the whole way from state weights through
// bound curves to the transform. Clips and root objects are listed for destruction at the end, and
// a test that destroys one itself has to take it off the list.
class LegacyAnimationTest : public legacyanimationsupport::LegacyAnimationFixture
{
protected:
    // A legacy clip scaling the path from 0 at time 0 to `to` at `length`, with the wrap mode.
    AnimationClip* ScaleClip(const char* name, const char* path, float length, float to, int32_t wrapMode = 0,
                             bool legacy = true)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        // Listed at once so the clip is cleaned up even if the test stops early.
        m_Clips.push_back(clip);
        clip->SetName(name);
        clip->SetLegacy(legacy);
        clip->SetWrapMode(wrapMode);
        AnimationCurveVec3 curve;
        curve.AddKey(KeyframeVec3(0.0f, Vector3f(0, 0, 0)));
        curve.AddKey(KeyframeVec3(length, Vector3f(to, to, to)));
        clip->AddScaleCurve(curve, path);
        // Comes after the curve is added, because waking the clip is what makes its contents known
        // to the states. The rebinding test relies on the same step after changing a clip.
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // An active root with a child "Panel" and the player on the root, the clips attached, the first the default.
    Animation& Player(std::initializer_list<AnimationClip*> clips)
    {
        GameObject& root = NewGameObject("Window");
        GameObject& panel = NewGameObject("Panel");
        // The panel hangs below the root before any clip is played, so the relative path "Panel"
        // can be found when the curves are bound.
        SetParent(panel, &root);
        // Only the root is listed; the panel is its child and goes with it.
        m_Objects.push_back(&root);
        Animation& animation = AddComponent<Animation>(root);
        for (AnimationClip* clip : clips)
            animation.AddClip(clip);
        // The list must not be empty, as its first element is read without a check. The default
        // clip is set after the component was added, so nothing has started to play when this
        // returns.
        animation.SetClip(*clips.begin());
        return animation;
    }
    // A legacy clip holding the panel's position x at `x` for `length` seconds.
    AnimationClip* HoldClip(const char* name, float x, float length = 1.0f, int32_t wrapMode = 0)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        clip->SetName(name);
        clip->SetLegacy(true);
        clip->SetWrapMode(wrapMode);
        AnimationCurveVec3 curve;
        // Two equal keys: the value is the same at any time, while the distance between them gives
        // the clip the length that wrapping and queueing work with.
        curve.AddKey(KeyframeVec3(0.0f, Vector3f(x, 0, 0)));
        curve.AddKey(KeyframeVec3(length, Vector3f(x, 0, 0)));
        clip->AddPositionCurve(curve, "Panel");
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    }
    // Looks the panel up on each call, so it also works after reparenting. The panel must exist,
    // because the result is followed without a check.
    static float PanelX(Animation& animation)
    {
        return Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false)
            ->GetLocalPosition()
            .x;
    }
    static Vector3f PanelScale(Animation& animation)
    {
        return Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false)
            ->GetLocalScale();
    }
    // Deactivated and activated again: the component wakes as the window's content does when shown.
    static void Reactivate(Animation& animation)
    {
        // Switching the object off first matters: it is already active, and only a change from
        // inactive to active makes the component wake and play its default clip.
        animation.GetGameObject().SetActive(false);
        animation.GetGameObject().SetActive(true);
    }
};

// The unmarked clip still counts as a clip, giving three clips but two states, and the indices of
// the states close up over it. Names are compared whole, so neither "OpenBig" nor "Open " is taken
// for "Open".
TEST_F(LegacyAnimationTest, EachLegacyClipHasAStateOfItsNameAndAClipNotMarkedLegacyNone)
{
    AnimationClip* open = ScaleClip("Open", "Panel", 1.0f, 1.0f);
    AnimationClip* big = ScaleClip("OpenBig", "Panel", 1.0f, 2.0f);
    AnimationClip* raw = ScaleClip("Raw", "Panel", 1.0f, 1.0f, 0, false);
    // Capturing starts before the clips are attached, so the complaint about "Raw" is caught
    // wherever in the set-up it is made.
    LogCapture log;
    Animation& animation = Player({open, raw, big});
    EXPECT_EQ(3, animation.GetClipCount());
    EXPECT_EQ(2, animation.GetStateCount());
    ASSERT_NE(nullptr, animation.GetState("OpenBig"));
    EXPECT_EQ(big, animation.GetState("OpenBig")->GetClip());
    EXPECT_EQ(nullptr, animation.GetState("Raw"));
    EXPECT_EQ(nullptr, animation.GetState("Open "));
    EXPECT_EQ(1,
              log.Count("The AnimationClip 'Raw' used by the Animation component 'Window' must be marked as Legacy."));
    EXPECT_EQ(open, animation.GetStateAtIndex(0)->GetClip());
    // There are two states, so index 2 is one past the last and gives null.
    EXPECT_EQ(nullptr, animation.GetStateAtIndex(2));

    // The default clip is a state's clip: the other state's clip plays on the next wake.
    animation.SetClip(animation.GetState("OpenBig")->GetClip());
    // Setting the default clip does not start it; the change takes effect with this wake.
    Reactivate(animation);
    EXPECT_TRUE(animation.GetState("OpenBig")->IsEnabled());
    EXPECT_FALSE(animation.GetState("Open")->IsEnabled());
    animation.UpdateAnimation(m_Start + 0.5);
    EXPECT_FLOAT_EQ(1.0f, PanelScale(animation).x) << "half way to 2";
}

// Each time is taken against a 0.5 s clip. Looping at 0.75 wraps to 0.25 and ping-pong comes back
// to 0.25, and either way the scale is 0.5. The default mode ends like playing once, although a
// bare AnimationState in that mode leaves its time unwrapped.
TEST_F(LegacyAnimationTest, AWakePlaysTheDefaultClipWhichTheFrameUpdateAdvancesByItsWrapMode)
{
    struct Case
    {
        int32_t wrapMode;
        double at;
        float scale;
        bool playing;
    };
    // Scale 0 to 1 over 0.5 s; the key slopes are flat, so the curve passes 0.5 at the middle.
    const Case cases[] = {
        {AnimationState::kWrapOnce, 0.25, 0.5f, true},
        {AnimationState::kWrapOnce, 0.5, 1.0f, true},  // at the end, not past it
        {AnimationState::kWrapOnce, 0.7, 1.0f, false}, // past the end: the end pose, then stopped
        {AnimationState::kWrapDefault, 0.7, 1.0f, false},
        {AnimationState::kWrapLoop, 0.75, 0.5f, true},
        {AnimationState::kWrapPingPong, 0.75, 0.5f, true},
        {AnimationState::kWrapClampForever, 3.0, 1.0f, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.wrapMode << " at " << c.at);
        // A new window for each case, so no state, time or pose is carried over from the case
        // before.
        Animation& animation = Player({ScaleClip("Open", "Panel", 0.5f, 1.0f, c.wrapMode)});
        Reactivate(animation);
        ASSERT_TRUE(animation.IsPlaying());
        animation.UpdateAnimation(m_Start + c.at);
        // In the update that stops the state the end pose is still written: at 0.7 the scale is 1
        // and not a value from the rewound start.
        EXPECT_NEAR(c.scale, PanelScale(animation).x, 1e-5);
        EXPECT_EQ(c.playing, animation.IsPlaying());
    }
}

TEST_F(LegacyAnimationTest, TheManagersFrameUpdateDrivesOnlyActivePlayersAndADeactivationStops)
{
    Animation& animation = Player({ScaleClip("Open", "Panel", 0.5f, 1.0f, AnimationState::kWrapClampForever)});
    // Without this the wake below would start the clip itself, and the explicit play would show
    // nothing.
    animation.SetPlayAutomatically(false);
    Reactivate(animation);
    EXPECT_FALSE(animation.IsPlaying()) << "no automatic play";
    ASSERT_TRUE(animation.PlayDefaultAnimation(Animation::kPlayAllLayers));
    // Taken from the player loop's own table, so the test runs the registered frame step rather
    // than calling UpdateAnimation on the component.
    PlayerLoopFunction update = GetPlayerLoopCallbacks().systems[kPlayerLoop_PreLateUpdate_LegacyAnimationUpdate];
    ASSERT_NE(nullptr, update);
    update();
    // An untouched panel has a scale of 1, so reading 0, the first key's value, shows that the
    // player was really sampled.
    EXPECT_FLOAT_EQ(0.0f, PanelScale(animation).x) << "the game time has not moved";

    animation.GetGameObject().SetActive(false);
    EXPECT_FALSE(animation.IsPlaying());
    EXPECT_EQ(0.0, animation.GetState("Open")->GetTime()) << "rewound";
    // With no default clip there is nothing to start, and the call says so by returning false.
    animation.SetClip(nullptr);
    EXPECT_FALSE(animation.PlayDefaultAnimation(0));
}

// A play with mode 0 stops only the states on the target's own layer, so c on layer 1 survives
// until kPlayAllLayers is used. The second half sets weights by hand to show how layers share the
// result.
TEST_F(LegacyAnimationTest, APlayStopsTheTargetsLayerOrEveryLayerAndLayerGroupsShareTheWeight)
{
    Animation& animation = Player({HoldClip("A", 10), HoldClip("B", 20), HoldClip("C", 100)});
    AnimationState& a = *animation.GetState("A");
    AnimationState& b = *animation.GetState("B");
    AnimationState& c = *animation.GetState("C");
    c.SetLayer(1);
    animation.PlayState(c, 0);
    animation.PlayState(a, 0);
    EXPECT_TRUE(a.IsEnabled());
    EXPECT_TRUE(c.IsEnabled()) << "another layer keeps playing";
    animation.PlayState(b, 0);
    EXPECT_FALSE(a.IsEnabled()) << "the same layer stops";
    EXPECT_EQ(0.0f, a.GetWeight());
    EXPECT_TRUE(c.IsEnabled());
    animation.PlayState(a, Animation::kPlayAllLayers);
    EXPECT_FALSE(b.IsEnabled());
    EXPECT_FALSE(c.IsEnabled());

    struct Case
    {
        float lowerWeight, higherWeight, x;
    };
    // Higher layers are served first and leave the rest to the lower ones. In the first case c
    // takes 0.3, and the remaining 0.7 is split evenly: 3.5 + 7 + 30 = 40.5. In the last case the
    // lower weights add up to only 0.5, yet the result is the plain average 15 and not 7.5.
    const Case cases[] = {
        // 0.3 of the result to the higher layer, 0.35 to each lower state.
        {0.5f, 0.3f, 0.35f * 10 + 0.35f * 20 + 0.3f * 100},
        // A higher layer summing to 1 hides the lower ones.
        {0.5f, 1.0f, 100.0f},
        {0.25f, 0.0f, 15.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << k.lowerWeight << " under " << k.higherWeight);
        // The play on all layers above left b and c stopped, so the three are switched on
        // directly. Going through PlayState would stop others on the same layer.
        for (AnimationState* state : {&a, &b, &c})
            state->SetEnabled(true, m_Start);
        a.SetWeight(k.lowerWeight);
        b.SetWeight(k.lowerWeight);
        c.SetWeight(k.higherWeight);
        // The same time in each case: the clips hold constant values, so only the weights make a
        // difference.
        animation.UpdateAnimation(m_Start);
        EXPECT_NEAR(k.x, PanelX(animation), 1e-3);
    }
}

// The states sampled change from frame to frame, with curves on different transforms and of different kinds:
// each frame blends exactly the enabled states' curves, and a curve no enabled state has keeps its last value.
TEST_F(LegacyAnimationTest, EachFrameBlendsTheCurvesOfTheStatesEnabledThen)
{
    // Constant keys: a position x and a scale on Panel, or a position x on Other.
    auto hold = [this](const char* name, const char* path, float x, float scale)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        m_Clips.push_back(clip);
        clip->SetName(name);
        clip->SetLegacy(true);
        AnimationCurveVec3 position, scales;
        for (float t : {0.0f, 1.0f})
        {
            position.AddKey(KeyframeVec3(t, Vector3f(x, 0, 0)));
            scales.AddKey(KeyframeVec3(t, Vector3f(scale, scale, scale)));
        }
        clip->AddPositionCurve(position, path);
        // A scale of 0 stands for no scale curve at all. This is how A and C leave the panel's
        // scale alone.
        if (scale != 0.0f)
            clip->AddScaleCurve(scales, path);
        clip->AwakeFromLoad(kDefaultAwakeFromLoad);
        return clip;
    };
    Animation& animation = Player({hold("A", "Panel", 10, 0), hold("B", "Panel", 20, 3), hold("C", "Other", 50, 0)});
    GameObject& other = NewGameObject("Other");
    // Attached after the clips but before the first update, so the path "Other" can be found once
    // the curves are bound.
    SetParent(other, &animation.GetGameObject());
    Transform& panel =
        *Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false);
    Transform& otherTransform = *other.GetTransformPtr();

    struct Case
    {
        float a, b, c; // weights; 0 leaves the state disabled
        float panelX, panelScale, otherX;
    };
    // The rows run in order on one player, and later rows lean on earlier ones: scale 3 stays
    // after B was last enabled, and in the row with only C the panel keeps x = 10 from the row
    // before. Reordering them changes the expected values.
    const Case cases[] = {
        {1.0f, 0.0f, 0.0f, 10.0f, 1.0f, 0.0f},
        // B's scale is B's alone, whatever its weight.
        {0.5f, 0.5f, 0.0f, 15.0f, 3.0f, 0.0f},
        {0.0f, 1.0f, 0.0f, 20.0f, 3.0f, 0.0f},
        {0.25f, 0.75f, 0.0f, 17.5f, 3.0f, 0.0f},
        // Without B the scale keeps its last value.
        {1.0f, 0.0f, 0.0f, 10.0f, 3.0f, 0.0f},
        {0.0f, 0.0f, 1.0f, 10.0f, 3.0f, 50.0f},
        {0.5f, 0.0f, 0.5f, 10.0f, 3.0f, 50.0f},
        {0.5f, 0.5f, 0.5f, 15.0f, 3.0f, 50.0f},
    };
    for (const Case& k : cases)
    {
        SCOPED_TRACE(testing::Message() << "weights " << k.a << ", " << k.b << ", " << k.c);
        const std::pair<const char*, float> states[] = {{"A", k.a}, {"B", k.b}, {"C", k.c}};
        for (const auto& [name, weight] : states)
        {
            AnimationState& state = *animation.GetState(name);
            // State and weight are set directly, because PlayState would stop the other states of
            // the layer. With weights of 0.25 and 0.75 the position is 2.5 + 15 = 17.5, while the
            // scale stays 3 because only states that have a curve share in it.
            state.SetEnabled(weight > 0.0f, m_Start);
            state.SetWeight(weight);
        }
        animation.UpdateAnimation(m_Start);
        EXPECT_NEAR(k.panelX, panel.GetLocalPosition().x, 1e-4);
        EXPECT_NEAR(k.panelScale, panel.GetLocalScale().y, 1e-4);
        EXPECT_NEAR(k.otherX, otherTransform.GetLocalPosition().x, 1e-4);
    }
}

// The lift goes from 5 to 7, so its change from the first key is 2. At weight 0.5 it adds 1 to the
// base's 10, giving 11. Adding the curve's value itself would give 13.5.
TEST_F(LegacyAnimationTest, AnAdditiveStateAddsItsChangeFromTheFirstKeyOnTop)
{
    AnimationClip* lift = CreateObjectFromCode<AnimationClip>();
    m_Clips.push_back(lift);
    lift->SetName("Lift");
    lift->SetLegacy(true);
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0.0f, Vector3f(5, 0, 0)));
    curve.AddKey(KeyframeVec3(1.0f, Vector3f(7, 0, 0)));
    lift->AddPositionCurve(curve, "Panel");
    lift->AwakeFromLoad(kDefaultAwakeFromLoad);
    Animation& animation = Player({HoldClip("Base", 10), lift});
    AnimationState& additive = *animation.GetState("Lift");
    additive.SetBlendMode(AnimationState::kAdditive);
    // On its own layer, so that playing it does not stop the base state.
    additive.SetLayer(1);
    animation.PlayState(*animation.GetState("Base"), 0);
    animation.PlayState(additive, 0);
    // Weight and time are set after the play, so starting the state cannot replace them.
    additive.SetWeight(0.5f);
    additive.SetTime(1.0);
    // No time has passed since the play, so the additive state is sampled at the 1.0 just set,
    // which is its last key.
    animation.UpdateAnimation(m_Start);
    EXPECT_NEAR(10.0f + 0.5f * 2.0f, PanelX(animation), 1e-4);
}

TEST_F(LegacyAnimationTest, PlayByNameQueuesAClonePlaysAtOnceOrLogsAMissingName)
{
    Animation& animation = Player({HoldClip("Walk", 1, 1.0f, AnimationState::kWrapOnce), HoldClip("Jump", 2)});
    {
        LogCapture log;
        // A missing name still returns true. The logged message is the only sign that nothing was
        // played.
        EXPECT_TRUE(animation.Play("Run", 0));
        EXPECT_EQ(1, log.Count("The animation state Run could not be played because it couldn't be found!\nPlease "
                               "attach an animation clip with the name 'Run' or call this function only for existing "
                               "animations."));
    }
    ASSERT_TRUE(animation.Play("Walk", 0));
    EXPECT_TRUE(animation.GetState("Walk")->IsEnabled());

    // Queued behind Walk: starts in the frame in which Walk has no time left, and goes once it stops.
    ASSERT_TRUE(animation.Play("Jump", Animation::kPlayQueued));
    // Queueing adds a copy of the state under a derived name, which makes three states. The
    // original "Jump" is not started and remains available for other plays.
    AnimationState* clone = animation.GetState("Jump - Queued Clone");
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ(3, animation.GetStateCount());
    EXPECT_FALSE(clone->IsEnabled());
    // Walk lasts 1 s and has 0.5 s left, so the clone keeps waiting.
    animation.UpdateAnimation(m_Start + 0.5);
    EXPECT_FALSE(clone->IsEnabled());
    EXPECT_FLOAT_EQ(1.0f, PanelX(animation));
    // Walk has no time left at exactly 1.0. The entry leaves the queue, the clone is enabled, and
    // starting it stops Walk on the same layer.
    animation.UpdateAnimation(m_Start + 1.0);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_EQ(0u, animation.GetQueueLength());
    EXPECT_FALSE(animation.GetState("Walk")->IsEnabled());
    animation.UpdateAnimation(m_Start + 1.1);
    EXPECT_FLOAT_EQ(2.0f, PanelX(animation));
    animation.Stop();
    // The stopped clone is gone after this update, so the pointer held in clone must not be used
    // any more.
    animation.UpdateAnimation(m_Start + 1.2);
    EXPECT_EQ(nullptr, animation.GetState("Jump - Queued Clone")) << "a stopped clone is removed";
    EXPECT_EQ(2, animation.GetStateCount());

    // Nothing playing: a queued state starts at once.
    ASSERT_TRUE(animation.Play("Jump", Animation::kPlayQueued));
    // Even with nothing playing the clone is started by an update, so one is made before the
    // check.
    animation.UpdateAnimation(m_Start + 1.3);
    // Looked up by name again, because this is a new clone and not the one removed above.
    ASSERT_NE(nullptr, animation.GetState("Jump - Queued Clone"));
    EXPECT_TRUE(animation.GetState("Jump - Queued Clone")->IsEnabled());
}

// Walk ends at 2.0 and the fade takes 0.5 s, so the clone has to start at 1.5 for the fade to
// finish together with Walk. At 1.4 it must still be waiting.
TEST_F(LegacyAnimationTest, AQueuedFadeStartsItsLengthBeforeTheLayerEnds)
{
    Animation& animation = Player({HoldClip("Walk", 1, 2.0f, AnimationState::kWrapOnce), HoldClip("Jump", 2)});
    animation.PlayState(*animation.GetState("Walk"), 0);
    AnimationState* clone = animation.QueueState(*animation.GetState("Jump"), Animation::kCompleteOthers, 0, 0.5f);
    ASSERT_NE(nullptr, clone);
    animation.UpdateAnimation(m_Start + 1.4);
    EXPECT_FALSE(clone->IsEnabled());
    animation.UpdateAnimation(m_Start + 1.5);
    EXPECT_TRUE(clone->IsEnabled());
    EXPECT_TRUE(clone->IsFading());
    EXPECT_TRUE(animation.GetState("Walk")->IsFading()) << "fading out over the same 0.5 s";
    animation.UpdateAnimation(m_Start + 1.75);
    EXPECT_NEAR(0.5f, clone->GetWeight(), 1e-4);
    // Halfway through the fade both weights are 0.5, so the position is 0.5 * 1 + 0.5 * 2 = 1.5.
    EXPECT_NEAR(1.5f, PanelX(animation), 1e-3);
}

// Bindings are shared between clips by target and property, and they are built again in the update
// after a clip has changed or gone. The count of bound curves makes this visible: one, then two,
// then one.
TEST_F(LegacyAnimationTest, AChangedClipRebindsItsStatesAndADestroyedOneLeavesThemWithout)
{
    AnimationClip* move = HoldClip("Move", 3, 2.0f, AnimationState::kWrapLoop);
    Animation& animation = Player({move, HoldClip("Other", 4)});
    AnimationState& state = *animation.GetState("Move");
    animation.PlayState(state, 0);
    animation.UpdateAnimation(m_Start + 0.1);
    EXPECT_EQ(1u, animation.GetBoundCurves().size()) << "both clips drive the one position";
    EXPECT_FLOAT_EQ(3.0f, PanelX(animation));

    move->ClearCurves();
    AnimationCurveVec3 scale;
    scale.AddKey(KeyframeVec3(0.0f, Vector3f(2, 2, 2)));
    scale.AddKey(KeyframeVec3(4.0f, Vector3f(2, 2, 2)));
    move->AddScaleCurve(scale, "Panel");
    // This is the step that tells the states about the new curves: the clip's range goes from 2 to
    // 4 before any update has run.
    move->AwakeFromLoad(kDefaultAwakeFromLoad);
    EXPECT_FLOAT_EQ(4.0f, state.GetClipStop()) << "the range taken again";
    animation.UpdateAnimation(m_Start + 0.2);
    // The panel's position is now driven by "Other" alone and its scale by "Move", so there are
    // two separate bindings.
    EXPECT_EQ(2u, animation.GetBoundCurves().size());
    EXPECT_FLOAT_EQ(2.0f, PanelScale(animation).x);

    DestroyObjectHighLevel(move);
    // Dropped from the list so the fixture does not destroy it again. Only the pointer's value is
    // compared here, and the dead clip is not touched.
    m_Clips.erase(std::find(m_Clips.begin(), m_Clips.end(), move));
    EXPECT_EQ(nullptr, state.GetClip());
    AnimationState& other = *animation.GetState("Other");
    // On a layer of its own, so that playing it leaves the state without a clip enabled for the
    // check below.
    other.SetLayer(1);
    animation.PlayState(other, 0);
    animation.UpdateAnimation(m_Start + 0.3);
    EXPECT_TRUE(state.IsEnabled()) << "it keeps running on time";
    EXPECT_EQ(1u, animation.GetBoundCurves().size()) << "rebound without the destroyed clip's curves";
    EXPECT_FLOAT_EQ(4.0f, PanelX(animation));
}

// Player and targets may go in either order. First the panel goes while the player still holds a
// binding to it, and then a player goes before the panel it had bound.
TEST_F(LegacyAnimationTest, ADestroyedTargetDropsTheBindingsAndATargetOutlivesItsDestroyedPlayer)
{
    Animation& animation = Player({HoldClip("Move", 3, 2.0f, AnimationState::kWrapLoop)});
    animation.PlayState(*animation.GetState("Move"), 0);
    animation.UpdateAnimation(m_Start + 0.1);
    ASSERT_EQ(1u, animation.GetBoundCurves().size());
    Transform& root = *animation.GetGameObject().GetTransformPtr();
    Transform* panel = Transform::FindRelativeTransformWithPath(root, "Panel", false);
    ASSERT_NE(nullptr, panel);
    EXPECT_EQ(static_cast<Object*>(panel), animation.GetBoundCurves()[0].targetObject);
    DestroyGameObject(panel->GetGameObject());
    // The update after the destruction must not write through the old binding. The path no longer
    // leads anywhere, so whatever bindings remain have no target.
    animation.UpdateAnimation(m_Start + 0.2);
    for (const LegacyBoundCurve& bound : animation.GetBoundCurves())
    {
        EXPECT_EQ(nullptr, bound.targetObject) << "the gone panel left nothing to bind";
        EXPECT_EQ(uint32_t(kUnbound), bound.bindType);
    }

    // A player that goes first leaves its targets nothing to tell it.
    Animation& second = Player({HoldClip("Slide", 5)});
    second.PlayState(*second.GetState("Slide"), 0);
    second.UpdateAnimation(m_Start + 0.1);
    ASSERT_EQ(1u, second.GetBoundCurves().size());
    GameObject& window = second.GetGameObject();
    Transform* kept = Transform::FindRelativeTransformWithPath(*window.GetTransformPtr(), "Panel", false);
    ASSERT_NE(nullptr, kept);
    EXPECT_FLOAT_EQ(5.0f, kept->GetLocalPosition().x);
    DestroyObjectHighLevel(&second);
    // Destroying the former target must not reach back to the player destroyed just before.
    DestroyGameObject(kept->GetGameObject());
    EXPECT_EQ(nullptr, window.QueryComponent<Animation>());
}

// The sampler writes transforms without the public setters, so it has to leave the same marks.
// Four listeners watch the panel and its child: one for a transform's own values, the others for
// translation, rotation and the animation kind. The sample runs once in normal mode and once in
// physics mode.
TEST_F(LegacyAnimationTest, TransformCurvesMarkTheirChangesAsTheLocalSettersDo)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    const uint32_t kT = TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation);
    const uint32_t kR = TransformChangeDispatch::KindBit(TransformChangeDispatch::kRotation);
    const uint32_t kA = TransformChangeDispatch::KindBit(TransformChangeDispatch::kAnimation);
    TransformChangeSystemHandle own = dispatch.RegisterSystem("own", 1u << TransformChangeDispatch::kOwnValue);
    TransformChangeSystemHandle t = dispatch.RegisterSystem("t", kT);
    TransformChangeSystemHandle r = dispatch.RegisterSystem("r", kR);
    TransformChangeSystemHandle a = dispatch.RegisterSystem("a", kA);
    // Returns the transforms marked for one system and takes the marks in doing so. The call that
    // discards the set-up's changes depends on that, and so does reading each system just once
    // after the sample.
    const auto changed = [&dispatch](TransformChangeSystemHandle system)
    {
        dynamic_array<TransformAccess> accesses(kMemTempAlloc);
        dispatch.GetChangedTransforms(system, accesses);
        std::vector<Transform*> out;
        for (const TransformAccess& access : accesses)
            out.push_back(access.hierarchy->mainThreadOnlyTransformPointers[access.index]);
        return out;
    };

    // The panel's position and rotation move; the panel's child only follows.
    AnimationClip* clip = HoldClip("Turn", 3, 2.0f, AnimationState::kWrapLoop);
    AnimationCurveQuat turn;
    // A unit quaternion, 0.36 + 0.64 = 1, with the same value at both keys, so the rotation's y is
    // 0.6 at any time.
    turn.AddKey(KeyframeQuat(0.0f, Quaternionf(0, 0.6f, 0, 0.8f)));
    turn.AddKey(KeyframeQuat(2.0f, Quaternionf(0, 0.6f, 0, 0.8f)));
    clip->AddRotationCurve(turn, "Panel");
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    for (bool physics : {false, true})
    {
        SCOPED_TRACE(physics ? "animating physics" : "in the frame");
        Animation& animation = Player({clip});
        animation.SetAnimatePhysics(physics);
        Transform& panel =
            *Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false);
        GameObject& leaf = NewGameObject("Leaf");
        SetParent(leaf, &panel.GetGameObject());
        for (Transform* transform : {&panel, leaf.GetTransformPtr()})
        {
            // Read after the leaf was parented, since parenting can move a transform into another
            // hierarchy and make an earlier access stale.
            const TransformAccess access = transform->GetTransformAccess();
            for (TransformChangeSystemHandle system : {own, t, r, a})
                dispatch.SetSystemInterested(*access.hierarchy, access.index, system, true);
        }
        // Creating and parenting the objects left marks of their own. They are taken here so that
        // only the sample's marks are seen later.
        for (TransformChangeSystemHandle system : {own, t, r, a})
            changed(system);
        TransformHierarchy& h = *panel.GetTransformAccess().hierarchy;
        // Taken off the queue, so that an index of 0 or more after the sample can only come from
        // the sample.
        dispatch.Dequeue(h);

        animation.PlayState(*animation.GetState("Turn"), 0);
        animation.UpdateAnimation(m_Start + 0.1);
        EXPECT_FLOAT_EQ(3.0f, PanelX(animation));
        EXPECT_FLOAT_EQ(0.6f, panel.GetLocalRotation().y);
        // Before the visits below, which take the block off the queue.
        EXPECT_GE(h.changeDispatchIndex, 0) << "the sample queues the blocks it wrote";
        // The panel alone has changed its own values, but the leaf's world position and rotation
        // move with it, so the translation and rotation systems must report both, parent first.
        const std::vector<Transform*> self{&panel}, both{&panel, leaf.GetTransformPtr()};
        EXPECT_EQ(self, changed(own));
        EXPECT_EQ(both, changed(t));
        EXPECT_EQ(both, changed(r));
        EXPECT_EQ(physics ? both : std::vector<Transform*>(), changed(a)) << "the animation kind in physics mode";
        GameObject* window = &animation.GetGameObject();
        // The window is destroyed within the pass, so it leaves the fixture's list first.
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), window));
        DestroyGameObject(*window);
    }
    // The dispatch is shared beyond this test, so the four systems have to be removed from it at
    // the end.
    for (TransformChangeSystemHandle* system : {&own, &t, &r, &a})
        dispatch.UnregisterSystem(*system);
}

// References cannot be blended, so a curve holds one key's object until the next key is reached.
// Sprite and material sit on the same component and must change in the same update.
TEST_F(LegacyAnimationTest, ReferenceCurvesSwapTheSpriteAndTheMaterialAtTheirKeys)
{
    std::vector<Object*> assets;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    assets.push_back(texture);
    ASSERT_TRUE(texture->InitTexture(4, 4, 4, 0));
    Sprite* sprites[2];
    Material* materials[2];
    for (int i = 0; i < 2; ++i)
    {
        sprites[i] = Sprite::CreateSprite(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 4, 0, Sprite::kMeshFullRect,
                                          Vector4f(0, 0, 0, 0), false);
        ASSERT_NE(nullptr, sprites[i]);
        materials[i] = CreateObjectFromCode<Material>();
        assets.push_back(sprites[i]);
        assets.push_back(materials[i]);
    }
    // The position curve matters only for its length: it makes the clip 1 s long, longer than the
    // last reference key at 0.5. The wrap mode keeps the state playing at 3.0.
    AnimationClip* clip = HoldClip("Swap", 0.0f, 1.0f, AnimationState::kWrapClampForever);
    // Builds a curve of two keys, with the first object from 0 and the second from 0.5.
    const auto keys = [](Object* first, Object* second)
    {
        dynamic_array<PPtrKeyframe> out(kMemTempAlloc);
        out.push_back(PPtrKeyframe{0.0f, PPtr<Object>(first)});
        out.push_back(PPtrKeyframe{0.5f, PPtr<Object>(second)});
        return out;
    };
    clip->AddPPtrCurve(keys(sprites[0], sprites[1]), "Panel", TypeOf<SpriteRenderer>(), "m_Sprite");
    clip->AddPPtrCurve(keys(materials[0], materials[1]), "Panel", TypeOf<SpriteRenderer>(),
                       "m_Materials.Array.data[0]");
    // A curve of a reference the binder has no binding for stays unbound.
    clip->AddPPtrCurve(keys(sprites[1], sprites[0]), "Panel", TypeOf<SpriteRenderer>(), "m_Nothing");
    clip->AwakeFromLoad(kDefaultAwakeFromLoad);
    Animation& animation = Player({clip});
    Transform* panel =
        Transform::FindRelativeTransformWithPath(*animation.GetGameObject().GetTransformPtr(), "Panel", false);
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(panel->GetGameObject());
    // The material curve addresses element 0, so the renderer needs one material slot for it to
    // write to.
    renderer.SetMaterialCount(1);
    Reactivate(animation);
    ASSERT_TRUE(animation.IsPlaying());
    // The change falls exactly on the key: 0.49 still shows the first pair and 0.5 the second. At
    // 3.0 the clip is long over and its last pair stays.
    const struct
    {
        double at;
        int shown;
    } frames[] = {{0.1, 0}, {0.49, 0}, {0.5, 1}, {0.9, 1}, {3.0, 1}};
    for (const auto& frame : frames)
    {
        animation.UpdateAnimation(m_Start + frame.at);
        // The renderer gives back ids and not pointers, so the comparison is by instance id.
        EXPECT_EQ(sprites[frame.shown]->GetInstanceID(), renderer.GetSpriteID()) << "at " << frame.at;
        EXPECT_EQ(materials[frame.shown]->GetInstanceID(), renderer.GetMaterial(0)) << "at " << frame.at;
    }
    // The window goes before the sprites and materials its renderer refers to. Clearing the list
    // afterwards keeps the fixture from destroying it again, and that is enough because this test
    // made only one window.
    DestroyGameObject(animation.GetGameObject());
    m_Objects.clear();
    for (Object* asset : assets)
        DestroyObjectHighLevel(asset);
}
} // namespace
