// The real-time GI manager: GI folders, applying a scene's GI data (systems, probe sets, shared atlases and their
// faults), the frame update's solve into the atlas and the light probes, the environment, light records and their
// synchronisation, and the worker threads.

#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"

#include "Platform/Enlighten/EnlightenLights.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Light.h"
#include "Runtime/Camera/LightManager.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/SharedLightData.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GI/Enlighten/AtlasedSystem.h"
#include "Runtime/GI/Enlighten/FastAlbedoUpdates.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/RendererAnimationBindings.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/GI/Enlighten/HLRTManager.h"
#include "Runtime/GI/Enlighten/HLRTThreadGroup.h"
#include "Runtime/GI/GIHelpers.h"
#include "Runtime/GI/GISystemTexturePreview.h"
#include "Runtime/GI/HashFile.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/TextureSettings.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/SceneManager/ZorvaScene.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GIKitTestSupport.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ProcessThreads.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tools/build-player-data/GIDataSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
namespace giruntimetest
{
constexpr float kPi = 3.14159265358979f;

// Constant answers for the manager's real-time GI queries. The settings argument is ignored, so a
// test switches a query by passing the other function.
bool On(const GISettings&)
{
    return true;
}
bool Off(const GISettings&)
{
    return false;
}

// The callback is a plain function with no test object to write to, so the count lives at file
// level. SetUp zeroes it before it registers the callback.
int s_ProbeCallbacks = 0;
void CountProbeCallback()
{
    ++s_ProbeCallbacks;
}

// A scene's GI data baked into a temporary folder, the lightmap settings that map it (made the active ones) and
// light probes listing its probe set; each test has a manager of its own, with real-time GI on and its
// environment off unless the test says otherwise.
class GIRuntimeTest : public EngineTest
{
protected:
    // Process-wide state that the tests change (the format capability, the irradiance format, two
    // manager slots) is saved in fields before it is overwritten. TearDown restores it from the
    // same fields, so a new global change needs both halves.
    void SetUp() override
    {
        EngineTest::SetUp();
        // The device samples shared-exponent textures: the irradiance atlas is RGB9e5.
        m_FormatUsage = GetGraphicsCaps().formatUsage[kFormatRGB9E5_UFloat];
        GetGraphicsCaps().formatUsage[kFormatRGB9E5_UFloat] |= 1u << kUsageSample;
        // The format is chosen after the capability bit is set, because the choice reads that bit:
        // with it the result is 22, without it 4, which ReadIrradiance could not decode.
        m_Format = GetEnlightenIrradianceTextureFormat();
        SetEnlightenIrradianceTextureFormat(ChooseEnlightenIrradianceTextureFormat());
        // Remembers whether this fixture made the file system. TearDown destroys it only in that
        // case and leaves one that existed before in place.
        m_OwnFileSystem = GetVirtualFileSystem() == nullptr;
        if (m_OwnFileSystem)
            CreateVirtualFileSystem();
        std::string error;
        ASSERT_TRUE(gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), m_Data,
                                              m_Mapping, error))
            << error;
        ASSERT_TRUE(gi_data_source::WriteSceneData(m_Data, m_Folder.Path(), error)) << error;
        m_Settings = CreateObjectFromCode<LightmapSettings>();
        m_Settings->SetLightmapsMode(kNonDirectionalLightmapsMode);
        m_Settings->GetEnlightenSceneMapping().CopyFrom(m_Mapping);
        m_Previous = GetManagerBySlot(ManagerContext::kLightmapSettings);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Settings);
        m_Probes = CreateObjectFromCode<LightProbes>();
        LightProbeData& data = m_Probes->GetData();
        ProbeSetIndex set;
        // The hash has to be that of the baked probe set, or the set is skipped when the scene is
        // applied. Offset 0 and size 4 cover positions 0 to 3 pushed below, which is why the tests
        // expect four probe outputs.
        set.m_Hash = m_Data.probeSetHashes[0];
        set.m_Offset = 0;
        set.m_Size = 4;
        data.m_ProbeSets.push_back(set);
        for (int i = 0; i < 4; ++i)
            data.m_Positions.push_back(Vector3f(float(i), 1.0f, 0.0f));
        m_Settings->SetLightProbes(m_Probes);
        m_GraphicsPrevious = GetManagerBySlot(ManagerContext::kGraphicsSettings);
        m_Graphics = CreateObjectFromCode<GraphicsSettings>();
        SetManagerInSlot(ManagerContext::kGraphicsSettings, m_Graphics);
        // The manager is made after both settings objects are in their slots. TearDown goes the
        // other way: it deletes the manager first and then puts the previous slot contents back.
        m_Manager = new EnlightenRuntimeManager();
        m_Manager->SetRealtimeGIQueries({&On, &Off});
        m_Manager->SetProcessorCount(2);
        // On a loaded machine one system's albedo can outlast the frame's 8 ms budget and hold the solve back a
        // frame; the tests of the budget set their own.
        m_Manager->SetAlbedoBudget(60000);
        s_ProbeCallbacks = 0;
        GetModuleCallbackRecord().probeDataChanged.Register(&CountProbeCallback);
    }

    void TearDown() override
    {
        // Unregistered before anything is destroyed, so that no notification during the teardown
        // is counted.
        GetModuleCallbackRecord().probeDataChanged.Unregister(&CountProbeCallback);
        // Deleting null does nothing, so a test may delete the manager itself as long as it also
        // sets the field to null.
        delete m_Manager;
        m_Manager = nullptr;
        // The light probes point straight at the manager's own probe output, which has just been
        // freed. The pointer is cleared while the probes still exist.
        SetRealtimeCoefficients(*m_Probes, nullptr);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Previous);
        SetManagerInSlot(ManagerContext::kGraphicsSettings, m_GraphicsPrevious);
        DestroyObjectHighLevel(m_Graphics);
        DestroyObjectHighLevel(m_Settings);
        DestroyObjectHighLevel(m_Probes);
        // Counted after the manager is deleted, because the kit and its systems hold blocks until
        // then. A nonzero count means that something kept or lost a block.
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0u) << "kit blocks were not given back";
        if (m_OwnFileSystem)
            DestroyVirtualFileSystem();
        GetGraphicsCaps().formatUsage[kFormatRGB9E5_UFloat] = m_FormatUsage;
        SetEnlightenIrradianceTextureFormat(m_Format);
        EngineTest::TearDown();
    }

    core::string Folder() const { return core::string(m_Folder.Path(m_Data.folder).c_str()); }

    // Another scene's data in place of the room's, with the mapping's terrain chunk records as given.
    void BakeAndApply(const gi_data_source::Scene& scene,
                      const std::vector<EnlightenTerrainChunksInformation>& terrains = {})
    {
        // A failed ASSERT here leaves this helper but not the calling test, which then goes on
        // with whatever data was applied before.
        std::string error;
        ASSERT_TRUE(gi_data_source::BakeScene(scene, m_Data, m_Mapping, error)) << error;
        ASSERT_TRUE(gi_data_source::WriteSceneData(m_Data, m_Folder.Path(), error)) << error;
        for (const EnlightenTerrainChunksInformation& terrain : terrains)
            m_Mapping.GetTerrainChunks().push_back(terrain);
        // BakeScene fills m_Mapping anew, so the terrain records are added after it and before
        // this copy. The settings' copy and the mapping given to the manager then agree.
        m_Settings->GetEnlightenSceneMapping().CopyFrom(m_Mapping);
        LoadAndApply();
    }

    // The renderer in the floor system, lit by real-time GI as the scene's renderers are.
    void MapToFloorSystem(MeshRenderer& renderer)
    {
        // The second argument 1 addresses the realtime lightmap. A renderer without this call
        // counts as not lit by real-time GI, as the "Unlit" object of a later test shows.
        renderer.SetLightmapIndex(0, 1);
        EnlightenRendererInformation record;
        record.renderer = static_cast<Object*>(&renderer);
        record.systemId = 0;
        record.instanceHash = Hash128::FromHalves(0x1001, 0x2001);
        EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
        mapping.GetRenderers().push_back(record);
        // Rebuilt after the push, so that the map from renderers to their records includes the new
        // one.
        mapping.RebuildRendererMap();
    }

    // A system's view through the runtime texture job.
    Texture2D* View(const Hash128& system, int32_t type)
    {
        // The system is named by its data hash. The result is null when no view can be made;
        // otherwise the texture belongs to the caller, who destroys it.
        EnlightenRuntimeTextureJob job;
        job.type = type;
        job.system = system;
        return CreateEnlightenRuntimeTexture(*m_Manager, job);
    }

    void LoadAndApply(int32_t scene = 1)
    {
        // Loading comes first because it reads the data files. Applying alone finds nothing to
        // register and logs the systems and probe sets as unavailable. Both calls need the same
        // scene handle and folder.
        m_Manager->LoadSceneData(scene, Folder(), m_Mapping);
        m_Manager->ApplySceneData(scene, Folder(), m_Mapping);
    }

    // A directional light travelling at `degrees` from straight down, tilted towards +x.
    SharedLightData* DirectionalLight(float degrees, const ColorRGBAf& colour)
    {
        SharedLightData* light = ZORVA_NEW(SharedLightData, kMemDefault)(kMemDefault);
        light->type = kLightDirectional;
        light->color = colour;
        light->intensity = 1.0f;
        light->bounceIntensity = 1.0f;
        Aim(*light, degrees);
        // m_Lights keeps the creation reference until ReleaseLights. Tests pass &m_Lights[0] as
        // the array of reported lights, so that address is to be taken after the last light is
        // added, since push_back may move the storage.
        m_Lights.push_back(light);
        return light;
    }
    // A rotation whose forward (z) axis travels at `degrees` from straight down, and its inverse.
    static void Aim(SharedLightData& light, float degrees)
    {
        // The last row of columns is the forward axis (s, -c, 0). At 0 degrees it is (0, -1, 0),
        // straight down; at 60 it is (0.866, -0.5, 0), which gives cos 60 = 0.5 on a floor facing
        // up; at 180 it points straight up.
        const float a = degrees * kPi / 180.0f, s = std::sin(a), c = std::cos(a);
        const float columns[3][3] = {{0.0f, 0.0f, 1.0f}, {-c, -s, 0.0f}, {s, -c, 0.0f}};
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
            {
                // The matrix is stored column by column, and the inverse of a rotation is its
                // transpose, so the same number goes to the mirrored place: forward x (column 2,
                // row 0) lands in localToWorld[8] and worldToLocal[2]. The translation is left as
                // it was.
                light.localToWorld.m_Data[column * 4 + row] = columns[column][row];
                light.worldToLocal.m_Data[row * 4 + column] = columns[column][row];
            }
    }
    void ReleaseLights()
    {
        // Gives back the creation references. Tests that go on using the manager afterwards first
        // report an empty light list, so that it no longer works from these lights.
        for (SharedLightData* light : m_Lights)
            light->Release();
        m_Lights.clear();
    }

    // The decoded irradiance the atlas holds at (x, y).
    void ReadIrradiance(int32_t x, int32_t y, float rgb[4])
    {
        // Reads output 0 of the first baked system. Both systems of the room share one atlas, so x
        // and y are atlas coordinates and not limited to one system's rectangle.
        Texture2D* texture = m_Manager->GetSystemTexture(m_Data.systemHashes[0], 0);
        ASSERT_NE(texture, nullptr);
        // 22 is the shared-exponent format. The four bytes of a texel mean something else in the
        // fallback format 4, so decoding them would give plausible but wrong numbers.
        ASSERT_EQ(texture->GetTextureFormat(), 22u);
        ImageReference image;
        ASSERT_TRUE(texture->GetWritableImageData(image));
        uint32_t texel;
        // Copied byte by byte into an integer, because the row pointer is a byte pointer with no
        // promise of alignment.
        std::memcpy(&texel, image.GetRowPtr(y) + size_t(x) * 4, 4);
        UnpackRGB9E5(texel, rgb);
    }

    // Declared first among the fixture's members, so it is constructed before them and destroyed
    // after them.
    GIKitAllocator m_Allocator;
    bool m_OwnFileSystem = false;
    uint32_t m_FormatUsage = 0;
    int32_t m_Format = 22;
    TemporaryFolder m_Folder;
    gi_data_source::SceneData m_Data;
    EnlightenSceneMapping m_Mapping;
    LightmapSettings* m_Settings = nullptr;
    LightProbes* m_Probes = nullptr;
    // The objects found in the two manager slots, possibly null. They are borrowed: the fixture
    // puts them back but does not destroy them.
    Object* m_Previous = nullptr;
    GraphicsSettings* m_Graphics = nullptr;
    Object* m_GraphicsPrevious = nullptr;
    EnlightenRuntimeManager* m_Manager = nullptr;
    std::vector<SharedLightData*> m_Lights;
};

