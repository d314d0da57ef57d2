/*
 * Loads, keeps and frees the baked data of GI systems and probe sets. LoadRadiosityData and
 * LoadProbeSetData fill a record, AddPending parks it under its scene, CommitScene moves it into
 * the map by hash, and the unload calls free it. The templates in `radiositydata` serve both kinds
 * of record, and they change each map together with its set of loaded hashes, so that the two
 * agree. Records have no destructor that frees, so each path that drops one must call Release
 * first.
 */
#include "Runtime/GI/RadiosityDataManager.h"

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/GI/HashFile.h"

#include <cstring>

namespace
{
namespace radiositydata
{
// A size of 0 allocates nothing and gives null, which MakeInKitBlock passes on as a failure.
void* AllocateKitBlock(uint32_t size, const char* text)
{
    return size != 0 ? GEO_ALIGNED_MALLOC(size, 16, text) : nullptr;
}

// The kit makes its object in the block; a block it refuses goes back.
template <class T, class Source, class MakeObject>
T* MakeInKitBlock(uint32_t size, const char* text, const Source* source, MakeObject make)
{
    void* memory = AllocateKitBlock(size, text);
    if (memory == nullptr)
        return nullptr;
    // The object lives inside the block, and its owner later frees the block through the object's
    // pointer, so `make` has to answer the block's own start.
    T* object = make(source, memory);
    if (object == nullptr)
        GEO_ALIGNED_FREE(memory, text);
    return object;
}
// These two overloads let CommitPending read the key of either kind of record.
const Hash128& RecordHash(const RadiosityData& data)
{
    return data.systemHash;
}

const Hash128& RecordHash(const ProbeSetData& data)
{
    return data.probeSetHash;
}

template <class Record>
void AddPending(core::hash_map<int32_t, dynamic_array<Record>>& pending, int32_t sceneHandle, const Record& record)
{
    auto found = pending.find(sceneHandle);
    if (found == pending.end())
        found = pending.insert(sceneHandle, dynamic_array<Record>(kMemGI)).first;
    // Copies the record's pointers, not what they point to; the caller must not release its own
    // copy afterwards.
    found->second.push_back(record);
}

// In list order; a record whose hash is committed already is released and the committed one stays.
template <class Record, class Map>
void CommitPending(core::hash_map<int32_t, dynamic_array<Record>>& pending, int32_t sceneHandle, Map& committed,
                   SortedHashArray<Hash128>& loaded)
{
    // A scene with nothing pending is left alone, so committing the same scene twice is harmless.
    auto found = pending.find(sceneHandle);
    if (found == pending.end())
        return;
    for (Record& record : found->second)
    {
        // The map's insert refuses a key it holds, so of two pending records with one hash the
        // first is kept and the second is released. The hash is added to `loaded` only with a new
        // entry.
        if (committed.insert(std::make_pair(RecordHash(record), record)).second)
            loaded.Add(RecordHash(record));
        else
            record.Release();
    }
    // Erasing drops only the plain copies: by now each record's data belongs to the map or has
    // been released.
    pending.erase(found);
}

// The hash leaves the loaded set also when no record held it.
template <class Map> void Unload(Map& committed, SortedHashArray<Hash128>& loaded, const Hash128& hash)
{
    auto found = committed.find(hash);
    if (found != committed.end())
    {
        // Release comes before the erase, which would otherwise lose the only pointers to the
        // data.
        found->second.Release();
        committed.erase(found);
    }
    // `hash` is read again after the erase, so it must not refer to the key or the record of the
    // entry just removed.
    loaded.Remove(hash);
}

template <class Map>
size_t UnloadNotIn(Map& committed, SortedHashArray<Hash128>& loaded, SortedHashArray<Hash128>& requested)
{
    SortedHashArrayChanges<Hash128, Hash128> changes;
    // With loaded hashes 1, 2, 3 and requested 2, 3, 4, only 1 is unloaded and the answer is 1;
    // that 4 is not loaded yet does not matter here.
    Difference(loaded, requested, changes);
    // Difference lists them in ascending order.
    for (const Hash128& hash : changes.removed)
        Unload(committed, loaded, hash);
    return changes.removed.size();
}

template <class Map, class InUse> void UnloadNotInUse(Map& committed, SortedHashArray<Hash128>& loaded, InUse inUse)
{
    // The hashes are copied out first, because erasing entries while the loop walks the map would
    // invalidate its iterator.
    dynamic_array<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : committed)
        if (!inUse(entry.first))
            unused.push_back(entry.first);
    for (const Hash128& hash : unused)
        Unload(committed, loaded, hash);
}
} // namespace radiositydata
} // namespace

uint8_t* RadiosityData::GetAlbedoTextureData()
{
    // The condition groups as (present or created) ? field : null. A call that has to create
    // replaces all five fields, so pointers taken earlier from the other getters are then stale.
    return albedoTextureData != nullptr || CreateAlbedoData() ? albedoTextureData : nullptr;
}

uint8_t* RadiosityData::GetEmissiveTextureData()
{
    return emissiveTextureData != nullptr || CreateAlbedoData() ? emissiveTextureData : nullptr;
}

