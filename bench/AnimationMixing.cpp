// A layer mixer of two layers, each a mixer of four clip playables, over 200 bound values (100 positions,
// 100 floats), evaluated with both passes per frame (the motion pass samples, the pose pass writes and blends),
// against the same eight clips sampled and combined by the kestrane functions called directly in the same
// order: per mixer each clip sampled, its values copied, accumulated by weight and finished with the defaults,
// then the second layer blended over the first. Both sides print the clips, values and frames they did and a
// checksum of the final values; the clips, values and checksum must agree. The tree's side takes the job
// workers as its argument (its one tree evaluates on the calling thread, as an Animator's record does) and
// counts process CPU time beside real time.

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Director/AnimationClipPlayable.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/clip/Clip.h"
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/clip/ClipMuscleConstant.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Tests/Support/EngineTestHarness.h"
#include "bench/JobBench.h"

#include <string>
#include <vector>

namespace
{
// Clips are numbered layer by layer on both sides: clip c of layer l is l * kClipsPerLayer + c, so
// 2 layers of 4 use 0 to 7.
constexpr int kLayers = 2;
constexpr int kClipsPerLayer = 4;
constexpr int kPositions = 100;
constexpr int kFloats = 100;
constexpr float kFrame = 1.0f / 60.0f;
// Halfway between the keys at 0.5 and 1.0 seconds, so the checksum covers interpolated values and
// not just stored keys.
constexpr float kReferenceTime = 0.75f;
// The four weights add up to one within a layer. They differ from each other, so giving a clip the
// wrong weight can show in the checksum.
const float kClipWeights[kClipsPerLayer] = {0.4f, 0.3f, 0.2f, 0.1f};
const float kLayerWeights[kLayers] = {1.0f, 0.5f};

// Makes a two-second looping clip whose key values depend on the seed. The curve names do not
// depend on it, so all clips animate the same 200 values and really mix, instead of adding 200 new
// values per clip.
AnimationClip* MakeClip(int seed)
{
    AnimationClip* clip = CreateObjectFromCode<AnimationClip>();
    for (int i = 0; i < kPositions; ++i)
    {
        AnimationCurveVec3 curve;
        // Five keys, at 0, 0.5, 1, 1.5 and 2 seconds; the last one falls on the stop time set
        // below.
        for (int k = 0; k <= 4; ++k)
            curve.AddKey(KeyframeVec3(0.5f * float(k), Vector3f(float(seed + i + k), float(k * k), float(seed - k))));
        clip->AddPositionCurve(curve, ("bone" + std::to_string(i)).c_str());
    }
    for (int i = 0; i < kFloats; ++i)
    {
        AnimationCurve curve;
        // Whole numbers from 0 to 10: seed 1, field 2, key 3 gives 7 + 6 + 15 = 28, and 28 % 11 =
        // 6.
        for (int k = 0; k <= 4; ++k)
            curve.AddKey(Keyframe(0.5f * float(k), float((seed * 7 + i * 3 + k * 5) % 11)));
        clip->AddFloatCurve(curve, "", TypeOf<MonoBehaviour>(), ("field" + std::to_string(i)).c_str());
    }
    // The settings are read, changed and written back, so the fields not named here keep their
    // values. Looping matters because the timed loops move time on without end: from 0.75 seconds
    // the stop is reached after 75 frames.
    AnimationClipSettings settings = clip->GetSettings();
    settings.stopTime = 2.0f;
    settings.loopTime = true;
    clip->SetSettings(settings);
    // Done while the clip is made, because the direct side later dereferences the muscle clip
    // without a check.
    clip->EnsureMuscleClip();
    return clip;
}

// Adds up each position component and each float, 400 terms for 100 positions and 100 floats. The
// sum is kept in double so that adding many floats brings in little rounding of its own.
double Checksum(const kestrane::ValueArray& values)
{
    double sum = 0.0;
    for (uint32_t i = 0; i < values.m_PositionCount; ++i)
        sum += double(values.m_PositionValues[i].x) + double(values.m_PositionValues[i].y) +
               double(values.m_PositionValues[i].z);
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        sum += double(values.m_FloatValues[i]);
    return sum;
}

// The input both benchmarks share. It owns the clips, the bindings made from them and the default
// values; the benchmarks borrow these and free only what they create themselves.
struct Scene
{
    Scene()
    {
        // The engine has to run before the first clip is created, as clips are engine objects.
        enginetest::StartEngine();
        for (int i = 0; i < kLayers * kClipsPerLayer; ++i)
            clips.push_back(MakeClip(i));
        bindings = CreateAnimationSetBindings(clips.data(), clips.size(), allocator);
        const AnimationSet& set = *bindings->animationSet;
        // The defaults are laid out by the set's own value description, so the set must exist
        // first; the evaluation constant is then filled from both.
        defaults = kestrane::CreateValueArray(set.m_DynamicFullValuesConstant, allocator);
        FillEvalConstant(set, defaults, constant);
    }
    ~Scene()
    {
        // Released in reverse order of creation: the clips go last because the set's entries point
        // to them.
        kestrane::DestroyValueArray(defaults, allocator);
        DestroyAnimationSetBindings(bindings, allocator);
        for (AnimationClip* clip : clips)
            DestroyObjectHighLevel(clip);
    }
    uint32_t ValueCount() const { return constant.values->m_Count; }

