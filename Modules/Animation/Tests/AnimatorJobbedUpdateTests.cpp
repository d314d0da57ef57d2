// Animators played through the director's two animation rows on job workers end each frame where the same scene
// played without a job system ends, to the bit: hierarchies of their own side by side, an Animator nested in
// another's hierarchy that writes a transform the outer one writes too (one write group), and Animators that
// apply their root motion. Without root motion the root-motion pass ends in its jobs, and without float bindings
// the pose pass's write jobs finish the frame: both end as when they end after the jobs.

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/Director/Tests/AnimatorControllerPlayableTestSupport.h"
#include "Modules/Animation/kestrane/avatar/AvatarEvaluation.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/InjectedClockTime.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace animatorjobbedtest
{
using controllerplayabletest::ClipMotion;
using controllerplayabletest::StateOf;

constexpr int kHeroes = 9;
constexpr int kFrames = 6;
// Frames of 3/64 s: the clips' keys fall between frames.
constexpr int kStepsPerFrame = 3;
constexpr float kLength = 1.0f;
// The director's rows of the two passes.
constexpr int kAnimationBeginRow = 3;
constexpr int kAnimationEndRow = 4;

// Every transform's local position, rotation and scale and its world position, in scene order.
using Pose = std::vector<std::array<float, 13>>;

AnimationCurveVec3 Curve(float variant, Vector3f from, Vector3f to)
{
    AnimationCurveVec3 curve;
    for (int k = 0; k <= 4; ++k)
    {
        const float f = float(k) / 4.0f;
        const float wobble = std::sin(3.0f * f + variant);
        curve.AddKey(KeyframeVec3(kLength * f, from + (to - from) * f + Vector3f(wobble, 0.5f * wobble, 0.0f)));
    }
    return curve;
}

AnimationCurveQuat Turn(float variant, float axisY)
{
    AnimationCurveQuat curve;
    for (int k = 0; k <= 4; ++k)
    {
        const float angle = 0.4f * float(k) + variant;
        curve.AddKey(KeyframeQuat(kLength * float(k) / 4.0f,
                                  Quaternionf(std::sin(angle) * (1.0f - axisY), std::sin(angle) * axisY, 0.0f,
                                              std::cos(angle))));
    }
    return curve;
}

class AnimatorJobbedUpdateTest : public controllerplayabletest::ControllerPlayableTest
{
protected:
    // "Body" moves its root, "Arm", "Arm/Hand" and "Leg"; variants differ in every value.
    AnimationClip* BodyClip(float variant)
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName(("Body" + std::to_string(int(variant * 10))).c_str());
        clip->AddPositionCurve(Curve(variant, Vector3f(0, 0, 0), Vector3f(2, 0, 1)), "");
        clip->AddRotationCurve(Turn(variant, 1.0f), "");
        const char* paths[] = {"Arm", "Arm/Hand", "Leg"};
        for (int i = 0; i < 3; ++i)
        {
            const float v = variant + float(i);
            clip->AddPositionCurve(Curve(v, Vector3f(float(i), 1, 0), Vector3f(float(i), 2, 0.5f)), paths[i]);
            clip->AddRotationCurve(Turn(v, 0.3f * float(i)), paths[i]);
            clip->AddScaleCurve(Curve(v, Vector3f(1, 1, 1), Vector3f(1.5f, 1, 0.5f)), paths[i]);
        }
        return Loop(clip);
    }
    // The nested Animator's: its own root (the outer one's "Arm/Hand") and "Finger".
    AnimationClip* HandClip()
    {
        AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Grip");
        clip->AddPositionCurve(Curve(0.7f, Vector3f(0, 3, 0), Vector3f(1, 3, 1)), "");
        clip->AddRotationCurve(Turn(0.7f, 0.5f), "Finger");
        clip->AddPositionCurve(Curve(1.3f, Vector3f(0, 0.2f, 0), Vector3f(0.1f, 0.4f, 0)), "Finger");
        return Loop(clip);
    }
    AnimationClip* Loop(AnimationClip* clip)
    {
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = kLength;
        settings.loopTime = true;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        return clip;
    }

    Animator& PlayOn(GameObject& gameObject, AnimatorController* controller)
    {
        Animator& animator = AddComponent<Animator>(gameObject);
        animator.SetRuntimeAnimatorController(controller);
        animator.Prepare();
        return animator;
    }

    enum class Heroes
    {
        // Nested Animators on heroes 2 and 6, root motion applied on heroes 1 and 5.
        kMixed,
        // Every hero on a hierarchy of its own, none applying root motion.
        kPlain,
        // As plain, with one more hero last that applies root motion and keeps its leg active by a curve.
        kPlainAndOneMoving,
        // As plain, with one more hero last whose hand has an Animator of its own: two writers of one hierarchy.
        kPlainAndOneNested,
        // As plain, the Animators added last hero first, after every hero's objects were made.
        kPlainPlayedBackwards,
    };

    // The scene, the same on every call, played kFrames frames through the director's rows; its pose after each
    // frame; with marks, per frame and hero, the place of its hierarchy in the change queue after each row and
    // its controller's update stage. The scene is gone when this returns.
    std::vector<Pose> Play(Heroes kind = Heroes::kMixed, std::vector<std::vector<int32_t>>* marks = nullptr)
    {
        if (m_Controllers.empty())
        {
            for (float variant : {0.0f, 0.4f, 0.9f})
                NewController({StateOf("Body", ClipMotion(0))}, {}, {BodyClip(variant)});
            NewController({StateOf("Grip", ClipMotion(0))}, {}, {HandClip()});
            AnimationClip* keepsLeg = BodyClip(1.3f);
            keepsLeg->AddFloatCurve(animationplayabletest::StraightFloat(kLength, 1, 1), "Leg", TypeOf<GameObject>(),
                                    "m_IsActive");
            NewController({StateOf("Body", ClipMotion(0))}, {}, {keepsLeg});
        }
        // Each play starts as a scene load: the reset's first frame is a frame of delta 0.
        InjectedClockTime clock;
        TimeManager& time = *clock.Install();
        std::vector<GameObject*> roots;
        std::vector<Animator*> animators;
        std::vector<Transform*> transforms;
        const bool mixed = kind == Heroes::kMixed;
        const bool oneMore = kind == Heroes::kPlainAndOneMoving || kind == Heroes::kPlainAndOneNested;
        const int heroes = kHeroes + (oneMore ? 1 : 0);
        for (int h = 0; h < heroes; ++h)
        {
            GameObject& hero = NewGameObject(("Hero" + std::to_string(h)).c_str());
            hero.GetTransformPtr()->SetLocalPosition(Vector3f(3.0f * float(h), 0, 0));
            GameObject& arm = NewGameObject("Arm");
            SetParent(arm, &hero);
            GameObject& hand = NewGameObject("Hand");
            SetParent(hand, &arm);
            GameObject& finger = NewGameObject("Finger");
            SetParent(finger, &hand);
            GameObject& leg = NewGameObject("Leg");
            SetParent(leg, &hero);
            const bool moving = kind == Heroes::kPlainAndOneMoving && h == kHeroes;
            if (kind != Heroes::kPlainPlayedBackwards)
            {
                Animator& animator = PlayOn(hero, m_Controllers[moving ? 4 : size_t(h) % 3]);
                animators.push_back(&animator);
                if ((mixed && h % 4 == 1) || moving)
                    animator.SetApplyRootMotion(true);
            }
            // A hand of its own on heroes 2 and 6: the outer clip writes "Arm/Hand" as well.
            if ((mixed && IsNested(h)) || (kind == Heroes::kPlainAndOneNested && h == kHeroes))
                PlayOn(hand, m_Controllers[3]);
            roots.push_back(&hero);
            for (GameObject* part : {&hero, &arm, &hand, &finger, &leg})
            {
                transforms.push_back(part->GetTransformPtr());
                if (m_MovesSeen < 0)
                    continue;
                const TransformAccess access = part->GetTransformPtr()->GetTransformAccess();
                TransformChangeDispatch::Get()->SetSystemInterested(*access.hierarchy, access.index, m_MovesSeen, true);
            }
        }
        if (kind == Heroes::kPlainPlayedBackwards)
        {
            animators.resize(roots.size());
            for (size_t h = roots.size(); h-- > 0;)
                animators[h] = &PlayOn(*roots[h], m_Controllers[h % 3]);
        }
        m_RootHierarchies.clear();
        for (GameObject* root : roots)
            m_RootHierarchies.push_back(root->GetTransformPtr()->GetTransformAccess().hierarchy);
        DirectorManager& director = GetDirectorManager();
        std::vector<Pose> poses;
        for (int f = 0; f < kFrames; ++f)
        {
            InjectedClockTime::Advance(kStepsPerFrame);
            time.Update();
            director.SampleTime();
            std::vector<int32_t> frameMarks;
            // The queue is taken after each row, so that each row's places are its own.
            const auto markQueue = [&]()
            {
                if (marks == nullptr)
                    return;
                for (GameObject* root : roots)
                    frameMarks.push_back(root->GetTransformPtr()->GetTransformAccess().hierarchy->changeDispatchIndex);
                dynamic_array<TransformAccess> changed(kMemTempAlloc);
                TransformChangeDispatch::Get()->GetChangedTransforms(m_MovesSeen, changed);
            };
            director.EvaluatePhase(kAnimationBeginRow);
            markQueue();
            director.EvaluatePhase(kAnimationEndRow);
            markQueue();
            Pose pose;
            for (Transform* t : transforms)
            {
                const Vector3f p = t->GetLocalPosition(), s = t->GetLocalScale(), w = t->GetPosition();
                const Quaternionf q = t->GetLocalRotation();
                pose.push_back({p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z, w.x, w.y, w.z});
            }
            poses.push_back(pose);
            if (marks != nullptr)
            {
                for (Animator* animator : animators)
                    for (const AnimatorControllerPlayable* playable : animator->GetControllerPlayables())
                        frameMarks.push_back(int32_t(playable->GetControllerMemory()->m_UpdateStage));
                for (Animator* animator : animators)
                    frameMarks.push_back(int32_t(animator->GetAvatarDataSetForUpdate().memory->m_FirstEvaluation));
                marks->push_back(frameMarks);
            }
        }
        transforms.clear();
        for (GameObject* root : roots)
            DestroyObjectHighLevel(root);
        roots.clear();
        director.ProcessCommands();
        clock.Remove();
        return poses;
    }

    static bool IsNested(int hero) { return hero % 4 == 2; }

    // A system that follows moves, so that moved hierarchies are queued.
    TransformChangeSystemHandle m_MovesSeen = -1;
    // The last play's heroes' hierarchies, for their order only: they are gone with the play.
    std::vector<const void*> m_RootHierarchies;

    // The plays' poses of the first kHeroes heroes.
    static std::vector<Pose> HeroesOf(std::vector<Pose> poses)
    {
        for (Pose& pose : poses)
            pose.resize(size_t(kHeroes) * 5);
        return poses;
    }

    // The first difference of two plays, empty for none: values compared by their bits.
    static std::string FirstDifference(const std::vector<Pose>& expected, const std::vector<Pose>& actual)
    {
        if (expected.size() != actual.size())
            return "frame counts differ";
        for (size_t f = 0; f < expected.size(); ++f)
            for (size_t t = 0; t < expected[f].size() && t < actual[f].size(); ++t)
                for (size_t v = 0; v < expected[f][t].size(); ++v)
                    if (std::memcmp(&expected[f][t][v], &actual[f][t][v], sizeof(float)) != 0)
                        return "frame " + std::to_string(f) + ", hero " + std::to_string(t / 5) + ", part " +
                               std::to_string(t % 5) + ", value " + std::to_string(v) + ": " +
                               std::to_string(expected[f][t][v]) + " serial, " + std::to_string(actual[f][t][v]) +
                               " jobbed";
        return {};
    }
};