Enlighten::AlbedoBuffer* RadiosityData::GetAlbedoBuffer()
{
    return albedoBuffer != nullptr || CreateAlbedoData() ? albedoBuffer : nullptr;
}

Enlighten::EmissiveBuffer* RadiosityData::GetEmissiveBuffer()
{
    return emissiveBuffer != nullptr || CreateAlbedoData() ? emissiveBuffer : nullptr;
}

Enlighten::DynamicMaterialWorkspace* RadiosityData::GetDynamicMaterialWorkspace()
{
    return dynamicMaterialWorkspace != nullptr || CreateAlbedoData() ? dynamicMaterialWorkspace : nullptr;
}

bool RadiosityData::GetAlbedoTextureSize(int32_t& width, int32_t& height) const
{
    // Only a core whose output map holds its output size's texels: the size then is no larger than the file.
    int32_t w = 0, h = 0;
    // The view serves only as a test of the core and is not used further. The size goes to locals
    // first, so that a failure leaves the caller's values as they were.
    Enlighten::RadSystemView view;
    if (systemCore == nullptr || !Enlighten::GetRadSystemView(systemCore, view) ||
        !Enlighten::GetTextureSize(systemCore, 1, w, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool RadiosityData::CreateAlbedoData()
{
    using namespace radiositydata;
    // Each input sizes something below: the material data the workspace, the input workspace the
    // two buffers, and the system core the textures.
    if (systemCore == nullptr || materialData == nullptr || inputWorkspace == nullptr)
        return false;
    // What an earlier, partly failed attempt made is given back first, so that asking again leaks nothing.
    GEO_ALIGNED_FREE(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    GEO_ALIGNED_FREE(albedoBuffer, "albedoBuffer");
    GEO_ALIGNED_FREE(emissiveBuffer, "emissiveBuffer");
    dynamicMaterialWorkspace = MakeInKitBlock<Enlighten::DynamicMaterialWorkspace>(
        Enlighten::CalcDynamicMaterialWorkspaceSize(materialData), "dynamicMaterialWorkspaceSize 16", materialData,
        Enlighten::CreateDynamicMaterialWorkspace);
    albedoBuffer =
        MakeInKitBlock<Enlighten::AlbedoBuffer>(Enlighten::CalcAlbedoBufferSize(inputWorkspace), "albedoBuffersSize 16",
                                                inputWorkspace, Enlighten::CreateAlbedoBuffer);
    emissiveBuffer = MakeInKitBlock<Enlighten::EmissiveBuffer>(Enlighten::CalcEmissiveBufferSize(inputWorkspace),
                                                               "emissiveBuffersSize 16", inputWorkspace,
                                                               Enlighten::CreateEmissiveBuffer);
    // Both stay 0 if GetAlbedoTextureSize fails, since it then leaves its outputs untouched.
    int32_t width = 0, height = 0;
    GetAlbedoTextureSize(width, height);
    GEO_ALIGNED_FREE(albedoTextureData, "albedoTextureData");
    GEO_ALIGNED_FREE(emissiveTextureData, "emissiveTextureData");
    // A 64 by 32 texture has 2048 texels: 8192 bytes of albedo at 4 bytes each and 16384 of
    // emission at 8.
    const size_t texels = size_t(width) * size_t(height);
    albedoTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 4, 16, "width * height * sizeA 16"));
    emissiveTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 8, 16, "width * height * sizeE 16"));
    // Zeroed so that a reader finds black, not stray memory, before the first albedo update; zero
    // bits are 0.0 in half floats too.
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, texels * 4);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, texels * 8);
    // On false, whatever was made stays in its field, to be freed by the next attempt or by
    // Release.
    return dynamicMaterialWorkspace != nullptr && albedoBuffer != nullptr && emissiveBuffer != nullptr &&
           albedoTextureData != nullptr && emissiveTextureData != nullptr;
}

