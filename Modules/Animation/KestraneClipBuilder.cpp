/*
 * Turns an animation clip's editable curves into one runtime block plus the list of bindings its
 * values drive. FillClipBuilder checks the clip's rate and range and hands over its curves, which
 * the builder sorts into streamed, dense and constant groups. PrepareLayout then numbers their
 * components, and Build writes each group's data at those numbers, so it must not run before
 * PrepareLayout. BuildMuscleClip drives this chain, applies the clip's settings to the block and,
 * for an additive clip, stores a pose sampled from the reference clip.
 */
#include "Modules/Animation/KestraneClipBuilder.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/GenericAnimationBindingCache.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/clip/ClipBuilder.h"
#include "Modules/Animation/kestrane/clip/ClipMuscle.h"
#include "Modules/Animation/kestrane/clip/ClipPrecompute.h"
#include "Modules/Animation/kestrane/clip/ClipValues.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/Math/Quaternion.h"
#include "Modules/Animation/kestrane/human/MuscleCurves.h"
#include "Runtime/Math/AnimationCurveUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// What a clip may ask for: beyond these a damaged or hostile file would make building allocate without
// bound (a rate of 1e30, keys a year apart baked frame by frame, a dense curve over an event far away).
constexpr float kMaxSampleRate = 10000.0f;
// One budget for all the weighted curves of a clip together, not for each curve.
constexpr double kMaxBakedKeys = 1 << 20;
// 4194304 floats, or 16 MiB of samples, counted as dense components times frames.
constexpr uint64_t kMaxDenseSamples = 1 << 22;

// Describes a curve's value type to the generic code: its component count, the bytes of one dense
// frame and the bytes charged for one key. ClassifyClipCurve weighs the last two against each
// other. Store fixes the flat component order x, y, z, w, which ComputeReferencePose relies on
// when it reads rotations back.
template <class T> struct CurveTraits;
template <> struct CurveTraits<float>
{
    static constexpr uint32_t kComponents = 1, kFrameBytes = 4, kKeyBytes = 28;
    static void Store(float value, float* out) { out[0] = value; }
};
template <> struct CurveTraits<Vector3f>
{
    static constexpr uint32_t kComponents = 3, kFrameBytes = 12, kKeyBytes = 60;
    static void Store(const Vector3f& value, float* out)
    {
        out[0] = value.x;
        out[1] = value.y;
        out[2] = value.z;
    }
};
template <> struct CurveTraits<Quaternionf>
{
    static constexpr uint32_t kComponents = 4, kFrameBytes = 16, kKeyBytes = 76;
    static void Store(const Quaternionf& value, float* out)
    {
        out[0] = value.x;
        out[1] = value.y;
        out[2] = value.z;
        out[3] = value.w;
    }
};

template <class T> float SquaredDistance(const T& a, const T& b)
{
    // Four floats hold the largest value type; smaller ones leave the rest at 0. The result stays
    // squared, so callers compare it with 1e-12 to get a tolerance of 1e-6.
    float fa[4] = {}, fb[4] = {};
    CurveTraits<T>::Store(a, fa);
    CurveTraits<T>::Store(b, fb);
    float sum = 0.0f;
    for (uint32_t i = 0; i < CurveTraits<T>::kComponents; ++i)
        sum += (fa[i] - fb[i]) * (fa[i] - fb[i]);
    return sum;
}

template <class T> bool HasInfiniteComponent(const T& value)
{
    float f[4] = {};
    CurveTraits<T>::Store(value, f);
    for (uint32_t i = 0; i < CurveTraits<T>::kComponents; ++i)
        if (std::isinf(f[i]))
            return true;
    return false;
}

// Equal values are not enough: two keys of value 1 with a slope of 0.5 between them would still
// bend the curve, so both slopes must be flat too. An infinite or NaN slope fails the comparison
// and makes the key not constant.
bool IsConstantKey(const KeyframeTpl<float>& key, const KeyframeTpl<float>& first)
{
    return std::fabs(key.value - first.value) <= 1e-6f && std::fabs(key.inSlope) <= 1e-6f &&
           std::fabs(key.outSlope) <= 1e-6f;
}
bool IsConstantKey(const KeyframeTpl<Vector3f>& key, const KeyframeTpl<Vector3f>& first)
{
    return SquaredDistance(key.value, first.value) <= 1e-12f && SqrMagnitude(key.inSlope) <= 1e-12f &&
           SqrMagnitude(key.outSlope) <= 1e-12f;
}
bool IsConstantKey(const KeyframeTpl<Quaternionf>& key, const KeyframeTpl<Quaternionf>& first)
{
    // q and -q are the same rotation, so the nearer of the two counts. A key (0, 0, 0, -1) after a
    // first key (0, 0, 0, 1) is at squared distance 4 from it but 0 from its negation, and passes
    // as constant.
    const Quaternionf negated(-first.value.x, -first.value.y, -first.value.z, -first.value.w);
    const Quaternionf zero(0, 0, 0, 0);
    const float same = std::min(SquaredDistance(key.value, first.value), SquaredDistance(key.value, negated));
    return same <= 1e-12f && SquaredDistance(key.inSlope, zero) <= 1e-12f &&
           SquaredDistance(key.outSlope, zero) <= 1e-12f;
}

