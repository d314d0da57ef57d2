// Mesh particles: each particle draws a copy of one of its renderer's meshes, placed by its own matrices
// (rotation, size, mirror flip, emitter scale, alignment and pivot), its vertices tinted by the particle's
// colour and its texture coordinates optionally moved onto its sheet frame, and the mesh's triangles appended
// to the job's indices. The main thread decides beforehand which meshes a job uses and how many particles fit
// what the device can index.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Modules/ParticleSystem/ParticleSystemRenderer.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Shaders/ComputeBuffer.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ParticleGeometry
{
// Picks the particle's mesh slot: a stored index other than -1 wins, otherwise the slot follows
// from the random seed alone. The budget count, the instance count and both writers call this for
// the same particle and rely on getting the same answer. meshCount must be at least 1, as the
// clamp's upper end is meshCount - 1 and the draw is taken modulo meshCount.
int32_t GetParticleMeshIndex(uint32_t meshCount, const ParticleBuffer& particles, size_t p)
{
    // Out-of-range indices are clamped, not redrawn: with three meshes a stored 7 gives slot 2 and
    // a stored -5 gives slot 0.
    if (particles.hasMeshIndex && particles.meshIndex[p] != -1)
        return std::clamp<int32_t>(particles.meshIndex[p], 0, int32_t(meshCount) - 1);
    // The first draw of the generator MirrorDraws steps through, started from a different offset
    // so that the mesh choice does not repeat the first mirror draw.
    const uint32_t h = particles.randomSeed[p] - 1135456673u;
    // Three steps of x * 1812433253 + 1 folded into one: the factor is 1812433253 cubed modulo
    // 2^32, the addend its square plus itself plus 1. So a stands for the fourth state word, w in
    // MirrorDraws, and b for t.
    const uint32_t a = h * 1790253981u + 1900727103u;
    const uint32_t b = h ^ (h << 11);
    const uint32_t r = a ^ b ^ (b >> 8) ^ (a >> 19);
    return int32_t(r % meshCount);
}

namespace
{
// The values pick the row of kWriters in WriteMeshGeometry, so the order here and the order of the
// rows there must change together.
enum MeshBasisSource
{
    // Orientation taken from the basis in the matrix inputs, the same for the whole job.
    kMeshBasisShared,
    // Orientation worked out per particle from the direction between camera and particle.
    kMeshBasisFacing,
    // Orientation worked out per particle from its direction of travel.
    kMeshBasisVelocity,
};

// Unit vector along v, or the fallback when v is too short to have a usable direction (squared
// length up to 1e-30). A NaN length fails the comparison as well and yields the fallback.
inline Vector3f NormalizedOr(const Vector3f& v, const Vector3f& fallback)
{
    const float squared = SqrMagnitude(v);
    return squared > 1e-30f ? v * RsqrtRefined(squared) : fallback;
}

// The three mirror draws of a particle: the same in every frame and every job.
void MirrorDraws(uint32_t seed, float out[3])
{
    // The seed is spread over four state words by a linear recurrence, then three xorshift steps
    // give one draw for each axis. Nothing is stored, so the result depends on the seed alone and
    // a particle keeps its mirroring for as long as it keeps its seed.
    uint32_t x = seed - 296801343u;
    uint32_t y = x * 1812433253u + 1u;
    uint32_t z = y * 1812433253u + 1u;
    uint32_t w = z * 1812433253u + 1u;
    for (int k = 0; k < 3; ++k)
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        // The low 23 bits scaled to the range 0 to 1.
        out[k] = float(w & 0x7FFFFFu) * 1.1920930e-7f;
    }
}

// Builds the particle's world matrix as three axis vectors and a translation. Size and mirroring
// act first along the mesh's own axes, then the rotation, then the emitter scale, then the
// alignment basis. Source is a template argument so that the choice of basis costs nothing per
// particle.
template <MeshBasisSource Source>
void BuildMatrices(MeshParticleMatrices& out, const MeshMatrixInputs& in, const ParticleBuffer& b, size_t i)
{
    float draws[3];
    MirrorDraws(b.randomSeed[i], draws);
    // Sizes animated by modules live in currentSize; without that array the start size still
    // holds. Unless the buffer has 3D sizes, the x array serves for all three axes and the other
    // two are not read.
    const ParticleFloats* sizes = b.hasCurrentSize ? b.currentSize : b.startSize;
    Vector3f f(sizes[0][i], sizes[0][i], sizes[0][i]);
    if (b.has3DSize)
        f = Vector3f(sizes[0][i], sizes[1][i], sizes[2][i]);
    // A mirror chance per axis: a flip of 0 mirrors no particle, since no draw lies below 0, and
    // 0.25 mirrors about a quarter of them. The sign goes into the size, so it reaches the axis
    // vectors but not the normal axes.
    for (int k = 0; k < 3; ++k)
        if (in.flip[k] > draws[k])
            f[k] = -f[k];
    // An ended particle collapses onto its position.
    if (b.agePercent[i] >= 100.0f)
        f = Vector3f(0, 0, 0);
    // The position is needed in world space before the basis, because the facing source measures
    // its direction from the camera to it.
    const Vector3f P =
        in.simulationToWorld.MultiplyPoint3(Vector3f(b.position[0][i], b.position[1][i], b.position[2][i]));
    Vector3f right = in.basis[0], up = in.basis[1], forward = in.basis[2];
    if constexpr (Source == kMeshBasisFacing)
    {
        // A particle exactly at the camera has no direction and takes +z.
        forward = NormalizedOr(P - in.cameraPosition, Vector3f(0, 0, 1));
        // When the view's up vector is parallel to the facing direction the cross product
        // vanishes, and +x stands in for it.
        right = NormalizedOr(Cross(in.viewUp, forward), Vector3f(1, 0, 0));
        up = Cross(forward, right);
    }
    else if constexpr (Source == kMeshBasisVelocity)
    {
        const Vector3f v(b.velocity[0][i] + b.animatedVelocity[0][i], b.velocity[1][i] + b.animatedVelocity[1][i],
                         b.velocity[2][i] + b.animatedVelocity[2][i]);
        // The sum of simulated and animated velocity is turned into world space first, because the
        // basis is a world basis. A particle at rest faces +z; one moving straight up or down has
        // no cross product with the y axis and takes +x as its right.
        forward = NormalizedOr(in.simulationToWorld.MultiplyVector3(v), Vector3f(0, 0, 1));
        right = NormalizedOr(Cross(Vector3f(0, 1, 0), forward), Vector3f(1, 0, 0));
        up = Cross(forward, right);
    }
    // The rotation: three angles (z first, then x, then y) or one about the particle's axis, less the roll.
    float qx, qy, qz, qw;
    if (b.has3DRotation)
    {
        // The camera roll comes off the z angle only.
        float a[4] = {b.rotation[0][i], b.rotation[1][i], b.rotation[2][i] - in.roll, 0.0f};
        // The signs change after the roll was subtracted, so the roll's contribution is negated
        // too.
        if (in.negateAngles)
            for (int k = 0; k < 3; ++k)
                a[k] = -a[k];
        // Quaternions take half angles. The sine and cosine routine works on four values at once;
        // the fourth lane is filler.
        float halves[4] = {a[0] * 0.5f, a[1] * 0.5f, a[2] * 0.5f, 0.0f}, s[4], c[4];
        FastSinCos(halves, s, c);
        const float cx = c[0], sx = s[0], cy = c[1], sy = s[1], cz = c[2], sz = s[2];
        // The product of the three axis turns written out, z acting first and y last. With only z
        // at a quarter turn, cz and sz are 0.7071 and the result is (0, 0, 0.7071, 0.7071).
        qx = cy * cz * sx + sy * cx * sz;
        qy = sy * cx * cz - cy * sx * sz;
        qz = cy * cx * sz - sy * sx * cz;
        qw = cy * cx * cz + sy * sx * sz;
    }
    else
    {
        // Particles turn about z by default. When the buffer has axes, a zero axis falls back to
        // +y instead of z.
        Vector3f axis(0, 0, 1);
        if (b.hasAxisOfRotation)
            axis = NormalizedOr(Vector3f(b.axisOfRotation[0][i], b.axisOfRotation[1][i], b.axisOfRotation[2][i]),
                                Vector3f(0, 1, 0));
        // Both half angles, the particle's own and the roll's, share a single four-lane call.
        float halves[4] = {b.rotation[2][i] * 0.5f, -in.roll * 0.5f, 0.0f, 0.0f}, s[4], c[4];
        FastSinCos(halves, s, c);
        // (axis sin r/2, cos r/2) times the turn about z by -roll.
        const Quaternionf turn(axis.x * s[0], axis.y * s[0], axis.z * s[0], c[0]);
        // The roll turn is the right-hand factor, so it acts on the mesh before the turn about the
        // axis. With the default z axis the two simply add: a rotation of pi/2 and a roll of pi/6
        // turn the mesh by pi/3.
        const Quaternionf q = turn * Quaternionf(0.0f, 0.0f, s[1], c[1]);
        qx = q.x;
        qy = q.y;
        qz = q.z;
        qw = q.w;
    }
    // R[k] is where the rotation takes the k-th mesh axis, so these are the matrix's columns, not
    // its rows. For the quaternion (0, 0, 0.7071, 0.7071) R[0] comes out as (0, 1, 0): x turns
    // onto y.
    const Vector3f R[3] = {
        Vector3f(1 - 2 * qy * qy - 2 * qz * qz, 2 * qx * qy + 2 * qw * qz, 2 * qx * qz - 2 * qw * qy),
        Vector3f(2 * qx * qy - 2 * qw * qz, 1 - 2 * qx * qx - 2 * qz * qz, 2 * qy * qz + 2 * qw * qx),
        Vector3f(2 * qx * qz + 2 * qw * qy, 2 * qy * qz - 2 * qw * qx, 1 - 2 * qx * qx - 2 * qy * qy)};
    auto inBasis = [&](const Vector3f& v) { return right * v.x + up * v.y + forward * v.z; };
    // The normal axes carry rotation and basis but neither particle size nor emitter scale.
    // Normals, tangents and the velocity slot go through them, so an ended particle of size 0
    // still has usable normals.
    out.normalX = inBasis(R[0]);
    out.normalY = inBasis(R[1]);
    out.normalZ = inBasis(R[2]);
    // The emitter scale multiplies the already rotated axis, so it stretches along the basis
    // directions, while the size factor stretches along the mesh's own axis.
    out.axisX = inBasis(Scale(in.scale, R[0])) * f.x;
    out.axisY = inBasis(Scale(in.scale, R[1])) * f.y;
    out.axisZ = inBasis(Scale(in.scale, R[2])) * f.z;
    // The pivot offset is measured along the finished axes, so it turns, grows and mirrors with
    // the mesh. For an ended particle the axes are zero and the translation is P itself, which
    // collapses the copy's triangles to a point.
    out.translation = P + out.axisX * in.pivotOffset.x + out.axisY * in.pivotOffset.y + out.axisZ * in.pivotOffset.z;
}

// A mesh channel as the vertex copy reads it: floats or colour bytes from `data` every `stride` bytes; a
// missing channel reads its default with stride 0.
struct MeshChannel
{
    const uint8_t* data;
    uint32_t stride;
};

// Chooses between the mesh's channel and the fallback once per mesh copy, so that the vertex loop
// reads through one pointer and stride without testing. The fallback must be as large as the
// widest read and outlive the loop. A null fallback lets the caller recognise a missing channel by
// its null data.
MeshChannel ChannelOf(const VertexData& vertices, int channel, uint8_t format, uint8_t components, const void* fallback)
{
    // Only the formats the copy reads, with at least the components it reads.
    if (!vertices.HasChannel(channel) || vertices.GetChannel(channel).format != format ||
        vertices.GetChannel(channel).GetDimension() < components)
        return MeshChannel{static_cast<const uint8_t*>(fallback), 0};
    const VertexChannelPointer p = vertices.GetChannelPointer(channel);
    if (p.data == nullptr)
        return MeshChannel{static_cast<const uint8_t*>(fallback), 0};
    return MeshChannel{p.data, p.stride};
}

// The bytes are copied out because nothing here guarantees float alignment within the vertex data.
// Widening j before the multiplication keeps the offset from wrapping at 32 bits.
inline Vector3f Read3(const MeshChannel& c, uint32_t j)
{
    float v[3];
    std::memcpy(v, c.data + size_t(j) * c.stride, sizeof(v));
    return Vector3f(v[0], v[1], v[2]);
}

// The sheet frame's rectangle a texture coordinate maps onto: sprite frames (the last is its own next) or
// grid cells (the next after the last lies below the grid).
void SheetRectangle(const MeshVertexTarget& t, uint32_t index, float rect[4])
{
    if (t.spriteFrames != nullptr && t.spriteFrameCount > 0)
    {
        // Raised to at least 1 before the subtraction, so that a frame count of 0 gives frame 0
        // and does not wrap to a huge index.
        const uint32_t last = std::max(int32_t(t.frameCount), 1) - 1;
        // A frame takes eight floats, of which the first four are read here as two opposite
        // corners; the rectangle is stored as origin and extent. The index is clamped against both
        // the frame count and the array: with four frames, frame 4 reads entry 3 again.
        const float* e = t.spriteFrames + 8 * std::min({index, last, t.spriteFrameCount - 1});
        rect[0] = e[0];
        rect[1] = e[1];
        rect[2] = e[2] - e[0];
        rect[3] = e[3] - e[1];
        return;
    }
    // At least one tile each way, because both counts are divisors below.
    const int32_t tilesX = std::max(TilesXOf(t.flags), 1), tilesY = std::max(TilesYOf(t.flags), 1);
    // Frames run left to right and then downwards, while v grows upwards. On a 4 by 2 grid frame 5
    // is column 1, row 1 and gives origin (0.25, 0) and extent (0.25, 0.5). Frame 8, one past the
    // last, gives column 0, row 2 and v = -0.5.
    const int32_t column = int32_t(index % uint32_t(tilesX)), row = int32_t(index) / tilesX;
    rect[0] = float(column) / float(tilesX);
    rect[1] = (1.0f - 1.0f / float(tilesY)) - float(row) / float(tilesY);
    rect[2] = 1.0f / float(tilesX);
    rect[3] = 1.0f / float(tilesY);
}

// Appends one transformed copy of the mesh at out and moves out past it. A vertex is position,
// normal, tangent and colour as selected, then either the custom record or the UV sets.
// MeshVertexStride must describe the same bytes, and the caller must have room for the vertex
// count times that stride.
template <bool Normal, bool Tangent, bool Color>
void EmitVertices(const VertexData& vertices, const MeshVertexTarget& t, const MeshParticleMatrices& m, uint32_t color,
                  float sheetFrame, uint8_t*& out)
{
    static const float kZeros[4] = {0, 0, 0, 0};
    static const uint8_t kWhite[4] = {255, 255, 255, 255};
    const uint32_t n = vertices.GetVertexCount();
    const MeshChannel position = ChannelOf(vertices, kVertexChannelPosition, kVertexFormatFloat32, 3, kZeros);
    const MeshChannel normal = ChannelOf(vertices, kVertexChannelNormal, kVertexFormatFloat32, 3, kZeros);
    const MeshChannel tangent = ChannelOf(vertices, kVertexChannelTangent, kVertexFormatFloat32, 4, kZeros);
    const MeshChannel colors = ChannelOf(vertices, kVertexChannelColor, kVertexFormatUNorm8, 4, kWhite);
    // A texture-coordinate channel the mesh lacks repeats the nearest lower one it has. With custom streams
    // the k-th UV stream of the layout takes channel k.
    const ParticleVertexLayout* custom = t.custom;
    // A slot is a byte offset into the custom record; a negative value means that the layout has
    // no such stream.
    const int16_t uvSlots[4] = {
        custom != nullptr ? custom->uvSlot : int16_t(-1), custom != nullptr ? custom->uv2Slot : int16_t(-1),
        custom != nullptr ? custom->uv3Slot : int16_t(-1), custom != nullptr ? custom->uv4Slot : int16_t(-1)};
    // With custom streams the slots decide which of the four channels are written, so the layout's
    // number of UV sets plays no part.
    const uint32_t channels = custom != nullptr ? 4u : std::min<uint32_t>(t.uvSets, 4);
    // A custom target without a record writes the fixed channels alone; its UV and corner slots
    // are then left out as well.
    const uint32_t recordSize = custom != nullptr && t.record != nullptr ? custom->streamDataSize : 0u;
    MeshChannel uv[4];
    MeshChannel lower{reinterpret_cast<const uint8_t*>(kZeros), 0};
    for (uint32_t k = 0; k < channels; ++k)
    {
        // The null fallback marks a channel the mesh lacks. For a mesh with channels 0 and 2 only,
        // channel 1 reads channel 0 and channel 3 reads channel 2; a missing channel 0 reads
        // zeros.
        const MeshChannel own = ChannelOf(vertices, kVertexChannelTexCoord0 + int(k), kVertexFormatFloat32, 2, nullptr);
        uv[k] = own.data != nullptr ? own : lower;
        lower = uv[k];
    }
    // Sheet animation: channel 0 shows the particle's frame, the others the next one.
    const float F = t.frameCount * sheetFrame;
    // The comparison also sends negative and NaN values to frame 0, because converting those to an
    // unsigned integer is undefined.
    const uint32_t frame = F > 0.0f ? uint32_t(F) : 0u;
    float rects[2][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}};
    if (t.sheet)
    {
        SheetRectangle(t, frame, rects[0]);
        SheetRectangle(t, frame + 1, rects[1]);
    }
    // A local cursor; the caller's pointer moves once, after the last vertex.
    uint8_t* o = out;
    for (uint32_t j = 0; j < n; ++j)
    {
        const Vector3f p = Read3(position, j);
        // Equal to a matrix times point product. Positions leave here in world space, so the
        // copies of different particles can share one draw.
        const Vector3f world = m.axisX * p.x + m.axisY * p.y + m.axisZ * p.z + m.translation;
        std::memcpy(o, &world, 12);
        o += 12;
        if constexpr (Normal)
        {
            const Vector3f v = Read3(normal, j);
            const Vector3f turned = m.normalX * v.x + m.normalY * v.y + m.normalZ * v.z;
            std::memcpy(o, &turned, 12);
            o += 12;
        }
        if constexpr (Tangent)
        {
            float v[4];
            std::memcpy(v, tangent.data + size_t(j) * tangent.stride, sizeof(v));
            const Vector3f turned = m.normalX * v[0] + m.normalY * v[1] + m.normalZ * v[2];
            // The fourth component, the tangent's handedness sign, passes through untouched.
            const float w[4] = {turned.x, turned.y, turned.z, v[3]};
            std::memcpy(o, w, 16);
            o += 16;
        }
        if constexpr (Color)
        {
            const uint8_t* mc = colors.data + size_t(j) * colors.stride;
            uint32_t tinted = 0;
            // Multiplies byte by byte, with the mesh colour raised by 1 so that the shift by 8
            // divides exactly for white: 255 leaves the particle's byte unchanged, 0 gives 0, and
            // 200 tinted by 128 gives 200 * 129 >> 8 = 100.
            for (int c = 0; c < 4; ++c)
                tinted |= ((((color >> (8 * c)) & 0xFFu) * (uint32_t(mc[c]) + 1u)) >> 8) << (8 * c);
            std::memcpy(o, &tinted, 4);
            o += 4;
        }
        // The record goes behind the fixed channels; its per-vertex slots are filled in place.
        uint8_t* record = o;
        if (recordSize != 0)
        {
            // The same per-particle record goes to each vertex of the copy. This must precede the
            // slot writes below, which would otherwise be overwritten.
            std::memcpy(record, t.record, recordSize);
            o += recordSize;
        }
        for (uint32_t k = 0; k < channels; ++k)
        {
            if (custom != nullptr && (uvSlots[k] < 0 || recordSize == 0))
                continue;
            float value[2];
            std::memcpy(value, uv[k].data + size_t(j) * uv[k].stride, sizeof(value));
            // A bit per UV channel decides whether the sheet applies to it; channels whose bit is
            // clear keep the mesh's own coordinates.
            const bool animated = t.sheet && ((t.flags >> (kFlagUVChannelShift + k)) & 1u) != 0;
            if (animated)
            {
                const float* r = rects[k == 0 ? 0 : 1];
                value[0] = r[0] + r[2] * value[0];
                value[1] = r[1] + r[3] * value[1];
            }
            if (custom != nullptr)
            {
                // Goes into the record already placed, so the cursor does not move.
                std::memcpy(record + uvSlots[k], value, 8);
                continue;
            }
            std::memcpy(o, value, 8);
            o += 8;
            // In the fixed layout this pair sits directly behind the second UV set and follows
            // that channel's animation bit. With F = 2.5 it holds 0.5 and 2.5. MeshVertexStride
            // counts these 8 bytes from two sets upwards.
            if (k == 1)
            {
                // The blend towards the next frame and the frame itself.
                const float blend[2] = {animated ? F - float(frame) : 0.0f, animated ? F : 0.0f};
                std::memcpy(o, blend, 8);
                o += 8;
            }
        }
        // Mesh particles have no billboard corners, so this slot receives the vertex's number
        // within its mesh.
        if (recordSize != 0 && custom->cornerSlot >= 0)
        {
            const float index = float(j);
            std::memcpy(record + custom->cornerSlot, &index, 4);
        }
    }
    out = o;
}