    kestrane::memory::HeapAllocator allocator{kMemAnimation};
    std::vector<AnimationClip*> clips;
    AnimationSetBindings* bindings = nullptr;
    kestrane::ValueArray* defaults = nullptr;
    EvalConstant constant;
};

Scene& GetScene()
{
    // Built by whichever benchmark asks first and kept for the later ones, so both sides work on
    // the very same clips and the set-up stays outside the timed loops.
    static Scene scene;
    return scene;
}

void BM_PlayableTreeBothPasses(benchmark::State& state)
{
    Scene& scene = GetScene();
    jobbench::UseWorkers(state);
    state.counters["workers"] = double(GetJobQueueThreadCount());
    PlayableGraph* graph = GetDirectorManager().CreateGraph("mixing");
    AnimationLayerMixerPlayable* root = graph->CreatePlayable<AnimationLayerMixerPlayable>();
    // Collects every node for binding, 1 root + 2 mixers + 8 clips = 11; the leaves are listed
    // again on their own because only they carry a time to set.
    std::vector<AnimationPlayable*> nodes{root};
    std::vector<AnimationClipPlayable*> leaves;
    for (int l = 0; l < kLayers; ++l)
    {
        AnimationMixerPlayable* mixer = graph->CreatePlayable<AnimationMixerPlayable>();
        graph->Connect(mixer, -1, root, -1);
        // The weight is set after the connection, as it addresses the input that the connection
        // made: mixer l is expected at input l, and likewise clip c below.
        root->SetInputWeight(l, kLayerWeights[l]);
        nodes.push_back(mixer);
        for (int c = 0; c < kClipsPerLayer; ++c)
        {
            auto* leaf = graph->CreatePlayable<AnimationClipPlayable>(scene.clips[size_t(l * kClipsPerLayer + c)]);
            graph->Connect(leaf, -1, mixer, -1);
            mixer->SetInputWeight(c, kClipWeights[c]);
            nodes.push_back(leaf);
            leaves.push_back(leaf);
        }
    }
    // Every node is bound first; the root's AfterBind follows once, when the whole tree is bound.
    for (AnimationPlayable* node : nodes)
        node->Bind(scene.constant);
    root->AfterBind(scene.constant, nullptr);
    EvalOutput* output = CreateEvalOutput(scene.constant, false, scene.allocator);
    EvalInput motion;
    // This flag is the only difference between the two inputs. The motion pass has to come first
    // in a frame, since the pose pass works from its samples.
    motion.valuesWanted = false;
    EvalInput pose;
    // The same frame on both sides, at a set time, for the checksum.
    for (AnimationClipPlayable* leaf : leaves)
        leaf->SetTime(kReferenceTime);
    root->MotionPass(scene.constant, motion, *output);
    root->PosePass(scene.constant, pose, *output);
    // Taken before the timed loop, whose final time depends on how many iterations the library
    // chooses and so would differ between the sides.
    const double checksum = Checksum(*output->values);

    int64_t frames = 0;
    for (auto _ : state)
    {
        for (AnimationClipPlayable* leaf : leaves)
            leaf->AdvanceTime(kFrame);
        root->MotionPass(scene.constant, motion, *output);
        root->PosePass(scene.constant, pose, *output);
        // Keeping one value of the result is enough to make the evaluation count as used.
        Keep(output->values->m_FloatValues.Get()[0]);
        ++frames;
    }
    jobbench::ShowCounts(state,
                         {{"clips", double(leaves.size())}, {"values", scene.ValueCount()}, {"checksum", checksum}});
    state.counters["frames"] = double(frames);
    state.SetItemsProcessed(frames);
    DestroyEvalOutput(output, scene.allocator);
    // The graph is released through its handle; the pointers in nodes and leaves must not be used
    // from here on.
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().ProcessCommands();
}
BENCHMARK(BM_PlayableTreeBothPasses)->Apply(jobbench::WorkerCounts)->MeasureProcessCPUTime()->UseRealTime();

// The tree's work by hand: the same samples, copies, accumulations and layer blend.
void BM_DirectKestraneBlending(benchmark::State& state)
{
    Scene& scene = GetScene();
    RuntimeBaseAllocator& allocator = scene.allocator;
    const EvalConstant& constant = scene.constant;
    // What one clip needs between frames. Copying it into the vector copies the cache and buffer
    // pointers, not what they point to; the function frees both once, at its end.
    struct Sampler
    {
        const kestrane::ClipMuscleConstant* muscle;
        kestrane::ClipValueIndexMap map;
        kestrane::ClipCache* cache;
        kestrane::ClipOutputBuffer* buffer;
        double time = 0.0;
    };
    std::vector<Sampler> samplers;
    // Samplers follow the order of the set's clips, and the frame picks them by layer and clip
    // number, so this order must stay the one the scene's clips were made in.
    for (uint32_t i = 0; i < constant.clipCount; ++i)
    {
        const AnimationSetClip& entry = constant.clips[i];
        Sampler s;
        s.muscle = entry.clip->GetMuscleClip();
        FillClipValueIndexMap(entry, *scene.defaults, s.map);
        const kestrane::Clip& data = *s.muscle->m_Clip.Get();
        s.cache = kestrane::CreateClipCacheForCurves(data, entry.curveCount, allocator);
        s.buffer = kestrane::CreateClipOutputBuffer(data, allocator);
        samplers.push_back(s);
    }
    // One set of clip values serves all clips in turn, while each layer has its own, because both
    // layers must still be there when they are blended at the end.
    kestrane::ValueArray* clipValues = kestrane::CreateValueArray(constant.values, allocator);
    kestrane::ValueArrayMask* clipMask = kestrane::CreateValueArrayMask(constant.values, allocator);
    kestrane::ValueArray* layerValues[kLayers];
    kestrane::ValueArrayMask* layerMasks[kLayers];
    for (int l = 0; l < kLayers; ++l)
    {
        layerValues[l] = kestrane::CreateValueArray(constant.values, allocator);
        layerMasks[l] = kestrane::CreateValueArrayMask(constant.values, allocator);
    }
    kestrane::ValueArrayWeight* weights = kestrane::CreateValueArrayWeight(constant.values, allocator);
    kestrane::ValueArray* result = kestrane::CreateValueArray(constant.values, allocator);
    kestrane::ValueArrayMask* resultMask = kestrane::CreateValueArrayMask(constant.values, allocator);

    // Evaluates one frame at the samplers' present times and leaves it in result. It does not move
    // time itself, so callers set or advance the times first.
    const auto frame = [&]()
    {
        for (int l = 0; l < kLayers; ++l)
        {
            // The weights are shared by the layers, so they start afresh for each one; otherwise
            // the second layer would begin with the sums of the first.
            kestrane::ValueArrayWeightClear(weights);
            kestrane::ValueArrayMaskClear(layerMasks[l]);
            for (int c = 0; c < kClipsPerLayer; ++c)
            {
                Sampler& s = samplers[size_t(l * kClipsPerLayer + c)];
                const kestrane::ClipMuscleConstant& m = *s.muscle;
                const float length = m.m_StopTime - m.m_StartTime;
                float u = 0.0f, cycles = 0.0f;
                // Takes the time as a fraction of the clip's length, so 0.75 seconds of a
                // two-second clip goes in as 0.375; start and stop must differ. The loop flag
                // deals with fractions above one, as the sampler's time is never wrapped. Nothing
                // reads u and cycles afterwards.
                const float clipTime =
                    kestrane::ComputeClipTime(m.m_LoopTime, u, cycles, false, float(s.time) / length, m.m_StartTime,
                                              m.m_StopTime, m.m_CycleOffset, 1.0f, 0.0f);
                kestrane::EvaluateClip(*m.m_Clip.Get(), *s.cache, clipTime, *s.buffer);
                // The mask is shared by all clips, so marks left by the previous one must go
                // before this clip's values are copied.
                kestrane::ValueArrayMaskClear(clipMask);
                kestrane::CopyClipValues(*scene.defaults, *s.buffer, s.map, constant.referenceStride, *clipValues,
                                         *clipMask, true);
                kestrane::ValueArrayAccumulate(clipValues, clipMask, layerValues[l], layerMasks[l], weights,
                                               kClipWeights[c]);
            }
            // Runs after the fourth clip, when the weight sums are complete, and before the next
            // layer clears them.
            kestrane::ValueArrayFinishAccumulation(scene.defaults, layerMasks[l], weights, layerValues[l]);
        }
        // The layers go into one result in rising order, the base at weight 1 and the second over
        // it at 0.5; swapping them would change the outcome.
        kestrane::ValueArrayMaskClear(resultMask);
        for (int l = 0; l < kLayers; ++l)
            kestrane::ValueArrayBlendLayer(scene.defaults, layerValues[l], layerMasks[l], false, result, resultMask,
                                           kLayerWeights[l]);
    };
    // The same start as the tree's leaves: set the time, evaluate once, take the checksum, then
    // let the timed loop go on from there.
    for (Sampler& s : samplers)
        s.time = kReferenceTime;
    frame();
    const double checksum = Checksum(*result);

    int64_t frames = 0;
    for (auto _ : state)
    {
        for (Sampler& s : samplers)
            s.time += kFrame;
        frame();
        Keep(result->m_FloatValues.Get()[0]);
        ++frames;
    }
    jobbench::ShowCounts(state,
                         {{"clips", double(samplers.size())}, {"values", scene.ValueCount()}, {"checksum", checksum}});
    state.counters["frames"] = double(frames);
    state.SetItemsProcessed(frames);

    // Frees only what this run created, with the allocator that made it; the defaults and the
    // evaluation constant stay with the scene.
    for (Sampler& s : samplers)
    {
        kestrane::DestroyClipCache(s.cache, allocator);
        kestrane::DestroyClipOutputBuffer(s.buffer, allocator);
    }
    kestrane::DestroyValueArray(clipValues, allocator);
    kestrane::DestroyValueArrayMask(clipMask, allocator);
    for (int l = 0; l < kLayers; ++l)
    {
        kestrane::DestroyValueArray(layerValues[l], allocator);
        kestrane::DestroyValueArrayMask(layerMasks[l], allocator);
    }
    kestrane::DestroyValueArrayWeight(weights, allocator);
    kestrane::DestroyValueArray(result, allocator);
    kestrane::DestroyValueArrayMask(resultMask, allocator);
}
// Has no worker argument, as everything here runs on the calling thread, but is timed the same way
// as the tree.
BENCHMARK(BM_DirectKestraneBlending)->MeasureProcessCPUTime()->UseRealTime();
} // namespace

// The checksum gets a tolerance because it is a sum of floating-point results; clips and values
// are plain counts. The frames are left out, since they follow the number of iterations.
ZORVA_JOB_BENCHMARK_MAIN(.pairs = {{"BM_DirectKestraneBlending", "BM_PlayableTreeBothPasses"}},
                         .same = {"clips", "values", {"checksum", 1e-6}});
