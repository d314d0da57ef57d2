#pragma once
// One compiled visual effect: its expressions and initial values, exposed names, buffer, event and system
// descriptions and its renderer, culling, update and prewarm settings. Any number of effect components play one
// asset, each building its own buffers, values and systems from the descriptions; the asset keeps no playing
// state. Besides its stored data it keeps the default event attribute buffer, built again from the first CPU
// buffer description after every read. A read asset whose buffers or prewarm ask for more than an effect may
// take is refused: it keeps its name and holds nothing else, so that its effects play nothing.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Modules/VFX/Public/VisualEffectInfo.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Core/Containers/String.h"

class VisualEffectAsset : public NamedObject
{
    ZORVA_DECLARE_OBJECT(VisualEffectAsset, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    VisualEffectAsset(MemLabelId label, ObjectCreationMode mode);

    // Before destruction: the components playing the asset let go of it.
    void PrepareDestroy() override;
    void MainThreadCleanup();

    const dynamic_array<VFXCPUBufferDesc>& GetCPUBufferDescs() const { return m_Infos.m_CPUBuffers; }
    const dynamic_array<VFXGPUBufferDesc>& GetGPUBufferDescs() const { return m_Infos.m_Buffers; }
    const dynamic_array<VFXEventDesc>& GetEventDescs() const { return m_Infos.m_Events; }
    const dynamic_array<VFXSystemDesc>& GetSystemDescs() const { return m_Systems; }
    dynamic_array<VFXSystemDesc>& GetSystemDescs() { return m_Systems; }
    const VisualEffectInfo& GetInfos() const { return m_Infos; }
    VisualEffectInfo& GetInfos() { return m_Infos; }
    // The layout of the asset's event attributes: the first CPU buffer description, or the module's empty one.
    const VFXCPUBufferDesc& GetEventAttributeDesc() const;
    const VFXAttributeBuffer& GetDefaultAttributeBuffer() const { return m_DefaultAttributeBuffer; }

    // The post-read step: the default event attribute buffer from the event attribute layout.
    void RebuildDefaultAttributeBuffer();

    // What one playing effect of a read asset may ask for. Its CPU buffers are zeroed words and its GPU buffers
    // device memory that no stored byte backs, so a damaged size would allocate whatever it says: all CPU
    // buffers together hold at most as many words as the value container, all GPU buffers together at most the
    // smallest storage block an OpenGL ES 3.1 device binds whole. Prewarm steps run on the main thread when the
    // effect starts playing.
    static constexpr uint64_t kMaxCPUBufferWords = VFXExpressionContainer::kMaxValueWords;
    static constexpr uint64_t kMaxGPUBufferBytes = uint64_t(1) << 27;
    static constexpr uint32_t kMaxPreWarmStepCount = 1024;
    // The reason a read asset is refused, naming the buffer or setting past its limit; empty when it fits.
    core::string FindOversizedData() const;
    // Every task resolves its processor again: the per-frame reset of the task caches.
    void ResetTaskCaches();

private:
    VisualEffectInfo m_Infos;
    dynamic_array<VFXSystemDesc> m_Systems;
    VFXAttributeBuffer m_DefaultAttributeBuffer;
};

// The event an effect sends when it starts playing.
const FastPropertyName& GetVFXOnPlayEventName();
// No layout, no elements, no initial data: the event attribute layout of an asset without CPU buffers.
const VFXCPUBufferDesc& GetVFXEmptyCPUBufferDesc();
