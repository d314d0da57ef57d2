// The trail writer of the particle geometry job: camera-facing strips behind each particle through the points
// it left behind, or ribbons joining the living particles oldest first. Every trail of a renderer goes into
// one triangle strip; two extra vertices at each end make the joins between trails degenerate. The line
// builder lays each trail out in view space (segment lengths, extrusion directions and mitred joins); the
// writer places two vertices a point, widened, coloured and textured along the trail.

#include "Modules/ParticleSystem/Modules/ParticleSystemKernels.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystem.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob.h"
#include "Modules/ParticleSystem/ParticleSystemModuleSet.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/LineBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ParticleGeometry
{
namespace
{
// Each salt turns the one seed of a particle into a separate random fraction, so width, lifetime
// colour and trail colour vary independently. The fractions depend on nothing but seed and salt,
// so a particle keeps its look from frame to frame.
constexpr uint32_t kWidthSalt = uint32_t(-19123109);
constexpr uint32_t kLifetimeColorSalt = 1494990940u;
constexpr uint32_t kTrailColorSalt = 1827843104u;

// What one particle gives every point of its trail.
struct TrailParticle
{
    // Particle size times emitter factor, before the width curve along the trail is applied.
    float width;
    // Handed to the width curve at every point, so the whole trail follows one pick between the
    // curve's limits.
    float widthRandom;
    // Packed particle colour already multiplied by the colour over lifetime; the colour along the
    // trail is multiplied in point by point.
    uint32_t color;
    float colorRandom;
};

// A trail's working memory: its points (simulation or world space) and the line builder's arrays.
struct TrailWorkspace
{
    // Point 0 is the particle itself in particle mode and the oldest particle of the run in ribbon
    // mode.
    dynamic_array<Vector3f> points{kMemTempAlloc};
    dynamic_array<uint8_t, 16> lineMemory{kMemTempAlloc};
    // Views into lineMemory, so they go stale when that array is resized and have to be mapped
    // again.
    LineWorkingArrays line;

    // Sizes everything once for the longest trail, so the writers index the arrays without growing
    // them. The line builder is given room for at least two points even when the capacity is
    // smaller.
    void Reserve(size_t capacity)
    {
        points.resize_uninitialized(capacity);
        lineMemory.resize_uninitialized(LineBuilder::GetWorkingSize(std::max<size_t>(capacity, 2)));
        line = LineBuilder::MapWorkingArrays(lineMemory.data(), std::max<size_t>(capacity, 2));
    }
};

// Writes into the reserved range and never past it; what is left when the writer is done stays zero.
struct TrailOutput
{
    uint8_t* cursor;
    uint8_t* end;
    uint32_t stride;

    // Compares in bytes. A writer asks once for a whole trail, because WriteVertex itself does not
    // look at the end.
    bool Fits(size_t vertices) const { return size_t(end - cursor) >= vertices * stride; }
    // Clears at most what is left of the range, so a count that is too large stops at the end
    // instead of running past it.
    void Zeros(size_t vertices)
    {
        const size_t bytes = std::min(vertices * stride, size_t(end - cursor));
        std::memset(cursor, 0, bytes);
        cursor += bytes;
    }
};

// Reduces a particle's size to one number for the trail width. Separate axes give their geometric
// mean: a billboard of 1 by 4 counts as 2, and a mesh of 1, 2 and 4 also as 2.
float SizeOf(const ParticleBuffer& buffer, size_t i, bool meshMode)
{
    const ParticleFloats* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    if (!buffer.has3DSize)
        return sizes[0][i];
    if (meshMode)
        return std::cbrt(sizes[0][i] * sizes[1][i] * sizes[2][i]);
    return std::sqrt(sizes[0][i] * sizes[1][i]);
}

// Works out once per particle what does not change along a trail. Colours are indexed like the
// buffer, so the array must have been filled for the same particles.
TrailParticle TrailValuesOf(const TrailJobData& job, const uint32_t* colors, size_t i, float emitterFactor)
{
    const ParticleBuffer& buffer = *job.particles;
    const TrailModule& trail = job.modules->trail;
    const uint32_t seed = buffer.randomSeed[i];
    TrailParticle values;
    values.width = (trail.sizeAffectsWidth ? SizeOf(buffer, i, job.meshMode) : 1.0f) * emitterFactor;
    values.widthRandom = ParticleRandomFactor(seed, kWidthSalt);
    const uint32_t base = trail.inheritParticleColor ? colors[i] : 0xFFFFFFFFu;
    // Percent becomes a fraction, held to 0..1 because particles past 100 percent can still have a
    // trail to draw.
    const float age = std::min(std::max(buffer.agePercent[i] * 0.01f, 0.0f), 1.0f);
    values.color = MultiplyPackedTruncated(
        base, trail.colorOverLifetime.EvaluatePacked(age, ParticleRandomFactor(seed, kLifetimeColorSalt)));
    values.colorRandom = ParticleRandomFactor(seed, kTrailColorSalt);
    return values;
}

// View space back to the world.
inline Vector3f ToWorld(const TrailJobData& job, float x, float y, float z)
{
    return job.cameraPosition + job.viewRight * x + job.viewUp * y + job.viewForward * z;
}

// Appends one vertex given in view space and moves the cursor by one stride. The caller must have
// checked the room and chosen the stride that matches lit. The vertex is built locally and copied
// as bytes, so the output needs no particular alignment.
void WriteVertex(const TrailJobData& job, bool lit, TrailOutput& out, float x, float y, float z, uint32_t color,
                 float u, float v, const Vector2f& direction)
{
    const Vector3f position = ToWorld(job, x, y, z);
    ColorRGBA32 packed;
    std::memcpy(&packed, &color, sizeof(packed));
    if (lit)
    {
        LineVertexLit vertex;
        vertex.position = position;
        vertex.normal = job.viewForward;
        // The tangent is the extrusion direction turned by a right angle in the view plane: a
        // direction of (0, 1) gives the view's right, which runs along the strip.
        const Vector3f tangent = job.viewRight * direction.y - job.viewUp * direction.x;
        vertex.tangent = Vector4f(tangent.x, tangent.y, tangent.z, 1.0f);
        vertex.color = packed;
        vertex.u = u;
        vertex.v = v;
        std::memcpy(out.cursor, &vertex, sizeof(vertex));
    }
    else
    {
        const LineVertex vertex = {position, packed, u, v};
        std::memcpy(out.cursor, &vertex, sizeof(vertex));
    }
    out.cursor += out.stride;
}

// The 2n + 2 vertices of one laid-out trail of n points; `values` gives each point's particle.
template <class ValuesOf>
void WriteTrailPoints(const TrailJobData& job, const LineWorkingArrays& line, int32_t n, TrailOutput& out,
                      ValuesOf&& valuesOf)
{
    // Needs n of at least 2, since n - 1 is a divisor below. Both end points write three vertices
    // and inner points two, which makes 3 + 3 + 2(n - 2) = 2n + 2. The number is even, so every
    // trail starts on the same winding of the shared strip.
    const TrailModule& trail = job.modules->trail;
    const bool lit = trail.generateLightingData;
    // The summed segments; a trail of one repeated point has none, and its u and t stay 0.
    float total = 0.0f;
    for (int32_t i = 0; i < n; ++i)
        total += line.segmentLengths[i];
    const float inverseTotal = total > 0.0f ? 1.0f / total : 0.0f;
    const float inverseLast = 1.0f / float(n - 1);
    float travelled = 0.0f;
    for (int32_t i = 0; i < n; ++i)
    {
        // Added before use, so entry i counts as the length leading up to point i.
        travelled += line.segmentLengths[i];
        float u, t;
        // u is the texture coordinate, t the position at which the curves are read. With segment
        // lengths 0, 1 and 3, mode 0 gives u = 0, 0.25, 1, mode 1 gives 0, 1, 4, mode 2 gives 0,
        // 0.5, 1 and the default 0, 1, 2. In the modes where u leaves 0..1, t is computed
        // separately.
        switch (trail.textureMode)
        {
        case 0:
            u = t = travelled * inverseTotal;
            break;
        case 1:
            u = travelled;
            t = travelled * inverseTotal;
            break;
        case 2:
            u = t = float(i) * inverseLast;
            break;
        default:
            u = float(i);
            t = float(i) * inverseLast;
            break;
        }
        t = std::min(std::max(t, 0.0f), 1.0f);
        const TrailParticle& values = valuesOf(i);
        const uint32_t color =
            MultiplyPackedTruncated(trail.colorOverTrail.EvaluatePacked(t, values.colorRandom), values.color);
        const float width = values.width * trail.widthOverTrail.Evaluate(t, values.widthRandom);
        const float half = width * 0.5f;
        const Vector4f& p = line.positions[i];
        // The depth shift grows with the full width at this point, so wide parts of a trail move
        // further along the view direction than narrow ones.
        const float z = p.z + job.shadowBias * width;
        // Taken from the next point's entry; the last point has none after it and uses its own. It
        // feeds the tangent of lit vertices, not the position.
        const Vector2f direction = line.perpendiculars[std::min(i + 1, n - 1)];
        if (i == 0 || i == n - 1)
        {
            // The end points take their own extrusion; the doubled vertex joins the strip to the next trail.
            const Vector2f offset = line.perpendiculars[i] * half;
            // The first point repeats its first vertex and the last point its second, so the
            // repeated pairs lie at the outer ends of the trail. Triangles spanning two trails
            // then contain a pair of equal vertices and have no area.
            const bool first = i == 0;
            WriteVertex(job, lit, out, p.x + offset.x, p.y + offset.y, z, color, u, 1.0f, direction);
            if (first)
                WriteVertex(job, lit, out, p.x + offset.x, p.y + offset.y, z, color, u, 1.0f, direction);
            WriteVertex(job, lit, out, p.x - offset.x, p.y - offset.y, z, color, u, 0.0f, direction);
            if (!first)
                WriteVertex(job, lit, out, p.x - offset.x, p.y - offset.y, z, color, u, 0.0f, direction);
            continue;
        }
        // Joins exist for inner points, so entry 0 belongs to point 1.
        const Vector2f join = line.miters[i - 1] * half;
        WriteVertex(job, lit, out, p.x - join.x, p.y - join.y, z, color, u, 1.0f, direction);
        WriteVertex(job, lit, out, p.x + join.x, p.y + join.y, z, color, u, 0.0f, direction);
    }
}

// Sorts the particles by age, deals them out over the ribbons and writes each run as one trail.
// Running out of room ends the whole pass, and the caller clears the rest.
void WriteRibbons(const TrailJobData& job, const uint32_t* colors, float emitterFactor, TrailWorkspace& work,
                  TrailOutput& out)
{
    const ParticleBuffer& buffer = *job.particles;
    const TrailModule& trail = job.modules->trail;
    const InitialModule& main = job.modules->initial;
    const size_t count = buffer.GetCount();
    const bool split = trail.splitSubEmitterRibbons && buffer.hasRibbonGroup;
    // Oldest first, the ribbons of one parent together.
    struct Entry
    {
        uint64_t key;
        uint32_t particle;
    };
    dynamic_array<Entry> order(kMemTempAlloc);
    order.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i)
    {
        // Percent divided by inverse lifetime is age in time times 100, comparable between
        // particles of different lifetimes: 50 / 0.5 and 25 / 0.25 both give 100, one time unit.
        // The bits of non-negative floats sort like unsigned integers, so the age can be the low
        // half of an integer key.
        const float age = buffer.agePercent[i] / buffer.invStartLifetime[i];
        uint32_t bits;
        std::memcpy(&bits, &age, sizeof(bits));
        const uint64_t group = split ? uint64_t(buffer.ribbonGroup[i]) : 0u;
        order[i] = Entry{group << 32 | bits, uint32_t(i)};
    }
    // Descending keys put the oldest first within a group. Equal ages fall back to the particle
    // index, which keeps the order of particles born together from depending on the sort.
    std::sort(order.begin(), order.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key > b.key : a.particle < b.particle; });
    float widest = 1.0f;
    if (trail.sizeAffectsWidth)
    {
        widest = main.startSize.ValueRange().second;
        if (main.size3D)
        {
            const float y = main.startSizeY.ValueRange().second;
            widest = job.meshMode ? std::cbrt(widest * y * main.startSizeZ.ValueRange().second) : std::sqrt(widest * y);
        }
    }
    // The builder gets one width for the whole line, taken from the upper end of the start size.
    // The widths actually drawn come from each point's particle in WriteTrailPoints.
    const float builderWidth = widest * emitterFactor * trail.widthOverTrail.scalar;
    const size_t ribbons = size_t(std::max(trail.ribbonCount, 1));
    const bool attach = trail.attachRibbonsToTransform;
    dynamic_array<TrailParticle> values(kMemTempAlloc);
    // One more than the particles, for the attached point at the end of a run.
    values.resize_uninitialized(count + 1);
    for (size_t r = 0; r < ribbons; ++r)
    {
        // Ribbon r starts at sorted entry r and steps by the ribbon count: seven particles on
        // three ribbons give entries 0, 3, 6, then 1, 4, then 2, 5. A ribbon numbered past the
        // last particle writes nothing.
        size_t next = r;
        while (next < count)
        {
            // One run: every ribbons-th particle from here, up to a change of parent when ribbons split.
            int32_t n = 0;
            const uint32_t group = uint32_t(order[next].key >> 32);
            // The first particle always matches its own group, so a run has at least one point and
            // the outer loop advances. On a change of group, next stays on the first entry of the
            // new one, where the following run begins.
            for (; next < count && (!split || uint32_t(order[next].key >> 32) == group); next += ribbons)
            {
                const uint32_t p = order[next].particle;
                work.points[n] = Vector3f(buffer.position[0][p], buffer.position[1][p], buffer.position[2][p]);
                values[n++] = TrailValuesOf(job, colors, p, emitterFactor);
            }
            if (attach)
            {
                work.points[n] = job.attachPoint;
                // The attached point has no particle of its own and borrows the values of the
                // youngest one in the run.
                values[n] = values[n - 1];
                ++n;
            }
            if (!out.Fits(size_t(2 * n + 2)))
                return;
            if (n < 2)
            {
                // A single point makes no line, but its four vertices stay accounted for. As zeros
                // they coincide, and the doubled vertices of the neighbouring trails keep the
                // triangles in between without area.
                out.Zeros(size_t(2 * n + 2));
                continue;
            }
            // The copy shares the workspace's memory and takes this run's length, so its contents
            // last until the next line is prepared.
            LineWorkingArrays line = work.line;
            line.entries = size_t(n);
            LineBuilder::PrepareLine(line, job.intoView, work.points.data(), n, false, builderWidth, true);
            WriteTrailPoints(job, line, n, out, [&values](int32_t i) -> const TrailParticle& { return values[i]; });
        }
    }
}

