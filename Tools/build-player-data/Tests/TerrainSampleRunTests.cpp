// The terrain sample opened with "-scene": the hill draws in its two layers' colours where its alphamap puts
// them, its nearest tree its trunk and crown colours where its mesh stands and a far tree its billboard's crown
// colour where it stands, its LOD-group trees their mesh level near and their billboard level far, and the
// sphere dropped onto it comes to rest on the terrain's collider at the hill's height.

#include "Tools/DataWriters/SampleTerrain.h"
#include "Tools/build-player-data/TerrainSampleSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// The pixel row (from the top) and column at which the sample's camera sees a world point.
struct ScreenPoint
{
    uint32_t column, row;
};
ScreenPoint Project(const std::array<float, 3>& point, uint32_t width, uint32_t height)
{
    using namespace terrain_sample_scene;
    const double pitch = kCameraPitchDegrees * 3.14159265358979 / 180.0;
    const double dx = point[0] - kCameraPosition[0], dy = point[1] - kCameraPosition[1],
                 dz = point[2] - kCameraPosition[2];
    const double depth = -dy * std::sin(pitch) + dz * std::cos(pitch);
    const double up = dy * std::cos(pitch) + dz * std::sin(pitch);
    const double slope = std::tan(kFieldOfView * 0.5 * 3.14159265358979 / 180.0);
    const double aspect = double(width) / double(height);
    const double ndcX = dx / depth / (slope * aspect), ndcY = up / depth / slope;
    return ScreenPoint{uint32_t(width * (0.5 + 0.5 * ndcX)), uint32_t(height * (0.5 - 0.5 * ndcY))};
}
} // namespace

