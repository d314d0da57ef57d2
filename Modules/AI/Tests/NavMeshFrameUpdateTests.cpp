// The navigation frame update: write-back batches split at hierarchy borders, paused frames (that still carve
// and follow links), agents moved by scripts, obstacles switching between carve records and crowd obstacles,
// and the registries.

#include "Modules/AI/Components/OffMeshLink.h"
#include "Modules/AI/Obstacles/NavMeshCarving.h"
#include "Modules/AI/Tests/NavComponentTestSupport.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Tests/Support/GlobalJobQueueScope.h"

#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace
{
using navcomponenttest::NavComponentTest;

std::vector<int> Batches(const std::vector<const TransformHierarchy*>& hierarchies,
                         int most = NavMeshManager::kMaxAgentBatches)
{
    int starts[NavMeshManager::kMaxAgentBatches], counts[NavMeshManager::kMaxAgentBatches];
    const int n = NavMeshManager::SplitAgentBatches(hierarchies.data(), int(hierarchies.size()), starts, counts, most);
    std::vector<int> out;
    int next = 0;
    for (int b = 0; b < n; ++b)
    {
        EXPECT_EQ(next, starts[b]) << "batch " << b << " starts where the previous ended";
        next = starts[b] + counts[b];
        out.push_back(counts[b]);
    }
    EXPECT_EQ(int(hierarchies.size()), next) << "every agent is in a batch";
    return out;
}

// Stand-in block addresses: only their order and equality matter to the split.
std::vector<const TransformHierarchy*> Distinct(int n)
{
    std::vector<const TransformHierarchy*> out;
    for (int i = 0; i < n; ++i)
        out.push_back(reinterpret_cast<const TransformHierarchy*>(uintptr_t(0x1000 + 0x100 * i)));
    return out;
}

TEST(NavMeshWriteBackBatches, AboutTenAgentsABatchNeverSplittingAHierarchy)
{
    EXPECT_EQ((std::vector<int>{8, 8, 9}), Batches(Distinct(25)));
    EXPECT_EQ((std::vector<int>{9}), Batches(Distinct(9)));
    EXPECT_EQ(16u, Batches(Distinct(200)).size());
    EXPECT_EQ(std::vector<int>(), Batches(Distinct(0)));
    // The 8th and 9th share a hierarchy: the first batch takes both.
    std::vector<const TransformHierarchy*> shared = Distinct(25);
    shared[8] = shared[7];
    EXPECT_EQ((std::vector<int>{9, 8, 8}), Batches(shared));
    // One hierarchy holds everything: one batch.
    EXPECT_EQ((std::vector<int>{30}), Batches(std::vector<const TransformHierarchy*>(30, shared[0])));
}

TEST(NavMeshWriteBackBatches, TheBatchCountIsCappedByTheGivenMost)
{
    EXPECT_EQ((std::vector<int>{50, 50, 50, 50}), Batches(Distinct(200), 4));
    EXPECT_EQ((std::vector<int>{25}), Batches(Distinct(25), 1));
    // A most below one is one batch, one above 16 is 16.
    EXPECT_EQ((std::vector<int>{25}), Batches(Distinct(25), 0));
    EXPECT_EQ(16u, Batches(Distinct(200), 64).size());
}

// Squads of one to five agents: the write-back's batches are shared run by run (one hierarchy a run) between the
// thread that runs a batch and the one that waits for it; every agent must be written once, wherever its run
// went, with any number of workers.
class NavSquadWriteBackTest : public NavComponentTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(NavSquadWriteBackTest, EveryAgentOfEverySquadIsWrittenBackWhateverThreadTakesItsRun)
{
    const int workers = GetParam();
    GlobalJobQueueScope queue(workers);
    PlaceFloor();
    std::vector<NavMeshAgent*> agents;
    for (int s = 0; s < 40; ++s)
    {
        // The agents first: the fixture destroys its objects in the order they came, and a squad takes its agents.
        const size_t first = agents.size();
        for (int k = 0; k <= s % 5; ++k)
            agents.push_back(
                &NewAgent(Vector3f(1.0f + float(s % 8) + 0.1f * float(k), 0.3f, 1.0f + float(s / 8) * 2.0f)));
        GameObject& squad = At("Squad", Vector3f(1.0f + float(s % 8), 0, 1.0f + float(s / 8) * 2.0f));
        for (size_t i = first; i < agents.size(); ++i)
            ASSERT_TRUE(TransformOf(*agents[i]).SetParent(squad.QueryComponent<Transform>()));
    }
    manager->Update(0.1f);
    for (int frame = 0; frame < 3; ++frame)
    {
        // Every agent steps somewhere of its own, so that a run left out shows.
        for (size_t i = 0; i < agents.size(); ++i)
            SlotOf(*agents[i]).position.x += 0.001f * float(i % 13 + 1) * float(frame + 1);
        manager->SyncAgentTransformsFromCrowd(0.1f);
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const Vector3f written = TransformOf(*agents[i]).GetPosition();
            const Vector3f crowd = SlotOf(*agents[i]).position;
            EXPECT_NEAR(crowd.x, written.x, 1e-4f) << workers << " workers, agent " << i << " frame " << frame;
            EXPECT_NEAR(crowd.z, written.z, 1e-4f) << workers << " workers, agent " << i << " frame " << frame;
        }
    }
}
INSTANTIATE_TEST_SUITE_P(Workers, NavSquadWriteBackTest, ::testing::Values(1, 3));

