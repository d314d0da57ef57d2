#pragma once
// Plays an animator controller in a playable graph. The controller's layers become a fixed tree: a layer mixer
// with one state-machine mixer per layer, each over two blend-tree playables (the current and the next state)
// and a pose playable. Every graph update advances each state machine, which reweights and rewires that
// tree; the playable holds the parameters (clip curves may drive float ones), answers the layer, state and
// clip queries, instantiates the controller's state machine behaviours and sends them their messages.

#include "Modules/Animation/Director/AnimationPlayable.h"
#include "Modules/Animation/StateMachineBehaviourPlayer.h"
#include "Modules/Animation/kestrane/controller/BlendTree.h"

#include <cstdint>
#include <memory>
#include <vector>

class AnimationLayerMixerPlayable;
class AnimationStateMachineMixerPlayable;
class PlayableStateMachineMixers;
class RuntimeAnimatorController;
namespace kestrane
{
struct ClipMuscleConstant;
struct ControllerConstant;
struct ControllerInput;
struct ControllerMemory;
struct ControllerWorkspace;
struct LayerConstant;
struct StateMachineMemory;
} // namespace kestrane

// Status codes of the parameter accessors; the Animator turns those other than done into its messages.
enum AnimatorParameterStatus : int32_t
{
    kParameterDone = 1,
    kParameterWrongType = 2,
    kParameterNotFound = 4,
    kParameterControllerInvalid = 8,
    kParameterCurveDriven = 16,
};

struct AnimatorClipInfo
{
    int32_t clipInstanceID = 0;
    float weight = 0.0f;
};

class AnimatorControllerPlayable final : public AnimationPlayable, public IStateMachineBehaviourSender
{
public:
    // What the controller plays with: the constant (the controller's), and the blocks made from it.
    class Memory
    {
    public:
        virtual ~Memory() = default;
        const kestrane::ControllerConstant* constant = nullptr;
        // The per-layer play requests and the speed.
        kestrane::ControllerInput* input = nullptr;
        kestrane::ControllerMemory* memory = nullptr;
        kestrane::ControllerWorkspace* workspace = nullptr;
        // Non-zero while the memory is one relocated block of this many bytes.
        uint32_t relocatedSize = 0;
    };

    AnimatorControllerPlayable();
    ~AnimatorControllerPlayable() override;

    void PrepareFrame(const PlayableTraverseData& data) override;
    Object* GetAsset() const override;
    int32_t ScriptClassPlace() const override;
    void Destroy() override;
    void MotionPass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void PosePass(const EvalConstant& constant, const EvalInput& input, EvalOutput& output) override;
    void CollectClips(dynamic_array<AnimationClip*>& clips) override;
    void AfterBind(const EvalConstant& constant, const EvalOutput* pose) override;
    void CollectClipEvents(dynamic_array<ClipEventSpan>& spans, float weight) override;
    void CollectControllerPlayables(dynamic_array<AnimationPlayable*>& playables) override;
    void RegisterAssetUsers(void* animatorUserNode) override;
    void Bind(const EvalConstant& constant) override;
    void Unbind() override;

    // True when there was nothing to do, else whether any behaviour is listed.
    virtual bool CreateBehaviours();
    virtual void DestroyBehaviours();
    virtual int32_t GetFloat(uint32_t hash, float& value) const;
    virtual int32_t SetFloat(uint32_t hash, float value);
    virtual int32_t GetInteger(uint32_t hash, int32_t& value) const;
    virtual int32_t SetInteger(uint32_t hash, int32_t value);
    // Bools and triggers alike.
    virtual int32_t GetBool(uint32_t hash, bool& value) const;
    virtual int32_t SetBool(uint32_t hash, bool value);
    virtual int32_t ResetTrigger(uint32_t hash) { return SetBool(hash, false); }
    virtual int32_t SetTrigger(uint32_t hash) { return SetBool(hash, true); }
    bool IsValid() const override;
    bool HasBehaviours() const override { return !m_Behaviours.empty(); }
    const dynamic_array<int32_t>& GetStateMachineBehaviours() const override { return m_Behaviours; }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override;

