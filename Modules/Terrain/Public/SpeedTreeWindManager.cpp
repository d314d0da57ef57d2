/*
 * Decides which wind moves each tree and writes it into shader property sheets. Once per frame the
 * player loop calls Update, which advances the winds that trees asked for since the previous one.
 * GetWindValues then resolves a tree to the wind of its asset or, near spherical zones, to a
 * private pooled wind, and marks that wind for the next Update. FillWindSheet combines the wind's
 * table with the tree's own clocks. m_Time links these steps: it keys the cached global wind and
 * limits each tree to one clock step per update.
 */
#include "Modules/Terrain/Public/SpeedTreeWindManager.h"

#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IWind.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace
{
// Null before creation and after destruction, so users check it first.
SpeedTreeWindManager* s_Manager = nullptr;

// Modes for IWind: the directional one is asked once for the whole world with an empty box, the
// spherical one with a tree's box.
constexpr int kDirectionalZones = 0;
constexpr int kSphericalZones = 1;
constexpr int kMeshProperties = 1 + kSpeedTreeWindShaderValues;
// The enabled float plus the three vectors below; change it together with that list.
constexpr int kBillboardProperties = 4;
// The shader-table vectors a billboard takes.
constexpr int kBillboardVectors[3] = {0, 1, 6};

// Property ids, looked up once.
struct WindPropertyNames
{
    FastPropertyName enabled{"_WindEnabled"};
    // Entry i names vector i of the wind's shader table, so the order is fixed by
    // SpeedTreeWind::Advance.
    FastPropertyName vectors[kSpeedTreeWindShaderValues] = {
        FastPropertyName("_ST_WindVector"),           FastPropertyName("_ST_WindGlobal"),
        FastPropertyName("_ST_WindBranch"),           FastPropertyName("_ST_WindBranchTwitch"),
        FastPropertyName("_ST_WindBranchWhip"),       FastPropertyName("_ST_WindBranchAnchor"),
        FastPropertyName("_ST_WindBranchAdherences"), FastPropertyName("_ST_WindTurbulences"),
        FastPropertyName("_ST_WindLeaf1Ripple"),      FastPropertyName("_ST_WindLeaf1Tumble"),
        FastPropertyName("_ST_WindLeaf1Twitch"),      FastPropertyName("_ST_WindLeaf2Ripple"),
        FastPropertyName("_ST_WindLeaf2Tumble"),      FastPropertyName("_ST_WindLeaf2Twitch"),
        FastPropertyName("_ST_WindFrondRipple")};
    FastPropertyName animation{"_ST_WindAnimation"};
};

// Built on the first call rather than during static initialization.
const WindPropertyNames& Names()
{
    static const WindPropertyNames names;
    return names;
}

// Where the state's ten times go in the mesh sheet: table vector and component of clock m.
constexpr int kClockVector[kSpeedTreeWindClocks] = {1, 2, 2, 8, 9, 10, 11, 12, 13, 14};
// Read in pairs: clock 5 goes to vector 10, component 2, which is the z where
// SpeedTreeWind::Advance puts it.
constexpr int kClockComponent[kSpeedTreeWindClocks] = {0, 0, 2, 0, 0, 2, 0, 0, 2, 0};

// Without a wind module the answer is zero, which the rest of the code treats as calm.
Vector3f WindVector(const AABB& box, int mode)
{
    IWind* wind = GetIWind();
    return wind != nullptr ? wind->ComputeWindVector(box, mode) : Vector3f(0.0f, 0.0f, 0.0f);
}

bool IsZero(const Vector3f& v)
{
    return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f;
}

// Splits a wind vector into heading and strength: (0, 0, 0.5) becomes (0, 0, 1) at 0.5. A vector
// near zero has no usable heading, so the old target heading stays and only the strength fades
// out.
void ApplyTarget(SpeedTreeWind& wind, const Vector3f& v)
{
    const float length = Magnitude(v);
    if (length > 1e-6f)
        wind.SetDirectionAndStrength(v / length, length);
    else
        wind.SetDirectionAndStrength(wind.GetTargetDirection(), 0.0f);
}

// Reads the whole vector, changes one component and writes it back; a property the sheet lacks is
// not added.
void SetVectorComponent(ShaderPropertySheet& sheet, int32_t name, int component, float value)
{
    const int32_t index = sheet.FindPropertyIndex(name, kShaderPropVector);
    if (index < 0)
        return;
    float vector[4];
    sheet.GetVector(index, vector);
    vector[component] = value;
    sheet.SetVector(name, vector);
}

// Every wind property of the kind, added in order where missing.
void SetWindValuesToZero(ShaderPropertySheet& sheet, bool billboard)
{
    const WindPropertyNames& names = Names();
    const float zero[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    sheet.SetFloat(names.enabled.index, 0.0f);
    if (billboard)
        for (int vector : kBillboardVectors)
            sheet.SetVector(names.vectors[vector].index, zero);
    else
        for (const FastPropertyName& name : names.vectors)
            sheet.SetVector(name.index, zero);
}

void WindUpdate()
{
    if (s_Manager == nullptr)
        return;
    TimeManager* time = GetTimeManagerPtr();
    s_Manager->Update(time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f);
}
} // namespace

// The pool grows by twenty private winds at a time. The two hashes come from sheets made by
// PrepareWindSheet, so FillWindSheet can recognize a sheet that is still empty.
SpeedTreeWindManager::SpeedTreeWindManager()
    : m_Pool(kMemTerrain, sizeof(SpeedTreeLocalWind), 20 * sizeof(SpeedTreeLocalWind)), m_Registered(kMemTerrain),
      m_Local(kMemTerrain)
{
    ShaderPropertySheet sheet(kMemTerrain);
    PrepareWindSheet(sheet, false);
    m_EmptyMeshHash = sheet.ComputeHash();
    PrepareWindSheet(sheet, true);
    m_EmptyBillboardHash = sheet.ComputeHash();
}

SpeedTreeWindManager::~SpeedTreeWindManager()
{
    // The pool frees every private wind with its bubbles.
    m_Local.clear();
    m_Registered.clear();
}

// Matches by address. The pointer holds only until m_Registered next changes.
SpeedTreeWindManager::Entry* SpeedTreeWindManager::FindEntry(const SpeedTreeWind& wind)
{
    for (Entry& entry : m_Registered)
        if (entry.wind == &wind)
            return &entry;
    return nullptr;
}

bool SpeedTreeWindManager::IsRegistered(const SpeedTreeWind& wind) const
{
    return const_cast<SpeedTreeWindManager*>(this)->FindEntry(wind) != nullptr;
}

void SpeedTreeWindManager::RegisterWind(SpeedTreeWind& wind)
{
    if (FindEntry(wind) != nullptr)
        return;
    // Fills the table with neutral values and sets the wind's last time, so its first real advance
    // spans one update and not all the time since start.
    wind.Advance(false, m_Time);
    m_Registered.push_back(Entry{&wind, false});
}

void SpeedTreeWindManager::UnregisterWind(SpeedTreeWind& wind)
{
    Entry* entry = FindEntry(wind);
    if (entry != nullptr)
        m_Registered.erase(entry);
}

Vector3f SpeedTreeWindManager::GetGlobalWind()
{
    // One query per value of m_Time. The flag covers the first call, when the stored time could
    // already match.
    if (!m_HasGlobalWind || m_GlobalWindTime != m_Time)
    {
        m_GlobalWind = WindVector(AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)), kDirectionalZones);
        m_GlobalWindTime = m_Time;
        m_HasGlobalWind = true;
    }
    return m_GlobalWind;
}

