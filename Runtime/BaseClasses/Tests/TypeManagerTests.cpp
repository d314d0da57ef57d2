/*
 * Checks how the type manager numbers classes, finds them and runs their callbacks. The first
 * group builds a private manager from hand-made records, so exact indices can be checked without
 * the engine's classes. The second group runs the same rules over the real registry, where only
 * relations between classes are fixed. Numbering gives every class a range that starts at its own
 * index and covers its descendants, which turns an ancestry check into a range check.
 */
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Tests/TestClasses.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// A class registry of its own, filled with hand-made records.
class IsolatedTypeManager : public ::testing::Test
{
protected:
    RuntimeType& Add(const char* name, int32_t id, RuntimeType* base, uint32_t flags = kTypeNoFlags,
                     RuntimeTypeClassCallback init = nullptr, RuntimeTypeClassCallback cleanup = nullptr,
                     const TypeAttribute* attributes = nullptr, uint64_t attributeCount = 0)
    {
        // Each record has its own heap allocation, so its address stays put while the vector
        // grows. The returned references and the base pointers of later records depend on that.
        m_Records.push_back(std::make_unique<RuntimeType>(RuntimeType(ZORVA_UNREGISTERED_RUNTIME_TYPE)));
        RuntimeType& record = *m_Records.back();
        TypeRegistrationDesc desc = {};
        desc.init = ZORVA_UNREGISTERED_RUNTIME_TYPE;
        desc.init.base = base;
        desc.init.className = name;
        desc.init.module = "Tests";
        desc.init.persistentTypeID = id;
        desc.init.isAbstract = (flags & kTypeIsAbstract) != 0;
        desc.init.isSealed = (flags & kTypeIsSealed) != 0;
        desc.init.attributes = attributes;
        desc.init.attributeCount = attributeCount;
        desc.type = &record;
        desc.initializeClass = init;
        desc.cleanupClass = cleanup;
        m_Manager.AddRuntimeType(desc);
        return record;
    }

    TypeManager m_Manager;
    std::vector<std::unique_ptr<RuntimeType>> m_Records;
};

// The callbacks below capture nothing, so they report through this shared list. It outlives a test
// and has to be cleared before use.
std::vector<std::string> s_CallbackOrder;

TEST_F(IsolatedTypeManager, NumbersEveryClassInsideTheRangeOfEachAncestor)
{
    RuntimeType& root = Add("Root", 0, nullptr, kTypeIsAbstract);
    RuntimeType& b = Add("B", 5, &root);
    RuntimeType& a = Add("A", 7, &root);
    RuntimeType& bb = Add("BB", 3, &b);
    RuntimeType& ba = Add("BA", 4, &b);
    RuntimeType& loose = Add("int", 100000, nullptr);
    // Indices exist only after this call, once all classes are added. A descendant count includes
    // the class itself: B has index 2 and count 3, so its range is 2 to 4. BB at 4 lies inside it
    // and A at 1 does not. The int record has no base and comes after Root's range of 0 to 4.
    m_Manager.InitializeDerivedFromInfo();

    EXPECT_EQ(0u, root.runtimeTypeIndex);
    EXPECT_EQ(5u, root.descendantCount);
    // Siblings by name: A before B, BA before BB, whatever the registration order.
    EXPECT_EQ(1u, a.runtimeTypeIndex);
    EXPECT_EQ(2u, b.runtimeTypeIndex);
    EXPECT_EQ(3u, ba.runtimeTypeIndex);
    EXPECT_EQ(4u, bb.runtimeTypeIndex);
    EXPECT_EQ(3u, b.descendantCount);
    EXPECT_EQ(5u, loose.runtimeTypeIndex);
    EXPECT_EQ(6u, m_Manager.GetRuntimeTypeCount());

    EXPECT_TRUE(bb.IsDerivedFrom(&b));
    EXPECT_TRUE(bb.IsDerivedFrom(&root));
    EXPECT_FALSE(a.IsDerivedFrom(&b));
    EXPECT_FALSE(b.IsDerivedFrom(&bb));
    EXPECT_FALSE(loose.IsDerivedFrom(&root));
    EXPECT_EQ(&ba, m_Manager.GetTypeByIndex(3));
}

