/*
 * Gathers consecutive draws that share a prepared pass and issues them as one batch, instanced
 * where the pass allows it, or one by one. A caller prepares a pass, uploads per-object values
 * through the setters and then adds the draw, which waits in m_Pending until a flush. Setters for
 * shared values flush before writing, since waiting draws would otherwise see the new values, and
 * skip values already set. Where the pass has per-instance slots, the values are copied behind the
 * draw's record and the run goes on. PreparePass, SetWinding and SetLightmapMatrix do not flush,
 * so their callers must.
 */
#include "Runtime/Camera/RenderLoops/DrawBatcher.h"

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Built-in vector and matrix indices of the device block.
constexpr int32_t kVectorLightColor0 = 35;
constexpr int32_t kVectorWorldTransformParams = 37;
constexpr int32_t kVectorLODFade = 64;
constexpr int32_t kVectorLightmapST = 66;
constexpr int32_t kVectorDynamicLightmapST = 67;
// First of seven consecutive vectors, 68 to 74; the last of them is kVectorSHC, whose w also
// carries the main light factor.
constexpr int32_t kVectorSHAr = 68;
constexpr int32_t kVectorSHC = 74;
constexpr int32_t kVectorProbesOcclusion = 47;
constexpr int32_t kMatrixLightmap = 10;
// Indices below this value name a lightmap; 0xFFFE and 0xFFFF both count as none.
constexpr uint16_t kNoLightmap = 0xFFFE;

int32_t LODFadeSign(float value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}
} // namespace

// Returns the first difference found, in this fixed order, so a pair that differs in both material
// and lightmap reports the material. The result is a flush reason, or kFlushNone when the keys
// match.
int32_t CompareDrawKeys(const DrawKey& key, const DrawKey& previous)
{
    if (key.material != previous.material)
        return kFlushMaterial;
    if (key.pass != previous.pass || key.shader != previous.shader)
        return kFlushPass;
    // Winding is reported only if the mirrored bit is the sole difference; together with any other
    // bit it becomes kFlushOther.
    if (key.stateWord != previous.stateWord)
        return ((key.stateWord ^ previous.stateWord) == kDrawStateNegativeScale) ? kFlushWinding : kFlushOther;
    if (key.lightmapIndices != previous.lightmapIndices)
        return kFlushLightmap;
    // References 0x11 and 0x12 differ in the low four bits and give kFlushStencilLowBits; 0x10 and
    // 0x20 differ only above them and give kFlushOther.
    if (key.stencilRef != previous.stencilRef)
        return ((key.stencilRef ^ previous.stencilRef) & 0xF) != 0 ? kFlushStencilLowBits : kFlushOther;
    return kFlushNone;
}

DrawBatcher::DrawBatcher(GfxDevice& device, const RenderNodeQueue& nodes, bool modeFlag, bool allowInstancing,
                         bool alternateMode)
    : m_Device(device), m_Nodes(nodes), m_Pending(kMemTempAlloc), m_ModeFlag(modeFlag), m_AlternateMode(alternateMode),
      m_InstancingAllowed(allowInstancing && !alternateMode && IsInstancingSupported())
{
    m_Pending.reserve(128);
}

// The fill jobs read the render nodes, their sheets and materials, which outlive the batcher only.
DrawBatcher::~DrawBatcher()
{
    CompleteFences(m_FillFences.data(), unsigned(m_FillFences.size()));
}