template <class Curve> void AddToGroup(dynamic_array<KestraneClipBuilder::Entry<Curve>>& entries, const Curve& curve,
                                      const GenericBinding& binding)
{
    // The entry holds its own curve, so the baked temporary in FillClipBuilder may end long before
    // Build runs.
    KestraneClipBuilder::Entry<Curve>& entry = entries.emplace_back();
    entry.curve = curve;
    entry.binding = binding;
}

// Shared by the four kinds of transform curve: `member` selects which list of the chosen group
// takes the entry. The curve is classified first, so a skipped one gets no binding and no index.
template <class T> void AddTransformCurve(KestraneClipBuilder::Group* groups,
                                          dynamic_array<KestraneClipBuilder::Entry<AnimationCurveTpl<T>>>
                                              KestraneClipBuilder::Group::*member,
                                          const AnimationCurveTpl<T>& curve, const core::string& path,
                                          uint32_t attribute, bool highQuality, float sampleRate)
{
    const int32_t group = ClassifyClipCurve(curve, highQuality, sampleRate);
    if (group == kClipCurveSkipped)
        return;
    GenericBinding binding;
    GenericAnimationBindingCache::CreateTransformBinding(path, attribute, binding);
    // Three angles mean nothing without the order they are applied in, so an Euler binding carries
    // the curve's rotation order.
    if (attribute == kBindTransformEuler)
        binding.customType = (uint8_t)curve.GetRotationOrder();
    AddToGroup(groups[group].*member, curve, binding);
}

// Every curve of a group, in member order, with its first index inside the clip.
template <class Visit> void ForEachTransformAndFloat(KestraneClipBuilder::Group& group, Visit&& visit)
{
    // This order decides both the component numbers given by PrepareLayout and the order of the
    // bindings written by Build, so the lists must not be rearranged for one of them alone. Object
    // reference curves are not visited; both callers append them after the floats.
    for (auto& entry : group.positions)
        visit(entry, entry.curve);
    for (auto& entry : group.rotations)
        visit(entry, entry.curve);
    for (auto& entry : group.eulers)
        visit(entry, entry.curve);
    for (auto& entry : group.scales)
        visit(entry, entry.curve);
    for (auto& entry : group.floats)
        visit(entry, entry.curve);
}

template <class T> uint32_t ComponentsOf(const AnimationCurveTpl<T>&)
{
    return CurveTraits<T>::kComponents;
}

int32_t MuscleCurveIndexOf(const core::string& attribute)
{
    // The attribute name is looked up by its CRC32; a negative result means that it names no
    // muscle curve.
    return kestrane::FindMuscleCurveIndex(Crc32Compute(attribute.c_str(), attribute.size()));
}

// Keys that baking the curve's weighted segments would add at the rate.
template <class T> double BakedKeyCount(const AnimationCurveTpl<T>& curve, float sampleRate)
{
    double frames = 0.0;
    for (int k = 0; k + 1 < curve.GetKeyCount(); ++k)
    {
        const KeyframeTpl<T>& left = curve.GetKey(k);
        const KeyframeTpl<T>& right = curve.GetKey(k + 1);
        // A segment runs from the left key's outgoing side (bit 2) to the right key's incoming
        // side (bit 1), and one weighted side is enough to need baking. A curve with fewer than
        // two keys has no segment and costs nothing.
        if ((left.weightedMode & 2) == 0 && (right.weightedMode & 1) == 0)
            continue;
        // Two keys 2 seconds apart at 30 samples a second count as 61. The absolute value keeps
        // keys that are out of order from giving budget back.
        const double span = std::fabs((double)right.time - (double)left.time) * sampleRate;
        // NaN counts as too many.
        frames += span == span ? span + 1.0 : kMaxBakedKeys + 1.0;
    }
    return frames;
}

// The curve as the builder takes it: weighted segments baked into plain keys at the rate.
template <class T> bool PrepareCurve(const AnimationCurveTpl<T>& curve, float sampleRate, double& bakedBudget,
                                     AnimationCurveTpl<T>& baked, const AnimationCurveTpl<T>*& use)
{
    // `use` points either at the caller's curve or at `baked`, so both must outlive it. Curves
    // without weights cost no budget and are passed through untouched.
    use = &curve;
    if (!HasWeightedKeys(curve))
        return true;
    bakedBudget -= BakedKeyCount(curve, sampleRate);
    // Written so that NaN fails as well. The check comes before the baking, so an excessive curve
    // is refused without allocating its keys. The budget stays negative afterwards, which makes
    // later weighted curves of the clip fail too.
    if (!(bakedBudget >= 0.0))
        return false;
    if (BakeWeightedSegments(curve, baked, sampleRate))
        use = &baked;
    return true;
}
} // namespace

