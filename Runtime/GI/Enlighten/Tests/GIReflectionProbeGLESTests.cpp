// The real-time GI manager on Mesa: reflection probes rendered once on awake wait until it reports its systems up
// to date (probes of the other refresh modes render at once), and a system's albedo rendered without emission
// leaves its emission data black.

#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/GIKitTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <cstring>

namespace
{
bool On(const GISettings&)
{
    return true;
}
bool Off(const GISettings&)
{
    return false;
}

TEST_F(ReflectionProbeGLESTest, AnOnAwakeProbeRendersOnlyOnceRealtimeGIIsUpToDate)
{
    GIKitAllocator allocator;
    TemporaryFolder folder;
    gi_data_source::SceneData data;
    EnlightenSceneMapping mapping;
    std::string error;
    ASSERT_TRUE(gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), data,
                                          mapping, error))
        << error;
    ASSERT_TRUE(gi_data_source::WriteSceneData(data, folder.Path(), error)) << error;
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->GetEnlightenSceneMapping().CopyFrom(mapping);
    Object* previousSettings = GetManagerBySlot(ManagerContext::kLightmapSettings);
    SetManagerInSlot(ManagerContext::kLightmapSettings, settings);
    EnlightenRuntimeManager* manager = new EnlightenRuntimeManager();
    manager->SetRealtimeGIQueries({&On, &Off});
    manager->SetProcessorCount(2);
    const core::string giFolder(folder.Path(data.folder).c_str());
    manager->LoadSceneData(1, giFolder, mapping);
    manager->ApplySceneData(1, giFolder, mapping);
    IEnlighten* previous = GetIEnlighten();
    SetIEnlighten(manager);
    ASSERT_FALSE(manager->AreSystemsUpToDate());

    ReflectionProbe& onAwake = MakeProbe("OnAwake", Vector3f(0, 0, 0));
    onAwake.SetRefreshMode(ReflectionProbe::kRefreshOnAwake);
    ReflectionProbe& scripted = MakeProbe("Scripted", Vector3f(0, 0, 0));
    ReflectionProbes& probes = GetReflectionProbes();
    probes.RenderProbe(onAwake, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    probes.RenderProbe(scripted, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    for (int frame = 0; frame < 3; ++frame)
        probes.Update();
    EXPECT_TRUE(scripted.GetRuntime().ownTextureValid) << "a scripted probe does not wait for GI";
    EXPECT_FALSE(onAwake.GetRuntime().ownTextureValid);
    ASSERT_EQ(probes.GetImmediateSteps().size(), 1u);
    EXPECT_EQ(probes.GetImmediateSteps()[0].probe, &onAwake);

    // The kit solves synchronously until it converges; the probe renders in the first update after that.
    manager->SetSynchronousUpdate(1);
    int frames = 0;
    while (!manager->AreSystemsUpToDate() && frames < 64)
    {
        manager->Update();
        ++frames;
    }
    ASSERT_TRUE(manager->AreSystemsUpToDate()) << frames << " frames";
    EXPECT_FALSE(onAwake.GetRuntime().ownTextureValid);
    probes.Update();
    EXPECT_TRUE(onAwake.GetRuntime().ownTextureValid);
    EXPECT_TRUE(probes.GetImmediateSteps().empty());

    SetIEnlighten(previous);
    delete manager;
    SetManagerInSlot(ManagerContext::kLightmapSettings, previousSettings);
    DestroyObjectHighLevel(settings);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(ReflectionProbeGLESTest, AlbedoRenderedWithoutEmissionClearsTheEmissionData)
{
    GIKitAllocator allocator;
    TemporaryFolder folder;
    gi_data_source::SceneData data;
    EnlightenSceneMapping mapping;
    std::string error;
    ASSERT_TRUE(gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), data,
                                          mapping, error))
        << error;
    ASSERT_TRUE(gi_data_source::WriteSceneData(data, folder.Path(), error)) << error;
    EnlightenRuntimeManager* manager = new EnlightenRuntimeManager();
    manager->SetRealtimeGIQueries({&On, &Off});
    const core::string giFolder(folder.Path(data.folder).c_str());
    manager->LoadSceneData(1, giFolder, mapping);
    manager->ApplySceneData(1, giFolder, mapping);
    RadiosityData* system = manager->GetDataStore().FindSystem(data.systemHashes[0]);
    ASSERT_NE(system, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(system->GetAlbedoTextureSize(width, height));
    uint8_t* emission = system->GetEmissiveTextureData();
    ASSERT_NE(emission, nullptr);
    std::memset(emission, 0xCD, size_t(width) * size_t(height) * 8);
    for (const bool withEmission : {true, false})
    {
        ASSERT_TRUE(manager->RenderSystemAlbedo(manager->GetSystemGuid(data.systemHashes[0]), mapping, withEmission));
        size_t cleared = 0;
        for (size_t i = 0; i < size_t(width) * size_t(height) * 8; ++i)
            cleared += emission[i] == 0 ? 1 : 0;
        // With emission the target's cleared alpha of 1 reads back where nothing was drawn; without, all zero.
        if (withEmission)
            EXPECT_LT(cleared, size_t(width) * size_t(height) * 8);
        else
            EXPECT_EQ(cleared, size_t(width) * size_t(height) * 8);
    }
    delete manager;
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
} // namespace