// Chooses the shader variant, applies the pass and sets up instancing for the draws that follow.
// Waiting draws must be flushed before the call, because m_Program and the slot layout are
// replaced here. If no program could be applied, m_Program is negative and later draws are
// dropped.
void DrawBatcher::PreparePass(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                              ShaderPass& pass, uint32_t nodeBatchFlags, bool perPassFlag, GrabPassStorage* grabs)
{
    const bool candidate = m_InstancingAllowed && (material.m_Flags & SharedMaterialData::kInstancingEnabled) != 0 &&
                           pass.HasInstancingVariant();
    const bool instanced = candidate && (nodeBatchFlags & kRenderNodeInstancing) != 0;
    // Done before the snapshot, so this change outlives the call, while the material's keywords
    // and the chosen variant's are taken back after the pass is applied.
    SetInstancingKeywords(context.m_Keywords, 0);
    const ShaderKeywordSet previous = context.m_Keywords;
    context.m_Keywords |= material.m_Keywords;
    if (instanced)
        context.m_Keywords.Enable(kKeywordInstancingOn);
    // Nodes that draw their own instances from a buffer (mesh particles) take the pass's procedural variant.
    else if ((nodeBatchFlags & kRenderNodeProceduralInstancing) != 0 && pass.HasProceduralInstancingVariant())
        context.m_Keywords.Enable(kKeywordProceduralInstancingOn);
    SubProgram* chosen[kShaderProgramSlots] = {};
    m_Program = ShaderPass::ApplyWithMaterialData(material, context, pass, chosen, grabs);
    context.m_Keywords = previous;
    const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
    const uint32_t batchingMode = impl != nullptr ? uint32_t(impl->GetDisableBatching()) & 3u : 0u;
    // Bit 0 says a program was applied, bit 1 holds the per-pass flag and bits 2 and 3 the
    // shader's batching mode. A valid program with mode 2 and no flag gives 9, from which AddDraw
    // reads back (9 >> 2) & 3 = 2.
    m_PassBits = (m_Program >= 0 ? 1u : 0u) | (perPassFlag ? 2u : 0u) | (batchingMode << 2);
    m_StateBits =
        (candidate ? 1u : 0u) | ((nodeBatchFlags & (kRenderNodeInstancing | kRenderNodeProceduralInstancing)) << 3);

    m_Instancing = false;
    m_InstancedMaterial = nullptr;
    m_SlotsPerInstance = 1;
    m_ProbeSlot = m_OcclusionSlot = m_LightmapSlot = 0;
    if (!instanced || m_Program < 0)
    {
        // Forgetting the layouts makes the next instanced pass differ from the cache, so the
        // instancing batcher is set up again.
        std::fill(m_Layouts, m_Layouts + kLayoutSlots, nullptr);
        return;
    }
    static_assert(kLayoutSlots == kShaderProgramSlots, "one layout per program slot");
    const GpuProgramParameters* layouts[kLayoutSlots];
    for (int32_t slot = 0; slot < kLayoutSlots; ++slot)
        layouts[slot] = chosen[slot] != nullptr ? chosen[slot]->GetParameters() : nullptr;
    // Setup is repeated only when a program slot's parameters changed since the last instanced
    // pass.
    if (!std::equal(layouts, layouts + kLayoutSlots, m_Layouts))
    {
        m_InstancingBatcher.Init(layouts, kLayoutSlots);
        std::copy(layouts, layouts + kLayoutSlots, m_Layouts);
    }
    const uint32_t most = m_InstancingBatcher.GetMaxInstances();
    // Neither a limit of zero nor the no-limit marker is a usable batch size, so such a pass is
    // drawn without instancing even though its instanced variant is bound.
    m_Instancing = most != 0 && most != InstancingBatcher::kNoInstanceLimit;
    m_InstancedMaterial = &material;
    if (m_Instancing)
        m_InstancingBatcher.GetInstanceCount(0, m_SlotsPerInstance, m_ProbeSlot, m_OcclusionSlot, m_LightmapSlot);
}

namespace
{
// Every custom sheet of the node can be drawn from the instancing buffers (none counts as compatible).
bool NodeSheetsInstanceable(const InstancingBatcher& batcher, const RenderNode& node)
{
    if (node.customProperties == nullptr)
        return true;
    if (!node.HasCustomPropertyArray())
        return batcher.IsSheetCompatible(*static_cast<const ShaderPropertySheet*>(node.customProperties));
    const RenderNodeCustomProperties* entries = static_cast<const RenderNodeCustomProperties*>(node.customProperties);
    // The whole array is checked, not just the slot being drawn; slots without a sheet do not
    // count against the node.
    for (int32_t i = 0; i < node.materialCount; ++i)
        if (entries[i].sheet != nullptr && !batcher.IsSheetCompatible(*entries[i].sheet))
            return false;
    return true;
}
} // namespace

