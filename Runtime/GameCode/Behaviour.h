#pragma once
// A component that can be switched on and off. While it is enabled and its game object is active in the
// hierarchy it is registered with a per-frame manager (through its AddToManager), which calls its
// Update, FixedUpdate or LateUpdate each frame.

#include <cstdint>

#include "Runtime/BaseClasses/Component.h"

class Behaviour : public Component
{
    ZORVA_DECLARE_OBJECT(Behaviour, Component)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    Behaviour(MemLabelId label, ObjectCreationMode mode);

    // The class callbacks create and destroy the behaviour managers.
    static void InitializeClass();
    static void CleanupClass();

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    // The game object stopped being active: leave the manager.
    void Deactivate(int operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled != 0; }
    void SetEnabled(bool enabled) override;

    // True exactly while the behaviour is registered with its manager.
    bool IsActiveAndEnabled() const { return m_IsActiveAndEnabled != 0; }
    // The single rule that adds to or removes from the manager; the flag changes before the call.
    void UpdateEnabledState(bool active);

    virtual void Update() {}
    virtual void FixedUpdate() {}
    virtual void LateUpdate() {}

protected:
    // Each concrete behaviour links its own list nodes into the managers it uses.
    virtual void AddToManager() = 0;
    virtual void RemoveFromManager() = 0;

    uint8_t m_Enabled;
    uint8_t m_IsActiveAndEnabled;
};
