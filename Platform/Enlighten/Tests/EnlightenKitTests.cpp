// Our GI kit's first half: the allocator hook and the message log, the checked views over its payloads, the
// material workspace and the albedo and emissive buffers, the chunked RGBX texture and the systems' solution spaces.

#include "Platform/Enlighten/EnlightenData.h"
#include "Platform/Enlighten/EnlightenMaterials.h"
#include "Platform/Enlighten/EnlightenPayloads.h"
#include "Platform/Enlighten/EnlightenSystem.h"
#include "Platform/Enlighten/GeoRGBXTexture.h"
#include "Tests/Support/GIKitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <new>
#include <vector>

namespace
{
namespace enlightenkittest
{
// A stream over bytes in memory; its length is known unless asked otherwise.
class MemoryStream : public Geo::IGeoStream
{
public:
    explicit MemoryStream(std::vector<uint8_t> bytes, bool knownLength = true)
        : m_Bytes(std::move(bytes)), m_KnownLength(knownLength)
    {
    }
    // All or nothing: a request that runs past the end copies no bytes, leaves the position where
    // it was and returns 0. With 10 bytes left, four elements of 4 bytes give 0, not two.
    size_t Read(void* destination, size_t elementSize, size_t count) override
    {
        // The product is taken in 64 bits, so two large 32-bit factors from a damaged header
        // cannot wrap to a small size.
        const uint64_t n = uint64_t(elementSize) * count;
        if (n == 0)
            return 0;
        // The position is compared first because the subtraction is unsigned: after a seek past
        // the end it would wrap to a huge remainder and let the copy run.
        if (m_Position > m_Bytes.size() || n > m_Bytes.size() - m_Position)
        {
            // Nothing sets this back to true, so one short read marks the stream bad for the rest
            // of its life, even after a seek.
            m_Ok = false;
            return 0;
        }
        std::memcpy(destination, m_Bytes.data() + m_Position, size_t(n));
        m_Position += n;
        return count;
    }
    uint64_t GetPosition() const override { return m_Position; }
    // Any position is accepted, even one past the end; the failure then shows at the next
    // non-empty Read.
    bool SetPosition(uint64_t position) override
    {
        m_Position = position;
        return true;
    }
    bool IsUnbufferedRead() const override { return false; }
    bool IsOk() const override { return m_Ok; }
    size_t Write(const void*, size_t, size_t) override { return 0; }
    // -1 stands for an unknown length, in which case a reader learns of a missing tail when a Read
    // fails.
    int64_t GetLength() const override { return m_KnownLength ? int64_t(m_Bytes.size()) : -1; }

private:
    std::vector<uint8_t> m_Bytes;
    bool m_KnownLength;
    uint64_t m_Position = 0;
    bool m_Ok = true;
};

// Builds a binary image field by field in the machine's own byte order. Put copies the object's
// raw bytes, padding included, so it suits plain structs and numbers; it returns the builder so
// that calls can be chained.
struct Bytes
{
    std::vector<uint8_t> data;
    template <class T> Bytes& Put(const T& value)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*>(&value);
        data.insert(data.end(), bytes, bytes + sizeof(T));
        return *this;
    }
};

// A payload kept 16-byte aligned, as the kit's blocks are.
struct Payload
{
    // Storage in 64-bit words rather than bytes gives the records the alignment their wider fields
    // need. The true byte count is kept apart in size, since the words round up: 12 bytes take two
    // words but size stays 12.
    std::vector<uint64_t> words;
    size_t size = 0;

    explicit Payload(const std::vector<uint8_t>& bytes) : words((bytes.size() + 7) / 8), size(bytes.size())
    {
        if (!bytes.empty())
            std::memcpy(words.data(), bytes.data(), bytes.size());
    }
    // The block points into words and owns nothing, so the payload has to outlive it and must not
    // be reassigned while the block is in use.
    Enlighten::DataBlock Block(uint16_t type)
    {
        Enlighten::DataBlock block;
        block.m_DataStart = words.data();
        block.m_Length = int32_t(size);
        block.m_Type = type;
        return block;
    }
};

// The count goes into the header as given and is not checked against the records, which lets a
// test write a header that lies about what follows it.
template <class T> std::vector<uint8_t> Counted(const std::vector<T>& records, uint32_t count)
{
    Bytes bytes;
    bytes.Put(Enlighten::PayloadHeader{count, 0});
    for (const T& record : records)
        bytes.Put(record);
    return bytes.data;
}

// Every test has to give back its kit memory before this TearDown runs, because a block still
// live, or a free of a block the allocator did not hand out, fails the test.
class EnlightenKitTest : public testing::Test
{
protected:
    void TearDown() override
    {
        EXPECT_EQ(m_Allocator.LiveBlocks(), 0u);
        EXPECT_EQ(m_Allocator.ForeignFrees(), 0u);
    }