// Only answers whether the node may join the waiting run and changes nothing; on a non-zero reason
// the caller has to flush and prepare the pass again.
int32_t DrawBatcher::CanContinueBatch(const RenderNode& node, uint32_t customPropertyHash) const
{
    // A pass that could be instanced was prepared for one kind of node. A node with other
    // instancing flags needs another variant, even when nothing is waiting.
    const uint32_t nodeInstancing = (node.batchFlags & (kRenderNodeInstancing | kRenderNodeProceduralInstancing)) << 3;
    if ((m_StateBits & 1u) != 0 && nodeInstancing != (m_StateBits & 0x30u))
        return kFlushOther;
    if (m_Pending.empty() || customPropertyHash == m_SheetHash)
        return kFlushNone;
    // Without instancing a batch shares one sheet; instanced, every node brings its own values.
    if (!m_Instancing)
        return kFlushSheet;
    return NodeSheetsInstanceable(m_InstancingBatcher, node) ? kFlushNone : kFlushSheetLayout;
}

// Does nothing when no draw is waiting, so callers can flush before any state change without a
// test.
void DrawBatcher::Flush(int32_t reason)
{
    (void)reason;
    if (!m_Pending.empty())
        IssuePending();
}

// Draws at once with the program already applied. Both callers turn back on a negative m_Program,
// which would become a huge index in the cast below.
void DrawBatcher::IssueSingle(const RenderNode& node, uint32_t nodeIndex, uint32_t subMeshIndex)
{
    m_Device.SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
    RenderNodeDrawFunction draw = node.draw;
    if (m_AlternateMode && (node.rendererData.flags & (1u << 9)) != 0 && node.secondDraw != nullptr)
        draw = node.secondDraw;
    if (draw != nullptr)
        draw(m_Nodes, nodeIndex, uint32_t(m_Program), subMeshIndex);
}

void DrawBatcher::IssuePending()
{
    // The first node can speak for the whole run because AddDraw flushes whenever the draw
    // functions, batch flags or batch parameter change.
    const RenderNode& first = m_Nodes.GetNode(m_Pending[0].nodeIndex);
    if (first.batchDraw != nullptr)
    {
        RenderNodeBatchInfo info;
        info.dynamicBatching = m_ModeFlag;
        const BatchInstanceData* records = m_Pending.data();
        InstancingJobContext* context = nullptr;
        if (m_Instancing)
        {
            info.instancing = &m_InstancingBatcher;
            info.material = &m_InstancedMaterial->GetProperties();
            // The fill jobs read the records after this list is refilled: they read the context's copy.
            context = InstancingJobContext::Create();
            context->GetRecords().assign(m_Pending.begin(), m_Pending.end());
            records = context->GetRecords().data();
            m_InstancingBatcher.SetJobContext(context, &m_FillFences);
        }
        // The size counts records, not draws: with 10 slots per instance, three draws make 30.
        const RenderNodeBatch batch = {records, m_Pending.size(), &info};
        first.batchDraw(m_Nodes, batch, uint32_t(m_Program));
        if (context != nullptr)
        {
            m_InstancingBatcher.SetJobContext(nullptr, nullptr);
            // The records pointer leads into the context, so this reference is kept until the
            // batch draw has returned.
            context->Release();
        }
    }
    else
    {
        // A type without a batch draw draws its records one by one (the per-instance vectors stay unread).
        const uint32_t per = m_Instancing ? m_SlotsPerInstance : 1u;
        // Only the first record of each group names a node, the rest hold vectors, so the loop
        // steps over them: 0, 10, 20 for three draws of 10 slots.
        for (size_t i = 0; i < m_Pending.size(); i += per)
            IssueSingle(m_Nodes.GetNode(m_Pending[i].nodeIndex), m_Pending[i].nodeIndex, m_Pending[i].subMeshIndex);
    }
    m_Pending.clear();
}

