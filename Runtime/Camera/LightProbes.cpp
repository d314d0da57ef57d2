/*
 * Loads baked light probes, checks them against each other and answers lookups of probe sets by
 * hash. A read fills the arrays in the fixed order of the Transfer functions, ValidateData then
 * empties the asset if an index points outside its array, and the probe-data callback fires last,
 * so listeners see the checked state. Lookups come in two forms: a sorted table that the caller
 * builds from the sets, and the map stored in the asset, which is searched as it was written. Both
 * depend on the one key order of Hash128KeyLess. Real-time coefficients are attached by pointer
 * and checked for size alone.
 */
#include "Runtime/Camera/LightProbes.h"

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Utilities/LogAssert.h"

#include <algorithm>
#include <cstring>

ZORVA_IMPLEMENT_OBJECT(LightProbes, 258, kTypeNoFlags)

template <> struct SerializeTraits<ProbeSetIndexMap>
{
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> static void Transfer(ProbeSetIndexMap& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

namespace
{
namespace light_probes
{
// Four slots as a "staticvector": always written with count 4; a read keeps at most four entries and leaves
// the slots past the stored count as they were.
template <class T> struct StaticVectorField
{
    // Points at the owner's array of four, which is not owned here.
    T* slots;
};
} // namespace light_probes
} // namespace

template <class T> struct SerializeTraits<light_probes::StaticVectorField<T>>
{
    static const char* GetTypeString() { return "staticvector"; }
    template <class TransferFunction>
    static void Transfer(light_probes::StaticVectorField<T>& field, TransferFunction& transfer)
    {
        constexpr size_t kSlots = LightProbeOcclusion::kSlots;
        // The values pass through a temporary array because the stored count may differ from four;
        // reading straight into the slots could run past them. With a stored count of 2, slots 2
        // and 3 keep their defaults.
        dynamic_array<T> items(kMemTempAlloc);
        items.assign(field.slots, field.slots + kSlots);
        transfer.TransferSTLStyleArray(items);
        if (transfer.IsReading())
            std::copy(items.begin(), items.begin() + std::min(items.size(), kSlots), field.slots);
    }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kMightContainPPtr = false;
};

template <class TransferFunction> void Tetrahedron::Transfer(TransferFunction& transfer)
{
    // The brackets are part of the field names: the file holds eight separate integers, not two
    // arrays with a count, so these strings are part of the format.
    static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
    static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(indices[i], kIndexNames[i]);
    for (int i = 0; i < 4; ++i)
        transfer.Transfer(neighbors[i], kNeighborNames[i]);
    transfer.Transfer(matrix, "matrix");
}

template <class TransferFunction> void ProbeSetTetrahedralization::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
    // The alignment calls belong to the stored layout as much as the fields do; moving or dropping
    // one shifts everything read after it.
    transfer.Align();
    transfer.Transfer(m_HullRays, "m_HullRays");
    transfer.Align();
}

template <class TransferFunction> void ProbeSetIndex::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Hash, "m_Hash");
    transfer.Transfer(m_Offset, "m_Offset");
    transfer.Transfer(m_Size, "m_Size");
}

template <class TransferFunction> void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Align();
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.Align();
    transfer.Transfer(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap");
}

template <class TransferFunction> void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    // The wrappers hold pointers to the member arrays, so a read through these locals lands in the
    // members themselves.
    light_probes::StaticVectorField<int32_t> lights = {m_ProbeOcclusionLightIndex};
    light_probes::StaticVectorField<float> occlusion = {m_Occlusion};
    light_probes::StaticVectorField<int8_t> channels = {m_OcclusionMaskChannel};
    transfer.Transfer(lights, "m_ProbeOcclusionLightIndex");
    transfer.Transfer(occlusion, "m_Occlusion");
    transfer.Transfer(channels, "m_OcclusionMaskChannel");
}

LightProbes::LightProbes(MemLabelId label, ObjectCreationMode mode) : Super(label, mode) {}