TEST(GIDataFolderTest, TheFolderIsTheScenesParentWithGIAndItsName)
{
    // The scene's file name loses its extension, whatever that is, and GI is put in front of the
    // name: "Scenes/Level.scene" gives "Scenes/GI/Level". A path with no folder gives "GI/Level",
    // without a leading slash.
    const struct
    {
        const char* path;
        const char* folder;
    } cases[] = {
        {"Scenes/Level.scene", "Scenes/GI/Level"},
        {"Assets/Scenes/Room.zorva", "Assets/Scenes/GI/Room"},
        {"Level.scene", "GI/Level"},
        {"Scenes/Level", "Scenes/GI/Level"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::string(GetGIDataFolderForScenePath(c.path).c_str()), c.folder) << c.path;
}

TEST(GIWorkerThreadCountTest, TheCPUShareOfTheProcessorsGivesAtLeastOneWorker)
{
    // The expected count is processors x usage / 100 with the usage held to 0 to 100 and the
    // result raised to at least 1. Four processors at 75% give 3, at 250% they count as 100% and
    // give 4, and at 0% or -10% they give 1.
    const struct
    {
        int32_t processors, usage, workers;
    } cases[] = {{4, 25, 1}, {4, 50, 2}, {4, 75, 3}, {4, 100, 4}, {4, 0, 1}, {1, 100, 1}, {4, 250, 4}, {4, -10, 1}};
    for (const auto& c : cases)
        EXPECT_EQ(ComputeEnlightenWorkerThreadCount(c.processors, c.usage), c.workers)
            << c.processors << " processors at " << c.usage << "%";
}

TEST(GIIrradianceFormatTest, SharedExponentWhenTheDeviceSamplesItElseRGBA32)
{
    // A reference into the process-wide capabilities. This test has no fixture to restore it, so
    // the value is saved and written back at the end; EXPECT rather than ASSERT makes sure that
    // the last line is reached.
    uint32_t& usage = GetGraphicsCaps().formatUsage[kFormatRGB9E5_UFloat];
    const uint32_t saved = usage;
    usage |= 1u << kUsageSample;
    EXPECT_EQ(ChooseEnlightenIrradianceTextureFormat(), 22);
    // Clears the sampling bit alone. The other uses of the format stay as they were, so the
    // changed result can come from nothing else.
    usage &= ~(1u << kUsageSample);
    EXPECT_EQ(ChooseEnlightenIrradianceTextureFormat(), 4);
    usage = saved;
}

TEST_F(GIRuntimeTest, ApplyingASceneRegistersItsSystemsInOneSharedAtlasAndItsProbeSet)
{
    // The kit's update manager does not exist until a scene is first applied, so callers have to
    // expect null before that.
    EXPECT_EQ(m_Manager->GetUpdateManager(), nullptr);
    LoadAndApply();
    ASSERT_NE(m_Manager->GetUpdateManager(), nullptr);
    EXPECT_EQ(m_Manager->GetSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    EXPECT_TRUE(m_Manager->IsSystemRegistered(m_Data.systemHashes[0]));
    EXPECT_TRUE(m_Manager->IsProbeSetRegistered(m_Data.probeSetHashes[0]));
    EXPECT_EQ(m_Manager->GetSystemDataHash(m_Data.systemGuids[1]), m_Data.systemHashes[1]);
    // Both systems share the atlas: one record, referenced once per output of each.
    ASSERT_EQ(m_Manager->GetAtlases().size(), 1u);
    const EnlightenAtlasRecord& atlas = *m_Manager->GetAtlases().begin()->second;
    // Two systems with two outputs each (irradiance and directionality) make 2 x 2 = 4 references
    // on the one record.
    EXPECT_EQ(atlas.referenceCount.load(), 4);
    EXPECT_EQ(m_Manager->GetSystemTexture(m_Data.systemHashes[0], 0),
              m_Manager->GetSystemTexture(m_Data.systemHashes[1], 0));
    // The probe output has a record per light probe, handed to the light probes.
    EXPECT_EQ(m_Manager->GetProbeOutput().size(), 4u);
    // The addresses are compared, not the contents: the light probes read the manager's own array,
    // so a solve reaches them without a copy, and the array has to outlive that pointer.
    EXPECT_EQ(m_Probes->GetRealtimeCoefficients(), &m_Manager->GetProbeOutput());
    // The atlas textures' IDs went to the lightmap settings, one triple per system.
    const LightmapTextureIDs ids = m_Settings->GetSharedData().GetRealtime(1);
    ASSERT_NE(m_Manager->GetSystemTexture(m_Data.systemHashes[1], 0), nullptr);
    EXPECT_EQ(ids.ids[0], m_Manager->GetSystemTexture(m_Data.systemHashes[1], 0)->GetTextureID());

    // Unloading the first system keeps the atlas textures for the second; the last one takes them.
    EnlightenSceneMapping second = m_Mapping;
    // Systems are unloaded by applying a smaller mapping for the same scene: whatever the scene
    // had before and the new mapping does not list is removed.
    second.GetSystems().erase(second.GetSystems().begin());
    m_Manager->ApplySceneData(1, Folder(), second);
    // The flush comes before the release, so that the kit has let go of the removed system's
    // outputs by the time unused atlases are looked for. The remaining system still holds its
    // references, and the atlas stays.
    m_Manager->GetUpdateManager()->FlushAndWait();
    m_Manager->ReleaseUnusedAtlases();
    ASSERT_EQ(m_Manager->GetAtlases().size(), 1u);
    EXPECT_NE(m_Manager->GetSystemTexture(m_Data.systemHashes[1], 0), nullptr);
    // An empty mapping takes the last system out. With no reference left, the release that follows
    // has to free the atlas record.
    const EnlightenSceneMapping none;
    m_Manager->ApplySceneData(1, Folder(), none);
    m_Manager->GetUpdateManager()->FlushAndWait();
    m_Manager->ReleaseUnusedAtlases();
    EXPECT_TRUE(m_Manager->GetAtlases().empty());
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    EXPECT_FALSE(m_Manager->IsSystemRegistered(m_Data.systemHashes[0]));
}

TEST_F(GIRuntimeTest, ApplyingASceneWithoutGIStillCreatesTheKitAndEverythingIsUpToDate)
{
    const EnlightenSceneMapping none;
    m_Manager->ApplySceneData(1, Folder(), none);
    EXPECT_NE(m_Manager->GetUpdateManager(), nullptr);
    // With no systems there is nothing to solve, so the answer has to be true at once; code
    // waiting for GI to settle would otherwise wait without end in a scene without GI.
    EXPECT_TRUE(m_Manager->AreSystemsUpToDate());
}

TEST_F(GIRuntimeTest, SystemsOutsideTheirAtlasAreLeftOutWithTheirMessages)
{
    // A system placed past its atlas's edge (the kit would write outside the texture) and one without atlas.
    EnlightenSceneMapping faulty = m_Mapping;
    // The floor is 8 texels wide, so with an offset of 12 it would end at texel 20, beyond its
    // atlas.
    faulty.GetSystems()[0].atlasOffsetX = 12;
    // No atlas of the mapping has index 5, so this system fails one step earlier than the other:
    // there is no record to look the texture up in.
    faulty.GetSystems()[1].atlasIndex = 5;
    // Light probes that list no probe set of the scene.
    m_Probes->GetData().m_ProbeSets[0].m_Hash = Hash128::FromHalves(1, 2);
    LogCapture log;
    // The active settings and the arguments below carry the same faulty mapping. A sound one left
    // in the settings could register the systems after all during a later synchronisation.
    m_Settings->GetEnlightenSceneMapping().CopyFrom(faulty);
    m_Manager->LoadSceneData(1, Folder(), faulty);
    m_Manager->ApplySceneData(1, Folder(), faulty);
    // Every synchronisation of the apply tries again.
    for (size_t i = 0; i < 2; ++i)
        EXPECT_GE(log.Count("Error adding Enlighten system " + std::string(Hash128ToString(m_Data.systemHashes[i]).c_str()) +
                            ": Failed to get the system texture pointer."),
                  1)
            << i;
    // Both systems fail, so none may stay registered halfway: the count is 0 even for the one
    // whose atlas exists.
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 0u);
    EXPECT_EQ(log.Count("probe"), 0) << "an unlisted probe set is skipped silently";
    EXPECT_EQ(log.Count("GI output for inputsystem: "), 2);

    // The system past the edge left the kit again: the atlas it reached for is released with its textures.
    m_Manager->GetUpdateManager()->FlushAndWait();
    // The flush above is needed first, because removal from the kit is not complete until the kit
    // has worked through its queue.
    EXPECT_EQ(m_Manager->GetUpdateManager()->FindSystem(m_Data.systemGuids[0]), nullptr);
    m_Manager->ReleaseUnusedAtlases();
    EXPECT_TRUE(m_Manager->GetAtlases().empty());
    EXPECT_EQ(log.Count("Attempting to release atlas texture that is in use."), 0);
}

TEST_F(GIRuntimeTest, DataThatWasNeverReadIsReportedPerSystemAndProbeSet)
{
    LogCapture log;
    // LoadSceneData is left out on purpose here: the mapping lists systems and probe sets whose
    // data the manager's store has not read.
    m_Manager->ApplySceneData(1, Folder(), m_Mapping);
    const std::string system = Hash128ToString(m_Data.systemHashes[0]).c_str();
    EXPECT_EQ(log.Count("Error adding Enlighten system data: " + system + ". RadiosityData is missing."), 1);
    EXPECT_EQ(log.Count("Error adding Enlighten probeset " +
                        std::string(Hash128ToString(m_Data.probeSetHashes[0]).c_str()) + ": Data not available."),
              1);
    EXPECT_EQ(log.Count("GI output for inputsystem: 00000000000000000000000000000000 (" + system + ") is missing."), 1);
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    // Systems that could not be registered must not keep the manager out of date, since no later
    // solve would ever finish them.
    EXPECT_TRUE(m_Manager->AreSystemsUpToDate());
}

TEST_F(GIRuntimeTest, ASynchronousFrameLightsTheFloorThroughItsAtlasAndTheProbes)
{
    LoadAndApply();
    // Synchronous updates make Update return after the solve has finished, so the atlas can be
    // read right behind it without waiting or polling.
    m_Manager->SetSynchronousUpdate(1);
    SharedLightData* sun = DirectionalLight(60.0f, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    // The setting goes first, then the final colour is computed. The expected values below are
    // taken from that final colour and not from the colour given to the light.
    m_Graphics->SetLightsUseLinearIntensity(true);
    sun->UpdateFinalColor(true);
    m_Manager->SetVisibleLights(&m_Lights[0], 1);
    m_Manager->Update();
    // No system has an update outstanding once a synchronous frame has returned.
    EXPECT_FALSE(m_Manager->GetUpdateManager()->HasPositiveSystemUpdateCounter());
    EXPECT_GE(m_Manager->GetUpdateCount(), 1u);
    // Floor texel (3, 1) faces up: no albedo, no environment, so its irradiance is the light's at cos 60.
    float rgb[4];
    ReadIrradiance(3, 1, rgb);
    // The kit takes the light's linear colour.
    const float expected[3] = {sun->finalColor.r * 0.5f, sun->finalColor.g * 0.5f, sun->finalColor.b * 0.5f};
    // Red is 1 on the sRGB scale and on the linear one, so its value is known exactly: 1 x cos 60
    // = 0.5. The other two channels depend on the conversion and are taken from finalColor.
    EXPECT_EQ(expected[0], 0.5f);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(rgb[c], expected[c], expected[c] * 0.004f) << c;
    // The probes saw the lit floor; their output changed and the light probes heard of it.
    EXPECT_GT(s_ProbeCallbacks, 0);
    // Absolute values are summed, so positive and negative coefficients of different probes cannot
    // cancel out to zero.
    float total = 0.0f;
    for (const SphericalHarmonicsL2& probe : m_Manager->GetProbeOutput())
        total += std::fabs(probe.Get(0, 0));
    EXPECT_EQ(total, 0.0f) << "without albedo the floor reflects nothing towards the probes";
    // Reads as an implication: if the manager last reported itself up to date, its systems have to
    // be up to date now. The opposite case, up to date but not yet reported, is allowed.
    EXPECT_TRUE(m_Manager->AreSystemsUpToDate() || !m_Manager->GetLastUpToDate());

    // The light turned away darkens the floor on the next frame.
    Aim(*sun, 180.0f);
    // The turned light is reported again, because it has no Light component behind it through
    // which the manager could notice the change.
    m_Manager->SetVisibleLights(&m_Lights[0], 1);
    m_Manager->Update();
    ReadIrradiance(3, 1, rgb);
    // Irradiance in this format is not negative, so a sum of exactly zero means that all three
    // channels are black and no light of the frame before is left over.
    EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);
    ReleaseLights();
}

TEST_F(GIRuntimeTest, WithRealtimeLightmapsOffTheFrameUpdateNeverSolves)
{
    LoadAndApply();
    m_Manager->SetRealtimeGIQueries({&Off, &Off});
    m_Manager->SetSynchronousUpdate(1);
    m_Manager->Update();
    // Both counters are checked: the manager must not count a frame, and the kit must not have
    // solved one behind its back.
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetUpdateCount(), 0u);
    // Suspended between a scene load's start and its data: nothing either, until the data comes.
    m_Manager->SetRealtimeGIQueries({&On, &Off});
    // The queries are on again, so from here on the suspension is the sole thing that holds the
    // update back.
    m_Manager->SuspendUpdates();
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetUpdateCount(), 0u);
    // Loading data lifts the suspension by itself. The systems are still registered from
    // LoadAndApply, so the next Update solves without another apply.
    m_Manager->LoadSceneData(1, Folder(), m_Mapping);
    m_Manager->Update();
    EXPECT_GE(m_Manager->GetUpdateCount(), 1u);
}