// Draws each particle's ring of stored points, with the particle itself as the first point. One
// set of particle values serves the whole trail.
void WriteParticleModeTrails(const TrailJobData& job, const uint32_t* colors, float emitterFactor, TrailWorkspace& work,
                             TrailOutput& out)
{
    const ParticleBuffer& buffer = *job.particles;
    const TrailModule& trail = job.modules->trail;
    const ParticleTrails& rings = buffer.trails;
    // Particles beyond the slots of the rings have no history to read.
    const size_t count = std::min(buffer.GetCount(), rings.particleCapacity);
    const dynamic_array<float, 16>* sizes = buffer.hasCurrentSize ? buffer.currentSize : buffer.startSize;
    for (size_t i = 0; i < count; ++i)
    {
        const size_t k = size_t(rings.count[i]);
        if (k == 0)
            continue;
        const int32_t n = int32_t(k + 1);
        if (!out.Fits(size_t(2 * n + 2)))
            return;
        // The particle, then its points from the newest back to the oldest.
        float times[2] = {0.0f, 0.0f};
        const Vector4f* ring = rings.points.data() + i * rings.pointCapacity;
        for (size_t j = 0; j < k; ++j)
        {
            const Vector4f& point = ring[(rings.start[i] + j) % rings.pointCapacity];
            // The ring is read from oldest to newest and stored backwards: with k = 3 the oldest
            // lands in points[3] and the newest in points[1], leaving points[0] for the particle.
            // The first two time stamps read belong to the two oldest points.
            work.points[k - j] = Vector3f(point.x, point.y, point.z);
            if (j < 2)
                times[j] = point.w;
        }
        Vector3f head(buffer.position[0][i], buffer.position[1][i], buffer.position[2][i]);
        // World trails store world points, so the particle must be brought into the same space.
        // Past 100 percent its newest stored point stands in, and the trail no longer follows the
        // particle.
        if (job.worldTrails)
            head = buffer.agePercent[i] > 100.0f ? work.points[1] : job.simulationToWorld.MultiplyPoint3(head);
        work.points[0] = head;
        if (n >= 3)
        {
            // The oldest point slides towards the next, so the trail ends where its lifetime does.
            const float life = trail.GetTrailLifetime(buffer, i, sizes);
            // With clock 10, lifetime 2 and stamps 7.5 and 8.5, f = (8 - 7.5) / 1 = 0.5 and the
            // oldest point moves halfway. Equal stamps divide by zero: positive infinity is cut to
            // 1, while a NaN fails the comparison below and gives 0.
            const float f = (trail.trailClock - life - times[0]) / (times[1] - times[0]);
            const float along = f > 0.0f ? std::min(f, 1.0f) : 0.0f;
            work.points[k] = work.points[k] + (work.points[k - 1] - work.points[k]) * along;
        }
        const TrailParticle values = TrailValuesOf(job, colors, i, emitterFactor);
        LineWorkingArrays line = work.line;
        line.entries = size_t(n);
        LineBuilder::PrepareLine(line, job.intoView, work.points.data(), n, false, values.width, true);
        WriteTrailPoints(job, line, n, out, [&values](int32_t) -> const TrailParticle& { return values; });
    }
}
} // namespace