// Picks the storage for a curve by elimination: nothing for an empty one, a single value for a
// constant one, keys (streamed) where frame sampling would be larger or would lose detail, and
// regular samples (dense) for what is left. The caller must pass a positive sample rate, since it
// is divided by below.
template <class T> int32_t ClassifyClipCurve(const AnimationCurveTpl<T>& curve, bool highQuality, float sampleRate)
{
    const int count = curve.GetKeyCount();
    if (count == 0)
        return kClipCurveSkipped;
    const KeyframeTpl<T>& first = curve.GetKey(0);
    const KeyframeTpl<T>& last = curve.GetKey(count - 1);
    // The size estimate below subtracts these two times, so an infinite or NaN end leaves nothing
    // to compare.
    if (!std::isfinite(first.time) || !std::isfinite(last.time))
        return kClipCurveSkipped;
    bool constant = true;
    for (int k = 0; k < count && constant; ++k)
        constant = IsConstantKey(curve.GetKey(k), first);
    // Tested before highQuality, so a flat curve takes one value even in a high quality clip. A
    // single key counts as constant only if its own slopes are flat.
    if (constant)
        return kClipCurveConstant;
    // The first key's slopes are tested here because the loop at the end starts with the second
    // key.
    if (highQuality || HasInfiniteComponent(first.inSlope) || HasInfiniteComponent(first.outSlope))
        return kClipCurveStreamed;
    const double denseBytes = ((double)last.time - first.time) * sampleRate * CurveTraits<T>::kFrameBytes;
    // For a float curve of 10 seconds at 30 samples a second, dense storage takes 10 * 30 * 4 =
    // 1200 bytes. With 42 keys (42 * 28 = 1176) the keys are smaller and the curve is streamed;
    // with 43 (1204) it may go on to be dense.
    if (denseBytes > (double)count * CurveTraits<T>::kKeyBytes)
        return kClipCurveStreamed;
    // Keys closer together than one sample would fall between frames. At 30 samples a second the
    // limit is 0.0333 - 0.0005 = 0.0328 seconds, the margin letting keys set on exact frames pass
    // despite rounding. From 2000 samples a second up the limit is 0 or less, so distinct keys in
    // ascending order no longer fail it.
    const float closest = 1.0f / sampleRate - 0.0005f;
    for (int k = 1; k < count; ++k)
    {
        const KeyframeTpl<T>& key = curve.GetKey(k);
        if (HasInfiniteComponent(key.inSlope) || HasInfiniteComponent(key.outSlope) ||
            key.time - curve.GetKey(k - 1).time < closest)
            return kClipCurveStreamed;
    }
    return kClipCurveDense;
}

// The template's body is in this file, so other files can link only against these three value
// types.
template int32_t ClassifyClipCurve(const AnimationCurveTpl<float>&, bool, float);
template int32_t ClassifyClipCurve(const AnimationCurveTpl<Vector3f>&, bool, float);
template int32_t ClassifyClipCurve(const AnimationCurveTpl<Quaternionf>&, bool, float);

void KestraneClipBuilder::Reset()
{
    for (Group& group : m_Groups)
        group = Group();
    // -1 means that the clip has no curve for that muscle slot; ComputeReferencePose skips such
    // slots.
    for (int32_t& index : m_IndexArray)
        index = -1;
    m_HasEvents = false;
    // An inverted range stands for no time at all until SetClipInfo gives the real one.
    m_StartTime = kInfinity;
    m_StopTime = -kInfinity;
    m_SampleRate = 30.0f;
    m_BindingCount = 0;
    m_CurveCount = 0;
}

void KestraneClipBuilder::SetClipInfo(float startTime, float stopTime, bool hasEvents, float sampleRate)
{
    m_StartTime = startTime;
    m_StopTime = stopTime;
    m_HasEvents = hasEvents;
    // The Add methods classify with the rate held at that moment, so it has to be set before the
    // first curve is added. A later change would leave curves in groups chosen for the old rate.
    m_SampleRate = sampleRate;
}

void KestraneClipBuilder::AddPositionCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(m_Groups, &Group::positions, curve, path, kBindTransformPosition, highQuality, m_SampleRate);
}

void KestraneClipBuilder::AddRotationCurve(const AnimationCurveQuat& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(m_Groups, &Group::rotations, curve, path, kBindTransformRotation, highQuality, m_SampleRate);
}

void KestraneClipBuilder::AddEulerCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(m_Groups, &Group::eulers, curve, path, kBindTransformEuler, highQuality, m_SampleRate);
}

void KestraneClipBuilder::AddScaleCurve(const AnimationCurveVec3& curve, const core::string& path, bool highQuality)
{
    AddTransformCurve(m_Groups, &Group::scales, curve, path, kBindTransformScale, highQuality, m_SampleRate);
}

