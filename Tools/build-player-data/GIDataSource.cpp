/*
 * Bakes a described scene into global-illumination data files held in memory, fills the mapping
 * that refers to them, and writes them to disk as a separate step. BakeScene checks the input,
 * places one sample point per surface texel for all systems, and then works out form factors, sky
 * views and probe gathers between those points. All points must exist before the first file is
 * written, because a point's sky view counts every system, and the systems' guids must exist
 * before the probe sets. A system's or probe set's files share one hash of their contents as their
 * name. The rest makes damaged copies of baked files and a small two-system scene to bake.
 */
#include "Tools/build-player-data/GIDataSource.h"

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/GI/GIDataObjects.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace gi_data_source
{
namespace
{
constexpr float kPi = 3.14159265f;
// Form factors and solid angles below this are not worth a pair.
constexpr float kSmallestWeight = 1e-6f;
// The platform id the blocks carry: this build's own.
constexpr uint16_t kBlockPlatform = 5;

// Appends to a vector it refers to but does not own. Values are copied as they lie in memory, so a
// type passed here must be trivially copyable, and its member order, padding and byte order become
// the file's layout.
struct Bytes
{
    std::vector<uint8_t>& out;

    template <class T> void Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        out.insert(out.end(), bytes, bytes + sizeof(T));
    }
    void PutBytes(const void* data, size_t size)
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    }
    template <class T> void PutArray(const std::vector<T>& values)
    {
        PutBytes(values.data(), values.size() * sizeof(T));
    }
};

// A kit data block: type, platform, length, payload.
void PutBlock(Bytes& out, uint16_t type, const std::vector<uint8_t>& payload)
{
    out.Put(type);
    out.Put(kBlockPlatform);
    // The length counts the payload alone, without the 8 bytes of type, platform and length, so an
    // empty block still takes 8 bytes.
    out.Put(int32_t(payload.size()));
    out.PutArray(payload);
}

// The payload form of most blocks: a header with the number of records, then the records without
// gaps.
template <class T> std::vector<uint8_t> CountedPayload(const std::vector<T>& records)
{
    std::vector<uint8_t> payload;
    Bytes out{payload};
    out.Put(Enlighten::PayloadHeader{uint32_t(records.size()), 0});
    out.PutArray(records);
    return payload;
}

// MakeDamagedFiles overwrites the magic at offset 0 and the version at offset 4, so this order is
// part of its contract.
void PutEnvelope(Bytes& out, uint32_t version)
{
    out.Put(GI_DATA_MAGIC);
    out.Put(version);
}

// Derived from the path and name and not from the contents, so a system keeps its guid when its
// surfaces change. Systems and probe sets of one scene share this name space and need distinct
// names to get distinct guids.
Geo::GeoGuid GuidOf(const std::string& scenePath, const std::string& name)
{
    Hash128 hash;
    const std::string text = scenePath + "/" + name;
    SpookyHash128(text.data(), text.size(), hash);
    return Geo::GeoGuid{hash.GetHalf(0), hash.GetHalf(1)};
}

// One sample of a surface: the centre of one texel, standing for that texel's share of the area.
// The texel coordinates count within the system's own output, not within the atlas.
struct BakedPoint
{
    Vector3f position;
    Vector3f normal;
    float area;
    int32_t texelX;
    int32_t texelY;
    uint32_t material;
    // Index of the surface in the scene's list of all surfaces.
    size_t surface;
};

// What the visibility test needs of a surface, with a unit normal. BakeScene lists the surfaces of
// all systems in order, and BakedPoint::surface indexes that list.
struct SceneSurface
{
    Vector3f origin;
    Vector3f edgeU;
    Vector3f edgeV;
    Vector3f normal;
};

// Whether the open segment from a to b passes through the surface.
bool Blocks(const SceneSurface& surface, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const float facing = Dot(surface.normal, d);
    // A segment parallel to the plane counts as unblocked; dividing by its near-zero slope would
    // give a meaningless t.
    if (std::fabs(facing) < 1e-8f)
        return false;
    // Where the segment meets the plane, as a fraction of its length: from y = 1 to y = -1 through
    // a floor at y = 0 with its normal up, t = (0 - 1) / -2 = 0.5.
    const float t = Dot(surface.normal, surface.origin - a) / facing;
    // The margin at both ends keeps a surface that merely touches an end point, as adjoining walls
    // do, from blocking it.
    if (t <= 1e-4f || t >= 1.0f - 1e-4f)
        return false;
    const Vector3f q = a + d * t - surface.origin;
    // q = s * edgeU + r * edgeV, through the edges' Gram matrix.
    const float uu = Dot(surface.edgeU, surface.edgeU), uv = Dot(surface.edgeU, surface.edgeV);
    const float vv = Dot(surface.edgeV, surface.edgeV);
    const float qu = Dot(q, surface.edgeU), qv = Dot(q, surface.edgeV);
    // Zero when the edges are parallel, since the two equations then have no single solution.
    const float det = uu * vv - uv * uv;
    if (std::fabs(det) < 1e-12f)
        return false;
    // Cramer's rule, so the edges need not be at right angles. With edges (4, 0, 0) and (0, 0, -2)
    // and q = (1, 0, -1): uu = 16, vv = 4, uv = 0, qu = 4, qv = 2, which gives s = 16 / 64 = 0.25
    // and r = 32 / 64 = 0.5, a hit.
    const float s = (qu * vv - qv * uv) / det, r = (qv * uu - qu * uv) / det;
    return s >= 0.0f && s <= 1.0f && r >= 0.0f && r <= 1.0f;
}

