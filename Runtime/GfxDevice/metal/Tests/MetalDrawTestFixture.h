#pragma once
// The Metal device drawing on a layer device: programs made from Metal program blobs through the device, their
// parameter layouts and blocks, vertex buffers and one colour target, and what each draw read as the layer ran
// it. Ends with no validation violation (the environment checks).

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalConstantBufferState.h"
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

// The vertex stage reads 80 bytes of globals at buffer 0 and a float3 position (attribute 0) from the stream
// that follows the one constant buffer (buffer 1); the fragment stage 16 bytes of tint at buffer 0.
constexpr const char* kMetalDrawVertexSource = R"(
#include <metal_stdlib>
using namespace metal;
struct VertexIn
{
    float3 position [[attribute(0)]];
};
struct Globals
{
    float4x4 objectToWorld;
    float4 tint;
};
vertex float4 drawVertex(VertexIn in [[stage_in]], constant Globals& globals [[buffer(0)]])
{
    return globals.objectToWorld * float4(in.position, 1.0);
}
)";

constexpr const char* kMetalDrawFragmentSource = R"(
#include <metal_stdlib>
using namespace metal;
struct Tint
{
    float4 color;
};
fragment half4 drawFragment(constant Tint& tint [[buffer(0)]])
{
    return half4(tint.color);
}
)";

// A Metal program blob of the current layout (version 2 unless asked), entry name after the header.
inline std::vector<uint8_t> MakeMetalProgramBlob(const std::string& entry, const std::string& source,
                                                 uint32_t version = 2, uint32_t maxFactor = 0,
                                                 uint32_t patchesPerGroup = 0, uint32_t kernelBase = 0)
{
    const uint32_t header = version >= 2 ? 36 : 32;
    std::vector<uint8_t> blob(header);
    const uint32_t nameOffset = header;
    const uint32_t sourceOffset = header + uint32_t(entry.size()) + 1;
    const uint32_t words[9] = {kMetalProgramMagic, nameOffset,      version,   sourceOffset, 0, 0,
                               maxFactor,          patchesPerGroup, kernelBase};
    std::memcpy(blob.data(), words, header);
    blob.insert(blob.end(), entry.begin(), entry.end());
    blob.push_back(0);
    blob.insert(blob.end(), source.begin(), source.end());
    return blob;
}

class MetalDrawTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        MetalFrameIndex.store(0);
        MetalCompletedFrameIndex.store(0);
        Start(Facts());
    }
    void TearDown() override
    {
        Release();
        m_Env.reset();
        EngineTest::TearDown();
    }
    virtual MTLDeviceFacts Facts() const { return MTLDeviceFacts(); }

    void Start(const MTLDeviceFacts& facts)
    {
        Release();
        m_Env.reset();
        m_Env = std::make_unique<MetalDeviceTestEnv>(facts);
        m_Target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target));
    }
    void Release()
    {
        if (!m_Env)
            return;
        // The pass ends while its surfaces exist.
        Device().FlushCommands();
        MTLExecution::WaitUntilIdle();
        for (GfxBuffer* buffer : m_Buffers)
            Device().DeleteBuffer(buffer);
        m_Buffers.clear();
        for (GpuProgram* program : m_Programs)
            Device().DestroyGpuProgram(program);
        m_Programs.clear();
        m_Layouts.clear();
        m_Vertex = m_Fragment = nullptr;
        m_VertexLayout = m_FragmentLayout = nullptr;
    }

    GfxDevice& Device() { return m_Env->gfx(); }
    GfxDeviceMetal& Metal() { return m_Env->device(); }
    MetalCommandContext& Context() { return m_Env->context(); }
    MetalConstantBufferState& Constants() { return Context().GetConstantBuffers(); }

    // A program of the device from a blob; the fixture destroys it.
    GpuProgram* MakeProgram(int32_t type, const std::vector<uint8_t>& blob, uint32_t channelMask = 0)
    {
        GpuProgramCreationParameters creation;
        creation.sourceMap = int32_t(channelMask);
        for (int32_t i = 0; i < kVertexChannelCount; ++i)
            creation.channelBindings[i] = (channelMask & (1u << i)) != 0 ? i : -1;
        GpuProgram* program = Device().CreateGpuProgram(type, blob.data(), blob.size(), creation);
        if (program != nullptr)
            m_Programs.push_back(program);
        return program;
    }
    GpuProgramMetal* MakeVertexProgram()
    {
        return static_cast<GpuProgramMetal*>(
            MakeProgram(kGpuProgramMetalVS, MakeMetalProgramBlob("drawVertex", kMetalDrawVertexSource), 1u));
    }
    GpuProgramMetal* MakeFragmentProgram()
    {
        return static_cast<GpuProgramMetal*>(
            MakeProgram(kGpuProgramMetalFS, MakeMetalProgramBlob("drawFragment", kMetalDrawFragmentSource)));
    }

    // A layout of one constant buffer of the size at the bind index with a float4 value at each offset.
    GpuProgramParameters* MakeLayout(const char* buffer, int32_t size, int32_t bindIndex,
                                     const std::vector<std::pair<const char*, int32_t>>& vectors)
    {
        m_Layouts.push_back(std::make_unique<GpuProgramParameters>());
        GpuProgramParameters* layout = m_Layouts.back().get();
        const int32_t cb = layout->AddConstantBuffer(buffer, size, bindIndex);
        for (const auto& vector : vectors)
            layout->AddVectorParam(vector.first, vector.second, 0, kShaderParamFloat, 4, cb, -1, nullptr);
        layout->MakeReady();
        return layout;
    }

    // The block of a layout: the values the sheet holds.
    static std::vector<uint8_t> Block(const GpuProgramParameters& layout,
                                      const std::vector<std::pair<const char*, std::array<float, 4>>>& values)
    {
        ShaderPropertySheet* sheet = ShaderPropertySheet::Create(kMemTempAlloc);
        for (const auto& value : values)
            sheet->SetVector(GetPropertyID(value.first), value.second.data());
        dynamic_array<uint8_t> stream(kMemTempAlloc);
        layout.PrepareValues(sheet, nullptr, stream, 0, nullptr, nullptr);
        sheet->Release();
        return std::vector<uint8_t>(stream.begin(), stream.end());
    }

    // The vertex program with a layout of "Globals" (80 bytes: the tint at 64) and the fragment program with
    // "TintBuffer" (16 bytes), set with the given tints.
    void SetDrawPrograms(const std::array<float, 4>& vertexTint, const std::array<float, 4>& fragmentTint)
    {
        if (m_Vertex == nullptr)
        {
            m_Vertex = MakeVertexProgram();
            m_Fragment = MakeFragmentProgram();
            m_VertexLayout = MakeLayout("Globals", 80, 0, {{"_VertexTint", 64}});
            m_FragmentLayout = MakeLayout("TintBuffer", 16, 0, {{"_Tint", 0}});
        }
        SetPrograms(m_Vertex, m_VertexLayout, Block(*m_VertexLayout, {{"_VertexTint", vertexTint}}), m_Fragment,
                    m_FragmentLayout, Block(*m_FragmentLayout, {{"_Tint", fragmentTint}}));
    }
    void SetPrograms(GpuProgram* vertex, const GpuProgramParameters* vertexLayout,
                     const std::vector<uint8_t>& vertexBlock, GpuProgram* fragment,
                     const GpuProgramParameters* fragmentLayout, const std::vector<uint8_t>& fragmentBlock)
    {
        GpuProgram* programs[6] = {nullptr, vertex, fragment};
        const GpuProgramParameters* layouts[6] = {nullptr, vertexLayout, fragmentLayout};
        const uint8_t* blocks[6] = {nullptr, vertexBlock.empty() ? nullptr : vertexBlock.data(),
                                    fragmentBlock.empty() ? nullptr : fragmentBlock.data()};
        Metal().SetShadersThreadable(programs, layouts, blocks);
    }

    GfxBuffer* MakeBuffer(uint32_t target, const void* data, uint32_t size, uint32_t stride = 0,
                          uint32_t usage = kGfxBufferUsageStatic)
    {
        GfxBufferDesc desc;
        desc.size = size;
        desc.target = target;
        desc.stride = stride;
        desc.usage = usage;
        GfxBuffer* buffer = Device().CreateBuffer(desc);
        Device().InitializeBuffer(buffer, data, 0);
        m_Buffers.push_back(buffer);
        return buffer;
    }
    // Three float3 positions.
    GfxBuffer* Triangle()
    {
        const float positions[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        return MakeBuffer(kGfxBufferTargetVertex, positions, sizeof(positions), 12);
    }
    VertexDeclaration* PositionDeclaration()
    {
        VertexChannelsInfo channels;
        std::memset(static_cast<void*>(&channels), 0, sizeof(channels));
        channels.channels[0] = ChannelInfo{0, 0, kVertexFormatFloat32, 3};
        return Device().CreateVertexDeclaration(channels);
    }
    void Draw(GfxBuffer* vertices, uint32_t vertexCount = 3, uint32_t instances = 1, uint32_t topology = 0,
              GfxBuffer* indices = nullptr, uint32_t indexCount = 0)
    {
        const uint32_t stride = 12;
        DrawRange range = {topology, 0, indexCount, 0, 0, vertexCount, instances};
        Device().DrawBuffers(indices, 2, &vertices, &stride, 1, &range, 1, PositionDeclaration());
    }
    // The frame's work runs and the digests of what it read are kept.
    void RunFrame()
    {
        Device().FlushCommands();
        MTLExecution::WaitUntilIdle();
    }
    // The digest of a draw's range of the use and index; 0 when the draw read none.
    static uint64_t DigestOf(size_t draw, const char* use, NSUInteger index)
    {
        std::vector<MTLCommandDigest> digests;
        for (const MTLCommandDigest& digest : MTLExecution::Digests())
            if (digest.selector.compare(0, 4, "draw") == 0)
                digests.push_back(digest);
        if (draw >= digests.size())
            return 0;
        const MTLRangeDigest* range = digests[draw].Find(use, index);
        return range != nullptr ? range->digest : 0;
    }
    static size_t DrawCount()
    {
        size_t count = 0;
        for (const MTLCommandDigest& digest : MTLExecution::Digests())
            count += digest.selector.compare(0, 4, "draw") == 0 ? 1 : 0;
        return count;
    }
    // The 80 bytes of globals a draw reads: identity-less (zeros) with the tint at 64.
    static uint64_t GlobalsDigest(const std::array<float, 4>& tint, const float* matrix = nullptr)
    {
        float bytes[20] = {};
        if (matrix != nullptr)
            std::memcpy(bytes, matrix, 64);
        std::memcpy(bytes + 16, tint.data(), 16);
        return MTLExecution::DigestBytes(bytes, sizeof(bytes));
    }
    static uint64_t Digest16(const std::array<float, 4>& values)
    {
        return MTLExecution::DigestBytes(values.data(), 16);
    }

    std::unique_ptr<MetalDeviceTestEnv> m_Env;
    RenderSurfaceMetal* m_Target = nullptr;
    std::vector<GfxBuffer*> m_Buffers;
    std::vector<GpuProgram*> m_Programs;
    std::vector<std::unique_ptr<GpuProgramParameters>> m_Layouts;
    GpuProgramMetal* m_Vertex = nullptr;
    GpuProgramMetal* m_Fragment = nullptr;
    GpuProgramParameters* m_VertexLayout = nullptr;
    GpuProgramParameters* m_FragmentLayout = nullptr;
};
