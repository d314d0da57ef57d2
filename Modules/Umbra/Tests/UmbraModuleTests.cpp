// The occlusion module on our kit: tomes that load and those that do not, gate states, view queries split
// into parts and united, and the box, sphere, light and shadow-caster tests against a query's buffer, all on
// the door-room tome (a front cell with a wall, a back cell with a cube, a door gate between them).

#include "Platform/Umbra/UmbraKit.h"
#include "Runtime/Camera/CullingOutput.h"
#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Interfaces/IUmbra.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TomeBuilder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
const char* const kDeprecatedWarning =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

class UmbraModuleTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Umbra = GetIUmbra();
        ASSERT_NE(nullptr, m_Umbra);
        m_Bytes = doorroom::Builder().Build();
        m_Tome = m_Umbra->LoadTome(m_Bytes.data(), m_Bytes.size());
        ASSERT_NE(nullptr, m_Tome);
        m_Gates = static_cast<uint32_t*>(std::malloc(umbra::GateStateSize(*m_Tome)));
        umbra::InitGateStates(*m_Tome, m_Gates, false);
    }
    void TearDown() override
    {
        for (UmbraVisibility* visibility : m_Visibilities)
            m_Umbra->DestroyVisibility(visibility, true, kMemTempJobAlloc);
        std::free(m_Gates);
        m_Umbra->UnloadTome(m_Tome);
        EngineTest::TearDown();
    }
    UmbraVisibility* NewVisibility()
    {
        m_Visibilities.push_back(m_Umbra->CreateVisibility(m_Tome, nullptr, kMemTempJobAlloc));
        return m_Visibilities.back();
    }
    // A camera at `position` looking along +z with a wide frustum; the door's gate as the test set it.
    UmbraViewJobData View(const Vector3f& position, std::vector<UmbraVisibility*>& parts)
    {
        UmbraViewJobData view;
        view.tome = m_Tome;
        view.gateStates = m_Gates;
        view.visibilities = parts.data();
        view.position = position;
        view.planes[0] = Plane(Vector3f(0, 0, 1), -position.z);
        view.planeCount = 1;
        return view;
    }
    std::vector<int32_t> Query(const Vector3f& position, int32_t partCount, bool* failed = nullptr)
    {
        std::vector<UmbraVisibility*> parts;
        for (int32_t i = 0; i < partCount; ++i)
            parts.push_back(NewVisibility());
        const UmbraViewJobData view = View(position, parts);
        bool anyFailed = false;
        for (int32_t i = 0; i < partCount; ++i)
            anyFailed = m_Umbra->QueryView(view, i, partCount) || anyFailed;
        if (failed != nullptr)
            *failed = anyFailed;
        m_Umbra->CombineVisibility(parts[0], m_Tome, parts.data() + 1, partCount - 1);
        m_Last = parts[0];
        return std::vector<int32_t>(parts[0]->objects->indices, parts[0]->objects->indices + parts[0]->objects->size);
    }

    IUmbra* m_Umbra = nullptr;
    std::vector<uint8_t> m_Bytes;
    const umbra::Tome* m_Tome = nullptr;
    uint32_t* m_Gates = nullptr;
    UmbraVisibility* m_Last = nullptr;
    std::vector<UmbraVisibility*> m_Visibilities;
};

TEST_F(UmbraModuleTest, TomesLoadOnlyFromSoundDataAndDeprecatedDataWarns)
{
    EXPECT_EQ(3, m_Umbra->GetStaticObjectCount(m_Tome));
    EXPECT_EQ(m_Bytes.size(), m_Umbra->GetTomeSize(m_Tome));
    EXPECT_EQ(doorroom::kCube, m_Umbra->GetObjectUserIndex(m_Tome, 2));
    EXPECT_EQ(-1, m_Umbra->GetObjectUserIndex(m_Tome, 3));

    struct Case
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool warns;
    };
    std::vector<uint8_t> truncated = m_Bytes;
    truncated.resize(truncated.size() - 4);
    std::vector<uint8_t> badCell = m_Bytes;
    // The first object's cell word names a cell past the two there are.
    const uint32_t cell = 7;
    std::memcpy(badCell.data() + sizeof(umbra::TomeHeader) + 4, &cell, 4);
    std::vector<uint8_t> badLink = doorroom::Builder().Build();
    const uint32_t gate = 9;
    std::memcpy(badLink.data() + badLink.size() - 4, &gate, 4);
    const std::vector<Case> cases = {
        {"deprecated version", doorroom::Builder().Build(umbra::kTomeVersion - 1), true},
        {"truncated", truncated, false},
        {"object in no cell", badCell, false},
        {"link through no gate", badLink, false},
        {"not a tome", std::vector<uint8_t>(64, 0x5A), false},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        EXPECT_EQ(nullptr, m_Umbra->LoadTome(c.bytes.data(), c.bytes.size())) << c.name;
        EXPECT_EQ(c.warns ? 1 : 0, log.Count(kDeprecatedWarning)) << c.name;
    }
    EXPECT_EQ(nullptr, m_Umbra->LoadTome(nullptr, m_Bytes.size()));
    EXPECT_EQ(nullptr, m_Umbra->LoadTome(m_Bytes.data(), 0));
}