// The surfaces the two ends lie on are skipped: a flat surface cannot hide its own points, and
// rounding could otherwise make it do so. An end that lies on no surface passes an index outside
// the list.
bool IsVisible(const std::vector<SceneSurface>& surfaces, const Vector3f& a, size_t surfaceA, const Vector3f& b,
               size_t surfaceB)
{
    for (size_t i = 0; i < surfaces.size(); ++i)
        if (i != surfaceA && i != surfaceB && Blocks(surfaces[i], a, b))
            return false;
    return true;
}

// The form factor from a small source patch to a receiving point (a disc approximation that stays finite as the
// two come close).
float FormFactor(const BakedPoint& receiver, const BakedPoint& source)
{
    const Vector3f d = source.position - receiver.position;
    const float r2 = SqrMagnitude(d);
    // Also the case of a point paired with itself, so no point lights itself.
    if (r2 <= 0.0f)
        return 0.0f;
    const float r = std::sqrt(r2);
    // d runs from the receiver to the source, so the source faces the receiver when its normal
    // points against d; hence the minus sign. Surfaces are one-sided: a point behind either of
    // them gives 0.
    const float cosReceiver = Dot(receiver.normal, d) / r, cosSource = -Dot(source.normal, d) / r;
    if (cosReceiver <= 0.0f || cosSource <= 0.0f)
        return 0.0f;
    // The area added below the line keeps the result at or under 1 as the distance shrinks. Two
    // patches face to face at distance 1, the source with area 0.25, give 0.25 / (3.1416 + 0.25) =
    // 0.074.
    return cosReceiver * cosSource * source.area / (kPi * r2 + source.area);
}

// Like FormFactor, but a viewer has no normal, so just the source's facing counts and the result
// is in steradians.
float SolidAngle(const Vector3f& viewer, const BakedPoint& source)
{
    const Vector3f d = source.position - viewer;
    const float r2 = SqrMagnitude(d);
    if (r2 <= 0.0f)
        return 0.0f;
    const float cosSource = -Dot(source.normal, d) / std::sqrt(r2);
    if (cosSource <= 0.0f)
        return 0.0f;
    // The added term bounds the angle by pi at close range. Area 0.25 seen face on from distance 1
    // gives 0.25 / (1 + 0.0796) = 0.232.
    return cosSource * source.area / (r2 + source.area / kPi);
}