template <class TransferFunction> void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Align();
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
    transfer.Align();
    // The check has to wait until the last array is in, because it compares the arrays with each
    // other.
    if (transfer.IsReading())
        ValidateData();
    // Fires for writes as well as reads.
    GetModuleCallbackRecord().probeDataChanged.Invoke();
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(LightProbes)

bool LightProbes::ValidateData()
{
    // Counts are widened to 64 bits so that sums such as offset plus size cannot overflow:
    // 2147483647 + 1 stays a large positive number and is refused.
    const int64_t probeCount = int64_t(m_Data.m_Positions.size());
    const int64_t tetrahedronCount = int64_t(m_Data.m_Tetrahedralization.m_Tetrahedra.size());
    const int64_t setCount = int64_t(m_Data.m_ProbeSets.size());
    const char* fault = nullptr;
    int64_t usedProbes = 0, usedByOuterCells = 0;
    for (const Tetrahedron& tetrahedron : m_Data.m_Tetrahedralization.m_Tetrahedra)
    {
        // In an outer cell the fourth index is a negative marker rather than a probe, so three
        // corners are checked.
        const int corners = tetrahedron.IsOuterCell() ? 3 : 4;
        for (int i = 0; i < corners && fault == nullptr; ++i)
        {
            if (tetrahedron.indices[i] < 0 || tetrahedron.indices[i] >= probeCount)
                fault = "a tetrahedron corner names no probe";
            // Keeps the highest probe index in use plus one, which is the length another array
            // needs to cover the mesh. Corners 0, 5 and 9 give 10.
            usedProbes = std::max<int64_t>(usedProbes, int64_t(tetrahedron.indices[i]) + 1);
            if (tetrahedron.IsOuterCell())
                usedByOuterCells = std::max<int64_t>(usedByOuterCells, int64_t(tetrahedron.indices[i]) + 1);
        }
        // All four neighbours must exist, for outer cells too; a negative value is not accepted as
        // "no neighbour".
        for (int i = 0; i < 4 && fault == nullptr; ++i)
            if (tetrahedron.neighbors[i] < 0 || tetrahedron.neighbors[i] >= tetrahedronCount)
                fault = "a tetrahedron neighbour names no tetrahedron";
        if (fault != nullptr)
            break;
    }
    // Hull rays are needed only as far as the highest probe that an outer cell uses, so the array
    // may be shorter than the positions.
    if (fault == nullptr && int64_t(m_Data.m_Tetrahedralization.m_HullRays.size()) < usedByOuterCells)
        fault = "the hull rays do not cover the probes of the outer cells";
    if (fault == nullptr && int64_t(m_BakedCoefficients.size()) < usedProbes)
        fault = "the coefficients do not cover the probes of the mesh";
    // With 100 probes, offset 90 and size 10 pass while size 11 fails. An empty set at offset 100
    // is accepted.
    for (const ProbeSetIndex& set : m_Data.m_ProbeSets)
        if (fault == nullptr &&
            (set.m_Offset < 0 || set.m_Size < 0 || int64_t(set.m_Offset) + int64_t(set.m_Size) > probeCount))
            fault = "a probe set lies outside the probes";
    for (const ProbeSetIndexMap::Entry& entry : m_Data.m_NonTetrahedralizedProbeSetIndexMap.entries)
        if (fault == nullptr && (entry.second < 0 || entry.second >= setCount))
            fault = "a probe-set map entry names no probe set";
    if (fault == nullptr)
        return true;
    // Names the first fault found, since later checks are skipped once one is set.
    ErrorStringMsg("Light probes '%s' are refused: %s; the asset is used without probes.", GetName(), fault);
    // All the arrays go together, because they index one another and a partly emptied asset would
    // break the same rules again.
    m_Data.m_Tetrahedralization.m_Tetrahedra.clear_dealloc();
    m_Data.m_Tetrahedralization.m_HullRays.clear_dealloc();
    m_Data.m_ProbeSets.clear_dealloc();
    m_Data.m_Positions.clear_dealloc();
    m_Data.m_NonTetrahedralizedProbeSetIndexMap.entries.clear_dealloc();
    m_BakedCoefficients.clear_dealloc();
    m_BakedLightOcclusion.clear_dealloc();
    return false;
}

