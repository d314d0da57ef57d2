#include "Modules/VFX/Public/VisualEffectAsset.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(VisualEffectAsset, 2058629509, kTypeNoFlags)

namespace
{
// The module's constants, made with its static data and gone when the program exits.
const FastPropertyName s_OnPlayEventName("OnPlay");
const VFXCPUBufferDesc s_EmptyCPUBufferDesc;
} // namespace

const FastPropertyName& GetVFXOnPlayEventName()
{
    return s_OnPlayEventName;
}

const VFXCPUBufferDesc& GetVFXEmptyCPUBufferDesc()
{
    return s_EmptyCPUBufferDesc;
}

VisualEffectAsset::VisualEffectAsset(MemLabelId label, ObjectCreationMode mode)
    : NamedObject(label, mode), m_Infos(label), m_Systems(kMemDynamicArray)
{
}

const VFXCPUBufferDesc& VisualEffectAsset::GetEventAttributeDesc() const
{
    return m_Infos.m_CPUBuffers.empty() ? GetVFXEmptyCPUBufferDesc() : m_Infos.m_CPUBuffers[0];
}

void VisualEffectAsset::PrepareDestroy()
{
    MainThreadCleanup();
    Super::PrepareDestroy();
}

void VisualEffectAsset::MainThreadCleanup()
{
    if (VFXManager* manager = GetVFXManager())
        manager->ResetEffectsUsingAsset(*this);
}

void VisualEffectAsset::ResetTaskCaches()
{
    for (VFXSystemDesc& system : m_Systems)
        for (VFXTaskDesc& task : system.tasks)
            task.processorCache = nullptr;
}

void VisualEffectAsset::RebuildDefaultAttributeBuffer()
{
    m_DefaultAttributeBuffer.InitFromDesc(GetEventAttributeDesc());
}

template <class TransferFunction> void VisualEffectAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Infos, "m_Infos");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    // Also when the stored form held neither field.
    if (transfer.IsReading())
        RebuildDefaultAttributeBuffer();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VisualEffectAsset)