void KestraneClipBuilder::AddFloatCurve(const AnimationCurve& curve, const GenericBinding& binding, bool highQuality)
{
    // A transform's position, rotation and scale have their own Add methods and bindings, so a
    // loose float aimed at a Transform is dropped with a warning.
    if (binding.typeID == TypeOf<Transform>()->GetPersistentTypeID())
    {
        WarningString("Cannot bind generic curve on Transform component, only position, rotation and scale curve "
                      "are supported.");
        return;
    }
    const int32_t group = ClassifyClipCurve(curve, highQuality, m_SampleRate);
    if (group != kClipCurveSkipped)
        AddToGroup(m_Groups[group].floats, curve, binding);
}

void KestraneClipBuilder::AddPPtrCurve(const dynamic_array<PPtrKeyframe>& keys, const GenericBinding& binding)
{
    if (keys.empty() || binding.typeID == TypeOf<Transform>()->GetPersistentTypeID())
        return;
    // References cannot be interpolated or sampled, so these curves skip classification and go to
    // the streamed group, where Build writes them as stepped keys.
    AddToGroup(m_Groups[kClipCurveStreamed].pptrs, keys, binding);
}

// Gives each curve the index of its first component, counted through all the groups. If the
// streamed group holds a position and a float curve, they take 0 to 2 and 3, and a rotation in the
// next group takes 4 to 7. Build subtracts group sizes from these indices, which works only while
// m_Groups is ordered streamed, dense, constant.
bool KestraneClipBuilder::PrepareLayout()
{
    uint32_t total = 0, bindings = 0;
    for (Group& group : m_Groups)
    {
        uint32_t inGroup = 0, keys = 0;
        ForEachTransformAndFloat(group, [&](auto& entry, const auto& curve) {
            entry.firstCurveIndex = total + inGroup;
            inGroup += ComponentsOf(curve);
            // Counted per component, because this total sizes the streamed key builder: a position
            // curve with 5 keys adds 15.
            keys += (uint32_t)curve.GetKeyCount() * ComponentsOf(curve);
        });
        for (auto& entry : group.pptrs)
        {
            // References follow the group's floats and take one index each, whatever their number
            // of keys.
            entry.firstCurveIndex = total + inGroup;
            inGroup += 1;
            keys += (uint32_t)entry.curve.size();
        }
        // Muscle curves are also reachable by their attribute through the index array. The range
        // test keeps the write inside that array, and if two curves share an attribute the later
        // one wins.
        for (const auto& entry : group.floats)
            if (GenericAnimationBindingCache::IsMuscleBinding(entry.binding) &&
                entry.binding.attribute < kestrane::kClipIndexArrayCount)
                m_IndexArray[entry.binding.attribute] = (int32_t)entry.firstCurveIndex;
        group.curveCount = inGroup;
        group.keyTotal = keys;
        // One per curve, not per component, which is also how many entries Build puts into
        // genericBindings.
        bindings += (uint32_t)(group.positions.size() + group.rotations.size() + group.eulers.size() +
                               group.scales.size() + group.floats.size() + group.pptrs.size());
        total += inGroup;
    }
    m_CurveCount = total;
    m_BindingCount = bindings;
    // A clip with events alone also gives true, though it has no curves; BuildMuscleClip goes by
    // the curve count instead.
    return total != 0 || m_HasEvents;
}

