// Off-mesh connections: the pool's limit, links from their ends by direction, detaching and re-attaching as
// tiles go and come, and the setters with their change stamps.

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/Tests/NavMeshTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
using namespace navmeshtest;

OffMeshConnectionParams Across(uint8_t direction, float width = 0.0f)
{
    OffMeshConnectionParams params = {};
    // The ends lie on either side of the tile border at x 10, so the connection depends on two
    // tiles, tiles[0] under the start and tiles[2] under the end.
    params.start = Vector3f(8, 0, 8);
    params.end = Vector3f(12, 0, 8);
    params.up = Vector3f(0, 1, 0);
    params.width = width;
    // A negative modifier means no override, leaving the cost to the area. The flags below follow
    // the same pattern as the floor polygons, one bit shifted by the area: 1 << 2 for area 2.
    params.costModifier = -1;
    params.linkDirection = direction;
    params.flags = 1u << 2;
    params.area = 2;
    params.userId = 42;
    return params;
}

TEST(OffMeshConnectionTest, TheConnectionAfterTheLast65535IsRefused)
{
    NavMesh mesh;
    OffMeshConnectionParams params = Across(1);
    for (int i = 0; i < 65535; ++i)
        ASSERT_NE(0u, mesh.AddOffMeshConnection(params, 0.5f, 0.5f)) << i;
    // Taken after the pool is full, so that the refused call can be shown to leave the stamp
    // alone. The log capture starts here too and counts that call's message alone.
    const int32_t stamp = mesh.GetChangeStamp();
    LogCapture log;
    EXPECT_EQ(0u, mesh.AddOffMeshConnection(params, 0.5f, 0.5f));
    EXPECT_EQ(1, log.Count("Failed to allocate OffMeshLink. Exceeding maximum count of 65535."));
    EXPECT_EQ(stamp, mesh.GetChangeStamp());
    // A freed slot makes room again.
    const NavMeshPolyRef any = EncodeOffMeshRef(1, 100);
    // The reference is put together by hand: slot 100 with salt 1, the salt of a slot's first use.
    // Removal frees the slot and the next connection takes it with salt 2, so the old reference no
    // longer matches.
    ASSERT_EQ(kNavStatusSuccess, mesh.RemoveOffMeshConnection(any));
    const NavMeshPolyRef reused = mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    EXPECT_EQ(100u, DecodePolyIndex(reused));
    EXPECT_EQ(2u, DecodeSalt(reused));
}

