/*
 * Stores, for each shader, the keyword and pass-type combinations to prepare, and gets their
 * programs built ahead of use by drawing an invisible triangle with each matching pass. Keyword
 * text is what gets serialized; PostLoad and AddVariant parse it into the keyword set that warming
 * up reads, so loaded data must pass through PostLoad first. WarmUp makes sure a frame is open,
 * prepares the triangle and matrices, and hands over to WarmUpVariants. That walks shaders,
 * variants and passes and calls a callback for each match, here WarmUpOneVariant, which applies
 * the pass and draws.
 */
#include "Runtime/Shaders/ShaderVariantCollection.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/InstancingBatcher.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/Program.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"
#include "Runtime/Shaders/ShaderImpl/ShaderPass.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <utility>

// Serializes the list under the type name "set" although it is held as a vector; elements go
// through in stored order, with no sorting or removal of duplicates.
template <> struct SerializeTraits<ShaderVariantCollection::VariantList>
{
    static const char* GetTypeString() { return "set"; }
    template <class TransferFunction>
    static void Transfer(ShaderVariantCollection::VariantList& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(static_cast<std::vector<ShaderVariantCollection::VariantInfo>&>(data));
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

namespace
{
// Position, normal, tangent, colour and two texture coordinates: 60 bytes a vertex.
const uint32_t kWarmUpChannels = 63;
// 12 + 12 + 16 + 4 + 8 + 8 bytes; it must agree with the six channels set in the mask above.
const uint32_t kWarmUpStride = 60;
StaticMeshVertexFormat s_WarmUpFormat(kWarmUpChannels);

Shader* ResolveShader(const PPtr<Shader>& reference)
{
    return ResolveShaderReference(reference.GetInstanceID());
}
} // namespace

ZORVA_IMPLEMENT_OBJECT(ShaderVariantCollection, 200, kTypeNoFlags)

template <class TransferFunction> void ShaderVariantCollection::VariantInfo::Transfer(TransferFunction& transfer)
{
    // The parsed keyword set is left out because it is derived from this text and the shader's
    // keyword maps.
    transfer.Transfer(keywords, "keywords");
    transfer.Transfer(passType, "passType");
}

template <class TransferFunction> void ShaderVariantCollection::ShaderInfo::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(variants, "variants");
}

ShaderVariantCollection::ShaderVariantCollection(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template <class TransferFunction> void ShaderVariantCollection::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (std::is_same_v<TransferFunction, ReferenceRemapTransfer>)
    {
        // Keys are references too: the map is rebuilt from the remapped keys (the first of two that meet
        // keeps its variants).
        ShaderMap remapped;
        // Map keys are const and cannot be remapped in place, so each variant list is moved under
        // its new key in a second map.
        for (auto& entry : m_Shaders)
        {
            InstanceID shader = entry.first.GetInstanceID();
            transfer.TransferPPtr(shader);
            remapped.emplace(PPtr<Shader>::FromInstanceID(shader), std::move(entry.second));
        }
        m_Shaders.swap(remapped);
    }
    else
        transfer.Transfer(m_Shaders, "m_Shaders");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ShaderVariantCollection)

void ShaderVariantCollection::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    PostLoad();
}

void ShaderVariantCollection::PostLoad()
{
    for (auto& entry : m_Shaders)
    {
        Shader* shader = ResolveShader(entry.first);
        for (VariantInfo& variant : entry.second.variants)
        {
            // Done before the shader test, so a variant whose shader does not resolve ends up with
            // an empty set, not one from an earlier call.
            variant.keywordSet.Reset();
            if (shader != nullptr)
                shader->GetKeywordMaps().ParseKeywordString(variant.keywords.c_str(), variant.keywordSet);
        }
    }
}

// Parses the keywords at once, so no PostLoad is needed. Duplicates are kept and would be drawn
// twice. The warmed-up flag is not touched: after a WarmUp, the new variant needs a forced one.
void ShaderVariantCollection::AddVariant(Shader& shader, const char* keywords, int32_t passType)
{
    VariantInfo variant;
    variant.keywords = keywords;
    variant.passType = passType;
    shader.GetKeywordMaps().ParseKeywordString(keywords, variant.keywordSet);
    m_Shaders[PPtr<Shader>(&shader)].variants.push_back(std::move(variant));
}

// Answers null when there is no device, the null renderer is active, or no vertex chunk can be
// had; the caller then skips the drawing.
DynamicVBO* PrepareWarmUpTriangle()
{
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr || device->GetRenderer() == kGfxRendererNull)
        return nullptr;
    DynamicVBO* vbo = device->GetDynamicVBO();
    void* vertices = nullptr;
    void* indices = nullptr;
    if (vbo == nullptr || !vbo->GetChunk(kWarmUpStride, 3, 0, 0, kDynamicVBOTriangles, &vertices, &indices) ||
        vertices == nullptr)
        return nullptr;
    // All three corners fall on the same point, so the triangle has no area and covers no pixels,
    // yet the draw still uses the full pipeline state.
    std::memset(vertices, 0, size_t(kWarmUpStride) * 3);
    vbo->ReleaseChunk(3, 0);
    return vbo;
}

