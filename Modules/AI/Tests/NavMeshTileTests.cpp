// Tiles in the run-time mesh: blobs checked before anything changes, internal and border links, replaced and
// removed tiles with their salted references, and the box query over surfaces, cells and BV trees.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace navmeshtest;

// Exercises the life of tiles in the run-time mesh: adding, linking, querying, replacing and
// removing them. Tests get blobs from SquareTile, from a builder or from the shared floor, pass
// them to AddTile, and use the reference it returns to check links, salts and box queries. Refusal
// tests start from a valid blob and change bytes at offsets computed from its header. SquareTile
// keeps its polygon one unit inside the tile, so it touches no border and gets no border links.
// The last tests cover changes that wait for reader jobs and a polygon that names itself as
// neighbour.
NavMeshTileBlob SquareTile(int32_t x, int32_t y, bool bvTree = true, float height = 0.0f)
{
    // Cells are 10 units wide: tile (1, 0) spans x from 10 to 20 and its polygon x from 11 to 19.
    const float x0 = 10.0f * float(x), z0 = 10.0f * float(y);
    NavMeshTileBuilder builder(x, y, Vector3f(x0, -1, z0), Vector3f(x0 + 10, 1, z0 + 10));
    builder.SetBVTree(bvTree);
    builder.AddPolygon({Vector3f(x0 + 1, height, z0 + 1), Vector3f(x0 + 1, height, z0 + 9),
                        Vector3f(x0 + 9, height, z0 + 9), Vector3f(x0 + 9, height, z0 + 1)});
    return builder.Build();
}

TEST(NavMeshTileTest, FloorPolygonsLinkInsideTilesAndAcrossBorders)
{
    LoadedFloor f;
    const NavMeshPolyRef a = f.PolyAt(4, 2);    // [0,9] x [0,4] of tile (0,0)
    const NavMeshPolyRef b = f.PolyAt(9.5f, 2); // [9,10] x [0,4]
    const NavMeshPolyRef c = f.PolyAt(4, 7);    // [0,9] x [4,10]
    const NavMeshPolyRef east = f.PolyAt(10.5f, 2);
    const NavMeshPolyRef north = f.PolyAt(4, 13);
    for (NavMeshPolyRef ref : {a, b, c, east, north})
        ASSERT_NE(0u, ref);
    // The next two checks make sure that a and b exercise internal links and that b and east
    // exercise border links.
    EXPECT_EQ(DecodeTileIndex(a), DecodeTileIndex(b));
    EXPECT_NE(DecodeTileIndex(b), DecodeTileIndex(east));

    // Internal links in ascending edge order, with no coverage.
    const std::vector<NavMeshLink> ofA = LinksOf(f.mesh, a);
    // Must stop the test on failure, because both entries are indexed right after.
    ASSERT_EQ(2u, ofA.size());
    EXPECT_LT(ofA[0].edge, ofA[1].edge);
    for (const NavMeshLink& link : ofA)
    {
        EXPECT_EQ(0xff, link.side);
        EXPECT_EQ(0, link.bmin);
        EXPECT_EQ(0, link.bmax);
    }
    EXPECT_TRUE(HasLinkTo(f.mesh, a, b) && HasLinkTo(f.mesh, a, c));

    // Border links both ways, covering the whole shared edge.
    for (const auto& [from, to, side] : {std::tuple{b, east, 0}, std::tuple{east, b, 4}, std::tuple{c, north, 2}})
    {
        bool found = false;
        for (const NavMeshLink& link : LinksOf(f.mesh, from))
            if (link.ref == to)
            {
                found = true;
                EXPECT_EQ(side, link.side);
                EXPECT_EQ(0, link.bmin);
                // Coverage is stored in a byte range, so 0 to 255 means the link spans the full
                // edge.
                EXPECT_EQ(255, link.bmax);
            }
        EXPECT_TRUE(found) << side;
    }
    // The wall leaves the polygon beside it with its floor neighbours only.
    EXPECT_EQ(2u, LinksOf(f.mesh, c).size());
}