bool Hash128KeyLess(const Hash128& a, const Hash128& b)
{
    // The table sort and both binary searches share this order. The stored map is not sorted again
    // after loading, so a change here would make lookups in existing assets miss.
    const uint64_t a0 = a.GetHalf(0), b0 = b.GetHalf(0);
    if (a0 != b0)
        return a0 < b0;
    return a.GetHalf(1) < b.GetHalf(1);
}

LightProbes* GetActiveLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettings();
    return settings != nullptr ? settings->GetLightProbes() : nullptr;
}

int32_t GetProbeCount(const LightProbeData& data)
{
    return int32_t(data.m_Positions.size());
}

// The table copies the sets, so it must be rebuilt when the probe data change. The sort is not
// stable: of two sets with the same hash, either may come first.
void BuildProbeSetTable(const LightProbeData& data, ProbeSetTable& table)
{
    table.clear();
    table.reserve(data.m_ProbeSets.size());
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        table.push_back(ProbeSetTableEntry{set.m_Hash, set});
    std::sort(table.begin(), table.end(),
              [](const ProbeSetTableEntry& a, const ProbeSetTableEntry& b) { return Hash128KeyLess(a.key, b.key); });
}

int32_t FindProbeSetOffset(const ProbeSetTable& table, const Hash128& hash)
{
    // The search gives the first entry not below the hash, which may be the end or a greater key,
    // hence the two tests that follow.
    const ProbeSetTableEntry* found = std::lower_bound(table.begin(), table.end(), hash,
                                                       [](const ProbeSetTableEntry& entry, const Hash128& key)
                                                       { return Hash128KeyLess(entry.key, key); });
    return found != table.end() && found->key == hash ? found->set.m_Offset : -1;
}

// The map's value is an index into m_ProbeSets, not a probe offset, so the result takes a second
// step through that array. The index is checked against the sets once more, which keeps the lookup
// within bounds even if the data changed after validation.
std::pair<int32_t, int32_t> FindNonTetrahedralizedProbeSet(const LightProbes& probes, const Hash128& hash)
{
    const LightProbeData& data = probes.GetData();
    const dynamic_array<ProbeSetIndexMap::Entry>& entries = data.m_NonTetrahedralizedProbeSetIndexMap.entries;
    const ProbeSetIndexMap::Entry* found = std::lower_bound(entries.begin(), entries.end(), hash,
                                                            [](const ProbeSetIndexMap::Entry& entry, const Hash128& key)
                                                            { return Hash128KeyLess(entry.first, key); });
    if (found == entries.end() || found->first != hash || found->second < 0 ||
        size_t(found->second) >= data.m_ProbeSets.size())
        return {-1, 0};
    const ProbeSetIndex& set = data.m_ProbeSets[size_t(found->second)];
    return {set.m_Offset, set.m_Size};
}

// For 100 probes the array must have exactly 100 entries. A refused array leaves the one attached
// before in place and fires no callback.
bool SetRealtimeCoefficients(LightProbes& probes, const dynamic_array<SphericalHarmonicsL2>* coefficients)
{
    if (coefficients != nullptr && coefficients->size() != size_t(GetProbeCount(probes.GetData())))
        return false;
    // Graphics jobs read the array through the sampling context.
    if (GfxDevice* device = GetUncheckedGfxDevice())
        device->CompleteAllPendingJobFences();
    // Just the pointer is kept, so the array must stay alive until another call replaces or
    // detaches it.
    probes.m_RealtimeCoefficients = coefficients;
    GetModuleCallbackRecord().probeDataChanged.Invoke();
    return true;
}
