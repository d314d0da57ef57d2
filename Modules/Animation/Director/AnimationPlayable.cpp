/*
 * Creates, copies and frees the records that the two evaluation passes fill, and gives animation
 * playables their default behaviour. Unless a subclass overrides it, a pass or collecting walk
 * does nothing but forward to the inputs that ResolveInput finds, so control runs depth first from
 * the root to the playables that do the work. Per-playable flags carry the need to bind again:
 * connecting an input or calling RequestRebind raises them, Bind and AfterBind lower them, and
 * TreeNeedsRebind and TreeTopologyChanged look for them from the root down.
 */
#include "Modules/Animation/Director/AnimationPlayable.h"

#include "Modules/Animation/AnimationClip.h"
#include "Modules/Animation/AnimationSetBinding.h"
#include "Modules/Animation/kestrane/ValueArray.h"
#include "Modules/Animation/kestrane/human/HumanPose.h"
#include "Modules/Animation/kestrane/human/HumanPoseOps.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/ScriptCallbacks.h"
#include "artifacts/iOS/codegenerator/AnimationScriptingClasses.h"

#include <new>

// Fills only the fields that come from the set. The avatar, humanoid flag, root-motion bone and
// reference stride keep what the caller put there.
void FillEvalConstant(const AnimationSet& set, const kestrane::ValueArray* defaults, EvalConstant& constant)
{
    constant.values = set.m_DynamicFullValuesConstant;
    constant.defaultValues = defaults;
    constant.clips = set.m_ClipArray;
    constant.clipCount = set.m_ClipCount;
    constant.gravityWeightIndex = set.m_GravityWeightIndex;
    // Reset first, so a constant that is filled again does not keep root slots of an earlier
    // binding.
    constant.rootPositionIndex = constant.rootRotationIndex = constant.rootScaleIndex = -1;
    for (uint32_t i = 0; constant.values != nullptr && i < constant.values->m_Count; ++i)
    {
        const kestrane::ValueConstant& value = constant.values->m_ValueArray[i];
        // ID 0 marks the root transform. The slot stored is m_Index, which counts within the
        // value's own type, not the loop position: a quaternion entry at i = 5 with m_Index 2
        // gives rootRotationIndex 2.
        if (value.m_ID != 0)
            continue;
        if (value.m_Type == kestrane::kPositionType)
            constant.rootPositionIndex = (int32_t)value.m_Index;
        else if (value.m_Type == kestrane::kQuaternionType)
            constant.rootRotationIndex = (int32_t)value.m_Index;
        else if (value.m_Type == kestrane::kScaleType)
            constant.rootScaleIndex = (int32_t)value.m_Index;
    }
    constant.hasRootValues =
        constant.rootPositionIndex >= 0 || constant.rootRotationIndex >= 0 || constant.rootScaleIndex >= 0;
}

// The record and all it points to come from the given allocator, so DestroyEvalOutput must be
// handed the same one.
EvalOutput* CreateEvalOutput(const EvalConstant& constant, bool humanoid, RuntimeBaseAllocator& allocator)
{
    void* memory = allocator.Allocate(sizeof(EvalOutput), alignof(EvalOutput));
    EvalOutput* output = new (memory) EvalOutput();
    kestrane::RootMotionOutputInit(output->motion);
    output->values = kestrane::CreateValueArray(constant.values, allocator);
    if (constant.defaultValues != nullptr)
        kestrane::ValueArrayCopy(constant.defaultValues, output->values);
    output->mask = kestrane::CreateValueArrayMask(constant.values, allocator);
    // Both poses exist or neither does. For a binding that is not humanoid they stay null, which
    // the copy and destroy functions test for.
    if (humanoid)
        for (kestrane::HumanPose** pose : {&output->humanPose, &output->goalPose})
        {
            *pose = new (allocator.Allocate(sizeof(kestrane::HumanPose), alignof(kestrane::HumanPose)))
                kestrane::HumanPose();
            kestrane::HumanPoseInit(**pose);
        }
    return output;
}

// Accepts null. What the record points to goes first, because the pointers are lost once the
// record itself is freed.
void DestroyEvalOutput(EvalOutput* output, RuntimeBaseAllocator& allocator)
{
    if (output == nullptr)
        return;
    kestrane::DestroyValueArray(output->values, allocator);
    kestrane::DestroyValueArrayMask(output->mask, allocator);
    for (kestrane::HumanPose* pose : {output->humanPose, output->goalPose})
        if (pose != nullptr)
        {
            pose->~HumanPose();
            allocator.Deallocate(pose);
        }
    output->~EvalOutput();
    allocator.Deallocate(output);
}