// The write-back keeps last frame's agent order while it is still sorted by hierarchy: agents taken into other
// hierarchies between frames must be sorted again, or one hierarchy would be written by several jobs at once.
TEST_F(NavComponentTest, AgentsTakenIntoOtherHierarchiesBetweenFramesAreWrittenBackWithTheirNewHierarchies)
{
    GlobalJobQueueScope queue(3);
    PlaceFloor();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 60; ++i)
        agents.push_back(&NewAgent(Vector3f(1.0f + 0.12f * float(i % 60), 0.3f, 1.0f + 0.5f * float(i % 7))));
    manager->Update(0.1f);
    GameObject* squads[3] = {&At("SquadA", Vector3f(2, 0, 3)), &At("SquadB", Vector3f(5, 0, 2)),
                             &At("SquadC", Vector3f(3, 0, 6))};
    // Every other agent joins one of three squads, the rest stay on their own: each squad's agents are spread over the
    // whole of last frame's order.
    for (size_t i = 0; i < agents.size(); i += 2)
        ASSERT_TRUE(TransformOf(*agents[i]).SetParent(squads[(i / 2) % 3]->QueryComponent<Transform>()));
    for (int frame = 0; frame < 2; ++frame)
    {
        manager->Update(0.1f);
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const Vector3f written = TransformOf(*agents[i]).GetPosition();
            const Vector3f crowd = SlotOf(*agents[i]).position;
            EXPECT_NEAR(crowd.x, written.x, 1e-4f) << "agent " << i << " frame " << frame;
            EXPECT_NEAR(0.0f, written.y, 1e-4f) << "agent " << i << " frame " << frame;
            EXPECT_NEAR(crowd.z, written.z, 1e-4f) << "agent " << i << " frame " << frame;
        }
    }
}