TEST(OffMeshConnectionTest, OneWayConnectionsAreEnteredFromTheirStartOnly)
{
    LoadedFloor f;
    const NavMeshPolyRef startPoly = f.PolyAt(8, 8);
    const NavMeshPolyRef endPoly = f.PolyAt(12, 8);
    for (const uint8_t direction : {uint8_t(0), uint8_t(1)})
    {
        // Each pass removes its connection at the end, so the second direction starts from a floor
        // without any.
        const NavMeshPolyRef ref = f.mesh.AddOffMeshConnection(Across(direction), 0.5f, 0.5f);
        ASSERT_NE(0u, ref);
        EXPECT_TRUE(IsOffMeshConnectionRef(ref));
        const OffMeshConnection* c = f.mesh.GetOffMeshConnection(ref);
        ASSERT_NE(nullptr, c);
        EXPECT_EQ(startPoly, c->ends[0].connectedRef);
        EXPECT_EQ(endPoly, c->ends[1].connectedRef);
        // The connection links out to both floor polygons whatever its direction. What makes it
        // one-way is the missing link from the end polygon back to it: a path on that polygon
        // finds no way in.
        EXPECT_TRUE(HasLinkTo(f.mesh, ref, startPoly) && HasLinkTo(f.mesh, ref, endPoly));
        EXPECT_TRUE(HasLinkTo(f.mesh, startPoly, ref));
        EXPECT_EQ(direction == 1, HasLinkTo(f.mesh, endPoly, ref)) << int(direction);

        Vector3f a, b;
        ASSERT_EQ(kNavStatusSuccess, f.mesh.GetOffMeshConnectionEndPoints(startPoly, ref, &a, &b));
        EXPECT_EQ(Vector3f(8, 0, 8), a);
        EXPECT_EQ(Vector3f(12, 0, 8), b);
        // The points come in travel order, seen from the polygon given first: from the end polygon
        // they are swapped. This holds in both passes, even when the connection cannot be entered
        // from there. A polygon at neither end gives a plain failure.
        ASSERT_EQ(kNavStatusSuccess, f.mesh.GetOffMeshConnectionEndPoints(endPoly, ref, &a, &b));
        EXPECT_EQ(Vector3f(12, 0, 8), a);
        EXPECT_EQ(kNavStatusFailure, f.mesh.GetOffMeshConnectionEndPoints(f.PolyAt(2, 2), ref, &a, &b));
        int32_t user = 0;
        ASSERT_EQ(kNavStatusSuccess, f.mesh.GetOffMeshConnectionUserId(ref, &user));
        EXPECT_EQ(42, user);
        ASSERT_EQ(kNavStatusSuccess, f.mesh.RemoveOffMeshConnection(ref));
        EXPECT_FALSE(HasLinkTo(f.mesh, startPoly, ref));
        EXPECT_EQ(nullptr, f.mesh.GetOffMeshConnection(ref));
        // The reference went stale with the first removal, so a second one is refused as a bad
        // argument instead of touching the freed slot.
        EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, f.mesh.RemoveOffMeshConnection(ref));
    }
}

TEST(OffMeshConnectionTest, RemovingATileDetachesConnectionsAndAddingItAgainReattachesThem)
{
    LoadedFloor f;
    const NavMeshPolyRef ref = f.mesh.AddOffMeshConnection(Across(1), 0.5f, 0.5f);
    const NavMeshPolyRef startPoly = f.PolyAt(8, 8);
    ASSERT_NE(0u, f.mesh.GetOffMeshConnection(ref)->ends[1].connectedRef);
    // Only the end at x 12 stands on this tile. The connection survives with that end's reference
    // cleared and its link gone, leaving the one to the start polygon.
    ASSERT_EQ(kNavStatusSuccess, f.mesh.RemoveTile(f.tiles[2], f.surface));
    const OffMeshConnection* c = f.mesh.GetOffMeshConnection(ref);
    EXPECT_EQ(startPoly, c->ends[0].connectedRef);
    EXPECT_EQ(0u, c->ends[1].connectedRef);
    EXPECT_EQ(1u, LinksOf(f.mesh, ref).size());

    NavMeshPolyRef tile = 0;
    ASSERT_EQ(kNavStatusSuccess,
              f.mesh.AddTile(f.floor.tiles[2].data(), int32_t(f.floor.tiles[2].size()), 0, f.surface, &tile));
    // Looked up afresh, as a polygon of the re-added tile need not have the reference it had
    // before.
    const NavMeshPolyRef endPoly = f.PolyAt(12, 8);
    c = f.mesh.GetOffMeshConnection(ref);
    EXPECT_EQ(endPoly, c->ends[1].connectedRef);
    EXPECT_EQ(startPoly, c->ends[0].connectedRef);
    EXPECT_EQ(2u, LinksOf(f.mesh, ref).size());
    EXPECT_TRUE(HasLinkTo(f.mesh, endPoly, ref));
    // Its two floor neighbours and the connection.
    EXPECT_EQ(3u, LinksOf(f.mesh, startPoly).size());

    // An end beyond the radius or the climb does not attach.
    OffMeshConnectionParams far = Across(1);
    // 0.8 above the floor exceeds the 0.5 given for radius and climb. The connection is still
    // created, with this end left unattached.
    far.end = Vector3f(12, 0.8f, 8);
    const NavMeshPolyRef high = f.mesh.AddOffMeshConnection(far, 0.5f, 0.5f);
    EXPECT_EQ(0u, f.mesh.GetOffMeshConnection(high)->ends[1].connectedRef);
}

