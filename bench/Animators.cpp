// 1,000 Animators, each on a hierarchy of 12 transforms, playing a one-layer controller whose clip has
// position, rotation and scale curves on every transform, updated through the director's two animation rows
// (each Animator's graph advances its controller, then the two passes evaluate and write), against a plain loop
// over the same 1,000 hierarchies that evaluates the same authored curves with AnimationCurve::Evaluate at the
// same time and writes them with the Transform local setters. Both sides print the Animators, transforms and
// frames they did, the transforms one more frame after the timing changed, and a checksum of the last frame's
// local positions; each frame moves the clock by 1/64 s and both sides play it. The Animators' side takes the
// job workers as its argument and counts process CPU time beside real time, as the passes run on the workers;
// its first frame, which binds every Animator to its hierarchy, runs before the timing, and so does one of the
// hand loop's. Each side times a fixed number of whole clip loops, so that the checksums meet.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/InjectedClockTime.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"
#include "bench/JobBench.h"

#include <array>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr int kAnimators = 1000;
constexpr int kTransforms = 12;
constexpr float kLength = 2.0f;
// The director's rows of the two passes.
constexpr int kAnimationBeginRow = 3;
constexpr int kAnimationEndRow = 4;
// Timed frames of each side: whole loops of the clip (128 frames of 1/64 s), so that both sides' last frames
// fall at the same clip time whatever they cost; a brief run times one loop.
constexpr int kTimedFrames = 256;
const int kRunFrames = BenchBriefRun() ? kTimedFrames / 2 : kTimedFrames;

struct Curves
{
    std::string path;
    AnimationCurveVec3 position;
    AnimationCurveQuat rotation;
    AnimationCurveVec3 scale;
};

std::vector<Curves> MakeCurves()
{
    std::vector<Curves> all;
    for (int i = 0; i < kTransforms; ++i)
    {
        Curves c;
        c.path = i == 0 ? "" : "b" + std::to_string(i);
        for (int k = 0; k <= 4; ++k)
        {
            const float t = kLength * float(k) / 4.0f;
            c.position.AddKey(KeyframeVec3(t, Vector3f(float(i + k), float(k * k) * 0.1f, float(i - k))));
            const float angle = 0.3f * float(k + i);
            c.rotation.AddKey(KeyframeQuat(t, Quaternionf(0.0f, std::sin(angle), 0.0f, std::cos(angle))));
            c.scale.AddKey(KeyframeVec3(t, Vector3f(1.0f + 0.1f * float(k), 1.0f, 1.0f + 0.05f * float(i))));
        }
        all.push_back(c);
    }
    return all;
}

// A root and its 11 children, named as the curves' paths.
GameObject& MakeHierarchy(int index)
{
    GameObject& root = CreateGameObject(("A" + std::to_string(index)).c_str(), "Transform", nullptr);
    for (int i = 1; i < kTransforms; ++i)
    {
        GameObject& child = CreateGameObject(("b" + std::to_string(i)).c_str(), "Transform", nullptr);
        child.QueryComponent<Transform>()->SetParent(root.QueryComponent<Transform>());
    }
    return root;
}

std::vector<Transform*> TransformsOf(const std::vector<GameObject*>& roots)
{
    std::vector<Transform*> all;
    for (GameObject* root : roots)
    {
        Transform& top = *root->QueryComponent<Transform>();
        all.push_back(&top);
        for (int c = 0; c < top.GetChildrenCount(); ++c)
            all.push_back(top.GetChild(c));
    }
    return all;
}

std::array<float, 10> LocalValues(Transform& t)
{
    const Vector3f p = t.GetLocalPosition(), s = t.GetLocalScale();
    const Quaternionf q = t.GetLocalRotation();
    return {p.x, p.y, p.z, q.x, q.y, q.z, q.w, s.x, s.y, s.z};
}

// How many of the transforms one more frame changed: the work a frame does, the same on both sides.
template <class Frame> double TransformsChangedBy(const std::vector<Transform*>& transforms, const Frame& frame)
{
    std::vector<std::array<float, 10>> before;
    for (Transform* t : transforms)
        before.push_back(LocalValues(*t));
    frame();
    double changed = 0;
    for (size_t i = 0; i < transforms.size(); ++i)
        changed += LocalValues(*transforms[i]) == before[i] ? 0 : 1;
    return changed;
}

double Checksum(const std::vector<GameObject*>& roots)
{
    double sum = 0.0;
    for (GameObject* root : roots)
    {
        Transform& transform = *root->QueryComponent<Transform>();
        sum += double(transform.GetLocalPosition().x);
        for (int c = 0; c < transform.GetChildrenCount(); ++c)
            sum += double(transform.GetChild(c)->GetLocalPosition().x);
    }
    return sum;
}

