#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/GameCode/BehaviourManager.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
std::vector<std::string> s_Calls;

// Joins the Update manager at its execution order and records its calls.
class TestBehaviour : public Behaviour
{
    ZORVA_DECLARE_OBJECT(TestBehaviour, Behaviour)
public:
    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_UpdateNode(this) {}

    void Update() override
    {
        s_Calls.push_back(label);
        if (onUpdate)
            onUpdate(*this);
    }

    std::string label;
    int executionOrder = 0;
    int added = 0;
    int removed = 0;
    std::function<void(TestBehaviour&)> onUpdate;

protected:
    void AddToManager() override
    {
        ++added;
        EXPECT_TRUE(IsActiveAndEnabled());
        GetBehaviourManager().LinkIntoOrderList(m_UpdateNode, executionOrder);
    }
    void RemoveFromManager() override
    {
        ++removed;
        EXPECT_FALSE(IsActiveAndEnabled());
        GetBehaviourManager().UnlinkFromList(m_UpdateNode);
    }

private:
    BehaviourListNode m_UpdateNode;
};
} // namespace

ZORVA_IMPLEMENT_OBJECT(TestBehaviour, 900100, kTypeNoFlags)
ZORVA_REGISTER_TEST_CLASS(TestBehaviour)

namespace
{
class BehaviourTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        s_Calls.clear();
        m_Holder = &NewGameObject("holder");
    }
    void TearDown() override
    {
        DestroyGameObject(*m_Holder);
        EngineTest::TearDown();
    }

    TestBehaviour& Make(const char* label, int order = 0, GameObject* go = nullptr)
    {
        GameObject& target = go != nullptr ? *go : *m_Holder;
        // The execution order is read when the behaviour joins its manager, so add it disabled first.
        TestBehaviour& behaviour = AddComponent<TestBehaviour>(target);
        behaviour.SetEnabled(false);
        behaviour.label = label;
        behaviour.executionOrder = order;
        behaviour.SetEnabled(true);
        return behaviour;
    }

    static std::vector<std::string> Walk()
    {
        s_Calls.clear();
        GetBehaviourManager().Update();
        return s_Calls;
    }

    GameObject* m_Holder = nullptr;
};

TEST_F(BehaviourTest, SettingTheSameEnabledStateChangesNothing)
{
    TestBehaviour& b = Make("b");
    const int added = b.added, removed = b.removed;
    b.SetEnabled(true);
    EXPECT_EQ(added, b.added);
    b.SetEnabled(false);
    b.SetEnabled(false);
    EXPECT_EQ(removed + 1, b.removed);
    EXPECT_FALSE(b.IsActiveAndEnabled());
    EXPECT_TRUE(Walk().empty());
}

TEST_F(BehaviourTest, BehavioursOfAnInactiveGameObjectJoinWhenItActivates)
{
    GameObject& sleeping = NewGameObject("sleeping", false);
    TestBehaviour& b = Make("b", 0, &sleeping);
    EXPECT_TRUE(b.GetEnabled());
    EXPECT_FALSE(b.IsActiveAndEnabled());
    EXPECT_TRUE(Walk().empty());

    sleeping.Activate();
    EXPECT_TRUE(b.IsActiveAndEnabled());
    EXPECT_EQ(std::vector<std::string>{"b"}, Walk());
    sleeping.Deactivate(0);
    EXPECT_FALSE(b.IsActiveAndEnabled());
    EXPECT_TRUE(Walk().empty());
    DestroyGameObject(sleeping);
}

TEST_F(BehaviourTest, ExecutionOrdersAreWalkedAscendingAndEqualOrdersInRegistrationOrder)
{
    Make("late", 100);
    Make("first", -5);
    Make("zero-a", 0);
    Make("zero-b", 0);
    EXPECT_EQ((std::vector<std::string>{"first", "zero-a", "zero-b", "late"}), Walk());
    // A full walk keeps the order.
    EXPECT_EQ((std::vector<std::string>{"first", "zero-a", "zero-b", "late"}), Walk());
}

TEST_F(BehaviourTest, DisablingTheNextBehaviourPreventsItsCall)
{
    TestBehaviour& a = Make("a");
    TestBehaviour& b = Make("b");
    Make("c");
    a.onUpdate = [&b](TestBehaviour&) { b.SetEnabled(false); };
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), Walk());
    a.onUpdate = nullptr;
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), Walk());
}

TEST_F(BehaviourTest, BehavioursThatRemoveThemselvesDoNotBreakTheWalk)
{
    Make("a");
    TestBehaviour& disabling = Make("disabling");
    TestBehaviour& destroying = Make("destroying");
    Make("d");
    disabling.onUpdate = [](TestBehaviour& self) { self.SetEnabled(false); };
    destroying.onUpdate = [this](TestBehaviour& self) { DestroyComponent(self); };
    EXPECT_EQ((std::vector<std::string>{"a", "disabling", "destroying", "d"}), Walk());
    EXPECT_EQ((std::vector<std::string>{"a", "d"}), Walk());
}

TEST_F(BehaviourTest, BehavioursEnabledDuringAWalkWaitForTheNextOne)
{
    TestBehaviour& a = Make("a", 0);
    TestBehaviour& later = Make("later", 50);
    later.SetEnabled(false);
    TestBehaviour* added = nullptr;
    a.onUpdate = [&](TestBehaviour& self)
    {
        later.SetEnabled(true);
        added = &Make("added", 10);
        self.onUpdate = nullptr;
    };
    EXPECT_EQ(std::vector<std::string>{"a"}, Walk());
    ASSERT_NE(nullptr, added);
    EXPECT_EQ((std::vector<std::string>{"a", "added", "later"}), Walk());
}

TEST_F(BehaviourTest, EachManagerCallsItsOwnSlot)
{
    Make("b");
    s_Calls.clear();
    GetFixedBehaviourManager().Update();
    GetLateBehaviourManager().Update();
    EXPECT_TRUE(s_Calls.empty());
    EXPECT_TRUE(TypeOf<Behaviour>()->isAbstract);
    EXPECT_STREQ("Core", TypeOf<Behaviour>()->module);
}
} // namespace
