#include "Modules/Animation/Animator.h"

#include "Modules/Animation/HumanTrait.h"
#include "Modules/Animation/RuntimeAnimatorController.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/CRC32.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(Animator, 95, kTypeNoFlags, &Animator::InitializeClass, nullptr,
                                      &Animator::CleanupClass)

Animator::Animator(MemLabelId label, ObjectCreationMode mode)
    : Behaviour(label, mode), m_Parameters(kMemAnimation), m_AvatarPlayback(label)
{
}

void Animator::InitializeClass()
{
    humantrait::BuildHumanTraitTables();
}

void Animator::CleanupClass()
{
    humantrait::FreeHumanTraitTables();
}

int32_t Animator::StringToHash(std::string_view name)
{
    if (name.empty())
        return 0;
    return static_cast<int32_t>(Crc32Compute(name.data(), name.size()));
}

void Animator::Reset()
{
    Super::Reset();
    m_CullingMode = 0;
    m_UpdateMode = 0;
    m_ApplyRootMotion = false;
    m_HasTransformHierarchy = true;
    m_KeepAnimatorControllerStateOnDisable = false;
}

Animator::Parameter& Animator::Find(int32_t id)
{
    for (Parameter& parameter : m_Parameters)
        if (parameter.id == id)
            return parameter;
    m_Parameters.push_back(Parameter{id, false, false});
    return m_Parameters.back();
}

const Animator::Parameter* Animator::Lookup(int32_t id) const
{
    for (const Parameter& parameter : m_Parameters)
        if (parameter.id == id)
            return &parameter;
    return nullptr;
}

void Animator::SetBool(int32_t id, bool value)
{
    Find(id).boolValue = value;
}

bool Animator::GetBool(int32_t id) const
{
    const Parameter* parameter = Lookup(id);
    return parameter != nullptr && parameter->boolValue;
}

void Animator::SetTrigger(int32_t id)
{
    Find(id).trigger = true;
}

void Animator::ResetTrigger(int32_t id)
{
    Find(id).trigger = false;
}

bool Animator::GetTrigger(int32_t id) const
{
    const Parameter* parameter = Lookup(id);
    return parameter != nullptr && parameter->trigger;
}

RuntimeAnimatorController* Animator::GetRuntimeAnimatorController() const
{
    return object_cast<RuntimeAnimatorController>(m_Controller.Dereference());
}

void Animator::SetRuntimeAnimatorController(RuntimeAnimatorController* controller)
{
    if (m_Controller.GetInstanceID() == (controller != nullptr ? controller->GetInstanceID() : kInstanceIDNone))
        return;
    m_Controller = controller;
    if (IsActiveAndEnabled())
        ReportInvalidController();
}

void Animator::ReportInvalidController() const
{
    RuntimeAnimatorController* controller = GetRuntimeAnimatorController();
    if (controller == nullptr || controller->GetControllerConstant() != nullptr)
        return;
    ErrorStringObject(Format("The Animator Controller (%s) you have used is not valid. Animations will not play",
                             controller->GetName())
                          .c_str(),
                      controller->GetInstanceID());
}

template <class TransferFunction> void Animator::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(3);
    transfer.TransferWithTypeString(m_Avatar, "m_Avatar", "PPtr<Avatar>");
    transfer.TransferWithTypeString(m_Controller, "m_Controller", "PPtr<RuntimeAnimatorController>");
    transfer.Transfer(m_CullingMode, "m_CullingMode");
    transfer.Transfer(m_UpdateMode, "m_UpdateMode");
    transfer.Transfer(m_ApplyRootMotion, "m_ApplyRootMotion");
    transfer.Transfer(m_LinearVelocityBlending, "m_LinearVelocityBlending");
    transfer.Align();
    transfer.Transfer(m_HasTransformHierarchy, "m_HasTransformHierarchy");
    transfer.Transfer(m_AllowConstantClipSamplingOptimization, "m_AllowConstantClipSamplingOptimization");
    transfer.Transfer(m_KeepAnimatorControllerStateOnDisable, "m_KeepAnimatorControllerStateOnDisable");
    transfer.Align();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(Animator)