bool IsFiniteVector(const Vector3f& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// BakeScene runs this on every system before any work, and the steps after it index the output
// map, the materials and the atlases without checking again.
bool CheckSystem(const Scene& scene, const System& system, std::string& error)
{
    if (system.outputWidth < 1 || system.outputHeight < 1 || system.outputWidth > kMaxOutputSize ||
        system.outputHeight > kMaxOutputSize)
        return (error = "system " + system.name + ": output size outside 1 to 1024"), false;
    if (system.materials.empty())
        return (error = "system " + system.name + ": no material"), false;
    if (system.atlas < 0 || size_t(system.atlas) >= scene.atlases.size())
        return (error = "system " + system.name + ": no such atlas"), false;
    const int32_t atlasSize = scene.atlases[size_t(system.atlas)];
    if (system.atlasOffsetX < 0 || system.atlasOffsetY < 0 || system.atlasOffsetX + system.outputWidth > atlasSize ||
        system.atlasOffsetY + system.outputHeight > atlasSize)
        return (error = "system " + system.name + ": outside its atlas"), false;
    int64_t points = 0;
    for (const Surface& surface : system.surfaces)
    {
        // Summed in 64 bits, so a huge offset cannot wrap around and pass. PlacePoints writes the
        // output map at these coordinates.
        if (surface.texelsU < 1 || surface.texelsV < 1 || surface.outputX < 0 || surface.outputY < 0 ||
            int64_t(surface.outputX) + surface.texelsU > system.outputWidth ||
            int64_t(surface.outputY) + surface.texelsV > system.outputHeight)
            return (error = "system " + system.name + ": a surface lies outside the output"), false;
        if (surface.material >= system.materials.size())
            return (error = "system " + system.name + ": a surface has no such material"), false;
        // The cross product is zero for parallel or zero edges, which would leave the surface
        // without a normal or an area to share out.
        const Vector3f normal = Cross(surface.edgeU, surface.edgeV);
        if (!IsFiniteVector(surface.origin) || !IsFiniteVector(normal) || SqrMagnitude(normal) <= 0.0f)
            return (error = "system " + system.name + ": a surface has no area"), false;
        // Counts the points and not the covered texels: overlapping surfaces count in full,
        // because each of their texels becomes a point.
        points += int64_t(surface.texelsU) * surface.texelsV;
    }
    if (points > kMaxSystemPoints)
        return (error = "system " + system.name + ": more than 4096 points"), false;
    return true;
}

// A system's points and its output map, which is stored row by row, outputWidth times outputHeight
// entries, with an index into the points or -1 where no surface lies.
struct BakedSystem
{
    std::vector<BakedPoint> points;
    // Per texel of the output, the point it shows.
    std::vector<int32_t> outputMap;
};

// Makes the points in surface order, each surface row by row. The first surface's index is the
// number of surfaces in the systems before this one, which turns local surface numbers into
// scene-wide ones.
BakedSystem PlacePoints(const System& system, size_t firstSurface)
{
    BakedSystem baked;
    baked.outputMap.assign(size_t(system.outputWidth) * size_t(system.outputHeight), -1);
    for (size_t s = 0; s < system.surfaces.size(); ++s)
    {
        const Surface& surface = system.surfaces[s];
        const Vector3f cross = Cross(surface.edgeU, surface.edgeV);
        const Vector3f normal = Normalize(cross);
        // The cross product's length is the parallelogram's area, split evenly among its texels:
        // edges 4 and 2 long with 8 x 4 texels give 8 / 32 = 0.25 each.
        const float area = Magnitude(cross) / float(surface.texelsU * surface.texelsV);
        for (int32_t v = 0; v < surface.texelsV; ++v)
            for (int32_t u = 0; u < surface.texelsU; ++u)
            {
                BakedPoint point;
                // The half texel puts the point at the texel's centre: on an edge 4 long with 8
                // texels the first lies 0.25 from the origin. It also keeps points off the
                // surface's borders, where neighbouring surfaces meet.
                point.position = surface.origin + surface.edgeU * ((float(u) + 0.5f) / float(surface.texelsU)) +
                                 surface.edgeV * ((float(v) + 0.5f) / float(surface.texelsV));
                point.normal = normal;
                point.area = area;
                point.texelX = surface.outputX + u;
                point.texelY = surface.outputY + v;
                point.material = surface.material;
                point.surface = firstSurface + s;
                // Where two surfaces share a texel the later one shows.
                baked.outputMap[size_t(point.texelY) * size_t(system.outputWidth) + size_t(point.texelX)] =
                    int32_t(baked.points.size());
                // Added after the map entry, which used the size before the push as this point's
                // index. A point whose texel is later taken by another surface stays in the list
                // and still exchanges light.
                baked.points.push_back(point);
            }
    }
    return baked;
}

// Indexed by Kind: the six kinds of a system's files are the values 0 to 5, which BakeScene relies
// on when it loops over them.
struct SystemFiles
{
    std::vector<uint8_t> bytes[6];
};

// Makes the six files of one system. The baked system must be the very element of the list of all
// systems and not a copy, because its address tells its own points from those of the others.
SystemFiles WriteSystemFiles(const System& system, const Geo::GeoGuid& guid, const BakedSystem& baked,
                             const std::vector<BakedSystem>& all, const std::vector<SceneSurface>& surfaces)
{
    SystemFiles files;
    const std::vector<BakedPoint>& points = baked.points;

    // "iws": the points and their output texels.
    {
        // Two parallel lists: entry i of both describes point i, the number that the pairs, the
        // sky view and the output map use as well.
        std::vector<Enlighten::SamplePoint> samples;
        std::vector<Enlighten::ProjectedPoint> texels;
        for (const BakedPoint& point : points)
        {
            samples.push_back(Enlighten::SamplePoint{{point.position.x, point.position.y, point.position.z},
                                                     {point.normal.x, point.normal.y, point.normal.z}});
            texels.push_back(Enlighten::ProjectedPoint{point.texelX, point.texelY});
        }
        Bytes out{files.bytes[kKindInputWorkspace]};
        PutEnvelope(out, kInputWorkspaceVersion);
        out.Put(guid);
        PutBlock(out, Enlighten::kBlockTypeSamplePoints, CountedPayload(samples));
        PutBlock(out, Enlighten::kBlockTypeProjectedPoints, CountedPayload(texels));
        // The empty blocks still get their headers, which keeps the number and order of blocks
        // fixed.
        PutBlock(out, Enlighten::kBlockTypeOpaque, {});
        PutBlock(out, Enlighten::kBlockTypeOpaque, {});
    }

    // "vis": the form factors between the system's points; the sky view counts every surface of the scene.
    std::vector<Enlighten::VisibilityPair> pairs;
    std::vector<float> sky(points.size(), 1.0f);
    // Compares each point with every point of the scene, and each pair that weighs enough with
    // every surface, so the time grows with the square of the number of points.
    for (size_t i = 0; i < points.size(); ++i)
    {
        float total = 0.0f;
        // Where this receiver's pairs begin, so that the scaling below leaves those of earlier
        // receivers alone.
        const size_t firstPair = pairs.size();
        for (const BakedSystem& other : all)
            for (size_t j = 0; j < other.points.size(); ++j)
            {
                const BakedPoint& source = other.points[j];
                float factor = FormFactor(points[i], source);
                // The cheap weight test comes first and spares most of the walks over the
                // surfaces. Dropped sources count as open sky.
                if (factor < kSmallestWeight ||
                    !IsVisible(surfaces, points[i].position, points[i].surface, source.position, source.surface))
                    continue;
                // Points of other systems add to the total, since they cover sky, but get no pair:
                // a pair's two indices both refer to this system's points.
                total += factor;
                if (&other == &baked)
                    pairs.push_back(Enlighten::VisibilityPair{uint32_t(i), uint32_t(j), factor});
            }
        // A discretised hemisphere can add up past the whole: scale it back.
        if (total > 1.0f)
        {
            // With a total of 1.25 a pair of 0.5 becomes 0.4 and the sky view 0. The total
            // includes other systems, so the kept pairs can add up to less than 1.
            for (size_t p = firstPair; p < pairs.size(); ++p)
                pairs[p].weight /= total;
            total = 1.0f;
        }
        // The share of the hemisphere that no surface covers: a total of 0.3 leaves 0.7.
        sky[i] = std::clamp(1.0f - total, 0.0f, 1.0f);
    }
    {
        std::vector<uint8_t> blob;
        Bytes blobOut{blob};
        // Header and pairs together, without the length written in front of the blob. The sizeof
        // does not evaluate its operand, so an empty list of pairs is no problem.
        const uint32_t size = uint32_t(sizeof(Enlighten::VisibilityHeader) + pairs.size() * sizeof(pairs[0]));
        blobOut.Put(Enlighten::VisibilityHeader{Enlighten::kVisibilityMagic, size, uint32_t(points.size()),
                                                uint32_t(pairs.size())});
        blobOut.PutArray(pairs);
        // This file has no magic or version in front; it starts with the blob's length.
        Bytes out{files.bytes[kKindVisibility]};
        out.Put(int32_t(blob.size()));
        out.PutArray(blob);
    }

    // "rsc": output size and map, the points' sky view.
    {
        Enlighten::RadSystemMetaData meta;
        meta.m_SystemId = guid;
        meta.m_OutputWidth = system.outputWidth;
        meta.m_OutputHeight = system.outputHeight;
        meta.m_PointCount = int32_t(points.size());
        Bytes out{files.bytes[kKindSystemCore]};
        PutEnvelope(out, kRadSystemCoreVersion);
        out.Put(meta);
        // Written with its -1 entries, so a reader can tell texels without a point.
        PutBlock(out, Enlighten::kBlockTypeOutputMap, CountedPayload(baked.outputMap));
        PutBlock(out, Enlighten::kBlockTypeOpaque, {});
        PutBlock(out, Enlighten::kBlockTypeEnvironmentVisibility, CountedPayload(sky));
        PutBlock(out, Enlighten::kBlockTypeOpaque, {});
    }

    // "rgb": each surface's texels in a colour of its own (red, green, blue, then the surface's number).
    {
        // Starts at 0, which stays as transparent black where no surface lies.
        std::vector<uint32_t> texels(baked.outputMap.size(), 0);
        for (size_t t = 0; t < texels.size(); ++t)
            if (baked.outputMap[t] >= 0)
            {
                const uint32_t surface = uint32_t(points[size_t(baked.outputMap[t])].surface) + 1;
                Hash128 colour;
                SpookyHash128Value(surface, colour);
                // The low three bytes come from the hash of the surface's number and the top byte
                // is the number itself, modulo 256: surface 3 gets 3, surface 257 gets 1. The
                // numbers run through the whole scene, so systems do not repeat each other's.
                texels[t] = (colour.GetWord(0) & 0x00FFFFFFu) | (surface & 0xFF) << 24;
            }
        Bytes out{files.bytes[kKindRGBXTexture]};
        // The body is the width, the height, two zero words and four bytes per texel: 16 + 256 =
        // 272 bytes for an 8 x 8 output.
        const uint32_t bodyLength = uint32_t(16 + texels.size() * 4);
        out.Put(Geo::kChunkForm);
        // What follows this length field: the type id (4), the whole version chunk (12), the body
        // chunk's id and length (8) and the body. An 8 x 8 output gives 296, so the file has 304
        // bytes.
        out.Put(uint32_t(4 + 12 + 8 + bodyLength));
        out.Put(Geo::kChunkRgbxTexture);
        out.Put(Geo::kChunkVersion);
        out.Put(uint32_t(4));
        out.Put(Geo::kRgbxTextureVersion);
        out.Put(Geo::kChunkBody);
        out.Put(bodyLength);
        out.Put(system.outputWidth);
        out.Put(system.outputHeight);
        out.Put(uint32_t(0));
        out.Put(uint32_t(0));
        out.PutArray(texels);
    }

    // "ecm": per output texel its surface's chart (surface number + 1), 0 where nothing is drawn.
    {
        std::vector<int32_t> charts(baked.outputMap.size(), 0);
        for (size_t t = 0; t < charts.size(); ++t)
            if (baked.outputMap[t] >= 0)
                charts[t] = int32_t(points[size_t(baked.outputMap[t])].surface) + 1;
        // No magic or version here either: the width at offset 0, the height at offset 4, then the
        // charts row by row.
        Bytes out{files.bytes[kKindChartMask]};
        out.Put(system.outputWidth);
        out.Put(system.outputHeight);
        out.PutArray(charts);
    }

    // "caw": each point's material and the materials' identifiers.
    {
        // One entry per point in point order, each an index into the guids below; CheckSystem has
        // made sure that they are in range.
        std::vector<uint32_t> materials;
        for (const BakedPoint& point : points)
            materials.push_back(point.material);
        std::vector<Geo::GeoGuid> guids;
        for (const Hash128& material : system.materials)
            guids.push_back(Geo::GeoGuid{material.GetHalf(0), material.GetHalf(1)});
        Bytes out{files.bytes[kKindMaterialData]};
        PutEnvelope(out, kClusterAlbedoWorkspaceMaterialDataVersion);
        out.Put(guid);
        PutBlock(out, Enlighten::kBlockTypeClusterMaterials, CountedPayload(materials));
        PutBlock(out, Enlighten::kBlockTypeMaterialGuids, CountedPayload(guids));
    }
    return files;
}

// Makes the two files of one probe set. The guids and the baked systems must be in the same order,
// because a gather pair names its system by index and the file resolves that index through the
// guid list. Both output vectors are appended to, so they must come in empty.
void WriteProbeSetFiles(const ProbeSet& probes, const Geo::GeoGuid& guid, const std::vector<Geo::GeoGuid>& systemGuids,
                        const std::vector<BakedSystem>& systems, const std::vector<SceneSurface>& surfaces,
                        std::vector<uint8_t>& core, std::vector<uint8_t>& positions)
{
    std::vector<Enlighten::ProbeGatherPair> pairs;
    std::vector<float> sky;
    for (size_t p = 0; p < probes.positions.size(); ++p)
    {
        float total = 0.0f;
        for (size_t s = 0; s < systems.size(); ++s)
            for (size_t j = 0; j < systems[s].points.size(); ++j)
            {
                const BakedPoint& source = systems[s].points[j];
                const float weight = SolidAngle(probes.positions[p], source);
                // A probe lies on no surface: size_t(-1) matches no index, so only the source's
                // own surface is left out of the test.
                if (weight < kSmallestWeight ||
                    !IsVisible(surfaces, probes.positions[p], size_t(-1), source.position, source.surface))
                    continue;
                total += weight;
                // The weight is the plain solid angle, neither scaled nor divided by the whole
                // sphere.
                pairs.push_back(Enlighten::ProbeGatherPair{uint32_t(p), uint32_t(s), uint32_t(j), weight});
            }
        // A probe looks in all directions, so the whole is 4 pi: surfaces that cover 6.283
        // steradians leave a sky view of 0.5.
        sky.push_back(std::clamp(1.0f - total / (4.0f * kPi), 0.0f, 1.0f));
    }
    std::vector<uint8_t> gather;
    Bytes gatherOut{gather};
    gatherOut.Put(Enlighten::ProbeGatherHeader{uint32_t(probes.positions.size()), uint32_t(systemGuids.size()),
                                               uint32_t(pairs.size()), 0});
    gatherOut.PutArray(systemGuids);
    gatherOut.PutArray(pairs);

    Enlighten::RadProbeSetMetaData meta;
    meta.m_ProbeSetId = guid;
    meta.m_ProbeCount = int32_t(probes.positions.size());
    Bytes out{core};
    PutEnvelope(out, kRadProbeSetCoreVersion);
    out.Put(meta);
    // Passed as it is and not through CountedPayload, because the gather data begins with a header
    // that holds its counts.
    PutBlock(out, Enlighten::kBlockTypeProbeGather, gather);
    PutBlock(out, Enlighten::kBlockTypeOpaque, {});
    PutBlock(out, Enlighten::kBlockTypeProbeEnvironment, CountedPayload(sky));
    PutBlock(out, Enlighten::kBlockTypeOpaque, {});
    PutBlock(out, Enlighten::kBlockTypeOpaque, {});

    Bytes positionsOut{positions};
    // The count, then 16 bytes per probe whose fourth number is 1: four probes make 68 bytes.
    positionsOut.Put(uint32_t(probes.positions.size()));
    for (const Vector3f& position : probes.positions)
    {
        const float record[4] = {position.x, position.y, position.z, 1.0f};
        positionsOut.Put(record);
    }
}

// Passes one hash through the files in turn, so their order matters and a change in any of them
// changes the result.
Hash128 HashFiles(const std::vector<uint8_t>* files, size_t count)
{
    Hash128 hash;
    for (size_t i = 0; i < count; ++i)
        SpookyHash128(files[i].data(), files[i].size(), hash);
    return hash;
}

// The files of one system or probe set share their hash, so only the extension keeps their paths
// apart.
std::string RelativePath(const Hash128& hash, Kind kind)
{
    return GetHashFileRelativePath(hash, GetKindExtension(kind)).c_str();
}
} // namespace

