/*
 * Turns simulated particles into vertex, index or instance data and issues the draws for them. The
 * layout builders translate a list of stream codes into a record format, and
 * GenerateParticleGeometry sorts the particles, evaluates colours and sheet frames into a
 * RenderScratch and passes both to a mesh or billboard writer. The draw functions later pick up
 * each node's draw record and merge nodes that share a buffer and fence into one device call. The
 * last part keeps pools of persistently mapped buffers: acquirers mark entries as taken in one
 * slot, while a device callback creates, replaces and remaps entries using the other functions'
 * marks.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"

#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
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
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/StaticMeshVertexFormat.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Simd/SimdMath.h"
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
// The same four channels as the default list in BuildVertexLayout, whose stride is 12 + 12 + 4 + 8
// = 36 bytes. This format draws records that name none of their own, so the two have to change
// together.
constexpr uint32_t kBillboardChannels = (1u << kVertexChannelPosition) | (1u << kVertexChannelNormal) |
                                        (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
StaticMeshVertexFormat s_BillboardFormat(kBillboardChannels);
// Trail vertices: position, colour and UV, with normal and tangent when they carry lighting data.
constexpr uint32_t kTrailChannels =
    (1u << kVertexChannelPosition) | (1u << kVertexChannelColor) | (1u << kVertexChannelTexCoord0);
// A plain trail vertex takes 12 + 4 + 8 = 24 bytes; normal and tangent add 12 + 16 and make it 52.
// DrawParticleBatch uses these two numbers as strides, so a channel added here changes them as
// well.
constexpr uint32_t kLitTrailChannels = kTrailChannels | (1u << kVertexChannelNormal) | (1u << kVertexChannelTangent);
StaticMeshVertexFormat s_TrailFormat(kTrailChannels);
StaticMeshVertexFormat s_LitTrailFormat(kLitTrailChannels);
constexpr int32_t kTriangleStrip = 1;

// The quaternion applied to a vector.
Vector3f Rotate(const Quaternionf& q, const Vector3f& v)
{
    // Computes q * v * conjugate(q) with two cross products; this holds for unit quaternions only.
    // For a quarter turn about z, q = (0, 0, 0.707, 0.707), and v = (1, 0, 0), t is (0, 1.414, 0),
    // v + t * w is (1, 1, 0), and the last term (-1, 0, 0) brings the result to (0, 1, 0).
    const Vector3f u(q.x, q.y, q.z);
    const Vector3f t = Cross(u, v) * 2.0f;
    return v + t * q.w + Cross(u, t);
}

// Repeatable for a given seed and dependent on unsigned wrap-around. The add and offset arguments
// select a separate sequence, so that the x and y decisions of one particle do not share a value.
uint32_t FlipRandom(uint32_t seed, uint32_t add, uint32_t offset)
{
    const uint32_t x = seed + add;
    const uint32_t w = seed * 1790253981u + offset;
    const uint32_t t = x ^ (x << 11);
    return w ^ (w >> 19) ^ t ^ (t >> 8);
}
} // namespace

// Splits each limit into a constant and a factor per unit of depth, one of which is 0, so that
// constant + factor * depth covers both projections. In perspective with minSize 0.1, scale 2,
// width 10 and far plane 100, a is 0.05 and perspMin is -0.005; at depth -20 the minimum is 0.1.
SizeLimits ComputeSizeLimits(float minSize, float maxSize, float emitterScaleX, const Matrix4x4f& worldToCamera,
                             const Matrix4x4f& simulationToWorld, float farPlaneWidth, float farPlane,
                             bool orthographic)
{
    SizeLimits limits;
    Matrix4x4f depth = worldToCamera;
    depth *= simulationToWorld;
    // Row 2 of the combined matrix is enough: multiplied with a simulation-space position and 1,
    // it gives the view depth without transforming the whole point.
    for (int column = 0; column < 4; ++column)
        limits.depthRow[column] = depth.Get(2, column);
    // The floor keeps a zero scale from dividing by zero and a negative one from turning the
    // limits round.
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
    // A width and far plane of 0 give 0 / 0 here; such a lower limit becomes 0, which means no
    // minimum.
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

// Returns radians between -pi and pi: the angle between the real up axis and the one a roll-free
// rotation with the same forward axis would have. For a camera turned a quarter about z, forward
// stays (0, 0, 1), the roll-free up is (0, 1, 0) and the real up is (-1, 0, 0); the dot product is
// 0, the cross product points along forward, and the result is +pi/2.
float ComputeCameraRoll(const Quaternionf& q)
{
    const Vector3f forward = Rotate(q, Vector3f(0, 0, 1));
    const Vector3f up = Rotate(q, Vector3f(0, 1, 0));
    // The shortest arc from +z to the forward axis: the same view without roll.
    float r[4] = {-forward.y, forward.x, 0.0f, forward.z + Magnitude(forward)};
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2] + r[3] * r[3]);
    // A forward axis of -z makes all four components 0, since no single shortest arc exists there.
    // The negated comparison also catches a length that is not a number.
    if (!(length > 1e-6f))
        return 0.0f;
    for (float& component : r)
        component /= length;
    const Vector3f rollFreeUp = Rotate(Quaternionf(r[0], r[1], r[2], r[3]), Vector3f(0, 1, 0));
    // Rounding can carry the dot product of two unit vectors just past 1, where acos returns NaN.
    const float c = std::clamp(Dot(up, rollFreeUp), -1.0f, 1.0f);
    const float angle = std::acos(c);
    return Dot(forward, Cross(rollFreeUp, up)) < 0.0f ? -angle : angle;
}

// flipX and flipY act as probabilities. 0 does not flip, because the random value is never below 0
// and the comparison is strict; 0.5 flips about half of the seeds. The choice depends on the seed
// alone, so a particle keeps its orientation from frame to frame.
void ComputeFlipCornerOrder(float flipX, float flipY, uint32_t seed, int order[4])
{
    constexpr float kScale = 1.0f / 8388607.0f;
    const float randomX = float(FlipRandom(seed, 693089735u, 453788490u) & 0x7FFFFFu) * kScale;
    const float randomY = float(FlipRandom(seed, 13945730u, 472666105u) & 0x7FFFFFu) * kScale;
    // Bit 0 of the row number stands for the x flip, which swaps corners 0 with 1 and 2 with 3;
    // bit 1 stands for the y flip, which swaps 0 with 3 and 1 with 2. Row 3 is one applied after
    // the other.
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

// Leaves the offset alone: BuildVertexLayout hands out offsets at its end, when it is known which
// channels are in use.
void SetChannel(VertexChannelsInfo& channels, int channel, uint8_t format, uint8_t dimension)
{
    ChannelInfo& info = channels.channels[channel];
    info.stream = 0;
    info.format = format;
    info.dimension = dimension;
}
} // namespace

// Keeps 23 bits and divides by 2 to the 23rd, so the result is at least 0 and below 1. Integers of
// that size are exact as floats, so the largest, 8388607 / 8388608, does not round up to 1.
float StreamRandom(uint32_t x)
{
    const uint32_t a = x * 1790253981u + 1900727103u;
    const uint32_t b = x ^ (x << 11);
    return float(((a >> 19) ^ a ^ b ^ (b >> 8)) & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

// Position, normal, tangent and colour get channels of their own; the other codes are packed in
// list order into texture coordinates of up to four floats. For the custom list position, UV,
// SizeXYZ the packed data is 8 + 12 = 20 bytes and the stride 32: the first texture coordinate
// takes the UV and two size components, and the third size component goes into a second one of
// dimension 1.
void BuildVertexLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout)
{
    // Channels that are not set below keep dimension 0, and the bytes behind the end mark in
    // effective are the same for equal lists, which the hash at the end relies on.
    std::memset(static_cast<void*>(&layout), 0, sizeof(layout));
    layout.custom = custom;
    // Slots are byte offsets into the packed stream data, so 0 is a real position and absence
    // needs -1.
    layout.uvSlot = layout.uv2Slot = layout.centerSlot = layout.cornerSlot = -1;
    layout.uv3Slot = layout.uv4Slot = layout.velocitySlot = layout.speedSlot = layout.meshIndexSlot = -1;
    static const uint8_t kDefault[] = {kStreamPosition, kStreamNormal, kStreamColor, kStreamUV};
    int n = 0;
    // A custom list ends at count, at kStreamEnd entries or at its end mark, whichever comes
    // first, so one without a mark is not read past its end.
    if (custom)
        for (; n < count && n < kStreamEnd && streams[n] != kStreamEnd; ++n)
            layout.effective[n] = streams[n];
    else
        for (; n < 4; ++n)
            layout.effective[n] = kDefault[n];
    // Every writer writes a position first: a stored list without one gets it in front (its last code gives
    // way when the list is full), so that the stride covers what is written.
    if (std::find(layout.effective, layout.effective + n, uint8_t(kStreamPosition)) == layout.effective + n)
    {
        n = std::min(n, kStreamEnd - 1);
        std::memmove(layout.effective + 1, layout.effective, size_t(n));
        layout.effective[0] = kStreamPosition;
        ++n;
    }
    layout.effective[n] = kStreamEnd;

    uint32_t stride = 0, data = 0, pending = 0, channel = 0;
    for (int i = 0; i < kStreamEnd && layout.effective[i] != kStreamEnd; ++i)
    {
        const uint8_t code = layout.effective[i];
        // An unknown code is reported and takes up no bytes. WriteParticleStreamData skips the
        // same codes, which keeps records and layout in step, and the check also guards the
        // component table against an index past its end.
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
        else if (code == kStreamUV3)
            layout.uv3Slot = int16_t(data);
        else if (code == kStreamUV4)
            layout.uv4Slot = int16_t(data);
        else if (code == kStreamVelocity)
            layout.velocitySlot = int16_t(data);
        else if (code == kStreamSpeed)
            layout.speedSlot = int16_t(data);
        else if (code == kStreamMeshIndex)
            layout.meshIndexSlot = int16_t(data);
        if (code >= kStreamUV && code <= kStreamUV4)
            ++layout.uvSetCount;
        if (code >= kStreamNoiseAccumX && code < kStreamNoiseCurrentX)
            layout.needsAccumulatedNoise = true;
        if (code >= kStreamNoiseCurrentX && code < kStreamMeshIndex)
            layout.needsCurrentNoise = true;
        data += 4u * kStreamComponents[code];
        // The default UV counts as a full four components, so that its channel closes at once; the
        // dimension set below is then 2, matching the 8 bytes added to data.
        pending += custom ? kStreamComponents[code] : 4u;
        if (pending >= 4)
        {
            const int texCoord = kVertexChannelTexCoord0 + int(std::min(channel, 7u));
            SetChannel(layout.channels, texCoord, kVertexFormatFloat32, custom || channel == 1 ? 4 : 2);
            // What exceeds four components carries over, so a stream may straddle two channels:
            // with 2 pending, a stream of 3 closes one channel and leaves 1 for the next.
            pending -= 4;
            ++channel;
        }
    }
    if (pending > 0)
        SetChannel(layout.channels, kVertexChannelTexCoord0 + int(std::min(channel, 7u)), kVertexFormatFloat32,
                   uint8_t(pending));
    layout.streamDataSize = uint16_t(data);
    layout.stride = uint16_t(stride + data);
    // Offsets follow the channel order, whatever the order of the list. A custom list that names
    // colour after its UV still has the colour in front of the texture coordinates if its channel
    // number is lower.
    uint32_t offset = 0;
    for (ChannelInfo& info : layout.channels.channels)
        if (info.IsValid())
        {
            info.offset = uint8_t(offset);
            offset += info.GetSize();
        }
    // Hashes the whole fixed-size array, end mark and zero tail included, so equal lists give
    // equal hashes.
    layout.hash = XXH32(layout.effective, kEffectiveStreamBytes, kLayoutHashSeed);
}

// Gives the bytes of one instance record and, in streamBytes, the share packed as stream data. The
// matrix takes 48 bytes (twelve floats) and the colour 4, so position, colour and sheet frame make
// 48 + 4 + 4 = 56 with streamBytes 4. Normals, tangents and UV sets add nothing, just as
// BuildInstanceLayout drops them from its list.
uint32_t InstanceRecordSize(const uint8_t* streams, uint32_t& streamBytes)
{
    uint32_t size = 0;
    streamBytes = 0;
    for (int i = 0; i < kStreamEnd && streams[i] != kStreamEnd; ++i)
    {
        const uint8_t code = streams[i];
        if (code > kStreamEnd)
        {
            ErrorString(Format("Unexpected Particle System vertex stream (%d)", int(code)).c_str());
            continue;
        }
        if (code == kStreamPosition)
            size += 48;
        else if (code == kStreamColor)
            size += 4;
        else if (code == kStreamNormal || code == kStreamTangent || (code >= kStreamUV && code <= kStreamUV4))
            continue;
        else
        {
            size += 4u * kStreamComponents[code];
            streamBytes += 4u * kStreamComponents[code];
        }
    }
    return size;
}

void BuildInstanceLayout(const uint8_t* streams, int count, bool custom, ParticleVertexLayout& layout)
{
    // Without custom streams a record carries the matrix, the colour and the sheet frame.
    static const uint8_t kDefault[] = {kStreamPosition, kStreamColor, kStreamSheetFrame};
    uint8_t list[kStreamEnd];
    int n = 0;
    if (custom)
    {
        // At most kStreamEnd codes are read, and each adds no more than one entry, so list cannot
        // overflow.
        for (int i = 0; i < count && i < kStreamEnd && streams[i] != kStreamEnd; ++i)
        {
            const uint8_t code = streams[i];
            if (code != kStreamNormal && code != kStreamTangent && !(code >= kStreamUV && code <= kStreamUV4))
                list[n++] = code;
        }
    }
    else
        for (uint8_t code : kDefault)
            list[n++] = code;
    // Passed as custom so that the filtered list is used as it is and packed four components to a
    // channel; the caller's own flag is put back afterwards.
    BuildVertexLayout(list, n, true, layout);
    layout.custom = custom;
}

// Writes one record of streamDataSize bytes per particle. Each code advances out by its component
// count, the same amount BuildVertexLayout added to data, so a change in one needs the same change
// in the other. Position, normal, tangent and colour are not part of these records. UV and corner
// codes match no case and are written as zeros, which holds their place at the recorded slots.
void WriteParticleStreamData(const ParticleVertexLayout& layout, const ParticleBuffer& buffer, size_t count,
                             const float* sheetFrames, float frameCount, const Matrix4x4f& simulationToWorld,
                             uint8_t* records)
{
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    for (size_t p = 0; p < count; ++p)
    {
        float* out = reinterpret_cast<float*>(records + p * layout.streamDataSize);
        const uint32_t seed = buffer.randomSeed[p];
        // Ages far out of range (outside data) must not overflow the age-random value.
        const float age = std::clamp(buffer.agePercent[p], -1e6f, 1e6f);
        const float sheet = sheetFrames != nullptr ? sheetFrames[p] * frameCount : 0.0f;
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
                // A sheet position of 0.3 with 16 frames gives 4.8: the frame stream receives 4.8
                // and the blend stream 0.8.
                values[0] = sheet - std::trunc(sheet);
                break;
            case kStreamSheetFrame:
                values[0] = sheet;
                break;
            case kStreamSizeX:
            case kStreamSizeXY:
            case kStreamSizeXYZ:
                // With a single size each axis reads array 0. All three values are filled even for
                // a one-component code, since the copy at the end takes only as many as the code
                // has.
                for (int c = 0; c < 3; ++c)
                    values[c] = sizes[buffer.has3DSize ? c : 0][p];
                break;
            case kStreamRotation:
                values[0] = buffer.rotation[2][p];
                break;
            case kStreamRotation3D:
                // Without 3D rotation x and y are written as 0, and their arrays are not read.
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
                // The stream shows what moves the particle: own plus animated velocity, times the
                // speed modifier. It is brought to world space before the magnitude is taken, so
                // speed includes the scale of the simulation space.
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
                // The age runs in percent, so 25 becomes 0.25.
                values[0] = age * 0.01f;
                break;
            case kStreamInverseStartLifetime:
                values[0] = buffer.invStartLifetime[p];
                break;
            case kStreamMeshIndex:
                break;
            default:
                // The range tests here and below depend on the order of the stream codes.
                // Component c adds c to the seed, so the x of a two-component stream equals the
                // value of the one-component stream for the same particle.
                if (code >= kStreamSeedRandomX && code < kStreamAgeRandomX)
                    for (int c = 0; c < components; ++c)
                        values[c] = StreamRandom(seed + 1068538453u + uint32_t(c));
                else if (code >= kStreamAgeRandomX && code < kStreamCustom1X)
                {
                    // An age of 25.5 adds 2550000 to the seed, so the value changes as the
                    // particle ages. The clamped age can reach 1e11 here, which fits 64 bits but
                    // not 32; going through int64_t keeps the conversion defined, also for
                    // negative ages, and the cast then wraps.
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

namespace
{
// The inverse of the matrix's 3x3 part, or false for a part too small or singular to invert. Columns are
// brought to unit mean length first, so that small and large scales invert alike.
bool InvertLinearPart(const Matrix4x4f& matrix, Matrix3x3f& inverse)
{
    Matrix3x3f m;
    m.FromMatrix4x4(matrix);
    const float mean =
        (SqrMagnitude(m.GetColumn(0)) + SqrMagnitude(m.GetColumn(1)) + SqrMagnitude(m.GetColumn(2))) * 0.333333f;
    // The comparison is negated so that a mean that is not a number is refused as well.
    if (!(mean >= 1e-30f))
        return false;
    const float s = 1.0f / std::sqrt(mean);
    for (float& value : m.m_Data)
        value *= s;
    if (!m.Invert())
        return false;
    // The inverse of s * M is the inverse of M divided by s, so the same factor is applied once
    // more. For a uniform scale of 0.001, s is 1000, the scaled matrix inverts to about 1, and
    // this step gives the expected 1000.
    for (float& value : m.m_Data)
        value *= s;
    // Written on success only; callers put in their own fallback when the function returns false.
    inverse = m;
    return true;
}
} // namespace

// Derives the camera's axes and position from the view matrix alone. The axes are the columns of
// the inverted 3x3 part, and the position is minus that inverse times the translation: an
// unrotated view with translation (0, 0, -10) gives a camera at (0, 0, 10). A view that cannot be
// inverted yields zero axes and a zero position.
void ComputeCameraTransforms(JobFrameData& frame, const Matrix4x4f& viewMatrix, const Quaternionf& cameraRotation,
                             const Matrix4x4f& simulationToWorld, const Quaternionf& systemRotation)
{
    frame.viewMatrix = viewMatrix;
    // The bottom row is forced to 0, 0, 0, 1, so that later products with this matrix stay affine.
    for (int row = 0; row < 3; ++row)
        frame.viewMatrix.Get(3, row) = 0.0f;
    frame.viewMatrix.Get(3, 3) = 1.0f;
    Matrix3x3f inverse;
    if (!InvertLinearPart(viewMatrix, inverse))
        inverse = Matrix3x3f::zero;
    frame.viewRight = inverse.GetColumn(0);
    frame.viewUp = inverse.GetColumn(1);
    frame.viewForward = inverse.GetColumn(2);
    frame.cameraPosition = -inverse.MultiplyVector3(viewMatrix.GetPosition());
    frame.simulationToWorld = simulationToWorld;
    frame.cameraRotation = cameraRotation;
    frame.systemRotation = systemRotation;
}

// Sprite frames and mesh data are released even when the job has no particles. Pointers are
// cleared once freed, so a repeated call does not free the frames or the particles again.
// Particles and modules go in one call and become null together.
void ReleaseGeometryJobData(GeometryJobData& job)
{
    if (job.spriteFrames != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, job.spriteFrames);
    job.spriteFrames = nullptr;
    ReleaseMeshParticleData(job.mesh);
    if (job.particles == nullptr)
        return;
    ParticleSystem::ReleaseParticleData(job.particles, job.modules, job.label);
    job.particles = nullptr;
    job.modules = nullptr;
}

namespace
{
// Keys compare as unsigned integers of their bits: distance keys are all negative, age keys all positive, so
// each mode orders consistently.
inline uint32_t KeyBits(const SortEntry& entry)
{
    // Among negative floats a larger bit pattern means a larger magnitude, so descending order
    // puts -5 (0xC0A00000) before -1 (0xBF800000), that is, the farther particle first. The copy
    // through memcpy avoids reading a float through an integer pointer.
    uint32_t bits;
    std::memcpy(&bits, &entry.sortKey, sizeof(bits));
    return bits;
}

template <bool Descending> inline bool Before(const SortEntry& a, const SortEntry& b)
{
    return Descending ? KeyBits(a) > KeyBits(b) : KeyBits(a) < KeyBits(b);
}

// Returns the index of the median and moves no entry. For ascending keys 5, 9, 1 the first two
// stay as they are, 1 comes before 9 and takes its place, and since it also comes before 5, the
// index of 5 is returned.
template <bool Descending> size_t MedianOfThree(const SortEntry* base, size_t a, size_t b, size_t c)
{
    if (Before<Descending>(base[b], base[a]))
        std::swap(a, b);
    if (Before<Descending>(base[c], base[b]))
    {
        b = c;
        if (Before<Descending>(base[b], base[a]))
            b = a;
    }
    return b;
}

// Expects both subtrees to be heaps already. The child that sorts later moves up, so the root ends
// up with the entry that belongs last in the range.
template <bool Descending> void SiftDown(SortEntry* base, size_t root, size_t count)
{
    for (;;)
    {
        size_t child = 2 * root + 1;
        if (child >= count)
            return;
        if (child + 1 < count && Before<Descending>(base[child], base[child + 1]))
            ++child;
        if (!Before<Descending>(base[root], base[child]))
            return;
        std::swap(base[root], base[child]);
        root = child;
    }
}

// Quicksort for long ranges, insertion sort for 31 entries or fewer, and heap sort once the budget
// is spent. Each split reduces the budget to roughly three quarters, 100 to 75 and then to 37 + 18
// = 55, which bounds the number of bad splits. Entries with equal keys may end up in either order.
template <bool Descending> void IntroSort(SortEntry* first, SortEntry* last, int64_t budget)
{
    constexpr ptrdiff_t kInsertionLimit = 31;
    while (budget >= 1 && last - first > kInsertionLimit)
    {
        const size_t k = size_t(last - first) - 1;
        const size_t middle = k / 2;
        size_t pivot;
        // Up to 65 entries use the median of first, middle and last. Longer ranges take the median
        // of three such medians spread over the range, which makes a lopsided split less likely.
        if (k <= 64)
            pivot = MedianOfThree<Descending>(first, 0, middle, k);
        else
        {
            const size_t e = k / 8, q = k / 4;
            pivot = MedianOfThree<Descending>(first, MedianOfThree<Descending>(first, 0, e, q),
                                              MedianOfThree<Descending>(first, middle - e, middle, middle + e),
                                              MedianOfThree<Descending>(first, k - q, k - e, k));
        }
        // The pivot waits in the last place and acts as a sentinel: the scan from the left stops
        // there at the latest and needs no bound, while the scan from the right has to test j.
        std::swap(first[pivot], first[k]);
        const SortEntry key = first[k];
        ptrdiff_t i = -1, j = ptrdiff_t(k);
        for (;;)
        {
            while (Before<Descending>(first[++i], key))
            {
            }
            while (j > 0 && Before<Descending>(key, first[--j]))
            {
            }
            // Both scans also stop at keys equal to the pivot. This swaps some equal entries
            // needlessly but splits a range of equal keys near its middle instead of at one end.
            if (i >= j)
                break;
            std::swap(first[i], first[j]);
        }
        // Position i holds the first entry that does not come before the pivot, so this swap puts
        // the pivot in its final place, and neither part includes it again.
        std::swap(first[i], first[k]);
        budget = budget / 2 + budget / 4;
        SortEntry* split = first + i;
        // Recursing into the shorter part and looping over the longer one keeps the recursion
        // depth within the base-2 logarithm of the count.
        if (split - first < last - (split + 1))
        {
            IntroSort<Descending>(first, split, split - first);
            first = split + 1;
        }
        else
        {
            IntroSort<Descending>(split + 1, last, last - (split + 1));
            last = split;
        }
    }
    const size_t n = size_t(last - first);
    // Still being above the limit means the budget ran out. Heap sort finishes in n log n steps
    // whatever the input: the first loop builds the heap, the second moves the root, the last
    // entry in order, behind the shrinking heap.
    if (ptrdiff_t(n) > kInsertionLimit)
    {
        for (size_t root = n / 2; root-- > 0;)
            SiftDown<Descending>(first, root, n);
        for (size_t end = n; end-- > 1;)
        {
            std::swap(first[0], first[end]);
            SiftDown<Descending>(first, 0, end);
        }
        return;
    }
    for (size_t i = 1; i < n; ++i)
    {
        const SortEntry entry = first[i];
        size_t j = i;
        // The entry is held in a copy while later ones shift up by one, so each step costs one
        // assignment instead of a swap.
        for (; j > 0 && Before<Descending>(entry, first[j - 1]); --j)
            first[j] = first[j - 1];
        first[j] = entry;
    }
}
} // namespace

void SortParticlesDescending(SortEntry* first, SortEntry* last, int64_t budget)
{
    IntroSort<true>(first, last, budget);
}

void SortParticlesAscending(SortEntry* first, SortEntry* last, int64_t budget)
{
    IntroSort<false>(first, last, budget);
}

// Puts all arrays of one render pass into a single block. The count is rounded up to whole groups,
// so that code working group by group may touch the tail. The optional arrays are set only on
// request, and PrepareParticleRenderData takes a null sortOrder as the sign not to sort.
RenderScratch::RenderScratch(size_t count, bool sheetFrames, bool sortOrder)
{
    if (count == 0)
        return;
    const size_t n = RoundUpToGroup(count);
    const size_t bytes = n * (sizeof(uint32_t) + (sheetFrames ? sizeof(float) : 0) + (sortOrder ? sizeof(SortEntry) : 0));
    uint8_t* block = static_cast<uint8_t*>(ZORVA_MALLOC_ALIGNED(kMemTempJobAlloc, bytes, 16));
    m_Block = block;
    // The order first, so that every array starts 16-byte aligned.
    if (sortOrder)
    {
        // The parameter hides the member of the same name, which is why the member is reached
        // through this.
        this->sortOrder = reinterpret_cast<SortEntry*>(block);
        block += n * sizeof(SortEntry);
    }
    colors = reinterpret_cast<uint32_t*>(block);
    block += n * sizeof(uint32_t);
    if (sheetFrames)
        this->sheetFrames = reinterpret_cast<float*>(block);
}

RenderScratch::~RenderScratch()
{
    if (m_Block != nullptr)
        ZORVA_FREE(kMemTempJobAlloc, m_Block);
}

namespace
{
// A vector shorter than 1e-15 comes back as zero instead of being blown up to unit length. A
// squared length that is not a number fails the comparison and gives zero too.
Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float lengthSquared = SqrMagnitude(v);
    return lengthSquared > 1e-30f ? v * RsqrtRefined(lengthSquared) : Vector3f(0, 0, 0);
}

// Fills order with one key per particle and sorts it back to front for distance, or by remaining
// lifetime. The count must be at least 1, because the padding at the end repeats the last entry.
void SortParticlesOf(const ParticleBuffer& buffer, const JobFrameData& frame, uint16_t mode, SortEntry* order)
{
    const size_t count = buffer.GetCount();
    if (mode == kSortByDistance)
    {
        // The view's depth axis and the camera in simulation space.
        Matrix4x4f toView = frame.viewMatrix;
        toView *= frame.simulationToWorld;
        const Vector3f row(toView.Get(2, 0), toView.Get(2, 1), toView.Get(2, 2));
        const Vector3f u = row * RsqrtRefined(SqrMagnitude(row));
        Matrix3x3f inverse;
        if (!InvertLinearPart(toView, inverse))
            inverse = Matrix3x3f::zero;
        const Vector3f q = -inverse.MultiplyVector3(toView.GetPosition());
        // Moving the camera into simulation space once spares transforming each particle: the key
        // is near clip + u * (position - q). With a near clip of 0.3, particles 5 and 2 units
        // ahead get -4.7 and -1.7, and the farther one is drawn first.
        const float offset = frame.nearClip - Dot(u, q);
        for (size_t p = 0; p < count; ++p)
        {
            const Vector3f position(buffer.position[0][p], buffer.position[1][p], buffer.position[2][p]);
            const float key = offset + Dot(u, position);
            // Particles nearer than the near clip distance, and keys that are not numbers, draw last.
            order[p] = SortEntry{uint32_t(p), key < -1e-6f ? key : -1e-6f};
        }
        SortParticlesDescending(order, order + count, int64_t(count));
    }
    else
    {
        // A hundred times the remaining lifetime in seconds.
        for (size_t p = 0; p < count; ++p)
        {
            // At 25 percent of a 4 second life this is 75 / 0.25 = 300. The maximum keeps an age
            // above 100 from giving a negative key, which KeyBits would place above all positive
            // ones.
            const float remaining = std::max(100.0f - buffer.agePercent[p], 0.0f) / buffer.invStartLifetime[p];
            order[p] = SortEntry{uint32_t(p), remaining == remaining ? remaining : 0.0f};
        }
        // Entries are drawn in order, so the last one ends up in front: ascending order puts the
        // longest remaining lifetime there.
        if (mode == kSortYoungestInFront)
            SortParticlesAscending(order, order + count, int64_t(count));
        else
            SortParticlesDescending(order, order + count, int64_t(count));
    }
    // Fills the rest of the last group with a valid particle index, so that code reading whole
    // groups does not follow an uninitialised one.
    for (size_t p = count; p < RoundUpToGroup(count); ++p)
        order[p] = order[count - 1];
}
} // namespace

// Completes the frame data and fills the scratch arrays; it has to run before a writer reads
// either.
void PrepareParticleRenderData(const ParticleSystemModuleSet& modules, RenderScratch& scratch,
                               const ParticleBuffer& particles, JobFrameData& frame, const RendererSettings& settings)
{
    // Replaced in place by its view-space value, so running this twice on the same frame data
    // would transform the velocity twice.
    frame.cameraVelocity = frame.viewMatrix.MultiplyVector3(frame.cameraVelocity);
    if (scratch.sortOrder != nullptr && particles.GetCount() > 0)
        SortParticlesOf(particles, frame, settings.sortMode, scratch.sortOrder);
    if (particles.GetCount() > 0)
        ParticleSystem::UpdateModulesRenderTime(modules, particles, scratch.colors, scratch.sheetFrames,
                                                (frame.flags & kFlagLinearColors) != 0, 0);
    // Horizontal quads lie in the world's x-z plane; vertical ones stand upright, turned to the view.
    Vector3f right(-1, 0, 0), up(0, 0, 1);
    if (settings.renderMode == ParticleSystemRenderer::kVerticalBillboard)
    {
        // The right axis is the view direction turned a quarter within the x-z plane: a forward of
        // (0, 0, 1) gives (1, 0, 0). Looking straight up or down leaves nothing to normalise, and
        // the axis becomes zero.
        up = Vector3f(0, 1, 0);
        right = NormalizeOrZero(Vector3f(frame.viewForward.z, 0.0f, -frame.viewForward.x));
    }
    frame.flatRight = frame.viewMatrix.MultiplyVector3(right);
    frame.flatUp = frame.viewMatrix.MultiplyVector3(up);
    Vector3f normal(0, 0, 1);
    if (settings.renderMode == ParticleSystemRenderer::kVerticalBillboard)
        normal = NormalizeOrZero(Cross(frame.flatRight, frame.flatUp));
    else if (settings.renderMode == ParticleSystemRenderer::kHorizontalBillboard)
        normal = NormalizeOrZero(Cross(frame.flatUp, frame.flatRight));
    // Normal direction 1 faces the camera, 0 points out from the centre like a sphere's.
    const float angle = settings.normalDirection * 90.0f * 0.017453292f;
    frame.normalBase = (frame.viewRight * normal.x + frame.viewUp * normal.y + frame.viewForward * normal.z) *
                       std::sin(angle);
    // 0.70710677 is 1 / sqrt(2), the factor that brings a diagonal of (1, 1) to unit length; it
    // applies to plain billboards only.
    frame.normalBend = (settings.renderMode == ParticleSystemRenderer::kBillboard ? 0.70710677f : 1.0f) *
                       std::cos(angle);
}

// Writes nothing when there are no particles, no vertex memory or no billboard writer for the job.
// The writer is chosen before the scratch is allocated, so a job without one costs no sorting. The
// scratch lives until the writer returns and frees its block on leaving.
void GenerateParticleGeometry(GeometryJobData& job, void* vertexOut, void* indexOut)
{
    const ParticleBuffer& particles = *job.particles;
    const size_t count = particles.GetCount();
    if (count == 0 || vertexOut == nullptr)
        return;
    const bool meshes = job.settings.renderMode == ParticleSystemRenderer::kMesh;
    const BillboardWriter writer = meshes ? nullptr : SelectBillboardWriter(job);
    if (writer == nullptr && !meshes)
        return;
    const UVModule& uv = job.modules->uv;
    const std::pair<int, int> tiles = uv.GetTileCount();
    // A grid of one tile has a single frame and needs no frame array. In sprite mode the tile
    // counts do not tell, so the array is made regardless.
    const bool sheet = uv.enabled && (tiles.first > 1 || tiles.second > 1 || uv.mode == UVModule::kModeSprites);
    RenderScratch scratch(count, sheet, job.settings.sortMode != kSortNone);
    PrepareParticleRenderData(*job.modules, scratch, particles, job.frame, job.settings);
    if (meshes)
        WriteMeshGeometry(job, scratch, vertexOut, indexOut);
    else
        writer(vertexOut, job, scratch);
}

// Cuts the quads into ranges the shared quad index buffer can cover. Each range starts at index 0
// and moves its base vertex instead. With R = kParticlesPerRange, R + 10 particles give R * 6
// indices at firstVertex, then 60 indices and 40 vertices at firstVertex + R * 4. It stops at
// capacity, so the caller has to size the array by rounding up.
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

// Records without a format of their own are drawn with this one, and the draw functions skip them
// while it is null.
bool HasBillboardFormat()
{
    return s_BillboardFormat.GetVertexFormat() != nullptr;
}

namespace
{
// A mesh node's copies and triangles, once its job is done; 32-bit indices where the job wrote them.
void DrawMeshParticles(GfxDevice& device, const RenderNode& node, const ParticleDrawRecord& record, uint32_t channels)
{
    // A record with nothing to draw or without buffers ends here, before the fence is waited for;
    // the stride test also protects the division below.
    if (record.indexCount == 0 || record.vertexCount == 0 || record.buffer.buffer == nullptr ||
        record.indexBuffer.buffer == nullptr || record.stride == 0)
        return;
    MeshVertexFormat* format = record.format != nullptr ? record.format : s_BillboardFormat.GetVertexFormat();
    if (format == nullptr)
        return;
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, 0);
    uint32_t fence = record.fence;
    // The job may still be writing the vertices and indices, so it is completed before the draw
    // call is made.
    device.CompleteGeometryJob(fence);
    // The vertex start goes to the device as a vertex number and the index start in bytes. A
    // vertex start of 720 bytes at a stride of 36 gives base vertex 20, so the data has to begin
    // at a multiple of the stride.
    const uint64_t vertexStart = GetDynamicBufferOffset(record.buffer) + record.byteOffset;
    const DrawRange range = {0,
                             uint32_t(GetDynamicBufferOffset(record.indexBuffer)) + record.indexByteOffset,
                             record.indexCount,
                             uint32_t(vertexStart / record.stride),
                             0,
                             record.vertexCount,
                             0};
    GfxBuffer* streams[1] = {record.buffer.buffer};
    const uint32_t strides[1] = {record.stride};
    device.DrawBuffers(record.indexBuffer.buffer, record.indexFormat == 1 ? 4u : 2u, streams, strides, 1, &range, 1,
                       format->GetVertexDeclaration(device, channels));
}

// Instanced mesh particles: each mesh drawn once for its run of records, the run's start passed as the base
// instance (the device draws every run from instance 0).
void DrawInstancedMeshParticles(GfxDevice& device, const RenderNode& node, const ParticleDrawRecord& record,
                                uint32_t channels)
{
    const ParticleInstancedDraw& draw = record.instances;
    if (draw.buffer == nullptr)
        return;
    DrawUtil::ApplyRenderNodeCustomProperties(device, node, 0);
    uint32_t fence = draw.fence;
    device.CompleteGeometryJob(fence);
    static const int32_t kUVShift = GetPropertyID("zorva_ParticleUVShiftData");
    static const int32_t kUseMeshColors = GetPropertyID("zorva_ParticleUseMeshColors");
    static const int32_t kInstanceData = GetPropertyID("zorva_ParticleInstanceData");
    static const int32_t kBaseInstance = GetPropertyID("zorva_BaseInstanceID");
    ShaderPropertySheet sheet(kMemTempAlloc);
    // These three values hold for all meshes of the node and are set once; only the base instance
    // changes from run to run.
    sheet.SetVector(kUVShift, draw.uvShift);
    sheet.SetFloat(kUseMeshColors, draw.useMeshColors != 0 ? 1.0f : 0.0f);
    sheet.SetBuffer(kInstanceData, draw.bufferID);
    uint32_t first = 0;
    for (uint32_t k = 0; k < draw.meshCount && k < 4; ++k)
    {
        const uint32_t count = draw.instanceCounts[k];
        Mesh* mesh = count != 0 ? object_cast<Mesh>(Object::IDToPointer(draw.meshes[k])) : nullptr;
        if (mesh == nullptr)
            continue;
        MeshDataRefs refs(*mesh);
        MeshDrawBuffers buffers;
        MeshDrawRange range;
        if (!Mesh::PrepareSubMeshDraw(buffers, range, device, refs, channels, 0, false))
            continue;
        // The half protects a conversion back to an integer: 12.5 truncates to 12 even if the
        // float comes out slightly low. The sheet is handed over again for each mesh because this
        // value has changed.
        sheet.SetFloat(kBaseInstance, float(first) + 0.5f);
        device.SetShaderPropertiesShared(&sheet);
        DrawUtil::DrawMeshRange(device, buffers, range, count);
        first += count;
    }
}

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
    // The first quad node and the first trail node fix the buffer, the fence and the format of the
    // two merged calls. Later nodes join only if they agree on these.
    const ParticleDrawRecord* reference = nullptr;
    const ParticleDrawRecord* trailReference = nullptr;
    dynamic_array<DrawRange> ranges(kMemTempAlloc);
    dynamic_array<DrawRange> trailRanges(kMemTempAlloc);
    dynamic_array<uint32_t> others(kMemTempAlloc);
    for (size_t i = 0; i < batch.count; ++i)
    {
        const RenderNode& node = queue.GetNode(batch.instances[i].nodeIndex);
        const ParticleNodeData* data = static_cast<const ParticleNodeData*>(node.perTypeData);
        // A node without particles is skipped before the material is looked at, so its trails are
        // not drawn either.
        if (data == nullptr || data->record.particleCount == 0)
            continue;
        const ParticleDrawRecord& record = data->record;
        const uint32_t subMesh = batch.instances[i].subMeshIndex;
        // The second material draws the trails.
        if (subMesh == 1)
        {
            if (record.trailVertexCount == 0)
                continue;
            if (trailReference == nullptr)
            {
                trailReference = &record;
                DrawUtil::ApplyRenderNodeCustomProperties(device, node, subMesh);
            }
            else if (record.trailBuffer.buffer != trailReference->trailBuffer.buffer ||
                     record.trailFence != trailReference->trailFence || record.trailLit != trailReference->trailLit)
            {
                // Stores the position in the batch, not the node index, so that the later single
                // draw keeps the sub-mesh along with the node.
                others.push_back(uint32_t(i));
                continue;
            }
            const uint32_t stride = record.trailLit != 0 ? 52u : 24u;
            // The first vertex is rounded up to a whole stride: a byte offset of 100 at stride 24
            // gives 123 / 24 = 5, which is byte 120. The trail vertices have to start at that
            // rounded place.
            trailRanges.push_back(DrawRange{uint32_t(kTriangleStrip), 0, 0, 0,
                                            (record.trailByteOffset + stride - 1) / stride, record.trailVertexCount,
                                            0});
            continue;
        }
        if (subMesh != 0 || data->renderMode == ParticleSystemRenderer::kNone)
            continue;
        // Mesh nodes are drawn at once inside the loop, and so ahead of the quads and trails that
        // are collected for the end.
        if (data->renderMode == ParticleSystemRenderer::kMesh)
        {
            if (record.instanced != 0)
                DrawInstancedMeshParticles(device, node, record, channels);
            else
                DrawMeshParticles(device, node, record, channels);
            continue;
        }
        if (reference == nullptr)
        {
            reference = &record;
            // Custom properties come from the first node only; the nodes merged with it are drawn
            // under the same ones.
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
        // One particle more than a full range needs a second range, hence the rounding up.
        // FillDrawRanges then fills exactly the part added here.
        ranges.resize_uninitialized(at + (record.particleCount + kParticlesPerRange - 1) / kParticlesPerRange);
        FillDrawRanges(record.particleCount, record.byteOffset / std::max(record.stride, 1u), ranges.data() + at,
                       ranges.size() - at);
    }
    MeshVertexFormat* format =
        reference != nullptr && reference->format != nullptr ? reference->format : s_BillboardFormat.GetVertexFormat();
    // Quads go first and trails after them. Each call passes the fence of its reference node,
    // which is why nodes with another fence could not be merged.
    if (reference != nullptr && !ranges.empty() && format != nullptr)
        device.DrawDynamicGeometry(reference->buffer, reference->stride, indices, 0, reference->fence, ranges.data(),
                                   int32_t(ranges.size()), format->GetVertexDeclaration(device, channels));
    if (trailReference != nullptr)
    {
        const bool lit = trailReference->trailLit != 0;
        MeshVertexFormat* trailFormat = (lit ? s_LitTrailFormat : s_TrailFormat).GetVertexFormat();
        const DynamicBufferHandle noIndices = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
        if (trailFormat != nullptr)
            device.DrawDynamicGeometry(trailReference->trailBuffer, lit ? 52u : 24u, noIndices, kTriangleStrip,
                                       trailReference->trailFence, trailRanges.data(), int32_t(trailRanges.size()),
                                       trailFormat->GetVertexDeclaration(device, channels));
    }
    for (uint32_t i : others)
    {
        // A batch of one node makes that node its own reference, so it cannot land in others again
        // and the recursion ends after one level.
        RenderNodeBatch one = batch;
        one.instances = batch.instances + i;
        one.count = 1;
        DrawParticleBatch<Mask>(queue, one, channels);
    }
}

template <int32_t Mask>
void DrawParticleNode(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channels, uint32_t subMeshIndex)
{
    // Wraps one node as a batch so that single and batched drawing share the same code. Both
    // structs live on the stack, which is enough because the call uses them before it returns.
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
    // The mask is a template argument, so each value has its own function. A value outside 0 to 2
    // falls back to the entry that leaves the stencil state alone.
    static const NodeDraw kDraws[3] = {&DrawParticleNode<0>, &DrawParticleNode<1>, &DrawParticleNode<2>};
    return kDraws[mask >= 0 && mask <= 2 ? mask : 0];
}

BatchDraw GetBatchDraw(int32_t mask)
{
    // Indexed the same way as the table in GetNodeDraw, so a node gets the same stencil treatment
    // whether it is drawn alone or in a batch.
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

// Rounds up to a power of 1.5; 0.4054651 is the natural logarithm of 1.5. For 1000 bytes the
// quotient is 17.04, the exponent 18 and the result 1477. Growing in such steps keeps small
// increases from replacing the buffers each time. The maximum with 1 keeps the logarithm defined
// for 0 bytes.
uint64_t ParticleGeometryBufferPools::GrownSize(uint64_t bytes)
{
    // Single precision on purpose: the sizes stay those the pools have always grown to.
    const float exponent = std::ceil(std::log(float(std::max<uint64_t>(bytes, 1))) / 0.4054651f);
    return uint64_t(std::pow(1.5f, exponent));
}

GfxBuffer* ParticleGeometryBufferPools::CreatePoolBuffer(GfxDevice& device, uint32_t pool, uint64_t size)
{
    // The descriptor holds 32 bits, so a larger size would be cut off. Callers store the null
    // result in the entry, and Acquire passes over entries without a buffer.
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

// Looks for an entry that is free in the current slot, mapped and large enough, marks it and
// returns its write pointer. A miss returns the empty handle at once and only notes what would
// have helped; the next maintenance acts on it, so the caller needs another source of memory for
// now.
DynamicBufferHandle ParticleGeometryBufferPools::Acquire(GfxDevice& device, uint32_t kind, uint64_t bytes)
{
    DynamicBufferHandle empty = {nullptr, 0, kDynamicBufferNone, nullptr, nullptr};
    if (!CanServe(device) || (kind != kDynamicBufferVertex && kind != kDynamicBufferIndex))
        return empty;
    if (!IsCreated())
        Create();
    // Keeps out the steps of Maintain that hold the write lock, where entries are replaced or
    // added while this loop walks them.
    m_Lock.ReadLock();
    Pool& pool = m_Pools[kind == kDynamicBufferVertex ? kVertexPool : kIndexPool];
    const uint32_t slot = m_AcquisitionSlot;
    bool metFree = false;
    for (Entry& entry : pool.entries)
    {
        if (entry.taken[slot])
            continue;
        // Tells two kinds of miss apart. If all entries are taken, one more is wanted; if a free
        // one was seen but was too small or not yet mapped, adding another would not help.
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
    // The first entry stands for all, since Maintain replaces the buffers of a pool together and
    // at one size.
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
        // The entry has no buffer yet, so acquisitions miss until a maintenance has created and
        // mapped it.
        pool.entries.push_back(Entry{nullptr, nullptr, {0, 0}});
        pool.wantedCount = pool.entries.size();
    }
}

// Event 0 only switches the slot for acquisitions; other events do the actual work on the
// maintenance slot. With two slots, acquisitions can mark entries for a new frame while the marks
// of the previous one are still being processed.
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
    // Buffers replaced in one pass are deleted at the start of the next, which gives draws that
    // still refer to them time to finish.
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
        // A missing or too small first buffer causes the whole pool to be rebuilt, so that its
        // entries stay equal in size.
        if (first.buffer == nullptr || first.buffer->GetSize() < pool.wantedSize)
        {
            m_Lock.WriteLock();
            for (Entry& entry : pool.entries)
            {
                if (entry.buffer != nullptr)
                {
                    // An entry that was not taken is still mapped from an earlier pass, so its
                    // write is ended here. For a taken one, that is left to whoever acquired it.
                    if (entry.write != nullptr && !entry.taken[slot])
                        device.EndBufferWrite(entry.buffer, 0);
                    m_DeletionQueue.push_back(entry.buffer);
                }
                entry.buffer = CreatePoolBuffer(device, index, pool.wantedSize);
                // The old pointer belongs to the replaced buffer. Clearing it makes Acquire pass
                // over the entry and makes the last loop map the new buffer in this same pass.
                entry.write = nullptr;
            }
            m_Lock.WriteUnlock();
        }
        if (pool.entries.size() < pool.wantedCount)
        {
            m_Lock.WriteLock();
            // New entries start without a write pointer and are mapped by the loop below.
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
            // When shutting down, open writes are ended and nothing is mapped again, so the
            // buffers can be deleted afterwards.
            if (m_ShuttingDown)
            {
                if (entry.write != nullptr && !entry.taken[slot])
                    device.EndBufferWrite(entry.buffer, 0);
                entry.write = nullptr;
            }
            else if (entry.taken[slot] || entry.write == nullptr)
            {
                // Taken and new entries get a fresh mapping, and the mark of this slot is cleared.
                // An entry nobody took keeps the mapping it has.
                entry.write = device.BeginBufferWrite(entry.buffer, 0, entry.buffer->GetSize());
                entry.taken[slot] = 0;
            }
        }
    }
    // Flips once per pass, while the acquisition slot flips once per event 0; the two stay in step
    // only as long as the events alternate.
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

// Takes no lock and ends no writes, so jobs and draws must be finished with the buffers. A queued
// buffer has already been replaced in its entry and is therefore not deleted twice. Afterwards the
// pools are empty and Create can start over.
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
    // The first device to ask becomes the one the pools serve, and its callback is registered
    // before anything else is checked. Requests from another device get the empty handle until
    // that role is free again.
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
    // Registered once, however often the pools are created, so that the shutdown does not run
    // twice.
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
            // Cleared so that the next device to ask can register its own callback and take over.
            s_PoolCallbackDevice = nullptr;
            if (s_GeometryPools != nullptr)
            {
                s_GeometryPools->Release(*device);
                ZORVA_DELETE(s_GeometryPools, kMemParticles);
                s_GeometryPools = nullptr;
            }
        }
        // The event of a departing device ends here even if it does not own the pools; Maintain
        // would otherwise treat it as an order to map buffers.
        return;
    }
    if (s_GeometryPools != nullptr)
        s_GeometryPools->Maintain(*device, event);
}

void ShutdownParticleGeometryBufferPools()
{
    GfxDevice* device = s_PoolCallbackDevice;
    // Forgotten first, so that a later acquisition registers its device anew.
    s_PoolCallbackDevice = nullptr;
    if (device != nullptr && s_GeometryPools != nullptr && s_GeometryPools->IsCreated())
    {
        // The order matters: the flag makes a maintenance that is still to run unmap instead of
        // map, removing the callback prevents further ones, and the fence waits for those already
        // recorded. Only then may Release delete the buffers.
        s_GeometryPools->MarkShuttingDown();
        device->RemoveDeviceCallback(&MaintainParticleGeometryBufferPools);
        // A maintenance already recorded for the render thread and the last draws from the buffers are done
        // before the buffers go.
        device->WaitOnCPUFence(device->InsertCPUFence());
        s_GeometryPools->Release(*device);
    }
    else if (device != nullptr)
        device->RemoveDeviceCallback(&MaintainParticleGeometryBufferPools);
    // Reached on each path, so a pool object that was never filled, or that has no device, is
    // freed as well.
    if (s_GeometryPools != nullptr)
        ZORVA_DELETE(s_GeometryPools, kMemParticles);
    s_GeometryPools = nullptr;
}