kestrane::ClipMuscleConstant* KestraneClipBuilder::Build(AnimationClipBindingConstant& bindings,
                                                         RuntimeBaseAllocator& allocator)
{
    bindings.genericBindings.clear();
    bindings.pptrCurveMapping.clear();
    for (Group& group : m_Groups)
    {
        // The same walk as in PrepareLayout, references last, so the bindings lie in ascending
        // order of their curves' first indices.
        ForEachTransformAndFloat(group, [&](auto& entry, const auto&) { bindings.genericBindings.push_back(entry.binding); });
        for (const auto& entry : group.pptrs)
            bindings.genericBindings.push_back(entry.binding);
    }

    kestrane::Clip* clip = kestrane::CreateClip(allocator);
    if (clip == nullptr)
        return nullptr;
    Group& streamed = m_Groups[kClipCurveStreamed];
    Group& dense = m_Groups[kClipCurveDense];
    Group& constant = m_Groups[kClipCurveConstant];

    // Both sizes come from PrepareLayout; adding a curve after that call would make them too
    // small. The builder is a temporary and is destroyed once it has written the streamed clip.
    kestrane::StreamedClipBuilder* keys = kestrane::StreamedClipBuilder::Create(streamed.curveCount, streamed.keyTotal);
    ForEachTransformAndFloat(streamed, [&](auto& entry, const auto& curve) {
        const int32_t index = (int32_t)entry.firstCurveIndex;
        // The branch is chosen at compile time from the curve's type. Euler curves are Vector3
        // curves and take the second one, so the last is left to quaternions.
        if constexpr (std::is_same_v<std::decay_t<decltype(curve)>, AnimationCurve>)
            keys->AddFloatCurve(index, curve);
        else if constexpr (std::is_same_v<std::decay_t<decltype(curve)>, AnimationCurveVec3>)
            keys->AddVector3Curve(index, curve);
        else
            keys->AddQuaternionCurve(index, curve);
    });
    for (const auto& entry : streamed.pptrs)
    {
        dynamic_array<float> times(kMemTempAlloc);
        dynamic_array<int32_t> values(kMemTempAlloc);
        for (const PPtrKeyframe& key : entry.curve)
        {
            times.push_back(key.time);
            // The key stores the position its object is about to get in pptrCurveMapping, not the
            // object itself. If the mapping already holds 2 entries, a curve with three keys
            // stores 2, 3 and 4. The mapping is shared by all reference curves, and an object used
            // twice gets two entries.
            values.push_back((int32_t)bindings.pptrCurveMapping.size());
            bindings.pptrCurveMapping.push_back(key.value);
        }
        keys->AddSteppedKeys((int32_t)entry.firstCurveIndex, times.data(), values.data(), (uint32_t)times.size());
    }
    keys->Build(clip->m_StreamedClip, allocator);
    kestrane::StreamedClipBuilder::Destroy(keys);

    const uint32_t constantBase = streamed.curveCount + dense.curveCount;
    float* constants = constant.curveCount != 0 ? kestrane::AllocateArray<float>(allocator, constant.curveCount) : nullptr;
    // Size and pointer are set together, so a failed allocation leaves an empty constant clip
    // rather than a count without data.
    clip->m_ConstantClip.dataSize = constants != nullptr ? constant.curveCount : 0;
    clip->m_ConstantClip.data = constants;
    if (constants != nullptr)
        ForEachTransformAndFloat(constant, [&](auto& entry, const auto& curve) {
            // The first key's value stands for the whole curve. The constant data starts at its
            // own 0: with 5 streamed and 3 dense components, the curve with first index 12 is
            // stored at 12 - 8 = 4.
            CurveTraits<std::decay_t<decltype(curve.GetKey(0).value)>>::Store(
                curve.GetKey(0).value, constants + (entry.firstCurveIndex - constantBase));
        });

    kestrane::DenseClipBuilder sampler;
    // Start, stop and rate decide the number of frames. They must be finite and bounded here,
    // which FillClipBuilder checks before it sets them.
    sampler.Init(clip->m_DenseClip, dense.curveCount, allocator, m_StartTime, m_StopTime, m_SampleRate);
    const int32_t denseBase = (int32_t)streamed.curveCount;
    ForEachTransformAndFloat(dense, [&](auto& entry, const auto& curve) {
        // The sampler counts from the start of the dense group, so the streamed components before
        // it are taken off.
        const int32_t index = (int32_t)entry.firstCurveIndex - denseBase;
        if constexpr (std::is_same_v<std::decay_t<decltype(curve)>, AnimationCurve>)
            sampler.AddFloatCurve(index, curve);
        else if constexpr (std::is_same_v<std::decay_t<decltype(curve)>, AnimationCurveVec3>)
            sampler.AddVector3Curve(index, curve);
        else
            sampler.AddQuaternionCurve(index, curve);
    });

    kestrane::ClipMuscleConstant* block = kestrane::CreateClipMuscleConstant(clip, allocator);
    // Copied whole, so the builder's array and the block's must keep the same length and element
    // type.
    if (block != nullptr)
        std::memcpy(block->m_IndexArray, m_IndexArray, sizeof(m_IndexArray));
    return block;
}

void ApplyClipSettings(const AnimationClipSettings& settings, bool human, kestrane::ClipMuscleConstant& constant)
{
    constant.m_StartTime = settings.startTime;
    constant.m_StopTime = settings.stopTime;
    constant.m_OrientationOffsetY = settings.orientationOffsetY;
    constant.m_Level = settings.level;
    constant.m_CycleOffset = settings.cycleOffset;
    constant.m_LoopTime = settings.loopTime;
    constant.m_LoopBlend = settings.loopBlend;
    constant.m_LoopBlendOrientation = settings.loopBlendOrientation;
    constant.m_LoopBlendPositionY = settings.loopBlendPositionY;
    constant.m_LoopBlendPositionXZ = settings.loopBlendPositionXZ;
    constant.m_KeepOriginalOrientation = settings.keepOriginalOrientation;
    constant.m_KeepOriginalPositionY = settings.keepOriginalPositionY;
    constant.m_KeepOriginalPositionXZ = settings.keepOriginalPositionXZ;
    constant.m_HeightFromFeet = settings.heightFromFeet;
    constant.m_Mirror = settings.mirror;
    // These two come last, working on a block that already has its start and stop times and its
    // loop settings.
    kestrane::PrecomputeClipStartStop(constant, human);
    kestrane::PrecomputeClipAverageSpeed(constant, 20);
}