// Copies contents into arrays the destination already owns, never the pointers, so both outputs
// can still be destroyed separately. The goal pose is not among the things copied.
void CopyEvalOutput(const EvalOutput& source, EvalOutput& destination)
{
    kestrane::ValueArrayCopy(source.values, destination.values);
    kestrane::ValueArrayMaskCopy(source.mask, destination.mask);
    destination.motion = source.motion;
    if (source.humanPose != nullptr && destination.humanPose != nullptr)
        kestrane::HumanPoseCopy(*destination.humanPose, *source.humanPose);
    destination.rootMotionWritten = source.rootMotionWritten;
    destination.humanPoseWritten = source.humanPoseWritten;
    destination.footIK = source.footIK;
    destination.ikPass = source.ikPass;
    destination.target = source.target;
    destination.targetWritten = source.targetWritten;
}

void FillEventFiring(const ClipEventSpan& span, AnimationEventFiring& firing)
{
    firing.time = span.time;
    firing.previousTime = span.previousTime;
    firing.speed = span.speed;
    firing.fireLoopStartEvents = span.fireAtEndPoint;
}

AnimationPlayable::AnimationPlayable(bool passThrough) : Playable(kPlayableDataAnimation), m_Allocator(kMemAnimation)
{
    // AsAnimationPlayable tests this flag before its static_cast; without it every walk would
    // treat the playable as foreign and skip it.
    m_Flags |= kPlayableAnimation;
    if (passThrough)
        m_Flags |= kPlayablePassthrough;
}

AnimationPlayable::~AnimationPlayable() = default;

ScriptingClassPtr AnimationModuleScriptClass(int32_t place)
{
    // Until the module's table is built a class is looked up alone, silently: a playable is asked for its class
    // by the director whether or not scripts use the module.
    if (AnimationScriptingClasses::IsBuilt())
        return AnimationScriptingClasses::Get().ClassAt(place);
    // The place is used as a raw index into kEntries below, so one outside the table ends here
    // with null.
    if (place < 0 || place >= AnimationScriptingClasses::kEntryCount)
        return nullptr;
    const ModuleScriptingEntry& entry = AnimationScriptingClasses::kEntries[place];
    return LookupModuleScriptingClass(AnimationScriptingClasses::kAssembly, false, entry.nameSpace, entry.className);
}

ScriptingClassPtr AnimationPlayable::GetScriptClass() const
{
    // A playable with a script object answers through the base class; only the others are looked
    // up by their place in the module's table.
    if (GetScriptObject() != nullptr)
        return Playable::GetScriptClass();
    return AnimationModuleScriptClass(ScriptClassPlace());
}

bool AnimationPlayable::IsScriptClass(ScriptingClassPtr klass) const
{
    // Null is refused first because GetScriptClass can itself return null when scripts lack the
    // class, and the two nulls would then compare equal.
    return klass != nullptr && (klass == GetScriptClass() || klass == GetCorePlayableScriptClass());
}

// Unbinding happens here rather than in the destructor because Unbind is virtual: during base
// destruction the subclass's override would no longer be reached. It also has to run before the
// base class tears the playable down.
void AnimationPlayable::Destroy()
{
    Unbind();
    Playable::Destroy();
}

bool AnimationPlayable::ConnectInput(Playable* source, int index, int sourcePort)
{
    const bool connected = Playable::ConnectInput(source, index, sourcePort);
    m_TopologyChanged = 1;
    // A refused connection marks this playable all the same: the graph's topology counts as changed.
    if (!connected && GetGraph() != nullptr)
        GetGraph()->MarkTopologyChanged();
    return connected;
}

bool AnimationPlayable::ConnectQuietly(AnimationPlayable* source, int index)
{
    // The flags are cleared after the connection, since a ConnectInput reached through it would
    // raise them again. They are cleared even if connecting failed, which also drops a change
    // noted earlier on either end.
    PlayableGraph* graph = GetGraph();
    const bool connected = graph != nullptr && graph->Connect(source, -1, this, index);
    m_TopologyChanged = 0;
    if (source != nullptr)
        source->m_TopologyChanged = 0;
    return connected;
}

// The argument is expanded inside the loop, so it may use i, as CollectClipEvents does. Inputs
// that resolve to null are skipped.
#define FOR_EACH_RESOLVED_INPUT(call)                                                                                  \
    for (int i = 0; i < GetInputCount(); ++i)                                                                          \
        if (AnimationPlayable* resolved = ResolveInput(*this, i))                                                      \
            resolved->call;

void AnimationPlayable::MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    FOR_EACH_RESOLVED_INPUT(MotionPass(constant, input, output))
}

void AnimationPlayable::PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output)
{
    FOR_EACH_RESOLVED_INPUT(PosePass(constant, input, output))
}

void AnimationPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    FOR_EACH_RESOLVED_INPUT(CollectClips(clips))
}

void AnimationPlayable::AfterBind(const EvalConstant& constant, const EvalOutput* pose)
{
    // The walk follows the same resolved inputs as TreeTopologyChanged, so the flags that check
    // would find are lowered along the way.
    m_TopologyChanged = 0;
    FOR_EACH_RESOLVED_INPUT(AfterBind(constant, pose))
}