// Where the writers take their alignment basis and roll from.
MeshMatrixInputs MatrixInputsOf(const GeometryJobData& job)
{
    const JobFrameData& frame = job.frame;
    const RendererSettings& settings = job.settings;
    MeshMatrixInputs in;
    const Vector3f size = settings.meshBoundsMax - settings.meshBoundsMin;
    // The pivot is given in units of the mesh's bounds, with z reversed: a pivot of 0.5 in y on a
    // mesh 2 units high shifts it by 1 along its y axis.
    in.pivotOffset = Vector3f(settings.pivot.x * size.x, settings.pivot.y * size.y, -settings.pivot.z * size.z);
    in.flip = settings.flip;
    in.simulationToWorld = frame.simulationToWorld;
    in.scale = frame.emitterScale;
    in.viewUp = frame.viewUp;
    in.cameraPosition = frame.cameraPosition;
    const ShapeModule& shape = job.modules->shape;
    in.negateAngles = shape.enabled && shape.alignToDirection;
    // Computed here but applied only by the view-based cases below; world, local and velocity
    // alignment keep a roll of 0.
    const float roll = settings.allowRoll ? 0.0f : ComputeCameraRoll(frame.cameraRotation);
    in.roll = 0.0f;
    // World axes are the starting value. World alignment uses them as they are; the facing and
    // velocity sources replace them per particle in BuildMatrices.
    in.basis[0] = Vector3f(1, 0, 0);
    in.basis[1] = Vector3f(0, 1, 0);
    in.basis[2] = Vector3f(0, 0, 1);
    const bool shadow = (frame.flags & kFlagShadowPass) != 0;
    switch (settings.renderAlignment)
    {
    case ParticleSystemRenderer::kAlignWorld:
        break;
    case ParticleSystemRenderer::kAlignLocal:
        // These matrix axes already contain the emitter's scale, so the separate scale is reset to
        // 1; otherwise it would be applied twice.
        if ((frame.flags & kFlagLocalScaledAxes) != 0)
        {
            in.basis[0] = frame.simulationToWorld.GetAxisX();
            in.basis[1] = frame.simulationToWorld.GetAxisY();
            in.basis[2] = frame.simulationToWorld.GetAxisZ();
            in.scale = Vector3f(1, 1, 1);
        }
        else
        {
            // The rotation's columns, by the same formula as R in BuildMatrices. The emitter scale
            // stays separate here.
            const Quaternionf& q = frame.systemRotation;
            in.basis[0] = Vector3f(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z,
                                   2 * q.x * q.z - 2 * q.w * q.y);
            in.basis[1] = Vector3f(2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z,
                                   2 * q.y * q.z + 2 * q.w * q.x);
            in.basis[2] = Vector3f(2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x,
                                   1 - 2 * q.x * q.x - 2 * q.y * q.y);
        }
        break;
    case ParticleSystemRenderer::kAlignVelocity:
        break;
    case ParticleSystemRenderer::kAlignFacing:
        // In a shadow pass facing alignment takes the view basis of the default case.
        // WriteMeshGeometry makes the matching choice by selecting the shared source, so the two
        // conditions must stay the same.
        if (!shadow)
        {
            in.roll = roll;
            break;
        }
        [[fallthrough]];
    default:
        in.basis[0] = frame.viewRight;
        in.basis[1] = frame.viewUp;
        // The mesh's z axis is set against viewForward.
        in.basis[2] = -frame.viewForward;
        in.roll = roll;
        break;
    }
    return in;
}

