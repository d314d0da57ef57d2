#pragma once
// The baked light probes of a scene: probe positions, a tetrahedral mesh between them with a shell of open
// outer cells around it, nine spherical-harmonics coefficients per colour channel for every probe and the
// baked occlusion of up to four lights per probe. Probes are grouped into sets named by a Hash128. The asset
// arrives complete from its file; the only change at run time is the real-time coefficient array that the GI
// system attaches. Data that break the mesh's invariants (indices past the arrays) are refused at load, and
// the asset then holds no probes.

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/Matrix3x4.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

// An inner tetrahedron (four probe corners) or an outer cell (indices[3] negative: -1 cubic, other values
// quadratic); neighbour i lies across the face opposite corner i.
struct Tetrahedron
{
    int32_t indices[4] = {};
    int32_t neighbors[4] = {};
    Matrix3x4f matrix;

    bool IsOuterCell() const { return indices[3] < 0; }

    static const char* GetTypeString() { return "Tetrahedron"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra{kMemDynamicArray};
    // Per probe: the direction in which an outer cell's corner at that probe moves outward.
    dynamic_array<Vector3f> m_HullRays{kMemDynamicArray};

    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset = 0;
    int32_t m_Size = 0;

    static const char* GetTypeString() { return "ProbeSetIndex"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// Ascending by key, stored as a "map" and read in stored order.
struct ProbeSetIndexMap
{
    typedef std::pair<Hash128, int32_t> Entry;
    dynamic_array<Entry> entries{kMemGI};
};

struct LightProbeData
{
    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets{kMemGI};
    dynamic_array<Vector3f> m_Positions{kMemGI};
    ProbeSetIndexMap m_NonTetrahedralizedProbeSetIndexMap;

    static const char* GetTypeString() { return "LightProbeData"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

struct LightProbeOcclusion
{
    static constexpr int kSlots = 4;
    int32_t m_ProbeOcclusionLightIndex[kSlots] = {-1, -1, -1, -1};
    float m_Occlusion[kSlots] = {1.0f, 1.0f, 1.0f, 1.0f};
    int8_t m_OcclusionMaskChannel[kSlots] = {-1, -1, -1, -1};

    static const char* GetTypeString() { return "LightProbeOcclusion"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);
};

// The sets of the probe data by hash, ascending; owned by its caller.
struct ProbeSetTableEntry
{
    Hash128 key;
    ProbeSetIndex set;
};
typedef dynamic_array<ProbeSetTableEntry> ProbeSetTable;

// The order of Hash128 keys: the first eight bytes as a little-endian number, then the last eight.
bool Hash128KeyLess(const Hash128& a, const Hash128& b);

class LightProbes : public NamedObject
{
    ZORVA_DECLARE_OBJECT(LightProbes, NamedObject)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    LightProbes(MemLabelId label, ObjectCreationMode mode);

    LightProbeData& GetData() { return m_Data; }
    const LightProbeData& GetData() const { return m_Data; }
    dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() { return m_BakedCoefficients; }
    const dynamic_array<SphericalHarmonicsL2>& GetBakedCoefficients() const { return m_BakedCoefficients; }
    dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() { return m_BakedLightOcclusion; }
    const dynamic_array<LightProbeOcclusion>& GetBakedLightOcclusion() const { return m_BakedLightOcclusion; }
    const dynamic_array<SphericalHarmonicsL2>* GetRealtimeCoefficients() const { return m_RealtimeCoefficients; }

    // Empties the asset when its data break the invariants, with an error naming it; true when they hold.
    bool ValidateData();

private:
    LightProbeData m_Data;
    dynamic_array<SphericalHarmonicsL2> m_BakedCoefficients{kMemDynamicArray};
    dynamic_array<LightProbeOcclusion> m_BakedLightOcclusion{kMemDynamicArray};
    // Owned by the real-time GI system.
    const dynamic_array<SphericalHarmonicsL2>* m_RealtimeCoefficients = nullptr;

    friend bool SetRealtimeCoefficients(LightProbes& probes, const dynamic_array<SphericalHarmonicsL2>* coefficients);
};

// The asset that the active lightmap settings name in "m_LightProbes"; null without one.
LightProbes* GetActiveLightProbes();

int32_t GetProbeCount(const LightProbeData& data);
void BuildProbeSetTable(const LightProbeData& data, ProbeSetTable& table);
// The set's first probe, -1 when the table does not hold the hash.
int32_t FindProbeSetOffset(const ProbeSetTable& table, const Hash128& hash);
// (offset, size) of a set whose probes are not corners of the mesh; (-1, 0) when not found.
std::pair<int32_t, int32_t> FindNonTetrahedralizedProbeSet(const LightProbes& probes, const Hash128& hash);
// A non-null array is taken only when it holds one entry per probe; null always detaches. Pending graphics
// jobs finish before the reference changes. False when refused.
bool SetRealtimeCoefficients(LightProbes& probes, const dynamic_array<SphericalHarmonicsL2>* coefficients);
