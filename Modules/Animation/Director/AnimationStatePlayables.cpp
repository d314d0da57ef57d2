/*
 * Builds the playable subtree behind one controller layer and carries out the state machine's
 * requests on it. A request names a motion set and a slot; the motion set picks a mixer, the slot
 * picks one of its inputs, and the blend tree found there turns the request into clip weights,
 * speeds and times. Transitions start and end by moving playables between inputs, so a playable
 * looked up by slot must be looked up again after each move. A state has to be set before its leaf
 * weights, and the weights before the times, since each step reads what the one before it stored.
 */
#include "Modules/Animation/Director/AnimationStatePlayables.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/BlendTree.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

AnimationBlendTreePlayable* AnimationBlendTreePlayable::Create(PlayableGraph& graph, int leafCount)
{
    AnimationBlendTreePlayable* tree = graph.CreatePlayable<AnimationBlendTreePlayable>();
    for (int i = 0; i < leafCount; ++i)
    {
        AnimationClipPlayable* clip = graph.CreatePlayable<AnimationClipPlayable>();
        // Index -1 appends, so the clip made in round i lands at input i, which is the input
        // weighted next.
        tree->ConnectQuietly(clip, -1);
        tree->SetInputWeight(i, 0.0f);
    }
    // The pose playable must be connected last, because ClipInputCount and GetPoseInput find it by
    // position alone: with leafCount 3 the clips are inputs 0 to 2 and the pose is input 3.
    tree->ConnectQuietly(graph.CreatePlayable<AnimationPosePlayable>(), -1);
    tree->SetInputWeight(leafCount, 0.0f);
    return tree;
}

// The bound is ClipInputCount, not the input count, so the pose input at the end is never handed
// out as a clip. An index out of range gives null.
AnimationClipPlayable* AnimationBlendTreePlayable::GetClipInput(int index) const
{
    return index >= 0 && index < ClipInputCount() ? AnimationPlayableAs<AnimationClipPlayable>(GetInput(index).source)
                                                  : nullptr;
}

AnimationPosePlayable* AnimationBlendTreePlayable::GetPoseInput() const
{
    return GetInputCount() > 0 ? AnimationPlayableAs<AnimationPosePlayable>(GetInput(GetInputCount() - 1).source)
                               : nullptr;
}

// Walks the nodes once and gives each leaf with a clip the next free clip input, recording both
// directions of the mapping. Leaves with clip 7, no clip and clip 9 give m_LeafInputs {0, -1, 1},
// m_InputClipIDs starting {7, 9} and two active leaves. A null tree or state leaves the former
// state in place.
void AnimationBlendTreePlayable::SetState(const kestrane::BlendTreeConstant* tree, const kestrane::StateConstant* state,
                                          AnimationClip* const* clips, uint32_t clipCount)
{
    if (tree == nullptr || state == nullptr)
        return;
    m_LeafInputs.resize_uninitialized(0);
    // Emptied before the fill below so that the -1 reaches every entry and no clip index of the
    // former state survives.
    m_InputClipIDs.resize_uninitialized(0);
    m_InputClipIDs.resize_initialized(ClipInputCount(), -1);
    int next = 0;
    for (uint32_t n = 0; n < tree->m_NodeCount; ++n)
    {
        const kestrane::BlendTreeNodeConstant* node = tree->m_NodeArray[n].Get();
        if (node == nullptr || node->m_ChildCount != 0)
            continue;
        // A leaf without a clip, or one for which no input is left, still gets an entry: leaf
        // indices count every leaf, and leaving one out would shift all those after it.
        if (node->m_ClipID == kestrane::kNoClip || next >= ClipInputCount())
        {
            m_LeafInputs.push_back(-1);
            continue;
        }
        AnimationClipPlayable* input = GetClipInput(next);
        m_InputClipIDs[next] = (int32_t)node->m_ClipID;
        m_LeafInputs.push_back(next++);
        if (input == nullptr)
            continue;
        // A clip index beyond the list clears the input instead of reading past the array; the
        // leaf keeps its place in the mapping.
        input->SetClip(node->m_ClipID < clipCount ? clips[node->m_ClipID] : nullptr);
        const uint32_t record[5] = {state->m_NameID, state->m_PathID, state->m_FullPathID, state->m_TagID,
                                    state->m_Loop ? 1u : 0u};
        input->SetStateRecord(record, sizeof(record));
        input->SetStateInfo(&m_StateOutput);
    }
    m_ActiveLeafCount = (uint32_t)next;
    // The tree is reused from state to state, so inputs beyond the last mapped leaf may still hold
    // clips of a larger state and are emptied.
    for (int i = next; i < ClipInputCount(); ++i)
        if (AnimationClipPlayable* input = GetClipInput(i))
            input->SetClip(nullptr);
    m_IKOnFeet = state->m_IKOnFeet;
    m_WriteDefaults = state->m_WriteDefaultValues;
    m_Speed = state->m_Speed;
}