// The write-back keeps its gathered agents, blocks and runs while neither the registry nor the transforms'
// structure changed. An agent disabled or enabled, or a squad whose block grows (every agent in it moves to a new
// block) between frames must be gathered again: kept, the write-back would leave an agent out or write into a freed
// block.
TEST_F(NavComponentTest, TheWriteBackGathersAgainAfterTheRegistryOrABlockChanged)
{
    GlobalJobQueueScope queue(3);
    PlaceFloor();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 25; ++i)
        agents.push_back(&NewAgent(Vector3f(1.0f + 0.3f * float(i % 12), 0.3f, 1.0f + 2.0f * float(i / 12))));
    // Enabled only once the write-back has gathered the others, with no transform changed since.
    agents[24]->SetEnabled(false);
    // Before the squad, as the fixture destroys its objects in the order they came and a squad takes its members.
    std::vector<Transform*> members;
    for (int k = 0; k < 40; ++k)
        members.push_back(At("Member", Vector3f(2, 0, 6)).QueryComponent<Transform>());
    GameObject& squad = At("Squad", Vector3f(2, 0, 6));
    for (int i = 12; i < 24; ++i)
        ASSERT_TRUE(TransformOf(*agents[size_t(i)]).SetParent(squad.QueryComponent<Transform>()));
    manager->Update(0.1f);
    struct Step
    {
        const char* change;
        std::function<void()> apply;
    };
    const Step steps[] = {
        {"nothing", [] {}},
        {"an agent disabled", [&] { agents[3]->SetEnabled(false); }},
        {"an agent enabled", [&] { agents[24]->SetEnabled(true); }},
        {"an agent enabled again", [&] { agents[3]->SetEnabled(true); }},
        {"the squad's block grown",
         [&]
         {
             for (Transform* member : members)
                 ASSERT_TRUE(member->SetParent(squad.QueryComponent<Transform>()));
         }},
    };
    for (size_t s = 0; s < std::size(steps); ++s)
    {
        steps[s].apply();
        std::vector<Vector3f> before;
        for (NavMeshAgent* agent : agents)
            before.push_back(TransformOf(*agent).GetPosition());
        for (size_t i = 0; i < agents.size(); ++i)
            if (agents[i]->InCrowd())
                SlotOf(*agents[i]).position.x += 0.01f * float(i % 5 + 1);
        manager->SyncAgentTransformsFromCrowd(0.1f);
        for (size_t i = 0; i < agents.size(); ++i)
        {
            const Vector3f written = TransformOf(*agents[i]).GetPosition();
            if (!agents[i]->InCrowd())
            {
                EXPECT_EQ(before[i].x, written.x) << steps[s].change << ": agent " << i << " is out of the crowd";
                continue;
            }
            const Vector3f crowd = SlotOf(*agents[i]).position;
            EXPECT_NEAR(crowd.x, written.x, 1e-4f) << steps[s].change << ": agent " << i;
            EXPECT_NEAR(crowd.z, written.z, 1e-4f) << steps[s].change << ": agent " << i;
        }
    }
}