// A mesh particle's record with what the mesh writer knows of it: its velocity and speed turned into its
// mesh's frame (with the speed modifier), its centre after the pivot and its mesh slot.
// The instance records leave the speed modifier out of the velocity; copied vertices apply it.
void FillParticleSlots(const ParticleVertexLayout& layout, const ParticleBuffer& b, size_t i,
                       const MeshParticleMatrices& m, float meshSlot, const uint8_t* source, uint8_t* record,
                       bool speedModifier = true)
{
    // The whole record is copied first and the slots overwritten afterwards, so values this
    // function does not know survive from the stream writer. Both buffers must hold streamDataSize
    // bytes, and m must already be built for particle i.
    std::memcpy(record, source, layout.streamDataSize);
    Vector3f v(b.velocity[0][i] + b.animatedVelocity[0][i], b.velocity[1][i] + b.animatedVelocity[1][i],
               b.velocity[2][i] + b.animatedVelocity[2][i]);
    if (speedModifier && b.hasSpeedModifier)
        v *= b.speedModifier[i];
    const Vector3f turned = m.normalX * v.x + m.normalY * v.y + m.normalZ * v.z;
    if (layout.velocitySlot >= 0)
        std::memcpy(record + layout.velocitySlot, &turned, 12);
    if (layout.speedSlot >= 0)
    {
        // The speed is taken from the turned vector, so with a velocity slot present its length
        // and this value agree.
        const float speed = Magnitude(turned);
        std::memcpy(record + layout.speedSlot, &speed, 4);
    }
    if (layout.centerSlot >= 0)
        std::memcpy(record + layout.centerSlot, &m.translation, 12);
    if (layout.meshIndexSlot >= 0)
        std::memcpy(record + layout.meshIndexSlot, &meshSlot, 4);
}

