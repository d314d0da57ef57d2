/*
 * Transfers a visual effect asset's descriptions and refuses those whose stored sizes pass the
 * limits. After a read, FindOversizedData totals the buffers asked for, a refused asset has its
 * info and systems emptied, and the default attribute buffer is then built from what remains.
 * Before destruction the manager, if there is one, resets the effects that use the asset.
 */
#include "Modules/VFX/Public/VisualEffectAsset.h"

#include "Modules/VFX/Public/VFXManager.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <utility>

ZORVA_IMPLEMENT_OBJECT(VisualEffectAsset, 2058629509, kTypeNoFlags)

namespace
{
const char* const kAssetSource = "./Modules/VFX/Public/VisualEffectAsset.cpp";
// The module's constants, made with its static data and gone when the program exits.
const FastPropertyName s_OnPlayEventName("OnPlay");
// A static object rather than a temporary, since GetEventAttributeDesc hands it out by reference.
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

// The effects are reset before the base class step, so they are dealt with while the asset still
// has its descriptions.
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

// Checks the CPU buffers, then the GPU buffers, then the prewarm, and reports only the first limit
// passed. It changes nothing itself; Transfer acts on the result.
core::string VisualEffectAsset::FindOversizedData() const
{
    // The buffer of the list at which the lists' elements of `unit` together pass `limit`, named; empty when none.
    const auto pastLimit = [](const char* kind, const char* unit, uint64_t limit, size_t count, auto elementsOf)
    {
        uint64_t total = 0;
        for (size_t i = 0; i < count; ++i)
        {
            const auto [elements, stride] = elementsOf(i);
            // Widening one factor makes the product 64-bit; in 32 bits it could wrap to a small
            // number and pass. The total runs over the whole list: against the GPU limit of
            // 134217728 bytes, two buffers of 1048576 elements of 64 bytes reach it exactly and
            // pass, and a third that is not empty is refused.
            total += uint64_t(elements) * stride;
            if (total > limit)
                return Format("its %s buffer %zu of %u elements of %u %s takes its %s buffers past the %llu %s an "
                              "effect may hold",
                              kind, i, elements, stride, unit, kind, (unsigned long long)limit, unit);
        }
        return core::string();
    };
    const dynamic_array<VFXCPUBufferDesc>& cpu = m_Infos.m_CPUBuffers;
    core::string refusal =
        pastLimit("CPU", "words", kMaxCPUBufferWords, cpu.size(),
                  [&](size_t i) { return std::pair<uint32_t, uint32_t>(cpu[i].capacity, cpu[i].stride); });
    if (!refusal.empty())
        return refusal;
    const dynamic_array<VFXGPUBufferDesc>& gpu = m_Infos.m_Buffers;
    refusal = pastLimit("GPU", "bytes", kMaxGPUBufferBytes, gpu.size(),
                        [&](size_t i) { return std::pair<uint32_t, uint32_t>(gpu[i].size, gpu[i].stride); });
    if (!refusal.empty())
        return refusal;
    // The limit itself is allowed: 1024 steps pass and 1025 are refused.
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
            // Info and systems are emptied together, so no system description outlives the buffer
            // descriptions it was stored with.
            m_Infos = VisualEffectInfo(GetMemoryLabel());
            m_Systems.clear_dealloc();
        }
        // Runs for a refused asset too, so the buffer follows the emptied info and not the layout
        // held before the read.
        RebuildDefaultAttributeBuffer();
    }
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(VisualEffectAsset)
