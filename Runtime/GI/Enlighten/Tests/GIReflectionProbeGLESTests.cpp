// The real-time GI manager on Mesa: reflection probes rendered once on awake wait until it reports its systems up
// to date (probes of the other refresh modes render at once), and a system's albedo rendered without emission
// leaves its emission data black; the input samples view of a lit system drawn over the game view; the
// environment the kit lights the systems with rendered from the skybox, or made from the three ambient colours.

#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderSettings.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Camera/SkyboxProcessor.h"
#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tests/Support/GIKitTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <cmath>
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

// The two-system room's GI data baked into a temporary folder.
struct BakedRoom
{
    bool Bake(std::string& error)
    {
        return gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), data, mapping,
                                         error) &&
               gi_data_source::WriteSceneData(data, folder.Path(), error);
    }
    core::string Folder() const { return core::string(folder.Path(data.folder).c_str()); }

    TemporaryFolder folder;
    gi_data_source::SceneData data;
    EnlightenSceneMapping mapping;
};

// Lightmap settings that map the room, the active ones while the scope lives.
class ActiveLightmapSettings
{
public:
    explicit ActiveLightmapSettings(const EnlightenSceneMapping& mapping)
        : m_Settings(CreateObjectFromCode<LightmapSettings>()),
          m_Previous(GetManagerBySlot(ManagerContext::kLightmapSettings))
    {
        m_Settings->GetEnlightenSceneMapping().CopyFrom(mapping);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Settings);
    }
    ~ActiveLightmapSettings()
    {
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Previous);
        DestroyObjectHighLevel(m_Settings);
    }
    ActiveLightmapSettings(const ActiveLightmapSettings&) = delete;
    ActiveLightmapSettings& operator=(const ActiveLightmapSettings&) = delete;

private:
    LightmapSettings* m_Settings;
    Object* m_Previous;
};

// A manager with real-time GI on (its environment lighting as asked) that has read and applied the room's data.
EnlightenRuntimeManager* NewRoomManager(const BakedRoom& room, bool environment)
{
    EnlightenRuntimeManager* manager = new EnlightenRuntimeManager();
    manager->SetRealtimeGIQueries({&On, environment ? &On : &Off});
    manager->SetProcessorCount(2);
    manager->LoadSceneData(1, room.Folder(), room.mapping);
    manager->ApplySceneData(1, room.Folder(), room.mapping);
    return manager;
}

