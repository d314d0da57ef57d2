#pragma once
// The compiled data of a visual-effect asset besides its systems: expressions and their initial values, the
// names exposed to scripts, the buffers every playing effect creates, the named events, the renderer settings and
// the culling, update and prewarm settings.

#include "Modules/VFX/Public/VFXBufferDesc.h"
#include "Modules/VFX/Public/VFXExpressionContainer.h"
#include "Modules/VFX/Public/VFXMapping.h"
#include "Modules/VFX/Public/VFXPropertySheetSerializedBase.h"

#include <cstdint>

struct VFXEventDesc
{
    FastPropertyName name;
    // Indices into the asset's systems.
    dynamic_array<uint32_t> playSystems = dynamic_array<uint32_t>(kMemDynamicArray);
    dynamic_array<uint32_t> stopSystems = dynamic_array<uint32_t>(kMemDynamicArray);

    static const char* GetTypeString() { return "VFXEventDesc"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(playSystems, "playSystems");
        transfer.Align();
        transfer.Transfer(stopSystems, "stopSystems");
        transfer.Align();
    }
};

// Handed to the effect's renderer; the codes are those of the engine's renderers.
struct VFXRendererSettings
{
    // The renderer takes the low two bits.
    int32_t motionVectorGenerationMode = 0;
    int32_t shadowCastingMode = 0;
    bool receiveShadows = false;
    int32_t reflectionProbeUsage = 0;
    int32_t lightProbeUsage = 0;

    static const char* GetTypeString() { return "VFXRendererSettings"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(motionVectorGenerationMode, "motionVectorGenerationMode");
        transfer.Transfer(shadowCastingMode, "shadowCastingMode");
        transfer.Transfer(receiveShadows, "receiveShadows");
        transfer.Align();
        transfer.Transfer(reflectionProbeUsage, "reflectionProbeUsage");
        transfer.Transfer(lightProbeUsage, "lightProbeUsage");
    }
};

// What a culled effect skips: bit 0 its queued events, simulate commands and system updates, bit 1 its bounds.
enum VFXCullingFlags : int32_t
{
    kVFXCullSimulation = 1 << 0,
    kVFXCullBoundsUpdate = 1 << 1,
};
// The time step: the manager's fixed-step time of the frame, or the frame's clamped delta.
enum VFXUpdateMode : int32_t
{
    kVFXUpdateFixedDeltaTime = 0,
    kVFXUpdateDeltaTime = 1,
};

struct VisualEffectInfo
{
    // Every array under the owner's label.
    explicit VisualEffectInfo(MemLabelId label = kMemDynamicArray)
        : m_CPUBuffers(label), m_Buffers(label), m_Events(label), m_ExposedExpressions(label), m_Expressions(label),
          m_PropertySheet(label)
    {
    }

    // The first one also lays out the asset's default event attribute.
    dynamic_array<VFXCPUBufferDesc> m_CPUBuffers;
    // Buffer mappings index this list.
    dynamic_array<VFXGPUBufferDesc> m_Buffers;
    dynamic_array<VFXEventDesc> m_Events;
    VFXRendererSettings m_RendererSettings;
    int32_t m_CullingFlags = kVFXCullSimulation | kVFXCullBoundsUpdate;
    int32_t m_UpdateMode = kVFXUpdateFixedDeltaTime;
    float m_PreWarmDeltaTime = 0.05f;
    uint32_t m_PreWarmStepCount = 0;
    // Exposed name to expression index.
    dynamic_array<VFXMapping> m_ExposedExpressions;
    VFXExpressionContainer m_Expressions;
    VFXPropertySheetExpressionValues m_PropertySheet;

    static const char* GetTypeString() { return "VisualEffectInfo"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Expressions, "m_Expressions");
        transfer.Transfer(m_PropertySheet, "m_PropertySheet");
        transfer.Transfer(m_ExposedExpressions, "m_ExposedExpressions");
        transfer.Align();
        transfer.Transfer(m_Buffers, "m_Buffers");
        transfer.Align();
        transfer.Transfer(m_CPUBuffers, "m_CPUBuffers");
        transfer.Align();
        transfer.Transfer(m_Events, "m_Events");
        transfer.Align();
        transfer.Transfer(m_RendererSettings, "m_RendererSettings");
        transfer.Transfer(m_CullingFlags, "m_CullingFlags");
        transfer.Transfer(m_UpdateMode, "m_UpdateMode");
        transfer.Transfer(m_PreWarmDeltaTime, "m_PreWarmDeltaTime");
        transfer.Transfer(m_PreWarmStepCount, "m_PreWarmStepCount");
    }
};