// Writes one index in the output's width and steps past it. The narrowing cast loses nothing as
// long as the caller keeps 16-bit values within its vertex limit.
template <class Index> void StoreIndex(void*& out, uint32_t value)
{
    const Index v = Index(value);
    std::memcpy(out, &v, sizeof(v));
    out = static_cast<uint8_t*>(out) + sizeof(v);
}

// The instanced path: one record a particle, each mesh's records in one run in drawing order, within the
// instance counts the set-up made room for.
template <MeshBasisSource Source, bool SeveralMeshes>
void WriteMeshInstances(const GeometryJobData& job, const RenderScratch& scratch, uint8_t* out)
{
    const ParticleMeshData& mesh = job.mesh;
    const ParticleBuffer& particles = *job.particles;
    const ParticleVertexLayout& layout = job.settings.layout;
    const MeshMatrixInputs in = MatrixInputsOf(job);
    // The smaller of the two counts, so that neither the particle arrays nor what the job was set
    // up for is exceeded.
    const size_t count = std::min(particles.GetCount(), size_t(job.particleCount));
    const uint32_t stride = mesh.instanceStride;
    const bool custom = layout.custom;
    // The fixed instance record carries a colour word in any case, a custom one only when its
    // layout has colour.
    const bool colorWord = !custom || layout.hasColor;
    const size_t blockSize = custom ? layout.streamDataSize : 0;
    const bool sheet = (job.frame.flags & kFlagSheetUVs) != 0 && scratch.sheetFrames != nullptr;
    dynamic_array<uint8_t, 16> blocks(kMemTempAlloc);
    dynamic_array<uint8_t, 16> block(kMemTempAlloc);
    if (blockSize != 0)
    {
        // Room for whole groups of four particles: 5 particles take 8 records.
        blocks.resize_uninitialized(RoundUpToGroup(count) * blockSize);
        block.resize_uninitialized(blockSize);
        WriteParticleStreamData(layout, particles, count, sheet ? scratch.sheetFrames : nullptr,
                                job.frame.frameCount, job.frame.simulationToWorld, blocks.data());
    }
    uint32_t next[4] = {0, 0, 0, 0}, end[4] = {0, 0, 0, 0};
    for (uint32_t k = 0, total = 0; k < mesh.meshCount; ++k)
    {
        // Slot k owns the records from next[k] up to end[k]. Instance counts of 3, 0 and 2 give
        // runs starting at 0, 3 and 3 and ending at 3, 3 and 5.
        next[k] = total;
        total += mesh.entries[k].instanceCount;
        end[k] = total;
    }
    MeshParticleMatrices m;
    for (size_t d = 0; d < count; ++d)
    {
        // d is the place in drawing order and i the particle; the attribute, colour, frame and
        // stream arrays are all indexed by i.
        const size_t i = scratch.sortOrder != nullptr ? scratch.sortOrder[d].particleIndex : d;
        const uint32_t slot = SeveralMeshes ? uint32_t(GetParticleMeshIndex(mesh.meshCount, particles, i)) : 0u;
        // A full run skips just this particle and does not end the loop, since later particles may
        // belong to a mesh whose run still has room.
        if (next[slot] >= end[slot])
            continue;
        const uint32_t index = next[slot]++;
        BuildMatrices<Source>(m, in, particles, i);
        uint8_t* record = out + size_t(index) * stride;
        const Vector3f* axes[4] = {&m.axisX, &m.axisY, &m.axisZ, &m.translation};
        // The first 48 bytes are the three axis vectors and the translation, three floats each.
        for (int a = 0; a < 4; ++a)
            std::memcpy(record + 12 * a, axes[a], 12);
        size_t at = 48;
        if (colorWord)
        {
            std::memcpy(record + at, &scratch.colors[i], 4);
            at += 4;
        }
        if (!custom)
        {
            // In the fixed layout the frame number follows the colour at byte 52, so that record
            // takes 56 bytes.
            const float frame = sheet ? scratch.sheetFrames[i] * job.frame.frameCount : 0.0f;
            std::memcpy(record + at, &frame, 4);
        }
        else if (blockSize >= 4 && at + blockSize <= stride)
        {
            // Takes the particle's stream block by i, fills its per-particle slots in the scratch
            // block, and leaves the speed modifier out of the velocity.
            FillParticleSlots(layout, particles, i, m, float(slot), blocks.data() + i * blockSize, block.data(),
                              false);
            std::memcpy(record + at, block.data(), blockSize);
        }
    }
}