TEST_F(IsolatedTypeManager, DuplicatePersistentIDIsReportedOnceAndTheLaterClassWins)
{
    Add("Root", 0, nullptr);
    LogCapture log;
    Add("First", 42, nullptr);
    RuntimeType& second = Add("Second", 42, nullptr);
    // The count is read before any lookup, so the conflict must be reported while the second class
    // is being added. The message names the later class first.
    EXPECT_EQ(1, log.Count("ClassID 42 (Second) conflicts with that of another class (First). Please resolve the "
                           "conflict."));
    EXPECT_EQ(&second, m_Manager.FindTypeByClassID(42));
}

TEST_F(IsolatedTypeManager, ClassCallbacksRunByPersistentID)
{
    Add("Root", 0, nullptr);
    s_CallbackOrder.clear();
    Add(
        "Late", 30, nullptr, kTypeNoFlags, [] { s_CallbackOrder.push_back("init 30"); },
        [] { s_CallbackOrder.push_back("cleanup 30"); });
    Add(
        "Early", 10, nullptr, kTypeNoFlags, [] { s_CallbackOrder.push_back("init 10"); },
        [] { s_CallbackOrder.push_back("cleanup 10"); });
    // Late is added before Early, yet 10 is initialised before 30. Cleanup runs in reverse, so a
    // class is cleaned up before those initialised ahead of it.
    m_Manager.CallInitializeClass();
    m_Manager.CallCleanupClass();
    EXPECT_EQ((std::vector<std::string>{"init 10", "init 30", "cleanup 30", "cleanup 10"}), s_CallbackOrder);
}

class TypeManagerTest : public EngineTest
{
};

TEST_F(TypeManagerTest, EveryRegisteredClassLiesInTheRangeOfItsAncestors)
{
    TypeManager& manager = TypeManager::Get();
    EXPECT_EQ(0u, TypeOf<Object>()->runtimeTypeIndex);
    uint32_t objectClasses = 0;
    for (RuntimeTypeIndex index = 0; index < manager.GetRuntimeTypeCount(); ++index)
    {
        const RuntimeType* type = manager.GetTypeByIndex(index);
        ASSERT_NE(nullptr, type);
        EXPECT_EQ(index, type->runtimeTypeIndex);
        // The walk follows the base pointers up to a class without one, so the numbered ranges are
        // checked against the declared ancestry at every level.
        for (const RuntimeType* ancestor = type->base; ancestor != nullptr; ancestor = ancestor->base)
            EXPECT_TRUE(type->IsDerivedFrom(ancestor)) << type->className << " outside " << ancestor->className;
        if (type->IsDerivedFrom(TypeOf<Object>()))
            ++objectClasses;
        // Records carry their persistent ID, name, base, factory and module.
        EXPECT_EQ(type, manager.FindTypeByClassID(type->persistentTypeID));
        EXPECT_EQ(type, manager.FindTypeByName(type->className));
        if (type->IsDerivedFrom(TypeOf<Object>()))
        {
            EXPECT_STRNE("undefined", type->module) << type->className;
        }
    }
    // The loop counted Object itself, as its descendant count does. Types outside Object's range
    // are in the registry too but are left out of both.
    EXPECT_EQ(objectClasses, TypeOf<Object>()->descendantCount);
    EXPECT_TRUE(TypeOf<Behaviour>()->IsDerivedFrom(TypeOf<Component>()));
    EXPECT_EQ(TypeOf<Component>(), TypeOf<Behaviour>()->base);
    EXPECT_NE(nullptr, TypeOf<GameObject>()->factory);
    EXPECT_EQ(1, TypeOf<GameObject>()->persistentTypeID);
}

