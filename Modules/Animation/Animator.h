#pragma once
// The component that animates its game object's transform hierarchy and the properties of components below
// it from a controller and an optional avatar. It evaluates nothing itself: it owns a private playable graph
// whose one animation output plays a controller playable, keeps every animation output that targets it (its
// own first), and builds what those outputs are evaluated against: the avatar data, the bindings of the
// controller's values to this hierarchy and the evaluation constant. It follows its renderers' visibility
// and rebuilds lazily after its controller, clips or avatar change. All Animators of a director row update
// together in two passes: root motion, events and behaviour messages, then the pose and its writes.

#include "Modules/Animation/AnimationStreamHandles.h"
#include "Modules/Animation/AvatarPlayback.h"
#include "Modules/Animation/ControllerBindings.h"
#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/kestrane/memory/HeapAllocator.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/UserList.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string_view>

class AnimationClip;
class PlayableOutput;
struct AnimatorSkinningJobData;
struct AnimatorSkinningPose;
struct AnimatorClipInfo;
struct AnimatorStateInfo;
enum class AnimatorPass;
struct AnimatorJob;
struct AnimatorJobs;
class AnimatorControllerPlayable;
class Avatar;
class Component;
class RuntimeAnimatorController;
class Transform;
struct AnimationSetBindings;
struct ControllerBindings;
struct SkeletonTransformBindings;
namespace kestrane
{
struct AvatarConstant;
struct AvatarEvaluationInput;
struct AvatarFrameState;
struct AvatarOutputPoses;
struct HumanPose;
struct HumanWorkPoses;
} // namespace kestrane

// The avatar's evaluation records and its skeleton's transforms.
struct AvatarDataSet
{
    const kestrane::AvatarConstant* constant = nullptr;
    kestrane::AvatarEvaluationInput* input = nullptr;
    kestrane::AvatarFrameState* memory = nullptr;
    kestrane::HumanWorkPoses* workspace = nullptr;
    kestrane::AvatarOutputPoses* output = nullptr;
    SkeletonTransformBindings* skeleton = nullptr;
    bool constantOwned = false;
    bool valid = false;
};

struct ControllerDataSet
{
    AnimationSetBindings* set = nullptr;
    // The Animator made the set (more than one output, or no controller) and destroys it.
    bool setOwned = false;
    ControllerBindings* bindings = nullptr;
};

// What the root-motion pass leaves on the Animator, in world space.
struct AnimatorRootMotion
{
    Vector3f deltaPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf deltaRotation = Quaternionf::identity();
    Vector3f velocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f pivotPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f bodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Quaternionf bodyRotation = Quaternionf::identity();
};

class Animator : public Behaviour, public AnimationOutputTarget
{
    ZORVA_DECLARE_OBJECT(Animator, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    enum InternalBits : uint32_t
    {
        kApplyingRootMotion = 2,
        kSendingIKCallbacks = 4,
        kFiringEvents = 8,
        kWriting = 16,
        kBulkRebuild = 64,
    };
    struct BoundOutput
    {
        HPlayableOutput output;
        AnimationPlayableOutput* target;
        HPlayable source;
        int32_t sourcePort;
    };
    // What a collection of the controller playables found a bound output's graph as.
    struct CollectedGraph
    {
        const AnimationPlayableOutput* output;
        const PlayableGraph* graph;
        uint32_t topology;
        uint8_t cycleFlags;
    };

    Animator(MemLabelId label, ObjectCreationMode mode);
    ~Animator() override;
    // Message handlers, the human trait tables and the rebuild after the script assemblies load.
    static void InitializeClass();
    static void CleanupClass();
    // Every live Animator initialised again.
    static void RebuildAllAnimators();

    // CRC-32 of the name's bytes as a signed number; 0 for an empty name.
    static int32_t StringToHash(std::string_view name);

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    void Deactivate(int operation) override;

    void Initialize();
    bool Prepare();
    void Build();
    void ClearInternalState();
    void ResetBindings();
    void SetupCulling();
    void ApplyUpdateModeToGraph();
    Transform* GetAvatarRoot();
    // Builds the avatar data when it is not valid.
    const kestrane::AvatarConstant* GetAvatarConstant();
    // The own controller playable's behaviours, when there is one.
    const dynamic_array<int32_t>* GetStateMachineBehaviours() const;

    // Parameters by identifier, set in every controller playable of the Animator: the OR of their codes, 64
    // without bound outputs, 0 without controller playables.
    enum ParameterCodes : int32_t
    {
        kNoControllerPlayables = 0,
        kNoBoundOutputs = 64,
    };
    int32_t SetFloat(int32_t id, float value);
    int32_t SetBool(int32_t id, bool value);
    // Bools and triggers alike: true, or false.
    int32_t SetTrigger(int32_t id);
    int32_t ResetTrigger(int32_t id);
    // Answered by the first controller playable; the fallbacks without one.
    int GetLayerCount();
    // -1 without a controller playable.
    float GetLayerWeight(int layer);
    bool GetAnimatorStateInfo(int layer, int which, AnimatorStateInfo& info);
    int GetAnimatorClipInfoCount(int layer, bool current);
    // The clip infos' alignment is their int's, declared here without their header.
    void GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo, 4>& clips);
    bool HasBoundPlayables() const { return !m_BoundOutputs.empty(); }