void RadiosityData::Release()
{
    ReleaseInputWorkspace(inputWorkspace);
    ReleaseVisibilityData(visibilityData);
    ReleaseRadSystemCore(systemCore);
    ReleaseClusterAlbedoWorkspaceMaterialData(materialData);
    ReleaseRGBXTexture(rgbxTexture);
    DestroyChartMask(chartMask);
    GEO_ALIGNED_FREE(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    GEO_ALIGNED_FREE(albedoBuffer, "albedoBuffer");
    GEO_ALIGNED_FREE(emissiveBuffer, "emissiveBuffer");
    GEO_ALIGNED_FREE(albedoTextureData, "albedoTextureData");
    GEO_ALIGNED_FREE(emissiveTextureData, "emissiveTextureData");
    // The reset below nulls every pointer but would clear the hash as well, so it is saved and put
    // back: a released record still tells which system it was for.
    const Hash128 hash = systemHash;
    *this = RadiosityData();
    systemHash = hash;
}

void ProbeSetData::Release()
{
    ReleaseRadProbeSetCore(probeSetCore);
    DestroyProbeSetPositions(positions);
    // Nulled so that no freed pointer stays behind; `probeSetHash` is left as it is.
    probeSetCore = nullptr;
    positions = nullptr;
}

bool LoadRadiosityData(const core::string& folder, const Hash128& hash, RadiosityData& data)
{
    // Overwrites the record without releasing it, so `data` must own nothing on entry.
    data = RadiosityData();
    data.systemHash = hash;
    // Every file is tried, so that each bad one is reported.
    bool read = ReadHashFile(data.inputWorkspace, folder, hash);
    // The call stands left of `&& read` so that it runs even after a failure; the other way round,
    // the first bad file would skip the rest.
    read = ReadHashFile(data.visibilityData, folder, hash) && read;
    read = ReadHashFile(data.systemCore, folder, hash) && read;
    read = ReadHashFile(data.rgbxTexture, folder, hash) && read;
    read = ReadHashFile(data.chartMask, folder, hash) && read;
    read = ReadHashFile(data.materialData, folder, hash) && read;
    if (!read)
        data.Release();
    return read;
}

bool LoadProbeSetData(const core::string& folder, const Hash128& hash, ProbeSetData& data)
{
    // Clear only resets the fields and frees nothing, so here too the record passed in must own
    // nothing.
    data.Clear();
    data.probeSetHash = hash;
    bool read = ReadHashFile(data.probeSetCore, folder, hash);
    read = ReadHashFile(data.positions, folder, hash) && read;
    if (!read)
        data.Release();
    return read;
}

RadiosityDataManager::RadiosityDataManager()
    : m_PendingSystems(kMemHashMap), m_PendingProbeSets(kMemHashMap), m_LoadedSystemHashes(kMemGI),
      m_LoadedProbeSetHashes(kMemGI)
{
}

RadiosityDataManager::~RadiosityDataManager()
{
    // This waits for a current holder but does not take the lock, so no thread may start adding
    // records once destruction has begun.
    m_Lock.BlockUntilUnlocked();
    for (auto& scene : m_PendingSystems)
        for (RadiosityData& data : scene.second)
            data.Release();
    for (auto& scene : m_PendingProbeSets)
        for (ProbeSetData& data : scene.second)
            data.Release();
    for (auto& entry : m_Systems)
        entry.second.Release();
    for (auto& entry : m_ProbeSets)
        entry.second.Release();
}

void RadiosityDataManager::AddPendingSystem(int32_t sceneHandle, const RadiosityData& data)
{
    // A scene may be loading on another thread while the main thread commits one, and both change
    // the pending map.
    Mutex::AutoLock lock(m_Lock);
    radiositydata::AddPending(m_PendingSystems, sceneHandle, data);
}

void RadiosityDataManager::AddPendingProbeSet(int32_t sceneHandle, const ProbeSetData& data)
{
    Mutex::AutoLock lock(m_Lock);
    radiositydata::AddPending(m_PendingProbeSets, sceneHandle, data);
}

void RadiosityDataManager::CommitScene(int32_t sceneHandle)
{
    // Held over both kinds, so that no record can be added between committing the scene's systems
    // and its probe sets.
    Mutex::AutoLock lock(m_Lock);
    radiositydata::CommitPending(m_PendingSystems, sceneHandle, m_Systems, m_LoadedSystemHashes);
    radiositydata::CommitPending(m_PendingProbeSets, sceneHandle, m_ProbeSets, m_LoadedProbeSetHashes);
}

RadiosityData* RadiosityDataManager::FindSystem(const Hash128& hash)
{
    // Map entries do not move, so the pointer stays valid while others are added or unloaded,
    // until this entry itself is unloaded.
    auto found = m_Systems.find(hash);
    return found != m_Systems.end() ? &found->second : nullptr;
}

ProbeSetData* RadiosityDataManager::FindProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    return found != m_ProbeSets.end() ? &found->second : nullptr;
}

void RadiosityDataManager::UnloadSystem(const Hash128& hash)
{
    radiositydata::Unload(m_Systems, m_LoadedSystemHashes, hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& hash)
{
    radiositydata::Unload(m_ProbeSets, m_LoadedProbeSetHashes, hash);
}

size_t RadiosityDataManager::UnloadSystemsNotIn(SortedHashArray<Hash128>& requested)
{
    return radiositydata::UnloadNotIn(m_Systems, m_LoadedSystemHashes, requested);
}

size_t RadiosityDataManager::UnloadProbeSetsNotIn(SortedHashArray<Hash128>& requested)
{
    return radiositydata::UnloadNotIn(m_ProbeSets, m_LoadedProbeSetHashes, requested);
}

void RadiosityDataManager::UnloadSystemsNotInUse(IRadiosityDataUsers& users)
{
    // `users` is asked about each committed hash before the first record is released, so its
    // answers must still hold during the unloading that follows.
    radiositydata::UnloadNotInUse(m_Systems, m_LoadedSystemHashes,
                                  [&users](const Hash128& hash) { return users.IsSystemRegistered(hash); });
}

void RadiosityDataManager::UnloadProbeSetsNotInUse(IRadiosityDataUsers& users)
{
    radiositydata::UnloadNotInUse(m_ProbeSets, m_LoadedProbeSetHashes,
                                  [&users](const Hash128& hash) { return users.IsProbeSetRegistered(hash); });
}