// Each case breaks one property of a valid one-polygon blob and names the exact status expected. A
// refusal must leave the mesh as it was: no tile slot, no surface and an untouched output
// reference.
TEST(NavMeshTileTest, BlobsThatDoNotMatchTheirHeaderAreRefusedBeforeAnythingChanges)
{
    const NavMeshTileBlob good = SquareTile(0, 0);
    const NavMeshTileHeader h = ReadHeader(good);
    struct Case
    {
        const char* what;
        std::function<void(NavMeshTileBlob&)> edit;
        NavStatus expected;
    };
    // Wraps a change to the header into an edit of the blob. The change is captured by value, so
    // the returned function stays usable after this call ends.
    auto setHeader = [](std::function<void(NavMeshTileHeader&)> change)
    {
        return [change](NavMeshTileBlob& blob)
        {
            NavMeshTileHeader header = ReadHeader(blob);
            change(header);
            WriteHeader(blob, header);
        };
    };
    auto setU16 = [](size_t offset, uint16_t value)
    { return [offset, value](NavMeshTileBlob& blob) { std::memcpy(blob.data() + offset, &value, 2); }; };
    auto setU8 = [](size_t offset, uint8_t value)
    { return [offset, value](NavMeshTileBlob& blob) { blob[offset] = value; }; };
    auto setI32 = [](size_t offset, int32_t value)
    { return [offset, value](NavMeshTileBlob& blob) { std::memcpy(blob.data() + offset, &value, 4); }; };
    // Offsets within the 32-byte polygon record used below: vertex indices from 0, neighbours from
    // 12, vertex count at 28 and area at 29.
    const size_t poly = PolyOffset(h, 0);
    // Indices are set just past what the blob holds. Neighbours are stored as index + 1, so the
    // value 2 names polygon 1 in a tile that only has polygon 0. In the wrapping case, 0x08000000
    // extra polygons of 32 bytes add exactly 2^32 bytes, which vanishes in 32-bit arithmetic; the
    // size check has to be done in a wider type.
    const Case cases[] = {
        {"one byte more", [](NavMeshTileBlob& blob) { blob.push_back(0); }, kNavStatusFailure},
        {"one byte less", [](NavMeshTileBlob& blob) { blob.pop_back(); }, kNavStatusFailure},
        {"magic", setHeader([](NavMeshTileHeader& x) { x.magic = 0x56414e44; }),
         kNavStatusFailure | kNavStatusBadMagic},
        {"version", setHeader([](NavMeshTileHeader& x) { x.version = 15; }), kNavStatusFailure | kNavStatusBadVersion},
        {"negative count", setHeader([](NavMeshTileHeader& x) { x.detailVertCount = -1; }),
         kNavStatusFailure | kNavStatusBadArgument},
        // Counts whose sizes add up to the blob's in 32 bits, and only there.
        {"wrapping counts", setHeader([](NavMeshTileHeader& x) { x.polyCount += 0x08000000; }), kNavStatusFailure},
        {"vertex index", setU16(poly + 2, uint16_t(h.vertCount)), kNavStatusFailure | kNavStatusBadArgument},
        {"vertex count", setU8(poly + 28, 7), kNavStatusFailure | kNavStatusBadArgument},
        {"neighbour", setU16(poly + 12, 2), kNavStatusFailure | kNavStatusBadArgument},
        {"border side", setU16(poly + 12, 0x8001), kNavStatusFailure | kNavStatusBadArgument},
        {"area", setU8(poly + 29, 32), kNavStatusFailure | kNavStatusBadArgument},
        {"detail range", setI32(DetailMeshOffset(h, 0) + 4, 1), kNavStatusFailure | kNavStatusBadArgument},
        {"detail corner", setU16(DetailTriOffset(h, 0) + 4, 4), kNavStatusFailure | kNavStatusBadArgument},
        {"BV leaf", setI32(BVNodeOffset(h, 0) + 12, 1), kNavStatusFailure | kNavStatusBadArgument},
    };
    for (const Case& c : cases)
    {
        // A fresh copy and a fresh mesh per case keep one edit from affecting the next.
        NavMeshTileBlob blob = good;
        c.edit(blob);
        NavMesh mesh;
        // An arbitrary non-zero marker: it must still be 7 after the refusal.
        NavMeshPolyRef ref = 7;
        EXPECT_EQ(c.expected, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 3, &ref)) << c.what;
        EXPECT_EQ(7u, ref) << c.what;
        EXPECT_EQ(0u, mesh.GetTileCapacity()) << c.what;
        EXPECT_EQ(nullptr, mesh.GetSurface(3)) << c.what;
    }

    // A detail mesh count other than the polygon count, with the size made to match.
    NavMeshTileBlob blob = good;
    NavMeshTileHeader more = h;
    more.detailMeshCount = 2;
    const uint8_t zeros[12] = {};
    std::vector<uint8_t> bytes(blob.begin(), blob.end());
    // Puts one zeroed 12-byte record behind the only detail mesh. The offset comes from the old
    // header h, since the bytes are still laid out by it; the new count is written afterwards. The
    // total size then agrees with the header, leaving the count mismatch as the reason for
    // refusal.
    bytes.insert(bytes.begin() + long(DetailMeshOffset(h, 1)), zeros, zeros + 12);
    blob.assign(bytes.data(), bytes.data() + bytes.size());
    WriteHeader(blob, more);
    NavMesh mesh;
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 3));
    // The same mesh then accepts the valid blob, so the refusal left nothing behind that blocks
    // the surface or the cell.
    EXPECT_EQ(kNavStatusSuccess, mesh.AddTile(good.data(), int32_t(good.size()), 0, 3));
}