    // Null for none, or for an object that is no controller.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);
    Avatar* GetAvatar() const;
    void SetAvatar(Avatar* avatar);

    int32_t GetCullingMode() const { return m_CullingMode; }
    void SetCullingMode(int32_t mode) { m_CullingMode = mode; }
    int32_t GetUpdateMode() const { return m_UpdateMode; }
    void SetUpdateMode(int32_t mode);
    bool GetApplyRootMotion() const { return m_ApplyRootMotion; }
    void SetApplyRootMotion(bool apply) { m_ApplyRootMotion = apply; }
    bool GetHasTransformHierarchy() const { return m_HasTransformHierarchy; }
    void SetHasTransformHierarchy(bool has) { m_HasTransformHierarchy = has; }
    bool GetAllowConstantClipSamplingOptimization() const { return m_AllowConstantClipSamplingOptimization; }
    void SetAllowConstantClipSamplingOptimization(bool allow) { m_AllowConstantClipSamplingOptimization = allow; }
    bool GetKeepAnimatorControllerStateOnDisable() const { return m_KeepAnimatorControllerStateOnDisable; }
    void SetKeepAnimatorControllerStateOnDisable(bool keep) { m_KeepAnimatorControllerStateOnDisable = keep; }

    // Empty, with no ring size: nothing gives it one yet.
    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }

    // What the bound outputs are evaluated against.
    bool IsInitialized() const { return m_Initialized; }
    bool IsVisible() const { return m_Visible; }
    bool HasAnimationEvents() const { return m_HasAnimationEvents; }
    bool HasStateMachineBehaviours() const { return m_HasStateMachineBehaviours; }
    uint32_t GetInternalBits() const { return m_InternalBits; }
    int32_t GetBindingGeneration() const { return m_BindingGeneration; }
    const EvalConstant& GetEvalConstant() const { return m_EvalConstant; }
    int32_t GetEvalConstantGeneration() const { return m_EvalConstantGeneration; }
    const EvalInput& GetEvalInput() const { return m_EvalInput; }
    const AvatarDataSet& GetAvatarDataSet() const { return m_AvatarDataSet; }
    const ControllerDataSet& GetControllerDataSet() const { return m_ControllerDataSet; }
    const dynamic_array<BoundOutput>& GetBoundOutputs() const { return m_BoundOutputs; }
    const dynamic_array<AnimatorControllerPlayable*>& GetControllerPlayables() const { return m_ControllerPlayables; }
    int GetMaxLayerCount() const { return m_MaxLayerCount; }
    const dynamic_array<AnimationClip*>& GetClips() const { return m_Clips; }
    const dynamic_array<InstanceID>& GetVisibilityRenderers() const { return m_VisibilityRenderers; }
    const dynamic_array<InstanceID>& GetAnimatedRenderers() const { return m_AnimatedRenderers; }
    HPlayableGraph GetPrivateGraph() const { return m_Graph; }
    HPlayableOutput GetPrivateOutput() const { return m_Output; }
    // Null once its graph destroyed it.
    AnimatorControllerPlayable* GetOwnControllerPlayable() const;
    float GetSpeed() const { return m_Speed; }
    JobFence& GetJobFence() { return m_JobFence; }
    // Users that hear "OnDidModifyMotion" and "OnDidDeleteMotion" from the Animator.
    UserList& GetUserList() { return m_Users; }
    // The script side's stream handles; they resolve again whenever the bindings change.
    AnimationStreamHandles& GetStreamHandles() { return m_StreamHandles; }

    // The records of one update pass over the outputs, in their order; forced when a visibility catch-up
    // updates a disabled Animator.
    static void GatherJobs(const dynamic_array<PlayableOutput*>& outputs, AnimatorPass pass, bool forced,
                           AnimatorJobs& jobs);
    // The two passes over every output of a director row; forced for a disabled Animator's catch-up.
    static void UpdatePass1(const dynamic_array<PlayableOutput*>& outputs, bool forced = false);
    static void UpdatePass2(const dynamic_array<PlayableOutput*>& outputs, bool forced = false);
    // The jobs' work on one record; they touch only this Animator's data. The root-motion job starts with the
    // frame's delta and flags of the avatar's evaluation, which only this Animator's jobs read: written by the
    // thread that reads them next, their lines stay in its cache.
    void StartRootMotionJob(const AnimatorJob& record);
    void ProcessRootMotionJob(AnimatorJob& record);
    void ProcessAnimationJob(AnimatorJob& record);
    // One record's end of the root-motion pass, after every record's job: the controllers' update stage moves
    // on, then the root moves and, culled, no evaluation stays pending. In a job (no script can run in the
    // pass) the root takes its values with no messages and the record says whether its hierarchy changed.
    void EndRootMotionPass(AnimatorJob& record, float deltaTime, bool inJob);
    // A humanoid's IK steps: the evaluated human pose retargeted with its goals cleared; then, when asked
    // for, the goals solved and the pose put into the avatar pose that the write jobs write.
    void PrepareIKJob(AnimatorJob& record);
    void SolveIKJob(AnimatorJob& record);

    // What the IK callbacks ask of a humanoid while they run ("OnAnimatorIK", OnStateIK): goal 0 left foot,
    // 1 right foot, 2 left hand, 3 right hand; positions and rotations in world space, weights clamped to
    // [0, 1]. False, setting nothing, outside the callbacks, for another goal or without a human.
    bool SetIKGoal(int goal, const Vector3f& position, const Quaternionf& rotation, float positionWeight,
                   float rotationWeight);
    bool SetIKHint(int goal, const Vector3f& position, float weight);
    bool SetLookAt(const Vector3f& position, float bodyWeight, float headWeight, float eyesWeight, float clampWeight);
    // Whether some behaviour handled one of the messages; layer -1 for all layers.
    bool SendBehaviourMessages(int32_t mask, const AnimatorJob& record, int32_t layer);
    // Instance IDs of the behaviours of that script class, over every bound controller playable.
    dynamic_array<int32_t> CollectBehaviours(ScriptingClassPtr klass);
    const AnimatorRootMotion& GetRootMotion() const { return m_RootMotion; }
    // The pose and root values the passes evaluated; null until bound.
    const EvalOutput* GetEvaluationResult() const { return m_Result; }
    AvatarDataSet& GetAvatarDataSetForUpdate() { return m_AvatarDataSet; }

    // Without a transform hierarchy: the skeleton's local and global pose from this evaluation, for skinning.
    void WriteSkinningPose();
    // The global pose skinned meshes read (the written one, else the default pose at the Animator's place);
    // false without one. Job threads, after the Animator's jobs; the pose is released afterwards.
    bool GetSkinningPose(const AnimatorSkinningJobData& data, AnimatorSkinningPose& pose) const;
    void ReleaseSkinningPose(AnimatorSkinningPose& pose) const;
    ControllerDataSet& GetControllerDataSetForUpdate() { return m_ControllerDataSet; }

    void AddBoundOutput(AnimationPlayableOutput& output);
    void RemoveBoundOutput(AnimationPlayableOutput& output);
    void OnOutputEvaluate(AnimationPlayableOutput& output);

    // AnimationOutputTarget.
    void AddAnimationOutput(AnimationPlayableOutput& output) override { AddBoundOutput(output); }
    void RemoveAnimationOutput(AnimationPlayableOutput& output) override { RemoveBoundOutput(output); }
    void EvaluateAnimationOutput(AnimationPlayableOutput& output, int sourcePort) override;
    int GetAnimationUpdateMode() const override { return m_UpdateMode; }
    Object* GetTargetObject() override { return this; }
    PlayableOutputPhaseCallback GetFirstPassFunction() const override { return &RunFirstPasses; }
    PlayableOutputPhaseCallback GetSecondPassFunction() const override { return &RunSecondPasses; }

    void OnDidModifyAnimatorController();
    void OnDidModifyOverrideClip();
    void OnDidModifyMotion();
    void OnDidDeleteMotion();
    void OnDidChangeMotionEvents(AnimationClip* clip);
    void OnDidModifyAvatar();
    void OnDidAddComponent(Component* component);

