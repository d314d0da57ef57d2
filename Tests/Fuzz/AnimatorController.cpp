// Fuzzes animator controllers the way the player takes them: the input is opened as a serialized file from
// memory; its animation clips, then its controllers, are produced and read by the file (the tolerant pass when
// a stored tree differs from the running one, else the fast pass), with the controllers' clip references
// resolved to the clips of the same file, as the persistent manager resolves them. Everything is published and
// awoken (a controller whose block passed the load check builds its set binding, one without builds none),
// every layer, state, transition, selector, blend-tree node and parameter of a kept block is queried as the
// state machines walk it, the controller is written, read back into a new one and written again (both forms
// must match), every state machine is started and stepped through updates whose parameter values come from
// the input through a graph of state-machine mixers under a layer mixer that is bound to the controller's set
// binding (a generic one, or a humanoid avatar's that asks for the pose and matches targets) and evaluated
// after every update (with a play request and a snapshot and restore of the controller's memory on the way),
// and all is unloaded.
//
// Input: byte 0 holds the options (bit 0 the file's built-in resources flag); the rest is the file. With an
// empty corpus folder the target seeds it with the data builder's sample controller and a controller of
// blend trees of every kind over entry and exit selectors and a synchronized, masked layer, each once as the
// running build writes it (the fast pass) and once under a stored tree of an older version (the tolerant one),
// and with an override controller over the sample controller. Every controller, override controllers too, is
// also played as the Animator plays it, through a controller playable, and on an Animator over a small
// hierarchy: built, rebound, its bound values written back, switched off and on, and destroyed.