TEST(OffMeshConnectionTest, AConnectionOverNoPolygonWaitsForATileUnderIt)
{
    TestFloor floor = BuildTestFloor();
    NavMesh mesh;
    const NavMeshPolyRef ref = mesh.AddOffMeshConnection(Across(1), 0.5f, 0.5f);
    ASSERT_NE(0u, ref);
    const OffMeshConnection* c = mesh.GetOffMeshConnection(ref);
    // Without tiles the connection is stored all the same, with both ends at 0 and no links.
    // Queries on it fail until it is attached.
    EXPECT_EQ(0u, c->ends[0].connectedRef);
    EXPECT_EQ(0u, c->ends[1].connectedRef);
    EXPECT_EQ(nullptr, mesh.GetFirstLink(ref));
    NavMeshQuery query(&mesh);
    Vector3f nearest;
    EXPECT_EQ(kNavStatusFailure, query.NearestPointOnPolygon(ref, Vector3f(0, 0, 0), &nearest));

    floor.settings.agentRadius = 0.5f;
    floor.settings.agentClimb = 0.5f;
    const int32_t surface = mesh.CreateSurface(4, floor.settings, Vector3f(0, 0, 0), Quaternionf::identity());
    // This tile lies under the start alone, so one end attaches and the other keeps waiting for
    // tiles[2].
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(floor.tiles[0].data(), int32_t(floor.tiles[0].size()), 0, surface));
    c = mesh.GetOffMeshConnection(ref);
    EXPECT_NE(0u, c->ends[0].connectedRef);
    EXPECT_EQ(0u, c->ends[1].connectedRef);
    ASSERT_EQ(kNavStatusSuccess, mesh.AddTile(floor.tiles[2].data(), int32_t(floor.tiles[2].size()), 0, surface));
    EXPECT_NE(0u, mesh.GetOffMeshConnection(ref)->ends[1].connectedRef);
    // The answer is the nearer end, not a point on the line between them: x 11 is 1 from the end
    // and 3 from the start, so it snaps to 12.
    ASSERT_EQ(kNavStatusSuccess, query.NearestPointOnPolygon(ref, Vector3f(11, 0, 8), &nearest));
    EXPECT_EQ(Vector3f(12, 0, 8), nearest);
    float height = -1;
    ASSERT_EQ(kNavStatusSuccess, query.SamplePolygonHeight(ref, Vector3f(10, 0, 8), &height));
    EXPECT_NEAR(0.0f, height, 1e-6f);
    Vector3f up;
    ASSERT_EQ(kNavStatusSuccess, query.GetSurfaceUp(ref, &up));
    EXPECT_EQ(Vector3f(0, 1, 0), up);
}

