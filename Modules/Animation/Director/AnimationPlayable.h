#pragma once
// The base of every playable that produces animation, and the records its two evaluation passes read and
// write. An Animator binds a tree of these to its bound values (Unbind, Bind on every node, AfterBind on the
// root), then evaluates root motion (MotionPass) and the pose (PosePass) into an EvalOutput. Walks read inputs
// only through ResolveInput, which steps over pass-through playables.

#include "Modules/Animation/kestrane/human/HumanTables.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Modules/Animation/kestrane/motion/RootMotionOutput.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <type_traits>
#include <typeinfo>

class AnimationClip;
struct AnimationSet;
struct AnimationSetClip;
namespace kestrane
{
struct AvatarConstant;
struct HumanPose;
struct ValueArray;
struct ValueArrayConstant;
struct ValueArrayMask;
} // namespace kestrane

// What stays the same for every evaluation of one binding.
struct EvalConstant
{
    const kestrane::ValueArrayConstant* values = nullptr;
    const kestrane::ValueArray* defaultValues = nullptr;
    const kestrane::AvatarConstant* avatar = nullptr;
    const AnimationSetClip* clips = nullptr;
    uint32_t clipCount = 0;
    // Float slot of the "GravityWeight" curve, -1 when none.
    int32_t gravityWeightIndex = -1;
    // Slots of the root transform among the bound positions, rotations and scales; -1 when absent.
    int32_t rootPositionIndex = -1;
    int32_t rootRotationIndex = -1;
    int32_t rootScaleIndex = -1;
    bool hasRootValues = false;
    bool humanoid = false;
    // The avatar's root-motion bone, -1 for a humanoid avatar.
    int32_t rootMotionBoneIndex = -1;
    // Stride of the binding's reference table entries.
    uint32_t referenceStride = 4;
};

// What one pass is asked to evaluate.
struct EvalInput
{
    bool rootMotionWanted = false;
    bool valuesWanted = true;
    bool humanPoseWanted = false;
    bool additiveLayer = false;
    kestrane::HumanPoseMask bodyMask = kestrane::HumanPoseMaskFull();
    // Replaces the binding's defaults when set.
    const kestrane::ValueArray* defaultValues = nullptr;
    // The result of the layers below: what a state without default writes keeps.
    const kestrane::ValueArray* currentValues = nullptr;
    // One flag per bound value the pass evaluates; null for all.
    const kestrane::ValueArrayMask* valueMask = nullptr;
    // Target matching: 0 root, 1 body, 2-5 the IK goals, -1 none.
    int32_t targetIndex = -1;
    float targetNormalizedTime = 0.0f;
};

struct EvalOutput
{
    kestrane::ValueArray* values = nullptr;
    kestrane::ValueArrayMask* mask = nullptr;
    kestrane::RootMotionOutput motion;
    kestrane::HumanPose* humanPose = nullptr;
    // The pose of the IK goals, beside the human pose.
    kestrane::HumanPose* goalPose = nullptr;
    bool rootMotionWritten = false;
    bool humanPoseWritten = false;
    bool footIK = false;
    bool ikPass = false;
    // Target matching: the input's target at its normalized time, in the clip's motion frame of this frame.
    kestrane::xform target;
    bool targetWritten = false;
};

// The constant of a set binding's values and clips: the root transform is the value of path 0.
void FillEvalConstant(const AnimationSet& set, const kestrane::ValueArray* defaults, EvalConstant& constant);

// The binding's defaults and an empty mask; human poses when humanoid.
EvalOutput* CreateEvalOutput(const EvalConstant& constant, bool humanoid, RuntimeBaseAllocator& allocator);
void DestroyEvalOutput(EvalOutput* output, RuntimeBaseAllocator& allocator);
// Values, mask, root motion and human pose.
void CopyEvalOutput(const EvalOutput& source, EvalOutput& destination);