// Two tiles can share a cell: both references stay valid, but the box query reports the newer tile
// only. The surface is created for one tile, yet both adds must succeed.
TEST(NavMeshTileTest, ATileAtAnOccupiedCellTakesTheCellWhileTheOlderOneStillAnswers)
{
    const NavMeshTileBlob low = SquareTile(0, 0, true, 0.0f);
    const NavMeshTileBlob high = SquareTile(0, 0, true, 0.5f);
    NavMesh mesh;
    const int32_t surface = mesh.CreateSurface(1, NavMeshBuildSettings(), Vector3f(0, 0, 0), Quaternionf::identity());
    NavMeshPolyRef first = 0, second = 0;
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(low.data(), int32_t(low.size()), 0, surface, &first));
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(high.data(), int32_t(high.size()), 0, surface, &second));
    EXPECT_NE(first, second);
    EXPECT_TRUE(mesh.IsValidPolyRef(first | 0));
    EXPECT_TRUE(mesh.IsValidPolyRef(second | 0));
    // The box query finds the newer tile only.
    CollectPolygons found;
    // The box spans y from -1 to 1 and so contains both heights, 0 and 0.5. The older tile is
    // absent because it lost the cell, not because the box misses it.
    mesh.QueryPolygons(-1, Vector3f(5, 0, 5), Vector3f(1, 1, 1), &found);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{second}), found.refs_);
    // Removing the older tile leaves the newer one in its cell.
    ASSERT_EQ(kNavStatusSuccess, mesh.RemoveTile(first, surface));
    CollectPolygons after;
    mesh.QueryPolygons(-1, Vector3f(5, 0, 5), Vector3f(1, 1, 1), &after);
    EXPECT_EQ((std::vector<NavMeshPolyRef>{second}), after.refs_);
}

TEST(NavMeshTileTest, RemovedTilesFailTheirReferencesAndReusedSlotsCarryTheNextSalt)
{
    LoadedFloor f;
    const NavMeshPolyRef b = f.PolyAt(9.5f, 2);
    const NavMeshPolyRef east = f.PolyAt(10.5f, 2);
    const NavMeshPolyRef eastTile = f.tiles[2];
    // Confirms that the third tile handle really is the tile east of the origin before it is
    // removed.
    ASSERT_EQ(DecodeTileIndex(eastTile), DecodeTileIndex(east));
    const uint8_t* data = nullptr;
    int32_t size = 0;
    ASSERT_EQ(kNavStatusSuccess, f.mesh.RemoveTile(eastTile, f.surface, &data, &size));
    // Removal hands back the very pointer that was added, so the mesh works on the caller's memory
    // rather than on a copy.
    EXPECT_EQ(f.floor.tiles[2].data(), data);
    EXPECT_EQ(int32_t(f.floor.tiles[2].size()), size);
    EXPECT_FALSE(f.mesh.IsValidPolyRef(east));
    EXPECT_EQ(nullptr, f.mesh.GetTileByRef(eastTile));
    // The salt moved on with the removal, so a second removal through the same reference is
    // refused.
    EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, f.mesh.RemoveTile(eastTile, f.surface));
    // The neighbour lost its border link.
    EXPECT_FALSE(HasLinkTo(f.mesh, b, east));
    EXPECT_EQ(0u, f.PolyAt(10.5f, 2));

    NavMeshPolyRef again = 0;
    ASSERT_EQ(kNavStatusSuccess,
              f.mesh.AddTile(f.floor.tiles[2].data(), int32_t(f.floor.tiles[2].size()), 0, f.surface, &again));
    EXPECT_EQ(DecodeTileIndex(eastTile), DecodeTileIndex(again));
    // The slot is reused with its salt raised by one. That keeps the old reference invalid even
    // though it names the same slot and polygon.
    EXPECT_EQ(DecodeSalt(eastTile) + 1, DecodeSalt(again));
    EXPECT_FALSE(f.mesh.IsValidPolyRef(east));
    // The neighbour's own reference survived the whole exchange, but the east polygon has to be
    // looked up again to get its new one.
    EXPECT_TRUE(HasLinkTo(f.mesh, b, f.PolyAt(10.5f, 2)));
}