TEST_F(PlayerRunTest, TheTerrainSampleDrawsTheHillsLayersAndHoldsTheSphereOnItsTop)
{
    BuildGameData();
    for (const char* folder : {"Documents", "Library", "Caches"})
        m_Folder.MakeFolder(folder);
    int status = -1;
    const std::string output = RunProgram(
        {BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "40", "-timestep", "0.1", "-scene",
         terrain_sample_scene::kSceneName, "-screenshot", m_Folder.Path("terrain.png"), "-documents",
         m_Folder.Path("Documents"), "-library", m_Folder.Path("Library"), "-caches", m_Folder.Path("Caches")},
        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using namespace terrain_sample_scene;

    // Once, at the top of the hill: the highest sample's height plus the radius, within the contact offset.
    const size_t at = output.find(kRestLine);
    ASSERT_NE(std::string::npos, at) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find(kRestLine, at + 1));
    char* end = nullptr;
    const double x = std::strtod(output.c_str() + at + std::strlen(kRestLine), &end);
    const double y = std::strtod(end, &end);
    const double z = std::strtod(end, nullptr);
    const double top = sample_terrain::HillSample(64, 64) * double(sample_terrain::kScale.y) / 32766.0;
    EXPECT_NEAR(kSphereStart[0], x, 0.01);
    EXPECT_NEAR(kSphereStart[2], z, 0.01);
    EXPECT_NEAR(top + kSphereRadius, y, 0.02);

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("terrain.png"), width, height, pixels) && width > 0 && height > 0);
    auto pixel = [&](const std::array<float, 3>& point) {
        const ScreenPoint p = Project(point, width, height);
        return &pixels[(size_t(p.row) * width + p.column) * 4];
    };
    // Lit layer colours keep their hue: grass is green before red, rock nearly grey.
    auto grass = [](const uint8_t* p) { return p[1] > 40 && p[1] > p[0] * 1.5 && p[1] > p[2] * 1.5; };
    auto rock = [](const uint8_t* p) { return p[0] > 40 && p[0] >= p[1] * 0.85 && p[2] >= p[1] * 0.7; };
    auto hillAt = [](float u, float v) {
        return std::array<float, 3>{u * 128.0f, sample_terrain::HillHeight(u, v) * sample_terrain::kScale.y, v * 128.0f};
    };
    const uint8_t* foot = pixel(hillAt(0.5f, 0.16f));
    EXPECT_TRUE(grass(foot)) << int(foot[0]) << " " << int(foot[1]) << " " << int(foot[2]);
    const uint8_t* crown = pixel(hillAt(0.5f, 0.44f));
    EXPECT_TRUE(rock(crown)) << int(crown[0]) << " " << int(crown[1]) << " " << int(crown[2]);
    const uint8_t* red = pixel({float(x), float(y), float(z)});
    EXPECT_GT(red[0], 150) << "the sphere";
    EXPECT_LT(red[1], 80) << "the sphere";
    // Trees: the nearest one in view as its mesh, the farthest one near the middle of the view as its billboard.
    auto near = [](const uint8_t* p, ColorRGBA32 c) {
        return std::abs(int(p[0]) - int(c.r)) <= 12 && std::abs(int(p[1]) - int(c.g)) <= 12 &&
               std::abs(int(p[2]) - int(c.b)) <= 12;
    };
    auto treePoint = [&](int i, float along) {
        const sample_terrain::TreePlace place = sample_terrain::SampleTreePlace(i, kTreeCount);
        const float ground = sample_terrain::HillHeight(place.u, place.v) * sample_terrain::kScale.y;
        return std::array<float, 3>{place.u * 128.0f, ground + along * place.height, place.v * 128.0f};
    };
    // Whole in the picture, a tenth of it from each edge.
    auto inView = [&](int i) {
        for (float along : {0.0f, 1.0f})
        {
            const ScreenPoint p = Project(treePoint(i, along), width, height);
            if (p.column < width / 10 || p.column > width - width / 10 || p.row < height / 10 ||
                p.row > height - height / 10)
                return false;
        }
        return true;
    };
    int nearest = -1, farthest = -1;
    double nearestDistance = 1e9, farthestDistance = 0.0;
    for (int i = 0; i < kTreeCount; ++i)
    {
        const sample_terrain::TreePlace place = sample_terrain::SampleTreePlace(i, kTreeCount);
        const double dx = place.u * 128.0 - kCameraPosition[0], dz = place.v * 128.0 - kCameraPosition[2];
        const double distance = std::sqrt(dx * dx + dz * dz);
        if (!inView(i))
            continue;
        if (distance < nearestDistance)
            nearest = i, nearestDistance = distance;
        if (distance > farthestDistance)
            farthest = i, farthestDistance = distance;
    }
    ASSERT_GE(nearest, 0);
    ASSERT_GE(farthest, 0);
    // Within the terrain's billboard start (50) the near tree is a mesh; beyond it and the cross-fade (5) the far
    // tree is a billboard.
    EXPECT_LT(nearestDistance, 50.0);
    EXPECT_GT(farthestDistance, 55.0);
    const uint8_t* trunk = pixel(treePoint(nearest, 0.15f));
    EXPECT_TRUE(near(trunk, sample_terrain::kTreeTrunkColor)) << int(trunk[0]) << " " << int(trunk[1]) << " " << int(trunk[2]);
    const uint8_t* leaves = pixel(treePoint(nearest, 0.75f));
    EXPECT_TRUE(near(leaves, sample_terrain::kTreeCrownColor)) << int(leaves[0]) << " " << int(leaves[1]) << " " << int(leaves[2]);
    const uint8_t* far = pixel(treePoint(farthest, 0.75f));
    EXPECT_TRUE(near(far, sample_terrain::kTreeCrownColor)) << int(far[0]) << " " << int(far[1]) << " " << int(far[2]);
    // LOD-group trees: the tall one near the camera as its mesh level, the row beyond the hill's top as their
    // billboard level, whose colour nothing else has.
    auto lodTreePoint = [&](int i, float along)
    {
        const LODTreePlace place = GetLODTreePlace(i);
        const float ground = sample_terrain::HillHeight(place.u, place.v) * sample_terrain::kScale.y;
        return std::array<float, 3>{place.u * 128.0f, ground + along * place.height, place.v * 128.0f};
    };
    auto asColor = [](const uint8_t(&c)[3]) { return ColorRGBA32(c[0], c[1], c[2], 255); };
    const uint8_t* lodTrunk = pixel(lodTreePoint(0, 0.15f));
    EXPECT_TRUE(near(lodTrunk, asColor(kLODTreeTrunkColor)))
        << int(lodTrunk[0]) << " " << int(lodTrunk[1]) << " " << int(lodTrunk[2]);
    const uint8_t* lodCrown = pixel(lodTreePoint(0, 0.75f));
    EXPECT_TRUE(near(lodCrown, asColor(kLODTreeCrownColor)))
        << int(lodCrown[0]) << " " << int(lodCrown[1]) << " " << int(lodCrown[2]);
    for (int i = 1; i < kLODTreeCount; ++i)
    {
        const uint8_t* flat = pixel(lodTreePoint(i, 0.7f));
        EXPECT_TRUE(near(flat, asColor(kLODTreeBillboardColor)))
            << "LOD tree " << i << ": " << int(flat[0]) << " " << int(flat[1]) << " " << int(flat[2]);
    }
    // The sky above the hill.
    const uint8_t* sky = &pixels[(size_t(height / 20) * width + width / 2) * 4];
    EXPECT_NEAR(std::lround(kBackground[2] * 255.0f), sky[2], 3);
    std::istringstream lines(output);
    // No error and no logged entry with its source place: a missing script entry point logs one of those.
    for (std::string line; std::getline(lines, line);)
    {
        EXPECT_TRUE(line.rfind("Extensions:", 0) == 0 || line.find("rror") == std::string::npos) << line;
        EXPECT_EQ(std::string::npos, line.find("(Filename:")) << line;
        EXPECT_EQ(std::string::npos, line.find("Unable to find")) << line;
    }
}

