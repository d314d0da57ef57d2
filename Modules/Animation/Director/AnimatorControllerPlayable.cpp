/*
 * Runs an animator controller as a playable. It allocates the controller's memory, builds a layer
 * mixer with one state-machine mixer per layer, and in PrepareFrame steps the state machines,
 * which weight and rearrange those mixers before the evaluation passes read them. Float parameters
 * driven by curves travel through an extra value array into and out of the motion pass. Memory has
 * to exist before the tree and the tree before the behaviours, and the tree is taken down first
 * because it clears links held in the workspace. Behaviours can run script code that resets the
 * controller, so validity is checked again after calls that may reach them.
 */
#include "Modules/Animation/Director/AnimatorControllerPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/AnimatorController.h"
#include "Modules/Animation/Director/AnimationMixerPlayable.h"
#include "Modules/Animation/Director/AnimationStatePlayables.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/controller/ControllerConstant.h"
#include "Modules/Animation/kestrane/controller/ControllerMemory.h"
#include "Modules/Animation/kestrane/controller/StateMachine.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/FrameData.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <type_traits>

namespace
{
namespace controllerplayable
{
// What the copies of state machine behaviours are: hidden, unsaved, not editable.
constexpr uint32_t kBehaviourCopyHideFlags = 61;
// Playables a controller makes for itself.
constexpr uint32_t kControllerMadeKind = 7;

// Takes a signed index because layer numbers arrive from callers; a negative one is refused before
// the cast to unsigned could turn it into a large number.
const kestrane::LayerConstant* LayerAt(const kestrane::ControllerConstant& constant, int index)
{
    const kestrane::OffsetPtr<kestrane::LayerConstant>* layers = constant.m_LayerArray.Get();
    return layers != nullptr && index >= 0 && (uint32_t)index < constant.m_LayerCount ? layers[index].Get() : nullptr;
}

const kestrane::StateMachineConstant* MachineAt(const kestrane::ControllerConstant& constant, uint32_t index)
{
    const kestrane::OffsetPtr<kestrane::StateMachineConstant>* machines = constant.m_StateMachineArray.Get();
    return machines != nullptr && index < constant.m_StateMachineCount ? machines[index].Get() : nullptr;
}

kestrane::StateMachineMemory* MachineMemoryAt(const kestrane::ControllerMemory& memory, uint32_t index)
{
    const kestrane::OffsetPtr<kestrane::StateMachineMemory>* machines = memory.m_StateMachineMemory.Get();
    return machines != nullptr && index < memory.m_StateMachineCount ? machines[index].Get() : nullptr;
}

// Marks the playable and everything below it by recursion; inputs without an animation playable
// are passed over.
void MarkControllerMade(AnimationPlayable& playable)
{
    playable.m_KindWord = kControllerMadeKind;
    for (int i = 0; i < playable.GetInputCount(); ++i)
        if (AnimationPlayable* input = AsAnimationPlayable(playable.GetInput(i).source))
            MarkControllerMade(*input);
}

bool IsSharedBehaviour(const MonoBehaviour& behaviour)
{
    // A behaviour without a script cache counts as not shared. DestroyBehaviours therefore tests
    // the cache separately before it destroys anything.
    const MonoScriptCache* cache = behaviour.GetScriptCache();
    return cache != nullptr && cache->isSharedBetweenAnimators;
}
} // namespace controllerplayable
} // namespace

using namespace controllerplayable;

AnimatorControllerPlayable::AnimatorControllerPlayable() : m_Player(*this) {}

AnimatorControllerPlayable::~AnimatorControllerPlayable()
{
    // Called here because the override must run while this class still exists: it frees the
    // parameter curve values, and from the base destructor a virtual call would no longer reach
    // it.
    Unbind();
    DestroyMemory();
}

Object* AnimatorControllerPlayable::GetAsset() const
{
    return m_Controller;
}

int32_t AnimatorControllerPlayable::ScriptClassPlace() const
{
    return AnimationScriptingClasses::kPlace_animatorControllerPlayable;
}

void AnimatorControllerPlayable::Destroy()
{
    // The tree goes before the memory, since taking it down also clears the mixer links in the
    // workspace outputs that DestroyMemory frees.
    DestroyGraph();
    DestroyBehaviours();
    DestroyMemory();
    AnimationPlayable::Destroy();
}

bool AnimatorControllerPlayable::IsValid() const
{
    // The memory pointer alone stands for validity. CreateMemory therefore drops everything if the
    // input or the workspace could not be made, and DestroyMemory sets the pointer to null.
    return m_Memory.memory != nullptr;
}

const StateMachineBehaviourVectorDescription* AnimatorControllerPlayable::GetStateMachineBehaviourVectorDescription() const
{
    return m_Controller != nullptr ? m_Controller->GetStateMachineBehaviourVectorDescription() : nullptr;
}

// ---- controller, memory and tree

void AnimatorControllerPlayable::SetController(RuntimeAnimatorController* controller)
{
    // Setting the same controller again does nothing; Rebuild is the way to make the memory and
    // tree anew for an unchanged controller.
    if (controller == m_Controller)
        return;
    // The behaviours listed are the old controller's, numbered by its index list.
    DestroyBehaviours();
    m_Controller = controller;
    // The player has to know this playable before BuildGraph, which already starts the state
    // machines with the player as their behaviour channel.
    m_Player.SetControllerPlayable(GetHandle());
    CreateMemory();
    BuildGraph();
    CreateBehaviours();
    RequestRebind(*this);
    SetThreadSafe(controller != nullptr && controller->GetMultiThreadedStateMachine());
}

// Behaviour copies survive a rebuild: CreateBehaviours returns at once while its list is not
// empty.
void AnimatorControllerPlayable::Rebuild()
{
    CreateMemory();
    BuildGraph();
    CreateBehaviours();
}

void AnimatorControllerPlayable::CreateMemory()
{
    // The old memory goes first, so each early return below leaves the playable invalid and not on
    // the memory of a former controller.
    DestroyMemory();
    if (m_Controller == nullptr)
        return;
    const kestrane::ControllerConstant* constant = m_Controller->GetControllerConstant();
    if (constant == nullptr)
    {
        ErrorStringObject(Format("The Animator Controller (%s) you have used is not valid. Animations will not play",
                                 m_Controller->GetName())
                              .c_str(),
                          m_Controller->GetInstanceID());
        return;
    }
    m_Memory.constant = constant;
    m_Memory.input = kestrane::CreateControllerInput(constant->m_LayerCount, m_Allocator);
    m_Memory.memory = kestrane::CreateControllerMemory(*constant, m_Allocator);
    m_Memory.workspace = kestrane::CreateControllerWorkspace(*constant, m_Allocator);
    m_Memory.relocatedSize = 0;
    // IsValid looks at the memory only, so a set with a missing input or workspace must not stay:
    // later code reads both without testing them.
    if (m_Memory.input == nullptr || m_Memory.workspace == nullptr)
        DestroyMemory();
    ResolveClips();
}