// One step past these cells does not fit in int32_t. If the coordinates wrapped, going +1 in x and
// -1 in y from the first cell would land on the second, so two far corners of the grid could be
// taken for neighbours.
TEST(NavMeshTileTest, TilesAtTheEdgesOfTheGridHaveNoNeighbourPastIt)
{
    NavMesh mesh;
    for (const auto& [x, y] : {std::pair{INT32_MAX, INT32_MIN}, std::pair{INT32_MIN, INT32_MAX}})
    {
        // Every edge on a border.
        NavMeshTileBuilder builder(x, y, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
        builder.AddPolygon({Vector3f(0, 0, 0), Vector3f(0, 0, 10), Vector3f(10, 0, 10), Vector3f(10, 0, 0)});
        const NavMeshTileBlob blob = builder.Build();
        NavMeshPolyRef ref = 0;
        ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref));
        // The tile reference doubles as the reference of its polygon 0, whose four edges all lie
        // on tile borders.
        EXPECT_EQ(nullptr, mesh.GetFirstLink(ref));
    }
}

// Adding and removing one tile reuses slot 0 each round, so the salts run 1, 2, ... 65535. The add
// after that must give 1, because 0 is skipped.
TEST(NavMeshTileTest, SaltsWrapFrom65535ToOne)
{
    const NavMeshTileBlob blob = SquareTile(0, 0);
    NavMesh mesh;
    NavMeshPolyRef ref = 0;
    for (int i = 0; i < 65535; ++i)
    {
        // Assertions end the loop at the first wrong round instead of reporting up to 65535
        // failures.
        ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref));
        ASSERT_EQ(uint32_t(i + 1), DecodeSalt(ref));
        ASSERT_EQ(kNavStatusSuccess, mesh.RemoveTile(ref, 1));
    }
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &ref));
    EXPECT_EQ(1u, DecodeSalt(ref));
    EXPECT_EQ(0u, DecodeTileIndex(ref));
}

TEST(NavMeshTileTest, QueriesVisitSurfacesOfTheirAgentTypeOrAllWithMinusOne)
{
    NavMesh mesh;
    NavMeshBuildSettings walker, flyer;
    flyer.agentTypeID = 7;
    const int32_t first = mesh.CreateSurface(1, walker, Vector3f(0, 0, 0), Quaternionf::identity());
    const int32_t second = mesh.CreateSurface(1, flyer, Vector3f(0, 0, 0), Quaternionf::identity());
    EXPECT_LT(first, second);
    const NavMeshTileBlob blob = SquareTile(0, 0);
    NavMeshPolyRef a = 0, b = 0;
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, first, &a));
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, second, &b));
    // Results are compared unsorted, so the query for all types must also visit the surfaces in
    // ascending order of id. Type 0 is what the default settings carry, and 3 belongs to no
    // surface.
    const struct
    {
        int32_t agentType;
        std::vector<NavMeshPolyRef> expected;
    } cases[] = {{-1, {a, b}}, {0, {a}}, {7, {b}}, {3, {}}};
    for (const auto& c : cases)
    {
        CollectPolygons found;
        mesh.QueryPolygons(c.agentType, Vector3f(5, 0, 5), Vector3f(1, 1, 1), &found);
        EXPECT_EQ(c.expected, found.refs_) << c.agentType;
    }
    // The surface still holds its tile when it is removed; a second removal of the same id reports
    // false.
    EXPECT_TRUE(mesh.RemoveSurface(first));
    EXPECT_FALSE(mesh.RemoveSurface(first));
}

