// Drawing a chunk-mode node: the meshes of its chunks merged by texture (in the order the textures first
// appear) and copied into the device's dynamic buffers, one draw per texture run that fits 16-bit indices.

#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstring>
#include <vector>

namespace
{
ProfilerMarker gRenderMarker(kProfilerCategoryRender, "TilemapRenderer.Render");

constexpr uint32_t kMaxDrawVertices = 0xFFFF;

struct DrawRun
{
    int32_t textureID;
    const float* texelSize;
    uint32_t channelMask;
    std::vector<const TilemapChunkMesh*> meshes;
};

void DrawRunMeshes(GfxDevice& device, DynamicVBO& vbo, const DrawRun& run, size_t first, size_t end, uint32_t channels)
{
    const VertexData& layout = run.meshes[first]->vertexData->m_VertexData;
    uint32_t vertexCount = 0, indexCount = 0;
    for (size_t m = first; m < end; ++m)
    {
        vertexCount += run.meshes[m]->vertexData->GetVertexCount();
        indexCount += run.meshes[m]->vertexData->m_SubMeshes[0].indexCount;
    }
    MeshVertexFormat* format = GetMeshVertexFormatManager().GetMeshVertexFormat(layout.GetChannels());
    VertexDeclaration* declaration = format != nullptr ? format->GetVertexDeclaration(device, channels) : nullptr;
    void* vertices = nullptr;
    void* indices = nullptr;
    const uint32_t stride = layout.GetVertexSize();
    if (declaration == nullptr || vertexCount == 0 || indexCount == 0 ||
        !vbo.GetChunkWith16BitIndices(stride, vertexCount, indexCount, kDynamicVBOTriangles, &vertices, &indices))
        return;
    uint8_t* vertexOut = static_cast<uint8_t*>(vertices);
    uint16_t* indexOut = static_cast<uint16_t*>(indices);
    uint32_t base = 0;
    for (size_t m = first; m < end; ++m)
    {
        const SharedMeshData& mesh = *run.meshes[m]->vertexData;
        const uint32_t count = mesh.GetVertexCount();
        std::memcpy(vertexOut + size_t(base) * stride, mesh.m_VertexData.GetData(), size_t(count) * stride);
        const uint16_t* source = reinterpret_cast<const uint16_t*>(mesh.m_IndexBuffer.data());
        const uint32_t meshIndices = mesh.m_SubMeshes[0].indexCount;
        for (uint32_t i = 0; i < meshIndices; ++i)
            *indexOut++ = uint16_t(source[i] + base);
        base += count;
    }
    vbo.ReleaseChunk(vertexCount, indexCount);
    vbo.DrawChunk(DynamicVBOChunkDrawParams{declaration, channels, layout.GetChannelMask()});
}
} // namespace

void TilemapRenderer::RenderChunkNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels,
                                      uint32_t subMeshIndex)
{
    ProfilerMarkerScope scope(gRenderMarker);
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    static const int32_t kMainTexTexelSize = GetPropertyID("_MainTex_TexelSize");
    // The sprite shader's per-renderer colour and flips: neutral, the colours are in the vertices.
    static const int32_t kRendererColor = GetPropertyID("_RendererColor");
    static const int32_t kFlip = GetPropertyID("_Flip");
    static const float kWhite[4] = {1, 1, 1, 1};
    static const float kNoFlip[4] = {1, 1, 0, 0};
    const RenderNode& node = queue.GetNode(nodeIndex);
    const TilemapChunkList* list = static_cast<const TilemapChunkList*>(node.perTypeData);
    GfxDevice* device = GetUncheckedGfxDevice();
    if (list == nullptr || list->count == 0 || device == nullptr || device->GetDynamicVBO() == nullptr)
        return;

    // Runs by texture and layout, in the order each first appears.
    std::vector<DrawRun> runs;
    for (int32_t c = 0; c < list->count; ++c)
    {
        TilemapChunkGeometry& geometry = *list->chunks[c];
        geometry.CompleteBuild();
        for (const TilemapChunkMesh& mesh : geometry.meshes)
        {
            if (mesh.vertexData == nullptr || mesh.vertexData->GetVertexCount() == 0)
                continue;
            const uint32_t mask = mesh.vertexData->m_VertexData.GetChannelMask();
            DrawRun* run = nullptr;
            for (DrawRun& candidate : runs)
                if (candidate.textureID == mesh.textureID && candidate.channelMask == mask)
                    run = &candidate;
            if (run == nullptr)
            {
                runs.push_back(DrawRun{mesh.textureID, mesh.texelSize, mask, {}});
                run = &runs.back();
            }
            run->meshes.push_back(&mesh);
        }
    }
    DynamicVBO& vbo = *device->GetDynamicVBO();
    DrawUtil::ApplyRenderNodeCustomProperties(*device, node, subMeshIndex);
    if (list->maskInteraction != 0)
        SetSpriteMaskInteractionStencilState(*device,
                                             SpriteRenderer::GetMaskInteractionStencilState(list->maskInteraction));
    for (const DrawRun& run : runs)
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.SetTextureWithID(kMainTex, TextureID(run.textureID), kTexDim2D, 0);
        sheet.SetVector(kMainTexTexelSize, run.texelSize);
        sheet.SetVector(kRendererColor, kWhite);
        sheet.SetVector(kFlip, kNoFlip);
        device->SetShaderPropertiesCopied(&sheet);
        size_t first = 0;
        uint32_t vertices = 0;
        for (size_t m = 0; m < run.meshes.size(); ++m)
        {
            const uint32_t count = run.meshes[m]->vertexData->GetVertexCount();
            if (m > first && vertices + count > kMaxDrawVertices)
            {
                DrawRunMeshes(*device, vbo, run, first, m, channels);
                first = m;
                vertices = 0;
            }
            vertices += count;
        }
        DrawRunMeshes(*device, vbo, run, first, run.meshes.size(), channels);
    }
}
