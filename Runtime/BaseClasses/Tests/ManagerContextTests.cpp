#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class ManagerContextTest : public EngineTest
{
};

TEST_F(ManagerContextTest, ADestroyedManagerLeavesEverySlotItHeld)
{
    TestGlobalManager* manager = CreateObjectFromCode<TestGlobalManager>();
    SetManagerInSlot(ManagerContext::kTimeManager, manager);
    SetManagerInSlot(ManagerContext::kInputManager, manager);
    EXPECT_EQ(manager, GetManagerBySlot(ManagerContext::kTimeManager));
    EXPECT_TRUE(HasManagerInSlot(ManagerContext::kInputManager));

    DeleteObjectAndUnregister(manager);
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kTimeManager));
    EXPECT_FALSE(HasManagerInSlot(ManagerContext::kInputManager));
}

TEST_F(ManagerContextTest, SlotsExpectTheirClassesByNameAndManagersAreNamedAfterTheirClass)
{
    // No class of that name is part of the program, so the slot has no class.
    EXPECT_EQ(nullptr, GetManagerContext().classes[ManagerContext::kClusterInputManager]);
    EXPECT_STREQ("TimeManager", ManagerContext::GetSlotClassName(ManagerContext::kTimeManager));
    EXPECT_STREQ("NavMeshSettings", ManagerContext::GetSlotClassName(ManagerContext::kNavMeshSettings));

    TestGlobalManager* manager = CreateObjectFromCode<TestGlobalManager>();
    EXPECT_STREQ("TestGlobalManager", manager->GetName());
    DeleteObjectAndUnregister(manager);
}
} // namespace