TEST(NavMeshTileTest, TheBoxQueryFindsTheSamePolygonsWithAndWithoutBVTree)
{
    LoadedFloor withTree(true);
    LoadedFloor without(false);
    const struct
    {
        Vector3f center, extents;
        // The first box covers the whole 20 by 20 floor. The two boxes at z = 2 touch polygons on
        // both sides of a shared edge, at x = 9 inside a tile and at x = 10 across a tile border,
        // so the latter must search both cells. The empty ones lie inside the wall, above the
        // floor and beyond the grid.
        size_t count;
    } boxes[] = {
        {Vector3f(10, 0, 10), Vector3f(10, 1, 10), 12},    {Vector3f(4, 0, 2), Vector3f(0.5f, 1, 0.5f), 1},
        {Vector3f(9, 0, 2), Vector3f(0.1f, 1, 0.1f), 2},   {Vector3f(10, 0, 2), Vector3f(0.01f, 1, 0.01f), 2},
        {Vector3f(10, 0, 10), Vector3f(0.5f, 1, 0.5f), 0}, {Vector3f(4, 5, 4), Vector3f(1, 1, 1), 0},
        {Vector3f(25, 0, 4), Vector3f(1, 1, 1), 0},
    };
    for (const auto& box : boxes)
    {
        CollectPolygons a, b;
        withTree.mesh.QueryPolygons(-1, box.center, box.extents, &a);
        without.mesh.QueryPolygons(-1, box.center, box.extents, &b);
        // The tree and the plain scan may report in different orders, so only the sets count.
        // References are comparable between the two meshes because both were filled with the same
        // tiles in the same order.
        std::sort(a.refs_.begin(), a.refs_.end());
        std::sort(b.refs_.begin(), b.refs_.end());
        EXPECT_EQ(box.count, a.refs_.size()) << box.center.x << " " << box.center.z;
        EXPECT_EQ(a.refs_, b.refs_) << box.center.x << " " << box.center.z;
    }
}

// Forty unit squares in rows of eight are handed over as a batch of 32 and a batch of 8. The tree
// walk ignores the last stored node, so the builder ends the list with a copy of the last leaf;
// the second half removes that copy to show what it is there for.
TEST(NavMeshTileTest, TheBoxQuerySkipsTheLastStoredBVNodeAndBatchesByThirtyTwo)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    for (int i = 0; i < 40; ++i)
    {
        const float x = float(i % 8), z = float(i / 8);
        builder.AddPolygon(
            {Vector3f(x, 0, z), Vector3f(x, 0, z + 1), Vector3f(x + 1, 0, z + 1), Vector3f(x + 1, 0, z)});
    }
    NavMeshTileBlob blob = builder.Build();
    NavMesh mesh;
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1));
    CollectPolygons all;
    mesh.QueryPolygons(-1, Vector3f(5, 0, 5), Vector3f(5, 1, 5), &all);
    EXPECT_EQ(40u, all.refs_.size());
    EXPECT_EQ(2, all.batches);
    EXPECT_EQ(32, all.maxBatch);

    // Without the trailing copy, the polygon of the last leaf is never reported.
    const NavMeshTileHeader h = ReadHeader(blob);
    int32_t lastLeaf = 0;
    // The leaf's polygon index sits 12 bytes into the 16-byte node. A value of zero or more marks
    // a leaf, which the assertion below relies on.
    std::memcpy(&lastLeaf, blob.data() + BVNodeOffset(h, h.bvNodeCount - 1) + 12, 4);
    ASSERT_GE(lastLeaf, 0);
    NavMeshTileHeader cut = h;
    cut.bvNodeCount -= 1;
    NavMeshTileBlob shorter = blob;
    // The nodes are the last section of the blob, so cutting 16 bytes removes exactly one. The
    // header count must drop with it, or AddTile would refuse the size.
    shorter.resize_uninitialized(blob.size() - 16);
    WriteHeader(shorter, cut);
    NavMesh other;
    ASSERT_EQ(kNavStatusSuccess, other.AddTile(shorter.data(), int32_t(shorter.size()), 0, 1));
    CollectPolygons most;
    other.QueryPolygons(-1, Vector3f(5, 0, 5), Vector3f(5, 1, 5), &most);
    EXPECT_EQ(39u, most.refs_.size());
    for (NavMeshPolyRef ref : most.refs_)
        EXPECT_NE(uint32_t(lastLeaf), DecodePolyIndex(ref));
}
} // namespace