// A paused frame moves no agent, but the carving scheduled before it lands and a link whose end moved follows it.
TEST_F(NavComponentTest, TheFrameUpdateSettlesAgentsOnlyWhenTimePassesAndHandlesCarvingAndLinksAlways)
{
    PlaceFloor();
    std::vector<NavMeshAgent*> agents;
    for (int i = 0; i < 25; ++i)
        agents.push_back(&NewAgent(Vector3f(1.0f + 0.7f * float(i % 10), 0.3f, 1.0f + 2.0f * float(i / 10))));
    for (NavMeshAgent* agent : agents)
        ASSERT_NE(0u, agent->GetCrowdHandle());

    const Vector3f hole(15, 0, 15), probe(0.1f, 1, 0.1f);
    NavMeshObstacle& obstacle = NewObstacle(hole);
    obstacle.SetCarving(true);
    GameObject& linkStart = At("LinkStart", Vector3f(8, 0, 14));
    At("LinkEnd", Vector3f(12, 0, 14));
    GameObject& linkObject = At("Link", Vector3f(10, 0, 14), false);
    OffMeshLink& link = AddComponent<OffMeshLink>(linkObject);
    link.SetStart(linkStart.QueryComponent<Transform>());
    link.SetEnd(m_GameObjects[m_GameObjects.size() - 2]->QueryComponent<Transform>());
    link.SetAutoUpdatePositions(true);
    linkObject.Activate();
    const NavMeshPolyRef connected = link.GetConnection();
    ASSERT_NE(0u, connected);
    ASSERT_NE(0u, manager->GetNavMesh()->FindNearestPoly(-1, hole, probe));

    manager->UpdatePostScript(0.1f);
    ASSERT_EQ(1, manager->GetCarving()->GetRecordCount());
    ASSERT_NE(0u, manager->GetNavMesh()->FindNearestPoly(-1, hole, probe)) << "the carved tiles are not in yet";
    linkStart.QueryComponent<Transform>()->SetPosition(Vector3f(8, 0, 13.4f));
    manager->Update(0.0f);
    for (NavMeshAgent* agent : agents)
        EXPECT_FLOAT_EQ(0.3f, TransformOf(*agent).GetPosition().y) << "a paused frame writes no transform";
    EXPECT_EQ(0u, manager->GetNavMesh()->FindNearestPoly(-1, hole, probe)) << "the obstacle's box is carved out";
    EXPECT_NE(connected, link.GetConnection()) << "the link follows its moved end";
    EXPECT_NEAR(13.4f, link.GetStartPoint().z, 1e-4f);
    manager->Update(0.1f);
    for (NavMeshAgent* agent : agents)
        EXPECT_NEAR(0.0f, TransformOf(*agent).GetPosition().y, 1e-4f) << "written back onto the floor";
    // The test world has no project settings to give the link its agent type's tolerance from.
    std::string messages = NavigationMessages();
    for (size_t at;
         (at = messages.find("NavMeshBuildSettings for agent type ID: 0 wasn't found\n")) != std::string::npos;)
        messages.erase(at, 55);
    EXPECT_EQ("", messages);
}

TEST_F(NavComponentTest, AScriptMovedAgentIsRelocatedLessItsBaseOffset)
{
    PlaceFloor();
    NavMeshAgent& agent = NewAgent(Vector3f(4, 0.5f, 4));
    agent.SetBaseOffset(0.5f);
    manager->Update(0.1f);
    Transform& transform = TransformOf(agent);
    transform.SetPosition(Vector3f(6, 0.5f, 6));
    manager->Update(0.1f);
    const Vector3f crowd = SlotOf(agent).position;
    EXPECT_NEAR(6.0f, crowd.x, 1e-3f);
    EXPECT_NEAR(0.0f, crowd.y, 1e-3f);
    EXPECT_NEAR(6.0f, crowd.z, 1e-3f);
    EXPECT_NEAR(0.5f, transform.GetPosition().y, 1e-3f);

    // Without the position write-back the transform no longer drives the crowd agent.
    agent.RemoveFromCrowdSystem();
    agent.SetWriteBackFlags(NavMeshAgent::kWriteRotation | NavMeshAgent::kWriteUpAxis);
    agent.AddToCrowdSystem();
    ASSERT_NE(0u, agent.GetCrowdHandle());
    const Vector3f placed = SlotOf(agent).position;
    transform.SetPosition(Vector3f(2, 0.5f, 2));
    manager->Update(0.1f);
    EXPECT_NEAR(placed.x, SlotOf(agent).position.x, 1e-3f);
    EXPECT_NEAR(placed.z, SlotOf(agent).position.z, 1e-3f);
    EXPECT_FLOAT_EQ(2.0f, transform.GetPosition().x);
}

