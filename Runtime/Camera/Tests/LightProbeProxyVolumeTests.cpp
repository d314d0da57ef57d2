// Light-probe proxy volumes: setting clamps, the automatic grid size, the texel layout of a cell, the probe
// jobs and volume textures on a device kind that supports them (and records without textures on one that
// does not), the manager's swap removal, and the lighting mode of render nodes.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Camera/LightProbeProxyVolume.h"
#include "Runtime/Camera/LightProbes.h"
#include "Runtime/Camera/ProbeSamplingContext.h"
#include "Runtime/Camera/RenderNode.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LightProbeAssetBuilder.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace
{
// NewVolume records the address of each game object it makes, and TearDown destroys those objects
// while the engine set up by EngineTest is still up. The volume is a component of its object, so a
// test holds a plain reference and must not destroy the object itself.
class LightProbeProxyVolumeTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        EngineTest::TearDown();
    }
    LightProbeProxyVolume& NewVolume(const char* name)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        return AddComponent<LightProbeProxyVolume>(go);
    }
    std::vector<GameObject*> m_GameObjects;
};

TEST_F(LightProbeProxyVolumeTest, ConsistencyClampsTheGridAndTheDensity)
{
    struct Case
    {
        uint32_t resolution;
        float density;
        uint32_t clampedResolution;
        float clampedDensity;
    };
    const Case cases[] = {{0, 5.0f, 1, 1.0f}, {40, 0.001f, 32, 0.01f}, {7, 0.5f, 7, 0.5f}};
    LightProbeProxyVolume& volume = NewVolume("Volume");
    for (const Case& c : cases)
    {
        // One volume serves all the cases, so both settings are written again before each check.
        // Zero rises to 1 and 40 falls to 32, while the density is held between 0.01 and 1.
        volume.SetResolution(c.resolution, c.resolution, c.resolution);
        volume.SetProbeDensity(c.density);
        volume.CheckConsistency();
        EXPECT_EQ(c.clampedResolution, volume.GetResolutionX()) << c.resolution;
        EXPECT_EQ(c.clampedResolution, volume.GetResolutionZ()) << c.resolution;
        EXPECT_FLOAT_EQ(c.clampedDensity, volume.GetProbeDensity()) << c.density;
    }
}

TEST_F(LightProbeProxyVolumeTest, AutomaticGridsRoundToAPowerOfTwo)
{
    // The product of size and density is rounded up or down: 10 x 0.25 = 2.5 gives 4, 20 x 0.25 =
    // 5 also gives 4, and 0.25 gives 1. The 128 shows that this function does not apply the cap of
    // 32 itself.
    EXPECT_EQ(4u, ComputeAutomaticResolution(10.0f, 0.25f));
    EXPECT_EQ(4u, ComputeAutomaticResolution(20.0f, 0.25f));
    EXPECT_EQ(128u, ComputeAutomaticResolution(100.0f, 1.0f));
    EXPECT_EQ(1u, ComputeAutomaticResolution(1.0f, 0.25f));
    // Through the volume: a custom box of 100 at one probe per unit is capped at 32.
    LightProbeProxyVolume& volume = NewVolume("Volume");
    volume.SetBoundingBoxMode(LightProbeProxyVolume::kCustom);
    volume.SetBoundingBox(Vector3f(100, 10, 1), Vector3f(0, 0, 0));
    volume.SetProbeDensity(1.0f);
    // The box is brought up to date before the grid is computed from it. At density 1 the sides of
    // 100, 10 and 1 become 32 (128 before the cap), 8 and 1.
    volume.UpdateBounds();
    volume.UpdateResolution();
    EXPECT_EQ(32u, volume.GetResolutionInUse()[0]);
    EXPECT_EQ(8u, volume.GetResolutionInUse()[1]);
    EXPECT_EQ(1u, volume.GetResolutionInUse()[2]);
}

TEST_F(LightProbeProxyVolumeTest, ACellOwnsOneTexelInEachColumnBlockOfItsRowAndSlice)
{
    // A texture row holds four blocks of 4 cells, so it is 16 texels wide. The cell at x 2, y 1, z
    // 0 starts at 16 + 2 = 18, and each further block adds 4.
    const uint32_t resolution[3] = {4, 2, 2};
    const uint32_t expected[4] = {18, 22, 26, 30};
    for (uint32_t block = 0; block < 4; ++block)
        EXPECT_EQ(expected[block], ProxyVolumeTexelIndex(2, 1, 0, block, resolution));
}

TEST_F(LightProbeProxyVolumeTest, RemovingAVolumeMovesTheLastIntoItsPlace)
{
    LightProbeProxyVolume& a = NewVolume("A");
    LightProbeProxyVolume& b = NewVolume("B");
    LightProbeProxyVolume& c = NewVolume("C");
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    ASSERT_EQ(3u, manager.GetVolumes().size());
    // Disabling takes the volume out of the manager at once, without an Update. The last entry, C,
    // fills slot 0 and B stays at 1, so an index is valid only until the next removal; -1 means
    // not registered.
    a.SetEnabled(false);
    ASSERT_EQ(2u, manager.GetVolumes().size());
    EXPECT_EQ(&c, manager.GetVolumes()[0]);
    EXPECT_EQ(&b, manager.GetVolumes()[1]);
    EXPECT_EQ(-1, a.GetVolumeIndex());
}