const char* GetKindExtension(Kind kind)
{
    // Indexed by Kind, so the order must follow the enum. The strings are built once, on the first
    // call, and live until the program ends, which keeps the returned pointers valid.
    static const std::string extensions[kKindCount] = {std::string("iws.") + Enlighten::GetEnlightenPlatformName(-1),
                                                       "vis",
                                                       std::string("rsc.") + Enlighten::GetEnlightenPlatformName(-1),
                                                       "rgb",
                                                       "ecm",
                                                       "caw",
                                                       std::string("rpc.") + Enlighten::GetEnlightenPlatformName(-1),
                                                       "pos"};
    return extensions[kind].c_str();
}

// Every check that can fail comes before the mapping is touched: on false the data is empty and
// the mapping is as it was.
bool BakeScene(const Scene& scene, SceneData& data, EnlightenSceneMapping& mapping, std::string& error)
{
    data = SceneData();
    for (int32_t size : scene.atlases)
        if (size < 1 || size > 4096)
            return (error = "an atlas size outside 1 to 4096"), false;
    for (const System& system : scene.systems)
        if (!CheckSystem(scene, system, error))
            return false;
    // A position that is not finite would spread through every distance and weight of its probe.
    for (const ProbeSet& probes : scene.probeSets)
        for (const Vector3f& position : probes.positions)
            if (!IsFiniteVector(position))
                return (error = "probe set " + probes.name + ": a position is not finite"), false;

    std::vector<SceneSurface> surfaces;
    std::vector<BakedSystem> baked;
    for (const System& system : scene.systems)
    {
        // The list's size is read before this system's surfaces are added, so it is the index of
        // its first one: with two surfaces per system the first starts at 0 and the second at 2.
        baked.push_back(PlacePoints(system, surfaces.size()));
        for (const Surface& surface : system.surfaces)
            surfaces.push_back(SceneSurface{surface.origin, surface.edgeU, surface.edgeV,
                                            Normalize(Cross(surface.edgeU, surface.edgeV))});
    }

    data.folder = GetGIDataFolderForScenePath(core::string(scene.scenePath.c_str())).c_str();
    // The mapping is refilled from nothing; its terrain chunks stay empty.
    mapping.GetSystems().clear();
    mapping.GetSystemAtlases().clear();
    mapping.GetProbesets().clear();
    mapping.GetRenderers().clear();
    mapping.GetTerrainChunks().clear();
    for (size_t s = 0; s < scene.systems.size(); ++s)
    {
        const System& system = scene.systems[s];
        const Geo::GeoGuid guid = GuidOf(scene.scenePath, system.name);
        // Gets the element of the list itself, as the comparison by address in WriteSystemFiles
        // needs.
        SystemFiles files = WriteSystemFiles(system, guid, baked[s], baked, surfaces);
        // Taken over all six files before the loop below moves their bytes away.
        const Hash128 hash = HashFiles(files.bytes, 6);
        data.systemHashes.push_back(hash);
        data.systemGuids.push_back(guid);
        for (int kind = 0; kind < 6; ++kind)
            data.files.push_back(File{Kind(kind), RelativePath(hash, Kind(kind)), std::move(files.bytes[kind])});

        EnlightenSystemInformation info;
        // Read before this system's renderers are added, so index and size mark its range in the
        // mapping's list: after a system with three renderers the next one starts at 3.
        info.rendererIndex = uint32_t(mapping.GetRenderers().size());
        info.rendererSize = uint32_t(system.renderers.size());
        info.atlasIndex = system.atlas;
        info.atlasOffsetX = system.atlasOffsetX;
        info.atlasOffsetY = system.atlasOffsetY;
        // The bytes now live in the data's list, where the six files just added begin with the
        // input workspace. Its own hash therefore changes only with the points and the guid, not
        // with the visibility or the materials.
        info.inputSystemHash = HashFiles(&data.files[data.files.size() - 6].bytes, 1);
        info.radiositySystemHash = hash;
        mapping.GetSystems().push_back(info);
        // Copied by value, since the scene is const and the system's index still has to be filled
        // in.
        for (EnlightenRendererInformation renderer : system.renderers)
        {
            renderer.systemId = int32_t(s);
            mapping.GetRenderers().push_back(renderer);
        }
    }
    for (size_t a = 0; a < scene.atlases.size(); ++a)
    {
        EnlightenSystemAtlasInformation atlas;
        atlas.atlasSize = scene.atlases[a];
        // Stays -1 for an atlas that no system uses.
        atlas.firstSystemId = -1;
        SpookyHash128Value(atlas.atlasSize, atlas.atlasHash);
        for (size_t s = 0; s < scene.systems.size(); ++s)
            if (scene.systems[s].atlas == int32_t(a))
            {
                if (atlas.firstSystemId < 0)
                    atlas.firstSystemId = int32_t(s);
                // The atlas's hash runs over its size and then its systems' hashes in order, so it
                // changes when the contents of one of its systems change.
                SpookyHash128Value(data.systemHashes[s], atlas.atlasHash);
            }
        mapping.GetSystemAtlases().push_back(atlas);
    }
    // Comes after the systems, because the gather data needs all of their guids.
    for (const ProbeSet& probes : scene.probeSets)
    {
        const Geo::GeoGuid guid = GuidOf(scene.scenePath, probes.name);
        std::vector<uint8_t> files[2];
        WriteProbeSetFiles(probes, guid, data.systemGuids, baked, surfaces, files[0], files[1]);
        // Like a system's hash, taken before the bytes are moved out.
        const Hash128 hash = HashFiles(files, 2);
        data.probeSetHashes.push_back(hash);
        data.probeSetGuids.push_back(guid);
        data.files.push_back(File{kKindProbeSetCore, RelativePath(hash, kKindProbeSetCore), std::move(files[0])});
        data.files.push_back(
            File{kKindProbeSetPositions, RelativePath(hash, kKindProbeSetPositions), std::move(files[1])});
        mapping.GetProbesets().push_back(hash);
    }
    // Comes last, once the list of renderers is complete.
    mapping.RebuildRendererMap();
    return true;
}