void AnimatorControllerPlayable::DestroyMemory()
{
    // A nonzero relocatedSize means that PackMemory or RestoreMemory put the memory into one
    // block, which is freed as a whole. Otherwise its parts were allocated singly and are
    // destroyed one by one.
    if (m_Memory.relocatedSize != 0)
        m_Allocator.Deallocate(m_Memory.memory);
    else
        kestrane::DestroyControllerMemory(m_Memory.memory, m_Allocator);
    kestrane::DestroyControllerWorkspace(m_Memory.workspace, m_Allocator);
    kestrane::DestroyControllerInput(m_Memory.input, m_Allocator);
    m_Memory.memory = nullptr;
    m_Memory.workspace = nullptr;
    m_Memory.input = nullptr;
    m_Memory.constant = nullptr;
    // Back to 0 together with the pointer, so that memory created next is not taken for a single
    // block.
    m_Memory.relocatedSize = 0;
}

void AnimatorControllerPlayable::ResolveClips()
{
    m_Clips.resize_uninitialized(0);
    m_ClipConstants.resize_uninitialized(0);
    if (m_Controller != nullptr)
        for (const PPtr<AnimationClip>& reference : m_Controller->GetAnimationClipReferences())
        {
            AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(reference.GetInstanceID()));
            if (clip != nullptr)
                clip->EnsureMuscleClip();
            // A reference that does not resolve still takes its place as null. States name clips
            // by position, so leaving one out would make all later indices point at the wrong
            // clip.
            m_Clips.push_back(clip);
            m_ClipConstants.push_back(clip != nullptr ? clip->GetMuscleClip() : nullptr);
        }
    // Taken after the loop because adding entries can move the array's storage. The slots below
    // hold such a raw pointer too, which is why each call makes them anew.
    m_ClipList.count = (uint32_t)m_ClipConstants.size();
    m_ClipList.clips = m_ClipConstants.data();
    // The slots name the clips by index: they follow the list.
    for (size_t j = 0; j < m_Slots.size(); ++j)
    {
        m_Slots[j] = std::make_unique<PlayableStateMachineMixers>(
            m_StateMachineMixers[j].data(), (uint32_t)m_StateMachineMixers[j].size(), m_Clips.data(),
            (uint32_t)m_Clips.size());
        // The workspace output points at the slot object, and the one it knew was just replaced.
        if (m_Memory.workspace != nullptr && j < m_Memory.workspace->count && m_Memory.workspace->stateMachineOutputs[j])
            m_Memory.workspace->stateMachineOutputs[j]->mixers = m_Slots[j].get();
    }
}

void AnimatorControllerPlayable::DestroyGraph()
{
    // The tree goes with its mixer; a graph being torn down has it queued, or gone, already.
    if (m_LayerMixer != nullptr && GetGraph() != nullptr && m_LayerMixerHandle.Resolve() != nullptr)
        GetGraph()->DestroySubgraph(m_LayerMixerHandle);
    // Cleared whether or not the mixer was still alive, so that no pointer into the former tree
    // remains.
    m_LayerMixer = nullptr;
    m_StateMachineMixers.clear();
    m_Slots.clear();
    // The outputs pointed at the slots destroyed just above. They stay null until ResolveClips or
    // the next step links them again.
    if (kestrane::ControllerWorkspace* workspace = m_Memory.workspace)
        for (uint32_t j = 0; j < workspace->count; ++j)
            if (workspace->stateMachineOutputs[j] != nullptr)
                workspace->stateMachineOutputs[j]->mixers = nullptr;
}

// Builds the tree in dependency order: layer mixer, one mixer per layer, the slots over those
// mixers, and only then the start of each state machine, which works through the slots. If the
// controller, its memory or the graph is missing, the former tree is gone and no new one is made,
// and PrepareFrame then skips the step.
void AnimatorControllerPlayable::BuildGraph()
{
    DestroyGraph();
    PlayableGraph* graph = GetGraph();
    if (m_Controller == nullptr || m_Memory.constant == nullptr || !IsValid() || graph == nullptr)
        return;
    const kestrane::ControllerConstant& constant = *m_Memory.constant;
    kestrane::ControllerMemory& memory = *m_Memory.memory;
    kestrane::ControllerWorkspace& workspace = *m_Memory.workspace;

    m_LayerMixer = graph->CreatePlayable<AnimationLayerMixerPlayable>();
    // The handle is kept beside the pointer because the graph may destroy the mixer on its own;
    // DestroyGraph asks the handle before it touches the tree.
    m_LayerMixerHandle = m_LayerMixer->GetHandle();
    // The first build appends an input and later ones reuse input 0, so rebuilding does not add
    // inputs.
    ConnectQuietly(m_LayerMixer, GetInputCount() == 0 ? -1 : 0);

    m_StateMachineMixers.resize(constant.m_StateMachineCount);
    for (uint32_t j = 0; j < constant.m_StateMachineCount; ++j)
    {
        const kestrane::StateMachineConstant* machine = MachineAt(constant, j);
        // The table is indexed by state machine, then by motion set. A machine that plays its own
        // layer and one synchronized layer has two entries.
        m_StateMachineMixers[j].resize_initialized(machine != nullptr ? machine->m_SynchronizedLayerCount : 0, nullptr);
    }

    const float* layerWeights = memory.m_LayerWeights.Get();
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const kestrane::LayerConstant* layer = LayerAt(constant, (int)i);
        const uint32_t j = layer != nullptr ? layer->m_StateMachineIndex : 0;
        const uint32_t k = layer != nullptr ? layer->m_StateMachineSynchronizedLayerIndex : 0;
        // A state change still waiting to be applied belonged to the former tree and must not be
        // reported for the new one.
        if (kestrane::StateMachineMemory* machineMemory = MachineMemoryAt(memory, j))
            machineMemory->m_PromotePending = false;
        // Both blend trees of the layer get as many clip inputs as the machine's workspace asks
        // for. Without a workspace they have only their pose input.
        const uint32_t leaves = j < workspace.count && workspace.stateMachineWorkspaces[j] != nullptr
                                    ? workspace.stateMachineWorkspaces[j]->maxLeafCount
                                    : 0;
        AnimationStateMachineMixerPlayable* mixer = AnimationStateMachineMixerPlayable::Create(*graph, (int)leaves);
        // A mixer is appended for each layer, even for one whose constant is missing, so input i
        // of the layer mixer is layer i.
        m_LayerMixer->ConnectQuietly(mixer, -1);
        m_LayerMixer->SetInputWeight((int)i, i == 0 ? 1.0f : layerWeights[i]);
        mixer->SetMode(AnimationStateMachineMixerPlayable::kNormal);
        mixer->SetInputWeight(0, 1.0f);
        mixer->SetInputWeight(1, 0.0f);
        mixer->SetInputWeight(2, 0.0f);
        MarkControllerMade(*mixer);
        // The connections made while building are not to count as a change of a running tree, so
        // the flag is cleared here and on the layer mixer below.
        mixer->m_TopologyChanged = 0;
        if (j < m_StateMachineMixers.size() && k < m_StateMachineMixers[j].size())
            m_StateMachineMixers[j][k] = mixer;
    }
    m_LayerMixer->m_KindWord = kControllerMadeKind;
    m_LayerMixer->m_TopologyChanged = 0;

    // ResolveClips makes one slot object per entry of m_Slots, so the array must have its new
    // length before the call.
    m_Slots.resize(m_StateMachineMixers.size());
    ResolveClips();

    for (uint32_t j = 0; j < constant.m_StateMachineCount && j < workspace.count; ++j)
    {
        const kestrane::StateMachineConstant* machine = MachineAt(constant, j);
        kestrane::StateMachineMemory* machineMemory = MachineMemoryAt(memory, j);
        if (machine == nullptr || machineMemory == nullptr || workspace.stateMachineWorkspaces[j] == nullptr ||
            workspace.stateMachineOutputs[j] == nullptr)
            continue;
        // The weights go into one array shared by all machines, so they are filled again right
        // before each start.
        FillMotionSetWeights(j);
        kestrane::StateMachineInput input;
        // Starting a machine passes no time, so its first state begins without being advanced.
        input.deltaTime = 0.0f;
        input.motionClips = &m_ClipList;
        input.speed = m_Memory.input->speed;
        input.values = memory.m_Values.Get();
        input.motionSetWeights = workspace.motionSetWeights;
        input.updateStage = memory.m_UpdateStage;
        input.behaviourChannel = &m_Player;
        kestrane::StateMachineStart(*machine, input, *workspace.stateMachineOutputs[j], *machineMemory,
                                    *workspace.stateMachineWorkspaces[j]);
    }
    // Runs after the starts because the weights depend on what the machines stored in their
    // memory.
    ApplyLayerWeights();
}

