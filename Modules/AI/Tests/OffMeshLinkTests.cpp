// The off-mesh link component: when it gets a connection, the rebuild tolerance of auto-updating links, its
// activation and cost override on the connection, older stored layouts, and the frame update's link step.

#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/Tests/NavComponentTestSupport.h"
#include "Tests/Support/StoredLayout.h"

namespace
{
using navcomponenttest::NavComponentTest;

// Places links over the test floor and reads back what they put into the mesh. The start and end
// pointers belong to the latest NewLink call; a second call redirects them, so a test that moves
// an end works with one link.
class OffMeshLinkTest : public NavComponentTest
{
protected:
    // A link from (8, 0, 14) to (12, 0, 14) across the wall's strip, on a game object of its own; the ends are
    // game objects of their own too.
    OffMeshLink& NewLink(uint32_t area = 3, bool withEnd = true)
    {
        start = &At("LinkStart", Vector3f(8, 0, 14));
        end = withEnd ? &At("LinkEnd", Vector3f(12, 0, 14)) : nullptr;
        // Created inactive and activated last: the link awakes with its ends and area already set,
        // and so connects with the right values at once.
        GameObject& go = At("Link", Vector3f(10, 0, 14), false);
        OffMeshLink& link = AddComponent<OffMeshLink>(go);
        link.SetStart(start->QueryComponent<Transform>());
        link.SetEnd(end != nullptr ? end->QueryComponent<Transform>() : nullptr);
        link.SetArea(area);
        go.Activate();
        return link;
    }
    uint32_t FlagsOf(const OffMeshLink& link) const
    {
        // Stays 0 if the link has no connection, so a result of 0 says something about the flags
        // only after the connection itself has been checked.
        uint32_t flags = 0;
        uint8_t area = 0;
        manager->GetNavMesh()->GetPolyFlagsAndArea(link.GetConnection(), &flags, &area);
        return flags;
    }
    GameObject* start = nullptr;
    GameObject* end = nullptr;
};

TEST_F(OffMeshLinkTest, ALinkIsConnectedUnlessItsAreaOrAMissingEndRulesItOut)
{
    PlaceFloor();
    // Activation awakes the link, which connects it at once.
    OffMeshLink& link = NewLink();
    ASSERT_NE(0u, link.GetConnection());
    EXPECT_FALSE(link.IsDirty());
    int32_t userId = 0;
    manager->GetNavMesh()->GetOffMeshConnectionUserId(link.GetConnection(), &userId);
    EXPECT_EQ(link.GetInstanceID(), userId);
    EXPECT_EQ(8u, FlagsOf(link)) << "active: 1 shifted by area 3";

    OffMeshLink& notWalkable = NewLink(1);
    OffMeshLink& missingEnd = NewLink(3, false);
    manager->Update(0.1f);
    EXPECT_EQ(0u, notWalkable.GetConnection());
    EXPECT_EQ(0u, missingEnd.GetConnection());
    TransformOf(missingEnd).SetPosition(Vector3f(100, 0, 0));
    // With an end missing there is nothing to compare, so the link never reports a move.
    EXPECT_FALSE(missingEnd.HaveEndpointsMoved());
}

// The tolerance is the smaller of the agent type's radius (0.5) and climb (0.4).
TEST_F(OffMeshLinkTest, AnAutoUpdatingLinkFollowsItsEndsBeyondTheTolerance)
{
    PlaceFloor();
    OffMeshLink& link = NewLink();
    link.SetAutoUpdatePositions(true);
    manager->Update(0.1f);
    ASSERT_NE(0u, link.GetConnection());
    EXPECT_FLOAT_EQ(0.4f, link.GetUpdateTolerance());
    const NavMeshPolyRef first = link.GetConnection();
    start->QueryComponent<Transform>()->SetPosition(Vector3f(8, 0, 14.3f));
    manager->Update(0.1f);
    EXPECT_EQ(first, link.GetConnection()) << "0.3 is within the tolerance";
    // Movement is measured from where the connection was built, z 14, not from the last position.
    // The step from 14.3 is just 0.2, yet the total of 0.5 exceeds 0.4 and triggers the rebuild. A
    // changed reference is the sign of it.
    start->QueryComponent<Transform>()->SetPosition(Vector3f(8, 0, 14.5f));
    manager->Update(0.1f);
    EXPECT_NE(first, link.GetConnection()) << "0.5 is beyond it";
    EXPECT_NEAR(14.5f, link.GetStartPoint().z, 1e-4f);

    // Without auto-updating the ends may move; a disable and enable rebuilds at the next update.
    link.SetAutoUpdatePositions(false);
    const NavMeshPolyRef second = link.GetConnection();
    // A whole unit away from 14.5, far past the tolerance, so an unchanged reference shows that
    // the setting alone holds the link back.
    start->QueryComponent<Transform>()->SetPosition(Vector3f(8, 0, 13.5f));
    manager->Update(0.1f);
    EXPECT_EQ(second, link.GetConnection());
    link.SetEnabled(false);
    EXPECT_EQ(0u, link.GetConnection());
    link.SetEnabled(true);
    manager->Update(0.1f);
    EXPECT_NE(0u, link.GetConnection());
    EXPECT_NEAR(13.5f, link.GetStartPoint().z, 1e-4f);
}

TEST_F(OffMeshLinkTest, DeactivatedLinksKeepTheirConnectionWithoutFlags)
{
    PlaceFloor();
    OffMeshLink& link = NewLink();
    link.SetActivated(false);
    link.SetCostOverride(-7.0f);
    manager->Update(0.1f);
    ASSERT_NE(0u, link.GetConnection());
    EXPECT_EQ(0u, FlagsOf(link));
    EXPECT_EQ(-1.0f, manager->GetNavMesh()->GetOffMeshConnection(link.GetConnection())->costModifier)
        << "a negative override leaves the cost to the area";
    link.SetActivated(true);
    // The flags return without an update in between, because activation writes to the existing
    // connection and does not rebuild it.
    EXPECT_EQ(8u, FlagsOf(link));
}

TEST_F(OffMeshLinkTest, WhileNotPlayingEveryLinkIsRebuiltEachFrame)
{
    PlaceFloor();
    OffMeshLink& link = NewLink();
    manager->Update(0.1f);
    const NavMeshPolyRef first = link.GetConnection();
    ASSERT_NE(0u, first);
    // Outside play the rebuild needs no moved end and no auto-updating: nothing changes between
    // the updates below, yet each one yields a new reference.
    SetIsWorldPlaying(false);
    manager->Update(0.1f);
    const NavMeshPolyRef second = link.GetConnection();
    EXPECT_NE(0u, second);
    EXPECT_NE(first, second);
    manager->Update(0.1f);
    EXPECT_NE(second, link.GetConnection());
}

TEST_F(OffMeshLinkTest, ConnectionsGoWithTheMeshAndComeBackWithData)
{
    // Removes the mesh first, so that the link awakes with none to register in.
    manager->CleanupNavMesh();
    OffMeshLink& link = NewLink();
    EXPECT_NE(nullptr, manager->GetNavMesh()) << "a registering link makes an empty mesh";
    manager->CleanupNavMesh();
    EXPECT_EQ(0u, link.GetConnection()) << "the connection goes with the mesh";
    PlaceFloor();
    // No update runs after the floor is placed, so the arrival of the data itself reconnects the
    // link.
    EXPECT_NE(0u, link.GetConnection()) << "rebuilt when data arrives";
    manager->UnloadData(m_Floor);
    manager->PurgeIfEmpty();
    EXPECT_NE(nullptr, manager->GetNavMesh()) << "a registered link keeps the mesh";
}

// Stands in for data stored at version 2, where the value was called m_NavMeshLayer. The version
// and the field name must stay as they are, since the component's reading code recognises the old
// layout by them.
struct LinkVersion2Layout
{
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(layer, "m_NavMeshLayer");
    }
    uint32_t layer = 3;
};

TEST_F(OffMeshLinkTest, VersionTwoLayersLoadAsAreas)
{
    OffMeshLink* link = CreateObjectFromCode<OffMeshLink>();
    LinkVersion2Layout stored;
    ReadFromStoredLayout(stored, *link, "OffMeshLink");
    EXPECT_EQ(3u, link->GetArea());
    // The link was created without a game object that would delete it, so the test does so itself.
    DeleteObjectAndUnregister(link);
}
} // namespace