// Stops at the first file that fails; the ones written before it stay on disk. An existing file of
// the same name is replaced.
bool WriteSceneData(const SceneData& data, const std::string& rootFolder, std::string& error)
{
    for (const File& file : data.files)
    {
        const std::filesystem::path path = std::filesystem::path(rootFolder) / data.folder / file.relativePath;
        std::error_code code;
        // The error code is not looked at: if the folder is missing, the stream cannot open and
        // the check after the write reports it.
        std::filesystem::create_directories(path.parent_path(), code);
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
        if (!out)
            return (error = "cannot write " + path.string()), false;
    }
    return true;
}

namespace
{
// One damaged copy: 32-bit words overwritten at their offsets, the file cut to half its size, or a chunk edit of
// a texture container.
enum DamageKind
{
    kDamageWords,
    kDamageCutShort,
    kDamageWithoutBody,
    kDamageUnknownChunk,
};

// The offsets count bytes from the file's start. The last member is the expected outcome, whether
// a reader should still accept the file, and is handed on with the damaged copy.
struct Damage
{
    std::string name;
    Kind kind;
    DamageKind how;
    std::vector<std::pair<size_t, uint32_t>> words;
    bool readable;
};

std::vector<uint8_t> Damaged(const std::vector<uint8_t>& sound, const Damage& damage)
{
    std::vector<uint8_t> bytes = sound;
    switch (damage.how)
    {
    case kDamageWords:
        // A word that would reach past the end is skipped, so the file keeps its size.
        for (const auto& word : damage.words)
            if (word.first + 4 <= bytes.size())
                std::memcpy(bytes.data() + word.first, &word.second, 4);
        break;
    case kDamageCutShort:
        bytes.resize(bytes.size() / 2);
        break;
    case kDamageWithoutBody:
    {
        // "FORM", its length, "RTEX" and the "VERS" chunk.
        const uint32_t formLength = 16;
        // The 8 bytes of id and form length plus 16 bytes of type id and version chunk. The form
        // length is set to 16 to match, so the container stays well formed and only lacks its
        // body.
        bytes.resize(24);
        std::memcpy(bytes.data() + 4, &formLength, 4);
        break;
    }
    case kDamageUnknownChunk:
    {
        // A whole chunk: a four-letter id, the length 4 and four bytes of data.
        const uint8_t chunk[12] = {'J', 'U', 'N', 'K', 4, 0, 0, 0, 1, 2, 3, 4};
        // Offset 24 is the border between the version chunk and the body chunk, so the new one
        // lies between two whole chunks.
        bytes.insert(bytes.begin() + 24, chunk, chunk + sizeof(chunk));
        uint32_t formLength;
        std::memcpy(&formLength, bytes.data() + 4, 4);
        // The form length has to cover the 12 new bytes, 296 becoming 308 for an 8 x 8 texture, or
        // the body would run past the form's end.
        formLength += sizeof(chunk);
        std::memcpy(bytes.data() + 4, &formLength, 4);
        break;
    }
    }
    return bytes;
}
} // namespace