// The vertex path: each particle's mesh copy and its triangles offset to where the copy starts, until the
// device's index budget or the job's reserved counts run out.
template <MeshBasisSource Source, bool SeveralMeshes>
void WriteMeshParticles(const GeometryJobData& job, const RenderScratch& scratch, void* vertexOut, void* indexOut)
{
    // Instanced jobs come through the same writer table; vertexOut then receives instance records
    // and indexOut is not touched.
    if (job.mesh.instanced != 0)
    {
        WriteMeshInstances<Source, SeveralMeshes>(job, scratch, static_cast<uint8_t*>(vertexOut));
        return;
    }
    const ParticleMeshData& mesh = job.mesh;
    const ParticleBuffer& particles = *job.particles;
    const RendererSettings& settings = job.settings;
    const ParticleVertexLayout& layout = settings.layout;
    MeshVertexTarget target = MeshVertexTargetOf(layout);
    target.sheet = (job.frame.flags & kFlagSheetUVs) != 0 && scratch.sheetFrames != nullptr;
    target.flags = job.frame.flags;
    target.frameCount = job.frame.frameCount;
    // Null unless the module animates by sprites; SheetRectangle then falls back to the grid of
    // tiles.
    target.spriteFrames = job.modules->uv.mode == UVModule::kModeSprites ? job.spriteFrames : nullptr;
    target.spriteFrameCount = job.spriteFrameCount;
    const MeshMatrixInputs in = MatrixInputsOf(job);
    const size_t count = std::min(particles.GetCount(), size_t(job.particleCount));
    // Custom streams: one stream record a particle, and the one being drawn with its per-particle slots.
    const size_t recordSize = target.custom != nullptr ? layout.streamDataSize : 0;
    dynamic_array<uint8_t, 16> records(kMemTempAlloc);
    dynamic_array<uint8_t, 16> drawn(kMemTempAlloc);
    if (recordSize != 0)
    {
        records.resize_uninitialized(RoundUpToGroup(count) * recordSize);
        drawn.resize_uninitialized(recordSize);
        WriteParticleStreamData(layout, particles, count, target.sheet ? scratch.sheetFrames : nullptr,
                                job.frame.frameCount, job.frame.simulationToWorld, records.data());
        // The target keeps pointing at this one buffer, whose contents change per particle. It
        // must therefore not be resized from here on.
        target.record = drawn.data();
    }
    // Indices are 16 bits wide unless the format is 1. The budget test below stays under this
    // limit, so in the 16-bit case the value 0xFFFF itself is not written.
    const uint64_t limit = uint64_t(mesh.indexFormat == 1 ? 0xFFFFFFFFu : 0xFFFFu);
    const bool wide = mesh.indexFormat == 1;
    uint8_t* out = static_cast<uint8_t*>(vertexOut);
    void* indices = indexOut;
    // Kept in 64 bits so that the sums in the budget test cannot wrap.
    uint64_t vertexBase = 0, indexTotal = 0;
    MeshParticleMatrices m;
    for (size_t d = 0; d < count; ++d)
    {
        const size_t i = scratch.sortOrder != nullptr ? scratch.sortOrder[d].particleIndex : d;
        const uint32_t slot = SeveralMeshes ? uint32_t(GetParticleMeshIndex(mesh.meshCount, particles, i)) : 0u;
        const ParticleMeshEntry& entry = mesh.entries[slot];
        const uint32_t n = entry.data->GetVertexCount();
        // Tests the whole copy before writing any of it, so no mesh is drawn in part. With 16-bit
        // indices and 1000 vertices per mesh, 65 copies fit and the 66th would reach 66000. The
        // reserved counts were summed in buffer order, and sorted drawing may meet larger meshes
        // earlier, hence the separate tests against them.
        if (vertexBase + n >= limit || vertexBase + n > mesh.vertexCount ||
            indexTotal + entry.indexCount > mesh.indexCount)
            break;
        // Must run before FillParticleSlots, which reads the normal axes and the translation from
        // m.
        BuildMatrices<Source>(m, in, particles, i);
        if (recordSize != 0)
            FillParticleSlots(layout, particles, i, m, float(slot), records.data() + i * recordSize, drawn.data());
        EmitMeshVertices(*entry.data, target, m, scratch.colors[i], target.sheet ? scratch.sheetFrames[i] : 0.0f, out);
        if (indices != nullptr)
        {
            void* at = indices;
            // Whole triangles only: one or two indices left over at the end are not read.
            for (uint32_t t = 0; t + 2 < entry.indexCount; t += 3)
            {
                uint32_t source[3];
                for (uint32_t k = 0; k < 3; ++k)
                {
                    // Source and output widths are independent, so narrow source indices are
                    // widened here and narrowed again on storing if need be.
                    if (entry.indexFormat == 1)
                        std::memcpy(&source[k], entry.indexData + 4 * size_t(t + k), 4);
                    else
                    {
                        uint16_t narrow;
                        std::memcpy(&narrow, entry.indexData + 2 * size_t(t + k), 2);
                        source[k] = narrow;
                    }
                }
                // A stored mesh may index past its vertices: such a triangle collapses onto the copy's first
                // vertex rather than reach into another particle's copy or past the range.
                if (source[0] >= n || source[1] >= n || source[2] >= n)
                    source[0] = source[1] = source[2] = 0;
                for (uint32_t k = 0; k < 3; ++k)
                {
                    // Vertices are numbered across the whole job, so the copy's indices are
                    // shifted by the vertices written before it.
                    const uint32_t value = source[k] + uint32_t(vertexBase);
                    if (wide)
                        StoreIndex<uint32_t>(at, value);
                    else
                        StoreIndex<uint16_t>(at, value);
                }
            }
            // The range advances by the whole index count, written or not.
            indices = static_cast<uint8_t*>(indices) + size_t(entry.indexCount) * (wide ? 4 : 2);
        }
        // Counted even without an index buffer, so that both cases stop at the same particle.
        indexTotal += entry.indexCount;
        vertexBase += n;
    }
}
} // namespace