void AnimationBlendTreePlayable::SetLeafWeights(const kestrane::BlendTreeOutput* leaves, bool mirror, float cycleOffset)
{
    // The leaf list names only what weighs now. Without this reset a leaf that dropped out of the
    // blend would keep the weight of an earlier call.
    for (int i = 0; i < ClipInputCount(); ++i)
        SetInputWeight(i, 0.0f);
    uint32_t set = 0;
    // The list ends at its capacity, at the first entry with clip ID -1, or once as many leaves as
    // the state has active inputs were applied, whichever comes first.
    for (uint32_t l = 0; leaves != nullptr && l < leaves->capacity && set < m_ActiveLeafCount; ++l)
    {
        const kestrane::BlendTreeLeaf& leaf = leaves->leaves[l];
        if (leaf.clipID == -1)
            break;
        // leafIndex counts leaf nodes, not inputs, so it goes through m_LeafInputs. A leaf mapped
        // to -1 has nothing to play and does not count towards the limit.
        if (leaf.leafIndex < 0 || (size_t)leaf.leafIndex >= m_LeafInputs.size() || m_LeafInputs[leaf.leafIndex] < 0)
            continue;
        const int index = m_LeafInputs[leaf.leafIndex];
        SetInputWeight(index, leaf.weight);
        ++set;
        if (AnimationClipPlayable* clip = GetClipInput(index))
        {
            // A state speed of 2 with an inverse duration of 0.5 gives the clip speed 1. The state
            // speed was stored by SetState.
            clip->SetSpeed(m_Speed * leaf.inverseDuration);
            // The two mirrors cancel out: a mirrored leaf in a mirrored state plays unmirrored.
            clip->SetMirror(leaf.mirror != mirror);
            // Mirroring by the state also shifts the clip half a cycle, whatever the leaf's own
            // mirror says: offsets 0.1 and 0.2 give 0.3 plain and 0.8 mirrored.
            clip->SetCycleOffset(leaf.cycleOffset + cycleOffset + (mirror ? 0.5f : 0.0f));
        }
    }
}

// Relies on the weights set before: inputs at 0 or without a clip are passed over and keep their
// old times. The result counts only weights above 0, although an input with a negative weight gets
// its times too.
bool AnimationBlendTreePlayable::SetTimes(const kestrane::SlotMotionTimes& times)
{
    bool weighted = false;
    m_StateOutput.speed = times.speedMultiplier;
    for (int i = 0; i < ClipInputCount(); ++i)
    {
        AnimationClipPlayable* clip = GetClipInput(i);
        if (GetInputWeight(i) == 0.0f || clip == nullptr || clip->GetClip() == nullptr)
            continue;
        weighted |= GetInputWeight(i) > 0.0f;
        clip->SetIKOnFeet(m_IKOnFeet != 0);
        // With a time parameter the value held so far is passed on as the earlier one, so going
        // from 0.2 to 0.5 sets the pair (0.2, 0.5). An unchanged value leaves the pair alone,
        // which keeps that earlier time.
        if (!times.timeParameter)
            clip->SetParameterTimes(-1.0f, -1.0f);
        else if (times.motionTime != clip->GetCurrentParameterTime())
            clip->SetParameterTimes(clip->GetCurrentParameterTime(), times.motionTime);
        // Motion times count clip lengths: for a clip of length 2 a motion time of 1.25 becomes
        // 2.5.
        const float length = clip->GetClip()->GetLength();
        clip->SetTime(length * times.motionTime);
        clip->SetPreviousTime(length * times.previousTime);
        clip->SetStateInfo(&m_StateOutput);
        clip->SetWriteDefaults(m_WriteDefaults != 0);
    }
    return weighted;
}

void AnimationBlendTreePlayable::RefreshClips(AnimationClip* const* clips, uint32_t clipCount)
{
    // m_InputClipIDs is empty until the first SetState, hence the second bound.
    for (int i = 0; i < ClipInputCount() && (size_t)i < m_InputClipIDs.size(); ++i)
        if (AnimationClipPlayable* input = GetClipInput(i))
            // Inputs a transition or a state without motion cleared stay clear.
            if (m_InputClipIDs[i] >= 0 && input->GetClip() != nullptr)
                input->SetClip((uint32_t)m_InputClipIDs[i] < clipCount ? clips[m_InputClipIDs[i]] : nullptr);
}

