// Navigation data assets read from their stored form: tile blobs of the other byte order converted header
// first, blobs of the wrong size reported and left unconverted, older data with its settings record, the
// tile list replaced after a rebuild.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
using namespace navmeshtest;

// Each test builds a stored form in memory, reads it into a fresh NavMeshData and checks the
// fields, the blob bytes and the logged messages. The fixture owns the objects it makes and hands
// out references that stay good until teardown. The byte order tests share one reader, which takes
// the type tree from a sample object and the tile blobs separately, so a test can feed it damaged
// blobs. Two tests skip that reader: one calls the header and data conversions directly, the other
// edits a loaded tile list.
class NavMeshDataTest : public EngineTest
{
protected:
    void TearDown() override
    {
        // The objects go before the base teardown, while the engine set up by the base fixture is
        // still there.
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        EngineTest::TearDown();
    }
    NavMeshData& New()
    {
        NavMeshData* data = CreateObjectFromCode<NavMeshData>();
        m_Objects.push_back(data);
        return *data;
    }

    NavMeshData& ReadOtherOrder(const std::vector<NavMeshTileBlob>& blobs)
    {
        // This object only supplies the field layout and the settings. It holds no tiles, as the
        // blobs are passed to the stream writer on their own.
        NavMeshData& layout = New();
        NavMeshBuildSettings settings;
        settings.tileSize = 60;
        settings.agentTypeID = 3;
        layout.SetNavMeshBuildSettings(settings);
        layout.SetAgentTypeID(3);
        TypeTree tree;
        GenerateTypeTree(layout, tree, 0);
        const std::vector<uint8_t> stream = OtherOrderAssetBytes(layout, blobs);
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        bytes.assign(stream.data(), stream.data() + stream.size());
        NavMeshData& read = New();
        MemoryCacheReader cache(bytes);
        // The count must equal the whole stream, so a field read at the wrong width or left over
        // shows here. EXPECT is used because gtest's ASSERT macros need a void function.
        EXPECT_EQ(bytes.size(), ReadObjectWithTypeTree(read, cache, 0, bytes.size(), tree.Root(), TransferSwapBytes));
        EXPECT_EQ(60, read.GetNavMeshBuildSettings().tileSize);
        EXPECT_EQ(3, read.GetAgentTypeID());
        return read;
    }

    std::vector<Object*> m_Objects;
};

TEST_F(NavMeshDataTest, TilesOfTheOtherByteOrderAreConvertedHeaderFirstAndLoad)
{
    const TestFloor native = BuildTestFloor();
    const TestFloor other = BuildTestFloor(true, true);
    uint32_t firstWord = 0;
    std::memcpy(&firstWord, other.tiles[0].data(), 4);
    // Guards the test itself: if the builder gave blobs in the reader's order, the checks below
    // would pass without any conversion.
    ASSERT_EQ(0x56414e44u, firstWord);
    LogCapture log;
    NavMeshData& data = ReadOtherOrder(other.tiles);
    EXPECT_EQ(0u, log.Entries().size()) << log.Console();
    ASSERT_EQ(4u, data.GetNavMeshTiles().size());
    NavMesh mesh;
    for (size_t i = 0; i < 4; ++i)
    {
        const NavMeshTileBlob& blob = data.GetNavMeshTiles()[i].m_MeshData;
        // Both floors come from the same builder, so a correct conversion gives the native tile
        // byte for byte.
        EXPECT_TRUE(blob == native.tiles[i]) << i;
        EXPECT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1)) << i;
    }
}

TEST_F(NavMeshDataTest, BlobsOfAnotherSizeAreReportedLeftUnconvertedAndRefused)
{
    const TestFloor other = BuildTestFloor(true, true);
    NavMeshTileBlob longer = other.tiles[0];
    longer.push_back(0);
    NavMeshTileBlob shorter = other.tiles[0];
    shorter.pop_back();
    // One byte too many and one too few: the size must match exactly, not merely be large enough.
    for (const NavMeshTileBlob& blob : {longer, shorter})
    {
        LogCapture log;
        NavMeshData& data = ReadOtherOrder({blob});
        EXPECT_EQ(1, log.Count("!NavMeshDataSwapEndian(&data[0], data.size())"));
        EXPECT_EQ(0, log.Count("!NavMeshHeaderSwapEndian"));
        const NavMeshTileBlob& read = data.GetNavMeshTiles()[0].m_MeshData;
        ASSERT_EQ(blob.size(), read.size());
        // The header was turned, the arrays were not.
        EXPECT_EQ(kNavMeshMagic, ReadHeader(read).magic);
        // The header takes 72 bytes, so the comparison starts behind it and runs to the blob's own
        // end, including the extra byte of the longer one.
        EXPECT_EQ(0, std::memcmp(read.data() + 72, blob.data() + 72, blob.size() - 72));
        NavMesh mesh;
        EXPECT_EQ(kNavStatusFailure, mesh.AddTile(read.data(), int32_t(read.size()), 0, 1));
    }
}