// The clip span one frame covered, shared with the clip's event firing.
struct ClipEventSpan
{
    AnimationClip* clip = nullptr;
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
    // Times in clip seconds, the signed speed and the end-point flag.
    float time = 0.0f;
    float previousTime = 0.0f;
    float speed = 1.0f;
    bool fireAtEndPoint = true;
    uint8_t stateRecord[32] = {};
};
struct AnimationEventFiring;
// The span as the clip's event firing takes it.
void FillEventFiring(const ClipEventSpan& span, AnimationEventFiring& firing);

// A class of the animation module's script-class table by its place; null while scripts lack it.
ScriptingClassPtr AnimationModuleScriptClass(int32_t place);

class AnimationPlayable : public Playable
{
public:
    // passThrough: the playable hands its input on unchanged (traversal mode 1).
    explicit AnimationPlayable(bool passThrough = false);
    ~AnimationPlayable() override;

    void PrepareFrame(const PlayableTraverseData& data) override { (void)data; }
    ScriptingClassPtr GetScriptClass() const override;
    bool IsScriptClass(ScriptingClassPtr klass) const override;
    void Destroy() override;
    bool ConnectInput(Playable* source, int index, int sourcePort) override;

    virtual void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output);
    virtual void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output);
    virtual void CollectClips(dynamic_array<AnimationClip*>& clips);
    virtual void AfterBind(const EvalConstant& constant, const EvalOutput* pose);
    virtual void CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables);
    virtual void CollectClipPlayables(dynamic_array<AnimationPlayable*>& playables);
    virtual void RegisterAssetUsers(void* animatorUserNode);
    virtual void Bind(const EvalConstant& constant);
    virtual void Unbind();
    virtual void SetEventWeight(float weight) { (void)weight; }

    int GetTraversalMode() const { return (m_Flags & kPlayablePassthrough) != 0 ? 1 : 0; }
    kestrane::memory::HeapAllocator& GetAllocator() { return m_Allocator; }
    // The class's place in the animation module's script-class table.
    virtual int32_t ScriptClassPlace() const = 0;

    // Connects inputs the playable arranges itself: topologyChanged stays clear on both ends.
    bool ConnectQuietly(AnimationPlayable* source, int index);

    kestrane::memory::HeapAllocator m_Allocator;
    uint8_t m_TopologyChanged = 0;
    uint8_t m_StateChanged = 0;
    uint8_t m_NeedsRebind = 0;
    uint8_t m_SubtreeNeedsRebind = 0;
    uint8_t m_Bound = 0;
    // No name registry entry is taken by the playables of this module yet.
    uint32_t m_NameHandle = 0;
    // What the playable was created as (3 clip playables, 7 those a controller makes); nothing reads it.
    uint32_t m_KindWord = 0;
};

// The playable as an animation playable; null for any other.
inline AnimationPlayable* AsAnimationPlayable(Playable* playable)
{
    return playable != nullptr && (playable->m_Flags & kPlayableAnimation) != 0
               ? static_cast<AnimationPlayable*>(playable)
               : nullptr;
}

// The playable as the animation playable class T, which no class derives from; null for any other.
template <class T> T* AnimationPlayableAs(Playable* playable)
{
    static_assert(std::is_final_v<T>, "an exact type test needs a class without subclasses");
    AnimationPlayable* animation = AsAnimationPlayable(playable);
    return animation != nullptr && typeid(*animation) == typeid(T) ? static_cast<T*>(animation) : nullptr;
}

// The animation playable feeding input index, pass-through playables stepped over (each hop by the port
// recorded in the connection); null when the chain ends in an empty slot or beyond an input count.
AnimationPlayable* ResolveInput(const Playable& playable, int index);
// The highest playable of traversal mode `mode` (1 pass-through) on the chain of single outputs from playable
// upward; null when none has it.
Playable* FindTopOfChain(Playable& playable, int mode);
void RequestRebind(AnimationPlayable& playable);
// Whether any playable reachable through ResolveInput has topologyChanged set.
bool TreeTopologyChanged(AnimationPlayable& root);
// Whether any playable reachable through ResolveInput changed its connections or asked for a rebind.
bool TreeNeedsRebind(AnimationPlayable& root);
