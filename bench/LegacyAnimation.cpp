// A frame of legacy animation: 500 Animation components, each blending two looping states of weight 0.5 on
// one layer over 10 child transforms (a position and a rotation curve per transform and clip, a key every
// quarter second over 2 s), against a plain loop that evaluates the same curves with AnimationCurve's
// Evaluate at the same wrapped time and writes the weighted, normalised results with the Transform setters.
// Both sides advance 1/60 s per iteration over the same 500 hierarchies, after one untimed step that binds
// the components, and print the same counts (which must agree: the transforms one more step changed among
// them) and a checksum of the local positions they write for the time 1.25 s. The components' side takes
// the job workers as its argument and counts process CPU time beside real time.

#include "bench/JobBench.h"

#include "Modules/Animation/Animation.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationModuleRegistration.h"
#include "Modules/Animation/AnimationState.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr int kComponents = 500;
constexpr int kTransforms = 10;
constexpr float kLength = 2.0f;

struct LegacyWorld
{
    AnimationClip* clips[2] = {};
    std::vector<Animation*> animations;
    std::vector<Transform*> transforms;

    LegacyWorld()
    {
        BringUpObjectModel();
        InitializeAnimationModule();
        SetIsWorldPlaying(true);
        std::mt19937 random(233);
        std::uniform_real_distribution<float> value(-1.0f, 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
            clip->SetName(c == 0 ? "Walk" : "Wave");
            clip->SetLegacy(true);
            clip->SetWrapMode(AnimationState::kWrapLoop);
            for (int t = 0; t < kTransforms; ++t)
            {
                AnimationCurveVec3 position;
                AnimationCurveQuat rotation;
                for (int k = 0; k <= 8; ++k)
                {
                    const float at = kLength * float(k) / 8.0f;
                    position.AddKey(KeyframeVec3(at, Vector3f(value(random), value(random), value(random))));
                    rotation.AddKey(KeyframeQuat(
                        at, Normalize(Quaternionf(value(random), value(random), value(random), 1.0f + value(random)))));
                }
                const std::string path = "C" + std::to_string(t);
                clip->AddPositionCurve(position, path.c_str());
                clip->AddRotationCurve(rotation, path.c_str());
            }
            clip->AwakeFromLoad(kDefaultAwakeFromLoad);
            clips[c] = clip;
        }
        for (int i = 0; i < kComponents; ++i)
        {
            GameObject& root = CreateGameObject("Root", "Transform", static_cast<const char*>(nullptr));
            for (int t = 0; t < kTransforms; ++t)
            {
                GameObject& child =
                    CreateGameObject(("C" + std::to_string(t)).c_str(), "Transform", static_cast<const char*>(nullptr));
                child.GetTransformPtr()->SetParent(root.GetTransformPtr());
                transforms.push_back(child.GetTransformPtr());
            }
            auto* animation = static_cast<Animation*>(
                AddComponent(root, TypeOf<Animation>(), nullptr, static_cast<core::string*>(nullptr)));
            animation->AddClip(clips[0]);
            animation->AddClip(clips[1]);
            for (const char* name : {"Walk", "Wave"})
            {
                AnimationState& state = *animation->GetState(name);
                state.SetEnabled(true, 0.0);
                state.SetWeight(0.5f);
            }
            animations.push_back(animation);
        }
    }

    double Checksum() const
    {
        double sum = 0.0;
        for (Transform* transform : transforms)
        {
            const Vector3f p = transform->GetLocalPosition();
            sum += p.x + p.y + p.z;
        }
        return sum;
    }
};

LegacyWorld& World()
{
    static LegacyWorld world;
    return world;
}

// How many transforms a step to the time changed.
template <class Step> double TransformsChangedBy(LegacyWorld& world, const Step& step)
{
    std::vector<std::pair<Vector3f, Quaternionf>> before;
    for (Transform* t : world.transforms)
        before.emplace_back(t->GetLocalPosition(), t->GetLocalRotation());
    step();
    double changed = 0;
    for (size_t i = 0; i < world.transforms.size(); ++i)
        changed += world.transforms[i]->GetLocalPosition() == before[i].first &&
                           world.transforms[i]->GetLocalRotation() == before[i].second
                       ? 0
                       : 1;
    return changed;
}

void StepComponents(LegacyWorld& world, double time)
{
    for (Animation* animation : world.animations)
        animation->UpdateAnimation(time);
}

void StepPlainLoop(LegacyWorld& world, double time)
{
    const AnimationClip& a = *world.clips[0];
    const AnimationClip& b = *world.clips[1];
    const float wrapped = float(time - kLength * std::floor(time / kLength));
    for (size_t i = 0; i < world.transforms.size(); ++i)
    {
        const size_t t = i % kTransforms;
        const Vector3f position = a.GetPositionCurves()[t].curve.Evaluate(wrapped) * 0.5f +
                                  b.GetPositionCurves()[t].curve.Evaluate(wrapped) * 0.5f;
        const Quaternionf qa = a.GetRotationCurves()[t].curve.Evaluate(wrapped);
        Quaternionf qb = b.GetRotationCurves()[t].curve.Evaluate(wrapped);
        if (Dot(qa, qb) < 0.0f)
            qb = -qb;
        world.transforms[i]->SetLocalPosition(position);
        world.transforms[i]->SetLocalRotation(Normalize(qa * 0.5f + qb * 0.5f));
    }
}

// Advances 1/60 s per iteration; the checksum is taken after one more step at 1.25 s, the same on both sides.
template <void (*Step)(LegacyWorld&, double)> void Frames(benchmark::State& state)
{
    LegacyWorld& world = World();
    Step(world, 0.0);
    double time = 0.0;
    for (auto _ : state)
    {
        time += 1.0 / 60.0;
        Step(world, time);
    }
    jobbench::ShowCounts(state, {{"components", double(world.animations.size())},
                                 {"transforms", double(world.transforms.size())},
                                 {"states", 2},
                                 {"changed", TransformsChangedBy(world, [&] { Step(world, time + 0.5); })}});
    Step(world, 1.25);
    state.counters["checksum"] = world.Checksum();
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void LegacyComponents(benchmark::State& state)
{
    jobbench::UseWorkers(state);
    state.counters["workers"] = double(GetJobQueueThreadCount());
    Frames<&StepComponents>(state);
}

void PlainCurveLoop(benchmark::State& state)
{
    Frames<&StepPlainLoop>(state);
}
} // namespace

BENCHMARK(PlainCurveLoop)->MeasureProcessCPUTime()->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(LegacyComponents)
    ->Apply(jobbench::WorkerCounts)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"PlainCurveLoop", "LegacyComponents"}},
                         .same = {"components", "transforms", "states", "changed", {"checksum", 1e-6}});
