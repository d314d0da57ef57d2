/*
 * Blends the outputs of several animation inputs into one, in a motion pass and a pose pass that
 * share one routine per mixer and differ by a flag. The plain mixer sums its active inputs by
 * weight through one shared work output and then finishes the sums. The layer mixer instead goes
 * through its inputs in order and lays each one over the result so far, overriding or adding,
 * filtered by the layer's masks. Scratch blocks are built in Bind from the value layout and freed
 * in Unbind, so blending needs a bind first. The layer mixer's per-layer lists share the input
 * index and must stay equal in length.
 */
#include "Modules/Animation/Director/AnimationMixerPlayable.h"

#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/ValueArrayBlend.h"
#include "Modules/Animation/kestrane/avatar/AvatarConstant.h"
#include "Modules/Animation/kestrane/human/Human.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Modules/Animation/kestrane/skeleton/Skeleton.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

namespace
{
namespace mixerplayable
{
// A count of zero gives true, so a value kind that the layout lacks does not make a mask count as
// blocking.
bool AllTrue(const bool* values, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        if (!values[i])
            return false;
    return true;
}

// Bind stores this result per layer, so that the passes can skip the mask AND for a layer whose
// mask blocks nothing.
bool LetsEveryValueThrough(const kestrane::ValueArrayMask& mask)
{
    return AllTrue(mask.m_PositionValues.Get(), mask.m_PositionCount) &&
           AllTrue(mask.m_QuaternionValues.Get(), mask.m_QuaternionCount) &&
           AllTrue(mask.m_ScaleValues.Get(), mask.m_ScaleCount) &&
           AllTrue(mask.m_FloatValues.Get(), mask.m_FloatCount) && AllTrue(mask.m_IntValues.Get(), mask.m_IntCount);
}

// The hand bits of a body mask's second word.
constexpr uint32_t kLeftHandBit = 1u << 28;
constexpr uint32_t kRightHandBit = 1u << 29;

// Decides whether an input takes part. The resolved pointer is left untouched when the weight test
// fails, and may be set although the result is false for a delayed input, so use it only after a
// true result.
bool Active(const Playable& mixer, int index, AnimationPlayable*& resolved)
{
    // Written as a negated comparison so that a NaN weight is rejected along with zero and
    // negative ones.
    if (!(mixer.GetInputWeight(index) > 0.0f))
        return false;
    resolved = ResolveInput(mixer, index);
    return resolved != nullptr && resolved->GetPlayState() != kPlayStateDelayed;
}

void RunPass(bool motion, AnimationPlayable& playable, const EvalConstant& constant, const EvalInput& input,
             EvalOutput& output)
{
    if (motion)
        playable.MotionPass(constant, input, output);
    else
        playable.PosePass(constant, input, output);
}

// Gives the output a defined state when no input takes part: mask flags off, and motion and pose
// reset. A motion pass that wants no values turns off just the root flags and leaves the other
// flags as the caller had them.
void EmptyStep(bool motion, const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    if (motion)
    {
        if (constant.hasRootValues)
            kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                          constant.rootScaleIndex, output.mask, false);
        if (input.valuesWanted)
            kestrane::ValueArrayMaskClear(output.mask);
        kestrane::RootMotionOutputReset(output.motion);
        return;
    }
    kestrane::ValueArrayMaskClear(output.mask);
    // The human pose block is optional, so it is tested before it is reset.
    if (output.humanPose != nullptr)
        kestrane::HumanPoseReset(*output.humanPose);
}

// Defaults given with the evaluation win over the ones fixed at bind time. The result is null when
// neither is set.
const kestrane::ValueArray* DefaultsOf(const EvalConstant& constant, const EvalInput& input)
{
    return input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues;
}
} // namespace mixerplayable
} // namespace

AnimationMixerPlayable::AnimationMixerPlayable(bool passThrough) : AnimationPlayable(passThrough) {}

AnimationMixerPlayable::~AnimationMixerPlayable()
{
    // Unbind may have run already. FreeBlocks leaves null pointers behind, so nothing is freed
    // twice.
    FreeBlocks();
}

