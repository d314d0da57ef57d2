// Our GI kit's update managers: the direct light reaching a point through the irradiance output, the bounce
// converging update by update to the solution of (I - rho F) x = E, update counters, the worker thread and the
// thread group's task records.

#include "Platform/Enlighten/EnlightenInputLighting.h"
#include "Platform/Enlighten/EnlightenLights.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/EnlightenSolver.h"
#include "Platform/Enlighten/EnlightenUpdateManager.h"
#include "Runtime/Graphics/BlitOperations/SharedExponent.h"
#include "Tests/Support/GIKitTestSupport.h"

#include <Eigen/IterativeLinearSolvers>
#include <Eigen/SparseCore>
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace
{
namespace enlightenupdatetest
{
constexpr float kPi = 3.14159265f;

template <class T> void AppendPayload(std::vector<uint8_t>& bytes, const T& value)
{
    const auto* p = reinterpret_cast<const uint8_t*>(&value);
    bytes.insert(bytes.end(), p, p + sizeof(T));
}

// One system of points, its visibility pairs and its core, in memory the test owns. Its output is the points laid
// along one row, or the output map given (rows of `outputWidth` texels, -1 for none).
struct TestSystem
{
    TestSystem(const Geo::GeoGuid& id, const std::vector<Enlighten::SamplePoint>& points,
               const std::vector<Enlighten::VisibilityPair>& pairs, std::vector<int32_t> outputMap = {},
               int32_t outputWidth = 0)
    {
        const uint32_t n = uint32_t(points.size());
        Enlighten::PayloadHeader header{n, 0};
        AppendPayload(pointBytes, header);
        for (const auto& point : points)
            AppendPayload(pointBytes, point);
        AppendPayload(texelBytes, header);
        for (uint32_t i = 0; i < n; ++i)
            AppendPayload(texelBytes, Enlighten::ProjectedPoint{int32_t(i), 0});
        if (outputMap.empty())
        {
            for (uint32_t i = 0; i < n; ++i)
                outputMap.push_back(int32_t(i));
            outputWidth = int32_t(n);
        }
        AppendPayload(mapBytes, Enlighten::PayloadHeader{uint32_t(outputMap.size()), 0});
        for (const int32_t point : outputMap)
            AppendPayload(mapBytes, point);
        AppendPayload(skyBytes, header);
        for (uint32_t i = 0; i < n; ++i)
            AppendPayload(skyBytes, 1.0f);
        AppendPayload(visibilityBytes, Enlighten::VisibilityHeader{Enlighten::kVisibilityMagic,
                                                                   uint32_t(16 + 12 * pairs.size()), n,
                                                                   uint32_t(pairs.size())});
        for (const auto& pair : pairs)
            AppendPayload(visibilityBytes, pair);

        workspace.m_SystemId = id;
        Bind(workspace.m_InputWorkspacePrecomp, pointBytes, Enlighten::kBlockTypeSamplePoints);
        Bind(workspace.m_ProjectedPointData, texelBytes, Enlighten::kBlockTypeProjectedPoints);
        core.m_MetaData.m_SystemId = id;
        core.m_MetaData.m_OutputWidth = outputWidth;
        core.m_MetaData.m_OutputHeight = int32_t(outputMap.size()) / outputWidth;
        core.m_MetaData.m_PointCount = int32_t(n);
        Bind(core.m_RadiosityPrecomp, mapBytes, Enlighten::kBlockTypeOutputMap);
        Bind(core.m_EnvironmentVisibility, skyBytes, Enlighten::kBlockTypeEnvironmentVisibility);
        output[0].assign(outputMap.size(), 0u);
        output[1].assign(outputMap.size(), 0u);
    }
    static void Bind(Enlighten::DataBlock& block, std::vector<uint8_t>& bytes, uint16_t type)
    {
        block.m_DataStart = bytes.data();
        block.m_Length = int32_t(bytes.size());
        block.m_Type = type;
    }
    const Enlighten::PrecomputedVisibilityData* Visibility() const
    {
        return reinterpret_cast<const Enlighten::PrecomputedVisibilityData*>(visibilityBytes.data());
    }

    std::vector<uint8_t> pointBytes, texelBytes, mapBytes, skyBytes, visibilityBytes;
    Enlighten::InputWorkspace workspace;
    Enlighten::RadSystemCore core;
    std::vector<uint32_t> output[2];
};

// Output memory of the test's own: rows of `rowTexels` 32-bit texels.
class RowUpdater final : public Enlighten::IGpuTextureUpdater
{
public:
    RowUpdater(std::vector<uint32_t>& row, int32_t formatCode, int32_t rowTexels)
        : m_Row(row), m_FormatCode(formatCode), m_RowTexels(rowTexels)
    {
    }
    void Release() override {}
    uint8_t* GetOutputPointer(int32_t) override { return reinterpret_cast<uint8_t*>(m_Row.data()); }
    int32_t GetRowBytes() const override { return m_RowTexels * 4; }
    int32_t GetSliceBytes() const override { return 0; }
    int32_t GetSliceCount() const override { return 1; }
    void EndOutputWrite() override { ++writes; }
    void DiscardOutput() override {}
    void BeginOutputWrite() override {}
    void InvalidateOutput() override {}
    bool IsCompatibleFormat(int32_t formatCode) const override { return formatCode == m_FormatCode; }
    int writes = 0;

private:
    std::vector<uint32_t>& m_Row;
    int32_t m_FormatCode;
    int32_t m_RowTexels;
};

class RowTexture final : public Enlighten::IGpuTexture
{
public:
    RowTexture(std::vector<uint32_t>& row, int32_t formatCode, int32_t rowTexels) : updater(row, formatCode, rowTexels)
    {
    }
    void Release() override {}
    Enlighten::IGpuTextureUpdater* GetTextureUpdater() override { return &updater; }
    RowUpdater updater;
};

Geo::GeoGuid Guid(uint64_t a, uint64_t b)
{
    Geo::GeoGuid id;
    id.A = a;
    id.B = b;
    return id;
}

class UpdateManagerTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (m_Manager != nullptr)
        {
            m_Manager->ShutdownWorker();
            m_Manager->Release();
        }
    }

    void Create(bool threaded, Enlighten::IThreadGroup* group = nullptr, int32_t solveType = 0)
    {
        Enlighten::UpdateManagerProperties properties;
        properties.m_ThreadGroup = group;
        properties.m_SolveType = solveType;
        m_Manager = threaded
                        ? static_cast<Enlighten::IUpdateManager*>(Enlighten::CreateMultithreadCpuUpdateManager(properties))
                        : Enlighten::CreateCpuUpdateManager(properties);
        ASSERT_NE(m_Manager, nullptr);
    }

    // Adds the system with its irradiance output in RGB9E5.
    void Add(TestSystem& system)
    {
        Enlighten::BaseSystem* kitSystem =
            m_Manager->AllocateSystem(&system.workspace, system.Visibility(), 1);
        ASSERT_NE(kitSystem, nullptr);
        ASSERT_TRUE(m_Manager->AddSystem(kitSystem));
        const int32_t width = system.core.m_MetaData.m_OutputWidth;
        m_Textures.emplace_back(std::make_unique<RowTexture>(system.output[0], Enlighten::kTextureFormatRGB9E5, width));
        m_Textures.emplace_back(std::make_unique<RowTexture>(system.output[1], Enlighten::kTextureFormatRGBA8, width));
        Enlighten::IGpuTexture* textures[2] = {m_Textures[m_Textures.size() - 2].get(), m_Textures.back().get()};
        Enlighten::BaseSystemSolutionSpace* space = m_Manager->AllocateSystemSolutionSpace(
            &system.core, textures, Enlighten::kIrradianceOutputRGB9E5);
        ASSERT_NE(space, nullptr);
        ASSERT_TRUE(kitSystem->SetSolutionSpaces(&space, 1));
    }

    void SendDirectionalLight(const Geo::GeoGuid& id, const float direction[3], const float colour[3])
    {
        Enlighten::DirectionalLight light;
        for (int c = 0; c < 3; ++c)
        {
            light.m_Direction[c] = direction[c];
            light.m_Colour[c] = colour[c];
        }
        light.m_Colour[3] = 1.0f;
        Enlighten::IssueCommand(m_Manager->GetWorker(),
                                Enlighten::UpdateLightCommandGeneric<Enlighten::DirectionalLight>(light, id, 1, 1, 0, 1));
    }

    // Light 7, 7 travelling down and towards +x at 60 degrees from straight down, then one solve.
    void SolveUnderLightAtSixtyDegrees(const float colour[3])
    {
        const float angle = 60.0f * kPi / 180.0f;
        const float travels[3] = {std::sin(angle), -std::cos(angle), 0.0f};
        SendDirectionalLight(Guid(7, 7), travels, colour);
        m_Manager->Update();
        m_Manager->FlushAndWait();
    }

    GIKitAllocator m_Allocator;
    Enlighten::IUpdateManager* m_Manager = nullptr;
    std::vector<std::unique_ptr<RowTexture>> m_Textures;
};