    // No call in the fixture installs this; the first test expects it to be the kit's current
    // allocator already.
    GIKitAllocator m_Allocator;
};

TEST_F(EnlightenKitTest, EveryRequestReachesTheInstalledAllocatorWithItsLocationAndText)
{
    EXPECT_EQ(Geo::GeoGetMemoryAllocator(), &m_Allocator);
    // The expected line number is worked out on the next line as one less than its own, so these
    // two lines must stay adjacent, with nothing put between them.
    void* block = GEO_ALIGNED_MALLOC(100, 64, "kit block 64");
    const int line = __LINE__ - 1;
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    const std::vector<GIKitAllocator::Request> requests = m_Allocator.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].size, 100u);
    EXPECT_EQ(requests[0].alignment, 64u);
    EXPECT_EQ(requests[0].line, line);
    EXPECT_NE(requests[0].file.find("EnlightenKitTests.cpp"), std::string::npos);
    EXPECT_EQ(requests[0].text, "kit block 64");
    // The allocator logs the text given to the free, not the one given at allocation, which is why
    // the two differ here. The null free that follows must leave no entry in the log.
    GEO_ALIGNED_FREE(block, "kit block");
    GEO_ALIGNED_FREE(nullptr, "nothing");
    EXPECT_EQ(m_Allocator.Frees(), std::vector<std::string>{"kit block"});

    // The kit's own heap allocator serves every alignment, and a zero-byte request still gets a block.
    Geo::AnsiAllocator heap;
    for (size_t alignment : {1, 2, 4, 8, 16, 32, 128, 4096})
    {
        // The round with alignment 1 doubles as the zero-byte case; the others ask for 24 bytes,
        // which is less than the larger alignments, so alignment cannot come from the size alone.
        void* p = heap.Allocate(alignment == 1 ? 0 : 24, alignment, nullptr, 0, nullptr);
        ASSERT_NE(p, nullptr) << alignment;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignment, 0u) << alignment;
        heap.Free(p, nullptr, 0, nullptr);
    }
    // Pins the size, so a data member that makes the allocator larger fails here.
    EXPECT_EQ(sizeof(Geo::AnsiAllocator), 8u);
}

TEST_F(EnlightenKitTest, MessagesReachTheHandlersWhoseMaskHoldsTheirType)
{
    // One static function serves both receivers, with the user pointer telling them apart. The
    // type is written before the text, so a single comparison checks both.
    struct Received
    {
        std::vector<std::string> messages;
        static void On(uint32_t type, const char* message, void* user)
        {
            static_cast<Received*>(user)->messages.push_back(std::to_string(type) + " " + message);
        }
    } errors, everything;
    ASSERT_TRUE(Geo::GeoAttachMessageHandler(&Received::On, Geo::eGeoMessageTypeError, &errors));
    ASSERT_TRUE(Geo::GeoAttachMessageHandler(&Received::On, Geo::eGeoMessageTypeAll, &everything));
    // A handler is known by its function together with its user pointer: the same function was
    // accepted just above with another user, but this exact pair is already attached. A null
    // function is refused too.
    EXPECT_FALSE(Geo::GeoAttachMessageHandler(&Received::On, Geo::eGeoMessageTypeError, &errors));
    EXPECT_FALSE(Geo::GeoAttachMessageHandler(nullptr, Geo::eGeoMessageTypeError, &errors));
    Geo::GeoPrintf(Geo::eGeoMessageTypeError, "%s failed : %s", "ReadThing", "corrupt data");
    Geo::GeoPrintf(Geo::eGeoMessageTypeInfo, "solved %d", 3);
    // Detaching names the same pair, so the other receiver stays attached and still hears "after".
    Geo::GeoDetachMessageHandler(&Received::On, &everything);
    Geo::GeoPrintf(Geo::eGeoMessageTypeError, "after");
    // The last handler has to go here, or the check of standard error below would still have a
    // listener.
    Geo::GeoDetachMessageHandler(&Received::On, &errors);
    // The error type prints as 16 and the info type as 2. The error receiver lacks the info
    // message because of its mask, the other lacks "after" because it was detached by then.
    EXPECT_EQ(errors.messages, (std::vector<std::string>{"16 ReadThing failed : corrupt data", "16 after"}));
    EXPECT_EQ(everything.messages, (std::vector<std::string>{"16 ReadThing failed : corrupt data", "2 solved 3"}));

    // With nobody listening, errors go to standard error.
    testing::internal::CaptureStderr();
    Geo::GeoPrintf(Geo::eGeoMessageTypeError, "unheard %d", 1);
    Geo::GeoPrintf(Geo::eGeoMessageTypeDebug, "not shown");
    // The newline is added by the printing, as the message has none, and the debug message leaves
    // no trace.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "unheard 1\n");
}