int32_t AnimationMixerPlayable::ScriptClassPlace() const
{
    return AnimationScriptingClasses::kPlace_animationMixerPlayable;
}

bool AnimationMixerPlayable::ConnectInput(Playable* source, int index, int sourcePort)
{
    if (!AnimationPlayable::ConnectInput(source, index, sourcePort))
        return false;
    // Room for all inputs is reserved while connecting, so that filling the lists in Blend need
    // not allocate during a frame.
    m_ActiveWeights.reserve(GetInputCount());
    m_ActiveInputs.reserve(GetInputCount());
    return true;
}

void AnimationMixerPlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    Blend(true, constant, input, output);
}

void AnimationMixerPlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    Blend(false, constant, input, output);
}

// Takes one of three routes: no active input gives the empty output, a single one at exactly 1 is
// evaluated in place, and anything else is accumulated. A single input at weight 0.5 therefore
// still goes through the accumulation, where the finishing step receives the sum 0.5.
void AnimationMixerPlayable::Blend(bool motion, const EvalConstant& constant, const EvalInput& input,
                                   EvalOutput& output)
{
    using namespace mixerplayable;
    // The two lists are filled in step, so entry j of one belongs to entry j of the other. It is
    // not the port index: with ports 0 and 2 active, port 2 sits at j = 1.
    m_ActiveInputs.resize_uninitialized(0);
    m_ActiveWeights.resize_uninitialized(0);
    for (int i = 0; i < GetInputCount(); ++i)
    {
        AnimationPlayable* resolved = nullptr;
        if (Active(*this, i, resolved))
        {
            m_ActiveInputs.push_back(resolved);
            m_ActiveWeights.push_back(GetInputWeight(i));
        }
    }
    if (m_ActiveInputs.empty())
    {
        EmptyStep(motion, constant, input, output);
        return;
    }
    // A lone input at full weight evaluates straight into the caller's output.
    if (m_ActiveInputs.size() == 1 && m_ActiveWeights[0] == 1.0f)
    {
        // This route needs no work output, so it also runs before Bind has created one. The input
        // sets the written flags of the caller's output itself.
        RunPass(motion, *m_ActiveInputs[0], constant, input, output);
        return;
    }
    if (m_WorkOutput == nullptr)
        return; // not bound

    const bool human = constant.humanoid;
    // The pose is blended only if both the destination and the work output have one. The pose pass
    // then blends it unconditionally, the motion pass only on request.
    const bool poses = human && output.humanPose != nullptr && m_WorkOutput->humanPose != nullptr &&
                       (motion ? input.humanPoseWanted : true);
    if (motion)
    {
        kestrane::RootMotionOutputClear(output.motion, human);
        output.targetWritten = false;
    }
    if (poses)
        kestrane::HumanPoseClearForAccumulation(*output.humanPose);
    // Values keep their weight sums in their own array, because each input brings a mask and may
    // leave some values out. Root motion and the human pose use the single sum instead.
    kestrane::ValueArrayWeightClear(m_WeightSums);
    kestrane::ValueArrayMaskClear(m_WorkMask);
    // The pose pass blends all values. A motion pass without wanted values touches just the root
    // position, rotation and scale, if the layout has them.
    const bool allValues = !motion || input.valuesWanted;
    float sum = 0.0f;
    // A matched target is the heaviest input's, the first on equal weights.
    float targetWeight = 0.0f;
    for (size_t j = 0; j < m_ActiveInputs.size(); ++j)
    {
        const float w = m_ActiveWeights[j];
        EvalOutput& work = *m_WorkOutput;
        // All inputs share one work output. Without this reset, an input that writes no target
        // would appear to have written the one of the input before it.
        work.rootMotionWritten = work.humanPoseWritten = work.targetWritten = false;
        // An input that writes no pose adds the neutral one, not the pose the input before it left.
        if (poses)
            kestrane::HumanPoseReset(*work.humanPose);
        RunPass(motion, *m_ActiveInputs[j], constant, input, work);
        // With weights 0.3, 0.5 and 0.5, targetWeight goes from 0 to 0.3 to 0.5, and the third
        // input fails the strict comparison, so the second one's target stays.
        if (motion && work.targetWritten && w > targetWeight)
        {
            output.target = work.target;
            output.targetWritten = true;
            targetWeight = w;
        }
        if (allValues)
            kestrane::ValueArrayAccumulate(work.values, work.mask, output.values, m_WorkMask, m_WeightSums, w);
        else if (constant.hasRootValues)
            kestrane::ValueArrayAccumulateAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                             constant.rootScaleIndex, work.values, work.mask, output.values, m_WorkMask,
                                             m_WeightSums, w);
        if (motion)
            kestrane::RootMotionOutputAccumulate(output.motion, work.motion, human, input.bodyMask, w);
        if (poses)
            kestrane::HumanPoseAccumulate(*output.humanPose, *work.humanPose, w);
        // One writing input is enough to mark the output as written. The flag is added to what the
        // caller left there, so the caller must clear it beforehand.
        output.rootMotionWritten |= work.rootMotionWritten;
        output.humanPoseWritten |= work.humanPoseWritten;
        output.footIK |= work.footIK;
        output.ikPass |= work.ikPass;
        sum += w;
    }
    // The result of an additive layer is added onto the layers below, so no default values may be
    // mixed into it; null tells the finishing step that there are none.
    const kestrane::ValueArray* defaults = input.additiveLayer ? nullptr : DefaultsOf(constant, input);
    if (allValues)
        kestrane::ValueArrayFinishAccumulation(defaults, m_WorkMask, m_WeightSums, output.values);
    else if (constant.hasRootValues)
        kestrane::ValueArrayFinishAccumulationAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                                 constant.rootScaleIndex, defaults, m_WorkMask, m_WeightSums,
                                                 output.values);
    if (motion)
        kestrane::RootMotionOutputFinishAccumulation(output.motion, human, input.bodyMask, &sum);
    if (poses)
        kestrane::HumanPoseFinishAccumulation(*output.humanPose, &sum);
    // The mask is gathered in m_WorkMask and replaces the caller's flags only now, after the
    // finishing step has read it. On the root-only route, the flags of the other values stay as
    // they were.
    if (allValues)
        kestrane::ValueArrayMaskCopy(m_WorkMask, output.mask);
    else if (constant.hasRootValues)
        kestrane::ValueArrayMaskCopyAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                       m_WorkMask, output.mask);
}