TEST_F(UmbraModuleTest, AGateIndexEqualToTheGateCountIsRefused)
{
    LogCapture log;
    m_Umbra->SetGateState(m_Tome, m_Gates, 1, true);
    EXPECT_EQ(1, log.Count("Invalid portal index"));
    EXPECT_EQ(0u, m_Gates[0]);
    m_Umbra->SetGateState(m_Tome, m_Gates, doorroom::kDoorGate, true);
    EXPECT_TRUE(umbra::IsGateOpen(m_Gates, doorroom::kDoorGate));
    EXPECT_EQ(1, log.Count("Invalid portal index"));
}

TEST_F(UmbraModuleTest, TheDoorDecidesWhetherTheBackCellIsSeenWhateverThePartCount)
{
    const Vector3f front(0, 0, -10);
    for (int32_t parts : {1, 3})
    {
        umbra::InitGateStates(*m_Tome, m_Gates, false);
        EXPECT_EQ((std::vector<int32_t>{doorroom::kLeftWall, doorroom::kRightWall}), Query(front, parts)) << parts;
        EXPECT_EQ(1, m_Last->clusters->size);
        // A box in the back cell is hidden, one in the front cell is not.
        IndexList list;
        int32_t indices[2] = {0, 1};
        list.indices = indices;
        list.size = 2;
        const AABB boxes[2] = {AABB(Vector3f(3, 0, 8), Vector3f(0.5f, 0.5f, 0.5f)),
                               AABB(Vector3f(3, 0, -5), Vector3f(0.5f, 0.5f, 0.5f))};
        m_Umbra->CullBounds(boxes, m_Umbra->GetOcclusionBuffer(m_Last), list);
        ASSERT_EQ(1, list.size);
        EXPECT_EQ(1, indices[0]);

        umbra::SetGate(m_Gates, doorroom::kDoorGate, true);
        EXPECT_EQ((std::vector<int32_t>{doorroom::kLeftWall, doorroom::kRightWall, doorroom::kCube}),
                  Query(front, parts))
            << parts;
        EXPECT_EQ(2, m_Last->clusters->size);
    }
    // Behind the camera's plane nothing is listed, though its cell is seen.
    EXPECT_EQ((std::vector<int32_t>{}), Query(Vector3f(0, 0, 10), 1));
}

TEST_F(UmbraModuleTest, ACameraOutsideEveryCellGetsNoAnswer)
{
    bool failed = false;
    Query(Vector3f(0, 50, 0), 2, &failed);
    EXPECT_TRUE(failed);
    Query(Vector3f(0, 0, -10), 2, &failed);
    EXPECT_FALSE(failed);
}

TEST_F(UmbraModuleTest, SpheresLightsAndCastersAreTestedAgainstWhatTheCameraSees)
{
    Query(Vector3f(0, 0, -10), 1);
    const void* buffer = m_Umbra->GetOcclusionBuffer(m_Last);

    // Culling-group spheres: bit 7 set for the seen one, cleared for the hidden one only when asked.
    const Sphere spheres[2] = {Sphere(Vector3f(0, 0, -2), 1), Sphere(Vector3f(0, 0, 10), 1)};
    uint8_t flags[2] = {0x80, 0x80};
    m_Umbra->CullSpheresToFlags(spheres, buffer, 0, 2, flags, 0x80, false);
    EXPECT_EQ(0x80, flags[1]);
    flags[0] = 0;
    m_Umbra->CullSpheresToFlags(spheres, buffer, 0, 2, flags, 0x80, true);
    EXPECT_EQ(0x80, flags[0]);
    EXPECT_EQ(0x00, flags[1]);

    // Lights 0 and 2 are flagged; light 1 (hidden behind the wall) goes; flagged ones come first.
    const Vector3f positions[4] = {{5, 0, 10}, {0, 0, 10}, {0, 0, -5}, {1, 0, -3}};
    const float ranges[4] = {9.0f, 1.0f, 2.0f, 1.0f};
    const uint8_t flagged[4] = {1, 0, 1, 0};
    UmbraLightCullingJob lightJob;
    lightJob.visibility = m_Last;
    lightJob.positions = positions;
    lightJob.ranges = ranges;
    lightJob.flagged = flagged;
    int32_t lights[4] = {3, 1, 2, 0};
    int32_t count = 4;
    m_Umbra->CullLights(lightJob, lights, count);
    ASSERT_EQ(3, count);
    EXPECT_EQ(2, lights[0]);
    EXPECT_EQ(0, lights[1]);
    EXPECT_EQ(3, lights[2]);

    // A sun shining along +x: casters on the sun's side of the seen cell shade it, those past it do not.
    void* culler = m_Umbra->CreateShadowCuller();
    UmbraShadowQuery sun;
    sun.direction = Vector3f(1, 0, 0);
    sun.range = 50.0f;
    m_Umbra->QueryShadowCuller(culler, m_Last, sun, nullptr, 0);
    const AABB casters[3] = {AABB(Vector3f(-30, 0, 0), Vector3f(1, 1, 1)), AABB(Vector3f(30, 0, 0), Vector3f(1, 1, 1)),
                             AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1))};
    const void* cullers[1] = {culler};
    int32_t visible[3] = {};
    UmbraShadowCasterJob casterJob;
    casterJob.shadowCullers = cullers;
    casterJob.bounds = casters;
    casterJob.visible = visible;
    ASSERT_EQ(2, m_Umbra->CullShadowCasters(casterJob, 0, 3));
    EXPECT_EQ(0, visible[0]);
    EXPECT_EQ(2, visible[1]);
    m_Umbra->DestroyShadowCuller(culler);
}
} // namespace