// Goes from the layer to its state machine and motion set. If layer 2 is synchronized with layer
// 0, both name machine 0, and layer 2 finds its mixer at motion set 1, that is
// m_StateMachineMixers[0][1].
AnimationStateMachineMixerPlayable* AnimatorControllerPlayable::GetStateMachineMixer(int layer) const
{
    if (m_Memory.constant == nullptr)
        return nullptr;
    const kestrane::LayerConstant* constant = LayerAt(*m_Memory.constant, layer);
    if (constant == nullptr || constant->m_StateMachineIndex >= m_StateMachineMixers.size())
        return nullptr;
    const dynamic_array<AnimationStateMachineMixerPlayable*>& table = m_StateMachineMixers[constant->m_StateMachineIndex];
    return constant->m_StateMachineSynchronizedLayerIndex < table.size()
               ? table[constant->m_StateMachineSynchronizedLayerIndex]
               : nullptr;
}

// ---- the frame

void AnimatorControllerPlayable::PrepareFrame(const PlayableTraverseData& data)
{
    if (!IsValid())
        return;
    // Without a tree there is nothing to step, and while the memory is marked as restored the
    // recorded state is kept as it is.
    if (GetInputCount() == 0 || GetInput(0).source == nullptr || m_Memory.memory->m_Restored)
        return;
    // The stage leaves 0 with the first frame in which time passes; frames with a delta of 0 do
    // not count.
    if (m_Memory.memory->m_UpdateStage == 0 && data.deltaTime != 0.0)
        m_Memory.memory->m_UpdateStage = 1;
    UpdateGraph((float)data.deltaTime);
    // The step may have changed what this subtree plays, so the need to rebind and the state
    // change are handed on to the top of the chain.
    if (AnimationPlayable* top = AsAnimationPlayable(FindTopOfChain(*this, 0)))
    {
        if (m_NeedsRebind || !m_Bound || m_SubtreeNeedsRebind)
            top->m_SubtreeNeedsRebind = 1;
        if (m_StateChanged)
            top->m_StateChanged = 1;
    }
}

// Writes one weight per motion set of the given machine into the shared workspace array. Set 0
// weighs 1; a synchronized layer counts with its layer weight only if it affects timing. Layers
// with sets 0 and 1, the second at weight 0.4, give {1, 0.4} with that setting and {1, 0} without
// it.
void AnimatorControllerPlayable::FillMotionSetWeights(uint32_t machine) const
{
    const kestrane::ControllerConstant& constant = *m_Memory.constant;
    kestrane::ControllerWorkspace& workspace = *m_Memory.workspace;
    const float* layerWeights = m_Memory.memory->m_LayerWeights.Get();
    for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
    {
        const kestrane::LayerConstant* layer = LayerAt(constant, (int)i);
        if (layer == nullptr || layer->m_StateMachineIndex != machine)
            continue;
        const uint32_t k = layer->m_StateMachineSynchronizedLayerIndex;
        if (k >= workspace.motionSetWeightCount)
            continue;
        workspace.motionSetWeights[k] =
            k == 0 ? 1.0f : (layer->m_SyncedLayerAffectsTiming && i < m_Memory.memory->m_LayerCount ? layerWeights[i] : 0.0f);
    }
}

