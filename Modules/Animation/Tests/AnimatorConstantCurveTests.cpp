// A curve that holds one value over its clip lies in the clip's constant part, which the clip playables never
// sample: the Animator still brings that value to what it animates, with and without a transform hierarchy,
// and leaves out the bindings whose value the scene already holds.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/Tests/ChainAvatarTestSupport.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace
{
namespace animatorconstantcurvetest
{
// The path is hashed without its terminating zero. The root's entry in the avatar's chain is
// written as a plain 0 instead of going through this.
uint32_t Hash(const char* text)
{
    return Crc32Compute(text, std::strlen(text));
}

enum class Kind
{
    kPosition,
    kRotation,
    kScale,
    kEuler,
};

// One row of the test's table, filled by position. onRoot comes last and has a default, so the
// rows that hold "Arm" leave it out.
struct Case
{
    const char* label;
    // True when the values go to real transforms, false when they go to the avatar's pose; it
    // picks both how NewHero sets the scene up and where Written reads.
    bool hierarchy;
    Kind kind;
    // x, y, z (degrees for Euler), and w for a rotation.
    float value[4];
    // The scene holds the constant before the Animator binds: its binding is dropped.
    bool sceneHolds;
    // "Arm/Leg" rises along z over the clip too.
    bool withAnimated;
    // The curve holds the Animator's own transform instead of "Arm".
    bool onRoot = false;
};

// The common form of a node's position, rotation and scale, so that a Transform and a pose entry
// can be checked by the same ExpectNear.
struct Local
{
    Vector3f t;
    Quaternionf q;
    Vector3f s;
};

// NewHero builds a hero for one case, Expected computes what its held node should show, and
// Written reads what the Animator produced. The heroes are destroyed case by case, while the
// avatars gather in m_Assets until TearDown.
class AnimatorConstantCurveTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    void TearDown() override
    {
        // The test clears m_Hero after it destroys a hero, so an ID is left here just when a
        // failed ASSERT returned in mid-case. Looking it up again avoids destroying an object that
        // is already gone.
        if (m_Hero != kInstanceIDNone && Object::IDToPointer(m_Hero) != nullptr)
            DestroyObjectHighLevel(Object::IDToPointer(m_Hero));
        // Run after the hero is destroyed and before the avatars are, so that work its destruction
        // left with the director is done while the avatars still exist.
        GetDirectorManager().ProcessCommands();
        for (Object* asset : m_Assets)
            DestroyObjectHighLevel(asset);
        m_Assets.clear();
        controllerplayabletest::ControllerPlayableTest::TearDown();
    }

    // Starts from identity and replaces the one part that the case's kind names. The other two
    // parts stay expected at zero, identity or one, so a held scale that disturbed the position
    // would fail too.
    static Local Expected(const Case& c)
    {
        Local l{Vector3f(0, 0, 0), Quaternionf::identity(), Vector3f(1, 1, 1)};
        const Vector3f v(c.value[0], c.value[1], c.value[2]);
        switch (c.kind)
        {
        case Kind::kPosition:
            l.t = v;
            break;
        case Kind::kScale:
            l.s = v;
            break;
        case Kind::kRotation:
            l.q = Quaternionf(c.value[0], c.value[1], c.value[2], c.value[3]);
            break;
        case Kind::kEuler:
            // The values are in degrees and the conversion takes radians: 30, 60, 45 become about
            // 0.524, 1.047, 0.785. The order must match the one NewClip sets on the curve, or the
            // two rotations would differ.
            l.q = EulerToQuaternion(v * (kPI / 180.0f), kOrderXYZ);
            break;
        }
        return l;
    }

    // A clip of one state that holds the case's value on "Arm" (or the root) for a second.
    AnimationClip* NewClip(const Case& c)
    {
        // An empty path addresses the Animator's own transform.
        const char* path = c.onRoot ? "" : "Arm";
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Hold");
        const Vector3f v(c.value[0], c.value[1], c.value[2]);
        switch (c.kind)
        {
        // Giving the same value for the start and the end is what makes the curve constant; the
        // scale and Euler cases do likewise.
        case Kind::kPosition:
            clip->AddPositionCurve(animationplayabletest::StraightVec3(1, v, v), path);
            break;
        case Kind::kScale:
            clip->AddScaleCurve(animationplayabletest::StraightVec3(1, v, v), path);
            break;
        case Kind::kRotation:
        {
            // The rotation curve is built by hand from two equal keys, at 0 and at 1 second, so
            // that it spans the same second as the other kinds.
            const Quaternionf q(c.value[0], c.value[1], c.value[2], c.value[3]);
            AnimationCurveQuat curve;
            curve.AddKey(KeyframeQuat(0.0f, q));
            curve.AddKey(KeyframeQuat(1.0f, q));
            clip->AddRotationCurve(curve, path);
            break;
        }
        case Kind::kEuler:
        {
            // Not the engine's own order, so that the clip's order must be followed.
            AnimationCurveVec3 curve = animationplayabletest::StraightVec3(1, v, v);
            curve.SetRotationOrder(kOrderXYZ);
            clip->AddEulerCurve(curve, path);
            break;
        }
        }
        // The second curve takes z from 0 to 6 in one second, so at 0.5 seconds "Arm/Leg" should
        // stand at 3. Having it in the clip shows that held and animated bindings work side by
        // side.
        if (c.withAnimated)
            clip->AddPositionCurve(animationplayabletest::StraightVec3(1, Vector3f(0, 0, 0), Vector3f(0, 0, 6)),
                                   "Arm/Leg");
        // The stop time equals the time of the curves' last key, and looping is off. The test's
        // steps of 0.5 and 0.25 seconds add up to 0.75 and so stay inside the clip.
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = 1;
        settings.loopTime = false;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        return clip;
    }

    // "Hero" over "Arm" over "Leg", its Animator playing the clip; without a hierarchy the avatar's chain of the
    // same paths stands for the transforms.
    Animator& NewHero(const Case& c)
    {
        AnimationClip* clip = NewClip(c);
        GameObject& hero = NewGameObject("Hero");
        m_Hero = hero.GetInstanceID();
        GameObject& arm = NewGameObject("Arm");
        SetParent(arm, &hero);
        GameObject& leg = NewGameObject("Leg");
        SetParent(leg, &arm);
        Animator& animator = AddComponent<Animator>(hero);
        const Local held = Expected(c);
        // With transforms, the constant must be in the scene before the controller is set further
        // down, because the binding is compared with what the scene holds. The whole of held is
        // written, but two of its three parts are identity values.
        if (c.hierarchy && c.sceneHolds)
        {
            Transform& t = *arm.GetTransformPtr();
            t.SetLocalPosition(held.t);
            t.SetLocalRotation(held.q);
            t.SetLocalScale(held.s);
        }
        // Index 1 is "Arm" both in the list of hashes and in defaults, so the held value goes to
        // defaults[1]. The defaults stop there and give no entry for "Arm/Leg", the third node.
        if (!c.hierarchy)
        {
            animator.SetHasTransformHierarchy(false);
            std::vector<kestrane::xform> defaults(2);
            if (c.sceneHolds)
            {
                defaults[1].t = kestrane::float3(held.t.x, held.t.y, held.t.z);
                defaults[1].q = kestrane::float4(held.q.x, held.q.y, held.q.z, held.q.w);
                defaults[1].s = kestrane::float3(held.s.x, held.s.y, held.s.z);
            }
            Avatar* avatar = chainavatartest::NewChainAvatar({0, Hash("Arm"), Hash("Arm/Leg")}, defaults, true);
            // Kept until TearDown because the Animator goes on using the avatar after this method
            // returns.
            m_Assets.push_back(avatar);
            animator.SetAvatar(avatar);
        }
        // Set last, once the transforms or the avatar hold their starting values. The one state
        // plays motion 0, and the list passed along holds just this case's clip.
        animator.SetRuntimeAnimatorController(
            NewController({controllerplayabletest::StateOf("Hold", controllerplayabletest::ClipMotion(0))}, {},
                          {clip}));
        return animator;
    }

    // What the Animator wrote for a node: the transform's local values, or the pose without a hierarchy.
    static Local Written(Animator& animator, bool hierarchy, uint32_t node)
    {
        // The node number is a depth: 0 is "Hero", 1 "Arm", 2 "Leg". Taking child 0 at each step
        // is enough because no object here has more than one child.
        if (hierarchy)
        {
            Transform* t = animator.GetGameObject().GetTransformPtr();
            for (uint32_t i = 0; i < node; ++i)
                t = t->GetChild(0);
            return {t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale()};
        }
        // The same numbers index the pose, since the avatar's chain lists root, "Arm" and
        // "Arm/Leg" in that order.
        const kestrane::xform& x = animator.GetAvatarDataSet().output->m_SkeletonPose->m_X[node];
        return {Vector3f(x.t.x, x.t.y, x.t.z), Quaternionf(x.q.x, x.q.y, x.q.z, x.q.w), Vector3f(x.s.x, x.s.y, x.s.z)};
    }

    // Held as an ID and not as a pointer, so that TearDown can ask whether the object still
    // exists.
    InstanceID m_Hero = kInstanceIDNone;
    std::vector<Object*> m_Assets;
};

// Positions and scales are compared part by part, rotations by their dot product, so that the sign
// of the quaternion does not matter.
void ExpectNear(const Local& expected, const Local& actual)
{
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_NEAR(expected.t[i], actual.t[i], 1e-4f) << "position " << i;
        EXPECT_NEAR(expected.s[i], actual.s[i], 1e-4f) << "scale " << i;
    }
    // q and -q are one rotation.
    const float dot = expected.q.x * actual.q.x + expected.q.y * actual.q.y + expected.q.z * actual.q.z +
                      expected.q.w * actual.q.w;
    // For unit quaternions the dot product is the cosine of half the angle between them. The
    // tolerance of 1e-4 therefore lets through a difference of about 1.6 degrees.
    EXPECT_NEAR(1.0f, std::fabs(dot), 1e-4f) << "rotation " << actual.q.x << " " << actual.q.y << " " << actual.q.z
                                             << " " << actual.q.w;
}