namespace
{
// Stands in for a job that reads the mesh: it runs until release is set, then sets finished. The
// flags are atomic because the test thread and the worker touch them at the same time, and the
// object must outlive its job.
struct ReaderJob
{
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    static void Run(void* data)
    {
        ReaderJob& job = *static_cast<ReaderJob*>(data);
        // Yields while waiting, so the spinning worker does not hold a core the test thread may
        // need.
        while (!job.release.load())
            std::this_thread::yield();
        job.finished.store(true);
    }
};

TEST(NavMeshTileTest, ChangesWaitForReaderJobsAndFinishedReadersArePurged)
{
    GlobalJobQueueScope jobs(1);
    const NavMeshTileBlob blob = SquareTile(0, 0);
    NavMesh mesh;
    ReaderJob done;
    // Released before it is scheduled and then waited for, so this job has ended by the time its
    // fence is added.
    done.release.store(true);
    JobFence doneFence = ScheduleJobAndGetFence(&ReaderJob::Run, &done);
    WaitForFence(doneFence);
    ReaderJob running;
    JobFence runningFence = ScheduleJobAndGetFence(&ReaderJob::Run, &running);
    mesh.AddReaderFence(doneFence);
    mesh.AddReaderFence(runningFence);
    mesh.AddReaderFence(JobFence());
    // Three fences were added but two count: the default-constructed one is ignored, while the
    // finished one stays until the purge.
    EXPECT_EQ(2u, mesh.GetReaderFenceCount());
    mesh.PurgeFinishedFences();
    EXPECT_EQ(1u, mesh.GetReaderFenceCount());
    // Read-only look-ups do not wait; a change does, and empties the list.
    EXPECT_EQ(nullptr, mesh.GetTileByRef(1));
    // The job cannot finish before release is set, so this shows that the look-up returned without
    // waiting for it.
    EXPECT_FALSE(running.finished.load());
    // AddTile blocks this thread until the reader ends, so another thread has to release it;
    // otherwise the test would hang. The delay makes it likely that AddTile is already waiting,
    // but the checks hold whichever comes first.
    std::thread releaser(
        [&running]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            running.release.store(true);
        });
    EXPECT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1));
    EXPECT_TRUE(running.finished.load());
    EXPECT_EQ(0u, mesh.GetReaderFenceCount());
    // A std::thread that is destroyed while still joinable ends the program, and this one also
    // refers to the local job.
    releaser.join();
}
TEST(NavMeshTileTest, APolygonNamedAsItsOwnNeighbourGetsNoLinkAndItsTileComesAndGoesCleanly)
{
    NavMeshTileBuilder builder(0, 0, Vector3f(0, -1, 0), Vector3f(10, 1, 10));
    builder.AddPolygon(Square(1, 1, 2, 2));
    builder.AddPolygon(Square(2, 1, 3, 2));
    NavMeshTileBlob blob = builder.Build();
    const NavMeshTileHeader h = ReadHeader(blob);
    const uint16_t self = 1; // polygon 0 + 1
    // Overwrites the first neighbour entry of polygon 0, which belongs to its outer edge x = 1.
    // The real connection across x = 2 stays, so each polygon should still end up with one link.
    std::memcpy(blob.data() + PolyOffset(h, 0) + 12, &self, sizeof(self));
    NavMesh mesh;
    NavMeshPolyRef tile = 0;
    // Repeated because links freed in one round are handed out again in the next, which is where a
    // damaged free list would show. AddTile writes a new reference into tile each time.
    for (int round = 0; round < 3; ++round)
    {
        ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(blob.data(), int32_t(blob.size()), 0, 1, &tile));
        // Walked with a bound: a link freed twice makes a chain run in a circle.
        for (int p = 0; p < 2; ++p)
        {
            int links = 0;
            for (const NavMeshLink* link = mesh.GetFirstLink(tile | NavMeshPolyRef(p)); link != nullptr && links < 10;
                 link = link->next == -1 ? nullptr : &mesh.GetLink(link->next))
            {
                ++links;
                EXPECT_NE(tile | NavMeshPolyRef(p), link->ref) << "round " << round;
            }
            EXPECT_EQ(1, links) << "polygon " << p << " round " << round;
        }
        ASSERT_EQ(kNavStatusSuccess, mesh.RemoveTile(tile, 1));
    }
}
} // namespace