struct Scene
{
    Scene()
    {
        enginetest::StartEngine();
        clock.Install();
        // The clock's reset has the director play its next frame with delta 0. Taken here, so that no side's
        // first frame depends on which run comes first.
        GetDirectorManager().SampleTime();
        curves = MakeCurves();
        clip = CreateObjectFromCode<AnimationClip>();
        clip->SetName("Sway");
        for (const Curves& c : curves)
        {
            clip->AddPositionCurve(c.position, c.path.c_str());
            clip->AddRotationCurve(c.rotation, c.path.c_str());
            clip->AddScaleCurve(c.scale, c.path.c_str());
        }
        AnimationClipSettings settings = clip->GetSettings();
        settings.stopTime = kLength;
        settings.loopTime = true;
        clip->SetSettings(settings);
        clip->EnsureMuscleClip();

        controllerwriter::ControllerDescription description;
        controllerwriter::LayerDescription layer;
        layer.name = "Base";
        controllerwriter::StateDescription sway;
        sway.name = "Sway";
        sway.motion.kind = controllerwriter::MotionDescription::kClip;
        sway.motion.clip = 0;
        layer.states = {sway};
        description.layers = {layer};
        controller = CreateObjectFromCode<AnimatorController>();
        std::map<uint32_t, core::string> names;
        kestrane::ControllerConstant* constant =
            controllerwriter::WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
        RuntimeAnimatorController::AnimationClipVector clips(kMemAnimation);
        clips.push_back(PPtr<AnimationClip>(clip));
        controller->SetControllerData(constant, 4096, clips, names);
        controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    }

    // One frame of the clock, as the player loop takes it.
    static void Tick(TimeManager& time)
    {
        InjectedClockTime::Advance(1);
        time.Update();
    }

    InjectedClockTime clock;
    std::vector<Curves> curves;
    AnimationClip* clip = nullptr;
    AnimatorController* controller = nullptr;
};

Scene& GetScene()
{
    static Scene scene;
    return scene;
}

void BM_AnimatorsThroughTheDirectorRows(benchmark::State& state)
{
    Scene& scene = GetScene();
    jobbench::UseWorkers(state);
    TimeManager& time = GetTimeManager();
    std::vector<GameObject*> roots;
    for (int i = 0; i < kAnimators; ++i)
    {
        GameObject& root = MakeHierarchy(i);
        Animator* animator = static_cast<Animator*>(AddComponent(root, TypeOf<Animator>(), nullptr, nullptr));
        animator->SetRuntimeAnimatorController(scene.controller);
        animator->Prepare();
        roots.push_back(&root);
    }
    DirectorManager& director = GetDirectorManager();
    const auto frame = [&]()
    {
        Scene::Tick(time);
        director.SampleTime();
        director.EvaluatePhase(kAnimationBeginRow);
        director.EvaluatePhase(kAnimationEndRow);
    };
    frame();
    int64_t frames = 0;
    for (auto _ : state)
    {
        frame();
        ++frames;
    }
    state.counters["frames"] = double(frames);
    state.counters["workers"] = double(GetJobQueueThreadCount());
    const std::vector<Transform*> transforms = TransformsOf(roots);
    jobbench::ShowCounts(state, {{"animators", double(roots.size())},
                                 {"transforms", double(transforms.size())},
                                 {"changed", TransformsChangedBy(transforms, frame)}});
    state.counters["checksum"] = Checksum(roots);
    state.SetItemsProcessed(frames);
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root);
    director.ProcessCommands();
}
BENCHMARK(BM_AnimatorsThroughTheDirectorRows)
    ->Apply(jobbench::WorkerCounts)
    ->Iterations(kRunFrames)
    ->MeasureProcessCPUTime()
    ->UseRealTime();

// The same curves by hand: each transform's three curves evaluated at the frame's time and set.
void BM_CurvesEvaluatedAndSetByHand(benchmark::State& state)
{
    Scene& scene = GetScene();
    TimeManager& time = GetTimeManager();
    std::vector<GameObject*> roots;
    for (int i = 0; i < kAnimators; ++i)
        roots.push_back(&MakeHierarchy(i));
    const std::vector<Transform*> transforms = TransformsOf(roots);
    double played = 0.0;
    const auto frame = [&]()
    {
        Scene::Tick(time);
        played += double(time.GetDeltaTime());
        const float at = float(std::fmod(played, double(kLength)));
        for (size_t t = 0; t < transforms.size(); ++t)
        {
            const Curves& c = scene.curves[t % kTransforms];
            Transform& transform = *transforms[t];
            transform.SetLocalPosition(c.position.Evaluate(at));
            transform.SetLocalRotation(c.rotation.Evaluate(at));
            transform.SetLocalScale(c.scale.Evaluate(at));
        }
        Keep(transforms[0]->GetLocalPosition().x);
    };
    // As the Animators' binding frame: a played frame before the timing, so both sides end at the same time.
    frame();
    int64_t frames = 0;
    for (auto _ : state)
    {
        frame();
        ++frames;
    }
    state.counters["frames"] = double(frames);
    jobbench::ShowCounts(state, {{"animators", double(roots.size())},
                                 {"transforms", double(transforms.size())},
                                 {"changed", TransformsChangedBy(transforms, frame)}});
    state.counters["checksum"] = Checksum(roots);
    state.SetItemsProcessed(frames);
    for (GameObject* root : roots)
        DestroyObjectHighLevel(root);
}
BENCHMARK(BM_CurvesEvaluatedAndSetByHand)->Iterations(kRunFrames)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_CurvesEvaluatedAndSetByHand", "BM_AnimatorsThroughTheDirectorRows"}},
                         .same = {"animators", "transforms", "changed", {"checksum", 1e-6}});