TEST_F(EnlightenKitTest, TextureSizesAreTheOutputSizeHalvedByTheReduction)
{
    Enlighten::RadSystemCore core;
    core.m_MetaData.m_OutputWidth = 64;
    core.m_MetaData.m_OutputHeight = 33;
    // Each halving rounds down: 33 gives 16 at reduction 1 and 4 at reduction 3. At 7 both sides
    // reach 0, which still counts as an answer, while -1 and 31 are refused.
    const struct
    {
        int32_t reduction;
        bool answered;
        int32_t width;
        int32_t height;
    } cases[] = {{0, true, 64, 33}, {1, true, 32, 16}, {3, true, 8, 4},
                 {7, true, 0, 0},   {-1, false, 5, 5}, {31, false, 5, 5}};
    for (const auto& test : cases)
    {
        // The 5 is a marker: a refused reduction must leave both outputs as the caller set them.
        int32_t width = 5, height = 5;
        EXPECT_EQ(Enlighten::GetTextureSize(&core, test.reduction, width, height), test.answered) << test.reduction;
        EXPECT_EQ(width, test.width) << test.reduction;
        EXPECT_EQ(height, test.height) << test.reduction;
    }
    int32_t width = 0, height = 0;
    EXPECT_FALSE(Enlighten::GetTextureSize(nullptr, 1, width, height));
}

// A sound input workspace of three points, with a change applied to its two payloads.
struct WorkspaceCase
{
    const char* name;
    // The change runs before the payloads are built, so it can alter the records, the counts in
    // the headers and the block type independently of each other.
    std::function<void(std::vector<Enlighten::SamplePoint>&, std::vector<Enlighten::ProjectedPoint>&,
                       uint32_t& pointCount, uint32_t& texelCount, uint16_t& pointType)>
        change;
    // The expected answer, with -1 for a workspace that is refused.
    int32_t points;
};

TEST_F(EnlightenKitTest, InputWorkspacesAnswerTheirPointsOnlyWhenBothPayloadsAgree)
{
    // Each case breaks one rule and keeps the others. Popping a point and setting its count to 2
    // leaves that payload consistent in itself, so just the comparison with the three texels can
    // refuse it. Likewise 0x80000001 is put in both headers so that they agree; read as a signed
    // 32-bit number it would be negative.
    const WorkspaceCase cases[] = {
        {"sound", [](auto&, auto&, uint32_t&, uint32_t&, uint16_t&) {}, 3},
        {"a count above the records", [](auto&, auto&, uint32_t& n, uint32_t&, uint16_t&) { n = 4; }, -1},
        {"counts that disagree", [](auto& p, auto&, uint32_t& n, uint32_t&, uint16_t&) { p.pop_back(), n = 2; }, -1},
        {"the wrong block type", [](auto&, auto&, uint32_t&, uint32_t&, uint16_t& type) { type = 2; }, -1},
        {"a position that is not finite",
         [](auto& p, auto&, uint32_t&, uint32_t&, uint16_t&) { p[1].position[2] = NAN; }, -1},
        {"a negative texel", [](auto&, auto& t, uint32_t&, uint32_t&, uint16_t&) { t[2].y = -1; }, -1},
        {"a count past 2^31", [](auto&, auto&, uint32_t& n, uint32_t& m, uint16_t&) { n = m = 0x80000001u; }, -1},
    };
    for (const WorkspaceCase& test : cases)
    {
        std::vector<Enlighten::SamplePoint> points = {
            {{0, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 1, 0}}, {{2, 0, 0}, {0, 1, 0}}};
        std::vector<Enlighten::ProjectedPoint> texels = {{0, 0}, {1, 0}, {2, 1}};
        uint32_t pointCount = 3, texelCount = 3;
        uint16_t pointType = Enlighten::kBlockTypeSamplePoints;
        test.change(points, texels, pointCount, texelCount, pointType);
        // Both payloads live until the end of the round because the workspace's blocks point into
        // them.
        Payload pointPayload(Counted(points, pointCount)), texelPayload(Counted(texels, texelCount));
        Enlighten::InputWorkspace workspace;
        workspace.m_InputWorkspacePrecomp = pointPayload.Block(pointType);
        workspace.m_ProjectedPointData = texelPayload.Block(Enlighten::kBlockTypeProjectedPoints);
        EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(&workspace), test.points) << test.name;
        // Buffers are only sized for sound workspaces.
        EXPECT_EQ(Enlighten::CalcAlbedoBufferSize(&workspace) != 0, test.points >= 0) << test.name;
    }
    EXPECT_EQ(Enlighten::GetNumberOfPointsInInputWorkspace(nullptr), -1);
}