TEST_F(GIRuntimeTest, ChangingTheLightmapsModeMakesTheKitAgainWithEverySystem)
{
    LoadAndApply();
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetProperties().m_SolveType, Enlighten::kSolveTypeNonDirectional);
    // Changing the mode has no effect on the kit by itself; the next Update compares the modes and
    // makes the new kit.
    m_Settings->SetLightmapsMode(kCombinedDirectionalLightmapsMode);
    m_Manager->Update();
    // A kit's solve type is fixed when it is made, so the directional one is a new kit (which may well take the
    // old one's address).
    EXPECT_EQ(m_Manager->GetUpdateManager()->GetProperties().m_SolveType, Enlighten::kSolveTypeDirectional);
    // The new kit starts empty, so the counts show that the systems and the probe set were
    // registered again from the data already loaded, without a new LoadSceneData.
    EXPECT_EQ(m_Manager->GetSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    EXPECT_TRUE(m_Manager->IsSystemRegistered(m_Data.systemHashes[1]));
    // A mode outside the two solves as non-directional.
    m_Settings->SetLightmapsMode(7);
    m_Manager->Update();
    // The setter may refuse the value 7. The check therefore applies only if the settings really
    // kept it.
    if (m_Settings->GetLightmapsMode() == 7)
    {
        EXPECT_EQ(m_Manager->GetUpdateManager()->GetProperties().m_SolveType, Enlighten::kSolveTypeNonDirectional);
    }
}

TEST_F(GIRuntimeTest, EnvironmentDataIsCheckedAndInvalidationResendsOrRemovesIt)
{
    LoadAndApply();
    const int32_t resolution = m_Manager->GetEnvironmentResolution();
    EXPECT_EQ(resolution, 8);
    dynamic_array<float> wrong(kMemTempAlloc);
    // With a resolution of 8 the accepted length is exactly 24 x 8 x 8 = 1536 floats. One fewer,
    // 1535, is refused instead of being read past its end.
    wrong.resize_initialized(size_t(24 * resolution * resolution - 1), 0.5f);
    EXPECT_FALSE(m_Manager->SetEnvironmentData(wrong));
    dynamic_array<float> cube(kMemTempAlloc);
    cube.resize_initialized(size_t(24 * resolution * resolution), 0.0f);
    EXPECT_TRUE(m_Manager->SetEnvironmentData(cube));
    // An empty array is the one other length accepted. It means no environment: the stored hash
    // goes back to the default one.
    dynamic_array<float> empty(kMemTempAlloc);
    m_Manager->InvalidateEnvironment();
    EXPECT_TRUE(m_Manager->SetEnvironmentData(empty));
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());
    // Invalidated, then a frame with real-time environment lighting off: the environment leaves the kit.
    m_Manager->InvalidateEnvironment();
    // Invalidation leaves a hash that is different from the default. That difference is what makes
    // the next frame act, even when the outcome is to have no environment.
    EXPECT_NE(m_Manager->GetEnvironmentHash(), Hash128());
    m_Manager->SetSynchronousUpdate(1);
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetEnvironmentHash(), Hash128());
}

// A white environment lights an upward floor point through its open sky: the kit receives what was set.
TEST_F(GIRuntimeTest, SetEnvironmentDataLightsTheSystemsThroughTheirSky)
{
    LoadAndApply();
    m_Manager->SetSynchronousUpdate(1);
    const int32_t resolution = m_Manager->GetEnvironmentResolution();
    dynamic_array<float> cube(kMemTempAlloc);
    cube.resize_initialized(size_t(24 * resolution * resolution), 1.0f);
    // The cube stays in the kit during the frame although the environment query answers false,
    // because nothing invalidates it. After InvalidateEnvironment the same Update would take it
    // out.
    ASSERT_TRUE(m_Manager->SetEnvironmentData(cube));
    m_Manager->Update();
    float rgb[4];
    ReadIrradiance(3, 1, rgb);
    // No light is reported, so any irradiance comes from the cube. A point under a fully open
    // white sky would receive 1; geometry that covers part of the sky lowers it, and the upper
    // bound leaves 1% for rounding.
    EXPECT_GT(rgb[0], 0.05f);
    EXPECT_LE(rgb[0], 1.01f);
}

TEST_F(GIRuntimeTest, AnAdditiveSceneIsAppliedAndRemovedThroughTheLightmapSettings)
{
    // The first scene has no GI; the added scene's own settings map its systems and probe set.
    m_Settings->GetEnlightenSceneMapping().CopyFrom(EnlightenSceneMapping());
    LightmapSettings* added = CreateObjectFromCode<LightmapSettings>();
    added->GetEnlightenSceneMapping().CopyFrom(m_Mapping);
    ZorvaScene* scene = ZORVA_NEW(ZorvaScene, kMemDefault)(kMemDefault, "Assets/Scenes/Room.zorva", "", GUID(), 1);
    IEnlighten* previous = GetIEnlighten();
    // The scene callbacks reach the GI manager through this process-wide pointer, so the test's
    // manager takes its place for as long as they are invoked.
    SetIEnlighten(m_Manager);
    // Loaded under the scene's own handle, since the callbacks identify the data to apply or to
    // remove by the scene they are given.
    m_Manager->LoadSceneData(scene->GetHandle(), Folder(), m_Mapping);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The added scene's settings are found in the queue of objects about to awake, because they
    // are not in the manager slot, which still holds the first scene's.
    queue.Add(*added);
    GetModuleCallbackRecord().beforeLoadedSceneAwake.Invoke(scene, &queue, 1);
    EXPECT_EQ(m_Manager->GetSystemCount(), 2u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 1u);
    EXPECT_TRUE(m_Manager->IsSystemRegistered(m_Data.systemHashes[0]));
    GetModuleCallbackRecord().sceneUnloaded.Invoke(scene);
    EXPECT_EQ(m_Manager->GetSystemCount(), 0u);
    EXPECT_EQ(m_Manager->GetProbeSetCount(), 0u);
    // Unloading has to drop the loaded data as well as the registrations; data left in the store
    // would stay for good, since no scene refers to it any more.
    EXPECT_TRUE(m_Manager->GetDataStore().GetLoadedSystemHashes().empty());
    // Put back before the fixture deletes its manager, or the process-wide pointer would refer to
    // freed memory.
    SetIEnlighten(previous);
    scene->Release();
    DestroyObjectHighLevel(added);
}

// ---------------------------------------------------------------------------------------------------------------
// Lights.

TEST(GILightRecordTest, RecordsCarryWhatTheKitSeesOfEachLightType)
{
    // The contents do not matter: the record keeps a pointer to the table, and the test compares
    // addresses further down.
    const float falloff[16] = {};
    SharedLightData light(kMemDefault);
    light.bounceIntensity = 1.0f;
    light.intensity = 1.0f;
    light.color = ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f);
    // Elements 12 to 14 are the translation of a matrix stored by columns, so the light sits at
    // (1, 2, 3). The rest keeps its initial value.
    light.localToWorld.m_Data[12] = 1.0f;
    light.localToWorld.m_Data[13] = 2.0f;
    light.localToWorld.m_Data[14] = 3.0f;

    light.type = kLightPoint;
    EnlightenLightRecord point = MakeEnlightenLightRecord(light, Hash128(), false, falloff);
    // A point light shines the same in all directions, so its record holds a zero direction
    // although the light's matrix has a forward axis. Turning such a light then changes nothing
    // the kit would see.
    EXPECT_EQ(point.direction[0], 0.0f);
    EXPECT_EQ(point.direction[1], 0.0f);
    EXPECT_EQ(point.direction[2], 0.0f);
    EXPECT_EQ(point.position[2], 3.0f);
    // The upper branch of the sRGB curve: (0.555 / 1.055) to the power 2.4 is about 0.214.
    // Intensity and bounce are 1, so no other factor enters the colour.
    const float linear = std::pow((0.5f + 0.055f) / 1.055f, 2.4f);
    EXPECT_NEAR(point.colour[0], linear, 1e-6f);
    EXPECT_EQ(point.colour[3], 1.0f);

    light.type = kLightSpot;
    light.spotAngle = 60.0f;
    const EnlightenLightRecord spot = MakeEnlightenLightRecord(light, Hash128(), false, falloff);
    // The light stores the full cone in degrees and the record holds radians: 60 becomes pi / 3,
    // about 1.047.
    EXPECT_NEAR(spot.spotAngle, kPi / 3.0f, 1e-6f);
    // The factor is applied to the tangent of the half angle and not to the angle: 0.71875 x tan
    // 30 is about 0.415, whose arc tangent doubled is about 0.787 radians, or 45 degrees.
    EXPECT_NEAR(spot.innerSpotAngle, 2.0f * std::atan(0.71875f * std::tan(kPi / 6.0f)), 1e-6f);
    EXPECT_EQ(spot.direction[2], 1.0f);

    // Light data made while no GI manager existed takes the manager's table.
    EXPECT_EQ(spot.falloffTable, light.giFalloffTable != nullptr ? light.giFalloffTable->GetValues() : falloff);
}