// Blocks are sized from this layout and kept while m_Bound is set, so a different layout takes
// effect only after an Unbind. The base Bind runs in either case.
void AnimationMixerPlayable::Bind(const EvalConstant& constant)
{
    if (!m_Bound)
    {
        m_WeightSums = kestrane::CreateValueArrayWeight(constant.values, m_Allocator);
        m_WorkMask = kestrane::CreateValueArrayMask(constant.values, m_Allocator);
        m_WorkOutput = CreateEvalOutput(constant, constant.humanoid, m_Allocator);
    }
    AnimationPlayable::Bind(constant);
}

// The null pointers matter beyond avoiding a double free: Blend reads a null m_WorkOutput as not
// bound.
void AnimationMixerPlayable::FreeBlocks()
{
    kestrane::DestroyValueArrayWeight(m_WeightSums, m_Allocator);
    kestrane::DestroyValueArrayMask(m_WorkMask, m_Allocator);
    DestroyEvalOutput(m_WorkOutput, m_Allocator);
    m_WeightSums = nullptr;
    m_WorkMask = nullptr;
    m_WorkOutput = nullptr;
}

void AnimationMixerPlayable::Unbind()
{
    FreeBlocks();
    AnimationPlayable::Unbind();
}

AnimationLayerMixerPlayable::AnimationLayerMixerPlayable(bool passThrough) : AnimationPlayable(passThrough) {}

AnimationLayerMixerPlayable::~AnimationLayerMixerPlayable()
{
    FreeBlocks();
    FreeSkeletonMasks();
}

int32_t AnimationLayerMixerPlayable::ScriptClassPlace() const
{
    return AnimationScriptingClasses::kPlace_animationLayerMixerPlayable;
}

