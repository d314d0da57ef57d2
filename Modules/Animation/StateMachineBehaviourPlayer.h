#pragma once
// Sends one state message, for one state or state machine of one layer, to every state machine behaviour the
// controller attaches there, in the controller's order. The behaviours, their ranges and whether scripts may
// still be called come from the controller playable that owns the player, through its sender interface.

#include "Modules/Animation/kestrane/controller/StateMachine.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Director/Core/HPlayable.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class MonoBehaviour;
class Object;
struct StateMachineBehaviourVectorDescription;

// A state as script code reads it; the key of its behaviours is m_FullPath, the third field.
struct AnimatorStateInfo
{
    int32_t m_Name = 0;
    int32_t m_Path = 0;
    int32_t m_FullPath = 0;
    float m_NormalizedTime = 0.0f;
    float m_Length = 0.0f;
    float m_Speed = 0.0f;
    float m_SpeedMultiplier = 0.0f;
    int32_t m_Tag = 0;
    int32_t m_Loop = 0;
};

class IStateMachineBehaviourSender
{
public:
    virtual bool IsValid() const = 0;
    virtual bool HasBehaviours() const = 0;
    // Instance IDs of the behaviours as the controller's index list numbers them.
    virtual const dynamic_array<int32_t>& GetStateMachineBehaviours() const = 0;
    virtual const StateMachineBehaviourVectorDescription* GetStateMachineBehaviourVectorDescription() const = 0;

protected:
    ~IStateMachineBehaviourSender() = default;
};

// The method cache slot of a message bit; -1 for an unknown message.
int StateMachineBehaviourMethodSlot(int32_t messageID);

class StateMachineBehaviourPlayer final : public kestrane::StateMachineBehaviourChannel
{
public:
    explicit StateMachineBehaviourPlayer(IStateMachineBehaviourSender& sender) : m_Sender(sender) {}
    virtual ~StateMachineBehaviourPlayer() = default;

    // The Animator whose wrapper is every call's first argument; none gives a null argument.
    void SetAnimator(Object* animator);
    Object* GetAnimator() const;
    // Takes the Animator's pointer again once the object registry removed objects since it was taken, so that
    // the state machine's checks each step go without a registry lookup (main thread, no step running).
    void RefreshAnimator();
    // Appended to the calls of methods that take the extra parameter.
    void SetControllerPlayable(HPlayable handle) { m_ControllerPlayable = handle; }

    // Whether some behaviour method ran to its end.
    bool SendStateMessage(const AnimatorStateInfo& info, int32_t layerIndex, int32_t messageID);
    bool SendStateMachineMessage(uint32_t pathHash, int32_t layerIndex, int32_t messageID);

    // The sender still valid, and the Animator (when there is one) still there and enabled.
    bool IsValid() const override;
    bool HasBehavioursToNotify() const override { return m_Sender.HasBehaviours(); }
    void NotifyStateMachine(kestrane::StateEventBits event, uint32_t fullPathID, int32_t layerIndex) override
    {
        SendStateMachineMessage(fullPathID, layerIndex, event);
    }

private:
    bool Send(uint32_t key, int32_t layerIndex, int32_t messageID, const AnimatorStateInfo* info, uint32_t pathHash);

    IStateMachineBehaviourSender& m_Sender;
    int32_t m_AnimatorID = 0;
    // The object of m_AnimatorID while the registry's removals stand at m_AnimatorRemovals: steps on workers
    // read both, the main thread writes them, the count last.
    std::atomic<Object*> m_Animator{nullptr};
    std::atomic<uint64_t> m_AnimatorRemovals{~uint64_t(0)};
    HPlayable m_ControllerPlayable{};
};