void AnimationBlendTreePlayable::SetPoseFallback(bool on)
{
    if (GetInputCount() == 0)
        return;
    SetInputWeight(GetInputCount() - 1, on ? 1.0f : 0.0f);
    // Switching the fallback on also asks for a fresh capture, which happens in the pose
    // playable's next AfterBind. Switching it off leaves the stored pose as it is.
    if (on)
        if (AnimationPosePlayable* pose = GetPoseInput())
            pose->m_CapturePending = 1;
}

uint32_t AnimationBlendTreePlayable::CountWeightedClips() const
{
    uint32_t count = 0;
    for (int i = 0; i < ClipInputCount(); ++i)
        if (GetInputWeight(i) != 0.0f)
            ++count;
    return count;
}

AnimationPosePlayable::~AnimationPosePlayable()
{
    DestroyEvalOutput(m_Pose, m_Allocator);
}

int32_t AnimationPosePlayable::ScriptClassPlace() const
{
    return AnimationScriptingClasses::kPlace_animationPosePlayable;
}

void AnimationPosePlayable::Bind(const EvalConstant& constant)
{
    // A repeated Bind keeps the pose allocated by the first one, together with what was captured
    // in it.
    if (!m_Bound)
        m_Pose = CreateEvalOutput(constant, constant.humanoid, m_Allocator);
    AnimationPlayable::Bind(constant);
}

void AnimationPosePlayable::Unbind()
{
    DestroyEvalOutput(m_Pose, m_Allocator);
    // Cleared so that the destructor does not free the same pose again, and so that both passes
    // see that there is nothing to replay.
    m_Pose = nullptr;
    AnimationPlayable::Unbind();
}

void AnimationPosePlayable::AfterBind(const EvalConstant& constant, const EvalOutput* pose)
{
    // The request stays pending while there is no storage, and is dropped only after the copy.
    // Without a pose to copy, the default values are taken with every mask entry set.
    if (m_CapturePending && m_Pose != nullptr)
    {
        if (pose != nullptr)
            CopyEvalOutput(*pose, *m_Pose);
        else
        {
            kestrane::ValueArrayCopy(constant.defaultValues, m_Pose->values);
            kestrane::ValueArrayMaskFill(m_Pose->mask, true);
        }
        // The root entries are marked as present even if the copied pose left them out, because
        // MotionPass takes the root mask from here.
        if (constant.hasRootValues)
            kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex,
                                          constant.rootScaleIndex, m_Pose->mask, true);
        m_CapturePending = 0;
    }
    AnimationPlayable::AfterBind(constant, pose);
}

void AnimationPosePlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    if (m_Pose == nullptr)
        return;
    // Defaults that come with the input win over those of the constant: a controller playable puts
    // its parameter values there. The mask is that of the stored pose in either case.
    const kestrane::ValueArray* source =
        m_UseDefaults ? (input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues)
                      : m_Pose->values;
    if (input.rootMotionWanted)
        output.motion = m_Pose->motion;
    // The root values go out in this pass even when no other values are wanted; PosePass masks
    // them out again.
    if (constant.hasRootValues)
    {
        kestrane::ValueArrayMaskCopyAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                       m_Pose->mask, output.mask);
        kestrane::ValueArrayCopyAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                   source, output.values);
    }
    if (input.valuesWanted)
    {
        kestrane::ValueArrayMaskCopy(m_Pose->mask, output.mask);
        kestrane::ValueArrayCopy(source, output.values);
    }
    output.rootMotionWritten = input.rootMotionWanted;
}

void AnimationPosePlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    if (m_Pose == nullptr)
        return;
    kestrane::ValueArrayMaskCopy(m_Pose->mask, output.mask);
    // Has to follow the full mask copy, which would otherwise set the root entries again.
    if (constant.hasRootValues)
        kestrane::ValueArrayMaskSetAt(constant.rootPositionIndex, constant.rootRotationIndex, constant.rootScaleIndex,
                                      output.mask, false);
    kestrane::ValueArrayCopy(m_UseDefaults
                                 ? (input.defaultValues != nullptr ? input.defaultValues : constant.defaultValues)
                                 : m_Pose->values,
                             output.values);
    if (constant.humanoid && output.humanPose != nullptr && m_Pose->humanPose != nullptr)
    {
        kestrane::HumanPoseCopy(*output.humanPose, *m_Pose->humanPose);
        output.humanPoseWritten = true;
        output.footIK = m_IKOnFeet != 0;
    }
}

