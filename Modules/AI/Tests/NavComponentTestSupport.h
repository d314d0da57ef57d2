#pragma once
// Shared by the navigation component tests: a playing world whose navigation manager holds the test floor
// (20 x 20 at height 0, a wall x 9..11, z 4..16), and agents and obstacles made on game objects of their own.

#include "Modules/AI/Components/NavMeshAgent.h"
#include "Modules/AI/Components/NavMeshObstacle.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMeshManager/NavMeshManager.h"
#include "Modules/AI/Public/NavMeshData.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tools/DataWriters/NavMeshTileBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace navcomponenttest
{
constexpr int32_t kFloorOwner = 424242;

class NavComponentTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        SetIsWorldPlaying(true);
        manager = GetNavMeshManager();
        ASSERT_NE(nullptr, manager);
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        if (m_Floor != nullptr)
        {
            manager->UnloadData(m_Floor);
            DeleteObjectAndUnregister(m_Floor);
        }
        manager->CleanupNavMesh();
        log.reset();
        SetIsWorldPlaying(false);
        EngineTest::TearDown();
    }
    // Places the test floor as a scene's data.
    void PlaceFloor()
    {
        m_Floor = CreateObjectFromCode<NavMeshData>();
        navmeshtest::FillTestFloorData(*m_Floor, true);
        manager->AddOwnedData(kFloorOwner, m_Floor);
        ASSERT_EQ(1, manager->GetLoadedSurfaceCount());
    }
    GameObject& At(const char* name, const Vector3f& position, bool active = true)
    {
        GameObject& go = NewGameObject(name, active);
        go.QueryComponent<Transform>()->SetPosition(position);
        m_GameObjects.push_back(&go);
        return go;
    }
    NavMeshAgent& NewAgent(const Vector3f& position)
    {
        return AddComponent<NavMeshAgent>(At("Agent", position));
    }
    NavMeshObstacle& NewObstacle(const Vector3f& position)
    {
        return AddComponent<NavMeshObstacle>(At("Obstacle", position));
    }
    // What the navigation module logged (the engine test has no script images, so the frame update's script
    // hook logs its missing method once from the scripting side).
    std::string NavigationMessages() const
    {
        std::string out;
        for (const LogCapture::Entry& entry : log->Entries())
            if (entry.file.find("Modules/AI/") != std::string::npos)
                out += entry.message + "\n";
        return out;
    }
    static Transform& TransformOf(Component& component) { return *component.GetGameObject().QueryComponent<Transform>(); }
    CrowdAgentSlot& SlotOf(const NavMeshAgent& agent)
    {
        CrowdAgentSlot* slot = manager->GetCrowd()->GetAgentSlot(agent.GetCrowdHandle());
        EXPECT_NE(nullptr, slot);
        return *slot;
    }

    NavMeshManager* manager = nullptr;
    std::unique_ptr<LogCapture> log;
    std::vector<GameObject*> m_GameObjects;
    NavMeshData* m_Floor = nullptr;
};
} // namespace navcomponenttest