// Gives the number of strip vertices to reserve. Particle trails use the count kept in the buffer;
// ribbons are worked out from the particle count. Results are capped at the 32-bit maximum instead
// of wrapping.
uint32_t CountTrailVertices(const TrailModule& trail, const ParticleBuffer& buffer)
{
    if (!trail.enabled)
        return 0;
    if (trail.mode != TrailModule::kRibbons)
        return buffer.hasTrails ? uint32_t(std::min<uint64_t>(buffer.trailVertexCount, 0xFFFFFFFFu)) : 0u;
    const uint64_t c = buffer.GetCount();
    // With fewer particles than ribbons, just as many ribbons as particles get a point; an empty
    // buffer yields 0.
    const uint64_t r = std::min<uint64_t>(uint64_t(std::max(trail.ribbonCount, 1)), c);
    // Summing 2n + 2 over the ribbons: seven particles on three ribbons need 6 + 14 = 20, matching
    // runs of 3, 2 and 2 with 8 + 6 + 6. An attached point adds two vertices per ribbon.
    uint64_t vertices = 2 * r + 2 * c;
    if (trail.attachRibbonsToTransform)
        vertices += 2 * r;
    if (trail.splitSubEmitterRibbons)
        vertices *= 2;
    return uint32_t(std::min<uint64_t>(vertices, 0xFFFFFFFFu));
}