TEST(OffMeshConnectionTest, WideConnectionsLinkTheSegmentsTheyCoverOnEachEnd)
{
    LoadedFloor f;
    // Two metres wide across the wall at z = 4: each end's segment spans two floor polygons.
    OffMeshConnectionParams params = Across(1, 2.0f);
    params.start = Vector3f(8, 0, 4);
    params.end = Vector3f(12, 0, 4);
    const NavMeshPolyRef ref = f.mesh.AddOffMeshConnection(params, 0.5f, 0.5f);
    ASSERT_NE(0u, ref);
    const std::vector<NavMeshLink> links = LinksOf(f.mesh, ref);
    // Each segment runs from z 3 to 5 and the floor polygons meet at z 4, which makes two links
    // per end.
    ASSERT_EQ(4u, links.size());
    for (const NavMeshLink& link : links)
    {
        EXPECT_EQ(0xff, link.side);
        EXPECT_LT(link.bmin, link.bmax);
        // bmin and bmax give the covered part of the segment on a scale of 0 to 255. Half of it is
        // 127.5, so rounding may put the difference one off 127.
        EXPECT_NEAR(127, int(link.bmax) - int(link.bmin), 1);
        EXPECT_TRUE(HasLinkTo(f.mesh, link.ref, ref));
    }
    // The agent crosses from where it stands along the entry segment.
    Vector3f start, end;
    const NavMeshPolyRef from = f.PolyAt(8, 3.5f);
    const NavMeshPolyRef to = f.PolyAt(12, 4.5f);
    // The entry stays at z 3.5, which lies over the polygon left from. Straight across would be z
    // 3.5 as well, but the polygon left to covers the upper half, so the exit is moved to where
    // that begins, 3 + 2 * 127 / 255 or about 3.996.
    ASSERT_EQ(kNavStatusSuccess,
              f.mesh.GetOffMeshConnectionSegmentPoints(from, ref, to, Vector3f(8, 0, 3.5f), &start, &end));
    EXPECT_NEAR(8.0f, start.x, 1e-5f);
    EXPECT_NEAR(3.5f, start.z, 1e-4f);
    EXPECT_NEAR(12.0f, end.x, 1e-5f);
    // The exit keeps to the part of its segment over the polygon left to.
    EXPECT_NEAR(3.0f + 2.0f * 127.0f / 255.0f, end.z, 1e-4f);
}

TEST(OffMeshConnectionTest, SettersStoreTheirValuesAndAdvanceTheChangeStamp)
{
    NavMesh mesh;
    EXPECT_EQ(1, mesh.GetChangeStamp());
    const NavMeshPolyRef ref = mesh.AddOffMeshConnection(Across(1), 0.5f, 0.5f);
    EXPECT_EQ(2, mesh.GetChangeStamp());
    ASSERT_EQ(kNavStatusSuccess, mesh.SetOffMeshConnectionCostModifier(ref, -5));
    // Negative values are all stored as -1, while 0 is kept as a real override.
    EXPECT_EQ(-1.0f, mesh.GetOffMeshConnection(ref)->costModifier);
    ASSERT_EQ(kNavStatusSuccess, mesh.SetOffMeshConnectionCostModifier(ref, 0));
    EXPECT_EQ(0.0f, mesh.GetOffMeshConnection(ref)->costModifier);
    ASSERT_EQ(kNavStatusSuccess, mesh.SetOffMeshConnectionFlags(ref, 0));
    EXPECT_EQ(0u, mesh.GetPolyFlags(ref));
    EXPECT_EQ(2, mesh.GetPolyArea(ref));
    // One step for the add and one for each of the three setter calls take the stamp from 1 to 5.
    EXPECT_EQ(5, mesh.GetChangeStamp());
    // Adding 1 at bit 48 changes the salt but not the slot index, so this names the live slot with
    // a salt it does not have. Slot 3 below was never handed out in this mesh.
    const NavMeshPolyRef stale = ref + (NavMeshPolyRef(1) << 48);
    const NavMeshPolyRef freeSlot = EncodeOffMeshRef(1, 3);
    for (NavMeshPolyRef bad : {stale, freeSlot, NavMeshPolyRef(0)})
    {
        EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, mesh.SetOffMeshConnectionFlags(bad, 1));
        EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, mesh.SetOffMeshConnectionCostModifier(bad, 1));
        EXPECT_EQ(kNavStatusFailure | kNavStatusBadArgument, mesh.RemoveOffMeshConnection(bad));
    }
    EXPECT_EQ(5, mesh.GetChangeStamp());
    EXPECT_EQ(ref, EncodeOffMeshRef(DecodeSalt(ref), DecodePolyIndex(ref)));
    EXPECT_EQ(mesh.GetOffMeshConnection(ref), mesh.GetFirstOffMeshConnection());
}
} // namespace