// Lists the kinds of damage and applies each to the first baked file of its kind. The offsets
// repeat the layouts written by WriteSystemFiles and WriteProbeSetFiles, so a change of layout
// there must be followed here.
std::vector<DamagedFile> MakeDamagedFiles(const SceneData& data)
{
    std::vector<Damage> damages;
    // The kinds with a magic: the magic, the version, the length, and the first block's length after the header.
    const struct
    {
        Kind kind;
        const char* extension;
        uint32_t headerSize;
    } enveloped[] = {{kKindInputWorkspace, "iws", kInputWorkspaceHeaderSize},
                     {kKindSystemCore, "rsc", kRadSystemCoreHeaderSize},
                     {kKindMaterialData, "caw", kClusterAlbedoWorkspaceMaterialDataHeaderSize},
                     {kKindProbeSetCore, "rpc", kRadProbeSetCoreHeaderSize}};
    for (const auto& kind : enveloped)
    {
        // Past the magic and version (8), the kind's header, and the block's type and platform (2
        // + 2). A header of 16 bytes would put the length at 28.
        const size_t blockLength = 8 + kind.headerSize + 4;
        const std::string extension = kind.extension;
        // Flipping one bit is enough to make the magic differ, whatever its value.
        damages.push_back({extension + " wrong magic", kind.kind, kDamageWords, {{0, GI_DATA_MAGIC ^ 1u}}, false});
        damages.push_back({extension + " wrong version", kind.kind, kDamageWords, {{4, 99}}, false});
        damages.push_back({extension + " cut short", kind.kind, kDamageCutShort, {}, false});
        damages.push_back({extension + " block longer than the file",
                           kind.kind,
                           kDamageWords,
                           {{blockLength, uint32_t(INT32_MAX)}},
                           false});
        damages.push_back(
            {extension + " negative block length", kind.kind, kDamageWords, {{blockLength, uint32_t(-1)}}, false});
    }
    // The visibility blob's point count lies 8 bytes into it, after its length.
    const size_t visPointCount = 4 + offsetof(Enlighten::VisibilityHeader, pointCount);
    // "FORM", its length, "RTEX", the 12-byte "VERS" chunk, "BODY", its length: then the width and the height.
    const size_t rgbWidth = 32;
    // The sizes aim at particular limits. 65536 x 65536 is 2^32, which wraps to 0 in 32-bit
    // arithmetic; INT32_MAX squared times four bytes is more than a signed 64-bit number holds. A
    // point count of 0 puts every pair's indices out of range. The cases marked true are odd but
    // well formed: a chart mask of width 0, a texture with no body and one with an unknown chunk.
    const std::vector<Damage> others = {
        {"vis cut short", kKindVisibility, kDamageCutShort, {}, false},
        {"vis length longer than the file", kKindVisibility, kDamageWords, {{0, uint32_t(INT32_MAX)}}, false},
        {"vis negative length", kKindVisibility, kDamageWords, {{0, uint32_t(-8)}}, false},
        {"vis pairs outside the points", kKindVisibility, kDamageWords, {{visPointCount, 0}}, false},
        {"ecm cut short", kKindChartMask, kDamageCutShort, {}, false},
        {"ecm size beyond the file", kKindChartMask, kDamageWords, {{0, 65536}, {4, 65536}}, false},
        {"ecm overflowing size",
         kKindChartMask,
         kDamageWords,
         {{0, uint32_t(INT32_MAX)}, {4, uint32_t(INT32_MAX)}},
         false},
        {"ecm negative width", kKindChartMask, kDamageWords, {{0, uint32_t(-4)}}, false},
        {"ecm empty", kKindChartMask, kDamageWords, {{0, 0}}, true},
        {"pos cut short", kKindProbeSetPositions, kDamageCutShort, {}, false},
        {"pos count beyond the file", kKindProbeSetPositions, kDamageWords, {{0, UINT32_MAX}}, false},
        {"rgb not a texture", kKindRGBXTexture, kDamageWords, {{0, Geo::MakeChunkId('M', 'R', 'O', 'F')}}, false},
        {"rgb cut short", kKindRGBXTexture, kDamageCutShort, {}, false},
        {"rgb body beyond the file",
         kKindRGBXTexture,
         kDamageWords,
         {{rgbWidth, uint32_t(INT32_MAX)}, {rgbWidth + 4, uint32_t(INT32_MAX)}},
         false},
        {"rgb without body", kKindRGBXTexture, kDamageWithoutBody, {}, true},
        {"rgb unknown chunk", kKindRGBXTexture, kDamageUnknownChunk, {}, true},
    };
    damages.insert(damages.end(), others.begin(), others.end());

    std::vector<DamagedFile> damaged;
    // One copy per damage, with the index of the sound file it came from. A damage whose kind is
    // not in the data is passed over, as with a scene that has no probe sets.
    for (const Damage& damage : damages)
        for (size_t i = 0; i < data.files.size(); ++i)
            if (data.files[i].kind == damage.kind)
            {
                damaged.push_back(DamagedFile{damage.name, i, Damaged(data.files[i].bytes, damage), damage.readable});
                break;
            }
    return damaged;
}

