#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemManager.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/2D/Common/SpriteMaskInteraction.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/DrawUtil.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <xxhash.h>

#include <algorithm>
#include <cmath>
#include <cstring>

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

// The axes of one particle before its rotation: right, up and the third axis, which faces the camera for
// shared axes and points from the camera to the particle for Facing quads.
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
        const Vector3f forward = SafeNormalize(position - frame.cameraPosition, Vector3f(0, 0, 1));
        right = SafeNormalize(Cross(frame.cameraUp, forward), Vector3f(1, 0, 0));
        up = Cross(forward, right);
        normal = forward;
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

// The quaternion applied to a vector.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

uint32_t FlipRandom(uint32_t seed, uint32_t add, uint32_t offset)
{
    const uint32_t x = seed + add;
    const uint32_t w = seed * 1790253981u + offset;
    const uint32_t t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}
} // namespace

SizeLimits ComputeSizeLimits(float minSize, float maxSize, float emitterScaleX, const Matrix4x4f& worldToCamera,
                             const Matrix4x4f& simulationToWorld, float farPlaneWidth, float farPlane,
                             bool orthographic)
{
    SizeLimits limits;
    Matrix4x4f depth = worldToCamera;
    depth *= simulationToWorld;
    for (int column = 0; column < 4; ++column)
        limits.depthRow[column] = depth.Get(2, column);
    const float k = std::max(emitterScaleX, 1e-5f);
    const float a = minSize / k, b = maxSize / k;
    float low, high;
    if (orthographic)
    {
        low = a * farPlaneWidth;
        high = b * farPlaneWidth;
    }
    else
    {
        // Per unit of view depth, which is negative in front of the camera.
        low = a * (-farPlaneWidth / farPlane);
        high = b * (-farPlaneWidth / farPlane);
    }
    if (!std::isfinite(low))
        low = 0.0f;
    limits.orthoMin = orthographic ? low : 0.0f;
    limits.perspMin = orthographic ? 0.0f : low;
    limits.orthoMax = orthographic ? high : 0.0f;
    limits.perspMax = orthographic ? 0.0f : high;
    // No maximum: a constant -1, which a per-depth factor would turn into a limit growing with the distance.
    if (!std::isfinite(high))
    {
        limits.orthoMax = -1.0f;
        limits.perspMax = 0.0f;
    }
    return limits;
}

float ComputeCameraRoll(const Quaternionf& q)
{
    const Vector3f forward = Rotate(q, Vector3f(0, 0, 1));
    const Vector3f up = Rotate(q, Vector3f(0, 1, 0));
    // The shortest arc from +z to the forward axis: the same view without roll.
    float r[4] = {-forward.y, forward.x, 0.0f, forward.z + Magnitude(forward)};
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    if (!(length > 1e-6f))
        return 0.0f;
    for (float& component : r)
        component /= length;
    const Vector3f rollFreeUp = Rotate(Quaternionf(r[0], r[1], r[2], r[3]), Vector3f(0, 1, 0));
    const float c = std::clamp(Dot(up, rollFreeUp), -1.0f, 1.0f);
    const float angle = std::acos(c);
    return Dot(forward, Cross(rollFreeUp, up)) < 0.0f ? -angle : angle;
}

void ComputeFlipCornerOrder(float flipX, float flipY, uint32_t seed, int order[4])
{
    constexpr float kScale = 1.0f / 8388607.0f;
    const float randomX = float(FlipRandom(seed, 693089735u, 453788490u) & 0x7FFFFFu) * kScale;
    const float randomY = float(FlipRandom(seed, 13945730u, 472666105u) & 0x7FFFFFu) * kScale;
    static const int kOrders[4][4] = {{0, 1, 2, 3}, {1, 0, 3, 2}, {3, 2, 1, 0}, {2, 3, 0, 1}};
    const int which = (flipX > randomX ? 1 : 0) + (flipY > randomY ? 2 : 0);
    for (int corner = 0; corner < 4; ++corner)
        order[corner] = kOrders[which][corner];
}

namespace
{
// Components of each stream code (floats; the colour is four bytes).
constexpr uint8_t kStreamComponents[kStreamEnd] = {3, 3, 4, 4, 2, 2, 2, 2, 1, 1, 3, 1, 1, 2, 3, 1, 3, 1, 3, 3, 1, 1, 1,
                                                   1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 1, 2, 3, 1};
constexpr uint32_t kLayoutHashSeed = 2402751819u;

void SetChannel(VertexChannelsInfo& channels, int channel, uint8_t format, uint8_t dimension)
{
    ChannelInfo& info = channels.channels[channel];
    info.stream = 0;
    info.format = format;
    info.dimension = dimension;
}
} // namespace

