#include "Runtime/GI/RadiosityDataManager.h"

#include "Platform/Enlighten/GeoMemory.h"
#include "Runtime/GI/HashFile.h"

#include <cstring>

namespace
{
namespace radiositydata
{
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
    T* object = make(source, memory);
    if (object == nullptr)
        GEO_ALIGNED_FREE(memory, text);
    return object;
}
} // namespace radiositydata
} // namespace

uint8_t* RadiosityData::GetAlbedoTextureData()
{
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
    int32_t w = 0, h = 0;
    if (systemCore == nullptr || !Enlighten::GetTextureSize(systemCore, 1, w, h))
        return false;
    width = w;
    height = h;
    return true;
}

bool RadiosityData::CreateAlbedoData()
{
    using namespace radiositydata;
    if (systemCore == nullptr || materialData == nullptr || inputWorkspace == nullptr)
        return false;
    // What an earlier, partly failed attempt made is given back first, so that asking again leaks nothing.
    GEO_ALIGNED_FREE(dynamicMaterialWorkspace, "dynamicMaterialWorkspace");
    GEO_ALIGNED_FREE(albedoBuffer, "albedoBuffer");
    GEO_ALIGNED_FREE(emissiveBuffer, "emissiveBuffer");
    dynamicMaterialWorkspace = MakeInKitBlock<Enlighten::DynamicMaterialWorkspace>(
        Enlighten::CalcDynamicMaterialWorkspaceSize(materialData), "dynamicMaterialWorkspaceSize 16", materialData,
        Enlighten::CreateDynamicMaterialWorkspace);
    albedoBuffer = MakeInKitBlock<Enlighten::AlbedoBuffer>(Enlighten::CalcAlbedoBufferSize(inputWorkspace),
                                                           "albedoBuffersSize 16", inputWorkspace,
                                                           Enlighten::CreateAlbedoBuffer);
    emissiveBuffer = MakeInKitBlock<Enlighten::EmissiveBuffer>(Enlighten::CalcEmissiveBufferSize(inputWorkspace),
                                                               "emissiveBuffersSize 16", inputWorkspace,
                                                               Enlighten::CreateEmissiveBuffer);
    int32_t width = 0, height = 0;
    GetAlbedoTextureSize(width, height);
    GEO_ALIGNED_FREE(albedoTextureData, "albedoTextureData");
    GEO_ALIGNED_FREE(emissiveTextureData, "emissiveTextureData");
    const size_t texels = size_t(width) * size_t(height);
    albedoTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 4, 16, "width * height * sizeA 16"));
    emissiveTextureData = static_cast<uint8_t*>(GEO_ALIGNED_MALLOC(texels * 8, 16, "width * height * sizeE 16"));
    if (albedoTextureData != nullptr)
        std::memset(albedoTextureData, 0, texels * 4);
    if (emissiveTextureData != nullptr)
        std::memset(emissiveTextureData, 0, texels * 8);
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
    const Hash128 hash = systemHash;
    *this = RadiosityData();
    systemHash = hash;
}

void ProbeSetData::Release()
{
    ReleaseRadProbeSetCore(probeSetCore);
    DestroyProbeSetPositions(positions);
    probeSetCore = nullptr;
    positions = nullptr;
}

bool LoadRadiosityData(const core::string& folder, const Hash128& hash, RadiosityData& data)
{
    data = RadiosityData();
    data.systemHash = hash;
    // Every file is tried, so that each bad one is reported.
    bool read = ReadHashFile(data.inputWorkspace, folder, hash);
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
    Mutex::AutoLock lock(m_Lock);
    auto found = m_PendingSystems.find(sceneHandle);
    if (found == m_PendingSystems.end())
        found = m_PendingSystems.insert(sceneHandle, dynamic_array<RadiosityData>(kMemGI)).first;
    found->second.push_back(data);
}

void RadiosityDataManager::AddPendingProbeSet(int32_t sceneHandle, const ProbeSetData& data)
{
    Mutex::AutoLock lock(m_Lock);
    auto found = m_PendingProbeSets.find(sceneHandle);
    if (found == m_PendingProbeSets.end())
        found = m_PendingProbeSets.insert(sceneHandle, dynamic_array<ProbeSetData>(kMemGI)).first;
    found->second.push_back(data);
}

void RadiosityDataManager::CommitScene(int32_t sceneHandle)
{
    Mutex::AutoLock lock(m_Lock);
    auto systems = m_PendingSystems.find(sceneHandle);
    if (systems != m_PendingSystems.end())
    {
        for (RadiosityData& data : systems->second)
        {
            if (m_Systems.insert(std::make_pair(data.systemHash, data)).second)
                m_LoadedSystemHashes.Add(data.systemHash);
            else
                data.Release();
        }
        m_PendingSystems.erase(systems);
    }
    auto probeSets = m_PendingProbeSets.find(sceneHandle);
    if (probeSets != m_PendingProbeSets.end())
    {
        for (ProbeSetData& data : probeSets->second)
        {
            if (m_ProbeSets.insert(std::make_pair(data.probeSetHash, data)).second)
                m_LoadedProbeSetHashes.Add(data.probeSetHash);
            else
                data.Release();
        }
        m_PendingProbeSets.erase(probeSets);
    }
}

RadiosityData* RadiosityDataManager::FindSystem(const Hash128& hash)
{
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
    auto found = m_Systems.find(hash);
    if (found != m_Systems.end())
    {
        found->second.Release();
        m_Systems.erase(found);
    }
    m_LoadedSystemHashes.Remove(hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& hash)
{
    auto found = m_ProbeSets.find(hash);
    if (found != m_ProbeSets.end())
    {
        found->second.Release();
        m_ProbeSets.erase(found);
    }
    m_LoadedProbeSetHashes.Remove(hash);
}

size_t RadiosityDataManager::UnloadSystemsNotIn(SortedHashArray<Hash128>& requested)
{
    SortedHashArrayChanges<Hash128, Hash128> changes;
    Difference(m_LoadedSystemHashes, requested, changes);
    // Difference lists them in ascending order.
    for (const Hash128& hash : changes.removed)
        UnloadSystem(hash);
    return changes.removed.size();
}

size_t RadiosityDataManager::UnloadProbeSetsNotIn(SortedHashArray<Hash128>& requested)
{
    SortedHashArrayChanges<Hash128, Hash128> changes;
    Difference(m_LoadedProbeSetHashes, requested, changes);
    for (const Hash128& hash : changes.removed)
        UnloadProbeSet(hash);
    return changes.removed.size();
}

void RadiosityDataManager::UnloadSystemsNotInUse(IRadiosityDataUsers& users)
{
    dynamic_array<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : m_Systems)
        if (!users.IsSystemRegistered(entry.first))
            unused.push_back(entry.first);
    for (const Hash128& hash : unused)
        UnloadSystem(hash);
}

void RadiosityDataManager::UnloadProbeSetsNotInUse(IRadiosityDataUsers& users)
{
    dynamic_array<Hash128> unused(kMemTempAlloc);
    for (const auto& entry : m_ProbeSets)
        if (!users.IsProbeSetRegistered(entry.first))
            unused.push_back(entry.first);
    for (const Hash128& hash : unused)
        UnloadProbeSet(hash);
}