// Queues one draw or issues it right away. Per-object values must be set beforehand, since
// instanced draws copy them from the device block here.
void DrawBatcher::AddDraw(uint32_t nodeIndex, uint32_t subMeshIndex)
{
    if (m_Program < 0)
        return;
    const RenderNode& node = m_Nodes.GetNode(nodeIndex);
    if (node.draw != m_Draw || node.batchDraw != m_BatchDraw || node.batchFlags != m_BatchFlags ||
        node.batchParameter != m_BatchParameter)
    {
        Flush(kFlushOther);
        m_Draw = node.draw;
        m_BatchDraw = node.batchDraw;
        m_BatchFlags = node.batchFlags;
        m_BatchParameter = node.batchParameter;
    }
    const uint32_t batchingMode = (m_PassBits >> 2) & 3u;
    // Batching mode 0 allows batching and mode 2 allows it only while the node is not fading;
    // modes 1 and 3 rule it out.
    const bool batchable = (m_PassBits & 1u) != 0 && (node.batchFlags & kRenderNodeBatchable) != 0 &&
                           (batchingMode == 0 || (batchingMode == 2 && node.lodFade == 0.0f));
    const uint32_t sheetHash = node.HasCustomPropertyArray() ? 0u : (node.customPropertyHash >> 1);
    if (m_AlternateMode || (!m_Instancing && !batchable))
    {
        // The waiting draws go first, so that the order in which draws were added is kept.
        Flush(kFlushOther);
        IssueSingle(node, nodeIndex, subMeshIndex);
        m_SheetHash = sheetHash;
        return;
    }
    if (m_Pending.empty())
        m_SheetHash = sheetHash;
    BatchInstanceData record = {};
    record.nodeIndex = nodeIndex;
    record.subMeshIndex = subMeshIndex;
    m_Pending.push_back(record);
    if (m_Instancing && m_SlotsPerInstance > 1)
        AppendInstanceSlots();
}

void DrawBatcher::AppendInstanceSlots()
{
    // The values this draw uploaded, so that the instance keeps them whatever the next draws upload.
    const BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    const size_t at = m_Pending.size();
    m_Pending.resize_initialized(at + m_SlotsPerInstance - 1, BatchInstanceData{});
    // Taken after the resize, which may move the storage. The record just pushed is slot 0 and the
    // vectors follow it: with 10 slots and 11 records the list grows to 20 and slot 0 is element
    // 10.
    BatchInstanceData* slots = &m_Pending[at - 1];
    const auto copy = [&](uint32_t slot, int32_t vector)
    { std::memcpy(&slots[slot], values.vectors[vector], sizeof(BatchInstanceData)); };
    static_assert(sizeof(BatchInstanceData) == sizeof(values.vectors[0]), "a slot holds one vector");
    // Slot 0 is the node record itself, so a slot number of 0 means that the layout has no such
    // vector.
    if (m_ProbeSlot != 0)
        for (uint32_t i = 0; i < 7; ++i)
            copy(m_ProbeSlot + i, kVectorSHAr + int32_t(i));
    if (m_OcclusionSlot != 0)
        copy(m_OcclusionSlot, kVectorProbesOcclusion);
    if (m_LightmapSlot != 0)
    {
        copy(m_LightmapSlot, kVectorLightmapST);
        copy(m_LightmapSlot + 1, kVectorDynamicLightmapST);
    }
}

// Draws one object outside any batch. Node flags of 0 keep the pass from being instanced. The pass
// stays applied afterwards, so the caller must prepare its own again before the next AddDraw.
void DrawBatcher::DrawSingle(ShaderPassContext& context, const SharedMaterialData& material, Shader* shader,
                             ShaderPass& pass, uint32_t nodeIndex, uint32_t subMeshIndex)
{
    Flush(kFlushOther);
    PreparePass(context, material, shader, pass, 0, false);
    if (m_Program < 0)
        return;
    IssueSingle(m_Nodes.GetNode(nodeIndex), nodeIndex, subMeshIndex);
}

