// The real-time GI manager on Mesa: reflection probes rendered once on awake wait until it reports its systems up
// to date (probes of the other refresh modes render at once), and a system's albedo rendered without emission
// leaves its emission data black; the input samples view of a lit system drawn over the game view.

#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/Texture2D.h"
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

// The floor system's 48 points under a white light travelling down and towards -x: the 32 floor points (cos 60)
// and the 16 left-side points facing +x (sin 60) one texel each from the overlay's corner, the 6 texels after them
// black.
TEST_F(ReflectionProbeGLESTest, TheInputSamplesViewShowsEachPointsLightOverTheGameView)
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
    for (const char* file : {"Unlit-ColorPlain.shader", "GIDebug-TextureUV.shader"})
        m_Mapper->AddShader(*LoadPlayerDataShader(file));
    LightmapSettings* settings = CreateObjectFromCode<LightmapSettings>();
    settings->GetEnlightenSceneMapping().CopyFrom(mapping);
    Object* previousSettings = GetManagerBySlot(ManagerContext::kLightmapSettings);
    SetManagerInSlot(ManagerContext::kLightmapSettings, settings);
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>();
    Object* previousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerInSlot(ManagerContext::kGraphicsSettings, graphics);
    graphics->SetLightsUseLinearIntensity(true);
    EnlightenRuntimeManager* manager = new EnlightenRuntimeManager();
    manager->SetRealtimeGIQueries({&On, &Off});
    manager->SetProcessorCount(2);
    const core::string giFolder(folder.Path(data.folder).c_str());
    manager->LoadSceneData(1, giFolder, mapping);
    manager->ApplySceneData(1, giFolder, mapping);

    SharedLightData* sun = ZORVA_NEW(SharedLightData, kMemDefault)(kMemDefault);
    sun->type = kLightDirectional;
    sun->color = ColorRGBAf(1, 1, 1, 1);
    sun->intensity = 1.0f;
    sun->bounceIntensity = 1.0f;
    // Forward (z) travels (-sin 60, -cos 60, 0).
    const float s = -0.8660254f, c = 0.5f;
    const float columns[3][3] = {{0.0f, 0.0f, 1.0f}, {-c, -s, 0.0f}, {s, -c, 0.0f}};
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
        {
            sun->localToWorld.m_Data[column * 4 + row] = columns[column][row];
            sun->worldToLocal.m_Data[row * 4 + column] = columns[column][row];
        }
    sun->UpdateFinalColor(true);
    const SharedLightData* lights[] = {sun};
    manager->SetVisibleLights(lights, 1);
    // Albedo renders on the device hold the solve back for a few frames.
    manager->SetSynchronousUpdate(1);
    for (int frame = 0; frame < 8; ++frame)
        manager->Update();

    EnlightenRuntimeTextureJob job;
    job.type = kGITextureInputWorkspace;
    job.system = data.systemHashes[0];
    Texture2D* view = CreateEnlightenRuntimeTexture(*manager, job);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDataWidth(), 6);
    EXPECT_EQ(view->GetDataHeight(), 9);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    m_Device->SetRenderTargets(BackBufferSetup());
    m_Device->SetViewport(RectInt(0, 0, 64, 64));
    DrawTextureOverlay(view, nullptr, kGITextureInputWorkspace, 0.0f);
    const std::vector<Pixel> pixels = CaptureAll();
    for (int32_t i = 0; i < 54; ++i)
    {
        const uint8_t level = i < 32 ? 128 : i < 48 ? 221 : 0;
        const Pixel expected = {level, level, level, 255};
        ExpectNear(expected, pixels[size_t((5 + i / 6) * 64 + 5 + i % 6)]);
    }
    DestroyObjectHighLevel(view);
    ReleaseGIDebugMaterials();
    manager->SetVisibleLights(nullptr, 0);
    sun->Release();
    delete manager;
    SetManagerInSlot(ManagerContext::kGraphicsSettings, previousGraphics);
    DestroyObjectHighLevel(graphics);
    SetManagerInSlot(ManagerContext::kLightmapSettings, previousSettings);
    DestroyObjectHighLevel(settings);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
} // namespace