float StreamRandom(uint32_t x)
{
    const uint32_t a = x * 1790253981u + 1900727103u;
    const uint32_t b = x ^ (x << 11);
    return float(((a >> 19) ^ a ^ b ^ (b >> 8)) & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

void BuildVertexLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout)
{
    std::memset(static_cast<void*>(&layout), 0, sizeof(layout));
    layout.custom = custom;
    layout.uvSlot = layout.uv2Slot = layout.centerSlot = layout.cornerSlot = -1;
    static const uint8_t kDefault[] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV};
    int n = 0;
    if (custom)
        for (; n < count && n < kStreamEnd && streams[n] != kStreamEnd; ++n)
            layout.effective[n] = streams[n];
    else
        for (; n < 4; ++n)
            layout.effective[n] = kDefault[n];
    layout.effective[n] = kStreamEnd;

    uint32_t stride = 0, data = 0, pending = 0, channel = 0;
    for (int i = 0; i < kStreamEnd && layout.effective[i] != kStreamEnd; ++i)
    {
        const uint8_t code = layout.effective[i];
        if (code > kStreamEnd)
        {
            ErrorString(Format("Unexpected Particle System vertex stream (%d)", int(code)).c_str());
            continue;
        }
        switch (code)
        {
        case kStreamPosition:
            stride += 12;
            SetChannel(layout.channels, kVertexChannelPosition, kVertexFormatFloat32, 3);
            continue;
        case kStreamNormal:
            stride += 12;
            layout.hasNormal = true;
            SetChannel(layout.channels, kVertexChannelNormal, kVertexFormatFloat32, 3);
            continue;
        case kStreamTangent:
            stride += 16;
            layout.hasTangent = true;
            SetChannel(layout.channels, kVertexChannelTangent, kVertexFormatFloat32, 4);
            continue;
        case kStreamColor:
            stride += 4;
            layout.hasColor = true;
            SetChannel(layout.channels, kVertexChannelColor, kVertexFormatUNorm8, 4);
            continue;
        default:
            break;
        }
        if (code == kStreamUV)
            layout.uvSlot = int16_t(data);
        else if (code == kStreamUV2)
            layout.uv2Slot = int16_t(data);
        else if (code == kStreamCenter)
            layout.centerSlot = int16_t(data);
        else if (code == kStreamCornerIndex)
            layout.cornerSlot = int16_t(data);
        if (code >= kStreamUV && code <= kStreamUV4)
            ++layout.uvSetCount;
        if (code >= kStreamNoiseAccumX && code < kStreamNoiseCurrentX)
            layout.needsAccumulatedNoise = true;
        if (code >= kStreamNoiseCurrentX && code < kStreamMeshIndex)
            layout.needsCurrentNoise = true;
        data += 4u * kStreamComponents[code];
        pending += custom ? kStreamComponents[code] : 4u;
        if (pending >= 4)
        {
            const int texCoord = kVertexChannelTexCoord0 + int(std::min(channel, 7u));
            SetChannel(layout.channels, texCoord, kVertexFormatFloat32, custom || channel == 1 ? 4 : 2);
            pending -= 4;
            ++channel;
        }
    }
    if (pending > 0)
        SetChannel(layout.channels, kVertexChannelTexCoord0 + int(std::min(channel, 7u)), kVertexFormatFloat32,
                   uint8_t(pending));
    layout.streamDataSize = uint16_t(data);
    layout.stride = uint16_t(stride + data);
    uint32_t offset = 0;
    for (ChannelInfo& info : layout.channels.channels)
        if (info.IsValid())
        {
            info.offset = uint8_t(offset);
            offset += info.GetSize();
        }
    layout.hash = XXH32(layout.effective, kEffectiveStreamBytes, kLayoutHashSeed);
}