// Gives null when the pool has no block; ResolveWind then falls back to the shared wind.
SpeedTreeLocalWind* SpeedTreeWindManager::NewLocalWind()
{
    void* block = m_Pool.Allocate();
    if (block == nullptr)
        return nullptr;
    std::memset(block, 0, sizeof(SpeedTreeLocalWind));
    return new (block) SpeedTreeLocalWind();
}

// m_Local stays sorted by address, which the binary search here and in ReleaseLocalWind depends
// on.
void SpeedTreeWindManager::InsertLocal(SpeedTreeLocalWind* local)
{
    auto at = std::lower_bound(m_Local.begin(), m_Local.end(), local);
    if (at == m_Local.end() || *at != local)
        m_Local.insert(at, local);
}

void SpeedTreeWindManager::ReleaseLocalWind(SpeedTreeLocalWind* local)
{
    if (local == nullptr)
        return;
    // Taken off the list before the block is returned, or Update would walk into freed memory. The
    // caller has to clear its own pointer.
    auto at = std::lower_bound(m_Local.begin(), m_Local.end(), local);
    if (at != m_Local.end() && *at == local)
        m_Local.erase(at);
    local->~SpeedTreeLocalWind();
    m_Pool.Deallocate(local);
}

// Returns the shared wind, a private one, or null when there is neither. The tree keeps *local
// between calls, and this method creates it, reuses it or clears it.
SpeedTreeWind* SpeedTreeWindManager::ResolveWind(const AABB& box, SpeedTreeLocalWind** local,
                                                 SpeedTreeWindAsset* asset)
{
    const Vector3f global = GetGlobalWind();
    Entry* entry = asset != nullptr ? FindEntry(asset->GetWind()) : nullptr;
    // A wind that is calm, settled and under no global wind is left unmarked, so Update merely
    // moves its time along. The transition test keeps a dying wind advancing until it has faded.
    if (entry != nullptr &&
        (entry->wind->GetTargetStrength() != 0.0f || entry->wind->IsTransitioning() || !IsZero(global)))
        entry->needsUpdate = true;
    SpeedTreeWind* shared = entry != nullptr ? entry->wind : nullptr;

    const Vector3f spherical = WindVector(box, kSphericalZones);
    if (*local == nullptr)
    {
        // No zone reaches the tree, or there is no tuning to copy, so no private wind is made.
        if (IsZero(spherical) || asset == nullptr)
            return shared;
        SpeedTreeLocalWind* block = NewLocalWind();
        if (block == nullptr)
            return shared;
        // Copying the live state as well lets the tree leave the shared wind without a visible
        // jump.
        if (shared != nullptr)
            block->wind = *shared;
        else
        {
            block->wind.CopyParams(asset->GetWind());
            // Sets the last time to m_Time before the target is applied; otherwise the transition
            // would start from the never-advanced mark of -1.
            block->wind.Advance(true, m_Time);
        }
        ApplyTarget(block->wind, global + spherical);
        InsertLocal(block);
        *local = block;
    }

    SpeedTreeLocalWind* block = *local;
    block->box = box;
    const SpeedTreeWind& wind = block->wind;
    // The private wind is kept while it eases or while its target differs from the global wind by
    // more than about 1e-5 in length. When the tree leaves a zone, Update steers it back to the
    // global wind, and only after it has arrived is it released here and the shared one returned.
    if (wind.IsTransitioning() ||
        SqrMagnitude(global - wind.GetTargetDirection() * wind.GetTargetStrength()) > 1e-10f)
    {
        block->needsUpdate = true;
        return &block->wind;
    }
    ReleaseLocalWind(block);
    *local = nullptr;
    return shared;
}