TEST_F(NavComponentTest, CarvingObstaclesTradeCarveRecordsForCrowdObstaclesWhileMoving)
{
    PlaceFloor();
    NavMeshObstacle& carving = NewObstacle(Vector3f(15, 0, 15));
    carving.SetCarving(true);
    NavMeshObstacle& avoided = NewObstacle(Vector3f(3, 0, 15));
    const NavMeshManager::ObstacleEntry* entries = manager->GetObstacles().data();
    ASSERT_EQ(2u, manager->GetObstacles().size());
    const NavMeshManager::ObstacleEntry& carved = entries[carving.GetRegistryIndex()];

    manager->UpdatePostScript(0.2f);
    EXPECT_NE(-1, carved.carveHandle);
    EXPECT_EQ(0u, carved.crowdObstacle);
    EXPECT_EQ(1, manager->GetCarving()->GetRecordCount());
    const CrowdObstacle* box = manager->GetCrowd()->GetObstacle(entries[avoided.GetRegistryIndex()].crowdObstacle);
    ASSERT_NE(nullptr, box) << "an obstacle that does not carve is always avoided";
    EXPECT_EQ(kCrowdObstacleBox, box->shape);
    EXPECT_FLOAT_EQ(3.0f, box->position.x);

    TransformOf(carving).SetPosition(Vector3f(15.5f, 0, 15));
    manager->UpdatePostScript(0.2f);
    EXPECT_TRUE(carving.IsMoving());
    EXPECT_EQ(-1, carved.carveHandle);
    EXPECT_NE(0u, carved.crowdObstacle);
    EXPECT_EQ(0, manager->GetCarving()->GetRecordCount());

    for (int frame = 1; frame <= 3; ++frame)
    {
        manager->UpdatePostScript(0.2f);
        EXPECT_EQ(frame == 3, carved.carveHandle != -1) << "frame " << frame;
        EXPECT_EQ(frame == 3, carved.crowdObstacle == 0) << "frame " << frame;
    }
}

TEST_F(NavComponentTest, RegistriesSwapTheLastEntryIntoAFreedPlace)
{
    NavMeshAgent& first = NewAgent(Vector3f(1, 0, 1));
    NewAgent(Vector3f(2, 0, 1));
    NavMeshAgent& third = NewAgent(Vector3f(3, 0, 1));
    ASSERT_EQ(2, third.GetRegistryIndex());
    first.SetEnabled(false);
    EXPECT_EQ(-1, first.GetRegistryIndex());
    EXPECT_EQ(0, third.GetRegistryIndex());
    ASSERT_EQ(2u, manager->GetAgents().size());
    EXPECT_EQ(&third, manager->GetAgents()[0]);
}

TEST_F(NavComponentTest, AnAgentAndAnObstacleOnOneGameObjectWarnAndStayRegistered)
{
    manager->CleanupNavMesh();
    ASSERT_EQ(nullptr, manager->GetNavMesh());
    GameObject& go = At("Both", Vector3f(1, 0, 1));
    NavMeshObstacle& obstacle = AddComponent<NavMeshObstacle>(go);
    EXPECT_NE(nullptr, manager->GetNavMesh()) << "an obstacle registering makes an empty mesh";
    EXPECT_EQ(0, manager->GetLoadedSurfaceCount());
    log->Clear();
    NavMeshAgent& agent = AddComponent<NavMeshAgent>(go);
    const char warning[] = "NavMeshAgent and NavMeshObstacle components are active at the same time. This can lead "
                           "to errorneous behavior.";
    ASSERT_EQ(1, log->Count(warning)) << log->Console();
    for (const LogCapture::Entry& entry : log->Entries())
        if (entry.message == warning)
        {
            EXPECT_EQ(go.GetInstanceID(), entry.instanceID);
        }
    EXPECT_EQ(0, agent.GetRegistryIndex());
    EXPECT_EQ(0, obstacle.GetRegistryIndex());
}

TEST_F(NavComponentTest, TheManagerFillsBothPlayerLoopSlots)
{
    const PlayerLoopCallbacks& callbacks = GetPlayerLoopCallbacks();
    EXPECT_NE(nullptr, callbacks.systems[kPlayerLoop_PreUpdate_AIUpdate]);
    EXPECT_NE(nullptr, callbacks.systems[kPlayerLoop_PreLateUpdate_AIUpdatePostScript]);
}
} // namespace