TEST(GILightFalloffTableTest, TheTableSamplesTheEnginesFalloff)
{
    ZorvaInputLightFalloffTable* table = ZorvaInputLightFalloffTable::Create();
    table->AddRef();
    // The values rise with the index, from 0 in the first two entries to 1 in the last, so index
    // 15 stands for full strength.
    const float expected[16] = {0.0f,      0.0f,      0.0793201f, 0.1228070f, 0.1691843f, 0.21875f,
                                0.2718447f, 0.3288590f, 0.3902439f, 0.4565217f, 0.5283019f, 0.6062992f,
                                0.6913580f, 0.7844827f, 0.8868778f, 1.0f};
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(table->GetValues()[i], expected[i], 1e-6f) << i;
    table->Release();
}

TEST_F(GIRuntimeTest, LightSynchronisationSendsOnlyWhatChanged)
{
    LoadAndApply();
    SharedLightData* sun = DirectionalLight(30.0f, ColorRGBAf(1, 1, 1, 1));
    SharedLightData* lamp = DirectionalLight(0.0f, ColorRGBAf(1, 1, 1, 1));
    lamp->type = kLightPoint;
    lamp->range = 5.0f;
    SharedLightData* dark = DirectionalLight(0.0f, ColorRGBAf(1, 1, 1, 1));
    dark->bounceIntensity = 0.0f;
    SharedLightData* panel = DirectionalLight(0.0f, ColorRGBAf(1, 1, 1, 1));
    panel->type = kLightRectangle;
    // A light reported twice is one record; a light without bounce is not one.
    const SharedLightData* reported[] = {sun, sun, lamp, dark, panel};
    m_Manager->SetVisibleLights(reported, 5);
    EXPECT_EQ(m_Manager->GetVisibleLights().size(), 3u);
    m_Manager->SynchroniseLights();
    EXPECT_EQ(m_Manager->GetKitLights().size(), 3u);
    // The key is computed from the light's present data and not from its address, so it has to be
    // taken before the range changes; afterwards the same call gives another key.
    const Hash128 lampKey = ComputeEnlightenLightKey(*lamp);
    ASSERT_NE(m_Manager->GetKitLights().Find(lampKey), m_Manager->GetKitLights().end());
    // The lamp was made by the directional helper and so has an aimed matrix, yet as a point light
    // its record carries no direction.
    EXPECT_EQ(m_Manager->GetKitLights().Find(lampKey)->direction[0], 0.0f);

    // Unchanged: nothing moves. A new range: the old record leaves and the new one comes.
    const Hash128 before = m_Manager->GetKitLights().GetHash();
    // A second synchronisation without a new report has to leave the set as it is. The hash covers
    // the whole set, so an unneeded removal and return of different data would show.
    m_Manager->SynchroniseLights();
    EXPECT_EQ(m_Manager->GetKitLights().GetHash(), before);
    lamp->range = 7.0f;
    m_Manager->SetVisibleLights(reported, 5);
    m_Manager->SynchroniseLights();
    // Still three: the lamp's old record was removed and the new one added. A count of four would
    // mean that the old key had stayed in the kit and the lamp lit the scene twice.
    EXPECT_EQ(m_Manager->GetKitLights().size(), 3u);
    EXPECT_EQ(m_Manager->GetKitLights().Find(lampKey), m_Manager->GetKitLights().end());
    ASSERT_NE(m_Manager->GetKitLights().Find(ComputeEnlightenLightKey(*lamp)), m_Manager->GetKitLights().end());
    EXPECT_EQ(m_Manager->GetKitLights().Find(ComputeEnlightenLightKey(*lamp))->range, 7.0f);

    // None reported: every light leaves the kit.
    m_Manager->SetVisibleLights(nullptr, 0);
    m_Manager->SynchroniseLights();
    EXPECT_TRUE(m_Manager->GetKitLights().empty());
    ReleaseLights();
}