TEST_F(AnimatorJobbedUpdateTest, FramesOnJobWorkersEndWhereTheSerialFramesEnd)
{
    ASSERT_FALSE(JobQueueExists()) << "the serial play runs without a job system";
    const std::vector<Pose> serial = Play();
    ASSERT_EQ(size_t(kFrames), serial.size());

    // The scene plays: every animated transform's local values change between the second frame and the last (a
    // finger's only under a nested Animator), and heroes on different clips end apart.
    const Pose& second = serial[1];
    const Pose& last = serial.back();
    for (int h = 0; h < kHeroes; ++h)
        for (int part = 0; part < 5; ++part)
        {
            const size_t t = size_t(h * 5 + part);
            const bool animated = part != 3 || IsNested(h);
            const bool moved = !std::equal(second[t].begin(), second[t].begin() + 10, last[t].begin());
            EXPECT_EQ(animated, moved) << "hero " << h << ", part " << part;
        }
    EXPECT_NE(last[1], last[5 + 1]) << "hero 0's and hero 1's arms play different clips";

    for (int workers : {1, 4})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        GlobalJobQueueScope queue(workers);
        ASSERT_TRUE(JobQueueExists());
        ASSERT_EQ(workers, GetJobQueue()->GetWorkerCount());
        EXPECT_EQ("", FirstDifference(serial, Play()));
    }
    EXPECT_EQ("", FirstDifference(serial, Play())) << "serial again";
}