bool FillClipBuilder(AnimationClip& clip, KestraneClipBuilder& builder)
{
    builder.Reset();
    // Puts the cached range back to its empty state before asking for the range, so that a value
    // left from an earlier build does not decide this one.
    clip.m_CachedRange = {kInfinity, -kInfinity};
    const std::pair<float, float> range = clip.GetRange();
    const float rate = clip.m_SampleRate;
    // The rate test is negated as a whole so that NaN is refused along with 0, negative rates and
    // those above 10000. Both range ends must be finite, because the number of dense frames
    // depends on them.
    if (!(rate > 0.0f && rate <= kMaxSampleRate) || !std::isfinite(range.first) || !std::isfinite(range.second))
    {
        ErrorStringObject(Format("Animation clip '%s' is not built: its sample rate or time range is out of bounds.",
                                 clip.GetName())
                              .c_str(),
                          clip.GetInstanceID());
        return false;
    }
    builder.SetClipInfo(range.first, range.second, !clip.m_Events.empty(), rate);

    clip.m_HasGenericRootTransform = false;
    clip.m_HasMotionFloatCurves = false;
    const RuntimeType* animator = TypeOf<Animator>();
    for (const FloatCurve& curve : clip.m_FloatCurves)
        if (curve.classID == animator)
        {
            const int32_t index = MuscleCurveIndexOf(curve.attribute);
            // Curve indices 0 to 6 count as motion. The loop leaves at the first hit, since a
            // later Animator curve would otherwise set the flag back to false.
            clip.m_HasMotionFloatCurves = index >= 0 && index <= 6;
            if (clip.m_HasMotionFloatCurves)
                break;
        }

    const bool highQuality = clip.m_UseHighQualityCurve;
    double budget = kMaxBakedKeys;
    bool withinLimits = true;
    // Prepares one curve and passes it on. `baked` lives only for this call, so `add` must not
    // keep a pointer to it. A curve over the budget is left out and remembered, the remaining
    // curves still go through, and the error is then logged once at the end.
    auto handOver = [&](const auto& curve, auto&& add) {
        std::decay_t<decltype(curve)> baked;
        const std::decay_t<decltype(curve)>* use = nullptr;
        if (!PrepareCurve(curve, rate, budget, baked, use))
        {
            withinLimits = false;
            return;
        }
        add(*use);
    };
    for (const Vector3Curve& curve : clip.m_PositionCurves)
    {
        handOver(curve.curve, [&](const AnimationCurveVec3& c) { builder.AddPositionCurve(c, curve.path, highQuality); });
        // An empty path names the transform the clip is played on. The flag depends on the path
        // alone, so a curve that is skipped for having no keys sets it too; scale curves do not.
        clip.m_HasGenericRootTransform |= curve.path.empty();
    }
    for (const QuaternionCurve& curve : clip.m_RotationCurves)
    {
        handOver(curve.curve, [&](const AnimationCurveQuat& c) { builder.AddRotationCurve(c, curve.path, highQuality); });
        clip.m_HasGenericRootTransform |= curve.path.empty();
    }
    for (const Vector3Curve& curve : clip.m_EulerCurves)
    {
        handOver(curve.curve, [&](const AnimationCurveVec3& c) { builder.AddEulerCurve(c, curve.path, highQuality); });
        clip.m_HasGenericRootTransform |= curve.path.empty();
    }
    for (const Vector3Curve& curve : clip.m_ScaleCurves)
        handOver(curve.curve, [&](const AnimationCurveVec3& c) { builder.AddScaleCurve(c, curve.path, highQuality); });

    GenericAnimationBindingCache* cache = GetGenericAnimationBindingCache();
    for (const FloatCurve& curve : clip.m_FloatCurves)
    {
        GenericBinding binding;
        if (cache != nullptr)
            cache->CreateGenericBinding(curve.path, curve.classID, curve.script.GetInstanceID(), curve.attribute, false,
                                        binding);
        handOver(curve.curve, [&](const AnimationCurve& c) { builder.AddFloatCurve(c, binding, highQuality); });
    }
    for (const PPtrCurve& curve : clip.m_PPtrCurves)
    {
        GenericBinding binding;
        if (cache != nullptr)
            cache->CreateGenericBinding(curve.path, curve.classID, curve.script.GetInstanceID(), curve.attribute, true,
                                        binding);
        // Reference keys have no weights to bake, so these curves bypass handOver and its budget.
        builder.AddPPtrCurve(curve.curve, binding);
    }
    // By now the builder holds the curves that did fit, so after a false result its contents are
    // incomplete and must not be built.
    if (!withinLimits)
    {
        ErrorStringObject(
            Format("Animation clip '%s' is not built: its weighted keys lie too far apart.", clip.GetName()).c_str(),
            clip.GetInstanceID());
        return false;
    }
    return true;
}