    int GetLayerCount() const;
    // Null for a layer the controller does not have.
    const kestrane::LayerConstant* GetLayerConstant(int layer) const;
    float GetLayerWeight(int layer) const;
    bool IsInTransition(int layer) const;
    // which: 0 current, 1 next (in a transition only), 2 the state that was left, 3 the last next state.
    bool GetAnimatorStateInfo(int layer, int which, AnimatorStateInfo& info) const;
    int GetClipCount(int layer, bool current) const;
    bool GetAnimatorClipInfo(int layer, bool current, dynamic_array<AnimatorClipInfo>& clips) const;

    void SetController(RuntimeAnimatorController* controller);
    RuntimeAnimatorController* GetController() const { return m_Controller; }
    // After the controller's data changed.
    void Rebuild();
    // After the controller's clips changed: each clip input takes the clip its leaf names now.
    void RefreshClips();
    // Instance IDs of the behaviours whose script class is klass or derives from it.
    dynamic_array<int32_t> GetBehaviours(ScriptingClassPtr klass) const;
    // The Animator the behaviours receive.
    void SetAnimator(Object* animator) { m_Player.SetAnimator(animator); }
    StateMachineBehaviourPlayer& GetBehaviourPlayer() { return m_Player; }

    // The memory as one relocatable block of the playable's allocator; its size.
    uint32_t PackMemory();
    // The recorded block copied over the memory, which is then played back as recorded.
    void RestoreMemory(const kestrane::ControllerMemory& block, uint32_t size);

    // Advances every state machine by dt; resets consumed triggers; weights the layers.
    void UpdateGraph(float dt);

    const Memory& GetMemory() const { return m_Memory; }
    kestrane::ControllerMemory* GetControllerMemory() const { return m_Memory.memory; }
    AnimationLayerMixerPlayable* GetLayerMixer() const { return m_LayerMixer; }
    AnimationStateMachineMixerPlayable* GetStateMachineMixer(int layer) const;
    // The float parameter each bound float carries, -1 where none; empty while unbound.
    const dynamic_array<int32_t>& GetParameterCurveMap() const { return m_ParameterCurveMap; }

private:
    struct ParameterSlot
    {
        int32_t status;
        uint32_t type;
        uint32_t index;
        int32_t parameter;
    };
    ParameterSlot Find(uint32_t hash, bool setter) const;
    // slot: the parameter's value when it is there and of T's kind (bool: bools and triggers).
    template <class T> int32_t Access(uint32_t hash, bool setter, T*& slot) const;
    template <class T> int32_t Get(uint32_t hash, T& value) const;
    template <class T> int32_t Set(uint32_t hash, T value);
    bool ValidLayer(int layer) const;
    const kestrane::StateMachineMemory* MachineOfLayer(int layer) const;
    void CreateMemory();
    void DestroyMemory();
    void BuildGraph();
    void DestroyGraph();
    void ResolveClips();
    void ApplyLayerWeights();
    void FillMotionSetWeights(uint32_t machine) const;
    void PassWithCurveValues(bool motion, const EvalConstant& constant, const EvalInput& input, EvalOutput& output);

    RuntimeAnimatorController* m_Controller = nullptr;
    Memory m_Memory;
    dynamic_array<int32_t> m_Behaviours{kMemDynamicArray};
    StateMachineBehaviourPlayer m_Player;
    // Per controller parameter: the bound float a clip curve writes it through, -1 for none.
    dynamic_array<int32_t> m_ParameterCurveMap{kMemAnimation};
    kestrane::ValueArray* m_ParameterCurveValues = nullptr;
    AnimationLayerMixerPlayable* m_LayerMixer = nullptr;
    HPlayable m_LayerMixerHandle{};
    // Per state machine, one mixer per layer that plays it.
    std::vector<dynamic_array<AnimationStateMachineMixerPlayable*>> m_StateMachineMixers;
    std::vector<std::unique_ptr<PlayableStateMachineMixers>> m_Slots;
    // The controller's clips by clip index, with their data blocks as the state machines read them.
    dynamic_array<AnimationClip*> m_Clips{kMemAnimation};
    dynamic_array<const kestrane::ClipMuscleConstant*> m_ClipConstants{kMemAnimation};
    kestrane::ControllerClipList m_ClipList;
};
