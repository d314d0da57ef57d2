#pragma once
// One compiled visual effect: its expressions and initial values, exposed names, buffer, event and system
// descriptions and its renderer, culling, update and prewarm settings. Any number of effect components play one
// asset, each building its own buffers, values and systems from the descriptions; the asset keeps no playing
// state. Besides its stored data it keeps the default event attribute buffer, built again from the first CPU
// buffer description after every read.

#include "Modules/VFX/Public/VFXAttributeBuffer.h"
#include "Modules/VFX/Public/VFXSystemDesc.h"
#include "Modules/VFX/Public/VisualEffectInfo.h"
#include "Runtime/BaseClasses/NamedObject.h"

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