// The passes' ends in the jobs write each root, queue the hierarchies in the records' order and move the
// controller's stage on, as the ends after the jobs do: the same heroes, with and without one more that applies
// root motion and has a float binding (which keep both ends after the jobs), end every frame alike, their
// hierarchies queued in the same places after each row, their controllers at the same stage.
TEST_F(AnimatorJobbedUpdateTest, APassEndedInItsJobsEndsAsOneEndedAfterThem)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    m_MovesSeen =
        dispatch.RegisterSystem("MovesSeen", TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation));
    ASSERT_LE(0, m_MovesSeen);
    // Marks come in four runs of one per hero (two queue places, the stage, the first evaluation's flag). The
    // last hero's are taken out; the first row's places become ranks among the others' (unqueued stays -1).
    // The second row queues in the order of the hierarchies' addresses, which differ from play to play: only
    // whether each is queued counts there.
    const auto ranked = [](std::vector<std::vector<int32_t>> marks, int heroes)
    {
        for (std::vector<int32_t>& frame : marks)
        {
            for (size_t run = 4; heroes > kHeroes && run-- > 0;)
                frame.erase(frame.begin() + std::ptrdiff_t((run + 1) * size_t(heroes) - 1));
            const std::vector<int32_t> places(frame.begin(), frame.begin() + kHeroes);
            for (size_t h = 0; h < places.size(); ++h)
            {
                if (places[h] >= 0)
                    frame[h] = int32_t(std::count_if(places.begin(), places.end(),
                                                     [&](int32_t p) { return p >= 0 && p < places[h]; }));
                frame[kHeroes + h] = frame[kHeroes + h] >= 0 ? 0 : -1;
            }
        }
        return marks;
    };
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::unique_ptr<GlobalJobQueueScope> queue;
        if (workers != 0)
            queue = std::make_unique<GlobalJobQueueScope>(workers);
        std::vector<std::vector<int32_t>> afterJobs, inJobs;
        const std::vector<Pose> expected = HeroesOf(Play(Heroes::kPlainAndOneMoving, &afterJobs));
        const std::vector<Pose> actual = Play(Heroes::kPlain, &inJobs);
        EXPECT_EQ("", FirstDifference(expected, actual));
        // The roots play: hero 0's moves between the second frame and the last.
        EXPECT_NE(actual[1][0], actual.back()[0]);
        ASSERT_EQ(size_t(kFrames), inJobs.size());
        EXPECT_EQ(ranked(afterJobs, kHeroes + 1), ranked(inJobs, kHeroes));
        for (int h = 0; h < kHeroes; ++h)
        {
            EXPECT_LE(0, inJobs.back()[size_t(h)]) << "hero " << h << " is queued by the first row";
            EXPECT_LE(0, inJobs.back()[size_t(kHeroes + h)]) << "hero " << h << " is queued by the second row";
            EXPECT_EQ(2, inJobs.back()[size_t(2 * kHeroes + h)]) << "hero " << h << "'s stage";
            EXPECT_EQ(0, inJobs.back()[size_t(3 * kHeroes + h)]) << "hero " << h << " past its first evaluation";
        }
    }
    dispatch.UnregisterSystem(m_MovesSeen);
}