TEST_F(NavMeshDataTest, EmptyAndForeignBlobsInTheOtherOrder)
{
    NavMeshTileBlob empty(kMemTempAlloc);
    NavMeshTileBlob foreign(kMemTempAlloc);
    // At 80 bytes it is longer than a header, so it is refused for its content and not for its
    // length.
    foreign.resize_initialized(80, 0x5a);
    LogCapture log;
    NavMeshData& data = ReadOtherOrder({empty, foreign});
    ASSERT_EQ(2u, data.GetNavMeshTiles().size());
    EXPECT_TRUE(data.GetNavMeshTiles()[0].m_MeshData.empty());
    // Two blobs were read but each message comes once: the empty one is passed over silently,
    // while the foreign one fails the header step and is still given to the data step.
    EXPECT_EQ(1, log.Count("!NavMeshHeaderSwapEndian(&data[0])"));
    EXPECT_EQ(1, log.Count("!NavMeshDataSwapEndian(&data[0], data.size())"));
    EXPECT_TRUE(data.GetNavMeshTiles()[1].m_MeshData == foreign);
}

TEST_F(NavMeshDataTest, HeaderConversionNeedsAWholeHeaderOfEitherOrder)
{
    const TestFloor native = BuildTestFloor();
    NavMeshTileBlob blob = native.tiles[0];
    // One byte short of a header. The call must refuse before it writes anything, which the next
    // check confirms.
    EXPECT_FALSE(NavMeshHeaderSwapEndian(blob.data(), 71));
    EXPECT_TRUE(blob == native.tiles[0]);
    EXPECT_TRUE(NavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_EQ(0x56414e44u, ReadHeader(blob).magic);
    // Version 16 is 0x00000010; with its four bytes reversed it reads 0x10000000.
    EXPECT_EQ(0x10000000, ReadHeader(blob).version);
    // The arrays want the header in the reader's order.
    EXPECT_FALSE(NavMeshDataSwapEndian(blob.data(), blob.size()));
    // The header conversion is its own inverse, so a second call brings back the original bytes.
    EXPECT_TRUE(NavMeshHeaderSwapEndian(blob.data(), blob.size()));
    EXPECT_TRUE(blob == native.tiles[0]);
}

// The first stored form: a settings record of four values in place of the build settings.
struct StoredVersionOne
{
    bool withParams = false;
    core::string name;
    dynamic_array<NavMeshTileData> tiles{kMemTempAlloc};
    // In order: agent height, radius, climb and cell size. Each differs from its default, so a
    // value that was dropped or put in the wrong field shows.
    NavMeshParams params = {1.5f, 0.25f, 0.3f, 0.2f};
    int32_t agentTypeID = 5;
    // The order of these calls is the stored layout.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(tiles, "m_NavMeshTiles");
        transfer.Align();
        // Without the flag the record is absent from the layout altogether, not stored as zeros,
        // so the reader has to keep its defaults.
        if (withParams)
            transfer.Transfer(params, "m_NavMeshParams");
        transfer.Transfer(agentTypeID, "m_AgentTypeID");
    }
};

TEST_F(NavMeshDataTest, FirstVersionDataTakesItsSettingsRecordOrKeepsTheDefaults)
{
    for (const bool withParams : {false, true})
    {
        StoredVersionOne stored;
        stored.withParams = withParams;
        NavMeshData& data = New();
        ReadFromStoredLayout(stored, data, "NavMeshData");
        const NavMeshBuildSettings& s = data.GetNavMeshBuildSettings();
        EXPECT_EQ(withParams ? 1.5f : 2.0f, s.agentHeight);
        EXPECT_EQ(withParams ? 0.25f : 0.5f, s.agentRadius);
        EXPECT_EQ(withParams ? 0.3f : 0.4f, s.agentClimb);
        EXPECT_EQ(withParams ? 0.2f : 1.0f / 6.0f, s.cellSize);
        // The old record has no tile size, so the default of 256 stands in both cases.
        EXPECT_EQ(256, s.tileSize);
        EXPECT_EQ(5, data.GetAgentTypeID());
    }
}

TEST_F(NavMeshDataTest, UpdateTilesDropsTheRemovedAndAppendsTheAdded)
{
    NavMeshData& data = New();
    FillTestFloorData(data);
    // Copies, because the update below changes the list they are taken from.
    const NavMeshTileBlob second = data.GetNavMeshTiles()[1].m_MeshData;
    const NavMeshTileBlob fourth = data.GetNavMeshTiles()[3].m_MeshData;
    dynamic_array<NavMeshTileData> added(kMemTempAlloc);
    added.resize_initialized(1);
    added[0].m_MeshData.push_back(7);
    dynamic_array<int32_t> remove(kMemTempAlloc);
    // Indices 9 and -1 lie outside the four tiles and must be ignored.
    for (int32_t index : {0, 2, 9, -1})
        remove.push_back(index);
    dynamic_array<int32_t> indices(kMemTempAlloc);
    // A stale entry that must be gone afterwards, as the output list is replaced and not appended
    // to.
    indices.push_back(99);
    data.UpdateTiles(remove, added, indices);
    // Of tiles 0 to 3, 0 and 2 go; 1 and 3 close up to places 0 and 1 in their old order, and the
    // added tile lands at 2, the one index reported.
    ASSERT_EQ(3u, data.GetNavMeshTiles().size());
    EXPECT_TRUE(data.GetNavMeshTiles()[0].m_MeshData == second);
    EXPECT_TRUE(data.GetNavMeshTiles()[1].m_MeshData == fourth);
    EXPECT_EQ(1u, data.GetNavMeshTiles()[2].m_MeshData.size());
    EXPECT_EQ((std::vector<int32_t>{2}), std::vector<int32_t>(indices.begin(), indices.end()));
    EXPECT_TRUE(added.empty());
}
} // namespace