TEST_F(EnlightenKitTest, SystemCoresVisibilityMaterialsAndProbeSetsRefuseIndicesOutsideTheirCounts)
{
    // A 2 x 2 output over three points.
    auto core =
        [](std::vector<int32_t> map, std::vector<float> sky, int32_t points, Payload& mapPayload, Payload& skyPayload)
    {
        // The caller supplies the two payloads because the returned core keeps pointers into them;
        // local ones would be gone by the time the view is taken.
        mapPayload = Payload(Counted(map, uint32_t(map.size())));
        skyPayload = Payload(Counted(sky, uint32_t(sky.size())));
        Enlighten::RadSystemCore result;
        result.m_MetaData.m_OutputWidth = 2;
        result.m_MetaData.m_OutputHeight = 2;
        result.m_MetaData.m_PointCount = points;
        result.m_RadiosityPrecomp = mapPayload.Block(Enlighten::kBlockTypeOutputMap);
        // With no sky values the block keeps its default state, which means there is no sky view,
        // rather than a present block with a count of 0.
        if (!sky.empty())
            result.m_EnvironmentVisibility = skyPayload.Block(Enlighten::kBlockTypeEnvironmentVisibility);
        return result;
    };
    // The map needs 2 x 2 = 4 entries, each -1 for an empty texel or a point from 0 to 2. The sky
    // view, if there is one, needs one value from 0 to 1 for each of the three points.
    const struct
    {
        const char* name;
        std::vector<int32_t> map;
        std::vector<float> sky;
        bool sound;
    } cores[] = {{"sound", {0, -1, 2, 1}, {0.5f, 1.0f, 0.0f}, true},
                 {"without the sky view", {0, -1, 2, 1}, {}, true},
                 {"a point past the count", {0, 3, 2, 1}, {0.5f, 1.0f, 0.0f}, false},
                 {"an index below -1", {0, -2, 2, 1}, {}, false},
                 {"a map of the wrong size", {0, 1, 2}, {}, false},
                 {"a sky view above 1", {0, 1, 2, 1}, {0.5f, 1.5f, 0.0f}, false},
                 {"a sky view per wrong count", {0, 1, 2, 1}, {0.5f}, false}};
    for (const auto& test : cores)
    {
        // Empty at first, these are filled by the call below and must stay in scope for as long as
        // the core is used.
        Payload map({}), sky({});
        const Enlighten::RadSystemCore systemCore = core(test.map, test.sky, 3, map, sky);
        Enlighten::RadSystemView view;
        EXPECT_EQ(Enlighten::GetRadSystemView(&systemCore, view), test.sound) << test.name;
    }

    // The header records the size of the whole blob, itself included: two pairs make 16 + 2 * 12 =
    // 40 bytes. The size change falsifies that field and leaves the real bytes alone.
    auto visibility = [](uint32_t points, std::vector<Enlighten::VisibilityPair> pairs, int32_t sizeChange)
    {
        Bytes bytes;
        const uint32_t size = uint32_t(sizeof(Enlighten::VisibilityHeader) + pairs.size() * 12);
        bytes.Put(Enlighten::VisibilityHeader{Enlighten::kVisibilityMagic, uint32_t(int32_t(size) + sizeChange), points,
                                              uint32_t(pairs.size())});
        for (const auto& pair : pairs)
            bytes.Put(pair);
        return Payload(bytes.data);
    };
    const struct
    {
        const char* name;
        Payload blob;
        // In the last case the blob is 28 bytes long but its header says 32, while every pair in
        // it is within range.
        bool sound;
    } blobs[] = {{"sound", visibility(3, {{0, 1, 0.25f}, {2, 0, 0.5f}}, 0), true},
                 {"no pairs", visibility(0, {}, 0), true},
                 {"a source past the points", visibility(3, {{0, 3, 0.25f}}, 0), false},
                 {"a weight above 1", visibility(3, {{0, 1, 1.5f}}, 0), false},
                 {"a size that is not the file's", visibility(3, {{0, 1, 0.25f}}, 4), false}};
    for (const auto& test : blobs)
    {
        const auto* data = reinterpret_cast<const Enlighten::PrecomputedVisibilityData*>(test.blob.words.data());
        EXPECT_EQ(Enlighten::ValidatePrecomputedVisibilityData(data, test.blob.size), test.sound) << test.name;
    }

    // Three clusters name their materials by index into the two GUIDs, so 0 and 1 are the valid
    // values.
    Payload clusters(Counted(std::vector<uint32_t>{0, 1, 1}, 3));
    Payload guids(Counted(std::vector<Geo::GeoGuid>{{1, 1}, {2, 2}}, 2));
    Enlighten::ClusterAlbedoWorkspaceMaterialData materials;
    materials.m_ClusterMaterials = clusters.Block(Enlighten::kBlockTypeClusterMaterials);
    materials.m_MaterialGuids = guids.Block(Enlighten::kBlockTypeMaterialGuids);
    Enlighten::MaterialDataView materialView;
    EXPECT_TRUE(Enlighten::GetMaterialDataView(&materials, materialView));
    EXPECT_EQ(materialView.materialCount, 2);
    // Index 2 is one past the last of the two materials. The GUID block stays as it was, so the
    // refusal comes from the cluster list.
    Payload badClusters(Counted(std::vector<uint32_t>{0, 2, 1}, 3));
    materials.m_ClusterMaterials = badClusters.Block(Enlighten::kBlockTypeClusterMaterials);
    EXPECT_FALSE(Enlighten::GetMaterialDataView(&materials, materialView));

    // The order is header, then the GUIDs of the systems, here one, then the gather pairs. The
    // system count in the header is fixed at 1 to match that single GUID.
    auto probeSet = [](uint32_t probes, std::vector<Enlighten::ProbeGatherPair> pairs)
    {
        Bytes bytes;
        bytes.Put(Enlighten::ProbeGatherHeader{probes, 1, uint32_t(pairs.size()), 0});
        bytes.Put(Geo::GeoGuid{7, 7});
        for (const auto& pair : pairs)
            bytes.Put(pair);
        return Payload(bytes.data);
    };
    // A pair starts with its probe and its system, so with two probes and one system a probe of 2
    // or a system of 1 is one too far. The last field is the weight: 3 is accepted and 13 refused,
    // 4 pi being about 12.57.
    Payload sound = probeSet(2, {{0, 0, 5, 0.1f}, {1, 0, 0, 3.0f}});
    Payload pastProbes = probeSet(2, {{2, 0, 5, 0.1f}});
    Payload pastSystems = probeSet(2, {{0, 1, 5, 0.1f}});
    Payload wholeSphere = probeSet(2, {{0, 0, 5, 13.0f}});
    // The second case reuses the sound payload but has the core claim three probes, so the two
    // counts disagree although the payload itself is in order.
    const struct
    {
        Payload* payload;
        int32_t probeCount;
        bool sound;
    } probeCases[] = {{&sound, 2, true},
                      {&sound, 3, false},
                      {&pastProbes, 2, false},
                      {&pastSystems, 2, false},
                      {&wholeSphere, 2, false}};
    for (const auto& test : probeCases)
    {
        Enlighten::RadProbeSetCore core;
        core.m_MetaData.m_ProbeCount = test.probeCount;
        core.m_ProbeSetPrecomp = test.payload->Block(Enlighten::kBlockTypeProbeGather);
        Enlighten::ProbeSetView view;
        EXPECT_EQ(Enlighten::GetProbeSetView(&core, view), test.sound);
    }
}