// Several calls within one update, for example from several cameras, step the tree's clocks only
// once. With no wind the state is reset, so old clock values are not carried over.
SpeedTreeWind* SpeedTreeWindManager::GetWindValues(SpeedTreeLocalWindState& state, SpeedTreeLocalWind** local,
                                                   const AABB& box, SpeedTreeWindAsset* asset)
{
    SpeedTreeWind* wind = ResolveWind(box, local, asset);
    if (wind == nullptr)
    {
        state.Reset();
        return nullptr;
    }
    if (state.lastUpdateTime != m_Time)
    {
        state.lastUpdateTime = m_Time;
        wind->AdvanceLocalTimes(state);
    }
    return wind;
}

void SpeedTreeWindManager::Update(float time)
{
    // m_Time still holds the previous time here, so this is the same global vector the trees were
    // resolved against, if one was cached.
    const Vector3f global = GetGlobalWind();
    for (Entry& entry : m_Registered)
    {
        // Being marked lasts for one update: a wind no tree asks for again stops advancing, and
        // only its last time follows, so it resumes without a large step.
        if (entry.needsUpdate)
        {
            ApplyTarget(*entry.wind, global);
            entry.wind->Advance(true, time);
            entry.needsUpdate = false;
        }
        else
            entry.wind->SetLastTime(time);
    }
    for (SpeedTreeLocalWind* local : m_Local)
    {
        if (local->needsUpdate)
        {
            // The zones are sampled anew at the box the tree last passed to ResolveWind.
            ApplyTarget(local->wind, global + WindVector(local->box, kSphericalZones));
            local->wind.Advance(true, time);
            local->needsUpdate = false;
        }
        else
            local->wind.SetLastTime(time);
    }
    // Set last, which makes the next GetGlobalWind query afresh and lets each tree step its clocks
    // again.
    m_Time = time;
}

