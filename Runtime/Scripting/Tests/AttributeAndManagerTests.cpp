// Engine attributes read from script classes, and the scripting manager's class maps and assembly table.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Scripting/ManagedAttributeManager.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/Transform.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Registration.h"

namespace AttributeTests
{
using TestCore::ZComponent;

// These classes say nothing of attributes themselves; the registrations further down attach them.
// The chains from Single and from Needy show how a lookup treats base classes, while Required and
// Plain carry no attribute.
class Required : public ZComponent
{
    TARVIK_CLASS(Required, ZComponent)
};
class Single : public ZComponent
{
    TARVIK_CLASS(Single, ZComponent)
};
// Registered without the attribute, which leaves a gap between the two carriers Single and
// SingleGrandChild.
class SingleChild : public Single
{
    TARVIK_CLASS(SingleChild, Single)
};
class SingleGrandChild : public SingleChild
{
    TARVIK_CLASS(SingleGrandChild, SingleChild)
};
class Needy : public ZComponent
{
    TARVIK_CLASS(Needy, ZComponent)
};
class NeedyChild : public Needy
{
    TARVIK_CLASS(NeedyChild, Needy)
};
class Early : public ZComponent
{
    TARVIK_CLASS(Early, ZComponent)
};
class Plain : public ZComponent
{
    TARVIK_CLASS(Plain, ZComponent)
};

Tarvik::Object* RequireOnlyFirst()
{
    auto* attribute = Tarvik::New<TestCore::RequireComponent>();
    attribute->m_Type0 = Required::StaticClass()->GetSystemType();
    return attribute;
}
// Fills the slots on both sides of an empty one: a reader that stopped at the first null would
// miss Plain.
Tarvik::Object* RequireTwo()
{
    auto* attribute = Tarvik::New<TestCore::RequireComponent>();
    attribute->m_Type0 = Required::StaticClass()->GetSystemType();
    attribute->m_Type2 = Plain::StaticClass()->GetSystemType();
    return attribute;
}
Tarvik::Object* OrderMinus50()
{
    auto* attribute = Tarvik::New<TestCore::DefaultExecutionOrder>();
    // Negative and not 0, so the value cannot be mistaken for the default and its sign has to
    // survive.
    attribute->m_Order = -50;
    return attribute;
}
} // namespace AttributeTests

using namespace AttributeTests;

TARVIK_REGISTER(Required, "BridgeTests.dll", "Tests", "Required") {}
TARVIK_REGISTER(Single, "BridgeTests.dll", "Tests", "Single")
{
    // Needs no factory, since the tests ask just whether the attribute is present.
    r.Attribute<TestCore::DisallowMultipleComponent>();
}
TARVIK_REGISTER(SingleChild, "BridgeTests.dll", "Tests", "SingleChild") {}
TARVIK_REGISTER(SingleGrandChild, "BridgeTests.dll", "Tests", "SingleGrandChild")
{
    r.Attribute<TestCore::DisallowMultipleComponent>();
}
TARVIK_REGISTER(Needy, "BridgeTests.dll", "Tests", "Needy")
{
    r.Attribute<TestCore::RequireComponent>(&RequireOnlyFirst);
}
TARVIK_REGISTER(NeedyChild, "BridgeTests.dll", "Tests", "NeedyChild")
{
    r.Attribute<TestCore::RequireComponent>(&RequireTwo);
}
TARVIK_REGISTER(Early, "BridgeTests.dll", "Tests", "Early")
{
    r.Attribute<TestCore::DefaultExecutionOrder>(&OrderMinus50);
}
TARVIK_REGISTER(Plain, "BridgeTests.dll", "Tests", "Plain") {}

