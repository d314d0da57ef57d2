// Fuzzes baked GI data files the way a scene's GI data is taken in: a scene of two systems on one atlas and one
// probe set is baked by the GI data writer into a memory folder, the input replaces one of its eight files, and
// the GI manager reads every system (its six files) and the probe set (its two) for two scenes that hold the same
// data, applies them (the kit's systems with their atlas outputs), runs one synchronous frame of the kit under a
// directional light, the data is used as the albedo updates use it (points, output map, visibility, materials,
// probes, the albedo and emissive buffers filled and updated), each system's inspection views are built from it
// (albedo, emission, irradiance, directionality, input samples) and the scenes are unloaded. Every kit block must
// go back to the kit's allocator.
//
// Input: byte 0 picks the file (modulo the file count), the rest is its new contents. With an empty corpus folder
// the target seeds it with every sound file and the writer's damaged copies.

#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Support/GIKitTestSupport.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace
{
namespace gidatafuzz
{
const char kRoot[] = "mem:/Data";

gi_data_source::SceneData s_Scene;
EnlightenSceneMapping* s_Mapping = nullptr;
GIKitAllocator* s_Allocator = nullptr;

bool RealtimeGI(const GISettings&)
{
    return true;
}
bool NoEnvironment(const GISettings&)
{
    return false;
}

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

void QuietKit(uint32_t, const char*, void*) {}

core::string Folder()
{
    return core::string(kRoot) + "/" + s_Scene.folder.c_str();
}

core::string PathOf(size_t file)
{
    return Folder() + "/" + s_Scene.files[file].relativePath.c_str();
}

void WriteSeed(const std::string& folder, const std::string& name, size_t file, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(folder + "/" + name, std::ios::binary);
    out.put(char(file));
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

void WriteSeeds(const std::string& folder)
{
    for (size_t i = 0; i < s_Scene.files.size(); ++i)
        WriteSeed(folder, "sound-" + std::to_string(i), i, s_Scene.files[i].bytes);
    for (const gi_data_source::DamagedFile& damaged : gi_data_source::MakeDamagedFiles(s_Scene))
    {
        std::string name = damaged.name;
        for (char& c : name)
            c = c == ' ' ? '-' : c;
        WriteSeed(folder, name, damaged.file, damaged.bytes);
    }
}

// What the GI kit does with a system's data once it holds it.
void UseSystem(RadiosityData& data)
{
    Enlighten::InputWorkspaceView points;
    Enlighten::RadSystemView core;
    Enlighten::VisibilityView visibility;
    Enlighten::MaterialDataView materials;
    const bool hasPoints = Enlighten::GetInputWorkspaceView(data.inputWorkspace, points);
    const bool hasCore = Enlighten::GetRadSystemView(data.systemCore, core);
    Enlighten::GetVisibilityView(data.visibilityData, visibility);
    Enlighten::GetMaterialDataView(data.materialData, materials);
    volatile float sum = 0.0f;
    if (hasPoints && hasCore)
        for (int32_t t = 0; t < core.width * core.height; ++t)
            if (core.outputMap[t] >= 0 && core.outputMap[t] < points.pointCount)
                sum = sum + points.points[core.outputMap[t]].normal[1];
    if (data.GetAlbedoBuffer() == nullptr)
        return;
    int32_t width = 0, height = 0;
    if (!data.GetAlbedoTextureSize(width, height) || width < 1 || height < 1)
        return;
    const Enlighten::InputTexture albedo{data.albedoTextureData, width, height, width * 4};
    const Enlighten::InputTexture emission{data.emissiveTextureData, width, height, width * 8};
    Enlighten::InitialiseAlbedoBufferFromTexture(data.dynamicMaterialWorkspace, data.materialData, albedo, 1,
                                                 data.albedoBuffer);
    Enlighten::InitialiseEmissiveBufferFromTexture(data.dynamicMaterialWorkspace, data.materialData, emission, 1,
                                                   data.emissiveBuffer);
    Enlighten::UpdateAlbedoBuffer(data.dynamicMaterialWorkspace, data.materialData, data.albedoBuffer);
    Enlighten::UpdateEmissiveBuffer(data.dynamicMaterialWorkspace, data.materialData, data.emissiveBuffer);
    Enlighten::BufferColours colours;
    if (Enlighten::GetEmissiveColours(data.emissiveBuffer, colours) && colours.pointCount > 0)
        sum = sum + colours.colours[colours.pointCount - 1][0];
}

void UseProbeSet(ProbeSetData& data)
{
    Enlighten::ProbeSetView view;
    if (!Enlighten::GetProbeSetView(data.probeSetCore, view))
        return;
    volatile float sum = 0.0f;
    for (int32_t i = 0; i < view.pairCount; ++i)
        sum = sum + view.pairs[i].weight;
    if (data.positions != nullptr && !data.positions->positions.empty())
        sum = sum + data.positions->positions.back().x;
}

} // namespace gidatafuzz
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    using namespace gidatafuzz;
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    Geo::GeoAttachMessageHandler(&QuietKit, Geo::eGeoMessageTypeAll, nullptr);
    CreateVirtualFileSystem();
    // Keeps "mem:/" mounted between inputs.
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    s_Mapping = new EnlightenSceneMapping();
    std::string error;
    if (!gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), s_Scene, *s_Mapping,
                                   error))
    {
        std::fprintf(stderr, "GIDataFiles: %s\n", error.c_str());
        std::abort();
    }
    // The views find their systems through the scene's mapping, as the player's lighting settings hold it.
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->GetEnlightenSceneMapping().CopyFrom(*s_Mapping);
    SetManagerInSlot(ManagerContext::kLightmapSettings, settings);
    for (size_t i = 0; i < s_Scene.files.size(); ++i)
        WriteBytesToFile(s_Scene.files[i].bytes.data(), s_Scene.files[i].bytes.size(), PathOf(i));
    s_Allocator = new GIKitAllocator();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace gidatafuzz;
    if (size < 1)
        return 0;
    const size_t file = data[0] % s_Scene.files.size();
    WriteBytesToFile(data + 1, size - 1, PathOf(file));
    {
        EnlightenRuntimeManager manager;
        manager.SetRealtimeGIQueries({&RealtimeGI, &NoEnvironment});
        manager.SetSynchronousUpdate(1);
        manager.LoadSceneData(1, Folder(), *s_Mapping);
        manager.LoadSceneData(2, Folder(), *s_Mapping);
        manager.ApplySceneData(2, Folder(), *s_Mapping);
        manager.ApplySceneData(1, Folder(), *s_Mapping);
        SharedLightData* sun = ZORVA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        sun->type = kLightDirectional;
        sun->localToWorld.m_Data[9] = -1.0f;
        const SharedLightData* lights[] = {sun};
        manager.SetVisibleLights(lights, 1);
        manager.Update();
        RadiosityDataManager& store = manager.GetDataStore();
        for (const Hash128& hash : s_Scene.systemHashes)
            if (RadiosityData* system = store.FindSystem(hash))
                UseSystem(*system);
        for (const Hash128& hash : s_Scene.probeSetHashes)
            if (ProbeSetData* probes = store.FindProbeSet(hash))
                UseProbeSet(*probes);
        for (const Hash128& hash : s_Scene.systemHashes)
            for (int32_t type : {kGITextureAlbedo, kGITextureEmissive, kGITextureIrradiance, kGITextureDirectionality,
                                 kGITextureInputWorkspace})
            {
                EnlightenRuntimeTextureJob job;
                job.type = type;
                job.system = hash;
                if (Texture2D* view = CreateEnlightenRuntimeTexture(manager, job))
                    DestroyObjectHighLevel(view);
            }
        const EnlightenSceneMapping nothing;
        manager.ApplySceneData(1, core::string(), nothing);
        if (!store.GetLoadedSystemHashes().empty() || !store.GetLoadedProbeSetHashes().empty() ||
            manager.GetSystemCount() != 0)
            std::abort();
        sun->Release();
    }
    WriteBytesToFile(s_Scene.files[file].bytes.data(), s_Scene.files[file].bytes.size(), PathOf(file));
    // Every kit block went back through the allocator it came from.
    if (s_Allocator->LiveBlocks() != 0 || s_Allocator->ForeignFrees() != 0)
        std::abort();
    s_Allocator->Forget();
    return 0;
}