AnimationStateMachineMixerPlayable* AnimationStateMachineMixerPlayable::Create(PlayableGraph& graph, int leafCount)
{
    AnimationStateMachineMixerPlayable* mixer = graph.CreatePlayable<AnimationStateMachineMixerPlayable>();
    mixer->ConnectQuietly(AnimationBlendTreePlayable::Create(graph, leafCount), -1);
    mixer->ConnectQuietly(AnimationBlendTreePlayable::Create(graph, leafCount), -1);
    mixer->ConnectQuietly(graph.CreatePlayable<AnimationPosePlayable>(), -1);
    // Input 0 is left alone here; the controller gives it weight 1 when it builds its layers.
    mixer->SetInputWeight(1, 0.0f);
    mixer->SetInputWeight(2, 0.0f);
    return mixer;
}

AnimationPlayable* AnimationStateMachineMixerPlayable::GetSlot(int index) const
{
    return index >= 0 && index < GetInputCount() ? AsAnimationPlayable(GetInput(index).source) : nullptr;
}

void AnimationStateMachineMixerPlayable::Reconnect(AnimationPlayable* source, int index)
{
    if (source != nullptr)
        ConnectQuietly(source, index);
}

// Swaps the current state with the pose playable while the next state stays at input 1. m_Mode
// doubles as the input that holds the pose, so in normal mode inputs {current, next, pose} become
// {pose, next, current}, the last one parked at weight 0.
void AnimationStateMachineMixerPlayable::StartInterruption(bool ikOnFeet, bool noCurrentMotion)
{
    AnimationPlayable* current = GetSlot(0);
    AnimationPlayable* pose = GetSlot(m_Mode);
    if (AnimationPosePlayable* posePlayable = AnimationPlayableAs<AnimationPosePlayable>(pose))
        posePlayable->m_IKOnFeet = ikOnFeet;
    m_NoCurrentMotion = noCurrentMotion ? 1 : 0;
    // Both playables are detached before either is attached again, since each takes over the input
    // the other had.
    DisconnectInput(0);
    DisconnectInput(m_Mode);
    Reconnect(pose, 0);
    Reconnect(current, 2);
    SetInputWeight(2, 0.0f);
    m_Mode = kInterrupted;
}

// Makes the next state the current one. A normal transition swaps inputs 0 and 1; an interrupted
// one turns {pose, next, parked} into {next, parked, pose}, which restores the normal layout. The
// weight of input 0 is left to the caller.
void AnimationStateMachineMixerPlayable::EndTransition()
{
    if (m_Mode != kInterrupted)
    {
        AnimationPlayable* current = GetSlot(0);
        AnimationPlayable* next = GetSlot(1);
        DisconnectInput(0);
        DisconnectInput(1);
        Reconnect(next, 0);
        Reconnect(current, 1);
        // The tree that just left is emptied, so that it waits at input 1 without clips or weights
        // of the finished state.
        if (AnimationBlendTreePlayable* former = AnimationPlayableAs<AnimationBlendTreePlayable>(current))
            for (int i = 0; i < former->ClipInputCount(); ++i)
            {
                former->SetInputWeight(i, 0.0f);
                if (AnimationClipPlayable* clip = former->GetClipInput(i))
                    clip->SetClip(nullptr);
            }
    }
    else
    {
        AnimationPlayable* pose = GetSlot(0);
        AnimationPlayable* next = GetSlot(1);
        AnimationPlayable* parked = GetSlot(2);
        DisconnectInput(0);
        DisconnectInput(1);
        DisconnectInput(2);
        Reconnect(next, 0);
        Reconnect(parked, 1);
        Reconnect(pose, 2);
        if (AnimationPosePlayable* posePlayable = AnimationPlayableAs<AnimationPosePlayable>(pose))
            posePlayable->m_IKOnFeet = 0;
        m_Mode = kNormal;
    }
    SetInputWeight(1, 0.0f);
    SetInputWeight(2, 0.0f);
}

// Moves the inputs only if the layout differs from the recorded one, so repeating the call with
// the same flag changes nothing.
void AnimationStateMachineMixerPlayable::SyncToRecordedTransition(bool inTransition, bool ikOnFeet)
{
    if (m_Mode == kInterrupted && !inTransition)
        EndTransition();
    else if (m_Mode != kInterrupted && inTransition)
        StartInterruption(ikOnFeet, false);
}