// Culling reports a light as a camera saw it in the frame before; the frame update sends it as it is now.
TEST_F(GIRuntimeTest, ALightChangedSinceItsCullingReachesTheKitAsItIsNow)
{
    LoadAndApply();
    struct Case
    {
        const char* name;
        std::function<void(Light&)> change;
        // Whether the light still belongs in the kit after the change. If so, it has to be there
        // under a new key, because the old one describes how it was when culled.
        bool kept;
    };
    // Each change is made after the light was reported and before the synchronisation. The last
    // one destroys the object, so the manager must not follow the reported pointer without
    // checking that the light still exists.
    const Case cases[] = {
        {"turned up", [](Light& l) { l.GetGameObject().GetTransformPtr()->SetLocalEulerAngles(Vector3f(-90, 0, 0)); },
         true},
        {"disabled", [](Light& l) { l.SetEnabled(false); }, false},
        {"inactive game object", [](Light& l) { l.GetGameObject().SetActive(false); }, false},
        {"without bounce", [](Light& l) { l.GetSharedLightData()->bounceIntensity = 0.0f; }, false},
        {"destroyed", [this](Light& l) { DestroyGameObject(l.GetGameObject()); }, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject& go = NewGameObject(c.name);
        Light& light = AddComponent<Light>(go);
        light.GetSharedLightData()->type = kLightDirectional;
        light.SetIntensity(1.0f);
        // A mixed light is not gathered: only the camera's report brings it to the kit.
        light.GetSharedLightData()->bakingOutput.isBaked = true;
        light.GetSharedLightData()->bakingOutput.lightmapBakeMode.lightmapBakeType = kLightmapMixed;
        // Brings the light manager up to date with the values just set, before the light is
        // reported as a camera would do it.
        GetLightManager().UpdateChangedLights();
        const SharedLightData* reported[] = {&light.GetLightData()};
        m_Manager->SetVisibleLights(reported, 1);
        m_Manager->SynchroniseLights();
        // Taken before the change. Afterwards it is the name of the outdated record, and for the
        // destroyed light there would be no data left to compute it from.
        const Hash128 culled = ComputeEnlightenLightKey(light.GetLightData());
        ASSERT_EQ(m_Manager->GetKitLights().size(), 1u);
        ASSERT_NE(m_Manager->GetKitLights().Find(culled), m_Manager->GetKitLights().end());

        c.change(light);
        // SetVisibleLights is not called again in between, so the new state can only come from the
        // manager looking at the light once more.
        m_Manager->SynchroniseLights();
        EXPECT_EQ(m_Manager->GetKitLights().Find(culled), m_Manager->GetKitLights().end());
        if (c.kept)
        {
            ASSERT_EQ(m_Manager->GetKitLights().size(), 1u);
            const EnlightenLightRecord* now =
                m_Manager->GetKitLights().Find(ComputeEnlightenLightKey(light.GetLightData()));
            ASSERT_NE(now, m_Manager->GetKitLights().end());
            // Turning by -90 degrees about x takes the forward axis from (0, 0, 1) to (0, 1, 0),
            // so the light travels straight up.
            EXPECT_NEAR(now->direction[1], 1.0f, 1e-5f);
        }
        else
        {
            EXPECT_TRUE(m_Manager->GetKitLights().empty());
        }
        // In the last case the change has already destroyed the game object, and go is a dangling
        // reference that must not be used.
        if (std::string(c.name) != "destroyed")
            DestroyGameObject(go);
        // Empties the reported list and the kit, so the next case again starts from zero lights
        // and its count of 1 holds.
        m_Manager->SetVisibleLights(nullptr, 0);
        m_Manager->SynchroniseLights();
    }
}

TEST_F(GIRuntimeTest, RemovingManyLightsAtOnceTakesTheirKeysFromTemporaryMemory)
{
    // Up to 124 keys stay on the stack; one more takes all of them from this thread's temporary stack.
    StackAllocator* temporary = GetMemoryManager().GetCurrentThreadStackAllocator();
    ASSERT_NE(temporary, nullptr);
    // 124 and 125 lie on either side of the limit; 1 and 1000 show that it is not a matter of
    // those two numbers alone. At 16 bytes a key, 124 keys take 1984 bytes.
    for (const size_t count : {size_t(1), size_t(124), size_t(125), size_t(1000)})
    {
        // Read anew in each round: keys goes out of scope at the end of a round and gives its
        // temporary memory back, so the figure is the level without it.
        const size_t before = temporary->GetUsedBytes();
        EnlightenRemovedLightKeys keys(count);
        const bool fromTemporary = count > 124;
        EXPECT_EQ(keys.FromTemporaryMemory(), fromTemporary) << count;
        // At least and not exactly, since the stack allocator may add a header or padding to the
        // bytes asked for.
        if (fromTemporary)
            EXPECT_GE(temporary->GetUsedBytes(), before + count * sizeof(Hash128)) << count;
        else
            EXPECT_EQ(temporary->GetUsedBytes(), before) << count;
        // Every key is writable.
        for (size_t i = 0; i < count; ++i)
            keys.Data()[i] = Hash128::FromHalves(i, ~i);
        EXPECT_EQ(keys.Data()[count - 1], Hash128::FromHalves(count - 1, ~(count - 1)));
    }

    LoadAndApply();
    // The same limit once more through the manager itself, where removing all lights in one
    // synchronisation needs a key for each of them.
    for (const size_t count : {size_t(124), size_t(125)})
    {
        std::vector<const SharedLightData*> reported;
        for (size_t i = 0; i < count; ++i)
        {
            SharedLightData* light = DirectionalLight(float(i) * 0.1f, ColorRGBAf(1, 1, 1, 1));
            light->type = kLightPoint;
            // A different range gives each light a different key. Equal lights would fall together
            // into one record, and the count would not reach the limit.
            light->range = 1.0f + float(i);
            reported.push_back(light);
        }
        m_Manager->SetVisibleLights(reported.data(), reported.size());
        m_Manager->SynchroniseLights();
        ASSERT_EQ(m_Manager->GetKitLights().size(), count);
        m_Manager->SetVisibleLights(nullptr, 0);
        m_Manager->SynchroniseLights();
        EXPECT_TRUE(m_Manager->GetKitLights().empty()) << count;
        ReleaseLights();
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Worker threads.

struct CountingExecutor final : Enlighten::ITaskExecutor
{
    explicit CountingExecutor(int tasks) : left(tasks) {}
    bool ExecuteTask(int32_t worker) override
    {
        // fetch_sub returns the value before the subtraction. With one task left it returns 1 and
        // the task runs; the next call gets 0 and reports that there is no more work. left may
        // sink below zero, once for each further call, which is harmless, and done still ends at
        // exactly the number of tasks.
        if (left.fetch_sub(1) <= 0)
            return false;
        done.fetch_add(1);
        lastWorker.store(worker);
        return true;
    }
    std::atomic<int> left;
    std::atomic<int> done{0};
    // Starts at -1, which is no worker's index, so a run that executed nothing cannot pass for
    // worker 0.
    std::atomic<int> lastWorker{-1};
};

TEST(HLRTThreadGroupTest, RunReturnsOnlyWhenEveryWorkerFinishedItsItem)
{
    HLRTThreadGroup* group = HLRTThreadGroup::Create(1);
    // Stopping threads that were never made does nothing.
    group->StopThreads();
    LogCapture log;
    group->CreateThreads();
    EXPECT_NE(log.Console().find("Setting up 1 worker threads for Enlighten.\n"), std::string::npos);
    // Repeated on the same threads, because one round would not show whether the start and done
    // semaphores are rearmed: a stale done signal would let Run return before the 50 tasks are
    // finished.
    for (int round = 0; round < 3; ++round)
    {
        CountingExecutor executor(50);
        // On the stack, which is allowed because Run does not return before the workers have
        // finished with the record. The last field is the worker index that the executor is given.
        Enlighten::TaskRecord record{&executor, nullptr, 0};
        group->Run(&record, "Test");
        EXPECT_EQ(executor.done.load(), 50) << round;
        EXPECT_EQ(executor.lastWorker.load(), 0);
    }
    // Released while its thread is still running: the destructor stops and joins it, so no
    // separate StopThreads is needed.
    group->Release();

    HLRTThreadGroup* four = HLRTThreadGroup::Create(4);
    four->CreateThreads();
    CountingExecutor executor(400);
    Enlighten::TaskRecord records[4];
    // One record per thread, as Run reads as many records as there are threads. They share one
    // executor, so how the 400 tasks are split is left to chance and only their sum is checked.
    for (int i = 0; i < 4; ++i)
        records[i] = Enlighten::TaskRecord{&executor, nullptr, i};
    four->Run(records, "Test");
    EXPECT_EQ(executor.done.load(), 400);
    four->StopThreads();
    // The second stop finds null entries and passes over them. Release then stops a third time
    // through the destructor, with the same outcome.
    four->StopThreads();
    four->Release();
}

TEST_F(GIRuntimeTest, TheKitSolvesOnNamedWorkerThreadsOfTheConfiguredCount)
{
    LogCapture log;
    LoadAndApply();
    m_Manager->SetSynchronousUpdate(1);
    m_Manager->Update();
    // Two processors at 0% would give no worker, and the minimum makes it 1, which is the number
    // in the console line below.
    EXPECT_EQ(m_Manager->GetWorkerThreadCount(), ComputeEnlightenWorkerThreadCount(2, 0));
    EXPECT_NE(log.Console().find("Setting up 1 worker threads for Enlighten.\n"), std::string::npos);
    // Counts by name over the whole process, so it would also see workers that an earlier kit had
    // left running.
    const auto workers = []
    {
        const std::vector<std::string> names = ProcessThreadNames();
        return std::count(names.begin(), names.end(), std::string("EnlightenWorker"));
    };
    EXPECT_EQ(workers(), m_Manager->GetWorkerThreadCount());
    // Three quarters of four processors: the kit is made again on the next frame with three named workers, and
    // the old kit's worker is gone.
    m_Manager->SetProcessorCount(4);
    // Set on the active tier, as the manager takes the CPU share from there: 4 processors x 75 /
    // 100 = 3 workers.
    m_Graphics->GetTierSettings(GetGraphicsCaps().activeTier).realtimeGICPUUsage = 75;
    m_Manager->Update();
    ASSERT_EQ(m_Manager->GetWorkerThreadCount(), 3);
    // Polled instead of read once, since the system's list of threads may lag a little behind
    // threads starting and ending.
    EXPECT_TRUE(Eventually([&] { return workers() == 3; })) << workers();
    delete m_Manager;
    // Cleared so that TearDown's own delete does nothing. The manager is deleted here to see its
    // workers end while the test can still look.
    m_Manager = nullptr;
    EXPECT_TRUE(Eventually([&] { return workers() == 0; })) << workers();
}
} // namespace giruntimetest
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Albedo and emission updates.

namespace
{
TEST(GIEmissionColourTest, ChannelsAreLinearisedByTheirRange)
{
    struct Case
    {
        float in, out;
    };
    // One case per range and one on each border: 0.04045 still takes the straight part and gives
    // about 0.00313, 0.5 gives about 0.214, 1 stays exactly 1, and 2 gives 2 to the power 2.2,
    // about 4.59.
    for (const Case& c : {Case{0.0f, 0.0f}, Case{0.04045f, 0.04045f / 12.92f},
                          Case{0.5f, std::pow((0.5f + 0.055f) / 1.055f, 2.4f)}, Case{1.0f, 1.0f},
                          Case{2.0f, std::pow(2.0f, 2.2f)}})
        EXPECT_FLOAT_EQ(EmissionChannelToLinear(c.in), c.out) << c.in;
    const ColorRGBAf linear = EmissionColourToLinear(ColorRGBAf(1.0f, 2.0f, 0.0f, 0.25f));
    EXPECT_FLOAT_EQ(linear.g, std::pow(2.0f, 2.2f));
    // Alpha is not a colour channel and passes through unchanged.
    EXPECT_EQ(linear.a, 0.25f);
}

namespace giruntimetest
{
TEST_F(GIRuntimeTest, WithoutADeviceAlbedoIsRefusedAndTheBudgetStillTakesOneSystemAFrame)
{
    LoadAndApply();
    ASSERT_EQ(m_Manager->GetPendingAlbedoCount(), 2u) << "systems added to the kit wait for their albedo";
    // With no time at all one system is still taken in each frame: the count goes from 2 to 1 and
    // then to 0. Without that minimum a small budget would never finish the list.
    m_Manager->SetAlbedoBudget(0);
    m_Manager->SetSynchronousUpdate(1);
    LogCapture log;
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetPendingAlbedoCount(), 1u);
    EXPECT_EQ(log.Count("Error: Global Illumination requires a graphics device to render albedo."), 1);
    // A failed render is not applied.
    EXPECT_TRUE(m_Manager->GetPendingAlbedoApplication().empty());
    m_Manager->Update();
    EXPECT_EQ(m_Manager->GetPendingAlbedoCount(), 0u);
    EXPECT_EQ(log.Count("Error: Global Illumination requires a graphics device to render albedo."), 2);
}

TEST_F(GIRuntimeTest, AlbedoRenderingWithoutProgressHoldsTheSolveBackForFourFrames)
{
    LoadAndApply();
    m_Manager->SetAlbedoBudget(0);
    m_Manager->SetSynchronousUpdate(1);
    LogCapture log;
    std::vector<int> solved;
    for (int frame = 0; frame < 10; ++frame)
    {
        // Both systems asked again every frame: the pending count never falls.
        m_Manager->RequestAlbedoUpdateAll();
        const uint64_t before = m_Manager->GetUpdateCount();
        m_Manager->Update();
        // A 1 stands for a frame that solved. The waiting is limited so that constant requests can
        // delay the lighting but not stop it, and the count of waiting frames starts again after
        // each solve.
        solved.push_back(m_Manager->GetUpdateCount() != before ? 1 : 0);
    }
    // Frames 1 to 4 wait, the fifth solves, and so on.
    const std::vector<int> expected = {0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_EQ(solved, expected);
}

TEST_F(GIRuntimeTest, ApplyingAlbedoOfAnUnknownSystemFails)
{
    LoadAndApply();
    LogCapture log;
    // A GUID no system has. The call has to fail and log instead of applying data to a system that
    // is not there.
    EXPECT_FALSE(m_Manager->ApplyAlbedo(Geo::GeoGuid{1, 2}));
    EXPECT_EQ(log.Count("Failed to apply albedo. SystemCoreData 00000000000000000000000000000000 not found."), 1);
    // A renderer the GI mapping does not list has no emission to set.
    GameObject& go = CreateGameObject("Unmapped", "Transform", "MeshRenderer", nullptr);
    BaseRenderer* renderer = go.QueryComponent<MeshRenderer>();
    // False tells the caller that nothing was set, and no system may be queued on account of it.
    EXPECT_FALSE(m_Manager->SetEmissive(renderer, ColorRGBAf(1, 1, 1, 1)));
    EXPECT_TRUE(m_Manager->GetPendingAlbedoApplication().empty());
    DestroyObjectHighLevel(&go);
}

TEST_F(GIRuntimeTest, AnAnimatedEmissionColourReachesTheKitForMappedRenderersOnly)
{
    LoadAndApply();
    // The floor system's renderer, mapped as the scene's renderers are, and one no GI system lists.
    GameObject& mappedObject = CreateGameObject("Mapped", "Transform", "MeshRenderer", nullptr);
    GameObject& otherObject = CreateGameObject("Other", "Transform", "MeshRenderer", nullptr);
    MeshRenderer& mapped = *mappedObject.QueryComponent<MeshRenderer>();
    MeshRenderer& other = *otherObject.QueryComponent<MeshRenderer>();
    MapToFloorSystem(mapped);
    IEnlighten* previous = GetIEnlighten();
    SetIEnlighten(m_Manager);

    struct BindingDeleter
    {
        // The binding was allocated under the animation label and has to be freed under it, which
        // the default deleter of unique_ptr would not do.
        void operator()(IAnimationBinding* binding) const { ZORVA_DELETE(binding, kMemAnimation); }
    };
    std::unique_ptr<IAnimationBinding, BindingDeleter> binding(CreateRendererMaterialPropertyAnimationBinding());
    // The unmapped renderer goes first, while the list is empty. After the mapped one the list
    // would hold a system already, and its expected 0 could not be checked.
    for (MeshRenderer* renderer : {&other, &mapped})
    {
        BoundCurve channels[3];
        for (int c = 0; c < 3; ++c)
        {
            channels[c].targetObject = renderer;
            channels[c].customBinding = binding.get();
            GenericBinding generic;
            // Indexing the literal picks one letter per channel: c = 1 gives
            // "material._EmissionColor.g". The channels are bound one by one, as an animation clip
            // drives them.
            ASSERT_TRUE(binding->GenerateBinding(core::string((std::string("material._EmissionColor.") + "rgb"[c]).c_str()), false, generic));
            ASSERT_NE(binding->BindValue(*renderer, generic, channels[c]), nullptr);
        }
        // Red and green alone notify nothing; blue sends the whole colour.
        binding->SetFloatValue(channels[0], 2.0f);
        binding->SetFloatValue(channels[1], 0.5f);
        EXPECT_TRUE(m_Manager->GetPendingAlbedoApplication().empty());
        binding->SetFloatValue(channels[2], 0.0f);
        // The colour is sent in both cases, but an unlisted renderer has no system to queue.
        const size_t expected = renderer == &mapped ? 1u : 0u;
        EXPECT_EQ(m_Manager->GetPendingAlbedoApplication().size(), expected) << renderer->GetName();
    }
    // The system is queued once however often its emission changes.
    EXPECT_TRUE(m_Manager->SetEmissive(&mapped, ColorRGBAf(1, 0, 0, 1)));
    EXPECT_EQ(m_Manager->GetPendingAlbedoApplication().size(), 1u);
    // Applied with the next frame.
    m_Manager->SetSynchronousUpdate(1);
    m_Manager->Update();
    EXPECT_TRUE(m_Manager->GetPendingAlbedoApplication().empty());
    // The generation stands at 1 after this single application. The albedo views use it in their
    // key, so they are built again when it changes.
    EXPECT_EQ(m_Manager->GetAlbedoGeneration(), 1);

    // Restored while the renderers still exist and before TearDown deletes the manager, so that
    // nothing reaches a deleted one through the pointer.
    SetIEnlighten(previous);
    DestroyObjectHighLevel(&mappedObject);
    DestroyObjectHighLevel(&otherObject);
}

TEST_F(GIRuntimeTest, ARenderersNewColourOrMaterialQueuesItsSystemForAlbedoOnce)
{
    LoadAndApply();
    // The floor system's renderer, mapped as the scene's renderers are; one lit by real-time GI that no system
    // lists; one without a realtime lightmap.
    GameObject& mappedObject = CreateGameObject("Mapped", "Transform", "MeshRenderer", nullptr);
    GameObject& unlistedObject = CreateGameObject("Unlisted", "Transform", "MeshRenderer", nullptr);
    GameObject& unlitObject = CreateGameObject("Unlit", "Transform", "MeshRenderer", nullptr);
    MeshRenderer& mapped = *mappedObject.QueryComponent<MeshRenderer>();
    MeshRenderer& unlisted = *unlistedObject.QueryComponent<MeshRenderer>();
    MeshRenderer& unlit = *unlitObject.QueryComponent<MeshRenderer>();
    MapToFloorSystem(mapped);
    unlisted.SetLightmapIndex(0, 1);
    for (MeshRenderer* renderer : {&mapped, &unlisted, &unlit})
        renderer->SetMaterialCount(1);
    IEnlighten* previous = GetIEnlighten();
    SetIEnlighten(m_Manager);
    m_Manager->SetSynchronousUpdate(1);
    // A frame without a device takes every pending system off the list (each render refused).
    const auto drain = [&]
    {
        LogCapture log;
        m_Manager->Update();
        ASSERT_EQ(m_Manager->GetPendingAlbedoCount(), 0u);
    };
    // Applying the scene has queued both systems, so the list is emptied before the first step;
    // the expected counts of 0 and 1 rely on that.
    drain();

    ShaderPropertySheet* green = ShaderPropertySheet::Create(kMemShader);
    const float colour[4] = {0.0f, 0.9f, 0.0f, 1.0f};
    green->SetVector(GetPropertyID("_Color"), colour);
    Material* material = Material::CreateMaterial(Shader::GetErrorShader(), 0);
    struct Step
    {
        const char* name;
        std::function<void()> change;
        bool queued;
    };
    // The steps build on each other and must keep their order: "the same colours again" queues
    // nothing because the step before set them, and "cleared again" because they are already gone.
    // The last two change renderers that have no system behind them.
    const Step steps[] = {
        {"own colours set", [&] { mapped.SetCustomProperties(green); }, true},
        {"the same colours again", [&] { mapped.SetCustomProperties(green); }, false},
        {"another material", [&] { mapped.SetMaterial(material->GetInstanceID(), 0); }, true},
        {"the same material again", [&] { mapped.SetMaterial(material->GetInstanceID(), 0); }, false},
        {"own colours cleared", [&] { mapped.ClearCustomProperties(); }, true},
        {"cleared again", [&] { mapped.ClearCustomProperties(); }, false},
        {"a renderer no system lists", [&] { unlisted.SetCustomProperties(green); }, false},
        {"a renderer without a realtime lightmap", [&] { unlit.SetMaterial(material->GetInstanceID(), 0); }, false},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        step.change();
        ASSERT_EQ(m_Manager->GetPendingAlbedoCount(), step.queued ? 1u : 0u);
        if (step.queued)
        {
            // One entry alone would not show which system it is, so its GUID is compared with that
            // of the floor system the renderer was mapped to.
            EXPECT_EQ(m_Manager->GetPendingAlbedoSystems()[0], m_Manager->GetSystemGuid(m_Data.systemHashes[0]));
        }
        // Runs after steps that queued nothing too, so each step is judged from an empty list.
        drain();
    }
    // The result tells whether a system was found for the instance ID, which is the direct way to
    // ask for what the steps above cause through the renderer.
    EXPECT_TRUE(m_Manager->RequestAlbedoUpdate(mapped.GetInstanceID()));
    EXPECT_FALSE(m_Manager->RequestAlbedoUpdate(unlisted.GetInstanceID()));

    SetIEnlighten(previous);
    green->Release();
    DestroyObjectHighLevel(&mappedObject);
    DestroyObjectHighLevel(&unlistedObject);
    DestroyObjectHighLevel(&unlitObject);
    DestroyObjectHighLevel(material);
}

// ---------------------------------------------------------------------------------------------------------------
// Inspection textures.

TEST(GISystemTextureTest, EachTypeBuildsItsOwnFormatNameAndSampling)
{
    // The device samples half floats.
    const uint32_t halfUsage = GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat];
    GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] |= 1u << kUsageSample;
    struct Case
    {
        int32_t type;
        const char* name;
        int32_t format;
        int32_t filter;
        bool error;
    };
    // The last type is one the function does not handle: it logs an error but still returns a
    // usable texture with the bare name, format 4 and bilinear sampling, so callers get no null
    // from it.
    for (const Case& c : {Case{kGITextureCharting, "Zorva GI (6x4) Charting", 4, kTexFilterNearest, false},
                          Case{kGITextureEmissive, "Zorva GI (6x4) Emissive fp16", 17, kTexFilterNearest, false},
                          Case{kGITextureDirectionality, "Zorva GI (6x4) Realtime Directionality", 4,
                               kTexFilterBilinear, false},
                          Case{kGITextureBakedAlbedo, "Zorva GI (6x4) Baked Albedo", 5, kTexFilterNearest, false},
                          Case{8, "Zorva GI (6x4)", 4, kTexFilterBilinear, true}})
    {
        LogCapture log;
        Texture2D* texture = BuildSystemTexture(6, 4, c.type);
        EXPECT_NE(texture, nullptr) << c.type;
        if (texture == nullptr)
            continue;
        EXPECT_STREQ(texture->GetName(), c.name);
        EXPECT_EQ(int32_t(texture->GetTextureFormat()), c.format) << c.type;
        EXPECT_EQ(texture->GetSettings().m_FilterMode, c.filter) << c.type;
        EXPECT_EQ(log.Count("Explicitly handle all the GI texture types in BuildSystemTexture."), c.error ? 1 : 0);
        ImageReference image;
        EXPECT_TRUE(texture->GetWritableImageData(image));
        // Bytes are counted along the whole row, so the check holds for all the formats above
        // without decoding any of them.
        size_t nonZero = 0;
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetRowBytes(); ++x)
                nonZero += image.GetRowPtr(y)[x] != 0 ? 1 : 0;
        EXPECT_EQ(nonZero, 0u) << c.type;
        DestroyObjectHighLevel(texture);
    }
    GetGraphicsCaps().formatUsage[kFormatRGBA16_SFloat] = halfUsage;
}

TEST(GISystemTextureTest, ALabelHoldsTheTextureAndAZeroedPixelBlockOfItsOwn)
{
    struct Case
    {
        int32_t type;
        int32_t width, height;
        size_t bytes;
    };
    // Four-byte texels for the charting and baked albedo views.
    for (const Case& c : {Case{kGITextureCharting, 6, 4, 96}, Case{kGITextureBakedAlbedo, 3, 5, 60}})
    {
        Texture2D* texture = BuildSystemTexture(c.width, c.height, c.type, &kMemGI);
        ASSERT_NE(texture, nullptr) << c.type;
        // The texture object and its pixel block are allocated separately, so both labels are
        // checked, here and two steps below.
        EXPECT_EQ(texture->GetMemoryLabel(), kMemGI);
        const SharedTextureData* block = texture->GetSharedTextureData();
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->GetPixelLabel(), kMemGI);
        EXPECT_EQ(block->GetImageSize(), c.bytes);
        ImageReference image;
        ASSERT_TRUE(texture->GetWritableImageData(image));
        EXPECT_EQ(image.GetWidth(), c.width);
        EXPECT_EQ(image.GetHeight(), c.height);
        size_t nonZero = 0;
        for (int32_t y = 0; y < image.GetHeight(); ++y)
            for (int32_t x = 0; x < image.GetRowBytes(); ++x)
                nonZero += image.GetRowPtr(y)[x] != 0 ? 1 : 0;
        EXPECT_EQ(nonZero, 0u) << c.type;
        DestroyObjectHighLevel(texture);
    }
    // Without one, the object is a base object and its pixels are ordinary texture memory.
    Texture2D* plain = BuildSystemTexture(6, 4, kGITextureCharting);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetMemoryLabel(), kMemBaseObject);
    ASSERT_NE(plain->GetSharedTextureData(), nullptr);
    EXPECT_NE(plain->GetSharedTextureData()->GetPixelLabel(), kMemGI);
    DestroyObjectHighLevel(plain);
}