void AnimatorControllerPlayable::UpdateGraph(float dt)
{
    // Reset before the validity test, so an invalid controller does not report the change of an
    // earlier frame again.
    m_StateChanged = 0;
    if (!IsValid())
        return;
    const kestrane::ControllerConstant& constant = *m_Memory.constant;
    kestrane::ControllerWorkspace& workspace = *m_Memory.workspace;
    kestrane::ValueArray* values = m_Memory.memory->m_Values.Get();
    // One trigger-reset byte per bool or trigger of the constant; the values hold as many bools.
    const kestrane::StateMachineWorkspace* first = workspace.count > 0 ? workspace.stateMachineWorkspaces[0] : nullptr;
    // The smaller of the two counts bounds both the clearing here and the read at the end, so
    // neither array is overrun.
    const uint32_t flagCount =
        values != nullptr && first != nullptr ? std::min(values->m_BoolCount, first->triggerResetCount) : 0;
    if (workspace.triggerReset != nullptr)
        std::memset(workspace.triggerReset, 0, flagCount);

    for (uint32_t j = 0; j < constant.m_StateMachineCount && j < workspace.count; ++j)
    {
        const kestrane::StateMachineConstant* machine = MachineAt(constant, j);
        kestrane::StateMachineMemory* machineMemory = MachineMemoryAt(*m_Memory.memory, j);
        kestrane::StateMachineWorkspace* machineWorkspace = workspace.stateMachineWorkspaces[j];
        kestrane::StateMachineOutput* output = workspace.stateMachineOutputs[j];
        if (machine == nullptr || machineMemory == nullptr || machineWorkspace == nullptr || output == nullptr)
            continue;
        // The machine's own layer is the first one that uses its motion set 0. Only that layer's
        // goto request is read, and behaviours get its index; if none is found the index stays 0.
        int32_t owner = 0;
        for (uint32_t i = 0; i < constant.m_LayerCount; ++i)
            if (const kestrane::LayerConstant* layer = LayerAt(constant, (int)i))
                if (layer->m_StateMachineIndex == j && layer->m_StateMachineSynchronizedLayerIndex == 0)
                {
                    owner = (int32_t)i;
                    break;
                }
        FillMotionSetWeights(j);
        kestrane::StateMachineInput input;
        input.deltaTime = dt;
        input.motionClips = &m_ClipList;
        input.speed = m_Memory.input->speed;
        input.values = values;
        input.motionSetWeights = workspace.motionSetWeights;
        input.gotoRequest = (uint32_t)owner < constant.m_LayerCount ? &m_Memory.input->gotoRequests[owner] : nullptr;
        input.updateStage = m_Memory.memory->m_UpdateStage;
        input.behaviourChannel = &m_Player;
        input.layerIndex = owner;
        // The workspace borrows the parameter description and the shared trigger bytes; they are
        // linked before each step, as is the slot object.
        machineWorkspace->values = constant.m_Values.Get();
        machineWorkspace->triggerReset = workspace.triggerReset;
        output->mixers = j < m_Slots.size() ? m_Slots[j].get() : nullptr;

        kestrane::StateMachineStep(*machine, input, *output, *machineMemory, *machineWorkspace);

        // A behaviour may have reset the controller or put the Animator away under the step.
        if (!m_Player.IsValid())
            return;
        // One changed machine is enough, so the results are combined over all of them and
        // PrepareFrame passes the outcome up.
        m_StateChanged |= (machineMemory->m_PromotePending || output->transitionCompleted) ? 1 : 0;
        // The step above has seen the request to bind its motions again, so it is cleared for the
        // next frame.
        machineMemory->m_RebindMotions = false;
    }

    // Used triggers are only noted during the steps and cleared after the last machine. Clearing
    // them at once would hide a trigger from the machines stepped later in the same frame.
    bool* bools = values != nullptr ? values->m_BoolValues.Get() : nullptr;
    for (uint32_t b = 0; workspace.triggerReset != nullptr && bools != nullptr && b < flagCount; ++b)
        if (workspace.triggerReset[b])
            bools[b] = false;
    ApplyLayerWeights();
}

void AnimatorControllerPlayable::ApplyLayerWeights()
{
    if (m_LayerMixer == nullptr || !IsValid())
        return;
    const kestrane::ControllerConstant& constant = *m_Memory.constant;
    const float* layerWeights = m_Memory.memory->m_LayerWeights.Get();
    for (uint32_t i = 0; i < constant.m_LayerCount && (int)i < m_LayerMixer->GetInputCount(); ++i)
    {
        const kestrane::LayerConstant* layer = LayerAt(constant, (int)i);
        if (layer == nullptr)
            continue;
        // Stays 0 if the machine or its motion set cannot be found, which silences the layer. The
        // base layer does not use it.
        float autoWeight = 0.0f;
        if (const kestrane::StateMachineMemory* machine = MachineMemoryAt(*m_Memory.memory, layer->m_StateMachineIndex))
            if (layer->m_StateMachineSynchronizedLayerIndex < machine->m_MotionSetCount)
                autoWeight = machine->m_SynchronizedLayerAutoWeightArray.Get()[layer->m_StateMachineSynchronizedLayerIndex];
        // The input weight includes the automatic weight while the layer weight does not: a layer
        // at 0.5 with an automatic weight of 0.8 gets input weight 0.4 and layer weight 0.5. The
        // base layer is held at 1 in both.
        m_LayerMixer->SetInputWeight((int)i, i == 0 ? 1.0f : layerWeights[i] * autoWeight);
        m_LayerMixer->SetLayerWeight((int)i, i == 0 ? 1.0f : layerWeights[i]);
        m_LayerMixer->SetLayerAdditive((int)i, layer->m_LayerBlendingMode == kestrane::kLayerBlendingAdditive);
    }
}

// ---- parameters

AnimatorControllerPlayable::ParameterSlot AnimatorControllerPlayable::Find(uint32_t hash, bool setter) const
{
    // The checks run in a fixed order: invalid controller, unknown parameter, then for setters
    // only, a parameter driven by a curve. The first that applies decides the status.
    ParameterSlot slot{kParameterControllerInvalid, 0, 0, -1};
    if (!IsValid())
        return slot;
    const kestrane::ValueArrayConstant* constant = m_Memory.constant->m_Values.Get();
    const int32_t found = kestrane::FindValueIndex(constant, hash);
    if (found < 0)
    {
        slot.status = kParameterNotFound;
        return slot;
    }
    // A value set here would be overwritten by the next motion pass, so the setter is refused
    // while getters still read it. Without curves the map is empty and the size test lets every
    // parameter through.
    if (setter && (size_t)found < m_ParameterCurveMap.size() && m_ParameterCurveMap[found] >= 0)
    {
        slot.status = kParameterCurveDriven;
        return slot;
    }
    const kestrane::ValueConstant& entry = constant->m_ValueArray[found];
    // The last member is the place among all parameters, while m_Index counts within the array of
    // its type. A parameter in third place that is the first float has place 2 and index 0.
    slot = ParameterSlot{kParameterDone, entry.m_Type, entry.m_Index, found};
    return slot;
}

// Finds the storage of a parameter for reading or writing. The type T selects the value array,
// with bools and triggers sharing one; a parameter of another type, or an index beyond the stored
// values, gives kParameterWrongType and a null slot.
template <class T> int32_t AnimatorControllerPlayable::Access(uint32_t hash, bool setter, T*& slot) const
{
    slot = nullptr;
    const ParameterSlot found = Find(hash, setter);
    if (found.status != kParameterDone)
        return found.status;
    kestrane::ValueArray& values = *m_Memory.memory->m_Values.Get();
    if constexpr (std::is_same_v<T, float>)
    {
        if (found.type == kestrane::kFloatType && found.index < values.m_FloatCount)
            slot = values.m_FloatValues.Get() + found.index;
    }
    else if constexpr (std::is_same_v<T, int32_t>)
    {
        if (found.type == kestrane::kInt32Type && found.index < values.m_IntCount)
            slot = values.m_IntValues.Get() + found.index;
    }
    else if ((found.type == kestrane::kBoolType || found.type == kestrane::kTriggerType) &&
             found.index < values.m_BoolCount)
        slot = values.m_BoolValues.Get() + found.index;
    return slot != nullptr ? kParameterDone : kParameterWrongType;
}