// The standalone wind tree sways: its pixels at frames 30 and 60 differ (the sky's do not), and a second run
// draws the same two pictures, byte for byte, as a run that fills every frame (one with "-screenshot"): the frames
// no screenshot reads fill no back buffer but still draw the far trees' billboard atlas, which the terrain redraws
// in frames of its own.
// At frame 30 the near grass shows the grass colour where it grows and the ground around it the terrain layers',
// and the grass beyond the detail distance shows none.
TEST_F(PlayerRunTest, TheTerrainSamplesWindTreeSwaysAndItsGrassGrowsTheSameWayInEveryRun)
{
    using namespace terrain_sample_scene;
    BuildGameData();
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<std::string> files;
    uint32_t width = 0, height = 0;
    for (const char* run : {"first", "second"})
    {
        const std::string folder = std::string(run) + "/";
        m_Folder.MakeFolder(run);
        for (const char* sub : {"Documents", "Library", "Caches", "Input"})
            m_Folder.MakeFolder(folder + sub);
        m_Folder.WriteFile(folder + "Input/wind.txt", "30 screenshot at30.png\n60 screenshot at60.png\n");
        int status = -1;
        std::vector<std::string> args = {
            BuiltProgram("zorva-player"), "-bundle", Bundle(), "-frames", "62", "-timestep", "0.0333333333",
            "-scene", kSceneName, "-input", m_Folder.Path(folder + "Input/wind.txt"), "-documents",
            m_Folder.Path(folder + "Documents"), "-library", m_Folder.Path(folder + "Library"), "-caches",
            m_Folder.Path(folder + "Caches")};
        if (files.empty())
            args.insert(args.end(), {"-screenshot", m_Folder.Path(folder + "last.png")});
        const std::string output = RunProgram(args, status);
        ASSERT_EQ(0, status) << FailureOutput(output);
        for (const char* shot : {"Input/at30.png", "Input/at60.png"})
        {
            std::vector<uint8_t> pixels;
            ASSERT_TRUE(ReadPNG(m_Folder.Path(folder + shot), width, height, pixels) && width > 0) << shot;
            pictures.push_back(pixels);
            files.push_back(m_Folder.ReadFile(folder + shot));
        }
    }
    EXPECT_EQ(pictures[0], pictures[2]) << "frame 30 of both runs";
    EXPECT_EQ(pictures[1], pictures[3]) << "frame 60 of both runs";
    EXPECT_TRUE(files[0] == files[2] && files[1] == files[3]) << "the same files";

    // The tree's box on the screen, its crown's top half a width further each side for the sway.
    const float u = kWindTreePosition[0] / 128.0f, v = kWindTreePosition[2] / 128.0f;
    const float ground = sample_terrain::HillHeight(u, v) * sample_terrain::kScale.y;
    const ScreenPoint foot = Project({kWindTreePosition[0] - kWindTreeScale[0], ground, kWindTreePosition[2]}, width, height);
    const ScreenPoint top =
        Project({kWindTreePosition[0] + kWindTreeScale[0], ground + kWindTreeScale[1], kWindTreePosition[2]}, width, height);
    ASSERT_LT(top.row, foot.row);
    ASSERT_LT(foot.column, top.column);
    auto differing = [&](uint32_t row0, uint32_t row1, uint32_t column0, uint32_t column1) {
        int count = 0;
        for (uint32_t row = row0; row < row1; ++row)
            for (uint32_t column = column0; column < column1; ++column)
            {
                const size_t at = (size_t(row) * width + column) * 4;
                count += std::memcmp(&pictures[0][at], &pictures[1][at], 3) != 0 ? 1 : 0;
            }
        return count;
    };
    const uint32_t crownRows = (foot.row - top.row) / 2;
    EXPECT_GT(differing(top.row, top.row + crownRows, foot.column, top.column), 50) << "the crown sways";
    EXPECT_EQ(0, differing(0, height / 4, 0, width)) << "the sky stays";

    // Grass: each detail cell's middle on the ground, at frame 30 of the first run.
    const std::vector<uint8_t>& shot = pictures[0];
    auto cellPixel = [&](int x, int z) {
        const float u = (float(x) + 0.5f) / 128.0f, v = (float(z) + 0.5f) / 128.0f;
        const ScreenPoint p =
            Project({u * 128.0f, sample_terrain::HillHeight(u, v) * sample_terrain::kScale.y, v * 128.0f}, width, height);
        return &shot[(size_t(p.row) * width + p.column) * 4];
    };
    // Lit colours keep their hue: the grass yellow-green, the grass layer green before red (as are the trees
    // before it), the rock nearly grey.
    auto grass = [](const uint8_t* p) {
        return p[1] > 80 && p[0] > p[1] * 0.6 && p[0] < p[1] * 0.95 && p[2] < p[1] * 0.35;
    };
    auto layers = [](const uint8_t* p) {
        const bool green = p[1] > 40 && p[1] > p[0] * 1.5 && p[1] > p[2] * 1.5;
        const bool rock = p[0] > 40 && p[0] >= p[1] * 0.85 && p[2] >= p[1] * 0.7;
        return green || rock;
    };
    auto inside = [](const GrassArea& a, int x, int z, int margin) {
        return x >= a.x0 - margin && x < a.x1 + margin && z >= a.z0 - margin && z < a.z1 + margin;
    };
    int nearCells = 0, nearGrass = 0;
    for (int z = kNearGrass.z0; z < kNearGrass.z1; ++z)
        for (int x = kNearGrass.x0; x < kNearGrass.x1; ++x, ++nearCells)
            nearGrass += grass(cellPixel(x, z)) ? 1 : 0;
    // The trees before it hide some of its front rows.
    EXPECT_GT(nearGrass * 2, nearCells) << nearGrass << " of " << nearCells;
    for (int z = kFarGrass.z0; z < kFarGrass.z1; ++z)
        for (int x = kFarGrass.x0; x < kFarGrass.x1; ++x)
        {
            const uint8_t* p = cellPixel(x, z);
            EXPECT_FALSE(grass(p)) << "beyond the detail distance at " << x << ", " << z;
            EXPECT_TRUE(layers(p)) << "beyond the detail distance at " << x << ", " << z;
        }
    // Round the near grass, two cells clear of it (its blades lean over its edges): no grass, and mostly the
    // layers (trunks and edges make the rest).
    int aroundCells = 0, aroundLayers = 0;
    for (int z = kNearGrass.z0 - 4; z < kNearGrass.z1 + 8; ++z)
        for (int x = kNearGrass.x0 - 8; x < kNearGrass.x1 + 8; ++x)
        {
            if (inside(kNearGrass, x, z, 2))
                continue;
            const uint8_t* p = cellPixel(x, z);
            EXPECT_FALSE(grass(p)) << "round the grass at " << x << ", " << z;
            ++aroundCells;
            aroundLayers += layers(p) ? 1 : 0;
        }
    EXPECT_GT(aroundLayers * 5, aroundCells * 4) << aroundLayers << " of " << aroundCells;
}