#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorOverrideController.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationStatePlayables.h"
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"
#include "Modules/Animation/kestrane/DataBlock.h"
#include "Modules/Animation/kestrane/Tests/KestraneHumanRig.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TypeTreeCache.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSerializedInput.h"
#include "Tools/DataWriters/ControllerBlockWriter.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/DataWriters/ObjectFileWriter.h"
// The data builder's sources are compiled into the target.
#include "Tools/build-player-data/AnimationClipSource.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace controllerfuzz
{
using namespace kestrane;

const size_t kMaxClips = 8;
const size_t kMaxControllers = 4;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Loaded
{
    std::vector<AnimationClip*> clips;
    std::vector<AnimatorController*> controllers;
    std::vector<AnimatorOverrideController*> overrides;
};

void LoadObjects(SerializedFile& file, Loaded& loaded)
{
    dynamic_array<int64_t> objects(kMemTempAlloc);
    file.CollectCreatableObjects(objects);
    fuzzserialized::FileReferences references;
    InstanceID nextID = 2;
    // Clips first: the controllers' references resolve to them, and they awake before the controllers; the
    // override controllers last, over the controllers.
    for (const RuntimeType* wanted :
         {TypeOf<AnimationClip>(), TypeOf<AnimatorController>(), TypeOf<AnimatorOverrideController>()})
    {
        for (size_t i = 0; i < objects.size() && i < 64; ++i)
        {
            const RuntimeType* type = file.GetObjectType(objects[i]);
            if (type != wanted || (type == TypeOf<AnimationClip>() && loaded.clips.size() >= kMaxClips) ||
                (type == TypeOf<AnimatorController>() && loaded.controllers.size() >= kMaxControllers) ||
                (type == TypeOf<AnimatorOverrideController>() && loaded.overrides.size() >= kMaxControllers))
                continue;
            Object* object = fuzzserialized::ReadObject(file, objects[i], nextID);
            if (object == nullptr)
                continue;
            references.Note(objects[i], nextID);
            if (type == TypeOf<AnimationClip>())
                loaded.clips.push_back(static_cast<AnimationClip*>(object));
            else if (type == TypeOf<AnimatorController>())
                loaded.controllers.push_back(static_cast<AnimatorController*>(object));
            else
                loaded.overrides.push_back(static_cast<AnimatorOverrideController*>(object));
            nextID += 2;
        }
    }
}

// Reads what a value of the parameter table holds, as a condition test or a blend does.
volatile float s_Sink = 0.0f;

void ReadParameter(const ControllerConstant& constant, uint32_t id)
{
    const ValueArrayConstant& values = *constant.m_Values;
    const ValueArray& defaults = *constant.m_DefaultValues;
    for (uint32_t i = 0; i < values.m_Count; ++i)
    {
        const ValueConstant& value = values.m_ValueArray[i];
        if (value.m_ID != id)
            continue;
        if (value.m_Type == kFloatType)
            s_Sink = s_Sink + defaults.m_FloatValues[value.m_Index];
        else if (value.m_Type == kInt32Type)
            s_Sink = s_Sink + (float)defaults.m_IntValues[value.m_Index];
        else if (value.m_Type == kBoolType || value.m_Type == kTriggerType)
            s_Sink = s_Sink + (defaults.m_BoolValues[value.m_Index] ? 1.0f : 0.0f);
        else if (value.m_Type == kPositionType)
            s_Sink = s_Sink + defaults.m_PositionValues[value.m_Index].x;
        else if (value.m_Type == kQuaternionType)
            s_Sink = s_Sink + defaults.m_QuaternionValues[value.m_Index].w;
        else if (value.m_Type == kScaleType)
            s_Sink = s_Sink + defaults.m_ScaleValues[value.m_Index].y;
        return;
    }
}

void QueryConditions(AnimatorController& controller, uint32_t count,
                     const OffsetPtr<OffsetPtr<ConditionConstant>>& conditions)
{
    const ControllerConstant& constant = *controller.GetControllerConstant();
    for (uint32_t c = 0; c < count; ++c)
    {
        const ConditionConstant& condition = *conditions[c];
        ReadParameter(constant, condition.m_EventID);
        s_Sink = s_Sink + (float)controller.StringFromID(condition.m_EventID).size() + condition.m_EventThreshold;
    }
}

// A destination the machine enters: a state or a selector, or nothing.
void Enter(const StateMachineConstant& machine, uint32_t destination)
{
    if (IsStateDestination(destination))
        s_Sink = s_Sink + machine.m_StateConstantArray[destination]->m_Speed;
    else if (IsSelectorDestination(destination))
        s_Sink = s_Sink + (float)machine.m_SelectorStateConstantArray[SelectorIndexOfDestination(destination)]
                              ->m_TransitionConstantCount;
}

void QueryTransitions(AnimatorController& controller, const StateMachineConstant& machine, uint32_t count,
                      const OffsetPtr<OffsetPtr<TransitionConstant>>& transitions)
{
    for (uint32_t t = 0; t < count; ++t)
    {
        const TransitionConstant& transition = *transitions[t];
        QueryConditions(controller, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
        Enter(machine, transition.m_DestinationState);
    }
}

void QueryBlendTree(AnimatorController& controller, const BlendTreeConstant& tree,
                    const RuntimeAnimatorController::AnimationClipVector& clips)
{
    const ControllerConstant& constant = *controller.GetControllerConstant();
    // Node 0 is the root; the blend walks down through the child indices.
    std::vector<uint32_t> pending = {0};
    size_t visits = 0;
    while (!pending.empty() && tree.m_NodeCount > 0 && visits++ < 4096)
    {
        const BlendTreeNodeConstant& node = *tree.m_NodeArray[pending.back()];
        pending.pop_back();
        if (node.m_ClipID != kNoClip)
            s_Sink = s_Sink + (clips[node.m_ClipID].IsNull() ? 0.0f : 1.0f);
        if (node.m_ChildCount == 0)
            continue;
        ReadParameter(constant, node.m_BlendEventID);
        ReadParameter(constant, node.m_BlendEventYID);
        for (uint32_t c = 0; c < node.m_ChildCount; ++c)
        {
            pending.push_back(node.m_ChildIndices[c]);
            if (node.m_BlendType == kBlendSimple1D)
                s_Sink = s_Sink + node.m_Blend1dData->m_ChildThresholdArray[c];
            else if (node.m_BlendType == kBlendDirect)
                ReadParameter(constant, node.m_BlendDirectData->m_ChildBlendEventIDArray[c]);
            else
            {
                const Blend2dDataConstant& data = *node.m_Blend2dData;
                s_Sink = s_Sink + data.m_ChildPositionArray[c].x;
                if (node.m_BlendType == kBlendSimpleDirectional2D)
                    continue;
                for (uint32_t j = 0; j < node.m_ChildCount; ++j)
                    s_Sink = s_Sink + data.m_ChildPairVectorArray[c + j * node.m_ChildCount].y +
                             data.m_ChildPairAvgMagInvArray[c + j * node.m_ChildCount];
                if (node.m_BlendType != kBlendFreeformDirectional2D)
                    continue;
                s_Sink = s_Sink + data.m_ChildMagnitudeArray[c];
                const MotionNeighborList& neighbours = data.m_ChildNeighborListArray[c];
                for (uint32_t k = 0; k < neighbours.m_Count; ++k)
                    s_Sink = s_Sink + data.m_ChildPositionArray[neighbours.m_NeighborArray[k]].y;
            }
        }
    }
}

void Query(AnimatorController& controller)
{
    const RuntimeAnimatorController::AnimationClipVector clips = controller.GetAnimationClips();
    if (AnimationSetBindings* bindings = controller.GetAnimationSetBindings())
        s_Sink = s_Sink + (float)(bindings->transformBindingCount + bindings->floatBindingCount) +
                 (float)bindings->animationSet->m_ClipCount;
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (constant == nullptr)
        return;
    for (uint32_t i = 0; i < constant->m_Values->m_Count; ++i)
    {
        const uint32_t id = constant->m_Values->m_ValueArray[i].m_ID;
        ReadParameter(*constant, id);
        s_Sink = s_Sink + (float)controller.StringFromID(id).size();
    }
    for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
    {
        const LayerConstant& layer = *constant->m_LayerArray[l];
        const StateMachineConstant& machine = *constant->m_StateMachineArray[layer.m_StateMachineIndex];
        if (const SkeletonMask* mask = layer.m_SkeletonMask.Get(); mask != nullptr && mask->m_Count > 0)
            s_Sink = s_Sink + mask->m_Data[mask->m_Count - 1].m_Weight;
        // A machine without states is never started: it has no default state to start in.
        if (machine.m_StateConstantCount > 0)
            Enter(machine, machine.m_DefaultState);
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            s_Sink = s_Sink + (float)(controller.StringFromID(state.m_NameID).size() +
                                      controller.StringFromID(state.m_PathID).size());
            ReadParameter(*constant, state.m_SpeedParamID);
            QueryTransitions(controller, machine, state.m_TransitionConstantCount, state.m_TransitionConstantArray);
            const int32_t tree = state.m_BlendTreeConstantIndexArray[layer.m_StateMachineSynchronizedLayerIndex];
            if (tree >= 0)
                QueryBlendTree(controller, *state.m_BlendTreeConstantArray[tree], clips);
        }
        QueryTransitions(controller, machine, machine.m_AnyStateTransitionConstantCount,
                         machine.m_AnyStateTransitionConstantArray);
        for (uint32_t s = 0; s < machine.m_SelectorStateConstantCount; ++s)
        {
            const SelectorStateConstant& selector = *machine.m_SelectorStateConstantArray[s];
            for (uint32_t t = 0; t < selector.m_TransitionConstantCount; ++t)
            {
                const SelectorTransitionConstant& transition = *selector.m_TransitionConstantArray[t];
                QueryConditions(controller, transition.m_ConditionConstantCount, transition.m_ConditionConstantArray);
                Enter(machine, transition.m_Destination);
            }
        }
    }
}

// The graph's state-machine mixers of one machine, one per motion set; a step that names a motion set the
// machine lacks ends the run.
class CheckedMixers final : public StateMachineMixers
{
public:
    CheckedMixers(AnimationStateMachineMixerPlayable* const* mixers, uint32_t count, AnimationClip* const* clips,
                  uint32_t clipCount)
        : m_Count(count), m_Mixers(mixers, count, clips, clipCount)
    {
    }
    virtual ~CheckedMixers() = default;

    void SetSlotWeight(uint32_t set, StateSlot slot, float weight) override
    {
        m_Mixers.SetSlotWeight(Check(set), slot, weight);
    }
    float GetSlotWeight(uint32_t set, StateSlot slot) const override
    {
        return m_Mixers.GetSlotWeight(Check(set), slot);
    }
    uint32_t CountWeightedInputs(uint32_t set, StateSlot slot) const override
    {
        return m_Mixers.CountWeightedInputs(Check(set), slot);
    }
    void BindBlendTree(uint32_t set, StateSlot slot, const StateConstant& state, const BlendTreeConstant* tree,
                       const ControllerClipList& clips) override
    {
        m_Mixers.BindBlendTree(Check(set), slot, state, tree, clips);
    }
    void EvaluateIntoSlot(uint32_t set, StateSlot slot, const BlendTreeOutput* leaves, bool mirror,
                          float cycleOffset) override
    {
        if (leaves != nullptr)
            s_Sink = s_Sink + leaves->duration;
        m_Mixers.EvaluateIntoSlot(Check(set), slot, leaves, mirror, cycleOffset);
    }
    bool SetMotionTimes(uint32_t set, StateSlot slot, const SlotMotionTimes& times) override
    {
        s_Sink = s_Sink + times.normalizedTime;
        return m_Mixers.SetMotionTimes(Check(set), slot, times);
    }
    void WeightPoseInput(uint32_t set, StateSlot slot, float weight) override
    {
        m_Mixers.WeightPoseInput(Check(set), slot, weight);
    }
    void Promote(uint32_t set) override { m_Mixers.Promote(Check(set)); }
    void Freeze(uint32_t set, bool ikOnFeet, bool currentSlotEmpty) override
    {
        m_Mixers.Freeze(Check(set), ikOnFeet, currentSlotEmpty);
    }
    void MarkFrozen(uint32_t set) override { m_Mixers.MarkFrozen(Check(set)); }
    bool FrozeEmptySlot(uint32_t set) const override { return m_Mixers.FrozeEmptySlot(Check(set)); }

private:
    uint32_t Check(uint32_t set) const
    {
        if (set >= m_Count)
        {
            std::fprintf(stderr, "fuzz_AnimatorController: the step names motion set %u of %u\n", set, m_Count);
            std::abort();
        }
        return set;
    }
    uint32_t m_Count;
    PlayableStateMachineMixers m_Mixers;
};

// Every animation playable of the graph unbound, and bound to the constant when there is one.
void Rebind(PlayableGraph& graph, const EvalConstant* constant)
{
    for (Playable& playable : graph.GetPlayables())
        if (AnimationPlayable* animation = dynamic_cast<AnimationPlayable*>(&playable))
        {
            animation->Unbind();
            if (constant != nullptr)
                animation->Bind(*constant);
        }
}

// The controller's graph: per state machine and motion set a state-machine mixer with room for its largest
// blend tree, under a layer mixer with the controller's layers, bound to the controller's set binding and
// evaluated after every update as the Animator evaluates its output.
class PlayedGraph
{
public:
    // humanoid: the binding is a humanoid avatar's, the data writers' rig.
    PlayedGraph(AnimatorController& controller, const ControllerConstant& constant, RuntimeBaseAllocator& allocator,
                bool humanoid)
        : m_Allocator(allocator)
    {
        m_Graph = GetDirectorManager().CreateGraph("fuzz_AnimatorController");
        m_Graph->CreateScriptOutput("quiet");
        for (const PPtr<AnimationClip>& clip : controller.GetAnimationClips())
            m_Clips.push_back(clip);
        m_Mixers.resize(constant.m_StateMachineCount);
        for (uint32_t m = 0; m < constant.m_StateMachineCount; ++m)
        {
            const StateMachineConstant& machine = *constant.m_StateMachineArray[m];
            for (uint32_t set = 0; set < machine.m_SynchronizedLayerCount; ++set)
                m_Mixers[m].push_back(AnimationStateMachineMixerPlayable::Create(*m_Graph, LeafInputs(machine)));
            m_Checked.push_back(std::make_unique<CheckedMixers>(m_Mixers[m].data(), (uint32_t)m_Mixers[m].size(),
                                                                m_Clips.data(), (uint32_t)m_Clips.size()));
        }
        m_Root = m_Graph->CreatePlayable<AnimationLayerMixerPlayable>();
        for (uint32_t l = 0; l < constant.m_LayerCount; ++l)
        {
            const LayerConstant& layer = *constant.m_LayerArray[l];
            const uint32_t m = layer.m_StateMachineIndex, set = layer.m_StateMachineSynchronizedLayerIndex;
            if (m >= m_Mixers.size() || set >= m_Mixers[m].size() ||
                !m_Graph->Connect(m_Mixers[m][set], -1, m_Root, -1))
                continue;
            const int input = m_Root->GetInputCount() - 1;
            m_Root->SetInputWeight(input, layer.m_DefaultWeight);
            m_Root->SetLayerAdditive(input, layer.m_LayerBlendingMode == 1);
            m_Root->SetLayerMasks(input, layer.m_BodyMask, layer.m_SkeletonMask.Get());
        }
        if (AnimationSetBindings* bindings = controller.GetAnimationSetBindings())
        {
            const AnimationSet& set = *bindings->animationSet;
            m_Defaults = CreateValueArray(set.m_DynamicFullValuesConstant, m_Allocator);
            FillEvalConstant(set, m_Defaults, m_Constant);
            if (humanoid)
            {
                m_Rig = std::make_unique<kestranetest::HumanRig>();
                m_Rig->Setup();
                m_Constant.avatar = m_Rig->MakeAvatar();
                m_Constant.humanoid = true;
            }
            m_Result = CreateEvalOutput(m_Constant, humanoid, m_Allocator);
        }
    }
    ~PlayedGraph()
    {
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        DestroyEvalOutput(m_Result, m_Allocator);
        DestroyValueArray(m_Defaults, m_Allocator);
    }
    StateMachineMixers* Mixers(uint32_t machine) { return m_Checked[machine].get(); }

    // A rebind when the tree asks for one, the captures, both passes and the clips' event spans; a humanoid
    // binding asks for the pose and now and then matches a target.
    void Evaluate(bool rootMotion, uint8_t target, uint8_t targetTime)
    {
        if (m_Result == nullptr)
            return;
        if (TreeNeedsRebind(*m_Root))
            Rebind(*m_Graph, &m_Constant);
        m_Root->AfterBind(m_Constant, m_Result);
        EvalInput input;
        input.rootMotionWanted = rootMotion;
        input.humanPoseWanted = m_Constant.humanoid;
        input.targetIndex = (int32_t)(target % 8) - 1;
        input.targetNormalizedTime = ((float)targetTime - 128.0f) / 32.0f;
        m_Root->MotionPass(m_Constant, input, *m_Result);
        m_Root->PosePass(m_Constant, input, *m_Result);
        dynamic_array<ClipEventSpan> spans(kMemTempAlloc);
        m_Root->CollectClipEvents(spans, 1.0f);
        for (const ClipEventSpan& span : spans)
            s_Sink = s_Sink + span.weight;
    }

private:
    static int LeafInputs(const StateMachineConstant& machine)
    {
        uint32_t most = 0;
        for (uint32_t s = 0; s < machine.m_StateConstantCount; ++s)
        {
            const StateConstant& state = *machine.m_StateConstantArray[s];
            for (uint32_t t = 0; t < state.m_BlendTreeConstantCount; ++t)
            {
                const BlendTreeConstant* tree = state.m_BlendTreeConstantArray[t].Get();
                uint32_t leaves = 0;
                for (uint32_t n = 0; tree != nullptr && n < tree->m_NodeCount; ++n)
                    if (tree->m_NodeArray[n]->m_ChildCount == 0)
                        ++leaves;
                most = std::max(most, leaves);
            }
        }
        // A file's tree may be huge; its leaves past this many play nothing.
        return (int)std::min<uint32_t>(most, 32);
    }

    RuntimeBaseAllocator& m_Allocator;
    PlayableGraph* m_Graph = nullptr;
    std::vector<AnimationClip*> m_Clips;
    std::vector<std::vector<AnimationStateMachineMixerPlayable*>> m_Mixers;
    std::vector<std::unique_ptr<CheckedMixers>> m_Checked;
    AnimationLayerMixerPlayable* m_Root = nullptr;
    std::unique_ptr<kestranetest::HumanRig> m_Rig;
    EvalConstant m_Constant;
    ValueArray* m_Defaults = nullptr;
    EvalOutput* m_Result = nullptr;
};

class ValidChannel final : public StateMachineBehaviourChannel
{
public:
    virtual ~ValidChannel() = default;
    bool IsValid() const override { return true; }
    bool HasBehavioursToNotify() const override { return true; }
    void NotifyStateMachine(StateEventBits, uint32_t fullPathID, int32_t layerIndex) override
    {
        s_Sink = s_Sink + (float)(fullPathID & 0xFF) + (float)layerIndex;
    }
};

// The input's bytes, from the end backwards, as the parameter values of each update.
class Feed
{
public:
    Feed(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    uint8_t Next() { return m_Size == 0 ? 0 : m_Data[m_Size - 1 - (m_Read++ % m_Size)]; }

private:
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_Read = 0;
};

void SetParameters(const ControllerConstant& constant, ValueArray& values, Feed& feed)
{
    for (uint32_t i = 0; i < constant.m_Values->m_Count; ++i)
    {
        const ValueConstant& value = constant.m_Values->m_ValueArray[i];
        const uint8_t byte = feed.Next();
        if (value.m_Type == kFloatType)
            values.m_FloatValues[value.m_Index] = ((float)byte - 128.0f) / 32.0f;
        else if (value.m_Type == kInt32Type)
            values.m_IntValues[value.m_Index] = (int32_t)(byte % 8) - 2;
        else if (value.m_Type == kBoolType || value.m_Type == kTriggerType)
            values.m_BoolValues[value.m_Index] = (byte & 1) != 0;
    }
}

// Every state machine started and stepped; each step must leave its memory inside its machine.
void Play(AnimatorController& controller, Feed& feed)
{
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (constant == nullptr)
        return;
    memory::HeapAllocator heap(kMemAnimation);
    ControllerMemory* memory = CreateControllerMemory(*constant, heap);
    ControllerWorkspace* workspace = CreateControllerWorkspace(*constant, heap);
    ControllerInput* input = CreateControllerInput(constant->m_LayerCount, heap);
    const RuntimeAnimatorController::AnimationClipVector clips = controller.GetAnimationClips();
    std::vector<const ClipMuscleConstant*> muscleClips;
    for (size_t i = 0; i < clips.size(); ++i)
    {
        AnimationClip* clip = clips[i];
        muscleClips.push_back(clip != nullptr ? clip->GetMuscleClip() : nullptr);
    }
    const ControllerClipList clipList{(uint32_t)muscleClips.size(), muscleClips.data()};
    std::unique_ptr<PlayedGraph> graph = std::make_unique<PlayedGraph>(controller, *constant, heap, (feed.Next() & 1) != 0);
    ValidChannel channel;

    auto step = [&](uint32_t update, float deltaTime)
    {
        for (uint32_t f = 0; f < workspace->stateMachineWorkspaces[0]->triggerResetCount; ++f)
            workspace->triggerReset[f] = false;
        for (uint32_t m = 0; m < constant->m_StateMachineCount; ++m)
        {
            const StateMachineConstant& machine = *constant->m_StateMachineArray[m];
            StateMachineMemory& state = *memory->m_StateMachineMemory[m];
            StateMachineOutput& output = *workspace->stateMachineOutputs[m];
            output.mixers = graph->Mixers(m);
            StateMachineInput stepInput;
            stepInput.deltaTime = deltaTime;
            stepInput.motionClips = &clipList;
            stepInput.speed = input->speed;
            stepInput.values = memory->m_Values.Get();
            for (uint32_t i = 0; i < workspace->motionSetWeightCount; ++i)
                workspace->motionSetWeights[i] = i == 0 ? 1.0f : (float)(feed.Next() & 1);
            stepInput.motionSetWeights = workspace->motionSetWeights;
            for (uint32_t l = 0; l < constant->m_LayerCount; ++l)
                if (constant->m_LayerArray[l]->m_StateMachineIndex == m &&
                    constant->m_LayerArray[l]->m_StateMachineSynchronizedLayerIndex == 0)
                {
                    stepInput.gotoRequest = &input->gotoRequests[l];
                    stepInput.layerIndex = (int32_t)l;
                }
            stepInput.updateStage = update == 0 ? 1 : 2;
            stepInput.behaviourChannel = &channel;
            if (update == 0 && deltaTime == 0.0f)
                StateMachineStart(machine, stepInput, output, state, *workspace->stateMachineWorkspaces[m]);
            else
                StateMachineStep(machine, stepInput, output, state, *workspace->stateMachineWorkspaces[m]);
            const uint32_t count = machine.m_StateConstantCount;
            if (count > 0 &&
                (state.m_CurrentStateIndex >= count || (state.m_InTransition && state.m_NextStateIndex >= count)))
            {
                std::fprintf(stderr, "fuzz_AnimatorController: a step left its state machine\n");
                std::abort();
            }
        }
        // The playable's part: triggers a transition consumed are cleared after every machine stepped.
        const ValueArrayConstant& values = *constant->m_Values;
        for (uint32_t i = 0; i < values.m_Count; ++i)
        {
            const ValueConstant& value = values.m_ValueArray[i];
            if (value.m_Type == kTriggerType &&
                value.m_Index < workspace->stateMachineWorkspaces[0]->triggerResetCount &&
                workspace->triggerReset[value.m_Index])
                memory->m_Values->m_BoolValues[value.m_Index] = false;
        }
        const uint8_t motion = feed.Next(), target = feed.Next();
        graph->Evaluate((motion & 1) != 0, target, feed.Next());
    };
    if (constant->m_StateMachineCount > 0)
    {
        step(0, 0.0f);
        for (uint32_t update = 1; update < 8; ++update)
        {
            SetParameters(*constant, *memory->m_Values, feed);
            // Now and then a play request, for a state of the machine or for no state at all.
            if ((feed.Next() & 7) == 0 && constant->m_LayerCount > 0)
            {
                const StateMachineConstant& machine =
                    *constant->m_StateMachineArray[constant->m_LayerArray[0]->m_StateMachineIndex];
                GotoStateRequest& request = input->gotoRequests[0];
                const uint8_t which = feed.Next();
                request.state = machine.m_StateConstantCount > 0 && which < 200
                                    ? machine.m_StateConstantArray[which % machine.m_StateConstantCount]->m_FullPathID
                                    : 0x5EED;
                request.normalizedTime = (float)(feed.Next() % 4) / 4.0f;
                request.transitionDuration = (float)(feed.Next() % 3) / 4.0f;
                request.fixedDuration = (feed.Next() & 1) != 0;
                memory->m_StateMachineMemory[constant->m_LayerArray[0]->m_StateMachineIndex]->m_TimeCarryPending = true;
            }
            step(update, (float)(feed.Next() % 5) / 8.0f);
        }
    }
    graph.reset();
    // The memory survives a torn-down graph as one image.
    uint32_t size = 0;
    ControllerMemory* image = SnapshotControllerMemory(*memory, heap, size);
    ControllerMemory* restored = RestoreControllerMemory(*image, size, nullptr, 0, heap);
    if (restored == nullptr || restored->m_StateMachineCount != memory->m_StateMachineCount)
    {
        std::fprintf(stderr, "fuzz_AnimatorController: a restored memory differs from its snapshot\n");
        std::abort();
    }
    Release(heap, restored);
    Release(heap, image);
    DestroyControllerInput(input, heap);
    DestroyControllerWorkspace(workspace, heap);
    DestroyControllerMemory(memory, heap);
}

// The controller as an Animator plays it: a controller playable in a graph of its own, its parameters set
// through the playable's setters, its frames, rebinds, passes and clip events, every layer, state and clip
// query (layer indices one past the end too), and its memory packed and played back.
void PlayThroughPlayable(RuntimeAnimatorController& controller, Feed& feed)
{
    memory::HeapAllocator heap(kMemAnimation);
    PlayableGraph* graph = GetDirectorManager().CreateGraph("fuzz_AnimatorControllerPlayable");
    graph->CreateScriptOutput("quiet");
    AnimatorControllerPlayable* playable = graph->CreatePlayable<AnimatorControllerPlayable>();
    playable->SetController(&controller);
    const AnimationSetBindings* bindings = controller.GetAnimationSetBindings();
    const ControllerConstant* constant = controller.GetControllerConstant();
    if (playable->IsValid() && bindings != nullptr && constant != nullptr)
    {
        EvalConstant evalConstant;
        ValueArray* defaults = CreateValueArray(bindings->animationSet->m_DynamicFullValuesConstant, heap);
        FillEvalConstant(*bindings->animationSet, defaults, evalConstant);
        EvalOutput* result = CreateEvalOutput(evalConstant, false, heap);
        std::vector<uint8_t> recording;
        for (uint32_t update = 0; update < 8; ++update)
        {
            for (uint32_t i = 0; i < constant->m_Values->m_Count; ++i)
            {
                const ValueConstant& value = constant->m_Values->m_ValueArray[i];
                const uint8_t byte = feed.Next();
                if ((byte & 3) == 0)
                    playable->SetFloat(value.m_ID, ((float)byte - 128.0f) / 32.0f);
                else if ((byte & 3) == 1)
                    playable->SetInteger(value.m_ID, (int32_t)(byte % 8) - 2);
                else
                    playable->SetBool(value.m_ID, (byte & 4) != 0);
            }
            FrameData frame;
            PlayableTraverseData data{&frame, playable, nullptr, 0, nullptr, (double)(feed.Next() % 5) / 8.0, 1.0f,
                                      false};
            playable->PrepareFrame(data);
            if (TreeNeedsRebind(*playable) || !playable->m_Bound)
                Rebind(*graph, &evalConstant);
            playable->AfterBind(evalConstant, result);
            EvalInput input;
            input.rootMotionWanted = (feed.Next() & 1) != 0;
            playable->MotionPass(evalConstant, input, *result);
            playable->PosePass(evalConstant, input, *result);
            dynamic_array<ClipEventSpan> spans(kMemTempAlloc);
            playable->CollectClipEvents(spans, 1.0f);
            for (const ClipEventSpan& span : spans)
                s_Sink = s_Sink + span.weight;
            for (int layer = 0; layer <= playable->GetLayerCount(); ++layer)
            {
                AnimatorStateInfo info;
                dynamic_array<AnimatorClipInfo> clips(kMemTempAlloc);
                s_Sink = s_Sink + playable->GetLayerWeight(layer) + (float)playable->IsInTransition(layer) +
                         (float)playable->GetClipCount(layer, (feed.Next() & 1) != 0);
                if (playable->GetAnimatorStateInfo(layer, feed.Next() % 5, info))
                    s_Sink = s_Sink + info.m_NormalizedTime;
                playable->GetAnimatorClipInfo(layer, (feed.Next() & 1) != 0, clips);
            }
            if (update == 3)
            {
                const uint32_t size = playable->PackMemory();
                if (size > 0)
                        recording.assign((const uint8_t*)playable->GetControllerMemory(),
                                     (const uint8_t*)playable->GetControllerMemory() + size);
            }
            if (update == 5 && !recording.empty())
            {
                // The player keeps recorded frames in blocks of its own, aligned as the memory is.
                void* block = heap.Allocate(recording.size(), 16);
                std::memcpy(block, recording.data(), recording.size());
                playable->RestoreMemory(*static_cast<const ControllerMemory*>(block), (uint32_t)recording.size());
                heap.Deallocate(block);
            }
        }
        Rebind(*graph, nullptr);
        DestroyEvalOutput(result, heap);
        DestroyValueArray(defaults, heap);
    }
    GetDirectorManager().DestroyGraph(graph->GetHandle());
    GetDirectorManager().ProcessCommands();
}

// The controller on an Animator over a small hierarchy, as a loaded prefab brings it: the flags from the input,
// the build (avatar data, private graph, controller playable, bindings), a rebind that restores the defaults,
// the bound values written back with values from the input, the object switched off and on, a controller
// change message, and the object destroyed.
void PlayOnAnimator(RuntimeAnimatorController& controller, Feed& feed)
{
    static const char* const kNames[] = {"Body", "Arm", "Hips", "Root", ""};
    GameObject& hero = CreateGameObject("Hero", "Transform", "Animator", nullptr);
    GameObject* parent = &hero;
    for (int i = 0; i < 3; ++i)
    {
        GameObject& child = CreateGameObject(kNames[feed.Next() % 5], "Transform", nullptr);
        child.GetTransformPtr()->SetParent(parent->GetTransformPtr());
        if ((feed.Next() & 1) != 0)
            parent = &child;
    }
    Animator& animator = *hero.QueryComponent<Animator>();
    const uint8_t flags = feed.Next();
    animator.SetHasTransformHierarchy((flags & 1) == 0);
    animator.SetAllowConstantClipSamplingOptimization((flags & 2) != 0);
    animator.SetApplyRootMotion((flags & 4) != 0);
    animator.SetCullingMode((flags >> 3) % 3);
    animator.SetUpdateMode((flags >> 5) % 3);
    animator.SetRuntimeAnimatorController(&controller);
    animator.Prepare();
    if (AnimatorControllerPlayable* own = animator.GetOwnControllerPlayable())
    {
        own->m_TopologyChanged = 1;
        if (PlayableOutput* output = animator.GetPrivateOutput().Resolve())
            static_cast<AnimationPlayableOutput*>(output)->EvaluateNow();
    }
    if (const ControllerBindings* bindings = animator.GetControllerDataSet().bindings;
        bindings != nullptr && bindings->values != nullptr && bindings->values->values != nullptr)
    {
        ValueArray& values = *bindings->values->values;
        for (uint32_t i = 0; i < values.m_FloatCount; ++i)
            values.m_FloatValues[i] = ((float)feed.Next() - 128.0f) / 16.0f;
        for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
            values.m_QuaternionValues[i] = float4((float)(feed.Next() & 3), 0.0f, 0.0f, (float)(feed.Next() & 1));
        for (uint32_t i = 0; i < values.m_PositionCount; ++i)
            values.m_PositionValues[i] = float3((float)feed.Next(), 0.0f, 0.0f);
        WriteFloatBindings(*bindings, values);
        WriteObjectReferenceBindings(*bindings, values);
        WriteIntBindings(*bindings, values);
        WriteTransformBindings(*bindings, values, nullptr, 0);
        WriteRootTransform(*bindings, values, *hero.GetTransformPtr(), (flags & 4) != 0, 0);
    }
    hero.SetActive(false);
    hero.SetActive(true);
    controller.NotifyControllerUsers(kDidModifyAnimatorController);
    animator.Prepare();
    DestroyObjectHighLevel(&hero);
    GetDirectorManager().ProcessCommands();
}

// A kept block writes and reads back whole: the copy writes what the original wrote.
void RoundTrip(AnimatorController& controller)
{
    dynamic_array<uint8_t> first(kMemTempAlloc);
    WriteObjectToVector(controller, first, kNoTransferInstructionFlags);
    AnimatorController* copy = CreateObjectFromCode<AnimatorController>();
    ReadObjectFromVector(*copy, first, kNoTransferInstructionFlags);
    dynamic_array<uint8_t> second(kMemTempAlloc);
    WriteObjectToVector(*copy, second, kNoTransferInstructionFlags);
    const bool kept = (controller.GetControllerConstant() != nullptr) == (copy->GetControllerConstant() != nullptr);
    DestroyObjectHighLevel(copy);
    if (!kept || first.size() != second.size() || std::memcmp(first.data(), second.data(), first.size()) != 0)
    {
        std::fprintf(stderr, "fuzz_AnimatorController: a controller read back from its own bytes differs\n");
        std::abort();
    }
}

// Blend trees of every kind (1D, direct, the three 2D ones) over two layers sharing one machine, the second
// synchronized and masked, with entry and exit selectors.
AnimatorController* MakeBlendTreeController(AnimationClip& slide, AnimationClip& bounce)
{
    using namespace controllerwriter;
    ControllerDescription description;
    description.parameters = {
        {"X", kFloatType, 0.5f}, {"Y", kFloatType, -0.5f}, {"Go", kBoolType, 1.0f}, {"Count", kInt32Type, 3.0f}};
    MotionDescription first, second;
    first.kind = second.kind = MotionDescription::kClip;
    second.clip = 1;
    MotionDescription oneD;
    oneD.kind = MotionDescription::kBlend1d;
    oneD.parameter = "X";
    oneD.children = {first, second};
    oneD.thresholds = {0.0f, 1.0f};
    MotionDescription direct;
    direct.kind = MotionDescription::kBlendDirect;
    direct.children = {first, oneD};
    direct.childParameters = {"X", "Y"};
    LayerDescription layer;
    layer.name = "Base Layer";
    StateDescription walk;
    walk.name = "Walk";
    walk.motion = direct;
    layer.states.push_back(walk);
    for (BlendTreeType type : {kBlendSimpleDirectional2D, kBlendFreeformDirectional2D, kBlendFreeformCartesian2D})
    {
        MotionDescription plane;
        plane.kind = MotionDescription::kBlend2d;
        plane.blendType = (uint32_t)type;
        plane.parameter = "X";
        plane.parameterY = "Y";
        plane.children = {first, second, first};
        plane.positions = {{0.0f, 1.0f}, {1.0f, 0.0f}, {-1.0f, -1.0f}};
        StateDescription state;
        state.name = "Plane" + std::to_string((int)type);
        state.motion = plane;
        state.transitions.push_back({"Exit", {{kConditionGreater, "Count", 2.0f}}});
        layer.states.push_back(state);
    }
    layer.selectors = {{"Entry", true, {{"Plane1", {{kConditionIf, "Go", 0.0f}}}, {"Walk", {}}}},
                       {"Exit", false, {{"Entry", {}}}}};
    layer.anyStateTransitions.push_back({"Walk", {{kConditionLess, "X", 0.1f}}});
    LayerDescription synced;
    synced.name = "Upper";
    synced.synchronizedWith = "Base Layer";
    synced.defaultWeight = 0.5f;
    synced.blendingMode = kLayerBlendingAdditive;
    synced.mask = {{"", 0.0f}, {"Spine", 1.0f}};
    synced.synchronizedMotions = {{"Walk", first}, {"Plane2", oneD}};
    description.layers = {layer, synced};

    AnimatorController* controller = CreateObjectFromCode<AnimatorController>();
    controller->SetName("BlendTrees");
    AnimatorController::TOSMap names;
    ControllerConstant* constant = WriteControllerConstant(description, controller->GetAllocatorForBuilding(), names);
    if (constant == nullptr)
    {
        std::fprintf(stderr, "fuzz_AnimatorController: the blend-tree seed could not be written\n");
        std::abort();
    }
    RuntimeAnimatorController::AnimationClipVector clips(kMemAnimation);
    clips.push_back(PPtr<AnimationClip>(&slide));
    clips.push_back(PPtr<AnimationClip>(&bounce));
    controller->SetControllerData(constant, 0, clips, names);
    controller->AwakeFromLoad(kDefaultAwakeFromLoad);
    return controller;
}

void WriteSeed(const std::string& path, const std::vector<AnimationClip*>& clips, AnimatorController& controller,
               bool older, AnimatorOverrideController* over = nullptr)
{
    std::vector<std::pair<int64_t, ::Object*>> objects{{1, clips[0]}, {2, clips[1]}, {5, &controller}};
    if (over != nullptr)
        objects.push_back({6, over});
    ObjectFileWriter writer(objects);
    // An older stored version of the controller's tree sends it through the tolerant reader.
    std::unique_ptr<TypeTree> stored;
    if (older)
        for (SerializedFileWriter::Type& type : writer.types)
            if (type.classID == TypeOf<AnimatorController>()->GetPersistentTypeID())
            {
                stored.reset(new TypeTree(*type.tree));
                stored->Nodes()[stored->Root().GetIndex()].m_Version = 4;
                type.tree = stored.get();
            }
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.put('\0');
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out)
    {
        std::fprintf(stderr, "fuzz_AnimatorController: the seed %s could not be written\n", path.c_str());
        std::abort();
    }
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<AnimationClip*> clips = MakeSampleClips();
    AnimatorController* sample = MakeSampleController(*clips[0]);
    AnimatorController* trees = MakeBlendTreeController(*clips[0], *clips[1]);
    // The sample controller with its first clip played by the second.
    AnimatorOverrideController* over = CreateObjectFromCode<AnimatorOverrideController>();
    over->GetClips().push_back(AnimationClipOverride{PPtr<AnimationClip>(clips[0]), PPtr<AnimationClip>(clips[1])});
    over->SetController(sample);
    for (bool older : {false, true})
    {
        const std::string suffix = older ? "-older" : "";
        WriteSeed(folder + "/sample" + suffix, clips, *sample, older);
        WriteSeed(folder + "/blend-trees" + suffix, clips, *trees, older);
    }
    WriteSeed(folder + "/override", clips, *sample, false, over);
    DestroyObjectHighLevel(over);
    DestroyObjectHighLevel(sample);
    DestroyObjectHighLevel(trees);
    for (AnimationClip* clip : clips)
        DestroyObjectHighLevel(clip);
}
} // namespace controllerfuzz
} // namespace