// An unknown parameter or one of another type leaves the caller's value untouched. Only an invalid
// controller sets it to the type's zero value.
template <class T> int32_t AnimatorControllerPlayable::Get(uint32_t hash, T& value) const
{
    T* slot;
    const int32_t status = Access(hash, false, slot);
    if (slot != nullptr)
        value = *slot;
    else if (status == kParameterControllerInvalid)
        value = T();
    return status;
}

// Writes only when the status is kParameterDone; for each other status the slot is null and the
// memory stays unchanged.
template <class T> int32_t AnimatorControllerPlayable::Set(uint32_t hash, T value)
{
    T* slot;
    const int32_t status = Access(hash, true, slot);
    if (slot != nullptr)
        *slot = value;
    return status;
}

int32_t AnimatorControllerPlayable::GetFloat(uint32_t hash, float& value) const
{
    return Get(hash, value);
}

int32_t AnimatorControllerPlayable::SetFloat(uint32_t hash, float value)
{
    return Set(hash, value);
}

int32_t AnimatorControllerPlayable::GetInteger(uint32_t hash, int32_t& value) const
{
    return Get(hash, value);
}

int32_t AnimatorControllerPlayable::SetInteger(uint32_t hash, int32_t value)
{
    return Set(hash, value);
}

int32_t AnimatorControllerPlayable::GetBool(uint32_t hash, bool& value) const
{
    return Get(hash, value);
}

int32_t AnimatorControllerPlayable::SetBool(uint32_t hash, bool value)
{
    return Set(hash, value);
}

// ---- layer, state and clip queries

bool AnimatorControllerPlayable::ValidLayer(int layer) const
{
    // Besides testing the index this guarantees that the memory exists, on which the queries rely
    // when they read it afterwards. A failure is logged as an error, so this is not a quiet probe.
    if (IsValid() && layer >= 0 && (uint32_t)layer < m_Memory.memory->m_LayerCount)
        return true;
    ErrorStringObject(Format("Invalid Layer Index '%d'", layer).c_str(), m_Controller != nullptr ? m_Controller->GetInstanceID() : 0);
    return false;
}

const kestrane::StateMachineMemory* AnimatorControllerPlayable::MachineOfLayer(int layer) const
{
    // Reads the constant and the memory without a test, so callers must have checked validity
    // first.
    const kestrane::LayerConstant* constant = LayerAt(*m_Memory.constant, layer);
    return constant != nullptr ? MachineMemoryAt(*m_Memory.memory, constant->m_StateMachineIndex) : nullptr;
}

const kestrane::LayerConstant* AnimatorControllerPlayable::GetLayerConstant(int layer) const
{
    return m_Memory.constant != nullptr ? LayerAt(*m_Memory.constant, layer) : nullptr;
}

int AnimatorControllerPlayable::GetLayerCount() const
{
    return IsValid() ? (int)m_Memory.memory->m_LayerCount : 0;
}

float AnimatorControllerPlayable::GetLayerWeight(int layer) const
{
    // An invalid layer still gets an answer: 1 for the base layer, 0 for others, after the error
    // was logged.
    if (!ValidLayer(layer))
        return layer == 0 ? 1.0f : 0.0f;
    // The weight as stored, without the automatic weight that ApplyLayerWeights multiplies in.
    return m_Memory.memory->m_LayerWeights[layer];
}

bool AnimatorControllerPlayable::IsInTransition(int layer) const
{
    if (!ValidLayer(layer))
        return false;
    const kestrane::StateMachineMemory* machine = MachineOfLayer(layer);
    return machine != nullptr && machine->m_InTransition;
}

// Selects the state by number: 0 current, 1 next, 2 the one exited, 3 the last next state. Only 1
// needs a running transition. On false the caller's info has not been touched.
bool AnimatorControllerPlayable::GetAnimatorStateInfo(int layer, int which, AnimatorStateInfo& info) const
{
    if (!ValidLayer(layer))
        return false;
    const kestrane::LayerConstant* layerConstant = LayerAt(*m_Memory.constant, layer);
    const kestrane::StateMachineMemory* machine = MachineOfLayer(layer);
    const kestrane::StateMachineConstant* machineConstant =
        layerConstant != nullptr ? MachineAt(*m_Memory.constant, layerConstant->m_StateMachineIndex) : nullptr;
    if (machine == nullptr || machineConstant == nullptr)
        return false;
    uint32_t index;
    float time, duration, multiplier;
    switch (which)
    {
    case 0:
        index = machine->m_CurrentStateIndex;
        time = machine->m_CurrentStateTime;
        duration = machine->m_CurrentStateDuration;
        multiplier = machine->m_CurrentStateSpeedMultiplier;
        break;
    case 1:
        if (!machine->m_InTransition)
            return false;
        index = machine->m_NextStateIndex;
        time = machine->m_NextStateTime;
        duration = machine->m_NextStateDuration;
        multiplier = machine->m_NextStateSpeedMultiplier;
        break;
    case 2:
        index = machine->m_ExitedStateIndex;
        time = machine->m_ExitedStateTime;
        duration = machine->m_ExitedStateDuration;
        multiplier = machine->m_ExitedStateSpeedMultiplier;
        break;
    case 3:
        index = machine->m_LastNextStateIndex;
        time = machine->m_LastNextStateTime;
        duration = machine->m_LastNextStateDuration;
        multiplier = machine->m_LastNextStateSpeedMultiplier;
        break;
    default:
        return false;
    }
    const kestrane::OffsetPtr<kestrane::StateConstant>* states = machineConstant->m_StateConstantArray.Get();
    // The index comes from memory and is tested against the machine's states, so one that names no
    // state ends in false.
    const kestrane::StateConstant* state =
        states != nullptr && index < machineConstant->m_StateConstantCount ? states[index].Get() : nullptr;
    if (state == nullptr)
        return false;
    info.m_Name = (int32_t)state->m_NameID;
    info.m_Path = (int32_t)state->m_PathID;
    info.m_FullPath = (int32_t)state->m_FullPathID;
    info.m_NormalizedTime = time;
    info.m_Length = duration;
    // Speed is the state's fixed setting, whereas the multiplier was read from the machine's
    // memory above.
    info.m_Speed = state->m_Speed;
    info.m_SpeedMultiplier = multiplier;
    info.m_Tag = (int32_t)state->m_TagID;
    info.m_Loop = state->m_Loop ? 1 : 0;
    return true;
}

