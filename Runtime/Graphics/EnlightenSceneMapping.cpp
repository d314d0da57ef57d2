/*
 * Keeps flat lists linked by index: renderers name their system, systems name the start of their
 * renderer run and their atlas, and atlases and terrains name their first system. Lookups by
 * renderer go through a sorted side map, while lookups by hash scan the lists. Appending a scene
 * shifts the incoming indices by the old list sizes; removing one cuts its runs out and shifts
 * what followed back down. The side map is derived from the renderer list, so loading, appending
 * and removing finish by rebuilding it.
 */
#include "Runtime/Graphics/EnlightenSceneMapping.h"

#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"

#include <algorithm>

namespace
{
namespace scene_mapping
{
// Erases [first, last) clamped to the array.
template <class T> void EraseClamped(dynamic_array<T>& array, size_t first, size_t last)
{
    // The end is clamped before the start, so the start can never pass it. With 4 elements, [3, 9)
    // becomes [3, 4) and removes one, while [6, 9) becomes [4, 4) and removes nothing.
    last = std::min(last, array.size());
    first = std::min(first, last);
    array.erase(array.begin() + first, array.begin() + last);
}

template <class T> void AppendAll(dynamic_array<T>& destination, const dynamic_array<T>& source)
{
    destination.reserve(destination.size() + source.size(), false);
    for (const T& item : source)
        destination.push_back(item);
}
} // namespace scene_mapping
} // namespace

template <class TransferFunction> void EnlightenRendererInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(renderer, "renderer");
    transfer.Transfer(dynamicLightmapSTInSystem, "dynamicLightmapSTInSystem");
    transfer.Transfer(systemId, "systemId");
    transfer.Transfer(instanceHash, "instanceHash");
}

template <class TransferFunction> void EnlightenSystemInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(rendererIndex, "rendererIndex");
    transfer.Transfer(rendererSize, "rendererSize");
    transfer.Transfer(atlasIndex, "atlasIndex");
    transfer.Transfer(atlasOffsetX, "atlasOffsetX");
    transfer.Transfer(atlasOffsetY, "atlasOffsetY");
    transfer.Transfer(inputSystemHash, "inputSystemHash");
    transfer.Transfer(radiositySystemHash, "radiositySystemHash");
}

template <class TransferFunction> void EnlightenSystemAtlasInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(atlasSize, "atlasSize");
    transfer.Transfer(atlasHash, "atlasHash");
    transfer.Transfer(firstSystemId, "firstSystemId");
}

template <class TransferFunction> void EnlightenTerrainChunksInformation::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(firstSystemId, "firstSystemId");
    transfer.Transfer(numChunksInX, "numChunksInX");
    transfer.Transfer(numChunksInY, "numChunksInY");
}

// The scene ranges and the renderer map are not transferred: ranges come from ResetMappingRanges
// or AppendSceneMapping, and the map is derived here from the renderers.
template <class TransferFunction> void EnlightenSceneMapping::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(1);
    transfer.Transfer(m_Renderers, "m_Renderers");
    transfer.Align();
    transfer.Transfer(m_Systems, "m_Systems");
    transfer.Align();
    transfer.Transfer(m_Probesets, "m_Probesets");
    transfer.Align();
    transfer.Transfer(m_SystemAtlases, "m_SystemAtlases");
    transfer.Align();
    transfer.Transfer(m_TerrainChunks, "m_TerrainChunks");
    transfer.Align();
    // Remapping can change the references' instance IDs, which are the map's sort keys, so the map
    // is rebuilt then as well as after a read. This must follow the transfer of m_Renderers.
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        RebuildRendererMap();
}
ZORVA_INSTANTIATE_TRANSFER(EnlightenSceneMapping)

int32_t FindSceneRange(const LightmapSceneRanges& ranges, int32_t sceneHandle)
{
    for (size_t i = 0; i < ranges.size(); ++i)
        if (ranges[i].sceneHandle == sceneHandle)
            return int32_t(i);
    return -1;
}

void AddSceneRange(LightmapSceneRanges& ranges, int32_t sceneHandle, int32_t firstA, int32_t lengthA, int32_t firstB,
                   int32_t lengthB)
{
    ranges.push_back(LightmapSceneRange{sceneHandle, firstA, lengthA, firstB, lengthB});
}

