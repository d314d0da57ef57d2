#include "Modules/VFX/Public/VisualEffectAsset.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

ZORVA_IMPLEMENT_OBJECT(VisualEffectAsset, 2058629509, kTypeNoFlags)

namespace
{
const char* const kAssetSource = "./Modules/VFX/Public/VisualEffectAsset.cpp";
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

core::string VisualEffectAsset::FindOversizedData() const
{
    uint64_t words = 0;
    for (size_t i = 0; i < m_Infos.m_CPUBuffers.size(); ++i)
    {
        const VFXCPUBufferDesc& desc = m_Infos.m_CPUBuffers[i];
        words += uint64_t(desc.capacity) * desc.stride;
        if (words > kMaxCPUBufferWords)
            return Format("its CPU buffer %zu of %u elements of %u words takes its CPU buffers past the %llu words "
                          "an effect may hold",
                          i, desc.capacity, desc.stride, (unsigned long long)kMaxCPUBufferWords);
    }
    uint64_t bytes = 0;
    for (size_t i = 0; i < m_Infos.m_Buffers.size(); ++i)
    {
        const VFXGPUBufferDesc& desc = m_Infos.m_Buffers[i];
        bytes += uint64_t(desc.size) * desc.stride;
        if (bytes > kMaxGPUBufferBytes)
            return Format("its GPU buffer %zu of %u elements of %u bytes takes its GPU buffers past the %llu bytes "
                          "an effect may hold",
                          i, desc.size, desc.stride, (unsigned long long)kMaxGPUBufferBytes);
    }
    if (m_Infos.m_PreWarmStepCount > kMaxPreWarmStepCount)
        return Format("its prewarm of %u steps is longer than the %u an effect may take", m_Infos.m_PreWarmStepCount,
                      kMaxPreWarmStepCount);
    return core::string();
}

template <class TransferFunction> void VisualEffectAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Infos, "m_Infos");
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    // Also when the stored form held neither field.
    if (transfer.IsReading())
    {
        // Checked before any effect builds from it; the default attribute buffer is the first allocation.
        const core::string oversized = FindOversizedData();
        if (!oversized.empty())
        {
            DebugStringToFilePrintf(kAssetSource, __LINE__, kLogModeError,
                                    "The visual effect asset \"%s\" is refused: %s", GetName(), oversized.c_str());
            m_Infos = VisualEffectInfo(GetMemoryLabel());
            m_Systems.clear_dealloc();
        }
        RebuildDefaultAttributeBuffer();
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VisualEffectAsset)