int AnimatorControllerPlayable::GetClipCount(int layer, bool current) const
{
    if (!ValidLayer(layer))
        return 0;
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer);
    // While a transition is interrupted the count is 0 for both slots, even though the next state
    // is playing.
    if (mixer == nullptr || mixer->GetMode() == AnimationStateMachineMixerPlayable::kInterrupted)
        return 0;
    const AnimationBlendTreePlayable* tree =
        AnimationPlayableAs<AnimationBlendTreePlayable>(mixer->GetSlot(current ? 0 : 1));
    return tree != nullptr && tree->ClipInputCount() > 0 ? (int)tree->CountWeightedClips() : 0;
}

// Appends to the list and does not clear it, so entries of an earlier call remain. Clips that
// weigh 0 are left out.
bool AnimatorControllerPlayable::GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const
{
    if (!ValidLayer(layer))
        return false;
    const kestrane::StateMachineMemory* machine = MachineOfLayer(layer);
    AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer(layer);
    // While a state change is pending, the current slot does not yet hold the state that memory
    // calls current, so the query fails instead of naming the former clips.
    if (machine == nullptr || mixer == nullptr || (current && machine->m_PromotePending))
        return false;
    const float currentShare = mixer->GetInputWeight(0);
    int slot = current ? 0 : 1;
    // While a transition is interrupted the current slot holds the frozen pose: the state playing is the next.
    if (current && machine->m_InInterruptedTransition)
        slot = 1;
    // The two slots share a weight of 1: with the current slot at 0.7 the next one has 0.3, and a
    // clip weighing 0.5 in the next state is reported with 0.15.
    const float share = slot == 0 ? currentShare : 1.0f - currentShare;
    const AnimationBlendTreePlayable* tree = AnimationPlayableAs<AnimationBlendTreePlayable>(mixer->GetSlot(slot));
    for (int n = 0; tree != nullptr && n < tree->ClipInputCount(); ++n)
    {
        const float weight = tree->GetInputWeight(n);
        const AnimationClipPlayable* input = tree->GetClipInput(n);
        AnimationClip* clip = input != nullptr ? input->GetClip() : nullptr;
        if (weight != 0.0f && clip != nullptr)
            clips.push_back(AnimatorClipInfo{clip->GetInstanceID(), weight * share});
    }
    return true;
}

void AnimatorControllerPlayable::RefreshClips()
{
    // Comes first, as it makes the clip list anew; the trees then pick their clips from that list
    // by index.
    ResolveClips();
    if (!IsValid())
        return;
    for (uint32_t i = 0; i < m_Memory.constant->m_LayerCount; ++i)
        if (AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer((int)i))
            for (int slot = 0; slot < 2; ++slot)
                if (AnimationBlendTreePlayable* tree =
                        AnimationPlayableAs<AnimationBlendTreePlayable>(mixer->GetSlot(slot)))
                    tree->RefreshClips(m_Clips.data(), (uint32_t)m_Clips.size());
}

// ---- behaviours

bool AnimatorControllerPlayable::CreateBehaviours()
{
    // A list that is not empty counts as done, which keeps existing copies, and their state,
    // through a rebuild.
    if (!IsValid() || !m_Behaviours.empty())
        return true;
    // Held locally because the Awake of a copy may change the controller of this playable. The
    // list is read again in each round for the same reason, as it may shrink meanwhile.
    RuntimeAnimatorController* controller = m_Controller;
    for (size_t n = 0; n < controller->GetStateMachineBehaviours().size(); ++n)
    {
        const InstanceID referenced = controller->GetStateMachineBehaviours()[n].GetInstanceID();
        MonoBehaviour* source = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(referenced));
        if (source == nullptr || source->GetInstance() == nullptr || IsSharedBehaviour(*source))
        {
            // Shared behaviours, and those without a script instance, are listed as they are. Each
            // reference gets one entry in order, with 0 for a copy that failed, so positions match
            // the controller's index list.
            m_Behaviours.push_back(referenced);
            continue;
        }
        // Read before the copy is made, as the source may be gone by the time the error below
        // needs its name.
        const std::string className = source->GetScriptClassName() != nullptr ? source->GetScriptClassName() : "";
        // The copy wakes up: its Awake may reset the controller under this loop.
        Object* copy = CloneObject(*source);
        if (copy != nullptr)
            copy->SetHideFlags(kBehaviourCopyHideFlags);
        m_Behaviours.push_back(dynamic_cast<MonoBehaviour*>(copy) != nullptr ? copy->GetInstanceID() : 0);
        // A controller list that became empty within the loop is the sign that it was reset while
        // the copy woke up.
        if (controller->GetStateMachineBehaviours().empty())
        {
            // The copies made so far go too: nothing would destroy them later.
            DestroyBehaviours();
            DestroyGraph();
            DestroyMemory();
            ErrorStringObject(Format("An animator Reset was caused during %s::Awake. This will lead to undefined behaviour",
                                     className.c_str())
                                  .c_str(),
                              controller->GetInstanceID());
            return false;
        }
    }
    // False also for a controller that has no behaviours at all.
    return !m_Behaviours.empty();
}

void AnimatorControllerPlayable::DestroyBehaviours()
{
    // The list is copied and emptied before anything is destroyed, because destroying a behaviour
    // can run script code that comes back to this playable and must not find entries half gone.
    const dynamic_array<int32_t> behaviours(m_Behaviours);
    m_Behaviours.clear_dealloc();
    for (int32_t id : behaviours)
    {
        MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
        // Only copies have a script instance and no shared class: an object listed as it is lacks one of them.
        if (behaviour != nullptr && behaviour->GetInstance() != nullptr && behaviour->GetScriptCache() != nullptr &&
            !IsSharedBehaviour(*behaviour))
            DestroyObjectHighLevel(behaviour);
    }
}

// Matches the class itself and classes derived from it. Entries that are 0 or whose object no
// longer exists are passed over.
dynamic_array<int32_t> AnimatorControllerPlayable::GetBehaviours(ScriptingClassPtr klass) const
{
    dynamic_array<int32_t> found(kMemDynamicArray);
    for (int32_t id : m_Behaviours)
    {
        const MonoBehaviour* behaviour = dynamic_cast<MonoBehaviour*>(Object::IDToPointer(id));
        const MonoScriptCache* cache = behaviour != nullptr ? behaviour->GetScriptCache() : nullptr;
        if (cache != nullptr && cache->klass != nullptr &&
            (cache->klass == klass || ScriptingClassIsSubclassOf(cache->klass, klass)))
            found.push_back(id);
    }
    return found;
}

// ---- binding and evaluation