EnlightenSceneMapping::EnlightenSceneMapping()
    : m_Renderers(kMemDynamicArray), m_Systems(kMemDynamicArray), m_Probesets(kMemDynamicArray),
      m_SceneRanges(kMemDynamicArray), m_SystemAtlases(kMemDynamicArray), m_TerrainChunks(kMemDynamicArray),
      m_RendererMap(kMemDynamicArray)
{
}

// Searches the sorted map instead of scanning m_Renderers, so the map must match the list. The
// returned pointer refers into m_Renderers and goes stale when that list changes.
const EnlightenRendererInformation* EnlightenSceneMapping::FindRendererInformation(InstanceID renderer) const
{
    const auto found = std::lower_bound(m_RendererMap.begin(), m_RendererMap.end(), renderer,
                                        [](const std::pair<InstanceID, int32_t>& entry, InstanceID id)
                                        { return entry.first < id; });
    // lower_bound gives the first ID not below the wanted one, so an absent renderer lands on a
    // larger ID or on the end; both are a miss.
    if (found == m_RendererMap.end() || found->first != renderer)
        return nullptr;
    return &m_Renderers[size_t(found->second)];
}

// An unknown renderer and a system index outside the list both give a default hash, so the caller
// gets no separate failure signal.
Hash128 EnlightenSceneMapping::GetRendererInputSystemHash(InstanceID renderer) const
{
    const EnlightenRendererInformation* record = FindRendererInformation(renderer);
    if (record == nullptr || record->systemId < 0 || size_t(record->systemId) >= m_Systems.size())
        return Hash128();
    return m_Systems[size_t(record->systemId)].inputSystemHash;
}

// An index outside the list counts as a system without renderers.
uint32_t EnlightenSceneMapping::GetSystemRendererSize(int32_t systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return 0;
    return m_Systems[size_t(systemIndex)].rendererSize;
}

// The terrain lookups compare this record's renderer with the wanted one, so a null, from a bad
// system index or a renderer index past the list, makes them skip that terrain.
const EnlightenRendererInformation* EnlightenSceneMapping::GetSystemFirstRenderer(int32_t systemIndex) const
{
    if (systemIndex < 0 || size_t(systemIndex) >= m_Systems.size())
        return nullptr;
    const uint32_t index = m_Systems[size_t(systemIndex)].rendererIndex;
    // Stored data may point past the list.
    return index < m_Renderers.size() ? &m_Renderers[index] : nullptr;
}

void EnlightenSceneMapping::GetRadiositySystemHashes(dynamic_array<Hash128>& out) const
{
    // The slots have no defined values until the loop below writes them; it covers every index,
    // and output i belongs to system i.
    out.resize_uninitialized(m_Systems.size());
    for (size_t i = 0; i < m_Systems.size(); ++i)
        out[i] = m_Systems[i].radiositySystemHash;
}

void EnlightenSceneMapping::GetProbeSetHashes(dynamic_array<Hash128>& out) const
{
    out = m_Probesets;
}

// Scans from the front, so when two systems share a hash the lower index wins.
int32_t EnlightenSceneMapping::FindSystemIndex(const Hash128& inputSystemHash) const
{
    for (size_t i = 0; i < m_Systems.size(); ++i)
        if (m_Systems[i].inputSystemHash == inputSystemHash)
            return int32_t(i);
    return -1;
}

const EnlightenSystemInformation* EnlightenSceneMapping::FindSystem(const Hash128& inputSystemHash) const
{
    const int32_t index = FindSystemIndex(inputSystemHash);
    return index >= 0 ? &m_Systems[size_t(index)] : nullptr;
}

// Accepts null so that a miss from FindSystem can be passed straight in, as FindSystemAtlas does.
// A system with an atlas index outside the list also gives null.
const EnlightenSystemAtlasInformation*
EnlightenSceneMapping::GetSystemAtlas(const EnlightenSystemInformation* system) const
{
    if (system == nullptr || system->atlasIndex < 0 || size_t(system->atlasIndex) >= m_SystemAtlases.size())
        return nullptr;
    return &m_SystemAtlases[size_t(system->atlasIndex)];
}

const EnlightenSystemAtlasInformation* EnlightenSceneMapping::FindSystemAtlas(const Hash128& inputSystemHash) const
{
    return GetSystemAtlas(FindSystem(inputSystemHash));
}

