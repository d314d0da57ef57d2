#pragma once
// The store of loaded baked GI data. A scene's GI data files are read into records that wait, per scene handle,
// until the scene is committed; committed records are kept by the Hash128 of their system or probe set, beside
// the sorted sets of the loaded hashes, and unloaded when no wanted set holds them or the GI kit no longer uses
// them. A system record also owns the albedo and emission buffers and texture data that albedo updates fill and
// the kit reads; they are made on first use.
//
// Threads: the lock guards the pending records only (scenes may load on another thread); the committed maps,
// the hash sets and the records belong to the GI manager's main-thread calls.

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/hash_map.h"
#include "Runtime/GI/GIDataObjects.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/SortedHashArray.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>

// One GI system's data; every pointer is owned, and a record is copied as plain data (its owner releases it once).
struct RadiosityData
{
    Enlighten::InputWorkspace* inputWorkspace = nullptr;
    Enlighten::PrecomputedVisibilityData* visibilityData = nullptr;
    Enlighten::RadSystemCore* systemCore = nullptr;
    Enlighten::ClusterAlbedoWorkspaceMaterialData* materialData = nullptr;
    Geo::GeoRGBXTexture* rgbxTexture = nullptr;
    ChartMask* chartMask = nullptr;
    Hash128 systemHash;
    // 8-bit RGBA and 16-bit float RGBA, of the albedo texture size.
    uint8_t* albedoTextureData = nullptr;
    uint8_t* emissiveTextureData = nullptr;
    Enlighten::DynamicMaterialWorkspace* dynamicMaterialWorkspace = nullptr;
    Enlighten::AlbedoBuffer* albedoBuffer = nullptr;
    Enlighten::EmissiveBuffer* emissiveBuffer = nullptr;

    // Each answers its field, made first (with all the others of CreateAlbedoData) when it is null; null when
    // they cannot be made.
    uint8_t* GetAlbedoTextureData();
    uint8_t* GetEmissiveTextureData();
    Enlighten::AlbedoBuffer* GetAlbedoBuffer();
    Enlighten::EmissiveBuffer* GetEmissiveBuffer();
    Enlighten::DynamicMaterialWorkspace* GetDynamicMaterialWorkspace();

    // Half the system's output size; false (outputs untouched) without the system core.
    bool GetAlbedoTextureSize(int32_t& width, int32_t& height) const;
    // Needs the system core, the material data and the input workspace, else makes nothing and answers false.
    bool CreateAlbedoData();
    // Frees everything the record owns and clears those fields.
    void Release();
};

struct ProbeSetData
{
    Enlighten::RadProbeSetCore* probeSetCore = nullptr;
    ProbeSetPositions* positions = nullptr;
    Hash128 probeSetHash;

    void Clear() { *this = ProbeSetData(); }
    void Release();
};

// The six files of one system from the folder, each reported when missing or bad; true with `data` filled when
// all six were read, else everything read is released.
bool LoadRadiosityData(const core::string& folder, const Hash128& hash, RadiosityData& data);
// The two files of one probe set, likewise.
bool LoadProbeSetData(const core::string& folder, const Hash128& hash, ProbeSetData& data);

// Answers whether the GI kit currently holds a system or probe set with that data hash.
class IRadiosityDataUsers
{
public:
    virtual bool IsSystemRegistered(const Hash128& hash) = 0;
    virtual bool IsProbeSetRegistered(const Hash128& hash) = 0;

protected:
    ~IRadiosityDataUsers() = default;
};

class RadiosityDataManager
{
public:
    RadiosityDataManager();
    // Waits for any holder of the lock, then releases every record, pending ones included.
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    // The store owns the copy from now on.
    void AddPendingSystem(int32_t sceneHandle, const RadiosityData& data);
    void AddPendingProbeSet(int32_t sceneHandle, const ProbeSetData& data);
    // Moves the scene's pending records into the committed maps; a record whose hash is committed already is
    // released, the committed one stays.
    void CommitScene(int32_t sceneHandle);

    RadiosityData* FindSystem(const Hash128& hash);
    ProbeSetData* FindProbeSet(const Hash128& hash);

    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    // Unloads the committed entries the requested set lacks, in hash order; answers how many. Equal key hashes
    // of the two sets end it at once.
    size_t UnloadSystemsNotIn(SortedHashArray<Hash128>& requested);
    size_t UnloadProbeSetsNotIn(SortedHashArray<Hash128>& requested);
    void UnloadSystemsNotInUse(IRadiosityDataUsers& users);
    void UnloadProbeSetsNotInUse(IRadiosityDataUsers& users);

    SortedHashArray<Hash128>& GetLoadedSystemHashes() { return m_LoadedSystemHashes; }
    SortedHashArray<Hash128>& GetLoadedProbeSetHashes() { return m_LoadedProbeSetHashes; }

    // First 64-bit word, then second, unsigned: the order of SortedHashArray.
    struct HashLess
    {
        bool operator()(const Hash128& a, const Hash128& b) const
        {
            return sorted_hash_array::KeyOf(a) < sorted_hash_array::KeyOf(b);
        }
    };

private:
    typedef std::map<Hash128, RadiosityData, HashLess, stl_allocator<std::pair<const Hash128, RadiosityData>, kMemGIId>>
        SystemMap;
    typedef std::map<Hash128, ProbeSetData, HashLess, stl_allocator<std::pair<const Hash128, ProbeSetData>, kMemGIId>>
        ProbeSetMap;

    Mutex m_Lock;
    core::hash_map<int32_t, dynamic_array<RadiosityData>> m_PendingSystems;
    core::hash_map<int32_t, dynamic_array<ProbeSetData>> m_PendingProbeSets;
    SortedHashArray<Hash128> m_LoadedSystemHashes;
    SystemMap m_Systems;
    SortedHashArray<Hash128> m_LoadedProbeSetHashes;
    ProbeSetMap m_ProbeSets;
};