// Keeps one layer record per input and is called by the setters before they index m_Layers. A
// changed count asks for a rebind, because Bind builds the outputs and value masks per layer;
// until then Pass returns early.
void AnimationLayerMixerPlayable::SyncLayers()
{
    const size_t count = (size_t)GetInputCount();
    if (m_Layers.size() == count)
        return;
    // The records own their skeleton masks, so those beyond the new count are destroyed before the
    // shrink drops them: going from 3 inputs to 1 frees the masks of layers 1 and 2. When growing,
    // the loop does not run.
    for (size_t i = count; i < m_Layers.size(); ++i)
        kestrane::DestroySkeletonMask(m_Layers[i].skeletonMask, m_Allocator);
    if (count < m_Layers.size())
        m_Layers.resize_uninitialized(count);
    else
        m_Layers.resize_initialized(count, AnimationLayer());
    RequestRebind(*this);
}

void AnimationLayerMixerPlayable::SetInputCount(int count)
{
    AnimationPlayable::SetInputCount(count);
    SyncLayers();
}

// The weight is kept twice: the passes blend by the weight of the port, while CollectClipEvents
// also tests the one in the layer record.
void AnimationLayerMixerPlayable::SetInputWeight(int index, float weight)
{
    AnimationPlayable::SetInputWeight(index, weight);
    SyncLayers();
    if (index >= 0 && (size_t)index < m_Layers.size())
        m_Layers[index].weight = weight;
}

bool AnimationLayerMixerPlayable::ConnectInput(Playable* source, int index, int sourcePort)
{
    const bool connected = AnimationPlayable::ConnectInput(source, index, sourcePort);
    // Runs whatever the connection's result, since it compares the counts itself and does nothing
    // when they agree.
    SyncLayers();
    return connected;
}

void AnimationLayerMixerPlayable::SetLayerWeight(int index, float weight)
{
    SyncLayers();
    if (index >= 0 && (size_t)index < m_Layers.size())
        m_Layers[index].weight = weight;
}

void AnimationLayerMixerPlayable::SetLayerAdditive(int index, bool additive)
{
    SyncLayers();
    if (index >= 0 && (size_t)index < m_Layers.size())
        m_Layers[index].additive = additive ? 1 : 0;
}

// The body mask is stored by value and read in each pass, whereas the skeleton mask is copied and
// worked into per-value flags by Bind, which is why a rebind is requested. The caller keeps
// ownership of the mask it passes in.
void AnimationLayerMixerPlayable::SetLayerMasks(int index, const kestrane::HumanPoseMask& bodyMask,
                                                const kestrane::SkeletonMask* skeletonMask)
{
    SyncLayers();
    if (index < 0 || (size_t)index >= m_Layers.size())
        return;
    AnimationLayer& layer = m_Layers[index];
    layer.bodyMask = bodyMask;
    kestrane::DestroySkeletonMask(layer.skeletonMask, m_Allocator);
    layer.skeletonMask = skeletonMask != nullptr ? kestrane::CreateSkeletonMask(skeletonMask->m_Count,
                                                                                skeletonMask->m_Data.Get(), m_Allocator)
                                                 : nullptr;
    RequestRebind(*this);
}

// The records stay and only their masks go. The null pointers let the destructor run this again
// after Destroy.
void AnimationLayerMixerPlayable::FreeSkeletonMasks()
{
    for (AnimationLayer& layer : m_Layers)
    {
        kestrane::DestroySkeletonMask(layer.skeletonMask, m_Allocator);
        layer.skeletonMask = nullptr;
    }
}

void AnimationLayerMixerPlayable::Destroy()
{
    FreeSkeletonMasks();
    AnimationPlayable::Destroy();
}

void AnimationLayerMixerPlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    Pass(true, constant, input, output);
}

void AnimationLayerMixerPlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    Pass(false, constant, input, output);
}