namespace
{
// The engine's handle and the runtime's class record are the same address under two types, so
// handles can be compared directly with what the manager returns.
template <class T> ScriptingClassPtr ClassOf()
{
    return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
}

class ManagedAttributeTest : public ScriptingBridgeTest
{
protected:
    void TearDown() override
    {
        // Makes the attribute manager forget its cached answers, so that none is carried into the
        // next test. It runs before the base fixture is taken down.
        GetModuleCallbackRecord().beforeDomainUnload.Invoke();
        ScriptingBridgeTest::TearDown();
    }
    // Fetched anew at each use, so no reference is held across the unload callback.
    ManagedAttributeManager& Manager() { return *ManagedAttributeManager::Get(); }
};

TEST_F(ManagedAttributeTest, DisallowMultipleAnswersTheBaseMostCarrier)
{
    EXPECT_EQ(ClassOf<Single>(), Manager().FindDisallowMultipleClass(ClassOf<Single>()));
    EXPECT_EQ(ClassOf<Single>(), Manager().FindDisallowMultipleClass(ClassOf<SingleChild>()));
    // This class carries the attribute itself, and so does Single two levels up. The lookup must
    // therefore climb past the first carrier, and past SingleChild, which has none.
    EXPECT_EQ(ClassOf<Single>(), Manager().FindDisallowMultipleClass(ClassOf<SingleGrandChild>()));
    EXPECT_EQ(nullptr, Manager().FindDisallowMultipleClass(ClassOf<Plain>()));
}

TEST_F(ManagedAttributeTest, RequiredComponentsListEveryNamedTypeOfTheChain)
{
    // One array serves the three calls, which shows that a call replaces the old content: the
    // second expects three entries and not 1 + 3 = 4, the third expects none.
    dynamic_array<ScriptingClassPtr> required(kMemTempAlloc);
    Manager().GetRequiredComponents(ClassOf<Needy>(), required);
    ASSERT_EQ(1u, required.size());
    EXPECT_EQ(ClassOf<Required>(), required[0]);

    // The child's own attribute (two types), then the base's when the walk reaches the base.
    Manager().GetRequiredComponents(ClassOf<NeedyChild>(), required);
    // Required stands here twice, once from the child's attribute and once from the base's.
    // Duplicates are kept, so a caller has to cope with meeting the same class again.
    const std::vector<ScriptingClassPtr> expected = {ClassOf<Required>(), ClassOf<Plain>(), ClassOf<Required>()};
    EXPECT_EQ(expected, std::vector<ScriptingClassPtr>(required.begin(), required.end()));

    Manager().GetRequiredComponents(ClassOf<Plain>(), required);
    EXPECT_TRUE(required.empty());
}

TEST_F(ManagedAttributeTest, ExecutionOrderDefaultsToZeroAndIsCached)
{
    EXPECT_EQ(-50, Manager().GetDefaultExecutionOrder(ClassOf<Early>()));
    EXPECT_EQ(0, Manager().GetDefaultExecutionOrder(ClassOf<Plain>()));
    // Cached answers hold even once the attribute class is gone from the table.
    CoreScriptingClasses::Get().defaultExecutionOrder = nullptr;
    EXPECT_EQ(-50, Manager().GetDefaultExecutionOrder(ClassOf<Early>()));
    EXPECT_EQ(0, Manager().GetDefaultExecutionOrder(ClassOf<Plain>()));
    // The unload drops the cached -50. The attribute class is still null at this point, so the new
    // lookup finds nothing and Early falls back to 0.
    GetModuleCallbackRecord().beforeDomainUnload.Invoke();
    EXPECT_EQ(0, Manager().GetDefaultExecutionOrder(ClassOf<Early>()));
}

TEST_F(ManagedAttributeTest, AttributeUsageFallsBackToInheritedSingleEverywhere)
{
    // Plain declares no usage, so the defaults apply: single, inherited, and -1 for the targets,
    // which has all bits set.
    AttributeUsageInfo plain = ResolveAttributeUsage(ClassOf<Plain>());
    EXPECT_FALSE(plain.allowMultiple);
    EXPECT_TRUE(plain.inherited);
    EXPECT_EQ(-1, plain.validOn);
    AttributeUsageInfo require = ResolveAttributeUsage(ClassOf<TestCore::RequireComponent>());
    EXPECT_TRUE(require.allowMultiple);
    EXPECT_EQ(4, require.validOn);
    // The usage attribute is asked about its own usage: the lookup has to handle the very class it
    // reads the answers from.
    AttributeUsageInfo usage =
        ResolveAttributeUsage(ScriptingClassFromName(ScriptingCorlibImage(), "System", "AttributeUsageAttribute"));
    EXPECT_TRUE(usage.inherited);
    EXPECT_EQ(4, usage.validOn);
}

class ScriptingManagerTest : public ScriptingBridgeTest
{
};

TEST_F(ScriptingManagerTest, EngineClassesMapToTheScriptClassOfTheirNearestAncestor)
{
    // Fills the tables that the lookups below read, so it has to come first.
    m_Manager->RebuildEngineClassMaps();
    ScriptingClassPtr object = ClassOf<TestCore::ZObject>();
    ScriptingClassPtr component = ClassOf<TestCore::ZComponent>();
    ScriptingClassPtr gameObject = ClassOf<TestCore::ZGameObject>();

    EXPECT_EQ(object, m_Manager->GetScriptClassOfEngineClass(TypeOf<Object>()->GetRuntimeTypeIndex()));
    EXPECT_EQ(gameObject, m_Manager->GetScriptClassOfEngineClass(TypeOf<GameObject>()->GetRuntimeTypeIndex()));
    EXPECT_EQ(component, m_Manager->GetScriptClassOfEngineClass(TypeOf<Component>()->GetRuntimeTypeIndex()));
    EXPECT_EQ(ClassOf<ZorvaEngine::Transform>(),
              m_Manager->GetScriptClassOfEngineClass(TypeOf<Transform>()->GetRuntimeTypeIndex()));
    EXPECT_EQ(TypeOf<Transform>(), m_Manager->GetEngineTypeOfScriptClass(ClassOf<ZorvaEngine::Transform>()));
    // No script class of its own: the nearest ancestor's, and no way back.
    EXPECT_EQ(object, m_Manager->GetScriptClassOfEngineClass(TypeOf<PreloadData>()->GetRuntimeTypeIndex()));
    EXPECT_EQ(TypeOf<Component>(), m_Manager->GetEngineTypeOfScriptClass(component));
    EXPECT_EQ(TypeOf<GameObject>(), m_Manager->GetEngineTypeOfScriptClass(gameObject));
    // The runtime facade has to give the same answer as the manager's own map.
    EXPECT_EQ(TypeOf<Component>(), ScriptingClassGetEngineType(component));
    // Walker stands for no engine class, so the way back gives null and not the type of an
    // ancestor.
    EXPECT_EQ(nullptr, m_Manager->GetEngineTypeOfScriptClass(ClassOf<TestCore::Walker>()));
    // Index 1048576 lies beyond the table; the lookup has to check the range and answer null.
    EXPECT_EQ(nullptr, m_Manager->GetScriptClassOfEngineClass(1u << 20));
}

TEST_F(ScriptingManagerTest, AssemblySlotsAnswerNamesOnlyForLoadedImages)
{
    // Names and types are extended together because the manager's tables share one index. The
    // added assembly has no image to open, so its slot ends up with a name but a null image.
    dynamic_array<core::string> names(m_Manager->GetAssemblyNames());
    names.push_back("ZorvaEngine.VehiclesModule.dll");
    dynamic_array<int32_t> types(m_Manager->GetAssemblyTypes());
    types.push_back(0);
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    const size_t count = m_Manager->GetAssemblyCount();
    EXPECT_STREQ("ZorvaEngine.CoreModule.dll", m_Manager->GetAssemblyName(1).c_str());
    // The last slot is the added one. Its name is in the table, yet the answer is empty because
    // its image did not open; the next check asks one past the end.
    EXPECT_STREQ("", m_Manager->GetAssemblyName(count - 1).c_str());
    EXPECT_STREQ("", m_Manager->GetAssemblyName(count).c_str());
    // "Object" does exist in the Core module, so null shows that the search stays within the
    // module named and does not fall back to another image.
    EXPECT_EQ(nullptr, m_Manager->FindModuleClass("Object", "Vehicles"));
    EXPECT_EQ(ClassOf<TestCore::ZObject>(), m_Manager->FindModuleClass("Object", "Core"));
    EXPECT_TRUE(m_Manager->GetDebuggerOption().empty());
    EXPECT_EQ(nullptr, m_Manager->CreateObjectOfClass(nullptr));
    EXPECT_EQ(m_Manager, GetScriptingManager());
}
} // namespace