// Two materials over three points; the workspace, buffers and lookup made in kit memory.
class EnlightenMaterialTest : public EnlightenKitTest
{
protected:
    // The order matters: each payload is assigned before a block is taken from it, and the
    // workspace and material data are complete before the kit computes sizes from them and builds
    // its objects in the memory given.
    void SetUp() override
    {
        m_Points =
            Payload(Counted(std::vector<Enlighten::SamplePoint>(3, Enlighten::SamplePoint{{0, 0, 0}, {0, 1, 0}}), 3));
        m_Texels = Payload(Counted(std::vector<Enlighten::ProjectedPoint>{{0, 0}, {3, 1}, {7, 3}}, 3));
        m_Workspace.m_InputWorkspacePrecomp = m_Points.Block(Enlighten::kBlockTypeSamplePoints);
        m_Workspace.m_ProjectedPointData = m_Texels.Block(Enlighten::kBlockTypeProjectedPoints);
        m_Clusters = Payload(Counted(std::vector<uint32_t>{0, 1, 1}, 3));
        // The GUIDs are out of ascending order on purpose of the check: {0x10, 2} is material 1. A
        // lookup answering with a sorted position would give 0 and light the wrong point.
        m_Guids = Payload(Counted(std::vector<Geo::GeoGuid>{{0x20, 1}, {0x10, 2}}, 2));
        m_Materials.m_ClusterMaterials = m_Clusters.Block(Enlighten::kBlockTypeClusterMaterials);
        m_Materials.m_MaterialGuids = m_Guids.Block(Enlighten::kBlockTypeMaterialGuids);

        m_DynamicWorkspace = Enlighten::CreateDynamicMaterialWorkspace(
            &m_Materials, Allocate(Enlighten::CalcDynamicMaterialWorkspaceSize(&m_Materials)));
        m_Albedo = Enlighten::CreateAlbedoBuffer(&m_Workspace, Allocate(Enlighten::CalcAlbedoBufferSize(&m_Workspace)));
        m_Emissive =
            Enlighten::CreateEmissiveBuffer(&m_Workspace, Allocate(Enlighten::CalcEmissiveBufferSize(&m_Workspace)));
        // Scratch memory for finding a material by its GUID; it is passed as it is to each call
        // that needs it, with no create step here.
        m_Lookup = Allocate(Enlighten::CalcMaterialGuidsLookupWorkspaceSize(&m_Materials));
        ASSERT_NE(m_DynamicWorkspace, nullptr);
        ASSERT_NE(m_Albedo, nullptr);
        ASSERT_NE(m_Emissive, nullptr);
    }
    void TearDown() override
    {
        // The blocks go back before the base TearDown, which would otherwise count them as live.
        // The kit's objects were built inside these blocks and get no separate release.
        for (void* block : m_Blocks)
            GEO_ALIGNED_FREE(block, "test block");
        EnlightenKitTest::TearDown();
    }
    // The fixture keeps ownership of the block, so tests must not free it themselves. A size of 0,
    // the kit's answer for unsound input, fails the test here.
    void* Allocate(uint32_t size)
    {
        EXPECT_NE(size, 0u);
        m_Blocks.push_back(GEO_ALIGNED_MALLOC(size, 16, "test block"));
        return m_Blocks.back();
    }

