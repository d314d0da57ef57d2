// The script rules of adding a component: the script's own state, classes that forbid a second instance
// on one game object, and components a script class requires, native or script.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Transform/RectTransform.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace RuleTests
{
using TestCore::ZComponent;
using TestCore::ZMonoBehaviour;

// The classes here have empty bodies because the rules under test look at the class, its bases and
// its attributes, not at fields.
class OnlyOne : public ZMonoBehaviour
{
    TARVIK_CLASS(OnlyOne, ZMonoBehaviour)
};
// Carries no attribute of its own, so any refusal it meets comes from the one on its base class.
class OnlyOneChild : public OnlyOne
{
    TARVIK_CLASS(OnlyOneChild, OnlyOne)
};
class Helper : public ZMonoBehaviour
{
    TARVIK_CLASS(Helper, ZMonoBehaviour)
};
// No test lists a script asset for this class. Adding one would break the checks that it is
// skipped as a requirement and still added directly.
class Unlisted : public ZMonoBehaviour
{
    TARVIK_CLASS(Unlisted, ZMonoBehaviour)
};
// Registered as "RuleNeedy", so a lookup by name has to use that and not the C++ name.
class Needy : public ZMonoBehaviour
{
    TARVIK_CLASS(Needy, ZMonoBehaviour)
};
class Unfinished : public ZMonoBehaviour
{
    TARVIK_CLASS(Unfinished, ZMonoBehaviour)

public:
    // The pure virtual method is what makes the class abstract, which is the reason it gets
    // refused.
    virtual void Update() = 0;
};
// The script side of the engine's RectTransform, in the core module where the class maps look.
class ZRectTransform : public ZComponent
{
    TARVIK_CLASS(ZRectTransform, ZComponent)
};

// Builds the attribute with one requirement of each kind: a script with an asset, a native
// component named by its script type, and a script without an asset.
Tarvik::Object* RequireHelperAndLayout()
{
    auto* attribute = Tarvik::New<TestCore::RequireComponent>();
    attribute->m_Type0 = Helper::StaticClass()->GetSystemType();
    attribute->m_Type1 = ZRectTransform::StaticClass()->GetSystemType();
    attribute->m_Type2 = Unlisted::StaticClass()->GetSystemType();
    return attribute;
}
} // namespace RuleTests

TARVIK_REGISTER(RuleTests::OnlyOne, TestCore::kTestImage, "Tests", "OnlyOne")
{
    r.Attribute<TestCore::DisallowMultipleComponent>();
}
TARVIK_REGISTER(RuleTests::OnlyOneChild, TestCore::kTestImage, "Tests", "OnlyOneChild") {}
TARVIK_REGISTER(RuleTests::Helper, TestCore::kTestImage, "Tests", "Helper") {}
TARVIK_REGISTER(RuleTests::Unlisted, TestCore::kTestImage, "Tests", "Unlisted") {}
TARVIK_REGISTER(RuleTests::Needy, TestCore::kTestImage, "Tests", "RuleNeedy")
{
    r.Attribute<TestCore::RequireComponent>(&RuleTests::RequireHelperAndLayout);
}
TARVIK_REGISTER(RuleTests::Unfinished, TestCore::kTestImage, "Tests", "Unfinished") {}
TARVIK_REGISTER(RuleTests::ZRectTransform, TestCore::kCoreModule, "ZorvaEngine", "RectTransform") {}