TEST_F(AnimatorConstantCurveTest, AHeldCurveReachesWhatItAnimatesUnlessTheSceneHoldsItAlready)
{
    // About 0.7071, the sine and cosine of 45 degrees: (0, 0, half, half) is a unit quaternion
    // that turns 90 degrees about z.
    const float half = std::sqrt(0.5f);
    // Both rows whose constant is already held also animate "Arm/Leg", so a binding is left to
    // play after the held one is dropped.
    const Case cases[] = {
        {"hierarchy, position", true, Kind::kPosition, {0, 4, 0, 0}, false, false},
        {"hierarchy, rotation", true, Kind::kRotation, {0, 0, half, half}, false, false},
        {"hierarchy, scale", true, Kind::kScale, {2, 3, 0.5f, 0}, false, false},
        {"hierarchy, Euler in the clip's order", true, Kind::kEuler, {30, 60, 45, 0}, false, false},
        {"hierarchy, beside an animated curve", true, Kind::kPosition, {0, 4, 0, 0}, false, true},
        {"hierarchy, the scene holds it", true, Kind::kScale, {2, 3, 0.5f, 0}, true, true},
        {"hierarchy, the Animator's own transform", true, Kind::kPosition, {1, 4, 0, 0}, false, true, true},
        {"no hierarchy, position", false, Kind::kPosition, {0, 4, 0, 0}, false, false},
        {"no hierarchy, rotation", false, Kind::kRotation, {0, half, 0, half}, false, false},
        {"no hierarchy, scale", false, Kind::kScale, {2, 3, 0.5f, 0}, false, false},
        {"no hierarchy, Euler in the clip's order", false, Kind::kEuler, {30, 60, 45, 0}, false, false},
        {"no hierarchy, beside an animated curve", false, Kind::kRotation, {0, half, 0, half}, false, true},
        {"no hierarchy, the pose holds it", false, Kind::kPosition, {0, 4, 0, 0}, true, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        Animator& animator = NewHero(c);
        ASSERT_TRUE(animator.Prepare());
        const ControllerDataSet& data = animator.GetControllerDataSet();
        ASSERT_NE(nullptr, data.set);
        ASSERT_NE(nullptr, data.bindings);
        // Without the second curve the set has 0 animated transforms and 1 binding; with it, 1 and
        // 2. The held curve accounts for the extra one in both.
        const uint32_t animated = c.withAnimated ? 1u : 0u;
        ASSERT_EQ(animated, uint32_t(data.set->animatedTransformCount));
        ASSERT_EQ(animated + 1, data.set->transformBindingCount) << "the held curve is a constant binding";
        EXPECT_EQ(c.sceneHolds ? 1 : 0, data.bindings->constantOnly);
        // In the row where the scene holds the scale, 2 bindings in the set leave 1 here, and
        // constantOnly is 1. In the row beside an animated curve both stay, and constantOnly is 0.
        if (c.hierarchy)
        {
            EXPECT_EQ(c.sceneHolds ? animated : animated + 1, data.bindings->transformCount);
        }

        PlayableGraph* graph = animator.GetPrivateGraph().Resolve();
        ASSERT_NE(nullptr, graph);
        graph->Evaluate(0.5, 0, 0);
        const uint32_t node = c.onRoot ? 0 : 1;
        ExpectNear(Expected(c), Written(animator, c.hierarchy, node));
        if (c.withAnimated)
        {
            // Half a second into a rise from 0 to 6 over one second.
            EXPECT_NEAR(3.0f, Written(animator, c.hierarchy, 2).t.z, 1e-4f) << "the animated curve plays on";
        }
        // Held on the next frame too.
        graph->Evaluate(0.25, 0, 0);
        ExpectNear(Expected(c), Written(animator, c.hierarchy, node));
        if (!c.sceneHolds)
        {
            // The defaults keep the scene's identity values, so that restoring them puts the scene back.
            const kestrane::ValueArray& defaults = *data.bindings->values->values;
            // The components looked at are those where the cases' constants differ from identity:
            // a held position has y 4, a held scale has x 2, and the held rotations have w below
            // 1. A constant that leaked into the defaults would show up here.
            for (uint32_t i = 0; i < defaults.m_PositionCount; ++i)
                EXPECT_FLOAT_EQ(0.0f, defaults.m_PositionValues[i].y) << "default position " << i;
            for (uint32_t i = 0; i < defaults.m_QuaternionCount; ++i)
                EXPECT_FLOAT_EQ(1.0f, defaults.m_QuaternionValues[i].w) << "default rotation " << i;
            for (uint32_t i = 0; i < defaults.m_ScaleCount; ++i)
                EXPECT_FLOAT_EQ(1.0f, defaults.m_ScaleValues[i].x) << "default scale " << i;
        }

        // The next case builds its own "Hero", so this one goes first. Clearing m_Hero tells
        // TearDown that nothing is left to destroy, and the commands are processed before another
        // graph is made.
        DestroyObjectHighLevel(&animator.GetGameObject());
        m_Hero = kInstanceIDNone;
        GetDirectorManager().ProcessCommands();
    }
}
} // namespace animatorconstantcurvetest
} // namespace