TEST_F(TypeManagerTest, SiblingsAreNumberedByNameAndSealedClassesHaveNoDescendants)
{
    EXPECT_LT(TypeOf<TestSiblingAlpha>()->runtimeTypeIndex, TypeOf<TestSiblingZeta>()->runtimeTypeIndex);
    // The count includes the class itself, so 1 means no descendants.
    EXPECT_EQ(1u, TypeOf<TestSealedObject>()->descendantCount);
    EXPECT_TRUE(TypeOf<TestSealedObject>()->isSealed);
}

TEST_F(TypeManagerTest, AttributeBitsFollowTheClassesThatListThem)
{
    // An attribute can be asked in two ways: by type index for a yes or no, or through the type
    // for the listed value, with null when the class does not list it.
    EXPECT_TRUE(kTestMarkerAttribute.HasType(TypeOf<TestSealedObject>()->runtimeTypeIndex));
    EXPECT_FALSE(kTestMarkerAttribute.HasType(TypeOf<TestSiblingAlpha>()->runtimeTypeIndex));
    EXPECT_STREQ("marked", static_cast<const char*>(TypeOf<TestSealedObject>()->FindAttribute(kTestMarkerAttribute)));
    EXPECT_EQ(nullptr, TypeOf<TestSiblingAlpha>()->FindAttribute(kTestMarkerAttribute));
}

TEST_F(TypeManagerTest, FindTypeByNameFoldsCaseOnlyWhenAsked)
{
    TypeManager& manager = TypeManager::Get();
    EXPECT_EQ(nullptr, manager.FindTypeByName("gameobject"));
    EXPECT_EQ(TypeOf<GameObject>(), manager.FindTypeByName("gameobject", true));
    EXPECT_EQ(nullptr, manager.FindTypeByName("NoSuchClass", true));
    EXPECT_EQ(nullptr, manager.FindTypeByClassID(123456));
}

TEST_F(TypeManagerTest, PlaceholderOfAnUnknownIDIsStableAndDerivesFromNothing)
{
    const RuntimeType* first = TypeManager::Get().GetPlaceholderType(123456);
    // Asking twice must give the same record, so callers can compare placeholders by pointer.
    // Another unknown ID gets a record of its own.
    EXPECT_EQ(first, TypeManager::Get().GetPlaceholderType(123456));
    EXPECT_STREQ("[UNREGISTERED]", first->className);
    EXPECT_EQ(-1, first->size);
    EXPECT_FALSE(first->IsDerivedFrom(TypeOf<Object>()));
    EXPECT_NE(first, TypeManager::Get().GetPlaceholderType(123457));
}

TEST_F(TypeManagerTest, FindAllDerivedTypesCanLeaveOutAbstractClasses)
{
    dynamic_array<const RuntimeType*> all(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(TypeOf<GameManager>(), all, false);
    dynamic_array<const RuntimeType*> concrete(kMemTempAlloc);
    TypeManager::Get().FindAllDerivedTypes(TypeOf<GameManager>(), concrete, true);

    auto contains = [](const dynamic_array<const RuntimeType*>& list, const RuntimeType* type)
    {
        for (const RuntimeType* entry : list)
            if (entry == type)
                return true;
        return false;
    };
    // The full list includes GameManager itself, which is why its size equals the descendant
    // count. With abstract classes left out, the three manager bases disappear and the test's own
    // concrete manager remains.
    EXPECT_EQ(TypeOf<GameManager>()->descendantCount, all.size());
    EXPECT_TRUE(contains(all, TypeOf<GlobalGameManager>()));
    EXPECT_FALSE(contains(concrete, TypeOf<GameManager>()));
    EXPECT_FALSE(contains(concrete, TypeOf<GlobalGameManager>()));
    EXPECT_FALSE(contains(concrete, TypeOf<LevelGameManager>()));
    EXPECT_TRUE(contains(concrete, TypeOf<TestGlobalManager>()));
}
} // namespace