void WriteParticleStreamData(const ParticleVertexLayout& layout, const ParticleBuffer& buffer, const uint32_t* order,
                             size_t count, const float* sheetFrames, float frameCount,
                             const Matrix4x4f& simulationToWorld, uint8_t* records)
{
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    for (size_t i = 0; i < count; ++i)
    {
        const uint32_t p = order[i];
        float* out = reinterpret_cast<float*>(records + i * layout.streamDataSize);
        const uint32_t seed = buffer.randomSeed[p];
        // Ages far out of range (outside data) must not overflow the age-random value.
        const float age = std::clamp(buffer.agePercent[p], -1e6f, 1e6f);
        const float sheet = sheetFrames != nullptr ? sheetFrames[i] * frameCount : 0.0f;
        for (int s = 0; s < kStreamEnd && layout.effective[s] != kStreamEnd; ++s)
        {
            const uint8_t code = layout.effective[s];
            if (code > kStreamEnd || code <= kStreamColor)
                continue;
            const int components = kStreamComponents[code];
            float values[4] = {0, 0, 0, 0};
            switch (code)
            {
            case kStreamSheetBlend:
                values[0] = sheet - std::trunc(sheet);
                break;
            case kStreamSheetFrame:
                values[0] = sheet;
                break;
            case kStreamSizeX:
            case kStreamSizeXY:
            case kStreamSizeXYZ:
                for (int c = 0; c < 3; ++c)
                    values[c] = sizes[buffer.has3DSize ? c : 0][p];
                break;
            case kStreamRotation:
                values[0] = buffer.rotation[2][p];
                break;
            case kStreamRotation3D:
                for (int c = 0; c < 3; ++c)
                    values[c] = buffer.has3DRotation || c == 2 ? buffer.rotation[c][p] : 0.0f;
                break;
            case kStreamRotationSpeed:
                values[0] = buffer.hasAngularVelocity ? buffer.angularVelocity[2][p] : 0.0f;
                break;
            case kStreamRotationSpeed3D:
                // The speeds about x and y exist only with 3D rotation.
                for (int c = 0; c < 3; ++c)
                    values[c] = buffer.hasAngularVelocity && (buffer.has3DRotation || c == 2)
                                    ? buffer.angularVelocity[c][p]
                                    : 0.0f;
                break;
            case kStreamVelocity:
            case kStreamSpeed:
            {
                const float speed = buffer.hasSpeedModifier ? buffer.speedModifier[p] : 1.0f;
                const Vector3f velocity((buffer.velocity[0][p] + buffer.animatedVelocity[0][p]) * speed,
                                        (buffer.velocity[1][p] + buffer.animatedVelocity[1][p]) * speed,
                                        (buffer.velocity[2][p] + buffer.animatedVelocity[2][p]) * speed);
                const Vector3f world = simulationToWorld.MultiplyVector3(velocity);
                if (code == kStreamSpeed)
                    values[0] = Magnitude(world);
                else
                    for (int c = 0; c < 3; ++c)
                        values[c] = world[c];
                break;
            }
            case kStreamNormalizedAge:
                values[0] = age * 0.01f;
                break;
            case kStreamInverseStartLifetime:
                values[0] = buffer.invStartLifetime[p];
                break;
            case kStreamMeshIndex:
                break;
            default:
                if (code >= kStreamSeedRandomX && code < kStreamAgeRandomX)
                    for (int c = 0; c < components; ++c)
                        values[c] = StreamRandom(seed + 1068538453u + uint32_t(c));
                else if (code >= kStreamAgeRandomX && code < kStreamCustom1X)
                {
                    const uint32_t aged = uint32_t(int64_t(age * 100000.0f)) + seed;
                    for (int c = 0; c < components; ++c)
                        values[c] = StreamRandom(aged + 1068538453u + uint32_t(c));
                }
                else if (code >= kStreamCustom1X && code < kStreamNoiseAccumX)
                {
                    const int set = code >= kStreamCustom2X ? 1 : 0;
                    if (buffer.hasCustomData[set])
                        for (int c = 0; c < components; ++c)
                            values[c] = buffer.customData[set][c][p];
                }
                else if (code >= kStreamNoiseAccumX && code < kStreamNoiseCurrentX)
                {
                    if (buffer.hasNoiseAccumulated)
                        for (int c = 0; c < components; ++c)
                            values[c] = buffer.noiseAccumulated[c][p];
                }
                else if (code >= kStreamNoiseCurrentX && code < kStreamMeshIndex)
                {
                    if (buffer.hasNoiseSample)
                        for (int c = 0; c < components; ++c)
                            values[c] = buffer.noiseSample[c][p];
                }
                break;
            }
            std::memcpy(out, values, size_t(components) * sizeof(float));
            out += components;
        }
    }
}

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