// Compares the hash with the terrain's first system only, so the hash of a later chunk does not
// match here; GetTerrainChunkUVTransform is the one that searches the later chunks.
TerrainChunksLookup EnlightenSceneMapping::FindTerrainChunksBySystemHash(const Hash128& inputSystemHash) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
        if (terrain.firstSystemId >= 0 && size_t(terrain.firstSystemId) < m_Systems.size() &&
            m_Systems[size_t(terrain.firstSystemId)].inputSystemHash == inputSystemHash)
            return TerrainChunksLookup{true, terrain.firstSystemId, terrain.numChunksInX, terrain.numChunksInY};
    return TerrainChunksLookup();
}

// A terrain is recognised by the first renderer of its first chunk system.
TerrainChunksLookup EnlightenSceneMapping::FindTerrainChunksByRenderer(InstanceID renderer) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(terrain.firstSystemId);
        if (first != nullptr && first->renderer.GetInstanceID() == renderer)
            return TerrainChunksLookup{true, terrain.firstSystemId, terrain.numChunksInX, terrain.numChunksInY};
    }
    return TerrainChunksLookup();
}

// Picks the terrain by its renderer, then the chunk by its system's hash. In a terrain of 4 by 2
// chunks, chunk 6 is at column 6 mod 4 = 2 and row 6 div 4 = 1, so out becomes (0.25, 0.5, 0.5,
// 0.5). On failure out is left untouched.
bool EnlightenSceneMapping::GetTerrainChunkUVTransform(InstanceID renderer, const Hash128& inputSystemHash,
                                                       Vector4f& out) const
{
    for (const EnlightenTerrainChunksInformation& terrain : m_TerrainChunks)
    {
        const EnlightenRendererInformation* first = GetSystemFirstRenderer(terrain.firstSystemId);
        if (first == nullptr || first->renderer.GetInstanceID() != renderer)
            continue;
        // Both counts are divisors below, so a terrain without a positive size is passed over.
        if (terrain.numChunksInX < 1 || terrain.numChunksInY < 1)
            continue;
        // Taken in 64 bits because the product of two stored 32-bit counts may not fit in 32.
        const int64_t count = int64_t(terrain.numChunksInX) * terrain.numChunksInY;
        for (int64_t j = 0; j < count; ++j)
        {
            // GetSystemFirstRenderer returned a record, so firstSystemId is in range and only the
            // upper end needs checking. Chunks are visited in ascending order, so the first one
            // past the list ends this terrain.
            const int64_t system = int64_t(terrain.firstSystemId) + j;
            if (system >= int64_t(m_Systems.size()))
                break;
            if (m_Systems[size_t(system)].inputSystemHash != inputSystemHash)
                continue;
            const float nx = float(terrain.numChunksInX), ny = float(terrain.numChunksInY);
            out = Vector4f(1.0f / nx, 1.0f / ny, float(j % terrain.numChunksInX) / nx,
                           float(j / terrain.numChunksInX) / ny);
            return true;
        }
    }
    return false;
}

// Undoes the renderer's own transform s before applying the record's r, so that s followed by the
// result equals r. With r.x = 0.5, r.z = 0.25, s.x = 2 and s.z = 0.5, the scale is 0.25 and the
// offset 0.25 - 0.25 * 0.5 = 0.125; then 0.25 * (2u + 0.5) + 0.125 = 0.5u + 0.25. The own scale
// must be non-zero.
Vector4f EnlightenSceneMapping::GetRealtimeLightmapST(const Vector4f* rendererOwnST,
                                                      const EnlightenRendererInformation& record)
{
    const Vector4f& r = record.dynamicLightmapSTInSystem;
    if (rendererOwnST == nullptr)
        return r;
    const Vector4f& s = *rendererOwnST;
    return Vector4f(r.x / s.x, r.y / s.y, r.z - (s.z / s.x) * r.x, r.w - (s.w / s.y) * r.y);
}

