/*
 * Keeps a component's registration with its manager in step with two conditions: its own enabled
 * flag and the active state of its game object. Loading and SetEnabled both go through
 * UpdateEnabledState, which compares the wanted state with the recorded one and calls AddToManager
 * or RemoveFromManager only on a difference.
 */
#include "Runtime/GameCode/Behaviour.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Behaviour, 8, kTypeIsAbstract, &Behaviour::InitializeClass, nullptr,
                                      &Behaviour::CleanupClass)

template <class TransferFunction> void Behaviour::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Only the user's setting is stored; the registration flag is worked out again in
    // AwakeFromLoad.
    transfer.Transfer(m_Enabled, "m_Enabled", MetaBooleanByte | MetaHideInEditor);
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Behaviour)

Behaviour::Behaviour(MemLabelId label, ObjectCreationMode mode)
    : Component(label, mode), m_Enabled(1), m_IsActiveAndEnabled(0)
{
}

void Behaviour::InitializeClass()
{
    CreateBehaviourManagers();
}

void Behaviour::CleanupClass()
{
    DestroyBehaviourManagers();
}

void Behaviour::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    UpdateEnabledState(m_GameObject != nullptr && m_GameObject->IsActive());
}

void Behaviour::Deactivate(int operation)
{
    (void)operation;
    // m_Enabled stays as it is, so a later UpdateEnabledState(true) registers the behaviour again.
    if (m_IsActiveAndEnabled != 0)
    {
        m_IsActiveAndEnabled = 0;
        RemoveFromManager();
    }
}

void Behaviour::SetEnabled(bool enabled)
{
    if (static_cast<uint8_t>(enabled) == m_Enabled)
        return;
    m_Enabled = enabled ? 1 : 0;
    UpdateEnabledState(m_GameObject != nullptr && m_GameObject->IsActive());
}

void Behaviour::UpdateEnabledState(bool active)
{
    if (active)
    {
        // Equal flags mean the registration already matches, which prevents adding or removing
        // twice.
        if (m_IsActiveAndEnabled == m_Enabled)
            return;
        if (m_Enabled != 0)
        {
            m_IsActiveAndEnabled = 1;
            AddToManager();
        }
        else
        {
            m_IsActiveAndEnabled = 0;
            RemoveFromManager();
        }
    }
    else if (m_IsActiveAndEnabled != 0)
    {
        m_IsActiveAndEnabled = 0;
        RemoveFromManager();
    }
}
