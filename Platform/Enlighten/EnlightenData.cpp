/*
 * Turns the raw data blocks of the kit's objects into typed views that the rest of the kit can
 * index without further checks. Apart from the visibility blob, a getter first matches the record
 * counts against the block length, then scans the records for bad indices and numbers, and fills
 * the view last. The views point into the payloads instead of copying them, so they hold only as
 * long as the payloads do. The visibility blob takes two steps: ValidatePrecomputedVisibilityData
 * needs the file length and must accept the blob before GetVisibilityView is used on it. No state
 * is kept, so repeated calls repeat the scans.
 */
#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenPayloads.h"

#include <cmath>
#include <cstring>

namespace Enlighten
{
namespace
{
// This build's platform: the name its per-platform files carry.
constexpr int32_t kOwnPlatform = 5;
// Steradians: no probe sees more than the whole sphere through one point.
constexpr float kFullSphere = 12.566371f;

// The records after a {count, 0} header, when the block is of the type and exactly that long.
const void* CountedRecords(const DataBlock& block, uint16_t type, size_t recordSize, uint32_t& count)
{
    // The length is compared as a signed number, so a negative one is refused here instead of
    // turning into a huge unsigned size below.
    if (block.m_DataStart == nullptr || block.m_Type != type || block.m_Length < int32_t(sizeof(PayloadHeader)))
        return nullptr;
    PayloadHeader header;
    std::memcpy(&header, block.m_DataStart, sizeof(header));
    // The cap lets callers store the count as int32_t, and the 64-bit product cannot wrap. The
    // match is exact: three 4-byte records need 12 bytes after the header, and 11 or 13 are both
    // refused.
    if (header.count > uint32_t(INT32_MAX) ||
        uint64_t(header.count) * recordSize != uint64_t(block.m_Length) - sizeof(PayloadHeader))
        return nullptr;
    // Written only on success; after a null return the caller's count is unchanged.
    count = header.count;
    return static_cast<const uint8_t*>(block.m_DataStart) + sizeof(PayloadHeader);
}

bool IsFinite3(const float v[3])
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

bool AreFractions(const float* values, uint32_t count)
{
    // The test is negated so that a NaN, for which both comparisons are false, is refused as well.
    for (uint32_t i = 0; i < count; ++i)
        if (!(values[i] >= 0.0f && values[i] <= 1.0f))
            return false;
    return true;
}
} // namespace

const char* GetEnlightenPlatformName(int32_t platform)
{
    // Replaced before the switch, so -1 gives the same name as 5, "neo".
    if (platform == -1)
        platform = kOwnPlatform;
    switch (platform)
    {
    case 0:
        return "ref";
    case 1:
        return "sse";
    case 5:
        return "neo";
    default:
        return "nil";
    }
}

bool GetTextureSize(const RadSystemCore* core, int32_t reduction, int32_t& width, int32_t& height)
{
    // A shift by a negative amount or by 32 and more is undefined for an int32_t, so the reduction
    // is bounded before it is used.
    if (core == nullptr || reduction < 0 || reduction > 30 || core->m_MetaData.m_OutputWidth < 0 ||
        core->m_MetaData.m_OutputHeight < 0)
        return false;
    // Rounds down and may reach zero: a width of 256 with reduction 2 gives 64, a width of 3 gives
    // 0, and the answer is still true.
    width = core->m_MetaData.m_OutputWidth >> reduction;
    height = core->m_MetaData.m_OutputHeight >> reduction;
    return true;
}

int32_t GetNumberOfPointsInInputWorkspace(const InputWorkspace* workspace)
{
    // Runs the full validation for each call, so a caller in a loop should keep the count. A sound
    // workspace without points answers 0, which is distinct from the -1 of a refused one.
    InputWorkspaceView view;
    return GetInputWorkspaceView(workspace, view) ? view.pointCount : -1;
}

bool GetInputWorkspaceView(const InputWorkspace* workspace, InputWorkspaceView& view)
{
    if (workspace == nullptr)
        return false;
    uint32_t pointCount = 0, texelCount = 0;
    const auto* points = static_cast<const SamplePoint*>(
        CountedRecords(workspace->m_InputWorkspacePrecomp, kBlockTypeSamplePoints, sizeof(SamplePoint), pointCount));
    const auto* texels = static_cast<const ProjectedPoint*>(
        CountedRecords(workspace->m_ProjectedPointData, kBlockTypeProjectedPoints, sizeof(ProjectedPoint), texelCount));
    // Point i and texel i describe the same sample, so the two blocks must agree on the count.
    if (points == nullptr || texels == nullptr || pointCount != texelCount)
        return false;
    // Negative texels must be stopped here: TexelOf in the material code clamps coordinates only
    // at the upper edge and relies on this check for the lower one.
    for (uint32_t i = 0; i < pointCount; ++i)
        if (!IsFinite3(points[i].position) || !IsFinite3(points[i].normal) || texels[i].x < 0 || texels[i].y < 0)
            return false;
    view.pointCount = int32_t(pointCount);
    view.points = points;
    view.texels = texels;
    return true;
}

bool GetRadSystemView(const RadSystemCore* core, RadSystemView& view)
{
    if (core == nullptr)
        return false;
    const RadSystemMetaData& meta = core->m_MetaData;
    // The product is taken in 64 bits and limited to INT32_MAX, so later code can count texels in
    // an int32_t. Unlike GetTextureSize, this refuses a zero width or height.
    if (meta.m_OutputWidth < 1 || meta.m_OutputHeight < 1 || meta.m_PointCount < 0 ||
        int64_t(meta.m_OutputWidth) * meta.m_OutputHeight > INT32_MAX)
        return false;
    uint32_t texelCount = 0;
    const auto* map = static_cast<const int32_t*>(
        CountedRecords(core->m_RadiosityPrecomp, kBlockTypeOutputMap, sizeof(int32_t), texelCount));
    if (map == nullptr || int64_t(texelCount) != int64_t(meta.m_OutputWidth) * meta.m_OutputHeight)
        return false;
    // An entry is either -1, which names no point, or an index below the point count. With a point
    // count of 0 only -1 passes.
    for (uint32_t i = 0; i < texelCount; ++i)
        if (map[i] < -1 || map[i] >= meta.m_PointCount)
            return false;
    // The sky data is optional. Without a block the view carries null and the call succeeds, but a
    // block that is present and damaged refuses the whole system.
    const float* sky = nullptr;
    if (core->m_EnvironmentVisibility.m_DataStart != nullptr)
    {
        uint32_t count = 0;
        sky = static_cast<const float*>(
            CountedRecords(core->m_EnvironmentVisibility, kBlockTypeEnvironmentVisibility, sizeof(float), count));
        if (sky == nullptr || count != uint32_t(meta.m_PointCount) || !AreFractions(sky, count))
            return false;
    }
    view.width = meta.m_OutputWidth;
    view.height = meta.m_OutputHeight;
    view.pointCount = meta.m_PointCount;
    view.outputMap = map;
    view.environmentVisibility = sky;
    return true;
}

bool ValidatePrecomputedVisibilityData(const PrecomputedVisibilityData* data, size_t length)
{
    // The length must cover the header before the header is copied; this also keeps the
    // subtraction below from wrapping.
    if (data == nullptr || length < sizeof(VisibilityHeader))
        return false;
    VisibilityHeader header;
    std::memcpy(&header, data, sizeof(header));
    // Both the size recorded in the blob and the size worked out from the pair count must equal
    // the file length, so a truncated or extended file is refused.
    if (header.magic != kVisibilityMagic || header.byteSize != length || header.pointCount > uint32_t(INT32_MAX) ||
        uint64_t(header.pairCount) * sizeof(VisibilityPair) != length - sizeof(VisibilityHeader))
        return false;
    const auto* pairs =
        reinterpret_cast<const VisibilityPair*>(reinterpret_cast<const uint8_t*>(data) + sizeof(header));
    // Receiver and source both index the same points, and the negated weight test refuses NaN too.
    for (uint32_t i = 0; i < header.pairCount; ++i)
        if (pairs[i].receiver >= header.pointCount || pairs[i].source >= header.pointCount ||
            !(pairs[i].weight >= 0.0f && pairs[i].weight <= 1.0f))
            return false;
    return true;
}

bool GetVisibilityView(const PrecomputedVisibilityData* data, VisibilityView& view)
{
    if (data == nullptr)
        return false;
    // The blob was validated whole when it was read; its header is all that is left to trust.
    VisibilityHeader header;
    // There is no length to compare with here, so the counts are taken as
    // ValidatePrecomputedVisibilityData accepted them. The magic only tells whether this is a
    // visibility blob.
    std::memcpy(&header, data, sizeof(header));
    if (header.magic != kVisibilityMagic)
        return false;
    view.pointCount = int32_t(header.pointCount);
    view.pairCount = int32_t(header.pairCount);
    view.pairs = reinterpret_cast<const VisibilityPair*>(reinterpret_cast<const uint8_t*>(data) + sizeof(header));
    return true;
}

bool GetMaterialDataView(const ClusterAlbedoWorkspaceMaterialData* data, MaterialDataView& view)
{
    if (data == nullptr)
        return false;
    uint32_t clusterCount = 0, materialCount = 0;
    const auto* clusters = static_cast<const uint32_t*>(
        CountedRecords(data->m_ClusterMaterials, kBlockTypeClusterMaterials, sizeof(uint32_t), clusterCount));
    const auto* guids = static_cast<const Geo::GeoGuid*>(
        CountedRecords(data->m_MaterialGuids, kBlockTypeMaterialGuids, sizeof(Geo::GeoGuid), materialCount));
    if (clusters == nullptr || guids == nullptr)
        return false;
    // UpdateEmissiveBuffer uses these entries to index the material states directly, so each one
    // has to lie inside the identifier list.
    for (uint32_t i = 0; i < clusterCount; ++i)
        if (clusters[i] >= materialCount)
            return false;
    view.clusterCount = int32_t(clusterCount);
    view.materialCount = int32_t(materialCount);
    view.clusterMaterials = clusters;
    view.materialGuids = guids;
    return true;
}

bool GetProbeSetView(const RadProbeSetCore* core, ProbeSetView& view)
{
    if (core == nullptr)
        return false;
    const DataBlock& gather = core->m_ProbeSetPrecomp;
    if (gather.m_DataStart == nullptr || gather.m_Type != kBlockTypeProbeGather ||
        gather.m_Length < int32_t(sizeof(ProbeGatherHeader)))
        return false;
    ProbeGatherHeader header;
    std::memcpy(&header, gather.m_DataStart, sizeof(header));
    // The probe count is tested for a negative value before its unsigned comparison. The payload
    // is the header, the system identifiers and the pairs, back to back, and their 64-bit sum must
    // be exactly the block length.
    if (core->m_MetaData.m_ProbeCount < 0 || header.probeCount != uint32_t(core->m_MetaData.m_ProbeCount) ||
        header.systemCount > uint32_t(INT32_MAX) || header.pairCount > uint32_t(INT32_MAX) ||
        sizeof(header) + uint64_t(header.systemCount) * sizeof(Geo::GeoGuid) +
                uint64_t(header.pairCount) * sizeof(ProbeGatherPair) !=
            uint64_t(gather.m_Length))
        return false;
    const auto* base = static_cast<const uint8_t*>(gather.m_DataStart) + sizeof(header);
    const auto* systems = reinterpret_cast<const Geo::GeoGuid*>(base);
    // The pairs have no offset of their own; they start where the identifiers end. An identifier
    // is 16 bytes, so two systems put the pairs 32 bytes after the base.
    const auto* pairs = reinterpret_cast<const ProbeGatherPair*>(base + header.systemCount * sizeof(Geo::GeoGuid));
    // Weights here are solid angles, hence the limit of a full sphere and not 1 as for the
    // visibility pairs.
    for (uint32_t i = 0; i < header.pairCount; ++i)
        if (pairs[i].probe >= header.probeCount || pairs[i].system >= header.systemCount ||
            !(pairs[i].weight >= 0.0f && pairs[i].weight <= kFullSphere))
            return false;
    // Optional as in GetRadSystemView, with one fraction per probe.
    const float* sky = nullptr;
    if (core->m_InterpolationData.m_DataStart != nullptr)
    {
        uint32_t count = 0;
        sky = static_cast<const float*>(
            CountedRecords(core->m_InterpolationData, kBlockTypeProbeEnvironment, sizeof(float), count));
        if (sky == nullptr || count != header.probeCount || !AreFractions(sky, count))
            return false;
    }
    view.probeCount = int32_t(header.probeCount);
    view.systemCount = int32_t(header.systemCount);
    view.pairCount = int32_t(header.pairCount);
    view.systems = systems;
    view.pairs = pairs;
    view.environmentVisibility = sky;
    return true;
}
} // namespace Enlighten