void BuildMeshParticleMatrices(MeshParticleMatrices& out, const MeshMatrixInputs& in, const ParticleBuffer& particles,
                               size_t i)
{
    // Uses the basis from the inputs, which the caller must have filled.
    BuildMatrices<kMeshBasisShared>(out, in, particles, i);
}

void BuildMeshParticleMatricesFacing(MeshParticleMatrices& out, const MeshMatrixInputs& in,
                                     const ParticleBuffer& particles, size_t i)
{
    // Ignores the inputs' basis; cameraPosition and viewUp must be set instead.
    BuildMatrices<kMeshBasisFacing>(out, in, particles, i);
}

void BuildMeshParticleMatricesVelocity(MeshParticleMatrices& out, const MeshMatrixInputs& in,
                                       const ParticleBuffer& particles, size_t i)
{
    // Ignores both basis and camera; the particle's velocity, turned into world space, gives the
    // orientation.
    BuildMatrices<kMeshBasisVelocity>(out, in, particles, i);
}

MeshVertexTarget MeshVertexTargetOf(const ParticleVertexLayout& layout)
{
    // Zeroing leaves the sheet off and the record and sprite pointers null, so the caller sets
    // those it needs.
    MeshVertexTarget target = {};
    target.normal = layout.hasNormal;
    target.tangent = layout.hasTangent;
    target.color = layout.hasColor;
    target.uvSets = std::min<uint32_t>(layout.uvSetCount, 4);
    // A pointer to the caller's layout, not a copy: the layout must outlive the target.
    target.custom = layout.custom ? &layout : nullptr;
    target.frameCount = 1.0f;
    return target;
}

