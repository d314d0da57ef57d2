// The GI data writer's bake, read back through the engine's readers and the kit's views: form factors that match
// the known values for two unit squares, surfaces that block what lies behind them, the sky view as what the
// surfaces leave open, probes that see the points facing them, and the GI mapping the scene's settings take.

#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Runtime/GI/RadiosityDataManager.h"
#include "Runtime/GI/Tests/GIDataFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
namespace gidatasourcetest
{
class GIDataSourceTest : public GIDataFixture
{
protected:
    // Bakes and writes the scene, then loads its first system.
    bool LoadScene(const gi_data_source::Scene& scene, RadiosityData& data, gi_data_source::SceneData& baked)
    {
        EnlightenSceneMapping mapping;
        std::string error;
        if (!gi_data_source::BakeScene(scene, baked, mapping, error) ||
            !gi_data_source::WriteSceneData(baked, m_Folder.Path(), error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        return LoadRadiosityData(core::string(m_Folder.Path(baked.folder).c_str()), baked.systemHashes[0], data);
    }

    static gi_data_source::Surface Square(Vector3f origin, Vector3f u, Vector3f v, int32_t texels, int32_t outputY)
    {
        gi_data_source::Surface surface;
        surface.origin = origin;
        surface.edgeU = u;
        surface.edgeV = v;
        surface.texelsU = surface.texelsV = texels;
        surface.outputY = outputY;
        return surface;
    }

    static gi_data_source::Scene OneSystem(std::vector<gi_data_source::Surface> surfaces, int32_t texels)
    {
        gi_data_source::Scene scene;
        scene.scenePath = "Assets/Scenes/Squares.zorva";
        scene.atlases.push_back(64);
        gi_data_source::System system;
        system.name = "Squares";
        system.outputWidth = texels;
        system.outputHeight = int32_t(surfaces.size()) * texels;
        system.surfaces = std::move(surfaces);
        system.materials.push_back(Hash128::FromHalves(1, 1));
        scene.systems.push_back(system);
        return scene;
    }

    // The form factor from the first surface's points (the first n) to the second's, averaged over the first.
    static double AverageFormFactor(const RadiosityData& data, int32_t n)
    {
        Enlighten::VisibilityView view;
        EXPECT_TRUE(Enlighten::GetVisibilityView(data.visibilityData, view));
        double total = 0.0;
        for (int32_t p = 0; p < view.pairCount; ++p)
            if (int32_t(view.pairs[p].receiver) < n && int32_t(view.pairs[p].source) >= n)
                total += view.pairs[p].weight;
        return total / n;
    }
};

TEST_F(GIDataSourceTest, FormFactorsOfTwoUnitSquaresComeCloseToTheirKnownValues)
{
    constexpr int32_t kTexels = 8;
    const struct
    {
        const char* name;
        gi_data_source::Surface second;
        double expected;
    } cases[] = {
        // Facing each other one unit apart: 0.1998.
        {"parallel", Square(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), kTexels, kTexels), 0.1998},
        // At a right angle along a shared edge: 0.2000.
        {"perpendicular", Square(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), kTexels, kTexels), 0.2000},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(test.name);
        // The floor faces up.
        const gi_data_source::Surface floor =
            Square(Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 0, -1), kTexels, 0);
        RadiosityData data;
        gi_data_source::SceneData baked;
        ASSERT_TRUE(LoadScene(OneSystem({floor, test.second}, kTexels), data, baked));
        EXPECT_NEAR(AverageFormFactor(data, kTexels * kTexels), test.expected, 0.01);

        // What a point does not see of the other square is open sky.
        Enlighten::RadSystemView core;
        ASSERT_TRUE(Enlighten::GetRadSystemView(data.systemCore, core));
        double sky = 0.0;
        for (int32_t i = 0; i < kTexels * kTexels; ++i)
            sky += core.environmentVisibility[i];
        EXPECT_NEAR(sky / (kTexels * kTexels), 1.0 - test.expected, 0.02);
        data.Release();
    }
}