void AnimationPlayable::CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight)
{
    // Weights multiply on the way down: 0.5 arriving here and an input weight of 0.4 pass on 0.2.
    // The weight is that of this playable's own slot; weights inside pass-through playables that
    // were stepped over do not count.
    FOR_EACH_RESOLVED_INPUT(CollectClipEvents(spans, weight * GetInputWeight(i)))
}

void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    FOR_EACH_RESOLVED_INPUT(CollectControllerPlayables(playables))
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables)
{
    FOR_EACH_RESOLVED_INPUT(CollectClipPlayables(playables))
}

void AnimationPlayable::RegisterAssetUsers(void* animatorUserNode)
{
    FOR_EACH_RESOLVED_INPUT(RegisterAssetUsers(animatorUserNode))
}

#undef FOR_EACH_RESOLVED_INPUT

void AnimationPlayable::Bind(const EvalConstant& constant)
{
    (void)constant;
    // Only the rebind request is settled here. A topology change stays flagged until AfterBind, so
    // TreeNeedsRebind can still report true between the two.
    m_Bound = 1;
    m_NeedsRebind = 0;
}

void AnimationPlayable::Unbind()
{
    m_Bound = 0;
}

namespace
{
namespace animationplayable
{
bool PassesThrough(const Playable& playable)
{
    return (playable.m_Flags & kPlayablePassthrough) != 0;
}

int ChainLimit(const Playable& playable)
{
    // A chain is at most as long as the graph has playables; a cycle stops there.
    return playable.GetGraph() != nullptr ? playable.GetGraph()->GetPlayableCount() + 1 : 1024;
}
} // namespace animationplayable
} // namespace

// Each hop swaps both the playable and the index. If input 2 here comes from port 1 of a
// pass-through playable, the next hop reads input 1 of that playable. A source that is not an
// animation playable also gives null.
AnimationPlayable* ResolveInput(const Playable& playable, int index)
{
    const Playable* current = &playable;
    const int limit = animationplayable::ChainLimit(playable);
    for (int hop = 0; hop <= limit; ++hop)
    {
        // Checked on every hop, not just for the caller's index, because a recorded port may lie
        // outside the inputs of the pass-through playable it leads to.
        if (index < 0 || index >= current->GetInputCount())
            return nullptr;
        const PlayableInput& entry = current->GetInput(index);
        if (entry.source == nullptr)
            return nullptr;
        if (!animationplayable::PassesThrough(*entry.source))
            return AsAnimationPlayable(entry.source);
        current = entry.source;
        index = entry.sourcePort;
    }
    // Reached only when the chain outlasts the hop limit, as a cycle of pass-through playables
    // does.
    return nullptr;
}

Playable* FindTopOfChain(Playable& playable, int mode)
{
    Playable* top = nullptr;
    Playable* current = &playable;
    const int limit = animationplayable::ChainLimit(playable);
    for (int hop = 0; current != nullptr && hop <= limit; ++hop)
    {
        // The start counts too, and later matches replace earlier ones without the walk stopping
        // at the other mode. For a chain of modes 0, 1, 0 going upward, mode 0 yields the third
        // playable and mode 1 the second.
        if ((animationplayable::PassesThrough(*current) ? 1 : 0) == mode)
            top = current;
        // With no output the top is reached, and with several there is no single way up. The
        // current playable has already been considered by then.
        if (current->GetOutputCount() != 1)
            break;
        current = current->GetOutput(0);
    }
    return top;
}

// The playable always gets its own flag. The top of its chain is marked separately, and only if it
// is an animation playable other than this one.
void RequestRebind(AnimationPlayable& playable)
{
    playable.m_NeedsRebind = 1;
    AnimationPlayable* top = AsAnimationPlayable(FindTopOfChain(playable, 0));
    if (top != nullptr && top != &playable)
        top->m_SubtreeNeedsRebind = 1;
}

// Wider than TreeTopologyChanged: a RequestRebind with no change of connections makes this true
// and leaves that one false. The search ends at the first flagged playable.
bool TreeNeedsRebind(AnimationPlayable& root)
{
    if (root.m_TopologyChanged || root.m_NeedsRebind)
        return true;
    for (int i = 0; i < root.GetInputCount(); ++i)
        if (AnimationPlayable* input = ResolveInput(root, i))
            if (TreeNeedsRebind(*input))
                return true;
    return false;
}

bool TreeTopologyChanged(AnimationPlayable& root)
{
    if (root.m_TopologyChanged)
        return true;
    for (int i = 0; i < root.GetInputCount(); ++i)
        if (AnimationPlayable* input = ResolveInput(root, i))
            if (TreeTopologyChanged(*input))
                return true;
    return false;
}