Enlighten::SamplePoint FloorPoint(float x)
{
    return Enlighten::SamplePoint{{x, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
}

// A floor point facing up under a directional light at 60 degrees from its normal: the irradiance is c cos 60.
TEST_F(UpdateManagerTest, DirectionalLightAtSixtyDegreesGivesHalfItsColourInTheIrradianceOutput)
{
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "on the caller's thread");
        TearDown();
        m_Manager = nullptr;
        Create(threaded);
        TestSystem system(Guid(1, 2), {FloorPoint(0.0f)}, {});
        Add(system);
        const float colour[3] = {0.8f, 0.4f, 2.0f};
        SolveUnderLightAtSixtyDegrees(colour);
        float rgb[4];
        UnpackRGB9E5(system.output[0][0], rgb);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], colour[c] * 0.5f, colour[c] * 0.5f * 0.004f) << c;
        EXPECT_GE(m_Manager->GetUpdateCount(), 1u);

        // The light turned away from the floor leaves it black in the next output.
        const float away[3] = {0.0f, 1.0f, 0.0f};
        SendDirectionalLight(Guid(7, 7), away, colour);
        m_Manager->Update();
        m_Manager->FlushAndWait();
        UnpackRGB9E5(system.output[0][0], rgb);
        EXPECT_EQ(rgb[0] + rgb[1] + rgb[2], 0.0f);
        // Removing the light and every system leaves nothing for the allocator to miss.
        m_Manager->RemoveLight(Guid(7, 7));
        m_Manager->RemoveSystem(Guid(1, 2), 0);
        m_Manager->FlushAndWait();
        EXPECT_EQ(m_Manager->FindSystem(Guid(1, 2)), nullptr);
    }
}