// Looked up anew on each call because transitions move the trees. During an interruption the
// current slot holds the pose playable, so the result is null and requests for that slot do
// nothing.
AnimationBlendTreePlayable* PlayableStateMachineMixers::Tree(uint32_t motionSet, kestrane::StateSlot slot) const
{
    AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet);
    return mixer != nullptr ? AnimationPlayableAs<AnimationBlendTreePlayable>(mixer->GetSlot((int)slot)) : nullptr;
}

void PlayableStateMachineMixers::SetSlotWeight(uint32_t motionSet, kestrane::StateSlot slot, float weight)
{
    if (AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet))
        mixer->SetInputWeight((int)slot, weight);
}

float PlayableStateMachineMixers::GetSlotWeight(uint32_t motionSet, kestrane::StateSlot slot) const
{
    AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet);
    return mixer != nullptr ? mixer->GetInputWeight((int)slot) : 0.0f;
}

uint32_t PlayableStateMachineMixers::CountWeightedInputs(uint32_t motionSet, kestrane::StateSlot slot) const
{
    AnimationBlendTreePlayable* tree = Tree(motionSet, slot);
    return tree != nullptr ? tree->CountWeightedClips() : 0;
}

void PlayableStateMachineMixers::BindBlendTree(uint32_t motionSet, kestrane::StateSlot slot,
                                               const kestrane::StateConstant& state,
                                               const kestrane::BlendTreeConstant* tree,
                                               const kestrane::ControllerClipList& clips)
{
    (void)clips;
    AnimationBlendTreePlayable* playable = Tree(motionSet, slot);
    if (playable == nullptr)
        return;
    if (tree == nullptr)
    {
        // No motion: every clip input goes quiet.
        for (int i = 0; i < playable->ClipInputCount(); ++i)
        {
            playable->SetInputWeight(i, 0.0f);
            if (AnimationClipPlayable* clip = playable->GetClipInput(i))
                clip->SetClip(nullptr);
        }
        // With no active leaves SetLeafWeights stops before reading the mapping, which still
        // describes the former state.
        playable->m_ActiveLeafCount = 0;
        return;
    }
    playable->SetState(tree, &state, m_Clips, m_ClipCount);
}

void PlayableStateMachineMixers::EvaluateIntoSlot(uint32_t motionSet, kestrane::StateSlot slot,
                                                  const kestrane::BlendTreeOutput* leaves, bool mirror,
                                                  float cycleOffset)
{
    if (AnimationBlendTreePlayable* tree = Tree(motionSet, slot))
        tree->SetLeafWeights(leaves, mirror, cycleOffset);
}

bool PlayableStateMachineMixers::SetMotionTimes(uint32_t motionSet, kestrane::StateSlot slot,
                                                const kestrane::SlotMotionTimes& times)
{
    AnimationBlendTreePlayable* tree = Tree(motionSet, slot);
    return tree != nullptr && tree->SetTimes(times);
}

void PlayableStateMachineMixers::WeightPoseInput(uint32_t motionSet, kestrane::StateSlot slot, float weight)
{
    // The weight acts as a switch: 0.3 turns the pose input fully on.
    if (AnimationBlendTreePlayable* tree = Tree(motionSet, slot))
        tree->SetPoseFallback(weight > 0.0f);
}

void PlayableStateMachineMixers::Promote(uint32_t motionSet)
{
    if (AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet))
        mixer->EndTransition();
}

void PlayableStateMachineMixers::Freeze(uint32_t motionSet, bool ikOnFeet, bool currentSlotEmpty)
{
    if (AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet))
        mixer->StartInterruption(ikOnFeet, currentSlotEmpty);
}

// Takes effect only after Freeze, which moves the pose playable to input 0; before that the slot
// holds a blend tree and the call does nothing.
void PlayableStateMachineMixers::MarkFrozen(uint32_t motionSet)
{
    AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet);
    if (mixer == nullptr)
        return;
    if (AnimationPosePlayable* pose = AnimationPlayableAs<AnimationPosePlayable>(mixer->GetSlot(0)))
        pose->m_CapturePending = 1;
}

bool PlayableStateMachineMixers::FrozeEmptySlot(uint32_t motionSet) const
{
    // Answers for the latest interruption: the flag is written when one starts and is not reset
    // when it ends.
    AnimationStateMachineMixerPlayable* mixer = Mixer(motionSet);
    return mixer != nullptr && mixer->NoCurrentMotion();
}