// A small scene with light passing between systems: two systems of two surfaces each, side by side
// in one atlas of 16, and four probes inside the room.
Scene MakeTwoSystemScene(const std::string& scenePath)
{
    Scene scene;
    scene.scenePath = scenePath;
    scene.atlases.push_back(16);

    // A room open at the front and the top: x from -2 to 2, z from 0 (the back wall) to 2.
    auto surface =
        [](Vector3f origin, Vector3f edgeU, Vector3f edgeV, int32_t texelsU, int32_t texelsV, int32_t outputY)
    {
        Surface result;
        result.origin = origin;
        result.edgeU = edgeU;
        result.edgeV = edgeV;
        result.texelsU = texelsU;
        result.texelsV = texelsV;
        result.outputY = outputY;
        return result;
    };
    // Of the 8 x 8 output the floor fills rows 0 to 3 and the left side columns 0 to 3 of rows 4
    // to 7: 48 points, with 16 texels left empty.
    System floor;
    floor.name = "Floor";
    floor.outputWidth = 8;
    floor.outputHeight = 8;
    // The order of the edges sets the facing: (4, 0, 0) x (0, 0, -2) = (0, 8, 0), up into the
    // room. Swapped, the floor would face down and exchange no light with the walls.
    floor.surfaces.push_back(
        surface(Vector3f(-2.0f, 0.0f, 2.0f), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, -2.0f), 8, 4, 0));
    // The left side, facing +x.
    floor.surfaces.push_back(
        surface(Vector3f(-2.0f, 0.0f, 2.0f), Vector3f(0.0f, 0.0f, -2.0f), Vector3f(0.0f, 2.0f, 0.0f), 4, 4, 4));
    floor.materials.push_back(Hash128::FromHalves(0x1001, 0x2001));

    System wall;
    wall.name = "Wall";
    wall.outputWidth = 8;
    wall.outputHeight = 8;
    // Starts right of the floor's 8 columns, so the two outputs fill the atlas's width of 16
    // without overlapping.
    wall.atlasOffsetX = 8;
    // The back wall, facing +z, and the right side, facing -x.
    wall.surfaces.push_back(
        surface(Vector3f(-2.0f, 0.0f, 0.0f), Vector3f(4.0f, 0.0f, 0.0f), Vector3f(0.0f, 2.0f, 0.0f), 8, 4, 0));
    wall.surfaces.push_back(
        surface(Vector3f(2.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 2.0f), Vector3f(0.0f, 2.0f, 0.0f), 4, 4, 4));
    // The right side takes the second material, which gives this system points of two materials.
    wall.surfaces.back().material = 1;
    wall.materials.push_back(Hash128::FromHalves(0x1002, 0x2002));
    wall.materials.push_back(Hash128::FromHalves(0x1003, 0x2003));

    scene.systems.push_back(floor);
    scene.systems.push_back(wall);

    ProbeSet probes;
    probes.name = "Probes";
    // Four probes at half the walls' height, with z changing fastest: (-1, 1, 0.5), (-1, 1, 1.5),
    // (1, 1, 0.5), (1, 1, 1.5).
    for (float x : {-1.0f, 1.0f})
        for (float z : {0.5f, 1.5f})
            probes.positions.push_back(Vector3f(x, 1.0f, z));
    scene.probeSets.push_back(probes);
    return scene;
}
} // namespace gi_data_source
