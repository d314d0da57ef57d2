#include <gtest/gtest.h>

#include <algorithm>

#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"

using namespace particletest;

namespace
{
class ParticleHierarchyTest : public ParticleFrameTest
{
protected:
    ParticleSystem& Child(const char* name, ParticleSystem& parent)
    {
        ParticleSystem& system = NewSystem(name);
        SetParent(system.GetGameObject(), &parent.GetGameObject());
        return system;
    }
    static bool FollowsItsTransform(ParticleSystem& system)
    {
        const TransformAccess access = system.GetGameObject().GetTransformPtr()->GetTransformAccess();
        const uint64_t mask = ParticleSystem::GetTRSInterestMask();
        int bit = 0;
        while (bit < 64 && (mask >> bit) != 1)
            ++bit;
        return TransformChangeDispatch::IsSystemInterested(*access.hierarchy, access.index, bit);
    }
    static size_t Occurrences(const ParticleSystemList& list, const ParticleSystem& system)
    {
        return size_t(std::count(list.begin(), list.end(), &system));
    }
};

TEST_F(ParticleHierarchyTest, PlayingWithChildrenLeavesAChildThatIsASubEmitterToItsParent)
{
    ParticleSystem& parent = NewSystem("Parent");
    ParticleSystem& sub = Child("Sub", parent);
    ParticleSystem& plain = Child("Plain", parent);
    AddSubEmitter(parent, sub);
    sub.SetTransformInterests(false);
    sub.GetGameObject().GetTransformPtr()->SetLocalPosition(Vector3f(5.0f, 0.0f, 0.0f));
    ASSERT_FALSE(FollowsItsTransform(sub));

    parent.PlayWithChildren(true);
    EXPECT_TRUE(parent.IsPlaying());
    EXPECT_TRUE(plain.IsPlaying());
    // Not played: its transform is read and followed until the parent spawns into it.
    EXPECT_EQ(0, sub.GetState().playState);
    EXPECT_EQ(5.0f, sub.GetState().simulationMatrix.GetPosition().x);
    EXPECT_TRUE(FollowsItsTransform(sub));

    // Without the flag only the system itself plays.
    ParticleSystem& alone = NewSystem("Alone");
    ParticleSystem& below = Child("Below", alone);
    alone.PlayWithChildren(false);
    EXPECT_TRUE(alone.IsPlaying());
    EXPECT_FALSE(below.IsPlaying());
    // An inactive system plays nothing.
    ParticleSystem& inactive = NewSystem("Inactive", false);
    inactive.PlayWithChildren(false);
    EXPECT_EQ(0, inactive.GetState().playState);
}

TEST_F(ParticleHierarchyTest, StopBehavioursDecideWhetherSubEmittersKeepTheirParticles)
{
    struct Case
    {
        int32_t behavior;
        size_t subParticles;
        size_t parentParticles;
    };
    for (const Case& c : {Case{ParticleSystem::kStopEmitting, 3, 2}, Case{ParticleSystem::kStopEmittingAndClear, 0, 0}})
    {
        SCOPED_TRACE(c.behavior);
        ParticleSystem& parent = SystemWithParticles("Parent", 2);
        ParticleSystem& sub = SystemWithParticles("Sub", 3);
        AddSubEmitter(parent, sub);
        parent.StopWithChildren(false, c.behavior);
        EXPECT_TRUE(parent.GetState().stoppedEmitting);
        EXPECT_EQ(c.parentParticles, parent.GetParticleCount());
        EXPECT_EQ(c.subParticles, sub.GetParticleCount());
        DestroyGameObjects();
    }
}

TEST_F(ParticleHierarchyTest, TheAliveTestLooksBelowAndIntoSubEmittersAndStopsAtTheFirstLiveSystem)
{
    ParticleSystem& root = NewSystem("Root");
    ParticleSystem& first = Child("First", root);
    ParticleSystem& grandchild = Child("Grandchild", first);
    ParticleSystem& second = Child("Second", root);
    ParticleSystem& secondSub = NewSystem("SecondSub");
    ParticleSystem& rootSub = NewSystem("RootSub");
    AddSubEmitter(second, secondSub);
    AddSubEmitter(root, rootSub);
    EXPECT_FALSE(root.IsAliveWithChildren(true));

    grandchild.EmitCount(1);
    EXPECT_TRUE(root.IsAliveWithChildren(true));
    EXPECT_FALSE(root.IsAliveWithChildren(false));
    // The walk ended at the grandchild: the second child's sub-emitters were never met.
    ParticleSystemList visited(kMemTempAlloc);
    EXPECT_TRUE(ParticleSystem::IsAliveHierarchy(*root.GetGameObject().GetTransformPtr(), true, visited));
    EXPECT_EQ(1u, Occurrences(visited, rootSub));
    EXPECT_EQ(0u, Occurrences(visited, secondSub));

    grandchild.Clear();
    grandchild.GetState().playState = 0;
    ASSERT_FALSE(root.IsAliveWithChildren(true));
    rootSub.EmitCount(1);
    EXPECT_TRUE(root.IsAliveWithChildren(false));
}

TEST_F(ParticleHierarchyTest, ASubEmitterOfTwoSystemsMetIsClearedOncePerParent)
{
    ParticleSystem& root = SystemWithParticles("Root", 1);
    ParticleSystem& child = SystemWithParticles("Child", 1);
    SetParent(child.GetGameObject(), &root.GetGameObject());
    ParticleSystem& shared = SystemWithParticles("Shared", 4);
    AddSubEmitter(root, shared);
    AddSubEmitter(child, shared);
    ParticleSystemList visited(kMemTempAlloc);
    ParticleSystem::ClearHierarchy(*root.GetGameObject().GetTransformPtr(), true, visited);
    EXPECT_EQ(2u, Occurrences(visited, shared));
    for (ParticleSystem* system : {&root, &child, &shared})
        EXPECT_EQ(0u, system->GetParticleCount());
}
} // namespace