// Evaluates each layer into its own output and blends it over the result of the layers below, in
// input order. A lone override layer takes a shorter route without blending.
void AnimationLayerMixerPlayable::Pass(bool motion, const EvalConstant& constant, const EvalInput& input,
                                       EvalOutput& output)
{
    using namespace mixerplayable;
    // The counts can disagree between a change of inputs and the next bind. The output is then
    // left as the caller passed it.
    if (!m_Bound || m_LayerOutputs.size() != (size_t)GetInputCount() || m_Layers.size() != m_LayerOutputs.size())
        return;
    const bool human = constant.humanoid;
    // One override layer: evaluated in place, then kept as the layer's last pose.
    if (GetInputCount() == 1 && !m_Layers[0].additive)
    {
        // The input is resolved without a weight test, so on this route a port weight of 0.3 gives
        // the same result as 1.
        AnimationPlayable* resolved = ResolveInput(*this, 0);
        if (resolved == nullptr)
            return;
        EvalInput layerInput = input;
        layerInput.additiveLayer = false;
        layerInput.bodyMask = m_Layers[0].bodyMask;
        // With no layer below, the current values are the ones this layer produced in its last
        // pass. The route for several layers passes m_BaseValues instead.
        layerInput.currentValues = m_LayerOutputs[0]->values;
        RunPass(motion, *resolved, constant, layerInput, output);
        if (!m_LayerMaskPasses[0])
            kestrane::ValueArrayMaskAnd(output.mask, m_LayerValueMasks[0]);
        // Copied after the mask has been applied, so the kept output carries the reduced mask.
        CopyEvalOutput(output, *m_LayerOutputs[0]);
        return;
    }

    if (motion)
    {
        kestrane::RootMotionOutputReset(output.motion);
        kestrane::ValueArrayMaskClear(output.mask);
        output.targetWritten = false;
    }
    else
    {
        kestrane::ValueArrayMaskClear(output.mask);
        if (output.humanPose != nullptr)
            kestrane::HumanPoseReset(*output.humanPose);
    }
    // A motion pass that wants no values blends the root values alone.
    const bool allValues = !motion || input.valuesWanted;
    const bool rootOnly = !allValues && constant.hasRootValues;
    // Seeds the base with the values the output holds on entry, for those entries that no layer
    // has written yet.
    if (allValues)
        kestrane::ValueArrayCopy(output.values, m_BaseValues);
    const kestrane::ValueArray* defaults = DefaultsOf(constant, input);
    const bool hasLeftHand = constant.avatar != nullptr && constant.avatar->m_Human.Get() != nullptr &&
                             constant.avatar->m_Human->m_HasLeftHand;
    const bool hasRightHand = constant.avatar != nullptr && constant.avatar->m_Human.Get() != nullptr &&
                              constant.avatar->m_Human->m_HasRightHand;

    for (int i = 0; i < GetInputCount(); ++i)
    {
        const float w = GetInputWeight(i);
        AnimationPlayable* resolved = nullptr;
        if (!Active(*this, i, resolved))
            continue;
        const AnimationLayer& layer = m_Layers[i];
        EvalOutput& layerOutput = *m_LayerOutputs[i];
        // Brings the base up to date with what the lower layers have written, so that the layer
        // about to run sees their result as its current values. For the first active layer the
        // mask is still clear and nothing is copied.
        if (allValues)
            kestrane::ValueArrayMaskedCopy(output.values, m_BaseValues, output.mask);

        // A fresh copy per layer keeps the additive flag and body mask of one layer from reaching
        // the next.
        EvalInput layerInput = input;
        layerInput.additiveLayer = layer.additive != 0;
        layerInput.bodyMask = layer.bodyMask;
        layerInput.currentValues = m_BaseValues;
        // Layer outputs outlive the frame, so flags left from an earlier pass would pass off old
        // motion, poses or targets as new.
        layerOutput.rootMotionWritten = layerOutput.humanPoseWritten = layerOutput.targetWritten = false;
        RunPass(motion, *resolved, constant, layerInput, layerOutput);
        if (!m_LayerMaskPasses[i])
            kestrane::ValueArrayMaskAnd(layerOutput.mask, m_LayerValueMasks[i]);

        const bool additive = layer.additive != 0;
        // Without a wanted human pose the root values always pass. Otherwise the layer must affect
        // the root and, for a humanoid, have the lowest bit of the body mask's first word set: a
        // word of 6 gives 6 & 1 = 0 and blocks the root, a word of 7 lets it through.
        const bool rootAllowed =
            !input.humanPoseWanted || ((!human || (layer.bodyMask.m_Word[0] & 1u) != 0) && m_LayerAffectsRoot[i]);
        if (!rootAllowed && constant.hasRootValues)
            // The root stays with the layers below.
            kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                          constant.rootScaleIndex, layerOutput.mask, false);
        if (allValues)
            kestrane::ValueArrayBlendLayer(defaults, layerOutput.values, layerOutput.mask, additive, output.values,
                                           output.mask, w);
        else if (rootOnly)
            kestrane::ValueArrayBlendLayerAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                             constant.rootScaleIndex, defaults, layerOutput.values, layerOutput.mask,
                                             additive, output.values, output.mask, w);
        if (motion)
        {
            // Additive layers contribute no root motion and no target, whatever their masks say.
            if (input.rootMotionWanted && !additive && m_LayerAffectsRoot[i])
            {
                kestrane::RootMotionOutputBlend(output.motion, layerOutput.motion, human, layer.bodyMask, w);
                output.rootMotionWritten |= layerOutput.rootMotionWritten;
                // The target of the highest layer that moves the root.
                if (layerOutput.targetWritten)
                {
                    output.target = layerOutput.target;
                    output.targetWritten = true;
                }
            }
        }
        else if (output.humanPose != nullptr && layerOutput.humanPose != nullptr && layerOutput.humanPoseWritten)
        {
            // A layer that wrote no pose in this pass does not get here, since its block may still
            // hold an older one. The mask is copied because the hand bits are removed for this
            // avatar alone: without a left hand, a second word of 0x30000000 becomes 0x20000000.
            kestrane::HumanPoseMask mask = layer.bodyMask;
            if (!hasLeftHand)
                mask.m_Word[1] &= ~kLeftHandBit;
            if (!hasRightHand)
                mask.m_Word[1] &= ~kRightHandBit;
            if (additive)
                kestrane::HumanPoseAddAdditive(*output.humanPose, *layerOutput.humanPose, mask, w);
            else
                kestrane::HumanPoseBlend(*output.humanPose, *layerOutput.humanPose, mask, w);
            // Set only here, so the flag stays as the caller left it when no layer supplies a
            // pose.
            output.humanPoseWritten = true;
        }
        output.footIK |= layerOutput.footIK;
        output.ikPass |= layerOutput.ikPass;
    }
}

