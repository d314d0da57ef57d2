// The ragdoll sample opened with "-scene": the ragdoll tumbles onto the ground, and the last angles its probes log
// have settled with every limb inside its character joint's limits.

#include "Tools/build-player-data/RagdollSampleSceneSource.h"
#include "Tools/build-player-data/Tests/SampleRuns.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace
{
struct RagdollAngles
{
    int frame;
    double twist, swing1, swing2;
};
} // namespace

TEST_F(SampleSceneRunTest, TheRagdollSampleSettlesWithEveryLimbInsideItsJointsLimits)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    // The probes' angles are read from the log alone: the long run of short frames draws nothing, and the run that
    // draws the picture below is checked for error lines too.
    const std::string output =
        RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames", "300", "-timestep",
                    "0.02", "-scene", ragdoll_sample_scene::kSceneName, "-documents", m_Folder.Path("Documents"),
                    "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
                   status);
    const std::string shown = FailureOutput(output);
    ASSERT_EQ(0, status) << shown;
    using namespace ragdoll_sample_scene;
    // No error line (the device's extension list names "GL_KHR_no_error"), and no message that names its source.
    const auto expectNoErrorLines = [](const std::string& log)
    {
        std::istringstream lines(log);
        for (std::string line; std::getline(lines, line);)
        {
            EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
            EXPECT_EQ(std::string::npos, line.find("(Filename:")) << line;
        }
    };
    expectNoErrorLines(output);

    std::map<std::string, std::vector<RagdollAngles>> logged;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);)
    {
        const size_t at = line.find(kProbeLine);
        if (at == std::string::npos)
            continue;
        char name[64];
        RagdollAngles angles{};
        ASSERT_EQ(5, std::sscanf(line.c_str() + at + std::strlen(kProbeLine),
                                 "%63s frame %d twist %lf swing1 %lf swing2 %lf", name, &angles.frame, &angles.twist,
                                 &angles.swing1, &angles.swing2))
            << line;
        logged[name].push_back(angles);
    }
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<RagdollAngles>& limb = logged[kLimbNames[i]];
        // Every 30 frames from frame 30 on.
        ASSERT_EQ(10u, limb.size()) << kLimbNames[i] << "\n" << shown;
        EXPECT_EQ(300, limb.back().frame);
        const float* limits = kLimbLimits[i];
        // Within the contact distance of a limit (0.1 radians) and the rows' give.
        const double slack = 6.0;
        bool moved = false;
        for (const RagdollAngles& a : limb)
        {
            EXPECT_GE(a.twist, limits[0] - slack) << kLimbNames[i] << " frame " << a.frame;
            EXPECT_LE(a.twist, limits[1] + slack) << kLimbNames[i] << " frame " << a.frame;
            const double y = a.swing1 / (limits[2] + slack), z = a.swing2 / (limits[3] + slack);
            EXPECT_LE(y * y + z * z, 1.0) << kLimbNames[i] << " frame " << a.frame;
            moved = moved || std::fabs(a.twist) + std::fabs(a.swing1) + std::fabs(a.swing2) > 5.0;
        }
        // The fall bent the joint; at the end it has come to rest.
        EXPECT_TRUE(moved) << kLimbNames[i];
        const RagdollAngles& last = limb.back();
        const RagdollAngles& before = limb[limb.size() - 2];
        EXPECT_NEAR(before.twist, last.twist, 1.0) << kLimbNames[i];
        EXPECT_NEAR(before.swing1, last.swing1, 1.0) << kLimbNames[i];
        EXPECT_NEAR(before.swing2, last.swing2, 1.0) << kLimbNames[i];
    }

    // The torso and the limbs are drawn in their colours, lying on the ground: below the middle of the picture,
    // where the horizon is. The picture comes from a run of few long frames, as the other samples' do.
    const std::string pictured = PlaySampleScene(kSceneName, {"-timestep", "0.1"}, 40, ShotAt(40, "ragdoll.png"), status);
    ASSERT_EQ(0, status) << FailureOutput(pictured);
    expectNoErrorLines(pictured);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("ragdoll.png"), width, height, pixels) && width > 0 && height > 0);
    for (const float* colour : {kTorsoColor, kLimbColor})
    {
        size_t count = 0, above = 0;
        for (uint32_t row = 0; row < height; ++row)
            for (uint32_t column = 0; column < width; ++column)
            {
                const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
                if (std::abs(p[0] - colour[0] * 255.0f) < 8 && std::abs(p[1] - colour[1] * 255.0f) < 8 &&
                    std::abs(p[2] - colour[2] * 255.0f) < 8)
                {
                    ++count;
                    above += row < height / 2 ? 1 : 0;
                }
            }
        EXPECT_GT(count, size_t(width) * height / 400) << colour[0];
        EXPECT_EQ(0u, above) << colour[0];
    }
}