    // Payload has no default constructor, so these start from empty byte lists until SetUp
    // replaces them.
    Payload m_Points{{}}, m_Texels{{}}, m_Clusters{{}}, m_Guids{{}};
    Enlighten::InputWorkspace m_Workspace;
    Enlighten::ClusterAlbedoWorkspaceMaterialData m_Materials;
    Enlighten::DynamicMaterialWorkspace* m_DynamicWorkspace = nullptr;
    Enlighten::AlbedoBuffer* m_Albedo = nullptr;
    Enlighten::EmissiveBuffer* m_Emissive = nullptr;
    void* m_Lookup = nullptr;
    std::vector<void*> m_Blocks;
};

// Takes zero or a positive value in the normal range of a half; the sign is not handled.
uint16_t Half(float value)
{
    // Exact for the small powers of two used here.
    int exponent = 0;
    // frexp gives a mantissa from 0.5 up to 1, so it is doubled to the 1.x form and the exponent
    // lowered by one before the bias of 15. For 2.0 it gives 0.5 and 2: the exponent field is 16,
    // the fraction 0, the result 0x4000.
    const float mantissa = std::frexp(value, &exponent);
    return value == 0.0f ? 0 : uint16_t((exponent - 1 + 15) << 10 | uint16_t((mantissa * 2.0f - 1.0f) * 1024.0f));
}

