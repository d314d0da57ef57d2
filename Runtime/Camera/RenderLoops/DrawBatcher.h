#pragma once
// The one object through which every built-in render loop draws its render nodes. For each draw the loop first
// updates the per-object built-in values through small caches that upload only on change (lightmap
// scale-offset, LOD fade, ambient harmonics, winding, main light colour), then prepares the shader pass for
// the node and adds the draw. Consecutive draws that share a node type's batch draw function, flags and batch
// key are collected and issued together; anything else is drawn alone through the node's draw function.
// Runs of mesh nodes draw instanced when the material enables instancing and the pass has an instancing
// variant (the device's instancing batcher writes each node's values into the per-instance buffers), else
// statically or dynamically batched, else one by one.
//
// Lives on the stack of the thread that draws (a graphics job's scratch or the main thread).

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;
class GpuProgramParameters;
class GrabPassStorage;
class Shader;
class ShaderPass;
class ShaderPassContext;
class SharedMaterialData;

// What a loop compares between consecutive draws to decide when to flush.
struct DrawKey
{
    const SharedMaterialData* material = nullptr;
    const Shader* shader = nullptr;
    const ShaderPass* pass = nullptr;
    // Bits 0-14 the sub-shader index, bit 15 negative scale, bit 16 LOD fade above 0.
    uint32_t stateWord = 0;
    // Static lightmap index in the low half, the dynamic one in the high half.
    uint32_t lightmapIndices = 0;
    int32_t stencilRef = 0;
};

enum DrawFlushReason : int32_t
{
    kFlushNone = 0,
    kFlushOther = 1,
    kFlushMaterial = 3,
    kFlushPass = 4,
    kFlushWinding = 5,
    kFlushStencilLowBits = 8,
    kFlushSheet = 12,
    kFlushSheetLayout = 13,
    kFlushLightmap = 14,
    kFlushProbeOcclusion = 16,
    kFlushReflectionProbes = 17,
};

// 0 when equal, else the first reason that tells the keys apart.
int32_t CompareDrawKeys(const DrawKey& key, const DrawKey& previous);

// Draw-state word bits the loops build.
enum DrawStateBits : uint32_t
{
    kDrawStateSubShaderMask = 0x7FFF,
    kDrawStateNegativeScale = 1u << 15,
    kDrawStateLODFade = 1u << 16,
    kDrawStateReceiveShadows = 1u << 17,
};

class DrawBatcher
{
public:
    // modeFlag: dynamic batching of the batch draws; alternateMode: every draw alone, through the node's second
    // draw function when its renderer flag bit 9 is set.
    DrawBatcher(GfxDevice& device, const RenderNodeQueue& nodes, bool modeFlag, bool allowInstancing,
                bool alternateMode);
    ~DrawBatcher();
    DrawBatcher(const DrawBatcher&) = delete;
    DrawBatcher& operator=(const DrawBatcher&) = delete;

    // Applies the pass for the next draws; nothing draws after a pass that gives no program. A grab pass grabs
    // through the camera's storage when one is given.
    void PreparePass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass,
                     uint32_t nodeBatchFlags, bool perPassFlag, GrabPassStorage* grabs = nullptr);
    // 0 when a draw of the node may join the pending batch, else a flush reason.
    int32_t CanContinueBatch(const RenderNode& node, uint32_t customPropertyHash) const;
    void Flush(int32_t reason);
    void AddDraw(uint32_t nodeIndex, uint32_t subMeshIndex);
    // Prepares the pass and draws the node at once.
    void DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader, ShaderPass& pass,
                    uint32_t nodeIndex, uint32_t subMeshIndex);

    // Per-object built-in values, uploaded only on change.
    void SetLightmapST(const RenderNode& node);
    void SetLightmapMatrix(const RenderNode& node);
    void SetLODFade(float fade);
    void SetWinding(bool negativeScale);
    // The seven harmonics vectors with "LIGHTPROBE_SH" as given; skipped when the last upload was the same.
    void SetAmbientSH(ShaderPassContext& context, const Vector4f* sh, bool enable);
    // Zero harmonics with "LIGHTPROBE_SH" off, unless zeros are uploaded already.
    void ClearAmbientSH(ShaderPassContext& context);
    // _LightColor0 = colour × factor ((0, 0, 0, 0) without a light), uploaded when the factor moved. With
    // per-instance harmonics the factor goes only into the w of "zorva_SHC" (each instance keeps its own), and
    // SetMainLightColorForBatch, once per batch, sets the unscaled colour and the last factor.
    void SetMainLightColor(const ColorRGBAf* color, float factor);
    void SetMainLightColorForBatch(const ColorRGBAf* color);
    // Forgets every cached upload (a projector or another drawer changed the values behind the batcher).
    void ResetPerObjectState();

    int32_t GetProgram() const { return m_Program; }
    size_t GetPendingCount() const { return m_Pending.size(); }
    // The prepared pass draws instanced.
    bool IsInstancing() const { return m_Instancing; }

private:
    void IssuePending();
    void IssueSingle(const RenderNode& node, uint32_t nodeIndex, uint32_t subMeshIndex);
    void SetVector(int32_t index, float x, float y, float z, float w);
    // After an instanced record: the light-probe, occlusion and lightmap vectors the layout reads per instance.
    void AppendInstanceSlots();

    GfxDevice& m_Device;
    const RenderNodeQueue& m_Nodes;
    dynamic_array<BatchInstanceData> m_Pending;
    // Fences of the instancing fill jobs scheduled through this batcher, completed when it goes.
    dynamic_array<JobFence> m_FillFences{kMemTempAlloc};
    // Handed to batch draws: dynamic batching allowed.
    bool m_ModeFlag;
    bool m_AlternateMode;
    // Identity of the pending batch.
    RenderNodeDrawFunction m_Draw = nullptr;
    RenderNodeBatchDrawFunction m_BatchDraw = nullptr;
    uint32_t m_BatchFlags = 0;
    uint32_t m_BatchParameter = 0;
    int32_t m_Program = -1;
    // Bit 0 the pass batches, bit 1 the loop's per-pass flag, bits 2-3 the shader's batching mode.
    uint32_t m_PassBits = 0;
    uint32_t m_SheetHash = 0;

    // Instancing: allowed by the loop and the device; the prepared pass instances; the layouts of its programs
    // the batcher was built from; the material whose values the instances fall back to.
    bool m_InstancingAllowed = false;
    bool m_Instancing = false;
    InstancingBatcher m_InstancingBatcher;
    static constexpr int32_t kLayoutSlots = 6;
    const GpuProgramParameters* m_Layouts[kLayoutSlots] = {};
    const SharedMaterialData* m_InstancedMaterial = nullptr;
    // Bit 0 the pass is an instancing candidate, bits 4-5 the node instancing flags it was prepared for.
    uint32_t m_StateBits = 0;
    // Slots per pending instance and where its per-instance vectors sit among them (0: not per instance).
    uint32_t m_SlotsPerInstance = 1;
    uint32_t m_ProbeSlot = 0;
    uint32_t m_OcclusionSlot = 0;
    uint32_t m_LightmapSlot = 0;

    // Caches; "default" means what a fresh device block holds for the value.
    bool m_LightmapDefault = false;
    bool m_LightmapValid = false;
    Vector4f m_LightmapST[2];
    bool m_LODFadeValid = false;
    float m_LastLODFade = 0;
    bool m_SHValid = false;
    bool m_SHZero = false;
    bool m_SHEnabled = false;
    Vector4f m_SH[7];
    bool m_MainLightValid = false;
    float m_MainLightFactor = 0;
};
