#include "Runtime/Mono/ExecutionOrderManager.h"
#include <algorithm>
#include <list>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/Tests/SerializeTestClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"

namespace
{
class AwakeFromLoadQueueTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        AwakeJournal().clear();
        AwakeFromLoadQueue::ResetClassAwakeSettings();
    }
    void TearDown() override
    {
        for (Object* object : m_Objects)
            DeleteObjectAndUnregister(object);
        ExecutionOrderManager::Get()->SetTypeOrder(TypeOf<TestAsset>(), ExecutionOrderManager::kNoLoadCategory, 0);
        AwakeFromLoadQueue::ResetClassAwakeSettings();
        EngineTest::TearDown();
    }
    template <class T> T& Make(const char* name)
    {
        T* object = static_cast<T*>(Object::Produce(TypeOf<T>(), TypeOf<T>(), kInstanceIDNone, kMemBaseObject,
                                                   kCreateObjectDefault));
        object->m_Name = name;
        m_Objects.push_back(object);
        return *object;
    }
    TestScriptHost& MakeHost(const char* name, int32_t order)
    {
        TestScriptHost& host = Make<TestScriptHost>(name);
        m_Caches.emplace_back();
        MonoScriptCache& cache = m_Caches.back();
        cache.klass = nullptr;
        cache.scriptStatus = 0;
        cache.executionOrder = order;
        cache.referenceCount = 1;
        host.m_Ref.SetScriptCache(&cache);
        return host;
    }

    std::vector<Object*> m_Objects;
    std::list<MonoScriptCache> m_Caches;
};

TEST_F(AwakeFromLoadQueueTest, KindsFollowTheClassTable)
{
    struct Case
    {
        const RuntimeType* type;
        int32_t kind;
    } cases[] = {
        {TypeOf<TestAwakeManager>(), 0}, {TypeOf<GameObject>(), 1},           {TypeOf<Transform>(), 2},
        {TypeOf<TestAsset>(), 7},        {TypeOf<TestAwakeComponent>(), 14}, {TypeOf<TestScriptHost>(), 18},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.kind, AwakeFromLoadQueue::GetKind(c.type)) << c.type->className;

    ExecutionOrderManager::Get()->SetTypeOrder(TypeOf<TestAsset>(), 18, -100);
    EXPECT_EQ(18, AwakeFromLoadQueue::GetKind(TypeOf<TestAsset>()));
}

TEST_F(AwakeFromLoadQueueTest, LoadOrderIsByKindThenInstanceID)
{
    // Created in reverse of the expected order, so instance IDs alone would give the wrong one.
    TestAwakeComponent& component = Make<TestAwakeComponent>("component");
    TestAsset& assetB = Make<TestAsset>("assetB");
    TestAsset& assetA = Make<TestAsset>("assetA");
    TestAwakeManager& manager = *static_cast<TestAwakeManager*>(Object::Produce(
        TypeOf<TestAwakeManager>(), TypeOf<TestAwakeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    m_Objects.push_back(&manager);

    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* object : std::vector<Object*>{&component, &assetB, &assetA, &manager})
        queue.Add(*object);
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    // Run-time IDs fall: assetA was made after assetB, so it has the lower ID.
    EXPECT_EQ((std::vector<std::string>{"TestAwakeManager", "assetA", "assetB", "component"}), AwakeJournal());
}

// Queues arrive in ascending, descending or mixed ID order (as the integration table hands them out);
// each awakes in ascending ID order.
TEST_F(AwakeFromLoadQueueTest, AnyAddOrderAwakesByAscendingInstanceID)
{
    // Run-time IDs fall: a3 has the lowest ID.
    Object* assets[] = {&Make<TestAsset>("a0"), &Make<TestAsset>("a1"), &Make<TestAsset>("a2"), &Make<TestAsset>("a3")};
    const std::vector<std::vector<int>> orders = {{3, 2, 1, 0}, {0, 1, 2, 3}, {2, 0, 3, 1}, {1, 3}, {0}};
    for (const std::vector<int>& order : orders)
    {
        AwakeJournal().clear();
        AwakeFromLoadQueue queue(kMemTempAlloc);
        for (int index : order)
            queue.Add(*assets[index]);
        queue.AwakeFromLoadAll(kDidLoadFromDisk);
        std::vector<int> sorted = order;
        std::sort(sorted.rbegin(), sorted.rend());
        std::vector<std::string> expected;
        for (int index : sorted)
            expected.push_back("a" + std::to_string(index));
        EXPECT_EQ(expected, AwakeJournal()) << "first added a" << order[0];
    }
}

TEST_F(AwakeFromLoadQueueTest, DestroyedObjectsAreSkipped)
{
    TestAsset& kept = Make<TestAsset>("kept");
    TestAsset& gone = Make<TestAsset>("gone");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(kept);
    queue.Add(gone);
    m_Objects.pop_back();
    DeleteObjectAndUnregister(&gone);
    queue.AwakeInExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
    EXPECT_EQ((std::vector<std::string>{"kept", "kept"}), AwakeJournal());
}

TEST_F(AwakeFromLoadQueueTest, ScriptHostsRunInExecutionOrderThenHigherIDFirst)
{
    TestScriptHost& late = MakeHost("late", 0);
    TestScriptHost& early = MakeHost("early", -100);
    TestScriptHost& tieLow = MakeHost("tieLow", 5);  // higher ID (created first)
    TestScriptHost& tieHigh = MakeHost("tieHigh", 5);
    AwakeFromLoadQueue queue(kMemTempAlloc);
    for (Object* object : std::vector<Object*>{&late, &tieHigh, &early, &tieLow})
        queue.Add(*object);
    queue.AwakeInExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ((std::vector<std::string>{"early", "late", "tieLow", "tieHigh"}), AwakeJournal());
}

TEST_F(AwakeFromLoadQueueTest, ClassMovedToTheHostKindSortsByItsTableOrder)
{
    ExecutionOrderManager::Get()->SetTypeOrder(TypeOf<TestAsset>(), 18, -100);
    TestScriptHost& host = MakeHost("host", -50);
    TestAsset& asset = Make<TestAsset>("asset");
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(host);
    queue.Add(asset);
    queue.AwakeInExecutionOrder(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ((std::vector<std::string>{"asset", "host"}), AwakeJournal());
}

TEST_F(AwakeFromLoadQueueTest, PublishMakesProducedObjectsVisible)
{
    Object* object = Object::Produce(TypeOf<TestAsset>(), TypeOf<TestAsset>(), 123456, kMemBaseObject,
                                     kCreateObjectFromNonMainThread);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(nullptr, Object::IDToPointer(123456));
    AwakeFromLoadQueue queue(kMemTempAlloc);
    queue.Add(*object);
    queue.PublishInstanceIDs();
    EXPECT_EQ(object, Object::IDToPointer(123456));
    m_Objects.push_back(object);
}
} // namespace