namespace
{
// The next frame's rectangle (custom streams' second UV set); past the last tile it lies one row below the
// sheet, as the blend shaders expect.
void ComputeNextSheetUVs(float frame, int32_t tilesX, int32_t tilesY, float& u0, float& v0, float& u1, float& v1)
{
    tilesX = std::clamp(tilesX, 1, kMaxTiles);
    tilesY = std::clamp(tilesY, 1, kMaxTiles);
    const float f = frame >= 0.0f ? std::min(frame, float(tilesX * tilesY)) : 0.0f;
    const float rx = 1.0f / float(tilesX), ry = 1.0f / float(tilesY);
    const float n = std::floor(f);
    const float nextRow = std::floor(rx + f * rx);
    u0 = (n + 1.0f - float(tilesX) * nextRow) * rx;
    u1 = u0 + rx;
    v0 = 1.0f - ry - nextRow * ry;
    v1 = v0 + ry;
}

// One corner of a custom-stream vertex: the fixed channels the layout has, then the particle's record with
// the corner's own slots filled.
uint8_t* EmitCustomVertex(uint8_t* out, const BillboardInput& input, uint32_t particle, int corner,
                          const Vector3f& position, const Vector3f& normal, const Vector3f& tangent, const float uv[2],
                          const float uv2[2], const Vector3f& centre)
{
    const ParticleVertexLayout& layout = input.layout;
    std::memcpy(out, &position, 12);
    out += 12;
    if (layout.hasNormal)
    {
        std::memcpy(out, &normal, 12);
        out += 12;
    }
    if (layout.hasTangent)
    {
        const float values[4] = {tangent.x, tangent.y, tangent.z, -1.0f};
        std::memcpy(out, values, 16);
        out += 16;
    }
    if (layout.hasColor)
    {
        std::memcpy(out, &input.colors[particle], 4);
        out += 4;
    }
    if (layout.streamDataSize == 0 || input.records == nullptr)
        return out;
    std::memcpy(out, input.records + size_t(particle) * layout.streamDataSize, layout.streamDataSize);
    if (layout.uvSlot >= 0)
        std::memcpy(out + layout.uvSlot, uv, 8);
    if (layout.uv2Slot >= 0)
        std::memcpy(out + layout.uv2Slot, uv2, 8);
    if (layout.cornerSlot >= 0)
    {
        const float index = float(corner);
        std::memcpy(out + layout.cornerSlot, &index, 4);
    }
    if (layout.centerSlot >= 0)
        std::memcpy(out + layout.centerSlot, &centre, 12);
    return out + layout.streamDataSize;
}
} // namespace