// Clears before filling, so the sheet holds just the properties of its kind, whatever it had
// before.
void SpeedTreeWindManager::PrepareWindSheet(ShaderPropertySheet& sheet, bool billboard)
{
    sheet.Clear(true);
    sheet.ReserveProperties(billboard ? kBillboardProperties : kMeshProperties);
    SetWindValuesToZero(sheet, billboard);
}

void SpeedTreeWindManager::FillWindSheet(ShaderPropertySheet& sheet, bool billboard, const SpeedTreeWind* wind,
                                         const SpeedTreeLocalWindState& state) const
{
    const WindPropertyNames& names = Names();
    if (wind == nullptr)
    {
        // An empty sheet stays as it is: no rewrite, no rehash.
        if (sheet.GetHash() == (billboard ? m_EmptyBillboardHash : m_EmptyMeshHash))
            return;
        SetWindValuesToZero(sheet, billboard);
        sheet.ComputeHash();
        return;
    }

    const Vector4f* table = wind->GetShaderTable();
    sheet.SetFloat(names.enabled.index, 1.0f);
    if (billboard)
    {
        for (int vector : kBillboardVectors)
            sheet.SetVector(names.vectors[vector].index, table[vector].GetPtr());
        // Without the clock a billboard's values depend on the wind alone; SetBillboardWindTime
        // puts in the tree's own clock 0.
        SetVectorComponent(sheet, names.vectors[1].index, 0, 0.0f);
    }
    else
    {
        for (int i = 0; i < kSpeedTreeWindShaderValues; ++i)
        {
            Vector4f value = table[i];
            // The tree's clocks replace those of the wind. For vector 2, clocks 1 and 2 overwrite
            // x and z, while the sampled distances in y and w stay.
            for (int m = 0; m < kSpeedTreeWindClocks; ++m)
                if (kClockVector[m] == i)
                    value[kClockComponent[m]] = state.times[m];
            sheet.SetVector(names.vectors[i].index, value.GetPtr());
        }
    }
    // Follows the last write, because the empty-sheet test above relies on the stored hash
    // matching the contents.
    sheet.ComputeHash();
}

void SpeedTreeWindManager::CopyBillboardWindValues(ShaderPropertySheet& billboard, const ShaderPropertySheet& mesh)
{
    const WindPropertyNames& names = Names();
    // Starting from zeros means that whatever the mesh sheet lacks reads as no wind.
    PrepareWindSheet(billboard, true);
    const int32_t enabled = mesh.FindPropertyIndex(names.enabled.index, kShaderPropFloat);
    if (enabled >= 0)
        billboard.SetFloat(names.enabled.index, mesh.GetFloat(enabled));
    for (int vector : kBillboardVectors)
    {
        const int32_t index = mesh.FindPropertyIndex(names.vectors[vector].index, kShaderPropVector);
        if (index < 0)
            continue;
        float value[4];
        mesh.GetVector(index, value);
        billboard.SetVector(names.vectors[vector].index, value);
    }
    SetVectorComponent(billboard, names.vectors[1].index, 0, 0.0f);
}

// Expects a sheet that already has the global wind vector; without it nothing is written.
void SpeedTreeWindManager::SetBillboardWindTime(ShaderPropertySheet& billboard, const SpeedTreeLocalWindState& state)
{
    SetVectorComponent(billboard, Names().vectors[1].index, 0, state.times[0]);
}

SpeedTreeWindManager* GetSpeedTreeWindManager()
{
    return s_Manager;
}

void CreateSpeedTreeWindManager()
{
    if (s_Manager != nullptr)
        return;
    // The update callback is installed only once the manager exists; a second call changes
    // nothing.
    s_Manager = ZORVA_NEW(SpeedTreeWindManager, kMemTerrain)();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_WindUpdate] = &WindUpdate;
}

void DestroySpeedTreeWindManager()
{
    if (s_Manager == nullptr)
        return;
    // The callback goes first, then the manager. Clearing the pointer lets wind assets destroyed
    // later skip unregistering.
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PreUpdate_WindUpdate] = nullptr;
    ZORVA_DELETE(s_Manager, kMemTerrain);
    s_Manager = nullptr;
}