void DrawBatcher::SetVector(int32_t index, float x, float y, float z, float w)
{
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    values.SetVector(index, x, y, z, w);
    values.dirty = 1;
}

void DrawBatcher::SetLightmapST(const RenderNode& node)
{
    const RendererData& data = node.rendererData;
    // Either kind of lightmap is enough, but nodes in a static batch get the neutral scale 1, 1
    // and offset 0, 0.
    const bool lightmapped = (data.lightmapIndex < kNoLightmap || data.dynamicLightmapIndex < kNoLightmap) &&
                             data.staticBatchInfo.subMeshCount == 0;
    if (!lightmapped)
    {
        if (m_LightmapValid && m_LightmapDefault)
            return;
        if (m_LightmapSlot == 0)
            Flush(kFlushLightmap);
        SetVector(kVectorLightmapST, 1, 1, 0, 0);
        SetVector(kVectorDynamicLightmapST, 1, 1, 0, 0);
        m_LightmapValid = m_LightmapDefault = true;
        return;
    }
    if (m_LightmapValid && !m_LightmapDefault && m_LightmapST[0] == data.lightmapST &&
        m_LightmapST[1] == data.dynamicLightmapST)
        return;
    // Per-instance scale-offsets travel with each draw's record instead of ending the run.
    if (m_LightmapSlot == 0)
        Flush(kFlushLightmap);
    const Vector4f& st = data.lightmapST;
    const Vector4f& dynamicST = data.dynamicLightmapST;
    SetVector(kVectorLightmapST, st.x, st.y, st.z, st.w);
    SetVector(kVectorDynamicLightmapST, dynamicST.x, dynamicST.y, dynamicST.z, dynamicST.w);
    m_LightmapST[0] = st;
    m_LightmapST[1] = dynamicST;
    m_LightmapValid = true;
    m_LightmapDefault = false;
}

// Puts the scale on the diagonal and the offset in the last column: with (0.5, 0.5, 0.25, 0) the
// point (1, 1) goes to (0.75, 0.5). Without a lightmap the matrix is the identity.
void DrawBatcher::SetLightmapMatrix(const RenderNode& node)
{
    Matrix4x4f matrix;
    matrix.SetIdentity();
    if (node.rendererData.lightmapIndex < kNoLightmap)
    {
        const Vector4f& st = node.rendererData.lightmapST;
        matrix.Get(0, 0) = st.x;
        matrix.Get(1, 1) = st.y;
        matrix.Get(0, 3) = st.z;
        matrix.Get(1, 3) = st.w;
    }
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    values.matrices[kMatrixLightmap] = matrix;
    values.dirty = 1;
}

void DrawBatcher::SetLODFade(float fade)
{
    if (m_LODFadeValid && LODFadeSign(fade) == LODFadeSign(m_LastLODFade))
    {
        // Positive fades count as equal within a sixteenth: 0.50 and 0.55 both give step 8, while
        // 0.57 gives 9 and ends the run. Negative fades must match almost exactly.
        if (m_LastLODFade < 0 ? std::fabs(fade - m_LastLODFade) <= 0.000001f
                              : std::floor(16.0f * fade) == std::floor(16.0f * m_LastLODFade))
            return;
    }
    Flush(kFlushOther);
    const float magnitude = std::fabs(fade);
    // The y component is the fade rounded down to sixteenths and capped at 15/16: 0.55 gives 0.5
    // and 1.0 gives 0.9375.
    SetVector(kVectorLODFade, magnitude, std::fmin(std::floor(magnitude * 16.0f), 15.0f) / 16.0f, 0, 0);
    m_LastLODFade = fade;
    m_LODFadeValid = true;
}