TEST(GISystemTextureTest, SizesOfInputSamplesAndOfChunkedTerrains)
{
    struct Case
    {
        int32_t points, width, height;
    };
    // The sizes fit a width of the whole square root and a height of points / width + 1: 10 points
    // give 3 and 10 / 3 + 1 = 4, and 16 give 4 and 5. There is thus room for all points, with some
    // texels left over.
    for (const Case& c : {Case{10, 3, 4}, Case{1, 1, 2}, Case{16, 4, 5}})
    {
        int32_t width = 0, height = 0;
        ASSERT_TRUE(GetInputWorkspaceTextureSize(c.points, width, height)) << c.points;
        EXPECT_EQ(width, c.width) << c.points;
        EXPECT_EQ(height, c.height) << c.points;
    }
    int32_t width = 0, height = 0;
    // Zero points would mean a width of 0 and a division by it, so the function has to say no
    // instead of returning a size.
    EXPECT_FALSE(GetInputWorkspaceTextureSize(0, width, height));
    // 2 x 2 chunks of 17 x 17 outputs (8 x 8 albedo).
    struct Chunked
    {
        int32_t type, chunk, size;
    };
    // Views that share borders count the common texel line once: 2 x 17 - 1 = 33. Charting does
    // not share and gives 2 x 17 = 34, and albedo gives 2 x 8 = 16.
    for (const Chunked& c : {Chunked{kGITextureIrradiance, 17, 33}, Chunked{kGITextureDirectionality, 17, 33},
                             Chunked{kGITextureCharting, 17, 34}, Chunked{kGITextureAlbedo, 8, 16}})
    {
        // Both are in and out: they go in as the size of one chunk and come back as that of the
        // whole terrain.
        int32_t w = c.chunk, h = c.chunk;
        GetChunkedSystemTextureSize(c.type, 2, 2, w, h);
        EXPECT_EQ(w, c.size) << c.type;
        EXPECT_EQ(h, c.size) << c.type;
    }
}

TEST_F(GIRuntimeTest, TheIrradianceAndAlbedoViewsShowTheSystemsOwnData)
{
    LoadAndApply();
    m_Manager->SetSynchronousUpdate(1);
    SharedLightData* sun = DirectionalLight(60.0f, ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    m_Graphics->SetLightsUseLinearIntensity(true);
    sun->UpdateFinalColor(true);
    m_Manager->SetVisibleLights(&m_Lights[0], 1);
    m_Manager->Update();

    const Hash128& floor = m_Data.systemHashes[0];
    Texture2D* irradiance = View(floor, kGITextureIrradiance);
    ASSERT_NE(irradiance, nullptr);
    int32_t width = 0, height = 0;
    ASSERT_TRUE(GetSystemTextureSize(*m_Manager, floor, kGITextureIrradiance, width, height));
    EXPECT_EQ(irradiance->GetDataWidth(), width);
    ImageReference view;
    ASSERT_TRUE(irradiance->GetWritableImageData(view));
    uint32_t texel;
    // Texel (3, 1): row 1, then 3 x 4 bytes. It is the same texel that ReadIrradiance reads from
    // the atlas below.
    std::memcpy(&texel, view.GetRowPtr(1) + 3 * 4, 4);
    float rgb[4], atlas[4];
    UnpackRGB9E5(texel, rgb);
    ReadIrradiance(3, 1, atlas);
    // Compared for equality, since the view copies the packed texel and both sides are decoded by
    // the same function. The next line rules out that both are merely black: red should be near
    // 0.5.
    EXPECT_EQ(rgb[0], atlas[0]);
    EXPECT_GT(rgb[0], 0.4f);
    DestroyObjectHighLevel(irradiance);

    // The albedo data exists once asked for; without a device it stayed black.
    ASSERT_NE(m_Manager->GetDataStore().FindSystem(floor)->GetAlbedoTextureData(), nullptr);
    Texture2D* albedo = View(floor, kGITextureAlbedo);
    ASSERT_NE(albedo, nullptr);
    ASSERT_TRUE(GetSystemTextureSize(*m_Manager, floor, kGITextureAlbedo, width, height));
    EXPECT_EQ(albedo->GetDataWidth(), width);
    EXPECT_EQ(albedo->GetDataHeight(), height);
    DestroyObjectHighLevel(albedo);
    // A system the scene does not map has no view.
    EXPECT_EQ(View(Hash128::FromHalves(5, 6), kGITextureAlbedo), nullptr);
    // The manager is told to drop the lights before their references are given back, so it does
    // not hold on to them afterwards.
    m_Manager->SetVisibleLights(nullptr, 0);
    ReleaseLights();
}

// The other views of the room's floor: charting has its size but no data to show at run time, the baked views
// not even a size; a system the scene does not map is refused before anything else.
TEST_F(GIRuntimeTest, ChartingAndBakedViewsHaveNoRuntimeData)
{
    LoadAndApply();
    const Hash128& floor = m_Data.systemHashes[0];
    struct Case
    {
        int32_t type;
        Hash128 system;
        // The results expected from the two stages. Where the first one fails, the second is not
        // run and its value 0 is not looked at.
        int32_t prepared, filled;
    };
    const Hash128 unmapped = Hash128::FromHalves(5, 6);
    for (const Case& c : {Case{kGITextureCharting, floor, kGITextureJobDone, kGITextureJobNoData},
                          Case{kGITextureBaked, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedDirectionality, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedAlbedo, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedEmissive, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedCharting, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedTexelValidity, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedUVOverlap, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureBakedLightmapCulling, floor, kGITextureJobNoSize, 0},
                          Case{kGITextureAlbedo, unmapped, kGITextureJobNotMapped, 0}})
    {
        EnlightenRuntimeTextureJob job;
        job.type = c.type;
        job.system = c.system;
        // First stage: finds the size and makes the texture. The texture is set only when this
        // reports done, so a failure leaves nothing to free.
        EXPECT_EQ(PrepareEnlightenRuntimeTexture(*m_Manager, job), c.prepared) << c.type;
        if (c.prepared == kGITextureJobDone)
        {
            ASSERT_NE(job.texture, nullptr) << c.type;
            EXPECT_EQ(job.texture->GetDataWidth(), 8) << c.type;
            // Second stage: fills the texture. Charting gets this far and then reports that there
            // is no data; the caller still owns the texture and has to destroy it.
            EXPECT_EQ(FillSystemTexture32(*m_Manager, job), c.filled) << c.type;
            DestroyObjectHighLevel(job.texture);
        }
        else
        {
            EXPECT_EQ(job.texture, nullptr) << c.type;
        }
        // The whole route gives null in all these cases, also for charting, where a texture was
        // made on the way and must not be handed out empty.
        EXPECT_EQ(View(c.system, c.type), nullptr) << c.type;
    }
}

// A core whose output size disagrees with its output map (as damaged data may have it) gives no view: the
// albedo data was made at the size the core had when it was sound, and a view of the new size would read past it.
TEST_F(GIRuntimeTest, ACoreWhoseOutputSizeDisagreesWithItsMapHasNoViews)
{
    LoadAndApply();
    const Hash128& floor = m_Data.systemHashes[0];
    RadiosityData* data = m_Manager->GetDataStore().FindSystem(floor);
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->GetAlbedoTextureData(), nullptr);
    // The counterpart: with sound data the view exists, so the nulls below come from the changed
    // width and not from something else.
    Texture2D* sound = View(floor, kGITextureAlbedo);
    ASSERT_NE(sound, nullptr);
    DestroyObjectHighLevel(sound);
    const int32_t width = data->systemCore->m_MetaData.m_OutputWidth;
    // Any width that does not fit the output map would do. At 1000 a copy that trusted the core
    // would run far past the albedo data, which was allocated for the true size.
    data->systemCore->m_MetaData.m_OutputWidth = 1000;
    for (int32_t type : {kGITextureAlbedo, kGITextureEmissive, kGITextureIrradiance, kGITextureCharting})
    {
        int32_t w = 0, h = 0;
        EXPECT_FALSE(GetSystemTextureSize(*m_Manager, floor, type, w, h)) << type;
        EXPECT_EQ(View(floor, type), nullptr) << type;
    }
    // Put back before the teardown, so that the system is removed with the size it was made with.
    data->systemCore->m_MetaData.m_OutputWidth = width;
}