using namespace controllerfuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    Loaded loaded;
    fuzzserialized::OpenAndLoad(data, size, [&](SerializedFile& file) { LoadObjects(file, loaded); });

    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (AnimationClip* clip : loaded.clips)
        queue.Add(*clip);
    for (AnimatorController* controller : loaded.controllers)
        queue.Add(*controller);
    for (AnimatorOverrideController* controller : loaded.overrides)
        queue.Add(*controller);
    queue.PublishInstanceIDs();
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);

    Feed feed(data, size);
    for (AnimatorController* controller : loaded.controllers)
    {
        // The load check decides: a kept block has its binding, a dropped one leaves neither.
        if ((controller->GetControllerConstant() == nullptr) != (controller->GetAnimationSetBindings() == nullptr))
        {
            std::fprintf(stderr, "fuzz_AnimatorController: a block and its binding disagree\n");
            std::abort();
        }
        Query(*controller);
        Play(*controller, feed);
        PlayThroughPlayable(*controller, feed);
        PlayOnAnimator(*controller, feed);
        RoundTrip(*controller);
    }
    for (AnimatorOverrideController* controller : loaded.overrides)
    {
        s_Sink = s_Sink + (float)controller->GetAnimationClips().size() +
                 (float)controller->GetAnimationClipReferences().size();
        PlayThroughPlayable(*controller, feed);
        PlayOnAnimator(*controller, feed);
    }

    for (AnimatorOverrideController* controller : loaded.overrides)
        DestroyObjectHighLevel(controller);
    for (AnimatorController* controller : loaded.controllers)
        DestroyObjectHighLevel(controller);
    for (AnimationClip* clip : loaded.clips)
        DestroyObjectHighLevel(clip);
    return 0;
}