uint32_t MeshVertexStride(const MeshVertexTarget& target)
{
    // The bytes of one vertex as EmitVertices writes them; the two must change together. Position,
    // normal, colour and two UV sets give 12 + 12 + 4 + 16 + 8 = 52, the last 8 being the frame
    // blend pair.
    if (target.custom != nullptr)
        return target.custom->stride;
    const uint32_t uvSets = std::min<uint32_t>(target.uvSets, 4);
    return 12 + (target.normal ? 12 : 0) + (target.tangent ? 16 : 0) + (target.color ? 4 : 0) + 8 * uvSets +
           (uvSets >= 2 ? 8 : 0);
}

void EmitMeshVertices(const SharedMeshData& mesh, const MeshVertexTarget& target, const MeshParticleMatrices& m,
                      uint32_t color, float sheetFrame, uint8_t*& out)
{
    typedef void (*Emit)(const VertexData&, const MeshVertexTarget&, const MeshParticleMatrices&, uint32_t, float,
                         uint8_t*&);
    // One loop for each of the eight combinations of normal, tangent and colour.
    static const Emit kEmit[8] = {&EmitVertices<false, false, false>, &EmitVertices<false, false, true>,
                                  &EmitVertices<false, true, false>,  &EmitVertices<false, true, true>,
                                  &EmitVertices<true, false, false>,  &EmitVertices<true, false, true>,
                                  &EmitVertices<true, true, false>,   &EmitVertices<true, true, true>};
    // The bit weights follow the table's order: normal is 4, tangent 2 and colour 1, so normal
    // with colour is entry 5, the instance with true, false, true.
    kEmit[(target.normal ? 4 : 0) | (target.tangent ? 2 : 0) | (target.color ? 1 : 0)](mesh.m_VertexData, target, m,
                                                                                       color, sheetFrame, out);
}

bool PrepareMeshParticleData(Mesh* const accepted[4], const dynamic_array<uint32_t>* strips,
                             const ParticleBuffer& particles, bool has32BitIndices, ParticleMeshData& out,
                             bool instanced)
{
    // Overwrites without releasing, so a structure still holding mesh references or owned indices
    // must go through ReleaseMeshParticleData first.
    std::memset(static_cast<void*>(&out), 0, sizeof(out));
    for (uint32_t k = 0; k < 4; ++k)
    {
        Mesh* mesh = accepted[k];
        // The first missing or empty mesh ends the list, so the used entries lie together from 0
        // and later meshes are not taken.
        if (mesh == nullptr || mesh->GetSharedMeshData().GetVertexCount() == 0)
            break;
        ParticleMeshEntry& entry = out.entries[k];
        entry.data = &mesh->GetSharedMeshData();
        // Keeps the vertex and index data alive while the job reads it; ReleaseMeshParticleData
        // gives the reference back.
        entry.data->AddRef();
        const dynamic_array<uint32_t>& strip = strips[k];
        // A non-empty strip list takes the place of the mesh's own indices. Its entries are 32
        // bits wide, so the entry gets format 1, which also makes the job's output 32-bit below.
        if (!strip.empty())
        {
            // The renderer may rebuild its strip lists while the job runs: the job reads a copy of its own.
            entry.ownedIndices =
                static_cast<uint32_t*>(ZORVA_MALLOC(kMemTempJobAlloc, strip.size() * sizeof(uint32_t)));
            std::memcpy(entry.ownedIndices, strip.data(), strip.size() * sizeof(uint32_t));
            entry.indexData = reinterpret_cast<const uint8_t*>(entry.ownedIndices);
            entry.indexCount = uint32_t(strip.size());
            entry.indexFormat = 1;
        }
        else
        {
            const SharedMeshData& data = *entry.data;
            // Points into the shared data without copying; the reference taken above keeps it
            // valid.
            entry.indexData = data.m_IndexBuffer.data();
            entry.indexFormat = data.m_IndexFormat == kMeshIndexFormat32 ? 1 : 0;
            entry.indexCount = uint32_t(data.m_IndexBuffer.size() / (entry.indexFormat == 1 ? 4 : 2));
        }
        out.meshCount = k + 1;
    }
    // Instances draw the meshes' own indices: no copies to budget.
    if (out.meshCount == 0 || instanced)
        return true;
    const size_t c = particles.GetCount();
    // One mesh with wide indices, or one whose copies for all particles would reach 65536
    // vertices, switches the whole job to 32 bits. With 24 vertices 2730 particles give 65520 and
    // stay narrow, while 2731 give 65544.
    for (uint32_t k = 0; k < out.meshCount; ++k)
        if (out.entries[k].indexFormat == 1 ||
            (has32BitIndices && uint64_t(out.entries[k].data->GetVertexCount()) * c >= 65536))
            out.indexFormat = 1;
    // Particles in buffer order, up to the first whose mesh would bring the vertices to the budget.
    const uint64_t limit = has32BitIndices ? 0xFFFFFFFFull : 0xFFFFull;
    uint64_t vertices = 0, indices = 0;
    size_t taken = 0;
    for (; taken < c; ++taken)
    {
        const uint32_t slot = out.meshCount == 1 ? 0u : uint32_t(GetParticleMeshIndex(out.meshCount, particles, taken));
        const ParticleMeshEntry& entry = out.entries[slot];
        // The same comparison with the limit as in WriteMeshParticles; the vertex that would reach
        // the limit is already too many.
        if (vertices + entry.data->GetVertexCount() >= limit)
            break;
        vertices += entry.data->GetVertexCount();
        indices += entry.indexCount;
    }
    // Warns when some particles fit and others do not; if not even the first fits, no warning is
    // given.
    if (taken < c && taken > 0)
    {
        // An estimate using the first mesh's vertex count. It is raised to one above the limit,
        // because with differing meshes the estimate could fall below the limit it is reported to
        // exceed.
        const uint64_t wanted = std::max<uint64_t>(uint64_t(c) * out.entries[0].data->GetVertexCount(), limit + 1);
        WarningString(Format("Mesh particle system has too many vertices - some particles will be ignored (%zu "
                             "exceeds limit of %d)",
                             size_t(wanted), int32_t(uint32_t(limit)))
                          .c_str());
    }
    out.vertexCount = uint32_t(std::min<uint64_t>(vertices, 0xFFFFFFFFu));
    out.indexCount = uint32_t(std::min<uint64_t>(indices, 0xFFFFFFFFu));
    // False when a 32-bit format is required but the device has no such indices. The entries keep
    // their references in that case too, so they still need releasing.
    return !(out.indexFormat == 1 && !has32BitIndices);
}