// The input samples view: the kit's input lighting of each point, copied by its worker, one texel per point in
// workspace order; the texels after the last point stay black.
TEST_F(GIRuntimeTest, TheInputSamplesViewShowsEachPointsInputLightingInItsTexel)
{
    gi_data_source::Scene scene;
    scene.scenePath = "Assets/Scenes/Samples.zorva";
    scene.atlases.push_back(16);
    gi_data_source::System samples;
    // Ten texels wide and two high: the floor's six points fill part of row 0 and the wall's four
    // part of row 1, through its outputY.
    samples.name = "Samples";
    samples.outputWidth = 10;
    samples.outputHeight = 2;
    // Six floor points facing up, then four wall points facing -x.
    gi_data_source::Surface floor;
    // The surface faces along edgeU x edgeV: (3, 0, 0) x (0, 0, -1) points to +y. Swapping the two
    // edges would turn the floor upside down and leave it unlit.
    floor.origin = Vector3f(-2.0f, 0.0f, 1.0f);
    floor.edgeU = Vector3f(3.0f, 0.0f, 0.0f);
    floor.edgeV = Vector3f(0.0f, 0.0f, -1.0f);
    floor.texelsU = 6;
    gi_data_source::Surface wall;
    // Here (0, 0, 1) x (0, 1, 0) gives (-1, 0, 0), so the wall faces the light that travels
    // towards +x.
    wall.origin = Vector3f(2.0f, 0.0f, 0.0f);
    wall.edgeU = Vector3f(0.0f, 0.0f, 1.0f);
    wall.edgeV = Vector3f(0.0f, 1.0f, 0.0f);
    wall.texelsU = 4;
    wall.outputY = 1;
    samples.surfaces = {floor, wall};
    samples.materials.push_back(Hash128::FromHalves(0x3001, 0x4001));
    gi_data_source::System single;
    single.name = "Single";
    single.outputWidth = 2;
    single.outputHeight = 2;
    // Moves the second system to row 8, clear of rows 0 and 1 of the first one in the same
    // 16-texel atlas.
    single.atlasOffsetY = 8;
    // The first system holds its own copy of floor by now, so changing the variable gives the
    // second system a floor with one point and leaves the first alone.
    floor.texelsU = 1;
    single.surfaces = {floor};
    single.materials.push_back(Hash128::FromHalves(0x3002, 0x4002));
    scene.systems = {samples, single};
    BakeAndApply(scene);

    // A light travelling at 60 degrees from straight down towards +x: cos 60 on the floor, sin 60 on the wall.
    m_Manager->SetSynchronousUpdate(1);
    const ColorRGBAf colour(0.8f, 0.4f, 0.2f, 1.0f);
    SharedLightData* sun = DirectionalLight(60.0f, colour);
    m_Graphics->SetLightsUseLinearIntensity(true);
    sun->UpdateFinalColor(true);
    m_Manager->SetVisibleLights(&m_Lights[0], 1);
    m_Manager->Update();

    struct Case
    {
        size_t system;
        int32_t width, height, points;
    };
    // Ten points need 3 x 4 = 12 texels, so two stay black; a single point gets 1 x 2 with one
    // black.
    for (const Case& c : {Case{0, 3, 4, 10}, Case{1, 1, 2, 1}})
    {
        Texture2D* view = View(m_Data.systemHashes[c.system], kGITextureInputWorkspace);
        ASSERT_NE(view, nullptr) << c.system;
        EXPECT_EQ(view->GetDataWidth(), c.width) << c.system;
        EXPECT_EQ(view->GetDataHeight(), c.height) << c.system;
        ImageReference image;
        ASSERT_TRUE(view->GetWritableImageData(image));
        for (int32_t i = 0; i < c.width * c.height; ++i)
        {
            // Points are laid out row by row: with a width of 3, point 7 is in row 2, column 1.
            const uint8_t* texel = image.GetRowPtr(i / c.width) + size_t(i % c.width) * 4;
            // Points 0 to 5 are the floor with cos 60 = 0.5, points 6 to 9 the wall with sin 60,
            // about 0.866. The second system's one point falls into the floor share as well.
            const float share = i >= c.points ? 0.0f : i < 6 ? 0.5f : std::sqrt(3.0f) / 2.0f;
            const ColorRGBAf& light = sun->finalColor;
            // Alpha separates a point from a filler texel: 1 for a point even if it were unlit, 0
            // behind the last one.
            const float expected[4] = {light.r * share, light.g * share, light.b * share, i < c.points ? 1.0f : 0.0f};
            for (int channel = 0; channel < 4; ++channel)
                EXPECT_NEAR(float(texel[channel]), expected[channel] * 255.0f, 1.0f)
                    << "system " << c.system << " texel " << i << " channel " << channel;
        }
        DestroyObjectHighLevel(view);
    }
    m_Manager->SetVisibleLights(nullptr, 0);
    ReleaseLights();
}

// A terrain split into 2 x 2 chunk systems of 17 x 17 outputs: the irradiance view shares the chunks' borders
// (33 x 33, the atlas rectangle from the first chunk), the charting view does not (34 x 34), and the albedo view
// puts each chunk's 8 x 8 data into the tile its UV rectangle names. The meta pass draws the terrain into each
// chunk's atlas through that rectangle.
TEST_F(GIRuntimeTest, AChunkedTerrainsViewsTileItsChunksAndItsMetaPassPlacesEachChunk)
{
    gi_data_source::Scene scene;
    scene.scenePath = "Assets/Scenes/Field.zorva";
    scene.atlases.push_back(64);
    // No object has to exist for this ID. The four chunk records below share it, since one terrain
    // is split over four systems.
    const int32_t terrain = 4242;
    for (int32_t j = 0; j < 4; ++j)
    {
        gi_data_source::System chunk;
        chunk.name = "Chunk" + std::to_string(j);
        chunk.outputWidth = 17;
        chunk.outputHeight = 17;
        // Outputs are 17 texels wide but placed 16 apart, so neighbours overlap in one line: chunk
        // 0 covers 0 to 16 and chunk 1 covers 16 to 32, together 33.
        chunk.atlasOffsetX = (j % 2) * 16;
        chunk.atlasOffsetY = (j / 2) * 16;
        gi_data_source::Surface ground;
        // Chunk j stands at column j % 2 and row j / 2. edgeV runs towards -z, so the origin is
        // one unit further along z, and the ground faces up.
        ground.origin = Vector3f(float(j % 2), 0.0f, float(j / 2) + 1.0f);
        ground.edgeU = Vector3f(1.0f, 0.0f, 0.0f);
        ground.edgeV = Vector3f(0.0f, 0.0f, -1.0f);
        ground.texelsU = 2;
        ground.texelsV = 2;
        chunk.surfaces = {ground};
        chunk.materials.push_back(Hash128::FromHalves(0x5000 + uint64_t(j), 0x6000));
        EnlightenRendererInformation record;
        record.renderer.SetInstanceID(terrain);
        // The same hash as the material entry above, which ties the renderer's record to the
        // chunk's surface.
        record.instanceHash = Hash128::FromHalves(0x5000 + uint64_t(j), 0x6000);
        chunk.renderers.push_back(record);
        scene.systems.push_back(chunk);
    }
    EnlightenTerrainChunksInformation chunks;
    // The chunk systems have to follow one another from this ID on, row by row, as the loop above
    // adds them: j = row x 2 + column.
    chunks.firstSystemId = 0;
    chunks.numChunksInX = 2;
    chunks.numChunksInY = 2;
    BakeAndApply(scene, {chunks});
    m_Manager->SetSynchronousUpdate(1);
    // Straight down onto level ground, so a lit texel should hold cos 0 x 1 = 1.
    SharedLightData* sun = DirectionalLight(0.0f, ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f));
    m_Graphics->SetLightsUseLinearIntensity(true);
    sun->UpdateFinalColor(true);
    m_Manager->SetVisibleLights(&m_Lights[0], 1);
    m_Manager->Update();

    const Hash128& first = m_Data.systemHashes[0];
    for (int32_t j = 0; j < 4; ++j)
    {
        RadiosityData* data = m_Manager->GetDataStore().FindSystem(m_Data.systemHashes[size_t(j)]);
        ASSERT_NE(data, nullptr);
        uint8_t* albedo = data->GetAlbedoTextureData();
        ASSERT_NE(albedo, nullptr);
        // Without a device the albedo would stay black, so the test writes its own pattern into
        // the 8 x 8 data: red names the chunk (40, 80, 120, 160) and green the texel within it. A
        // tile in the wrong place or turned round then shows.
        for (int32_t i = 0; i < 64; ++i)
        {
            albedo[i * 4] = uint8_t(40 * (j + 1));
            albedo[i * 4 + 1] = uint8_t(i);
            albedo[i * 4 + 2] = 0;
            albedo[i * 4 + 3] = 255;
        }
    }
    struct Case
    {
        int32_t type, size;
        bool filled;
    };
    for (const Case& c : {Case{kGITextureIrradiance, 33, true}, Case{kGITextureDirectionality, 33, true},
                          Case{kGITextureCharting, 34, false}, Case{kGITextureAlbedo, 16, true}})
    {
        EnlightenRuntimeTextureJob job;
        job.type = c.type;
        job.system = first;
        const int32_t prepared = PrepareEnlightenRuntimeTexture(*m_Manager, job);
        // The first stage succeeds for charting too, as a size can be found; that there is nothing
        // to fill it with comes out in View below.
        ASSERT_EQ(prepared, kGITextureJobDone) << c.type;
        EXPECT_EQ(job.texture->GetDataWidth(), c.size) << c.type;
        EXPECT_EQ(job.texture->GetDataHeight(), c.size) << c.type;
        // This texture served for the size alone. View makes one of its own.
        DestroyObjectHighLevel(job.texture);
        Texture2D* view = View(first, c.type);
        if (!c.filled)
        {
            EXPECT_EQ(view, nullptr) << c.type;
            continue;
        }
        ASSERT_NE(view, nullptr) << c.type;
        ImageReference image;
        ASSERT_TRUE(view->GetWritableImageData(image));
        if (c.type != kGITextureAlbedo)
        {
            // Texel for texel the atlas, across the chunks' shared borders.
            Texture2D* atlas = m_Manager->GetSystemTexture(first, c.type == kGITextureIrradiance ? 0 : 1);
            ImageReference output;
            ASSERT_TRUE(atlas->GetWritableImageData(output));
            // Rows 16 and 17 are the shared line and the first one behind it, where a wrong step
            // between the chunks would show first. A row holds 33 x 4 = 132 bytes.
            for (int32_t y : {0, 1, 16, 17, 32})
                EXPECT_EQ(std::memcmp(image.GetRowPtr(y), output.GetRowPtr(y), 33 * 4), 0) << y;
            // The second chunk's lit points, beyond the first chunk's output.
            if (c.type == kGITextureIrradiance)
            {
                float rgb[4];
                uint32_t texel;
                // Column 16 is shared, so column 17 is the first that belongs to the second chunk
                // alone.
                std::memcpy(&texel, image.GetRowPtr(1) + 17 * 4, 4);
                UnpackRGB9E5(texel, rgb);
                EXPECT_NEAR(rgb[0], 1.0f, 0.01f);
            }
        }
        else
        {
            for (int32_t y = 0; y < 16; ++y)
                for (int32_t x = 0; x < 16; ++x)
                {
                    const uint8_t* texel = image.GetRowPtr(y) + size_t(x) * 4;
                    // Texel (9, 2) lies in chunk 0 x 2 + 1 = 1, so red is 80, and its place in the
                    // tile is 2 x 8 + 1 = 17, which is the green value.
                    const int32_t j = (y / 8) * 2 + x / 8;
                    EXPECT_EQ(texel[0], 40 * (j + 1)) << x << "," << y;
                    EXPECT_EQ(texel[1], (y % 8) * 8 + x % 8) << x << "," << y;
                }
        }
        DestroyObjectHighLevel(view);
    }

    // Chunk (column, row) of the terrain's UVs fills the chunk system's atlas: scale 2, offset -column, -row.
    for (int32_t j = 0; j < 4; ++j)
    {
        dynamic_array<MetaPassRendererInfo> renderers(kMemTempAlloc);
        m_Manager->BuildMetaPassRenderers(m_Data.systemHashes[size_t(j)], m_Mapping, renderers);
        ASSERT_EQ(renderers.size(), 1u) << j;
        EXPECT_EQ(renderers[0].instanceID, terrain);
        // For chunk 1, at column 1 and row 0, u becomes 2u - 1: the right half of the terrain, 0.5
        // to 1, spreads over 0 to 1 of that chunk's own target, and the rest falls outside.
        const Vector4f expected(2.0f, 2.0f, -float(j % 2), -float(j / 2));
        EXPECT_EQ(renderers[0].lightmapScaleOffset, expected) << j;
    }
    m_Manager->SetVisibleLights(nullptr, 0);
    ReleaseLights();
}