void WriteBillboards(void* vertices, const BillboardInput& input)
{
    ParticleBillboardVertex* out = static_cast<ParticleBillboardVertex*>(vertices);
    uint8_t* customOut = static_cast<uint8_t*>(vertices);
    static const float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
    static const float kCornerY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    static const float kCornerU[4] = {0.0f, 1.0f, 1.0f, 0.0f};
    static const float kCornerV[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    const int32_t tiles = std::clamp(input.tilesX, 1, kMaxTiles) * std::clamp(input.tilesY, 1, kMaxTiles);
    // A pivot this small is no pivot.
    const bool pivot = SqrMagnitude(input.pivot) > 1e-5f;
    const SizeLimits& limits = input.limits;
    for (uint32_t i = 0; i < input.count; ++i)
    {
        const Vector3f position(input.positions[3 * i], input.positions[3 * i + 1], input.positions[3 * i + 2]);
        Vector3f right, up, forward;
        AxesOf(input.frame, position, right, up, forward);
        const float z = input.rotations[i] + input.roll;
        const float cz = std::cos(z), sz = std::sin(z);
        Vector3f r, u, f;
        if (input.rotations3D != nullptr)
        {
            const float x = input.rotations3D[3 * i], y = input.rotations3D[3 * i + 1];
            const float cx = std::cos(x), sx = std::sin(x), cy = std::cos(y), sy = std::sin(y);
            r = right * (cy * cz - sx * sy * sz) - up * (cx * sz) + forward * (sy * cz + cy * sx * sz);
            u = right * (cy * sz + sx * sy * cz) + up * (cx * cz) + forward * (sy * sz - cy * sx * cz);
            f = -right * (cx * sy) + up * sx + forward * (cx * cy);
        }
        else
        {
            r = right * cz - up * sz;
            u = right * sz + up * cz;
            f = forward;
        }
        float sizeX = input.sizes[i];
        float sizeY = input.sizesY != nullptr ? input.sizesY[i] : sizeX;
        sizeX = sizeX >= 0.0f ? sizeX : 0.0f;
        sizeY = sizeY >= 0.0f ? sizeY : 0.0f;
        const float* sprite = nullptr;
        const float* nextSprite = nullptr;
        if (input.spriteFrames != nullptr && input.frames != nullptr)
        {
            // The entry stays in the table whatever the frame value (NaN, 1 or more read entry 0 or the last).
            const float value = input.frames[i] * float(input.spriteFrameCount);
            const uint32_t last = input.spriteFrameCount - 1;
            const uint32_t entry = value >= 0.0f ? uint32_t(std::min(std::floor(value), float(last))) : 0u;
            sprite = input.spriteFrames + 8 * entry;
            nextSprite = input.spriteFrames + 8 * (entry + 1 <= last ? entry + 1 : 0u);
        }
        const Vector3f centre = position + input.frame.viewForward * (input.shadowBias * sizeX);
        Vector3f offset =
            pivot ? Vector3f(input.pivot.x * sizeX, input.pivot.y * sizeY, input.pivot.z * sizeX) : Vector3f(0, 0, 0);
        if (sprite != nullptr)
        {
            // The frame's own size and pivot, on top of the renderer's pivot.
            sizeX *= sprite[6];
            sizeY *= sprite[7];
            offset.x += sizeX * sprite[4];
            offset.y += sizeY * sprite[5];
        }
        // Limits act on the larger size; both half extents scale alike and the pivot does not.
        const float depth = limits.depthRow[0] * position.x + limits.depthRow[1] * position.y +
                            limits.depthRow[2] * position.z + limits.depthRow[3];
        const float minSize = limits.orthoMin + depth * limits.perspMin;
        const float maxSize = limits.orthoMax + depth * limits.perspMax;
        const float larger = std::max(std::max(sizeX, sizeY), 1e-6f);
        const float low = minSize >= 0.0f ? std::max(larger, minSize) * 0.5f : 0.0f;
        const float half = maxSize >= 0.0f ? std::min(low, maxSize * 0.5f) : low;
        float k = half / larger;
        // Dead particles (100 percent of their lifetime or more) keep only their pivot offset.
        if (input.ages != nullptr && !(input.ages[i] < 100.0f))
            k = 0.0f;
        const float hx = sizeX * k, hy = sizeY * k;
        float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
        if (sprite != nullptr)
        {
            u0 = sprite[0];
            v0 = sprite[1];
            u1 = sprite[2];
            v1 = sprite[3];
        }
        else if (input.frames != nullptr)
            ComputeSheetUVs(input.frames[i] * float(tiles), input.tilesX, input.tilesY, u0, v0, u1, v1);
        int order[4] = {0, 1, 2, 3};
        if (input.seeds != nullptr)
            ComputeFlipCornerOrder(input.flipX, input.flipY, input.seeds[i], order);
        // The vertex normal faces the camera.
        const Vector3f normal = input.simulationToWorld.MultiplyVector3(input.frame.kind == 1 ? -f : f);
        Vector3f corners[4];
        for (int corner = 0; corner < 4; ++corner)
            corners[corner] =
                input.simulationToWorld.MultiplyPoint3(centre + r * (offset.x + kCornerX[corner] * hx) +
                                                       u * (offset.y + kCornerY[corner] * hy) + f * offset.z);
        if (!input.custom)
        {
            for (int corner = 0; corner < 4; ++corner)
            {
                ParticleBillboardVertex& vertex = out[corner];
                vertex.position = corners[corner];
                vertex.normal = normal;
                vertex.color = input.colors[i];
                vertex.u = u0 + (u1 - u0) * kCornerU[order[corner]];
                vertex.v = v0 + (v1 - v0) * kCornerV[order[corner]];
            }
            out += 4;
            continue;
        }
        float nu0 = 0.0f, nv0 = 0.0f, nu1 = 1.0f, nv1 = 1.0f;
        if (nextSprite != nullptr)
        {
            nu0 = nextSprite[0];
            nv0 = nextSprite[1];
            nu1 = nextSprite[2];
            nv1 = nextSprite[3];
        }
        else if (input.frames != nullptr)
            ComputeNextSheetUVs(input.frames[i] * float(tiles), input.tilesX, input.tilesY, nu0, nv0, nu1, nv1);
        const Vector3f edge = corners[1] - corners[0];
        const float length = Magnitude(edge);
        const Vector3f tangent = length > 1e-15f ? edge / length : Vector3f(0, 0, 0);
        const Vector3f worldCentre = input.simulationToWorld.MultiplyPoint3(centre);
        for (int corner = 0; corner < 4; ++corner)
        {
            const float uv[2] = {u0 + (u1 - u0) * kCornerU[order[corner]], v0 + (v1 - v0) * kCornerV[order[corner]]};
            const float uv2[2] = {nu0 + (nu1 - nu0) * kCornerU[order[corner]],
                                  nv0 + (nv1 - nv0) * kCornerV[order[corner]]};
            customOut =
                EmitCustomVertex(customOut, input, i, corner, corners[corner], normal, tangent, uv, uv2, worldCentre);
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

namespace
{
// Draws the quads of the batch's nodes with one device call; nodes of another buffer (another camera's
// jobs) are drawn on their own.
template <int32_t Mask>
void DrawParticleBatch(const RenderNodeQueue& queue, const RenderNodeBatch& batch, uint32_t channels)
{
    GfxDevice& device = GetGfxDevice();
    GfxBuffer* quadIndices = device.GetQuadIndexBuffer(kParticlesPerRange);
    if (quadIndices == nullptr || batch.count == 0)
        return;
    // The vertices are in world space already.
    device.SetWorldMatrix(Matrix4x4f::identity);
    if (Mask != 0)
        SetSpriteMaskInteractionStencilState(device, ParticleSystemRenderer::GetMaskInteractionStencilState(Mask));
    const DynamicBufferHandle indices = {quadIndices, 1, kDynamicBufferIndex, nullptr, nullptr};
    const ParticleDrawRecord* reference = nullptr;
    dynamic_array<DrawRange> ranges(kMemTempAlloc);
    dynamic_array<uint32_t> others(kMemTempAlloc);
    for (size_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.instances[i].nodeIndex);
        const ParticleNodeData* data = static_cast<const ParticleNodeData*>(node.perTypeData);
        if (data == nullptr || data->record.particleCount == 0 || data->renderMode == ParticleSystemRenderer::kNone)
            continue;
        const ParticleDrawRecord& record = data->record;
        if (reference == nullptr)
        {
            reference = &record;
            DrawUtil::ApplyRenderNodeCustomProperties(device, node, batch.instances[i].subMeshIndex);
            if (record.mainTextureOverride != 0)
            {
                // Sprite-mode sheets draw with the sprites' texture.
                static const int32_t kMainTex = GetPropertyID("_MainTex");
                ShaderPropertySheet sheet(kMemTempAlloc);
                sheet.SetTextureWithID(kMainTex, record.mainTextureOverride, kTexDim2D, 0);
                device.SetShaderPropertiesShared(&sheet);
            }
        }
        else if (record.buffer.buffer != reference->buffer.buffer || record.fence != reference->fence ||
                 record.format != reference->format || record.stride != reference->stride)
        {
            others.push_back(uint32_t(i));
            continue;
        }
        const size_t at = ranges.size();
        ranges.resize_uninitialized(at + (record.particleCount + kParticlesPerRange - 1) / kParticlesPerRange);
        FillDrawRanges(record.particleCount, record.byteOffset / std::max(record.stride, 1u), ranges.data() + at,
                       ranges.size() - at);
    }
    MeshVertexFormat* format =
        reference != nullptr && reference->format != nullptr ? reference->format : s_BillboardFormat.GetVertexFormat();
    if (reference != nullptr && !ranges.empty() && format != nullptr)
        device.DrawDynamicGeometry(reference->buffer, reference->stride, indices, 0, reference->fence, ranges.data(),
                                   int32_t(ranges.size()), format->GetVertexDeclaration(device, channels));
    for (uint32_t i : others)
    {
        RenderNodeBatch one = batch;
        one.instances = batch.instances + i;
        one.count = 1;
        DrawParticleBatch<Mask>(queue, one, channels);
    }
}

template <int32_t Mask>
void DrawParticleNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    BatchInstanceData instance;
    std::memset(static_cast<void*>(&instance), 0, sizeof(instance));
    instance.nodeIndex = nodeIndex;
    instance.subMeshIndex = subMeshIndex;
    RenderNodeBatch batch;
    std::memset(static_cast<void*>(&batch), 0, sizeof(batch));
    batch.instances = &instance;
    batch.count = 1;
    DrawParticleBatch<Mask>(queue, batch, channels);
}
} // namespace

NodeDraw GetNodeDraw(int32_t mask)
{
    static const NodeDraw kDraws[3] = {&DrawParticleNode<0>, &DrawParticleNode<1>, &DrawParticleNode<2>};
    return kDraws[mask >= 0 && mask <= 2 ? mask : 0];
}

BatchDraw GetBatchDraw(int32_t mask)
{
    static const BatchDraw kDraws[3] = {&DrawParticleBatch<0>, &DrawParticleBatch<1>, &DrawParticleBatch<2>};
    return kDraws[mask >= 0 && mask <= 2 ? mask : 0];
}
} // namespace ParticleGeometry

// ---- Persistent geometry buffer pools

bool ParticleGeometryBufferPools::CanServe(const GfxDevice& device)
{
    return GetGraphicsCaps().hasPersistentGeometryBuffers && !IsRestartModeDevice(device) &&
           device.GetDeviceOption() == 0;
}

uint64_t ParticleGeometryBufferPools::GrownSize(uint64_t bytes)
{
    // Single precision on purpose: the sizes stay those the pools have always grown to.
    const float exponent = std::ceil(std::log(float(std::max<uint64_t>(bytes, 1))) / 0.4054651f);
    return uint64_t(std::pow(1.5f, exponent));
}

GfxBuffer* ParticleGeometryBufferPools::CreatePoolBuffer(GfxDevice& device, uint32_t pool, uint64_t size)
{
    if (size == 0 || size > 0xFFFFFFFFull)
        return nullptr;
    GfxBufferDesc desc;
    desc.size = uint32_t(size);
    desc.target = pool == kVertexPool ? kGfxBufferTargetVertex : kGfxBufferTargetIndex;
    desc.usage = kGfxBufferUsagePersistent;
    desc.stride = pool == kVertexPool ? 0 : 2;
    GfxBuffer* buffer = device.CreateBuffer(desc);
    if (buffer != nullptr)
        device.InitializeBuffer(buffer, nullptr, 0);
    return buffer;
}

DynamicBufferHandle ParticleGeometryBufferPools::Acquire(GfxDevice& device, uint32_t kind, uint64_t bytes)
{
    DynamicBufferHandle empty = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
    if (!CanServe(device) || (kind != kDynamicBufferVertex && kind != kDynamicBufferIndex))
        return empty;
    if (!IsCreated())
        Create();
    m_Lock.ReadLock();
    Pool& pool = m_Pools[kind == kDynamicBufferVertex ? kVertexPool : kIndexPool];
    const uint32_t slot = m_AcquisitionSlot;
    bool metFree = false;
    for (Entry& entry : pool.entries)
    {
        if (entry.taken[slot])
            continue;
        metFree = true;
        if (entry.write != nullptr && entry.buffer != nullptr && entry.buffer->GetSize() >= bytes)
        {
            entry.taken[slot] = 1;
            m_Lock.ReadUnlock();
            return DynamicBufferHandle{entry.buffer, 1, kind, nullptr, entry.write};
        }
    }
    // Misses grow the pool for the frames to come.
    if (!metFree)
        ++pool.wantedCount;
    const Entry& first = pool.entries[0];
    if (first.buffer == nullptr || first.buffer->GetSize() < bytes)
        pool.wantedSize = std::max(pool.wantedSize, GrownSize(bytes));
    m_Lock.ReadUnlock();
    return empty;
}

void ParticleGeometryBufferPools::Create()
{
    // The buffers come from the maintenance, on the thread and device that map them (a recording device's
    // render thread), so that one device makes, maps and deletes every pool buffer.
    for (uint32_t index : {uint32_t(kVertexPool), uint32_t(kIndexPool)})
    {
        Pool& pool = m_Pools[index];
        pool.wantedSize = index == kVertexPool ? kInitialVertexBytes : kInitialIndexBytes;
        pool.entries.push_back(Entry{nullptr, nullptr, {0, 0}});
        pool.wantedCount = pool.entries.size();
    }
}

void ParticleGeometryBufferPools::Maintain(GfxDevice& device, int32_t event)
{
    if (event == 0)
    {
        m_AcquisitionSlot ^= 1u;
        return;
    }
    // The jobs that write into taken buffers finish before those buffers are touched.
    if (IsCreated())
        if (ParticleSystemManager* manager = GetParticleSystemManagerPtr())
            manager->CompleteDeferredFences(true);
    for (GfxBuffer* buffer : m_DeletionQueue)
        device.DeleteBuffer(buffer);
    m_DeletionQueue.clear();
    const uint32_t slot = m_MaintenanceSlot;
    for (uint32_t index : {uint32_t(kVertexPool), uint32_t(kIndexPool)})
    {
        Pool& pool = m_Pools[index];
        // Sizes past what a device buffer holds stay wishes.
        if (pool.entries.empty() || pool.wantedSize > 0xFFFFFFFFull)
            continue;
        const Entry& first = pool.entries[0];
        if (first.buffer == nullptr || first.buffer->GetSize() < pool.wantedSize)
        {
            m_Lock.WriteLock();
            for (Entry& entry : pool.entries)
            {
                if (entry.buffer != nullptr)
                {
                    if (entry.write != nullptr && !entry.taken[slot])
                        device.EndBufferWrite(entry.buffer, 0);
                    m_DeletionQueue.push_back(entry.buffer);
                }
                entry.buffer = CreatePoolBuffer(device, index, pool.wantedSize);
                entry.write = nullptr;
            }
            m_Lock.WriteUnlock();
        }
        if (pool.entries.size() < pool.wantedCount)
        {
            m_Lock.WriteLock();
            while (pool.entries.size() < pool.wantedCount)
                pool.entries.push_back(Entry{CreatePoolBuffer(device, index, pool.wantedSize), nullptr, {0, 0}});
            m_Lock.WriteUnlock();
        }
    }
    m_Lock.ReadLock();
    for (Pool& pool : m_Pools)
    {
        for (Entry& entry : pool.entries)
        {
            if (entry.buffer == nullptr)
                continue;
            if (m_ShuttingDown)
            {
                if (entry.write != nullptr && !entry.taken[slot])
                    device.EndBufferWrite(entry.buffer, 0);
                entry.write = nullptr;
            }
            else if (entry.taken[slot] || entry.write == nullptr)
            {
                entry.write = device.BeginBufferWrite(entry.buffer, 0, entry.buffer->GetSize());
                entry.taken[slot] = 0;
            }
        }
    }
    m_MaintenanceSlot ^= 1u;
    m_ShuttingDown = false;
    m_Lock.ReadUnlock();
}

void ParticleGeometryBufferPools::MarkShuttingDown()
{
    m_Lock.WriteLock();
    m_ShuttingDown = true;
    m_Lock.WriteUnlock();
}

void ParticleGeometryBufferPools::Release(GfxDevice& device)
{
    for (GfxBuffer* buffer : m_DeletionQueue)
        device.DeleteBuffer(buffer);
    m_DeletionQueue.clear_dealloc();
    for (Pool& pool : m_Pools)
    {
        for (const Entry& entry : pool.entries)
            if (entry.buffer != nullptr)
                device.DeleteBuffer(entry.buffer);
        pool.entries.clear_dealloc();
        pool.wantedSize = 0;
        pool.wantedCount = 0;
    }
}

namespace
{
ParticleGeometryBufferPools* s_GeometryPools = nullptr;
// The device whose callbacks run the maintenance; the pools serve only it.
GfxDevice* s_PoolCallbackDevice = nullptr;
} // namespace

DynamicBufferHandle AcquirePooledGeometryBuffer(GfxDevice& device, uint32_t kind, uint64_t bytes)
{
    if (s_PoolCallbackDevice == nullptr)
    {
        device.AddDeviceCallback(&MaintainParticleGeometryBufferPools);
        s_PoolCallbackDevice = &device;
    }
    DynamicBufferHandle empty = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
    // Buffers of another device are never handed to this one.
    if (!ParticleGeometryBufferPools::CanServe(device) || s_PoolCallbackDevice != &device)
        return empty;
    if (s_GeometryPools == nullptr || !s_GeometryPools->IsCreated())
        CreateParticleGeometryBufferPools();
    return s_GeometryPools->Acquire(device, kind, bytes);
}

void CreateParticleGeometryBufferPools()
{
    if (s_GeometryPools == nullptr)
        s_GeometryPools = ZORVA_NEW(ParticleGeometryBufferPools, kMemParticles)();
    s_GeometryPools->Create();
    CallbackArray<>& shutdown = GetModuleCallbackRecord().playerShutdown;
    if (!shutdown.IsRegistered(&ShutdownParticleGeometryBufferPools))
        shutdown.Register(&ShutdownParticleGeometryBufferPools);
}

void MaintainParticleGeometryBufferPools(GfxDevice* device, int32_t event)
{
    if (device == nullptr)
        return;
    if (event == kGfxDeviceGoing)
    {
        // The buffers are this device's: they go with it, and a later device starts the pools afresh.
        if (device == s_PoolCallbackDevice)
        {
            s_PoolCallbackDevice = nullptr;
            if (s_GeometryPools != nullptr)
            {
                s_GeometryPools->Release(*device);
                ZORVA_DELETE(s_GeometryPools, kMemParticles);
                s_GeometryPools = nullptr;
            }
        }
        return;
    }
    if (s_GeometryPools != nullptr)
        s_GeometryPools->Maintain(*device, event);
}

void ShutdownParticleGeometryBufferPools()
{
    GfxDevice* device = s_PoolCallbackDevice;
    s_PoolCallbackDevice = nullptr;
    if (device != nullptr && s_GeometryPools != nullptr && s_GeometryPools->IsCreated())
    {
        s_GeometryPools->MarkShuttingDown();
        device->RemoveDeviceCallback(&MaintainParticleGeometryBufferPools);
        // A maintenance already recorded for the render thread and the last draws from the buffers are done
        // before the buffers go.
        device->WaitOnCPUFence(device->InsertCPUFence());
        s_GeometryPools->Release(*device);
    }
    else if (device != nullptr)
        device->RemoveDeviceCallback(&MaintainParticleGeometryBufferPools);
    if (s_GeometryPools != nullptr)
        ZORVA_DELETE(s_GeometryPools, kMemParticles);
    s_GeometryPools = nullptr;
}
