#pragma once
// Keeps every tree wind moving and hands the results to the trees. Each loaded wind asset has one shared
// wind, used by the trees of its model that stand only in directional wind; a tree inside spherical wind
// gets a private copy from a block pool, until the spherical wind is gone and the copy has eased back.
// Once a frame ("PreUpdate/WindUpdate") the winds that visible trees asked for get the zones' wind and
// advance; the others are only kept on time. Main thread only.

#include "Modules/Terrain/Public/SpeedTreeWind.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/MemoryPool.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class ShaderPropertySheet;
class SpeedTreeWindAsset;

// A tree's private wind, with the box it was last resolved at.
struct SpeedTreeLocalWind
{
    AABB box;
    SpeedTreeWind wind;
    bool needsUpdate = false;
};

class SpeedTreeWindManager
{
public:
    SpeedTreeWindManager();
    ~SpeedTreeWindManager();
    SpeedTreeWindManager(const SpeedTreeWindManager&) = delete;
    SpeedTreeWindManager& operator=(const SpeedTreeWindManager&) = delete;

    // A wind registered already is left alone; a new one is advanced once with the wind off.
    void RegisterWind(SpeedTreeWind& wind);
    void UnregisterWind(SpeedTreeWind& wind);
    bool IsRegistered(const SpeedTreeWind& wind) const;

    // The wind the tree uses this frame (null for none, its state then reset); `local` is the tree's
    // private block, set or cleared here. The state's times advance once per manager time.
    SpeedTreeWind* GetWindValues(SpeedTreeLocalWindState& state, SpeedTreeLocalWind** local, const AABB& box,
                                 SpeedTreeWindAsset* asset);
    // Null does nothing.
    void ReleaseLocalWind(SpeedTreeLocalWind* local);

    static void PrepareWindSheet(ShaderPropertySheet& sheet, bool billboard);
    // A prepared sheet takes the wind's values (and the state's times) or, without a wind, zeros.
    void FillWindSheet(ShaderPropertySheet& sheet, bool billboard, const SpeedTreeWind* wind,
                       const SpeedTreeLocalWindState& state) const;
    static void CopyBillboardWindValues(ShaderPropertySheet& billboard, const ShaderPropertySheet& mesh);
    static void SetBillboardWindTime(ShaderPropertySheet& billboard, const SpeedTreeLocalWindState& state);

    void Update(float time);

    float GetTime() const { return m_Time; }
    size_t GetRegisteredCount() const { return m_Registered.size(); }
    size_t GetLocalWindCount() const { return m_Local.size(); }

private:
    struct Entry
    {
        SpeedTreeWind* wind;
        bool needsUpdate;
    };

    Vector3f GetGlobalWind();
    Entry* FindEntry(const SpeedTreeWind& wind);
    SpeedTreeWind* ResolveWind(const AABB& box, SpeedTreeLocalWind** local, SpeedTreeWindAsset* asset);
    SpeedTreeLocalWind* NewLocalWind();
    void InsertLocal(SpeedTreeLocalWind* local);

    MemoryPool m_Pool;
    dynamic_array<Entry> m_Registered;
    // Sorted by address, no duplicates.
    dynamic_array<SpeedTreeLocalWind*> m_Local;
    Vector3f m_GlobalWind = Vector3f(0.0f, 0.0f, 0.0f);
    float m_GlobalWindTime = 0.0f;
    bool m_HasGlobalWind = false;
    float m_Time = 0.0f;
    uint32_t m_EmptyMeshHash = 0;
    uint32_t m_EmptyBillboardHash = 0;
};

// Null before the terrain module's start-up and after its clean-up.
SpeedTreeWindManager* GetSpeedTreeWindManager();
void CreateSpeedTreeWindManager();
void DestroySpeedTreeWindManager();