TEST_F(GIDataSourceTest, ASurfaceBetweenTwoOthersBlocksTheirLightAndTheSkyViewCountsIt)
{
    const gi_data_source::Surface floor = Square(Vector3f(0, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 0, -1), 4, 0);
    // The ceiling faces down.
    const gi_data_source::Surface ceiling = Square(Vector3f(0, 1, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), 4, 4);
    // A wider plate half-way up, facing down.
    const gi_data_source::Surface plate = Square(Vector3f(-1, 0.5f, -1), Vector3f(3, 0, 0), Vector3f(0, 0, 3), 4, 8);
    RadiosityData data;
    gi_data_source::SceneData baked;
    ASSERT_TRUE(LoadScene(OneSystem({floor, ceiling, plate}, 4), data, baked));
    Enlighten::VisibilityView view;
    ASSERT_TRUE(Enlighten::GetVisibilityView(data.visibilityData, view));
    ASSERT_GT(view.pairCount, 0);
    for (int32_t p = 0; p < view.pairCount; ++p)
    {
        const uint32_t a = view.pairs[p].receiver / 16, b = view.pairs[p].source / 16;
        // Floor and ceiling never see each other; the floor sees the plate's lower face.
        EXPECT_FALSE((a == 0 && b == 1) || (a == 1 && b == 0)) << p;
    }
    Enlighten::RadSystemView core;
    ASSERT_TRUE(Enlighten::GetRadSystemView(data.systemCore, core));
    // The floor's points under the plate see less sky than a bare floor would (all of it).
    for (int32_t i = 0; i < 16; ++i)
        EXPECT_LT(core.environmentVisibility[i], 0.7f) << i;
    data.Release();
}

TEST_F(GIDataSourceTest, TheRoomsMappingAndProbesDescribeWhatWasWritten)
{
    // Two systems on the one atlas, each at its offset; the probe set by its hash.
    ASSERT_EQ(m_Mapping.GetSystems().size(), 2u);
    ASSERT_EQ(m_Mapping.GetSystemAtlases().size(), 1u);
    EXPECT_EQ(m_Mapping.GetSystemAtlases()[0].atlasSize, 16);
    EXPECT_EQ(m_Mapping.GetSystemAtlases()[0].firstSystemId, 0);
    EXPECT_EQ(m_Mapping.GetSystems()[1].atlasOffsetX, 8);
    for (size_t s = 0; s < 2; ++s)
    {
        EXPECT_EQ(m_Mapping.GetSystems()[s].radiositySystemHash, m_Data.systemHashes[s]);
        EXPECT_NE(m_Mapping.GetSystems()[s].inputSystemHash, m_Data.systemHashes[s]);
    }
    EXPECT_NE(m_Data.systemHashes[0], m_Data.systemHashes[1]);
    ASSERT_EQ(m_Mapping.GetProbesets().size(), 1u);
    EXPECT_EQ(m_Mapping.GetProbesets()[0], m_Data.probeSetHashes[0]);
    EXPECT_EQ(m_Data.folder, "Assets/Scenes/GI/Room");

    // Baking again gives the same files.
    gi_data_source::SceneData again;
    EnlightenSceneMapping mapping;
    std::string error;
    ASSERT_TRUE(gi_data_source::BakeScene(gi_data_source::MakeTwoSystemScene("Assets/Scenes/Room.zorva"), again,
                                          mapping, error));
    EXPECT_EQ(again.systemHashes, m_Data.systemHashes);

    ProbeSetData probes;
    ASSERT_TRUE(LoadProbeSetData(Folder(), m_Data.probeSetHashes[0], probes));
    Enlighten::ProbeSetView view;
    ASSERT_TRUE(Enlighten::GetProbeSetView(probes.probeSetCore, view));
    EXPECT_EQ(view.probeCount, 4);
    ASSERT_EQ(view.systemCount, 2);
    EXPECT_EQ(view.systems[1].A, m_Data.systemGuids[1].A);
    // Every probe sees points of both systems (the floor below, the back wall behind), and some sky.
    for (int32_t probe = 0; probe < 4; ++probe)
    {
        bool seesSystem[2] = {};
        for (int32_t p = 0; p < view.pairCount; ++p)
            if (int32_t(view.pairs[p].probe) == probe)
                seesSystem[view.pairs[p].system] = true;
        EXPECT_TRUE(seesSystem[0] && seesSystem[1]) << probe;
        EXPECT_GT(view.environmentVisibility[probe], 0.2f) << probe;
        EXPECT_LT(view.environmentVisibility[probe], 1.0f) << probe;
    }
    probes.Release();

    // Descriptions the bake cannot honour are refused with a reason.
    gi_data_source::Scene bad = gi_data_source::MakeTwoSystemScene("Assets/Scenes/Bad.zorva");
    bad.systems[1].atlasOffsetX = 12;
    EXPECT_FALSE(gi_data_source::BakeScene(bad, again, mapping, error));
    EXPECT_EQ(error, "system Wall: outside its atlas");
    bad = gi_data_source::MakeTwoSystemScene("Assets/Scenes/Bad.zorva");
    bad.systems[0].surfaces[0].texelsU = 9;
    EXPECT_FALSE(gi_data_source::BakeScene(bad, again, mapping, error));
    EXPECT_EQ(error, "system Floor: a surface lies outside the output");
}
} // namespace gidatasourcetest
} // namespace
