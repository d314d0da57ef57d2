#pragma once
// The component that plays an animator controller. The engine does not evaluate controllers yet, so an
// animator animates nothing; it keeps the bool and trigger parameters written to it, by name hash, so that
// what a script set can be read back, and says so when it is given a controller whose data was refused.

#include "Modules/Animation/AvatarPlayback.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <string_view>

class RuntimeAnimatorController;

class Animator : public Behaviour
{
    ZORVA_DECLARE_OBJECT(Animator, Behaviour)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Animator(MemLabelId label, ObjectCreationMode mode);
    // The human trait tables live from the class's start-up to its clean-up.
    static void InitializeClass();
    static void CleanupClass();

    // CRC-32 of the name's bytes as a signed number; 0 for an empty name.
    static int32_t StringToHash(std::string_view name);

    void Reset() override;

    void SetBool(int32_t id, bool value);
    // False for a parameter never written.
    bool GetBool(int32_t id) const;
    void SetTrigger(int32_t id);
    void ResetTrigger(int32_t id);
    // Whether the trigger is set (nothing consumes it without a controller).
    bool GetTrigger(int32_t id) const;

    // Null for none, or for an object that is no controller.
    RuntimeAnimatorController* GetRuntimeAnimatorController() const;
    void SetRuntimeAnimatorController(RuntimeAnimatorController* controller);

    // Empty, with no ring size: nothing gives it one yet.
    AvatarPlayback& GetAvatarPlayback() { return m_AvatarPlayback; }

protected:
    void AddToManager() override { ReportInvalidController(); }
    void RemoveFromManager() override {}

private:
    struct Parameter
    {
        int32_t id;
        bool boolValue;
        bool trigger;
    };
    Parameter& Find(int32_t id);
    const Parameter* Lookup(int32_t id) const;
    // A controller without a data block cannot be played.
    void ReportInvalidController() const;

    PPtr<Object> m_Avatar;
    PPtr<Object> m_Controller;
    int32_t m_CullingMode = 0;
    int32_t m_UpdateMode = 0;
    bool m_ApplyRootMotion = false;
    bool m_LinearVelocityBlending = false;
    bool m_HasTransformHierarchy = true;
    bool m_AllowConstantClipSamplingOptimization = true;
    bool m_KeepAnimatorControllerStateOnDisable = false;

    dynamic_array<Parameter> m_Parameters;
    AvatarPlayback m_AvatarPlayback;
};