// Where every Animator writes a hierarchy of its own, each pose job writes its Animators' poses as it evaluates
// them; two writers of one hierarchy keep every write after every pose. The same heroes end every frame alike
// either way, each hierarchy queued by the second row, each hero past its first evaluation.
TEST_F(AnimatorJobbedUpdateTest, APoseWrittenInItsJobEndsAsOneWrittenAfterEveryPose)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    m_MovesSeen =
        dispatch.RegisterSystem("MovesSeen", TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation));
    ASSERT_LE(0, m_MovesSeen);
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::unique_ptr<GlobalJobQueueScope> queue;
        if (workers != 0)
            queue = std::make_unique<GlobalJobQueueScope>(workers);
        std::vector<std::vector<int32_t>> afterPoses, inJobs;
        const std::vector<Pose> expected = HeroesOf(Play(Heroes::kPlainAndOneNested, &afterPoses));
        const std::vector<Pose> actual = Play(Heroes::kPlain, &inJobs);
        EXPECT_EQ("", FirstDifference(expected, actual));
        // Every animated part moves between the second frame and the last.
        for (size_t t = 0; t < actual.back().size(); ++t)
        {
            if (t % 5 != 3)
            {
                EXPECT_NE(actual[1][t], actual.back()[t]) << "hero " << t / 5 << ", part " << t % 5;
            }
        }
        ASSERT_EQ(size_t(kFrames), inJobs.size());
        ASSERT_EQ(size_t(kFrames), afterPoses.size());
        for (int h = 0; h < kHeroes; ++h)
        {
            EXPECT_LE(0, inJobs.back()[size_t(kHeroes + h)]) << "hero " << h << " is queued by the second row";
            EXPECT_EQ(0, inJobs.back()[size_t(3 * kHeroes + h)]) << "hero " << h << " past its first evaluation";
            EXPECT_LE(0, afterPoses.back()[size_t(kHeroes + 1 + h)]) << "hero " << h << ", written after every pose";
        }
    }
    dispatch.UnregisterSystem(m_MovesSeen);
}
// Poses written in their jobs run in the order the Animators were gathered, and the second row still queues their
// hierarchies in the order of the hierarchies: heroes whose Animators were added last hero first are gathered
// in an order their hierarchies do not follow, and play as the heroes played in order do.
TEST_F(AnimatorJobbedUpdateTest, PosesWrittenInGatheringOrderAreQueuedInHierarchyOrder)
{
    TransformChangeDispatch& dispatch = *TransformChangeDispatch::Get();
    m_MovesSeen =
        dispatch.RegisterSystem("MovesSeen", TransformChangeDispatch::KindBit(TransformChangeDispatch::kTranslation));
    ASSERT_LE(0, m_MovesSeen);
    // The heroes by their places among the given marks, first place first.
    const auto byPlace = [](const std::vector<int32_t>& marks, size_t first)
    {
        std::vector<int> heroes(kHeroes);
        for (int h = 0; h < kHeroes; ++h)
            heroes[size_t(h)] = h;
        std::sort(heroes.begin(), heroes.end(),
                  [&](int a, int b) { return marks[first + size_t(a)] < marks[first + size_t(b)]; });
        return heroes;
    };
    for (int workers : {0, 1, 4})
    {
        SCOPED_TRACE("workers " + std::to_string(workers));
        std::unique_ptr<GlobalJobQueueScope> queue;
        if (workers != 0)
            queue = std::make_unique<GlobalJobQueueScope>(workers);
        const std::vector<Pose> expected = Play(Heroes::kPlain);
        std::vector<std::vector<int32_t>> marks;
        const std::vector<Pose> actual = Play(Heroes::kPlainPlayedBackwards, &marks);
        EXPECT_EQ("", FirstDifference(expected, actual));
        std::vector<int> byHierarchy(kHeroes);
        for (int h = 0; h < kHeroes; ++h)
            byHierarchy[size_t(h)] = h;
        std::sort(byHierarchy.begin(), byHierarchy.end(), [&](int a, int b)
                  { return std::less<const void*>()(m_RootHierarchies[size_t(a)], m_RootHierarchies[size_t(b)]); });
        ASSERT_EQ(size_t(kFrames), marks.size());
        for (int f = 1; f < kFrames; ++f)
        {
            // The first row queues in the gathering's order.
            const std::vector<int> gathered = byPlace(marks[size_t(f)], 0);
            ASSERT_NE(byHierarchy, gathered) << "frame " << f << ": the gathering follows the hierarchies";
            EXPECT_EQ(byHierarchy, byPlace(marks[size_t(f)], kHeroes)) << "frame " << f;
        }
    }
    dispatch.UnregisterSystem(m_MovesSeen);
}
} // namespace animatorjobbedtest
} // namespace