void DrawBatcher::SetWinding(bool negativeScale)
{
    BuiltinShaderParamValues& values = m_Device.GetBuiltinParamValues();
    values.vectors[kVectorWorldTransformParams][3] = negativeScale ? -1.0f : 1.0f;
    values.dirty = 1;
}

void DrawBatcher::SetAmbientSH(ShaderPassContext& context, const Vector4f* sh, bool enable)
{
    // The m_SHZero test matters because ClearAmbientSH leaves the old coefficients in m_SH, which
    // could otherwise match although the device holds zeros. The keyword set below reaches the
    // shader only with the next PreparePass.
    if (m_SHValid && !m_SHZero && m_SHEnabled == enable && std::memcmp(m_SH, sh, sizeof(m_SH)) == 0)
        return;
    // Per-instance harmonics travel with each draw's record; only the keyword changes the pass.
    if (m_ProbeSlot == 0 || !m_SHValid || m_SHEnabled != enable)
        Flush(kFlushOther);
    for (int32_t i = 0; i < 7; ++i)
    {
        SetVector(kVectorSHAr + i, sh[i].x, sh[i].y, sh[i].z, sh[i].w);
        m_SH[i] = sh[i];
    }
    if (enable)
        context.m_Keywords.Enable(kKeywordLightProbeSH);
    else
        context.m_Keywords.Disable(kKeywordLightProbeSH);
    m_SHValid = true;
    m_SHZero = false;
    m_SHEnabled = enable;
}

void DrawBatcher::ClearAmbientSH(ShaderPassContext& context)
{
    if (m_SHValid && m_SHZero)
        return;
    if (m_ProbeSlot == 0 || !m_SHValid || m_SHEnabled)
        Flush(kFlushOther);
    for (int32_t i = 0; i < 7; ++i)
        SetVector(kVectorSHAr + i, 0, 0, 0, 0);
    context.m_Keywords.Disable(kKeywordLightProbeSH);
    m_SHValid = m_SHZero = true;
    m_SHEnabled = false;
}

void DrawBatcher::SetMainLightColor(const ColorRGBAf* color, float factor)
{
    if (m_ProbeSlot != 0)
    {
        // The factor rides in the w of each instance's "zorva_SHC"; the colour stays unscaled for the batch.
        m_Device.GetBuiltinParamValues().vectors[kVectorSHC][3] = factor;
        m_Device.GetBuiltinParamValues().dirty = 1;
        m_MainLightFactor = factor;
        // The device colour was not scaled by this factor, so the first call without per-instance
        // slots must upload it again.
        m_MainLightValid = false;
        return;
    }
    // Only the factor is compared. A caller that changes the colour has to clear the cached state
    // first, for example with ResetPerObjectState.
    if (m_MainLightValid && std::fabs(factor - m_MainLightFactor) <= 0.000001f)
        return;
    Flush(kFlushOther);
    if (color != nullptr)
        SetVector(kVectorLightColor0, color->r * factor, color->g * factor, color->b * factor, color->a * factor);
    else
        SetVector(kVectorLightColor0, 0, 0, 0, 0);
    m_MainLightFactor = factor;
    m_MainLightValid = true;
}

// Uploads the unscaled colour that per-instance factors multiply, and puts the last factor back
// into the vector's w. The scaled colour is then no longer on the device, hence the cleared flag.
void DrawBatcher::SetMainLightColorForBatch(const ColorRGBAf* color)
{
    Flush(kFlushOther);
    if (color != nullptr)
        SetVector(kVectorLightColor0, color->r, color->g, color->b, color->a);
    else
        SetVector(kVectorLightColor0, 0, 0, 0, 0);
    m_Device.GetBuiltinParamValues().vectors[kVectorSHC][3] = m_MainLightFactor;
    m_MainLightValid = false;
}

// Makes each caching setter write through on its next call, for use when the device values may
// have changed elsewhere. It neither flushes nor touches the device, so waiting draws should be
// issued first.
void DrawBatcher::ResetPerObjectState()
{
    m_LightmapValid = m_LODFadeValid = m_SHValid = m_MainLightValid = false;
}
