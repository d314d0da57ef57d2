#pragma once
// The asset of a compiled animator controller: its data block (read in place by the state machines), the clips
// its blend-tree leaves index, the names of the block's hashes, and the state-machine behaviours with the ranges
// that say which state uses which. The asset only reads the block, into memory of its own allocator, and drops
// a block whose indices leave what they index.

#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Modules/Animation/kestrane/memory/ChainedAllocator.h"
#include "Runtime/Serialize/SerializeTraits.h"

#include <map>
#include <utility>

struct StateKey
{
    uint32_t m_StateID = 0;
    int32_t m_LayerIndex = -1;

    static const char* GetTypeString() { return "StateKey"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateID, "m_StateID");
        transfer.Transfer(m_LayerIndex, "m_LayerIndex");
    }
};

struct StateRange
{
    uint32_t m_StartIndex = 0;
    uint32_t m_Count = 0;

    static const char* GetTypeString() { return "StateRange"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StartIndex, "m_StartIndex");
        transfer.Transfer(m_Count, "m_Count");
    }
};

// Stored as a map, kept in stored order: a key may come more than once and nothing is sorted.
struct StateMachineBehaviourRanges : dynamic_array<std::pair<StateKey, StateRange>>
{
    StateMachineBehaviourRanges() : dynamic_array<std::pair<StateKey, StateRange>>(kMemAnimation) {}
};

template <> struct SerializeTraits<StateMachineBehaviourRanges>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
    template <class TransferFunction> static void Transfer(StateMachineBehaviourRanges& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<dynamic_array<std::pair<StateKey, StateRange>>&>(data));
    }
};

struct StateMachineBehaviourVectorDescription
{
    StateMachineBehaviourRanges m_StateMachineBehaviourRanges;
    dynamic_array<uint32_t> m_StateMachineBehaviourIndices{kMemAnimation};

    static const char* GetTypeString() { return "StateMachineBehaviourVectorDescription"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_StateMachineBehaviourRanges, "m_StateMachineBehaviourRanges");
        transfer.Transfer(m_StateMachineBehaviourIndices, "m_StateMachineBehaviourIndices");
        transfer.Align();
    }
    void Clear()
    {
        m_StateMachineBehaviourRanges.clear_dealloc();
        m_StateMachineBehaviourIndices.clear_dealloc();
    }
};

class AnimatorController : public RuntimeAnimatorController
{
    ZORVA_DECLARE_OBJECT(AnimatorController, RuntimeAnimatorController)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    typedef std::map<uint32_t, core::string> TOSMap;

    AnimatorController(MemLabelId label, ObjectCreationMode mode);
    ~AnimatorController() override;
    static void InitializeClass();

    // The binding is built once, from the first read that left a block.
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void PrepareDestroy() override;
    // Drops the block, the binding, the names and the lists, and frees every block of the allocator.
    void ClearData();

    kestrane::ControllerConstant* GetControllerConstant() override { return m_Controller; }
    AnimationSetBindings* GetAnimationSetBindings() override { return m_AnimationSetBindings; }
    AnimationClipVector& GetAnimationClipReferences() override { return m_AnimationClips; }
    core::string StringFromID(uint32_t id) const override;
    const dynamic_array<PPtr<MonoBehaviour>>& GetStateMachineBehaviours() const override
    {
        return m_StateMachineBehaviours;
    }
    const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const override
    {
        return &m_StateMachineBehaviourVectorDescription;
    }
    bool GetMultiThreadedStateMachine() const override { return m_MultiThreadedStateMachine; }
    AnimationClipVector GetAnimationClips() override;

    const TOSMap& GetTOS() const { return m_TOS; }
    const kestrane::memory::ChainedAllocator& GetAllocator() const { return m_Allocator; }
    uint32_t GetControllerSize() const { return m_ControllerSize; }

    // Data builders fill a new asset through these before writing it.
    void SetControllerData(kestrane::ControllerConstant* constant, uint32_t size, const AnimationClipVector& clips,
                           const TOSMap& names);
    kestrane::memory::ChainedAllocator& GetAllocatorForBuilding() { return m_Allocator; }
    void SetStateMachineBehaviours(const dynamic_array<PPtr<MonoBehaviour>>& behaviours,
                                   const StateMachineBehaviourVectorDescription& description)
    {
        m_StateMachineBehaviours = behaviours;
        m_StateMachineBehaviourVectorDescription = description;
    }

private:
    void OnDidModifyMotion();

    AnimationClipVector m_AnimationClips;
    kestrane::memory::ChainedAllocator m_Allocator;
    kestrane::ControllerConstant* m_Controller = nullptr;
    uint32_t m_ControllerSize = 0;
    AnimationSetBindings* m_AnimationSetBindings = nullptr;
    TOSMap m_TOS;
    bool m_MultiThreadedStateMachine = true;
    StateMachineBehaviourVectorDescription m_StateMachineBehaviourVectorDescription;
    dynamic_array<PPtr<MonoBehaviour>> m_StateMachineBehaviours;
};