// Texels of the output that name no point take the mean of the ones beside them that do (their sides first,
// else their corners), so that a chart's edge filters with its own light; texels beside none stay black.
TEST_F(UpdateManagerTest, TexelsBesideAChartShowItsLightAndTheOthersStayBlack)
{
    Create(false);
    // Point 0 faces up (cos 60 of the light), point 1 faces -x (sin 60).
    const Enlighten::SamplePoint up = FloorPoint(0.0f);
    const Enlighten::SamplePoint side{{1.0f, 0.0f, 0.0f}, {-1.0f, 0.0f, 0.0f}};
    TestSystem system(Guid(1, 2), {up, side}, {}, {0, -1, 1, -1, -1, -1, -1, -1, -1}, 3);
    Add(system);
    const float colour[3] = {0.8f, 0.4f, 2.0f};
    SolveUnderLightAtSixtyDegrees(colour);
    const float angle = 60.0f * kPi / 180.0f, a = std::cos(angle), b = std::sin(angle), mean = (a + b) * 0.5f;
    // Row 0: the two points with the mean of both between them; row 1 beside them (the middle through its
    // corners); row 2 beside nothing.
    const float expected[9] = {a, mean, b, a, mean, b, 0.0f, 0.0f, 0.0f};
    for (int32_t i = 0; i < 9; ++i)
    {
        float rgb[4];
        UnpackRGB9E5(system.output[0][size_t(i)], rgb);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(rgb[c], colour[c] * expected[i], 0.01f) << "texel " << i << " channel " << c;
    }
    m_Manager->RemoveLight(Guid(7, 7));
    m_Manager->RemoveSystem(Guid(1, 2), 0);
    m_Manager->FlushAndWait();
}

