#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"

#include <algorithm>
#include <cmath>

namespace ParticleGeometry
{
namespace
{
constexpr uint32_t kBillboardChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                        (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
StaticMeshVertexFormat s_BillboardFormat(kBillboardChannels);
// Tile counts travel in 10-bit fields: larger counts would pack as 0 and divide by it.
constexpr int32_t kMaxTiles = 1023;

Vector3f SafeNormalize(const Vector3f& v, const Vector3f& fallback)
{
    const float length = Magnitude(v);
    return length > 1e-12f && std::isfinite(length) ? v / length : fallback;
}

// The axes of one particle before its rotation.
void AxesOf(const BillboardFrame& frame, const Vector3f& position, Vector3f& right, Vector3f& up, Vector3f& normal)
{
    if (frame.kind == 0)
    {
        right = frame.right;
        up = frame.up;
        normal = frame.normal;
        return;
    }
    if (frame.kind == 1)
    {
        const Vector3f forward = SafeNormalize(position - frame.cameraPosition, -frame.normal);
        right = SafeNormalize(Cross(forward, frame.cameraUp), frame.right);
        up = Cross(right, forward);
        normal = -forward;
        return;
    }
    // Vertical: up stays, the quad turns about it towards the camera.
    up = frame.up;
    Vector3f toward = position - frame.cameraPosition;
    toward -= up * Dot(toward, up);
    const Vector3f forward = SafeNormalize(toward, -frame.normal);
    right = SafeNormalize(Cross(forward, up), frame.right);
    normal = -forward;
}
} // namespace

void ComputeSheetUVs(float frame, int32_t tilesX, int32_t tilesY, float& u0, float& v0, float& u1, float& v1)
{
    tilesX = std::clamp(tilesX, 1, kMaxTiles);
    tilesY = std::clamp(tilesY, 1, kMaxTiles);
    const int32_t tiles = tilesX * tilesY;
    // NaN and out-of-range frames land on the first or last tile.
    int32_t index = frame >= 0.0f ? int32_t(std::min(std::floor(frame), float(tiles - 1))) : 0;
    index = std::clamp(index, 0, tiles - 1);
    const int32_t column = index % tilesX;
    const int32_t row = index / tilesX;
    const float w = 1.0f / float(tilesX), h = 1.0f / float(tilesY);
    u0 = float(column) * w;
    u1 = u0 + w;
    v1 = 1.0f - float(row) * h;
    v0 = v1 - h;
}

void WriteBillboards(ParticleBillboardVertex* out, const BillboardInput& input)
{
    static const float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static const float kCornerY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    static const float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kCornerV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const int32_t tiles = std::clamp(input.tilesX, 1, kMaxTiles) * std::clamp(input.tilesY, 1, kMaxTiles);
    for (uint32_t i = 0; i < input.count; ++i, out += 4)
    {
        const Vector3f position(input.positions[3 * i], input.positions[3 * i + 1], input.positions[3 * i + 2]);
        Vector3f right, up, normal;
        AxesOf(input.frame, position, right, up, normal);
        const float angle = input.rotations[i];
        const float c = std::cos(angle), s = std::sin(angle);
        const Vector3f r = right * c - up * s;
        const Vector3f u = right * s + up * c;
        const float size = input.sizes[i];
        const Vector3f centre =
            position + (r * input.pivot.x + u * input.pivot.y + normal * input.pivot.z) * size;
        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
        if (input.frames != nullptr)
            ComputeSheetUVs(input.frames[i] * float(tiles), input.tilesX, input.tilesY, u0, v0, u1, v1);
        const Vector3f halfRight = r * (0.5f * size), halfUp = u * (0.5f * size);
        for (int corner = 0; corner < 4; ++corner)
        {
            ParticleBillboardVertex& vertex = out[corner];
            vertex.position = centre + halfRight * kCornerX[corner] + halfUp * kCornerY[corner];
            vertex.normal = normal;
            vertex.color = input.colors[i];
            vertex.u = u0 + (u1 - u0) * kCornerU[corner];
            vertex.v = v0 + (v1 - v0) * kCornerV[corner];
        }
    }
}

void SortParticles(const ParticleBuffer& buffer, uint16_t mode, const Vector3f& cameraPosition,
                   const Vector3f& cameraForward, uint32_t* order)
{
    const size_t count = buffer.GetCount();
    for (size_t i = 0; i < count; ++i)
        order[i] = uint32_t(i);
    if (mode == kSortNone || count < 2)
        return;
    dynamic_array<float> keys(count, kMemTempAlloc);
    for (size_t i = 0; i < count; ++i)
    {
        if (mode == kSortByDistance)
        {
            const Vector3f p(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
            keys[i] = Dot(p - cameraPosition, cameraForward);
        }
        else
        {
            // Age in seconds; the last drawn is in front.
            const float inverse = buffer.invStartLifetime[i];
            const float age = inverse > 0.0f ? buffer.agePercent[i] / inverse : buffer.agePercent[i];
            keys[i] = mode == kSortOldestInFront ? -age : age;
        }
        if (!(keys[i] == keys[i]))
            keys[i] = 0.0f;
    }
    // Far (or young) first, so that what is drawn last ends in front.
    std::stable_sort(order, order + count, [&keys](uint32_t a, uint32_t b) { return keys[a] > keys[b]; });
}

size_t FillDrawRanges(uint32_t particleCount, uint32_t firstVertex, DrawRange* ranges, size_t capacity)
{
    size_t n = 0;
    for (uint32_t done = 0; done < particleCount && n < capacity; done += kParticlesPerRange, ++n)
    {
        const uint32_t particles = std::min(kParticlesPerRange, particleCount - done);
        ranges[n] = DrawRange{0, 0, particles * 6, firstVertex + done * 4, 0, particles * 4, 0};
    }
    return n;
}

bool HasBillboardFormat()
{
    return s_BillboardFormat.GetVertexFormat() != nullptr;
}

void DrawNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    const RenderNode& node = queue.GetNode(nodeIndex);
    const ParticleDrawRecord* record = static_cast<const ParticleDrawRecord*>(node.perTypeData);
    if (record == nullptr || record->particleCount == 0)
        return;
    GfxDevice& device = GetGfxDevice();
    MeshVertexFormat* format = s_BillboardFormat.GetVertexFormat();
    GfxBuffer* quadIndices = device.GetQuadIndexBuffer(kParticlesPerRange);
    if (format == nullptr || quadIndices == nullptr)
        return;
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMeshIndex);
    const uint32_t stride = sizeof(ParticleBillboardVertex);
    // 100000 particles at most: seven ranges.
    DrawRange ranges[8];
    const size_t count = FillDrawRanges(record->particleCount, record->byteOffset / stride, ranges, 8);
    const DynamicBufferHandle indices = {quadIndices, 1, kDynamicBufferIndex, nullptr, nullptr};
    device.DrawDynamicGeometry(record->buffer, stride, indices, 0, record->fence, ranges, int32_t(count),
                               format->GetVertexDeclaration(device, channels));
}

void DrawBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    for (size_t i = 0; i < batch.count; ++i)
        DrawNode(queue, batch.instances[i].nodeIndex, channels, batch.instances[i].subMeshIndex);
}
} // namespace ParticleGeometry