// Fills the reserved range with trails and clears the remainder, so all vertexCount vertices are
// defined even with no particles. A null output is left alone.
void WriteParticleTrails(const TrailJobData& job, void* vertexOut, uint32_t vertexCount)
{
    const TrailModule& trail = job.modules->trail;
    const ParticleBuffer& buffer = *job.particles;
    TrailOutput out;
    out.stride = trail.generateLightingData ? uint32_t(sizeof(LineVertexLit)) : uint32_t(sizeof(LineVertex));
    out.cursor = static_cast<uint8_t*>(vertexOut);
    out.end = out.cursor + size_t(vertexCount) * out.stride;
    const size_t count = buffer.GetCount();
    if (count > 0 && vertexOut != nullptr)
    {
        dynamic_array<uint32_t, 16> colors(kMemTempAlloc);
        // Rounded up to a whole group, so that kernels working by groups have room behind the last
        // particle.
        colors.resize_uninitialized(RoundUpToGroup(count));
        ParticleSystem::UpdateModulesRenderTime(*job.modules, buffer, colors.data(), nullptr, false, 0);
        const Vector3f& s = job.emitterScale;
        // One width factor from the three scale axes, by volume: (1, 2, 4) gives 2. The absolute
        // value keeps a mirrored emitter from producing negative widths, and a zero axis makes the
        // width 0.
        const float emitterFactor = std::cbrt(std::fabs(s.x * s.y * s.z));
        TrailWorkspace work;
        const bool ribbons = trail.mode == TrailModule::kRibbons;
        // The longest possible trail: all particles in one ribbon plus the attached point, or a
        // full ring plus the particle itself.
        work.Reserve(ribbons ? count + 1 : size_t(buffer.trails.pointCapacity) + 1);
        if (ribbons)
            WriteRibbons(job, colors.data(), emitterFactor, work, out);
        else if (buffer.hasTrails)
            WriteParticleModeTrails(job, colors.data(), emitterFactor, work, out);
    }
    // Whatever the trails left of the range draws nothing.
    if (out.cursor != nullptr)
        out.Zeros(size_t(out.end - out.cursor) / out.stride);
}
} // namespace ParticleGeometry