void EnlightenSceneMapping::RebuildRendererMap()
{
    m_RendererMap.clear();
    m_RendererMap.reserve(m_Renderers.size());
    for (size_t i = 0; i < m_Renderers.size(); ++i)
        m_RendererMap.push_back({m_Renderers[i].renderer.GetInstanceID(), int32_t(i)});
    // The sort has to be stable: equal IDs stay in list order, so unique keeps the lowest index.
    // Renderers 7, 3, 7 sort to (3, 1), (7, 0), (7, 2) and end as (3, 1), (7, 0).
    std::stable_sort(m_RendererMap.begin(), m_RendererMap.end(),
                     [](const std::pair<InstanceID, int32_t>& a, const std::pair<InstanceID, int32_t>& b)
                     { return a.first < b.first; });
    // A renderer listed twice keeps its first index.
    auto last = std::unique(m_RendererMap.begin(), m_RendererMap.end(),
                            [](const std::pair<InstanceID, int32_t>& a, const std::pair<InstanceID, int32_t>& b)
                            { return a.first == b.first; });
    m_RendererMap.erase(last, m_RendererMap.end());
}

// Treats the whole current content as coming from one scene. An empty table gets no range at all.
void EnlightenSceneMapping::ResetMappingRanges(int32_t sceneHandle)
{
    m_SceneRanges.clear();
    if (HasSystemsOrProbeSets())
        AddSceneRange(m_SceneRanges, sceneHandle, 0, int32_t(m_Systems.size()), 0, int32_t(m_Probesets.size()));
}

// Copies the source's lists behind the current ones and rebases the copies. The source's own scene
// ranges are not taken over; its content becomes one new range, recorded even when it is empty.
void EnlightenSceneMapping::AppendSceneMapping(int32_t sceneHandle, const EnlightenSceneMapping& source)
{
    // The old sizes are both the rebasing offsets and the positions where the new elements start,
    // so they must be read before anything is appended. With 3 systems present, an incoming
    // systemId of 1 becomes 4.
    const size_t R = m_Renderers.size(), S = m_Systems.size(), A = m_SystemAtlases.size(),
                 T = m_TerrainChunks.size(), P = m_Probesets.size();
    AddSceneRange(m_SceneRanges, sceneHandle, int32_t(S), int32_t(source.m_Systems.size()), int32_t(P),
                  int32_t(source.m_Probesets.size()));
    scene_mapping::AppendAll(m_Renderers, source.m_Renderers);
    scene_mapping::AppendAll(m_Systems, source.m_Systems);
    scene_mapping::AppendAll(m_SystemAtlases, source.m_SystemAtlases);
    scene_mapping::AppendAll(m_TerrainChunks, source.m_TerrainChunks);
    scene_mapping::AppendAll(m_Probesets, source.m_Probesets);
    for (size_t i = R; i < m_Renderers.size(); ++i)
        m_Renderers[i].systemId += int32_t(S);
    for (size_t i = S; i < m_Systems.size(); ++i)
    {
        m_Systems[i].rendererIndex += uint32_t(R);
        m_Systems[i].atlasIndex += int32_t(A);
    }
    for (size_t i = A; i < m_SystemAtlases.size(); ++i)
        m_SystemAtlases[i].firstSystemId += int32_t(S);
    for (size_t i = T; i < m_TerrainChunks.size(); ++i)
        m_TerrainChunks[i].firstSystemId += int32_t(S);
    RebuildRendererMap();
}