TEST_F(EnlightenMaterialTest, DynamicEmissionReplacesTheTextureOnlyForTheMaterialMadeDynamic)
{
    // All ones serves as the wildcard for the two narrower match arguments; a specific value such
    // as {1, 1} is refused.
    const Geo::GeoGuid any = Geo::GeoGuid::AllOnes();
    const float red[4] = {4.0f, 0.0f, 0.0f, 1.0f};
    // Unknown instances, narrowed matches and materials not made dynamic are refused.
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(m_DynamicWorkspace, &m_Materials, {0x30, 3}, any, any,
                                                                m_Lookup));
    EXPECT_FALSE(Enlighten::InitialiseMaterialEmissiveAsDynamic(m_DynamicWorkspace, &m_Materials, {0x10, 2}, {1, 1},
                                                                any, m_Lookup));
    EXPECT_FALSE(
        Enlighten::SetMaterialEmissiveColour(m_DynamicWorkspace, &m_Materials, {0x10, 2}, any, any, red, m_Lookup));
    // Being made dynamic has to come before the colour: the same colour call was refused just
    // above and succeeds after this one.
    ASSERT_TRUE(Enlighten::InitialiseMaterialEmissiveAsDynamic(m_DynamicWorkspace, &m_Materials, {0x10, 2}, any, any,
                                                               m_Lookup));
    ASSERT_TRUE(
        Enlighten::SetMaterialEmissiveColour(m_DynamicWorkspace, &m_Materials, {0x10, 2}, any, any, red, m_Lookup));

    // A 4 x 2 half-float texture at reduction 1: point texels (0, 0), (3, 1) and (7, 3) read (0, 0), (1, 0), (3, 1).
    uint16_t texels[2][4][4] = {};
    // The indices are row, column and channel. This texel is read by point 0, whose material stays
    // static. The other one is read by point 2, whose blue of 2 must give way to the red emission.
    texels[0][0][1] = Half(0.5f);
    texels[1][3][2] = Half(2.0f);
    // A row is 4 texels of four 2-byte channels, 32 bytes.
    const Enlighten::InputTexture texture{texels, 4, 2, 4 * 8};
    ASSERT_TRUE(
        Enlighten::InitialiseEmissiveBufferFromTexture(m_DynamicWorkspace, &m_Materials, texture, 1, m_Emissive));
    Enlighten::BufferColours colours;
    ASSERT_TRUE(Enlighten::GetEmissiveColours(m_Emissive, colours));
    // Filling from the texture does not show in the colours yet: they stay black and the count
    // stays 0 until the first update.
    EXPECT_EQ(colours.updateCount, 0u);
    EXPECT_EQ(colours.colours[0][1], 0.0f);
    ASSERT_TRUE(Enlighten::UpdateEmissiveBuffer(m_DynamicWorkspace, &m_Materials, m_Emissive));
    ASSERT_TRUE(Enlighten::GetEmissiveColours(m_Emissive, colours));
    EXPECT_EQ(colours.updateCount, 1u);
    // Point 0 (material 0) keeps the texture's emission; points 1 and 2 (material 1) glow red.
    EXPECT_EQ(colours.colours[0][1], 0.5f);
    for (int point : {1, 2})
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(colours.colours[point][c], red[c]) << point;

    // Albedo is the texture's, whatever the emission.
    uint8_t albedo[2][4][4] = {};
    // This is texel (3, 1), read by point 2, and 255 becomes 1.0. The 51 in texel (1, 0) reaches
    // point 1 as 51 / 255 = 0.2. Both points belong to the dynamic material, so neither may turn
    // red here.
    albedo[1][3][0] = 255;
    albedo[0][1][2] = 51;
    ASSERT_TRUE(Enlighten::InitialiseAlbedoBufferFromTexture(m_DynamicWorkspace, &m_Materials, {albedo, 4, 2, 16}, 1,
                                                             m_Albedo));
    ASSERT_TRUE(Enlighten::UpdateAlbedoBuffer(m_DynamicWorkspace, &m_Materials, m_Albedo));
    ASSERT_TRUE(Enlighten::GetAlbedoColours(m_Albedo, colours));
    EXPECT_FLOAT_EQ(colours.colours[1][2], 0.2f);
    EXPECT_EQ(colours.colours[2][0], 1.0f);
    EXPECT_EQ(colours.colours[0][0], 0.0f);

    // A buffer of one kind is no buffer of the other, and textures too small in their rows are refused.
    EXPECT_FALSE(Enlighten::GetAlbedoColours(reinterpret_cast<Enlighten::AlbedoBuffer*>(m_Emissive), colours));
    // Four texels of 4 bytes need rows of 16 bytes, so 15 is one short. The call after it has
    // sound sizes but no texels.
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(m_DynamicWorkspace, &m_Materials, {albedo, 4, 2, 15}, 1,
                                                              m_Albedo));
    EXPECT_FALSE(Enlighten::InitialiseAlbedoBufferFromTexture(m_DynamicWorkspace, &m_Materials, {nullptr, 4, 2, 16}, 1,
                                                              m_Albedo));
}