void PrepareInstancedMeshData(ParticleMeshData& mesh, const ParticleBuffer& particles,
                              const ParticleVertexLayout& layout, bool sheetEnabled, uint32_t frameFlags,
                              ComputeBuffer*& instanceBuffer)
{
    const size_t c = particles.GetCount();
    for (uint32_t k = 0; k < 4; ++k)
        mesh.entries[k].instanceCount = 0;
    // With one mesh the count is known at once; with several, each particle is assigned by the
    // same pick WriteMeshInstances makes, so its runs come out with the right lengths.
    if (mesh.meshCount == 1)
        mesh.entries[0].instanceCount = uint32_t(c);
    else if (mesh.meshCount > 1)
        for (size_t p = 0; p < c; ++p)
            ++mesh.entries[GetParticleMeshIndex(mesh.meshCount, particles, p)].instanceCount;
    uint32_t streamBytes = 0;
    const uint32_t size = InstanceRecordSize(layout.effective, streamBytes);
    // The buffer is kept from frame to frame and replaced only when it is too small or its record
    // size changed; a falling particle count does not shrink it. The caller's pointer is updated
    // in place.
    if (instanceBuffer == nullptr || instanceBuffer->GetCount() < c || instanceBuffer->GetStride() != size)
    {
        if (instanceBuffer != nullptr)
        {
            // The render thread may still read the old buffer.
            if (HasGfxDevice())
            {
                GfxDevice& device = GetGfxDevice();
                // Blocks until the device has passed a fence inserted now, so deletion must come
                // after it.
                device.WaitOnCPUFence(device.InsertCPUFence());
            }
            ZORVA_DELETE(instanceBuffer, kMemParticles);
        }
        instanceBuffer = ZORVA_NEW(ComputeBuffer, kMemParticles)(c, size, 0, 0);
    }
    mesh.instanced = 1;
    mesh.instanceStride = uint32_t(instanceBuffer->GetStride());
    // Decided by the first mesh alone, for all the meshes of the system.
    mesh.useMeshColors =
        mesh.meshCount > 0 && mesh.entries[0].data->m_VertexData.HasChannel(kVertexChannelColor) ? 1 : 0;
    const float tilesX = float(std::max(TilesXOf(frameFlags), 1));
    const float tilesY = float(std::max(TilesYOf(frameFlags), 1));
    if (sheetEnabled && (frameFlags & kFlagSheetUVs) != 0)
    {
        // The instanced layout's UV sets are the mesh's own.
        const bool firstChannel = ((frameFlags >> kFlagUVChannelShift) & 1u) != 0 && mesh.meshCount > 0 &&
                                  mesh.entries[0].data->m_VertexData.HasChannel(kVertexChannelTexCoord0);
        // An on/off factor for the first UV channel, the tiles in a row, and the width and height
        // of a tile. A 4 by 2 sheet gives (1, 4, 0.25, 0.5).
        const float shift[4] = {firstChannel ? 1.0f : 0.0f, tilesX, 1.0f / tilesX, 1.0f / tilesY};
        std::memcpy(mesh.uvShift, shift, sizeof(shift));
    }
    else
    {
        // No sheet: the factor is off and the whole texture counts as a single tile.
        const float shift[4] = {0.0f, 1.0f, 1.0f, 1.0f};
        std::memcpy(mesh.uvShift, shift, sizeof(shift));
    }
}

void ReleaseMeshParticleData(ParticleMeshData& mesh)
{
    // Goes through all four entries, not just meshCount of them, and resets each, so a second call
    // finds nothing left to free. The job reading this data must have finished.
    for (uint32_t k = 0; k < 4; ++k)
    {
        ParticleMeshEntry& entry = mesh.entries[k];
        if (entry.ownedIndices != nullptr)
            ZORVA_FREE(kMemTempJobAlloc, entry.ownedIndices);
        if (entry.data != nullptr)
            entry.data->Release();
        entry = ParticleMeshEntry{};
    }
    mesh.meshCount = 0;
}

bool WriteMeshGeometry(const GeometryJobData& job, const RenderScratch& scratch, void* vertexOut, void* indexOut)
{
    // Rows follow MeshBasisSource. The second column looks up a mesh per particle; the first
    // assumes slot 0.
    typedef void (*Writer)(const GeometryJobData&, const RenderScratch&, void*, void*);
    static const Writer kWriters[3][2] = {
        {&WriteMeshParticles<kMeshBasisShared, false>, &WriteMeshParticles<kMeshBasisShared, true>},
        {&WriteMeshParticles<kMeshBasisFacing, false>, &WriteMeshParticles<kMeshBasisFacing, true>},
        {&WriteMeshParticles<kMeshBasisVelocity, false>, &WriteMeshParticles<kMeshBasisVelocity, true>},
    };
    // False means that nothing was written; true means that the writer ran, even if the budget
    // left some particles out.
    if (job.mesh.meshCount == 0 || vertexOut == nullptr)
        return false;
    const int32_t alignment = job.settings.renderAlignment;
    const bool shadow = (job.frame.flags & kFlagShadowPass) != 0;
    // The shared source covers the remaining alignments, including facing in a shadow pass, for
    // which MatrixInputsOf supplies the view's axes.
    MeshBasisSource source = kMeshBasisShared;
    if (alignment == ParticleSystemRenderer::kAlignVelocity)
        source = kMeshBasisVelocity;
    else if (alignment == ParticleSystemRenderer::kAlignFacing && !shadow)
        source = kMeshBasisFacing;
    kWriters[source][job.mesh.meshCount > 1 ? 1 : 0](job, scratch, vertexOut, indexOut);
    return true;
}
} // namespace ParticleGeometry