TEST_F(GIRuntimeTest, ThePreviewStepsThroughTheMappedRenderersAndRebuildsItsTextureForANewType)
{
    LoadAndApply();
    GISystemTexturePreview preview;
    // No renderer the mapping lists exists yet: the selection moves over nothing real.
    preview.Select(m_Manager, 1);
    EXPECT_EQ(preview.renderer, 0);

    std::vector<GameObject*> objects;
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    mapping.GetRenderers().clear();
    for (int32_t i = 0; i < 3; ++i)
    {
        objects.push_back(&CreateGameObject("Mapped", "Transform", "MeshRenderer", nullptr));
        EnlightenRendererInformation record;
        record.renderer = static_cast<Object*>(objects.back()->QueryComponent<MeshRenderer>());
        // The first two renderers share system 0 and the third is in system 1, so the selection
        // below has to change the system along with the renderer.
        record.systemId = i == 2 ? 1 : 0;
        mapping.GetRenderers().push_back(record);
    }
    mapping.RebuildRendererMap();
    const int32_t third = objects[2]->QueryComponent<MeshRenderer>()->GetInstanceID();
    struct Case
    {
        int32_t from, step, to;
    };
    // Step 1 on the last wraps to the first; a step back from the first to the last; steps beyond the count wrap.
    for (const Case& c : {Case{2, 1, 0}, Case{0, -1, 2}, Case{1, 4, 2}, Case{0, 3, 0}})
    {
        preview.currentIndex = c.from;
        preview.Select(m_Manager, c.step);
        EXPECT_EQ(preview.currentIndex, c.to) << c.from << " + " << c.step;
    }
    preview.currentIndex = 1;
    preview.Select(m_Manager, 1);
    EXPECT_EQ(preview.renderer, third);
    // The preview keeps the system's GUID, while the baked data is known by its hash, so the one
    // is translated before the comparison.
    EXPECT_EQ(m_Manager->GetSystemDataHash(preview.system), m_Data.systemHashes[1]);

    // Nothing while the world does not play.
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(false);
    preview.Update(m_Manager, 0.0);
    EXPECT_EQ(preview.GetTexture(), nullptr);
    // Playing: the irradiance view of the selected system, made again for another type.
    SetIsWorldPlaying(true);
    preview.Update(m_Manager, 0.0);
    ASSERT_NE(preview.GetTexture(), nullptr);
    // Finding the word right at the length of "Zorva GI (8x8)", which is 14, checks the prefix's
    // length along with the type's name.
    EXPECT_EQ(std::string(preview.GetTexture()->GetName()).find(" Irradiance"), std::string("Zorva GI (8x8)").size());
    const Hash128 firstKey = preview.GetTextureKey();
    preview.textureType = kGITextureDirectionality;
    // The key is computed from the new type, no longer matches that of the texture at hand, and so
    // leads to a new texture; setting textureType alone changes nothing yet.
    preview.Update(m_Manager, 0.0);
    ASSERT_NE(preview.GetTexture(), nullptr);
    EXPECT_NE(preview.GetTextureKey(), firstKey);
    EXPECT_NE(std::string(preview.GetTexture()->GetName()).find("Realtime Directionality"), std::string::npos);
    SetIsWorldPlaying(playing);
    // The key follows the type and, for albedo, the albedo generation.
    const Hash128 irradiance = ComputeGIDebugTextureKey(preview.system, kGITextureIrradiance, 0, 0);
    EXPECT_NE(irradiance, ComputeGIDebugTextureKey(preview.system, kGITextureAlbedo, 0, 0));
    EXPECT_NE(ComputeGIDebugTextureKey(preview.system, kGITextureAlbedo, 0, 0),
              ComputeGIDebugTextureKey(preview.system, kGITextureAlbedo, 1, 0));
    // The third argument is the albedo generation. It counts for the albedo view alone: for
    // irradiance, 0 and 1 give the same key, so new albedo does not rebuild that view.
    EXPECT_EQ(irradiance, ComputeGIDebugTextureKey(preview.system, kGITextureIrradiance, 1, 0));
    preview.Reset();
    for (GameObject* go : objects)
        DestroyObjectHighLevel(go);
}

// Draws nothing: the preview's own drawing is what the render leaves behind.
class NoDrawing : public Camera::PerformRenderFunction
{
public:
    void Render(Camera*, int32_t, CullResults*) const override {}
};

TEST_F(GIRuntimeTest, ACameraUpdatesThePreviewAfterAnExplicitRenderOrWhenItAsksTo)
{
    LoadAndApply();
    GameObject& mapped = CreateGameObject("Mapped", "Transform", "MeshRenderer", nullptr);
    EnlightenSceneMapping& mapping = m_Settings->GetEnlightenSceneMapping();
    mapping.GetRenderers().clear();
    EnlightenRendererInformation record;
    record.renderer = static_cast<Object*>(mapped.QueryComponent<MeshRenderer>());
    record.systemId = 1;
    mapping.GetRenderers().push_back(record);
    mapping.RebuildRendererMap();
    GameObject& eye = CreateGameObject("Eye", "Transform", "Camera", nullptr);
    Camera* camera = eye.QueryComponent<Camera>();
    ASSERT_NE(camera, nullptr);
    // This preview is shared by the whole process, unlike the local ones in the other tests, so it
    // is reset at the start and again at the end.
    GISystemTexturePreview& preview = GetGISystemTexturePreview();
    ASSERT_TRUE(GISystemTexturePreviewExists());
    preview.Reset();
    // A step of 0 picks the renderer at the present index without moving on.
    preview.Select(m_Manager, 0);
    ASSERT_EQ(preview.renderer, record.renderer.GetInstanceID());
    const bool playing = IsWorldPlaying();
    SetIsWorldPlaying(true);
    IEnlighten* previous = GetIEnlighten();
    SetIEnlighten(m_Manager);
    struct Case
    {
        uint32_t flags;
        bool cameraAsks;
        bool drawn;
    };
    // An explicit render or the camera's own wish is enough by itself. Another flag, such as the
    // one for the render target, does not count as an explicit render.
    for (const Case& c : {Case{0, false, false}, Case{Camera::kRenderFlagExplicitlyRendered, false, true},
                          Case{0, true, true}, Case{Camera::kRenderFlagSetRenderTarget, false, false}})
    {
        const int32_t renderer = preview.renderer;
        const Geo::GeoGuid system = preview.system;
        // Reset drops the texture, so that one found after the render was made by it. It drops the
        // selection as well, which is why the renderer and the system are kept aside and put back.
        preview.Reset();
        preview.renderer = renderer;
        preview.system = system;
        camera->SetDrawsGIPreview(c.cameraAsks);
        CullResults results;
        results.culled = true;
        camera->Render(results, GetCameraRenderPassContext(), nullptr, c.flags, NoDrawing());
        EXPECT_EQ(preview.GetTexture() != nullptr, c.drawn) << "flags " << c.flags << " asks " << c.cameraAsks;
    }
    // Without a GI manager the render leaves the preview alone.
    SetIEnlighten(nullptr);
    preview.Reset();
    // The renderer is set and the explicit flag is passed, so the missing manager is the one
    // reason left for not drawing.
    preview.renderer = record.renderer.GetInstanceID();
    CullResults results;
    results.culled = true;
    camera->Render(results, GetCameraRenderPassContext(), nullptr, Camera::kRenderFlagExplicitlyRendered,
                   NoDrawing());
    EXPECT_EQ(preview.GetTexture(), nullptr);
    SetIEnlighten(previous);
    SetIsWorldPlaying(playing);
    preview.Reset();
    DestroyObjectHighLevel(&eye);
    DestroyObjectHighLevel(&mapped);
}

TEST_F(GIRuntimeTest, WithoutMappedRenderersTheSelectionStays)
{
    LoadAndApply();
    m_Settings->GetEnlightenSceneMapping().CopyFrom(EnlightenSceneMapping());
    GISystemTexturePreview preview;
    // Arbitrary marks that no selection here could produce. With a count of zero there is no index
    // to wrap to, so Select has to return before it divides by the count and before it changes
    // either field.
    preview.currentIndex = 5;
    preview.renderer = 77;
    preview.Select(m_Manager, 1);
    EXPECT_EQ(preview.currentIndex, 5);
    EXPECT_EQ(preview.renderer, 77);
}
} // namespace giruntimetest
} // namespace