TEST_F(EnlightenKitTest, TexturesReadTheirBodyFromTheContainerAndRefuseWhatTheStreamCannotHold)
{
    // Writes the form tag and length, then the texture tag and the chunks, each as tag, size and
    // bytes with no padding. The form length covers what follows it, the texture tag included. The
    // change is unsigned, so uint32_t(-2) wraps round and shortens the length by two.
    auto container = [](std::vector<std::pair<uint32_t, std::vector<uint8_t>>> chunks, uint32_t formLengthChange = 0)
    {
        Bytes body;
        body.Put(Geo::kChunkRgbxTexture);
        for (const auto& chunk : chunks)
        {
            body.Put(chunk.first).Put(uint32_t(chunk.second.size()));
            body.data.insert(body.data.end(), chunk.second.begin(), chunk.second.end());
        }
        Bytes file;
        file.Put(Geo::kChunkForm).Put(uint32_t(body.data.size()) + formLengthChange);
        file.data.insert(file.data.end(), body.data.begin(), body.data.end());
        return file.data;
    };
    // Width, height and two extra values come before the texels. The number of texels is given
    // apart from the dimensions, so a body can promise more than it holds. Each texel carries its
    // own index in the low bits.
    auto bodyChunk = [](int32_t width, int32_t height, size_t texels)
    {
        Bytes bytes;
        bytes.Put(width).Put(height).Put(uint32_t(11)).Put(uint32_t(22));
        for (size_t i = 0; i < texels; ++i)
            bytes.Put(uint32_t(0xFF000000u | uint32_t(i)));
        return std::make_pair(Geo::kChunkBody, bytes.data);
    };
    const std::pair<uint32_t, std::vector<uint8_t>> version = {Geo::kChunkVersion, {1, 0, 0, 0}};
    {
        Geo::GeoRGBXTexture* texture = new Geo::GeoRGBXTexture();
        // The stream hides its length here, so a sound texture must load without it.
        MemoryStream stream(container({version, bodyChunk(3, 2, 6)}), false);
        ASSERT_TRUE(texture->ReadFromStream(stream));
        EXPECT_EQ(texture->GetWidth(), 3);
        EXPECT_EQ(texture->GetHeight(), 2);
        EXPECT_EQ(texture->GetExtraValues()[0], 11u);
        EXPECT_EQ(texture->GetExtraValues()[1], 22u);
        EXPECT_EQ(texture->GetTexels()[5], 0xFF000005u);
        // Reading again replaces the contents.
        MemoryStream empty(container({version}));
        // A container with no body is a valid read that leaves the texture empty, so the earlier
        // texels must be dropped rather than kept.
        ASSERT_TRUE(texture->ReadFromStream(empty));
        EXPECT_EQ(texture->GetTexels(), nullptr);
        // TearDown expects no live blocks, so the texture has to go before the test ends.
        delete texture;
    }
    // For 65536 x 65536 the texel count is 2^32, which is 0 in 32 bits and would match the empty
    // body. The two cases with 100 extra bytes differ in whether the stream tells its length;
    // without it, the shortage has to be found by reading.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
        bool knownLength;
    } refused[] = {
        {"a body of more texels than its chunk", container({bodyChunk(3, 2, 5)}), true},
        {"a body larger than anything", container({bodyChunk(65536, 65536, 0)}), true},
        {"a negative width", container({bodyChunk(-3, 2, 6)}), true},
        {"a container longer than the stream", container({version}, 100), true},
        {"a container longer than a stream of unknown length", container({version}, 100), false},
        {"a chunk longer than its container", container({{Geo::kChunkVersion, {1, 0, 0, 0}}}, uint32_t(-2)), true},
    };
    for (const auto& test : refused)
    {
        // Clears the requests of earlier rounds, so that the count below belongs to this case
        // alone.
        m_Allocator.Forget();
        Geo::GeoRGBXTexture texture;
        MemoryStream stream(test.bytes, test.knownLength);
        EXPECT_FALSE(texture.ReadFromStream(stream)) << test.name;
        EXPECT_EQ(texture.GetTexels(), nullptr) << test.name;
        // A refused body must be turned down before memory for its texels is asked for, not after.
        EXPECT_EQ(m_Allocator.CountRequests("width * height * 4 16"), 0u) << test.name;
    }
}

TEST_F(EnlightenKitTest, SystemsKeepAtMostTheirSolutionSpacesAndCommitTheFirstsNewOutput)
{
    struct Space : Enlighten::BaseSystemSolutionSpace
    {
        bool HasNewOutput() const override { return fresh; }
        // Clears the flag and returns true in one expression, since the assignment yields false.
        bool CommitOutputs() override { return !(fresh = false); }
        bool IsOutputValid(int32_t) const override { return true; }
        bool fresh = false;
    } first, second;
    // The system is built in kit memory because Release hands that memory back to the kit's
    // allocator; the test must not free it as well.
    void* memory = GEO_ALIGNED_MALLOC(sizeof(Enlighten::CpuSystem), alignof(Enlighten::CpuSystem), "AtlasedSystem");
    auto* system = new (memory) Enlighten::CpuSystem({5, 6}, nullptr, nullptr);
    Enlighten::BaseSystemSolutionSpace* spaces[5] = {&first, &second, &first, &second, &first};
    // Five is more than a system takes. This call and the one with a null array must leave the
    // system without any spaces, as the count of 0 confirms.
    EXPECT_FALSE(system->SetSolutionSpaces(spaces, 5));
    EXPECT_FALSE(system->SetSolutionSpaces(nullptr, 1));
    EXPECT_EQ(system->GetSolutionSpaceCount(), 0);
    ASSERT_TRUE(system->SetSolutionSpaces(spaces, 2));
    EXPECT_EQ(system->GetSolutionSpace(1), &second);
    EXPECT_EQ(system->GetSolutionSpace(2), nullptr);
    EXPECT_EQ(system->GetSolutionSpace(-1), nullptr);
    // Neither space has new output yet, so there is nothing to commit and the answer is false.
    EXPECT_FALSE(system->OnOutputWritten());
    // Both are made fresh so that the test can tell them apart: the first is committed and the
    // second keeps its flag.
    first.fresh = second.fresh = true;
    EXPECT_TRUE(system->OnOutputWritten());
    EXPECT_FALSE(first.fresh);
    EXPECT_TRUE(second.fresh);
    // The spaces live on the test's stack and are not the system's to free, so the log holds a
    // single entry, for the system itself.
    system->Release();
    EXPECT_EQ(m_Allocator.Frees(), std::vector<std::string>{"BaseSystem this"});
}
} // namespace enlightenkittest
} // namespace