protected:
    void AddToManager() override;
    void RemoveFromManager() override;

private:
    template <class Operation> int32_t SetParameter(Operation operation);
    // The first controller playable, collecting them when the Animator has not built yet.
    AnimatorControllerPlayable* FirstControllerPlayable();
    static void RunFirstPasses(const dynamic_array<PlayableOutput*>& outputs) { UpdatePass1(outputs); }
    static void RunSecondPasses(const dynamic_array<PlayableOutput*>& outputs) { UpdatePass2(outputs); }
    void FireEvents(AnimatorJob& record);
    void ApplyRootMotion(AnimatorJob& record, float deltaTime);
    // The root's own values from this frame's result; whether any changed.
    bool WriteRootValues(AnimatorJob& record, bool skipPositionAndRotation);
    void SendIKCallbacks(const AnimatorJob& record, int32_t layer);
    // The IK pose while the IK callbacks run; null otherwise.
    kestrane::HumanPose* CallbackIKPose();
    void WriteRecord(AnimatorJob& record);
    // A write job's step: the record's writes and, given the frame's delta, the end of its Animator's frame.
    static void WriteStep(AnimatorJob& record, void* finishDelta);
    // The skinning pose of the frame, and each exposed transform placed at its node.
    void WriteWithoutHierarchy(AnimatorJob& record);
    void Finish(float deltaTime);
    // Whether Finish has a frame to finish; the frame's end flags, and the hierarchy Finish queues.
    bool ReadyToFinish() const;
    void FinishFrameFlags(float deltaTime);
    TransformHierarchy* FinishedHierarchy();
    bool WantsRootMotion();
    void SyncResultBuffer();

    bool BuildAvatarDataSet();
    void DestroyAvatarDataSet();
    void CreatePrivateGraph();
    void CreateControllerPlayable();
    void DestroyControllerPlayable();
    void DestroyPrivateGraph();
    void BuildControllerBindings();
    void RefreshEvalConstant();
    void FreeEvalInputMasks();
    void FreeSavedControllerValues();
    void BindPlayables();
    void CollectAnimatedRenderers();
    void CollectControllerPlayables();
    // The same, skipped while no bound output's graph changed its topology since the last collection.
    void CollectControllerPlayablesIfChanged();
    void RestoreDefaultValues();
    void ApplyCullingPlayState();
    void SetVisible(bool visible);
    void RecomputeVisible();
    void RemoveVisibilityListeners();
    void ReleaseAnimatedRenderers();
    void ClearClipList();
    bool IsPlayingWorld() const;
    static void OnRendererEvent(void* userData, Object* sender, int eventKind);
    PlayableGraph* Graph() const;

    PPtr<Object> m_Avatar;
    PPtr<Object> m_Controller;
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;
    // The first build's default values, kept while the controller state survives a rebuild: the scene then
    // holds the animated pose, which must not become the new defaults.
    kestrane::ValueArray* m_SavedControllerValues = nullptr;

    kestrane::memory::HeapAllocator m_Allocator;
    dynamic_array<BoundOutput> m_BoundOutputs;
    dynamic_array<AnimatorControllerPlayable*> m_ControllerPlayables;
    // The bound outputs' graphs at the last collection of the controller playables.
    dynamic_array<CollectedGraph> m_CollectedGraphs;
    int m_MaxLayerCount = 0;
    HPlayableGraph m_Graph{};
    HPlayableOutput m_Output{};
    HPlayable m_ControllerPlayableHandle{};
    AvatarDataSet m_AvatarDataSet;
    ControllerDataSet m_ControllerDataSet;
    // The binding's transform curves grouped by target, made with the binding.
    dynamic_array<TransformWrite> m_TransformWrites{kMemAnimation};
    EvalConstant m_EvalConstant;
    int32_t m_EvalConstantGeneration = 1;
    kestrane::ValueArrayMask* m_ValueMask = nullptr;
    kestrane::HumanPoseMask* m_BodyMask = nullptr;
    EvalOutput* m_Result = nullptr;
    int32_t m_EvalInputGeneration = 1;
    int32_t m_BindingGeneration = 2;
    dynamic_array<AnimationClip*> m_Clips;
    dynamic_array<InstanceID> m_VisibilityRenderers;
    dynamic_array<InstanceID> m_AnimatedRenderers;
    bool m_Initialized = false;
    bool m_Visible = false;
    bool m_HasAnimationEvents = false;
    bool m_HasStateMachineBehaviours = false;
    uint32_t m_InternalBits = 0;
    float m_Speed = 1.0f;
    InstanceID m_AvatarRoot = kInstanceIDNone;
    JobFence m_JobFence;
    // Links to the avatar, to the controllers and to the clips, so that their change messages arrive.
    UserList m_AvatarLink;
    UserList m_ControllerLinks;
    UserList m_ClipLinks;
    UserList m_Users;

    AvatarPlayback m_AvatarPlayback;
    AnimationStreamHandles m_StreamHandles;

    // What the jobs write each frame lies on cache lines of its own, apart from what the main thread reads of
    // the Animator between the jobs, so that those lines do not move between cores.
    char m_JobWrittenBefore[64] = {};
    EvalInput m_EvalInput;
    // This frame's IK steps put the human pose into the avatar pose.
    bool m_HumanPoseReady = false;
    AnimatorRootMotion m_RootMotion;
    char m_JobWrittenAfter[64] = {};
};