namespace
{
void CopyFloats(float* pose, int16_t at, const float* reference, int16_t from, uint32_t count, uint32_t poseCount)
{
    // A negative index means that one of the clips does not animate the value, and the pose keeps
    // what it had. The whole run must fit: with a pose of 10 floats, 3 floats at index 8 would end
    // at 11 and are skipped.
    if (at < 0 || from < 0 || (uint32_t)at + count > poseCount)
        return;
    std::memcpy(pose + at, reference + from, sizeof(float) * count);
}
} // namespace

// The reference clip's values at the reference time, written where this clip's own curves of the same values
// lie; values that only one of the two clips animates keep 0.
void ComputeReferencePose(kestrane::ClipMuscleConstant& constant, const kestrane::ClipMuscleConstant& reference,
                          const AnimationSetBindings& bindings, RuntimeBaseAllocator& allocator, float time)
{
    const kestrane::Clip* referenceClip = reference.m_Clip.Get();
    const AnimationSet* set = bindings.animationSet;
    // The set must describe two clips, this one as entry 0 and the reference as entry 1, the order
    // in which BuildMuscleClip pairs them.
    if (referenceClip == nullptr || set == nullptr || set->m_ClipCount < 2)
        return;
    kestrane::memory::HeapAllocator temporary(kMemTempAlloc);
    kestrane::ClipOutputBuffer* output = kestrane::CreateClipOutputBuffer(*referenceClip, temporary);
    kestrane::ClipCache* cache = kestrane::CreateClipCache(*referenceClip, temporary);
    kestrane::ValueArray* values = kestrane::CreateValueArray(set->m_DynamicFullValuesConstant, temporary);
    const uint32_t poseCount = constant.m_ValueArrayDeltaCount;
    // The pose becomes part of the block and comes from the clip's allocator, while the sampling
    // buffers above are temporary.
    float* pose = kestrane::AllocateArray<float>(allocator, poseCount, 4);
    // The block is changed only if all four allocations succeed; otherwise its reference pose
    // fields stay as they were.
    if (output != nullptr && cache != nullptr && values != nullptr && pose != nullptr)
    {
        kestrane::EvaluateClip(*referenceClip, *cache, time, *output);
        const float* sampled = output->values;
        const AnimationSetClip& own = set->m_ClipArray[0];
        const AnimationSetClip& other = set->m_ClipArray[1];
        // i numbers the values of the combined set, and each clip's map gives the place of that
        // value among its own curves. With own map entry 6 and reference entry 0, sampled floats 0
        // to 2 go to pose floats 6 to 8. A clip without a map for a kind skips that kind.
        for (uint32_t i = 0; own.positionMap != nullptr && other.positionMap != nullptr && i < values->m_PositionCount; ++i)
            CopyFloats(pose, own.positionMap[i], sampled, other.positionMap[i], 3, poseCount);
        for (uint32_t i = 0; own.scaleMap != nullptr && other.scaleMap != nullptr && i < values->m_ScaleCount; ++i)
            CopyFloats(pose, own.scaleMap[i], sampled, other.scaleMap[i], 3, poseCount);
        for (uint32_t i = 0; own.floatMap != nullptr && other.floatMap != nullptr && i < values->m_FloatCount; ++i)
            CopyFloats(pose, own.floatMap[i], sampled, other.floatMap[i], 1, poseCount);
        for (uint32_t i = 0; own.rotationMap != nullptr && other.rotationMap != nullptr && i < values->m_QuaternionCount;
             ++i)
        {
            const int16_t q = own.rotationMap[i], e = own.eulerMap[i];
            const int16_t rq = other.rotationMap[i], re = other.eulerMap[i];
            // Each clip may hold a rotation as a quaternion or as Euler angles. If either clip has
            // both for the same rotation, there is no single source or target, and the value is
            // left alone.
            if ((q >= 0 && e >= 0) || (rq >= 0 && re >= 0))
                continue;
            if (q >= 0 && rq >= 0)
                CopyFloats(pose, q, sampled, rq, 4, poseCount);
            else if (e >= 0 && re >= 0)
                CopyFloats(pose, e, sampled, re, 3, poseCount);
            else if (e >= 0 && rq >= 0 && (uint32_t)e + 3 <= poseCount)
            {
                const float* r = sampled + rq;
                // The pose is read like this clip's own curve, so the angles follow this clip's
                // rotation order. QuaternionToEuler gives radians while the curve is in degrees:
                // 1.5708 becomes 90.
                const Vector3f radians = QuaternionToEuler(Quaternionf(r[0], r[1], r[2], r[3]), own.eulerOrderMap[i]);
                const float toDegrees = 57.2957795f;
                pose[e] = radians.x * toDegrees;
                pose[e + 1] = radians.y * toDegrees;
                pose[e + 2] = radians.z * toDegrees;
            }
            else if (q >= 0 && re >= 0 && (uint32_t)q + 4 <= poseCount)
            {
                const float* r = sampled + re;
                // The opposite case: the angles come from the reference clip, so its rotation
                // order applies. They are already in degrees and need no scaling.
                const kestrane::float4 rotation =
                    kestrane::EulerDegreesToQuaternion(kestrane::float3(r[0], r[1], r[2], 0.0f), other.eulerOrderMap[i]);
                pose[q] = rotation.x;
                pose[q + 1] = rotation.y;
                pose[q + 2] = rotation.z;
                pose[q + 3] = rotation.w;
            }
        }
        for (uint32_t m = 0; m < kestrane::kClipIndexArrayCount; ++m)
        {
            // Muscle curves are matched by their slot in the two index arrays rather than through
            // the set's maps. A slot that is -1 in either clip is passed over.
            const int32_t at = constant.m_IndexArray[m], from = reference.m_IndexArray[m];
            if (at >= 0 && from >= 0 && (uint32_t)at < poseCount)
                pose[at] = sampled[from];
        }
        constant.m_ValueArrayReferencePoseCount = poseCount;
        constant.m_ValueArrayReferencePose = pose;
    }
    kestrane::DestroyValueArray(values, temporary);
    kestrane::DestroyClipOutputBuffer(output, temporary);
    kestrane::DestroyClipCache(cache, temporary);
}