TEST_F(ReflectionProbeGLESTest, AnOnAwakeProbeRendersOnlyOnceRealtimeGIIsUpToDate)
{
    GIKitAllocator allocator;
    BakedRoom room;
    std::string error;
    ASSERT_TRUE(room.Bake(error)) << error;
    ActiveLightmapSettings settings(room.mapping);
    EnlightenRuntimeManager* manager = NewRoomManager(room, false);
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
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

TEST_F(ReflectionProbeGLESTest, AlbedoRenderedWithoutEmissionClearsTheEmissionData)
{
    GIKitAllocator allocator;
    BakedRoom room;
    std::string error;
    ASSERT_TRUE(room.Bake(error)) << error;
    EnlightenRuntimeManager* manager = NewRoomManager(room, false);
    RadiosityData* system = manager->GetDataStore().FindSystem(room.data.systemHashes[0]);
    ASSERT_NE(system, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(system->GetAlbedoTextureSize(width, height));
    uint8_t* emission = system->GetEmissiveTextureData();
    ASSERT_NE(emission, nullptr);
    std::memset(emission, 0xCD, size_t(width) * size_t(height) * 8);
    for (const bool withEmission : {true, false})
    {
        ASSERT_TRUE(
            manager->RenderSystemAlbedo(manager->GetSystemGuid(room.data.systemHashes[0]), room.mapping, withEmission));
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
    BakedRoom room;
    std::string error;
    ASSERT_TRUE(room.Bake(error)) << error;
    for (const char* file : {"Unlit-ColorPlain.shader", "GIDebug-TextureUV.shader"})
        m_Mapper->AddShader(*LoadPlayerDataShader(file));
    ActiveLightmapSettings settings(room.mapping);
    GraphicsSettings* graphics = CreateObjectFromCode<GraphicsSettings>();
    Object* previousGraphics = GetManagerBySlot(ManagerContext::kGraphicsSettings);
    SetManagerInSlot(ManagerContext::kGraphicsSettings, graphics);
    graphics->SetLightsUseLinearIntensity(true);
    EnlightenRuntimeManager* manager = NewRoomManager(room, false);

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
    job.system = room.data.systemHashes[0];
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
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}

// The decoded irradiance of the atlas texture at (x, y), in either of its formats.
void ReadIrradiance(Texture2D& texture, int32_t x, int32_t y, float rgb[3])
{
    ImageReference image;
    ASSERT_TRUE(texture.GetWritableImageData(image));
    uint32_t texel;
    std::memcpy(&texel, image.GetRowPtr(y) + size_t(x) * 4, 4);
    float unpacked[4] = {};
    if (texture.GetTextureFormat() == 22u)
        UnpackRGB9E5(texel, unpacked);
    else
        for (int c = 0; c < 4; ++c)
            unpacked[c] = float((texel >> (8 * c)) & 0xFF) / 255.0f;
    const float scale = texture.GetTextureFormat() == 22u ? 1.0f : unpacked[3] * Enlighten::kRGBMRange;
    for (int c = 0; c < 3; ++c)
        rgb[c] = unpacked[c] * scale;
}

// The floor point under the room's open sky receives the environment the kit was given: with no light and no
// albedo, its irradiance is the kit's hemisphere average of that environment, so its colour is the
// environment's as seen from below. The skybox is a flat colour drawn whole; the three ambient colours are one
// colour per face (the ground, red, lies below the floor's horizon). The ambient sky colour, white, is what a
// cube filled without rendering the skybox would hold.
TEST_F(ReflectionProbeGLESTest, TheKitLightsTheSystemsWithTheSkyboxRenderedOrTheThreeAmbientColours)
{
    ColorSpaceScope gamma(0);
    GIKitAllocator allocator;
    BakedRoom room;
    std::string error;
    ASSERT_TRUE(room.Bake(error)) << error;
    ActiveLightmapSettings settings(room.mapping);
    RenderSettings* render = CreateObjectFromCode<RenderSettings>();
    Object* previousRender = GetManagerBySlot(ManagerContext::kRenderSettings);
    SetManagerInSlot(ManagerContext::kRenderSettings, render);
    const ColorRGBAf skyColour(0.2f, 0.5f, 0.9f, 1.0f);
    Material* sky = ColorMaterial("Unlit-Color.shader", skyColour);

    EnlightenRuntimeManager* manager = NewRoomManager(room, true);
    manager->SetSynchronousUpdate(1);

    struct Case
    {
        const char* name;
        int32_t mode;
        Material* skybox;
        ColorRGBAf skyColour, equator, ground;
    };
    const ColorRGBAf white(1, 1, 1, 1);
    const Case cases[] = {
        {"skybox", RenderSettings::kAmbientSkybox, sky, white, white, white},
        {"three colours", RenderSettings::kAmbientTrilight, nullptr, ColorRGBAf(0, 0, 1, 1), ColorRGBAf(0, 1, 0, 1),
         ColorRGBAf(1, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        render->SetAmbientMode(c.mode);
        render->SetAmbientIntensity(1.0f);
        render->SetAmbientColors(c.skyColour, c.equator, c.ground);
        render->SetSkyboxMaterial(c.skybox);
        manager->InvalidateEnvironment();
        // Albedo renders on the device hold the solve back for a few frames.
        for (int frame = 0; frame < 8; ++frame)
            manager->Update();
        ASSERT_NE(manager->GetEnvironmentHash(), Hash128());

        dynamic_array<ColorRGBAf> cube(kMemTempAlloc);
        ASSERT_TRUE(ProcessSkybox(manager->GetEnvironmentResolution(), &cube));
        const float up[3] = {0.0f, 1.0f, 0.0f};
        float expected[3];
        Enlighten::ComputeEnvironmentIrradiance(cube.data()->GetPtr(), manager->GetEnvironmentResolution(), up,
                                                expected);
        if (c.skybox != nullptr)
        {
            // A flat sky: the floor's light is the sky's linear colour.
            const float linear[3] = {GammaToLinearSpace(skyColour.r), GammaToLinearSpace(skyColour.g),
                                     GammaToLinearSpace(skyColour.b)};
            for (int k = 0; k < 3; ++k)
                EXPECT_NEAR(expected[k] / expected[2], linear[k] / linear[2], 0.01f) << k;
        }
        Texture2D* atlas = manager->GetSystemTexture(room.data.systemHashes[0], 0);
        ASSERT_NE(atlas, nullptr);
        float rgb[3];
        ReadIrradiance(*atlas, 3, 1, rgb);
        const float sum = rgb[0] + rgb[1] + rgb[2], expectedSum = expected[0] + expected[1] + expected[2];
        ASSERT_GT(sum, 0.01f) << rgb[0] << " " << rgb[1] << " " << rgb[2];
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(rgb[k] / sum, expected[k] / expectedSum, 0.02f)
                << k << ": " << rgb[0] << " " << rgb[1] << " " << rgb[2];
    }

    delete manager;
    ReleaseSkyboxGeometry();
    SetManagerInSlot(ManagerContext::kRenderSettings, previousRender);
    DestroyObjectHighLevel(render);
    EXPECT_EQ(allocator.LiveBlocks(), 0u);
}
} // namespace