namespace
{
class ScriptComponentRulesTest : public ScriptingBridgeTest
{
protected:
    void SetUp() override
    {
        ScriptingBridgeTest::SetUp();
        InstallScriptHostServices();
        // Needed for the required-component test, where the attribute names the script-side
        // RectTransform and the native one has to be added.
        m_Manager->RebuildEngineClassMaps();
    }
    void TearDown() override
    {
        // Game objects go before the script assets their components refer to. They are held as
        // plain pointers, so a test must not destroy one itself.
        for (GameObject* gameObject : m_GameObjects)
            DestroyObjectHighLevel(gameObject);
        for (InstanceID id : m_Scripts)
            DestroyObjectByInstanceID(id, false);
        ScriptingBridgeTest::TearDown();
    }
    template <class T> static ScriptingClassPtr Class()
    {
        return reinterpret_cast<ScriptingClassPtr>(T::StaticClass());
    }
    // Lists a script asset of the class, as the build does.
    void List(ScriptingClassPtr klass) { m_Scripts.push_back(CreateMonoScriptForClass(klass)->GetInstanceID()); }
    // Each object starts with a Transform, which the component counts in the tests include.
    GameObject& Make(const char* name)
    {
        m_GameObjects.push_back(&CreateGameObject(name, "Transform", nullptr));
        return *m_GameObjects.back();
    }
    // The refusal text, empty when the component was added.
    static std::string Add(GameObject& gameObject, ScriptingClassPtr klass)
    {
        // A fresh string for each call, so text from an earlier refusal cannot be taken for a new
        // one.
        core::string error;
        Component* added = ::AddComponent(gameObject, TypeOf<::MonoBehaviour>(), klass, &error);
        // Ties the two results together: a null component must come with a text, and an added one
        // must leave it empty.
        EXPECT_EQ(added == nullptr, !error.empty()) << error.c_str();
        return error.c_str();
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<InstanceID> m_Scripts;
};

TEST_F(ScriptComponentRulesTest, ASingleInstanceClassRefusesASecondOfItsKind)
{
    // Both classes get an asset because the single-instance check is made only for listed scripts.
    List(Class<RuleTests::OnlyOne>());
    List(Class<RuleTests::OnlyOneChild>());
    GameObject& first = Make("First");
    GameObject& second = Make("Second");
    EXPECT_EQ("", Add(first, Class<RuleTests::OnlyOne>()));
    EXPECT_EQ("", Add(first, Class<RuleTests::Helper>())); // other classes stay welcome
    EXPECT_EQ("", Add(second, Class<RuleTests::OnlyOneChild>()));
    // The rule works in both directions of inheritance: an OnlyOne blocks its child class, and a
    // child blocks OnlyOne. Only the last case, where the class present differs from the base
    // being asked for, gets the extra sentence.
    const struct
    {
        GameObject* gameObject;
        ScriptingClassPtr klass;
        std::string refusal;
    } cases[] = {
        {&first, Class<RuleTests::OnlyOne>(),
         "Can't add 'OnlyOne' to First because a 'OnlyOne' is already added to the game object!"},
        {&first, Class<RuleTests::OnlyOneChild>(),
         "Can't add 'OnlyOneChild' to First because a 'OnlyOne' is already added to the game object!"},
        {&second, Class<RuleTests::OnlyOne>(),
         "Can't add 'OnlyOne' to Second because a 'OnlyOneChild' is already added to the game object!\n"
         "A GameObject can only contain one 'OnlyOne' component."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.refusal, Add(*c.gameObject, c.klass));
    // Refused adds leave nothing behind: Transform, OnlyOne and Helper on the first object,
    // Transform and OnlyOneChild on the second.
    EXPECT_EQ(3, first.GetComponentCount());
    EXPECT_EQ(2, second.GetComponentCount());
}

TEST_F(ScriptComponentRulesTest, RequiredComponentsComeFirstAndUnlistedScriptsAreLeftOut)
{
    // Helper is listed and Unlisted is not, so of the two required scripts just Helper is added.
    // With both, the count below would be 4 instead of 3.
    List(Class<RuleTests::Helper>());
    GameObject& gameObject = Make("Needs");
    EXPECT_EQ("", Add(gameObject, Class<RuleTests::Needy>()));
    // The native requirement replaced the plain transform; the helper script came before the needy one.
    ASSERT_EQ(3, gameObject.GetComponentCount());
    EXPECT_TRUE(gameObject.GetComponentAtIndex(0).Is<UI::RectTransform>());
    // The cast is unchecked, so pass only the index of a script component; index 0 holds the
    // transform.
    auto scriptOf = [&](int index)
    {
        return static_cast<::MonoBehaviour&>(gameObject.GetComponentAtIndex(index))
            .GetManagedMonoReference()
            .GetScriptClass();
    };
    EXPECT_EQ(Class<RuleTests::Helper>(), scriptOf(1));
    EXPECT_EQ(Class<RuleTests::Needy>(), scriptOf(2));

    // Everything required is there now: a second one adds only itself.
    EXPECT_EQ("", Add(gameObject, Class<RuleTests::Needy>()));
    // From 3 to 4: neither the helper nor the transform is added again, and RuleNeedy itself may
    // appear twice.
    EXPECT_EQ(4, gameObject.GetComponentCount());
}

TEST_F(ScriptComponentRulesTest, ScriptsAreCheckedAndFoundByName)
{
    // The abstract check runs only for a class with an asset, so this listing is what brings about
    // the refusal.
    List(Class<RuleTests::Unfinished>());
    List(Class<RuleTests::Helper>());
    GameObject& gameObject = Make("Checked");
    EXPECT_EQ("Can't add script behaviour Unfinished. The script class can't be abstract!",
              Add(gameObject, Class<RuleTests::Unfinished>()));
    // Without a script asset the class is still added: the checks need the asset.
    EXPECT_EQ("", Add(gameObject, Class<RuleTests::Unlisted>()));

    core::string error;
    // The overload that takes a name finds the class through its listed script, by namespace and
    // class name.
    Component* byName = ::AddComponent(gameObject, "Tests.Helper", &error);
    ASSERT_NE(nullptr, byName);
    EXPECT_EQ(Class<RuleTests::Helper>(),
              static_cast<::MonoBehaviour*>(byName)->GetManagedMonoReference().GetScriptClass());
    // An unknown name returns null and fills in the same error string, which the successful call
    // before it also used.
    EXPECT_EQ(nullptr, ::AddComponent(gameObject, "Tests.Nothing", &error));
    EXPECT_STREQ("Can't add component because class 'Tests.Nothing' doesn't exist!", error.c_str());
}
} // namespace