void ShaderVariantCollection::WarmUp(bool force)
{
    if (m_WarmedUp && !force)
        return;
    // Set before the early exits, so a call that finds no shaders or no device also counts, and
    // later calls need force.
    m_WarmedUp = true;
    if (m_Shaders.empty())
        return;
    GfxDevice* device = GetUncheckedGfxDevice();
    if (device == nullptr)
        return;
    // A frame that is already open is used and left open; only one begun here is ended here.
    const bool beganFrame = !device->GetFrameStats().IsInsideFrame();
    if (beganFrame)
    {
        device->BeginFrame();
        // When the frame did not open, EndFrame still pairs the BeginFrame and nothing is drawn.
        if (!device->GetFrameStats().IsInsideFrame())
        {
            device->EndFrame();
            return;
        }
    }
    if (DynamicVBO* vbo = PrepareWarmUpTriangle())
    {
        // This inner block ends the matrix scope before EndFrame runs.
        DeviceMatrixScope matrices(*device);
        LoadFullScreenOrthoMatrix(*device, -1.0f, 100.0f);
        WarmUpVariants(&ShaderVariantCollection::WarmUpOneVariant, vbo, nullptr);
    }
    if (beganFrame)
        device->EndFrame();
}

void ShaderVariantCollection::WarmUpVariants(WarmUpCallback callback, DynamicVBO* vbo, void* userData)
{
    ShaderPassContext context;
    // Works on a copy, so the keyword changes below do not reach the global pass context.
    context.CopyFrom(GetGlobalPassContext());
    const int32_t maximumLOD = Shader::GetGlobalMaximumLOD();
    std::vector<std::pair<int32_t, ShaderPass*>> passes;
    for (auto& entry : m_Shaders)
    {
        Shader* shader = ResolveShader(entry.first);
        const ShaderImpl* impl = shader != nullptr ? shader->GetShaderImpl() : nullptr;
        if (impl == nullptr)
            continue;
        for (const VariantInfo& variant : entry.second.variants)
        {
            if (variant.passType < 0 || variant.passType >= kShaderPassTypeCount)
                continue;
            // The matching passes of every sub-shader within the LOD limit are gathered, not just
            // those of the first usable one. With a limit of 200, a sub-shader of LOD 300 is
            // skipped.
            passes.clear();
            for (int32_t s = 0; s < impl->GetSubShaderCount(); ++s)
            {
                const SubShader& subShader = impl->GetSubShader(s);
                if (subShader.GetLOD() > maximumLOD)
                    continue;
                for (int32_t p = 0; p < subShader.GetPassCount(); ++p)
                {
                    ShaderPass* pass = subShader.GetPass(p);
                    if (pass != nullptr && pass->GetPassType() == variant.passType)
                        passes.emplace_back(s, pass);
                }
            }
            for (const auto& [subShader, pass] : passes)
            {
                if (pass->GetKind() != kShaderPassNormal)
                    continue;
                // Assigned again for each pass, since the callback gets the context by non-const
                // reference. It replaces the keywords copied from the global context instead of
                // adding to them.
                context.m_Keywords = variant.keywordSet;
                callback(*shader, subShader, *pass, vbo, userData, context);
            }
        }
    }
}

// Applies the pass, which selects the programs for the context's keywords, then draws the prepared
// triangle. False means the pass could not be applied; without a buffer or vertex format, applying
// it is all that happens and the answer is true.
bool ShaderVariantCollection::WarmUpOneVariant(Shader& shader, int32_t, ShaderPass& pass, DynamicVBO* vbo, void*,
                                               ShaderPassContext& context)
{
    const ShaderImpl* impl = shader.GetShaderImpl();
    SubProgram* chosen[kShaderProgramSlots] = {};
    const int32_t channels = ShaderPass::ApplyPass(pass, 0, impl != nullptr ? impl->GetDefaultProperties() : nullptr,
                                                   context, nullptr, chosen);
    if (channels < 0)
        return false;
    MeshVertexFormat* format = s_WarmUpFormat.GetVertexFormat();
    if (vbo == nullptr || format == nullptr)
        return true;
    GfxDevice& device = vbo->GetDevice();
    // Pairs the channels the applied pass asks for with those the triangle supplies.
    const DynamicVBOChunkDrawParams draw{format->GetVertexDeclaration(device, uint32_t(channels)), uint32_t(channels),
                                         kWarmUpChannels};
    if (context.m_Keywords.IsEnabled(kKeywordInstancingOn) && pass.HasInstancingVariant() && IsInstancingSupported())
    {
        const GpuProgramParameters* layouts[kShaderProgramSlots] = {};
        // Slots for which no program was chosen pass a null layout to the batcher.
        for (int32_t slot = 0; slot < kShaderProgramSlots; ++slot)
            layouts[slot] = chosen[slot] != nullptr ? chosen[slot]->GetParameters() : nullptr;
        InstancingBatcher batcher;
        batcher.Init(layouts, kShaderProgramSlots);
        const uint32_t most = batcher.GetMaxInstances();
        // A maximum of 0 or no limit gives no range to step through, so such a pass gets the
        // single plain draw at the end.
        if (most != 0 && most != InstancingBatcher::kNoInstanceLimit)
        {
            // Every batch size the device may meet gets its program variant built now, not at the first draw.
            for (uint32_t n = 32; n < most + 32; n += 32)
            {
                device.RemapConstantBuffers(nullptr, nullptr, 0, std::min(most, n));
                vbo->DrawChunk(draw);
            }
            // Sets the instance count back to 0, so the last batch size does not carry over to
            // later draws.
            device.RemapConstantBuffers(nullptr, nullptr, 0, 0);
            return true;
        }
    }
    vbo->DrawChunk(draw);
    return true;
}