// A device that can hold volume textures (kind 16), light probes in the active lightmap settings and the
// tier switch on.
class ProxyVolumeTextureTest : public LightProbeProxyVolumeTest
{
protected:
    // The device, the caps, the lightmap settings and the tier switch are global state. Their old
    // values are saved before they are changed, so that TearDown can put them back.
    void SetUp() override
    {
        LightProbeProxyVolumeTest::SetUp();
        m_PreviousDevice = GetUncheckedGfxDevice();
        m_Device.m_Renderer = 16;
        SetGfxDevice(&m_Device);
        GraphicsCaps& caps = GetGraphicsCaps();
        m_SavedCaps3D = caps.has3DTextures;
        m_SavedUsage = caps.formatUsage[LightProbeProxyVolume::kGraphicsFormatRGBAFloat];
        caps.has3DTextures = true;
        // The sample bit is added with an OR, so the other usages recorded for the format stay as
        // they were.
        caps.formatUsage[LightProbeProxyVolume::kGraphicsFormatRGBAFloat] |= 1u << kUsageSample;
        // A 4-unit lattice around the origin, every probe with the same harmonics.
        LightProbeAssetBuilder builder;
        builder.AddLattice(1, 4.0f, Vector3f(-2, -2, -2));
        builder.SetBuildHull(true);
        m_Probes = builder.Build();
        SphericalHarmonicsL2 sh;
        sh.SetZero();
        // Only three coefficients of channel 0 are non-zero. Because the probes are all alike,
        // interpolation between them gives the same harmonics at any cell, and the expected texels
        // don't depend on where it lies.
        sh.Get(0, 0) = 1.0f;
        sh.Get(0, 3) = 0.5f;
        sh.Get(0, 6) = 0.25f;
        for (SphericalHarmonicsL2& probe : m_Probes->GetBakedCoefficients())
            probe = sh;
        m_PreviousSettings = GetManagerBySlot(ManagerContext::kLightmapSettings);
        m_Settings = CreateObjectFromCode<LightmapSettings>();
        m_Settings->SetLightProbes(m_Probes);
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_Settings);
        // Graphics settings are made only when the engine has none. The pointer stays null
        // otherwise, which tells TearDown to leave the existing object alone.
        if (GetGraphicsSettingsPtr() == nullptr)
        {
            m_MadeGraphicsSettings = CreateObjectFromCode<GraphicsSettings>();
            SetManagerInSlot(ManagerContext::kGraphicsSettings, m_MadeGraphicsSettings);
        }
        // The getter returns a const pointer to the live settings. The cast lets the test flip the
        // switch in place, so the old value has to be written back.
        m_Tier = const_cast<TierGraphicsSettings*>(GetActiveTierGraphicsSettings());
        ASSERT_NE(nullptr, m_Tier);
        m_SavedTier = m_Tier->enableLPPV;
        m_Tier->enableLPPV = true;
    }
    void TearDown() override
    {
        // The tier pointer may lead into the graphics settings destroyed just below, so the switch
        // is restored first. Likewise a manager slot is emptied or given its old object before the
        // object in it is destroyed, and the lightmap settings go before the probes they refer to.
        m_Tier->enableLPPV = m_SavedTier;
        if (m_MadeGraphicsSettings != nullptr)
        {
            SetManagerInSlot(ManagerContext::kGraphicsSettings, nullptr);
            DestroyObjectHighLevel(m_MadeGraphicsSettings);
        }
        SetManagerInSlot(ManagerContext::kLightmapSettings, m_PreviousSettings);
        DestroyObjectHighLevel(m_Settings);
        DestroyObjectHighLevel(m_Probes);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.has3DTextures = m_SavedCaps3D;
        caps.formatUsage[LightProbeProxyVolume::kGraphicsFormatRGBAFloat] = m_SavedUsage;
        SetGfxDevice(m_PreviousDevice);
        LightProbeProxyVolumeTest::TearDown();
    }

    RecordingGfxDevice m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
    LightProbes* m_Probes = nullptr;
    LightmapSettings* m_Settings = nullptr;
    Object* m_PreviousSettings = nullptr;
    GraphicsSettings* m_MadeGraphicsSettings = nullptr;
    TierGraphicsSettings* m_Tier = nullptr;
    bool m_SavedTier = false;
    bool m_SavedCaps3D = false;
    uint32_t m_SavedUsage = 0;
};