// Two patches facing each other: the gather x <- E + rho (F x) runs one bounce per update and converges to the
// solution of the linear system, which Eigen's BiCGSTAB gives as the oracle.
TEST(SystemSolverTest, BouncesConvergeToTheSolutionOfTheRadiositySystem)
{
    const std::vector<Enlighten::SamplePoint> points = {
        {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, // floor, lit
        {{0.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}}, // ceiling, in shadow of the light
    };
    const std::vector<Enlighten::VisibilityPair> pairs = {{0, 1, 0.6f}, {1, 0, 0.6f}};
    const Enlighten::InputWorkspaceView view{2, points.data(), nullptr};
    const Enlighten::VisibilityView visibility{2, int32_t(pairs.size()), pairs.data()};
    Enlighten::SystemSolver solver;
    ASSERT_TRUE(solver.Prepare(view, visibility));

    Enlighten::SolverLight sun{};
    sun.type = Enlighten::kDirectionalLightType;
    sun.direction[1] = -1.0f;
    sun.colour[0] = 1.0f, sun.colour[1] = 0.5f, sun.colour[2] = 0.25f;
    const std::vector<Enlighten::SolverLight> lights = {sun};
    const std::vector<float> albedo = {0.8f, 0.8f, 0.8f, 0.5f, 0.5f, 0.5f};
    Enlighten::GatherInputs inputs{&lights, nullptr, albedo.data(), nullptr, 1.0f, 1.0f, false};
    Enlighten::GatherOutputs outputs;

    // Oracle per channel: (I - rho F) x = rho E.
    Eigen::SparseMatrix<double, Eigen::RowMajor> system(2, 2);
    std::vector<Eigen::Triplet<double>> triplets = {{0, 0, 1.0}, {1, 1, 1.0}, {0, 1, -0.8 * 0.6}, {1, 0, -0.5 * 0.6}};
    system.setFromTriplets(triplets.begin(), triplets.end());
    Eigen::BiCGSTAB<Eigen::SparseMatrix<double, Eigen::RowMajor>> bicgstab(system);
    Eigen::VectorXd expected[3];
    for (int c = 0; c < 3; ++c)
    {
        Eigen::VectorXd rhs(2);
        rhs << 0.8 * sun.colour[c], 0.0;
        expected[c] = bicgstab.solve(rhs);
        ASSERT_EQ(bicgstab.info(), Eigen::Success);
    }

    float previousError = 1e9f;
    for (int update = 0; update < 40; ++update)
    {
        solver.Gather(inputs, outputs);
        float error = 0.0f;
        for (int i = 0; i < 2; ++i)
            for (int c = 0; c < 3; ++c)
                error = std::max(error, std::fabs(solver.GetRadiosity()[size_t(i) * 3 + size_t(c)] -
                                                  float(expected[c](i))));
        // The first update lights the floor only; from the second on each bounce moves closer.
        if (update >= 2)
        {
            EXPECT_LE(error, previousError) << update;
        }
        previousError = error;
    }
    EXPECT_LT(previousError, 1e-3f);
    // The ceiling's irradiance is the floor's light through the form factor; the floor's its direct light plus
    // the ceiling's.
    EXPECT_NEAR(outputs.irradiance[3], 0.6f * float(expected[0](0)), 1e-3f);
    EXPECT_NEAR(outputs.irradiance[0], 1.0f + 0.6f * float(expected[0](1)), 1e-3f);
}

TEST_F(UpdateManagerTest, CountersLimitTheUpdatesOfEachSystem)
{
    Create(false);
    TestSystem system(Guid(3, 4), {FloorPoint(0.0f), FloorPoint(1.0f)}, {{0, 1, 0.1f}, {1, 0, 0.1f}});
    Add(system);
    EXPECT_FALSE(m_Manager->HasPositiveSystemUpdateCounter());
    m_Manager->SetSystemUpdateCounters(2);
    EXPECT_TRUE(m_Manager->HasPositiveSystemUpdateCounter());
    auto& updater = static_cast<RowTexture*>(m_Textures[0].get())->updater;
    int updates = 0;
    while (m_Manager->HasPositiveSystemUpdateCounter() && updates < 10)
    {
        m_Manager->Update();
        ++updates;
    }
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(updater.writes, 2);
    // A counter of 0 stops the system: further updates write nothing.
    m_Manager->Update();
    EXPECT_EQ(updater.writes, 2);
    // -1 is unlimited and not positive.
    m_Manager->SetAllUpdateCounters(-1);
    EXPECT_FALSE(m_Manager->HasPositiveSystemUpdateCounter());
    m_Manager->Update();
    EXPECT_EQ(updater.writes, 3);
}

// A thread group of the test's own: every record runs on a thread of its own, and Run waits for them all.
class TestThreadGroup final : public Enlighten::IThreadGroup
{
public:
    explicit TestThreadGroup(int32_t count) : m_Count(count) {}
    void Release() override { released = true; }
    void CreateThreads() override { ++created; }
    void StopThreads() override { ++stopped; }
    int32_t GetThreadCount() const override { return m_Count; }
    void Run(Enlighten::TaskRecord* records, const char*) override
    {
        ++runs;
        std::vector<std::thread> threads;
        for (int32_t i = 0; i < m_Count; ++i)
            threads.emplace_back([record = records[i]] { Enlighten::RunTaskLoop(record); });
        for (auto& thread : threads)
            thread.join();
    }
    std::atomic<int> created{0}, stopped{0}, runs{0};
    bool released = false;

private:
    int32_t m_Count;
};

TEST_F(UpdateManagerTest, ThreadedSolveSpreadsSystemsOverTheThreadGroupAndMatchesTheCallersThread)
{
    TestThreadGroup group(3);
    Create(true, &group);
    std::vector<std::unique_ptr<TestSystem>> systems;
    const float travels[3] = {0.0f, -1.0f, 0.0f};
    const float colour[3] = {1.0f, 1.0f, 1.0f};
    for (uint64_t i = 0; i < 5; ++i)
    {
        systems.emplace_back(std::make_unique<TestSystem>(Guid(10, i), std::vector<Enlighten::SamplePoint>{FloorPoint(0.0f)},
                                                          std::vector<Enlighten::VisibilityPair>{}));
        Add(*systems.back());
    }
    SendDirectionalLight(Guid(8, 8), travels, colour);
    m_Manager->Update();
    m_Manager->FlushAndWait();
    EXPECT_GE(group.runs.load(), 1);
    EXPECT_EQ(group.created.load(), 1);
    for (const auto& system : systems)
    {
        float rgb[4];
        UnpackRGB9E5(system->output[0][0], rgb);
        EXPECT_NEAR(rgb[0], 1.0f, 0.004f);
    }
    m_Manager->ShutdownWorker();
    EXPECT_EQ(group.stopped.load(), 1);
    m_Manager->Release();
    m_Manager = nullptr;
    EXPECT_TRUE(group.released);
}
// The input lighting copied out for inspection: the lights' light on each point before the bounce, black before
// the first update and for points the light cannot reach; a buffer of another system stays black and is refused
// by the debug queries of this one.
TEST_F(UpdateManagerTest, InputLightingCopiesTheDirectLightOfEachPointAfterItsUpdate)
{
    for (const bool threaded : {false, true})
    {
        SCOPED_TRACE(threaded ? "threaded" : "on the caller's thread");
        TearDown();
        m_Manager = nullptr;
        Create(threaded);
        // A floor point, one facing down and one more floor point.
        TestSystem system(Guid(5, 6),
                          {FloorPoint(0.0f), Enlighten::SamplePoint{{1.0f, 1.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
                           FloorPoint(2.0f)},
                          {{0, 1, 0.2f}, {1, 0, 0.2f}});
        TestSystem other(Guid(5, 7), {FloorPoint(0.0f)}, {});
        Add(system);
        const uint32_t size = Enlighten::CalcInputLightingBufferSize(&system.workspace);
        ASSERT_EQ(size, 32u + 3u * 16u);
        const auto copy = [&](const TestSystem& from, std::vector<float>& colours)
        {
            void* memory = GEO_ALIGNED_MALLOC(Enlighten::CalcInputLightingBufferSize(&from.workspace), 16, "test");
            Enlighten::InputLightingBuffer* buffer = Enlighten::CreateInputLightingBuffer(&from.workspace, memory);
            ASSERT_NE(buffer, nullptr);
            Enlighten::IssueCommand(m_Manager->GetWorker(),
                                    Enlighten::CopyInputLightingBufferCommand({from.workspace.m_SystemId, buffer}));
            m_Manager->FlushAndWait();
            colours.clear();
            for (int32_t i = 0; i < Enlighten::GetNumberOfPointsInInputWorkspace(&from.workspace); ++i)
            {
                Enlighten::InputWorkspaceDebugPoint point;
                Enlighten::InputWorkspaceLitDebugPoint lit;
                ASSERT_TRUE(Enlighten::GetInputWorkspaceDebugPoint(&from.workspace, i, point));
                EXPECT_EQ(point.m_OutputX, i);
                ASSERT_TRUE(Enlighten::GetInputWorkspaceLitDebugPoint(&from.workspace, i, buffer, lit));
                EXPECT_EQ(lit.m_Position[0], point.m_Position[0]);
                colours.insert(colours.end(), lit.m_Colour, lit.m_Colour + 3);
            }
            // Another workspace's buffer is not this one's; indices outside the points have none.
            Enlighten::InputWorkspaceLitDebugPoint lit;
            EXPECT_FALSE(Enlighten::GetInputWorkspaceLitDebugPoint(&(&from == &system ? other : system).workspace, 0,
                                                                   buffer, lit));
            Enlighten::InputWorkspaceDebugPoint point;
            EXPECT_FALSE(Enlighten::GetInputWorkspaceDebugPoint(&from.workspace, -1, point));
            EXPECT_FALSE(Enlighten::GetInputWorkspaceDebugPoint(
                &from.workspace, Enlighten::GetNumberOfPointsInInputWorkspace(&from.workspace), point));
            GEO_ALIGNED_FREE(memory, "test");
        };
        std::vector<float> colours;
        copy(system, colours);
        EXPECT_EQ(colours, std::vector<float>(9, 0.0f)) << "before the first update";

        const float travels[3] = {0.0f, -1.0f, 0.0f};
        const float colour[3] = {0.8f, 0.4f, 0.2f};
        SendDirectionalLight(Guid(7, 7), travels, colour);
        for (int update = 0; update < 3; ++update)
            m_Manager->Update();
        // A worker runs the commands queued before it takes an update request first, so the copy waits for the
        // solves to end.
        m_Manager->FlushAndWait();
        copy(system, colours);
        ASSERT_EQ(colours.size(), 9u);
        for (int c = 0; c < 3; ++c)
        {
            // Straight on the floor points; none on the point facing away.
            EXPECT_FLOAT_EQ(colours[size_t(c)], colour[c]) << c;
            EXPECT_EQ(colours[3 + size_t(c)], 0.0f) << c;
            EXPECT_FLOAT_EQ(colours[6 + size_t(c)], colour[c]) << c;
        }
        // The other system is not in the kit: its buffer stays black.
        copy(other, colours);
        EXPECT_EQ(colours, std::vector<float>(3, 0.0f));
        m_Manager->RemoveSystem(Guid(5, 6), 0);
        m_Manager->FlushAndWait();
    }
    // Damaged workspaces and misaligned memory make no buffer.
    TestSystem system(Guid(5, 8), {FloorPoint(0.0f)}, {});
    system.workspace.m_ProjectedPointData.m_Length -= 1;
    EXPECT_EQ(Enlighten::CalcInputLightingBufferSize(&system.workspace), 0u);
    alignas(16) uint8_t memory[64 + 16];
    EXPECT_EQ(Enlighten::CreateInputLightingBuffer(&system.workspace, memory), nullptr);
    system.workspace.m_ProjectedPointData.m_Length += 1;
    EXPECT_NE(Enlighten::CreateInputLightingBuffer(&system.workspace, memory), nullptr);
    EXPECT_EQ(Enlighten::CreateInputLightingBuffer(&system.workspace, memory + 4), nullptr);
}
} // namespace enlightenupdatetest
} // namespace