// Passes the weight down as a product: an incoming 0.5 and an input weight of 0.4 report events at
// 0.2. The loop is also bounded by m_Layers, which may be shorter than the input count.
void AnimationLayerMixerPlayable::CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight)
{
    for (int i = 0; i < GetInputCount() && (size_t)i < m_Layers.size(); ++i)
    {
        if (GetInput(i).source == nullptr || !(m_Layers[i].weight > 0.0f))
            continue;
        if (AnimationPlayable* resolved = ResolveInput(*this, i))
            resolved->CollectClipEvents(spans, weight * GetInputWeight(i));
    }
}

// Builds each per-layer list by appending in input order, so the lists must be empty on entry, as
// FreeBlocks leaves them. The skeleton masks are turned into one flag per value here, which spares
// the passes the search by path hash.
void AnimationLayerMixerPlayable::Bind(const EvalConstant& constant)
{
    if (!m_Bound)
    {
        SyncLayers();
        const int count = GetInputCount();
        const kestrane::ValueArrayConstant* values = constant.values;
        for (int i = 0; i < count; ++i)
            m_LayerOutputs.push_back(CreateEvalOutput(constant, constant.humanoid, m_Allocator));
        m_BaseValues = kestrane::CreateValueArray(values, m_Allocator);
        // Layers affect the root by default. Only masked layers above the first are decided again
        // further down.
        m_LayerAffectsRoot.resize_initialized(count, 1);
        const kestrane::Skeleton* skeleton =
            constant.avatar != nullptr ? constant.avatar->m_AvatarSkeleton.Get() : nullptr;
        for (int i = 0; i < count; ++i)
        {
            const kestrane::SkeletonMask* skeletonMask = m_Layers[i].skeletonMask;
            // A skeleton mask without elements counts as no mask rather than as one that blocks
            // everything.
            const bool masked = skeletonMask != nullptr && skeletonMask->m_Count > 0;
            kestrane::ValueArrayMask* mask = kestrane::CreateValueArrayMask(values, m_Allocator);
            m_LayerValueMasks.push_back(mask);
            // Searches for an element of positive weight with the given hash. A hash of 0 matches
            // any such element, so a value with ID 0 passes as soon as the mask weighs anything at
            // all. It reads skeletonMask unchecked, so callers must test masked first.
            const auto maskWeighs = [&](uint32_t pathHash)
            {
                for (uint32_t e = 0; e < skeletonMask->m_Count; ++e)
                {
                    const kestrane::SkeletonMaskElement& element = skeletonMask->m_Data[e];
                    if (element.m_Weight > 0.0f && (pathHash == 0 || element.m_PathHash == pathHash))
                        return true;
                }
                return false;
            };
            for (uint32_t v = 0; values != nullptr && v < values->m_Count; ++v)
            {
                const kestrane::ValueConstant& value = values->m_ValueArray[v];
                // Floats pass whatever the skeleton mask says; integers and transform values need
                // a weighing element. The order of the tests also keeps maskWeighs from running on
                // a null mask.
                const bool on = value.m_Type == kestrane::kFloatType || !masked || maskWeighs(value.m_ID);
                bool* slot = nullptr;
                // m_Index counts within its own kind, so it is checked against that kind's length.
                // An index out of range or an unknown type leaves slot null, and no flag is
                // written.
                switch (value.m_Type)
                {
                case kestrane::kFloatType:
                    slot = value.m_Index < mask->m_FloatCount ? &mask->m_FloatValues[value.m_Index] : nullptr;
                    break;
                case kestrane::kInt32Type:
                    slot = value.m_Index < mask->m_IntCount ? &mask->m_IntValues[value.m_Index] : nullptr;
                    break;
                case kestrane::kPositionType:
                    slot = value.m_Index < mask->m_PositionCount ? &mask->m_PositionValues[value.m_Index] : nullptr;
                    break;
                case kestrane::kQuaternionType:
                    slot = value.m_Index < mask->m_QuaternionCount ? &mask->m_QuaternionValues[value.m_Index] : nullptr;
                    break;
                case kestrane::kScaleType:
                    slot = value.m_Index < mask->m_ScaleCount ? &mask->m_ScaleValues[value.m_Index] : nullptr;
                    break;
                default:
                    break;
                }
                if (slot != nullptr)
                    *slot = on;
            }
            m_LayerMaskPasses.push_back(mixerplayable::LetsEveryValueThrough(*mask) ? 1 : 0);
            // The first layer keeps its root, masked or not. Above it, a masked layer keeps the
            // root only in a non-humanoid setup whose root motion bone is weighed by the mask; a
            // bone index of -1, a missing skeleton or a humanoid gives 0.
            if (i > 0 && masked)
            {
                const int32_t bone = constant.rootMotionBoneIndex;
                // The test for a negative index comes before the unsigned cast, and both range
                // tests come before m_ID is read.
                const bool boneWeighs = !constant.humanoid && bone >= 0 && skeleton != nullptr &&
                                        (uint32_t)bone < skeleton->m_Count && maskWeighs(skeleton->m_ID[bone]);
                m_LayerAffectsRoot[i] = boneWeighs ? 1 : 0;
            }
        }
    }
    AnimationPlayable::Bind(constant);
}

void AnimationLayerMixerPlayable::FreeBlocks()
{
    // The lists hold raw pointers, so the blocks are destroyed before the lists are cleared.
    for (EvalOutput* output : m_LayerOutputs)
        DestroyEvalOutput(output, m_Allocator);
    for (kestrane::ValueArrayMask* mask : m_LayerValueMasks)
        kestrane::DestroyValueArrayMask(mask, m_Allocator);
    m_LayerOutputs.clear();
    m_LayerValueMasks.clear();
    m_LayerMaskPasses.clear();
    m_LayerAffectsRoot.clear();
    kestrane::DestroyValueArray(m_BaseValues, m_Allocator);
    m_BaseValues = nullptr;
}

// The layer records and their skeleton masks survive, since the next Bind builds the value masks
// from them again.
void AnimationLayerMixerPlayable::Unbind()
{
    FreeBlocks();
    AnimationPlayable::Unbind();
}