TEST_F(ProxyVolumeTextureTest, AnUpdateFillsVolumeTexturesInJobsOf64Probes)
{
    struct Case
    {
        uint32_t resolution;
        uint32_t jobs;
    };
    // 32 cubed is 32768 probes, or 512 jobs of 64. Grids of 8 and 27 probes don't fill one job but
    // still need one.
    const Case cases[] = {{32, 512}, {2, 1}, {3, 1}};
    LightProbeProxyVolume& volume = NewVolume("Volume");
    // Mode 1 makes the volume use the resolution set below instead of deriving it from the box and
    // the density.
    volume.SetResolutionMode(1);
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    for (const Case& c : cases)
    {
        volume.SetResolution(c.resolution, c.resolution, c.resolution);
        manager.Update();
        ASSERT_TRUE(manager.IsEnabled());
        EXPECT_EQ(c.jobs, manager.GetLastJobCount()) << c.resolution;
        // The grid shrinks from 32 to 2 and then grows to 3, so the texture is fetched again after
        // each update and never kept across one.
        const Texture3D* texture = volume.GetCombinedTexture();
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(int32_t(4 * c.resolution), texture->GetDataWidth());
        EXPECT_EQ(int32_t(c.resolution), texture->GetDepth());
        ASSERT_EQ(1u, manager.GetRenderData().size());
        EXPECT_EQ(texture->GetTextureID(), manager.GetRenderData()[0].combinedTexture);
        EXPECT_FLOAT_EQ(1.0f / float(4 * c.resolution), manager.GetRenderData()[0].texelWidth);
        EXPECT_FALSE(volume.IsDirty());
        // The first cell's red texel (coefficients 3, 1, 2 and 0 minus 6) and its occlusion: 1 without data.
        const float* texels = reinterpret_cast<const float*>(texture->GetPixelData());
        // The texel index is multiplied by 4 because a texel is four floats. Block 0 holds red;
        // its last component is 1 - 0.25 = 0.75. Block 3, read below, holds the occlusion.
        const float* red = texels + size_t(ProxyVolumeTexelIndex(0, 0, 0, 0, volume.GetResolutionInUse())) * 4;
        EXPECT_NEAR(0.5f, red[0], 1e-4f);
        EXPECT_NEAR(0.0f, red[1], 1e-4f);
        EXPECT_NEAR(0.75f, red[3], 1e-4f);
        EXPECT_FLOAT_EQ(1.0f, texels[size_t(ProxyVolumeTexelIndex(0, 0, 0, 3, volume.GetResolutionInUse())) * 4]);
    }
}

TEST_F(ProxyVolumeTextureTest, OnADeviceWithoutVolumeTexturesVolumesGetRecordsAndNoTextures)
{
    // The device is already current, so its kind is changed in place. Caps, probes and tier switch
    // stay as SetUp left them, which leaves the kind alone to turn the volumes off.
    m_Device.m_Renderer = 11;
    LightProbeProxyVolume& volume = NewVolume("Volume");
    LightProbeProxyVolumeManager& manager = GetLightProbeProxyVolumeManager();
    manager.Update();
    EXPECT_FALSE(manager.IsEnabled());
    EXPECT_EQ(0, volume.GetVolumeIndex());
    EXPECT_EQ(nullptr, volume.GetCombinedTexture());
    ASSERT_EQ(1u, manager.GetRenderData().size());
    // The volume keeps index 0 and a record to go with it, so the index still names an entry
    // although no texture stands behind it.
    EXPECT_EQ(std::numeric_limits<float>::infinity(), manager.GetRenderData()[0].boxHalfSize.x);
    // Without renderers below it, the volume's box is the unit box around it.
    EXPECT_EQ(1u, volume.GetResolutionInUse()[0]);
}

TEST_F(LightProbeProxyVolumeTest, TheLightingModeOfANodeFollowsItsLightmapsAndProbeUsage)
{
    struct Case
    {
        uint32_t usage;
        uint16_t baked, realtime;
        uint8_t lodMask;
        bool tetrahedra, flag;
        int32_t mode;
    };
    // Index 0 is a real lightmap and 0xFFFF is none. Rows four and five have the same lightmaps,
    // but lod mask 2 together with tetrahedra moves the mode from 0 to 3. Usage 4 without
    // lightmaps gives 5. The flag is true throughout.
    const Case cases[] = {
        {1, 0, 0, 1, true, true, 0},           {4, 0xFFFF, 0xFFFF, 1, true, true, 5},
        {1, 0xFFFF, 0xFFFF, 1, false, true, 1}, {1, 0, 0xFFFF, 1, false, true, 0},
        {1, 0, 0xFFFF, 2, true, true, 3},       {1, 0xFFFF, 0xFFFF, 2, true, true, 4},
    };
    for (const Case& c : cases)
    {
        ProbeSamplingContext context;
        context.flags = c.tetrahedra ? uint8_t(kProbeSamplingHasProbes | kProbeSamplingHasTetrahedra) : uint8_t(0);
        RenderNode node;
        // Zeroing gives the fields not set here a known value. Both lightmap indices must still be
        // set, since a zero there would name lightmap 0.
        std::memset(&node, 0, sizeof(node));
        node.rendererData.flags = c.usage << kRendererLightProbeUsageShift;
        node.rendererData.lightmapIndex = c.baked;
        node.rendererData.dynamicLightmapIndex = c.realtime;
        node.lodMask = c.lodMask;
        EXPECT_EQ(c.mode, GetRenderNodeLightingMode(context, node, c.flag)) << c.usage << " " << c.baked;
    }
}
} // namespace