void AnimatorControllerPlayable::Bind(const EvalConstant& constant)
{
    if (m_Bound || m_Controller == nullptr || !IsValid())
        return;
    const kestrane::ValueArrayConstant* parameters = m_Memory.constant->m_Values.Get();
    const uint32_t parameterCount = parameters != nullptr ? parameters->m_Count : 0;
    m_ParameterCurveMap.resize_uninitialized(0);
    // One entry per parameter: the float binding that drives it, or -1. It is emptied before the
    // fill so that no mapping of an earlier binding stays.
    m_ParameterCurveMap.resize_initialized(parameterCount, -1);
    bool mapped = false;
    if (const AnimationSetBindings* bindings = m_Controller->GetAnimationSetBindings())
    {
        const int32_t animatorType = TypeOf<Animator>()->GetPersistentTypeID();
        for (uint64_t f = 0; f < bindings->floatBindingCount; ++f)
        {
            const GenericBinding& binding = bindings->floatBindings[f];
            // Only curves on the Animator itself at path 0 can drive a parameter; other float
            // bindings belong to animated objects.
            if (binding.typeID != animatorType || binding.path != 0)
                continue;
            const int32_t found = kestrane::FindValueIndex(parameters, binding.attribute);
            // A curve is matched to a parameter by its attribute hash and only if that parameter
            // is a float. If two bindings name the same one, the later wins.
            if (found >= 0 && parameters->m_ValueArray[found].m_Type == kestrane::kFloatType)
            {
                m_ParameterCurveMap[found] = (int32_t)f;
                mapped = true;
            }
        }
    }
    // Without a mapped curve the map is emptied again, and setters are then refused for no
    // parameter.
    if (mapped && constant.values != nullptr)
    {
        m_ParameterCurveValues = kestrane::CreateValueArray(constant.values, m_Allocator);
        if (constant.defaultValues != nullptr)
            kestrane::ValueArrayCopy(constant.defaultValues, m_ParameterCurveValues);
        const kestrane::ValueArray* values = m_Memory.memory->m_Values.Get();
        // The defaults were copied first and the current parameter values now go over them, so a
        // driven parameter starts from its present value.
        for (uint32_t p = 0; p < parameterCount; ++p)
            if (m_ParameterCurveMap[p] >= 0 && (uint32_t)m_ParameterCurveMap[p] < m_ParameterCurveValues->m_FloatCount)
                m_ParameterCurveValues->m_FloatValues[m_ParameterCurveMap[p]] =
                    values->m_FloatValues[parameters->m_ValueArray[p].m_Index];
    }
    else
        m_ParameterCurveMap.clear_dealloc();

    // Masks live in the controller's constant but are applied by the layer mixer, so they are
    // handed over whenever the tree is bound.
    if (m_LayerMixer != nullptr)
        for (uint32_t i = 0; i < m_Memory.constant->m_LayerCount; ++i)
            if (const kestrane::LayerConstant* layer = LayerAt(*m_Memory.constant, (int)i))
                m_LayerMixer->SetLayerMasks((int)i, layer->m_BodyMask, layer->m_SkeletonMask.Get());
    AnimationPlayable::Bind(constant);
}

void AnimatorControllerPlayable::Unbind()
{
    // Dropping the map also lets setters write the parameters again that curves had driven.
    if (m_Bound)
    {
        m_ParameterCurveMap.clear_dealloc();
        kestrane::DestroyValueArray(m_ParameterCurveValues, m_Allocator);
        m_ParameterCurveValues = nullptr;
    }
    AnimationPlayable::Unbind();
}

void AnimatorControllerPlayable::AfterBind(const EvalConstant& constant, const EvalOutput* pose)
{
    (void)pose;
    if (IsValid() && GetInputCount() > 0 && m_LayerMixer != nullptr)
    {
        // Each layer receives its own output from the layer mixer and not the combined pose, so a
        // pose playable in that layer captures what the layer alone showed.
        for (int i = 0; i < m_LayerMixer->GetInputCount(); ++i)
            if (AnimationPlayable* layer = ResolveInput(*m_LayerMixer, i))
                layer->AfterBind(constant, m_LayerMixer->GetLayerOutput(i));
        m_LayerMixer->m_TopologyChanged = 0;
    }
    // The changes these flags reported are covered by the binding just made.
    m_TopologyChanged = 0;
    m_StateChanged = 0;
}

// Runs either pass with the parameter values as defaults. For the motion pass it copies the driven
// parameters in, evaluates, and copies the results back to the parameters; the pose pass only
// keeps those curves from being written to the target.
void AnimatorControllerPlayable::PassWithCurveValues(bool motion, const EvalConstant& constant, const EvalInput& input,
                                                     EvalOutput& output)
{
    // A copy, because the changes to the defaults and to the wanted values apply to this subtree
    // only.
    EvalInput replaced = input;
    const kestrane::ValueArrayConstant* parameters = IsValid() ? m_Memory.constant->m_Values.Get() : nullptr;
    kestrane::ValueArray* values = IsValid() ? m_Memory.memory->m_Values.Get() : nullptr;
    const bool curves = m_ParameterCurveValues != nullptr && parameters != nullptr && values != nullptr;
    if (curves)
    {
        // The Animator's mask: the pose pass must not write what only feeds parameters.
        kestrane::ValueArrayMask* mask = const_cast<kestrane::ValueArrayMask*>(input.valueMask);
        for (size_t p = 0; p < m_ParameterCurveMap.size(); ++p)
        {
            const int32_t slot = m_ParameterCurveMap[p];
            if (slot < 0 || (uint32_t)slot >= m_ParameterCurveValues->m_FloatCount)
                continue;
            // Driven entries are open in the motion pass, which has to evaluate them, and closed
            // in the pose pass.
            if (mask != nullptr && (uint32_t)slot < mask->m_FloatCount)
                mask->m_FloatValues[slot] = motion;
            // Loads the present value as the default, so a parameter whose curve has no influence
            // in this frame keeps its value.
            if (motion)
                m_ParameterCurveValues->m_FloatValues[slot] = values->m_FloatValues[parameters->m_ValueArray[p].m_Index];
        }
        // The curves must be evaluated even if the caller only wants root motion, or there would
        // be no results to copy back.
        if (motion)
            replaced.valuesWanted = true;
        replaced.defaultValues = m_ParameterCurveValues;
    }
    // The base versions are named outright: a plain virtual call would come back to this method
    // without end.
    if (motion)
        AnimationPlayable::MotionPass(constant, replaced, output);
    else
        AnimationPlayable::PosePass(constant, replaced, output);
    // A transition away from the state that matched its target ends the matching for the passes after this one,
    // as the mask above is the Animator's own.
    if (motion && IsValid() && m_Memory.memory->m_StateMachineCount > 0)
        if (const kestrane::StateMachineMemory* first = m_Memory.memory->m_StateMachineMemory.Get()[0].Get();
            first != nullptr && first->m_CancelTargetMatching)
            const_cast<EvalInput&>(input).targetIndex = -1;
    // Results are copied back after the motion pass only, and only if it had somewhere to put
    // them.
    if (!motion || !curves || output.values == nullptr)
        return;
    for (size_t p = 0; p < m_ParameterCurveMap.size(); ++p)
    {
        const int32_t slot = m_ParameterCurveMap[p];
        // For a parameter with float index 1 driven by binding 4, output value 4 is written to
        // parameter value 1, where getters and the next step read it.
        if (slot >= 0 && (uint32_t)slot < output.values->m_FloatCount)
            values->m_FloatValues[parameters->m_ValueArray[p].m_Index] = output.values->m_FloatValues[slot];
    }
}

void AnimatorControllerPlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    PassWithCurveValues(true, constant, input, output);
}

void AnimatorControllerPlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    PassWithCurveValues(false, constant, input, output);
}

void AnimatorControllerPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    if (!IsValid())
        return;
    // Unresolved references are left out here, so positions in this list are not clip indices,
    // unlike those in m_Clips.
    for (const PPtr<AnimationClip>& reference : m_Controller->GetAnimationClipReferences())
        if (AnimationClip* clip = dynamic_cast<AnimationClip*>(Object::IDToPointer(reference.GetInstanceID())))
            clips.push_back(clip);
}

void AnimatorControllerPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    playables.push_back(this);
}

void AnimatorControllerPlayable::RegisterAssetUsers(void* animatorUserNode)
{
    if (m_Controller != nullptr && animatorUserNode != nullptr)
        UserList::Link(*static_cast<UserList*>(animatorUserNode), m_Controller->GetControllerUsers());
    AnimationPlayable::RegisterAssetUsers(animatorUserNode);
}

// Walks layers, then both state slots, then clip inputs, multiplying the weights on the way. A
// passed weight of 0.5 on a layer at 1, a slot at 0.6 and a clip at 0.5 reports 0.15.
void AnimatorControllerPlayable::CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight)
{
    if (!IsValid() || m_LayerMixer == nullptr)
        return;
    const kestrane::ControllerConstant& constant = *m_Memory.constant;
    for (uint32_t i = 0; i < constant.m_LayerCount && (int)i < m_LayerMixer->GetLayerCount(); ++i)
    {
        // The layer weight without the automatic weight; a layer at 0 yields no events at all.
        float c = m_LayerMixer->GetLayer((int)i).weight;
        if (c == 0.0f)
            continue;
        c *= weight;
        const kestrane::LayerConstant* layer = LayerAt(constant, (int)i);
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer((int)i);
        if (layer == nullptr || mixer == nullptr || layer->m_StateMachineIndex >= m_Memory.workspace->count)
            continue;
        const kestrane::StateMachineOutput* output = m_Memory.workspace->stateMachineOutputs[layer->m_StateMachineIndex];
        for (int slot = 0; slot < 2; ++slot)
        {
            // During an interruption input 0 is the frozen pose, which has no clips to report.
            if (slot == 0 && mixer->GetMode() == AnimationStateMachineMixerPlayable::kInterrupted)
                continue;
            AnimationBlendTreePlayable* tree = AnimationPlayableAs<AnimationBlendTreePlayable>(mixer->GetSlot(slot));
            if (tree == nullptr)
                continue;
            const float d = mixer->GetInputWeight(slot);
            const int32_t f = output == nullptr ? 0 : slot == 0 ? output->currentEvents : output->nextEvents;
            // A state that is entered or left in this frame reports its weighted clips even if the
            // product is 0, so events at its edges are not lost. On exit the spans carry weight 0.
            const bool entering = (f & kestrane::kStateEnterEvent) != 0, exiting = (f & kestrane::kStateExitEvent) != 0;
            for (int n = 0; n < tree->ClipInputCount(); ++n)
            {
                AnimationClipPlayable* clip = tree->GetClipInput(n);
                if (clip == nullptr)
                    continue;
                const float h = tree->GetInputWeight(n);
                // A clip that does not weigh within a state that does is only told the state's
                // weight and adds no span.
                if (h == 0.0f && c * d > 0.0f)
                    clip->SetEventWeight(c * d);
                else if (h != 0.0f && (entering || exiting || c * d * h != 0.0f))
                    clip->CollectClipEvents(spans, exiting ? 0.0f : c * d * h);
            }
        }
    }
}

// ---- record and playback

uint32_t AnimatorControllerPlayable::PackMemory()
{
    if (!IsValid())
        return 0;
    // Memory that is already one block is not copied again, so its size is the block's capacity,
    // which can exceed the size last restored into it.
    if (m_Memory.relocatedSize != 0)
        return m_Memory.relocatedSize;
    uint32_t size = 0;
    kestrane::ControllerMemory* block = kestrane::SnapshotControllerMemory(*m_Memory.memory, m_Allocator, size);
    // If the snapshot fails, the present memory stays in use. The old parts are freed only after
    // the snapshot has read them.
    if (block == nullptr)
        return 0;
    kestrane::DestroyControllerMemory(m_Memory.memory, m_Allocator);
    m_Memory.memory = block;
    m_Memory.relocatedSize = size;
    return size;
}

void AnimatorControllerPlayable::RestoreMemory(const kestrane::ControllerMemory& block, uint32_t size)
{
    if (!IsValid())
        return;
    kestrane::ControllerMemory* into = nullptr;
    const uint32_t capacity = m_Memory.relocatedSize;
    // A block is reused if there is one. Memory made of single parts cannot take the record and is
    // destroyed first.
    if (capacity != 0)
        into = m_Memory.memory;
    else
        kestrane::DestroyControllerMemory(m_Memory.memory, m_Allocator);
    m_Memory.memory = kestrane::RestoreControllerMemory(block, size, into, capacity, m_Allocator);
    // The larger extent is remembered when the block was reused: capacity 4096 with a record of
    // 3000 stays 4096, while a record of 5000 sets 5000. A later restore can then still use the
    // whole block.
    m_Memory.relocatedSize = m_Memory.memory == nullptr ? 0 : (into != nullptr && capacity >= size ? capacity : size);
    // A failed restore leaves the playable without memory and thereby invalid.
    if (m_Memory.memory == nullptr)
        return;
    for (uint32_t i = 0; i < m_Memory.constant->m_LayerCount; ++i)
    {
        const kestrane::LayerConstant* layer = LayerAt(*m_Memory.constant, (int)i);
        const kestrane::StateMachineMemory* machine = MachineOfLayer((int)i);
        AnimationStateMachineMixerPlayable* mixer = GetStateMachineMixer((int)i);
        if (layer == nullptr || machine == nullptr || mixer == nullptr)
            continue;
        const kestrane::StateMachineOutput* output =
            layer->m_StateMachineIndex < m_Memory.workspace->count
                ? m_Memory.workspace->stateMachineOutputs[layer->m_StateMachineIndex]
                : nullptr;
        // The record holds the machines' memory but not the arrangement of the mixer inputs, so
        // each mixer is brought into the layout the restored state expects.
        mixer->SyncToRecordedTransition(machine->m_InInterruptedTransition, output != nullptr && output->ikOnFeet);
    }
}