// Example: a scene owns systems 2 to 4, which use atlases 1 and 2. Then S = 2, N = 3, A0 = 1 and
// A1 = 3; a later system with atlas index 4 gets 2, and the result is (3, -2) for the caller to
// apply to atlas indices held elsewhere.
LightmapIndexRemap EnlightenSceneMapping::RemoveSceneMapping(int32_t rangeIndex)
{
    if (rangeIndex < 0 || size_t(rangeIndex) >= m_SceneRanges.size())
        return kNoLightmapIndexRemap;
    // Copied by value, because the erase on the next line moves or drops the element.
    const LightmapSceneRange range = m_SceneRanges[size_t(rangeIndex)];
    m_SceneRanges.erase(m_SceneRanges.begin() + rangeIndex);
    // The list is already one shorter here, so an index equal to its size was the last entry.
    const bool wasLast = size_t(rangeIndex) == m_SceneRanges.size();

    // Ranges are made from the list sizes, but the lists may have been refilled since: clamp to what exists.
    const int32_t S = std::clamp(range.firstA, 0, int32_t(m_Systems.size()));
    const int32_t N = std::clamp(range.lengthA, 0, int32_t(m_Systems.size()) - S);
    int32_t A0 = 0, A1 = 0;
    if (N > 0)
    {
        // The range stores no renderer run, so it is taken from the start of the first system's
        // run to the end of the last one's, which relies on runs following system order. These
        // references point into m_Systems and must be used before the erases.
        const EnlightenSystemInformation& firstSystem = m_Systems[size_t(S)];
        const EnlightenSystemInformation& lastSystem = m_Systems[size_t(S + N - 1)];
        const uint32_t R0 = std::min<uint32_t>(firstSystem.rendererIndex, uint32_t(m_Renderers.size()));
        // Summed in 64 bits so that a large stored start plus size cannot wrap round.
        const uint32_t R1 = std::clamp<uint64_t>(uint64_t(lastSystem.rendererIndex) + lastSystem.rendererSize, R0,
                                                 m_Renderers.size());
        // Atlas indices need not rise with the system index, so the span is found from the
        // smallest and largest in use.
        int32_t smallest = INT32_MAX, largest = INT32_MIN;
        for (int32_t i = S; i < S + N; ++i)
        {
            smallest = std::min(smallest, m_Systems[size_t(i)].atlasIndex);
            largest = std::max(largest, m_Systems[size_t(i)].atlasIndex);
        }
        A0 = std::clamp(smallest, 0, int32_t(m_SystemAtlases.size()));
        A1 = std::max(std::max(largest, 0) + 1, A0);

        scene_mapping::EraseClamped(m_Renderers, R0, R1);
        scene_mapping::EraseClamped(m_Systems, size_t(S), size_t(S + N));
        scene_mapping::EraseClamped(m_SystemAtlases, size_t(A0), size_t(A1));
        // The erases have closed the gaps, so R0, S and A0 now mark the first elements that
        // followed the cut. Those before them keep their indices.
        for (size_t i = R0; i < m_Renderers.size(); ++i)
            m_Renderers[i].systemId -= N;
        for (size_t i = size_t(S); i < m_Systems.size(); ++i)
        {
            m_Systems[i].rendererIndex -= R1 - R0;
            m_Systems[i].atlasIndex -= A1 - A0;
        }
        for (size_t i = size_t(A0); i < m_SystemAtlases.size(); ++i)
            m_SystemAtlases[i].firstSystemId -= N;
        for (size_t i = 0; i < m_TerrainChunks.size();)
        {
            // A terrain starting before the cut stays, one starting inside it goes, and one after
            // it moves down. After an erase i is not advanced, because the next terrain has moved
            // into its place.
            const uint32_t first = uint32_t(m_TerrainChunks[i].firstSystemId);
            if (first < uint32_t(S))
                ++i;
            else if (first < uint32_t(S + N))
                m_TerrainChunks.erase(m_TerrainChunks.begin() + i);
            else
            {
                m_TerrainChunks[i].firstSystemId -= N;
                ++i;
            }
        }
    }
    // Probe sets are cut independently of systems, so a scene that brought only probe sets is
    // handled too.
    const int32_t P = std::clamp(range.firstB, 0, int32_t(m_Probesets.size()));
    const int32_t Q = std::clamp(range.lengthB, 0, int32_t(m_Probesets.size()) - P);
    if (Q > 0)
        scene_mapping::EraseClamped(m_Probesets, size_t(P), size_t(P + Q));
    for (size_t i = size_t(rangeIndex); i < m_SceneRanges.size(); ++i)
    {
        // An empty run has no elements to point at, so its start is left alone.
        if (m_SceneRanges[i].lengthA >= 1)
            m_SceneRanges[i].firstA -= N;
        if (m_SceneRanges[i].lengthB >= 1)
            m_SceneRanges[i].firstB -= Q;
    }
    RebuildRendererMap();
    // Without removed systems no atlas was cut, and after the last range no later scene holds
    // atlas indices that would have to move.
    if (N == 0 || wasLast)
        return kNoLightmapIndexRemap;
    return {A1, -(A1 - A0)};
}

// The map can be copied rather than rebuilt, since its indices fit the equally copied renderer
// list.
void EnlightenSceneMapping::CopyFrom(const EnlightenSceneMapping& other)
{
    if (this == &other)
        return;
    m_Renderers = other.m_Renderers;
    m_Systems = other.m_Systems;
    m_Probesets = other.m_Probesets;
    m_SceneRanges = other.m_SceneRanges;
    m_SystemAtlases = other.m_SystemAtlases;
    m_TerrainChunks = other.m_TerrainChunks;
    m_RendererMap = other.m_RendererMap;
}