void BuildMuscleClip(AnimationClip& clip)
{
    // Comes before the early returns, so a legacy clip or one that fails a check does not keep the
    // data of an earlier build.
    clip.ClearClipData();
    if (clip.m_Legacy)
        return;
    KestraneClipBuilder builder;
    if (!FillClipBuilder(clip, builder))
        return;
    builder.PrepareLayout();
    kestrane::memory::ChainedAllocator& allocator = clip.m_ClipAllocator;
    // A clip without curves still gets a record, with a recorded size of 0. It returns before the
    // settings and the reference pose are applied.
    if (builder.GetCurveCount() == 0)
    {
        clip.m_MuscleClip = kestrane::CreateRecord<kestrane::ClipMuscleConstant>(allocator, 16);
        clip.m_MuscleClipSize = 0;
        return;
    }
    // Multiplied in 64 bits, as the product of two 32-bit counts could wrap and slip under the
    // limit. With 100 dense components, 41943 frames (4194300 samples) pass and 41944 do not. The
    // check has to precede Build, which allocates the samples.
    const uint64_t denseSamples =
        (uint64_t)builder.GetGroup(kClipCurveDense).curveCount *
        (uint64_t)kestrane::DenseClipBuilder::FrameCount(builder.GetStartTime(), builder.GetStopTime(), builder.GetSampleRate());
    if (denseSamples > kMaxDenseSamples)
    {
        ErrorStringObject(
            Format("Animation clip '%s' is not built: its sampled curves would span too long a time.", clip.GetName())
                .c_str(),
            clip.GetInstanceID());
        return;
    }
    const bool human = clip.IsHumanMotion();
    kestrane::ClipMuscleConstant* block = builder.Build(clip.m_ClipBindingConstant, allocator);
    if (block == nullptr)
    {
        clip.ClearClipData();
        return;
    }
    clip.m_MuscleClip = block;
    clip.m_MuscleClipSize = kestrane::MeasureClipMuscleConstant(*block);
    ApplyClipSettings(clip.m_Settings, human, *block);
    // The block's times now bound the range.
    clip.m_CachedRange = {kInfinity, -kInfinity};

    // An additive clip keeps the reference clip's pose at the reference time. A clip that is its own reference,
    // or part of a cycle, already has its block and is not built again.
    AnimationClip* reference = clip.m_Settings.hasAdditiveReferencePose
                                   ? object_cast<AnimationClip>(Object::IDToPointer(
                                         clip.m_Settings.additiveReferencePoseClip.GetInstanceID()))
                                   : nullptr;
    if (reference == nullptr)
        return;
    reference->EnsureMuscleClip();
    const kestrane::ClipMuscleConstant* referenceBlock = reference->GetMuscleClip();
    // A reference that could not be built leaves this clip with its finished block but no
    // reference pose.
    if (referenceBlock == nullptr)
        return;
    // This clip must come first, because ComputeReferencePose takes entry 0 as the target and
    // entry 1 as the source. The bindings are needed for that call alone and are released right
    // after it.
    AnimationClip* pair[2] = {&clip, reference};
    kestrane::memory::HeapAllocator temporary(kMemTempAlloc);
    AnimationSetBindings* bindings = CreateAnimationSetBindings(pair, 2, temporary);
    if (bindings != nullptr)
        ComputeReferencePose(*block, *referenceBlock, *bindings, allocator, clip.m_Settings.additiveReferencePoseTime);
    DestroyAnimationSetBindings(bindings, temporary);
}
