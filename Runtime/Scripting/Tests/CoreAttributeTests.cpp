// The core module's attributes and the helpers through which the engine reads them: required and single
// components, execute modes, execution order, type relocation, and the descriptive attributes' defaults.
#include "Runtime/Scripting/Tests/TestCoreModule.h"
#include "ScriptAPI/Core/APIUpdaterRuntimeHelpers.h"
#include "ScriptAPI/Core/ApiAttributes.h"
#include "ScriptAPI/Core/AttributeHelperEngine.h"
#include "ScriptAPI/Core/InspectorAttributes.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>
#include <vector>

namespace CoreAttributeTests
{
using ZorvaEngine::MonoBehaviour;
using ZorvaEngine::RequireComponent;

// Declares small script classes, hangs attributes on them at registration and checks what the
// engine's helpers read back through the class's type. Registration hands over a function that
// makes the attribute, or just the attribute's type when no arguments are needed. The helpers
// under test follow different inheritance rules: some gather or search through base classes, while
// the execution order looks at the class alone. The relocation helpers answer through three string
// references that one test reuses from call to call. The descriptive attributes are constructed
// directly, without any class carrying them.
#define CORE_ATTRIBUTE_TEST_CLASS(Name, Base)                                                                          \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        TARVIK_CLASS(Name, Base)                                                                                       \
    };
// The bases matter: NeedsDerived, SingleDerived, Always and OrderedDerived each sit under another
// class of this list, and their tests depend on what that class carries. A base must stand above
// the class derived from it.
CORE_ATTRIBUTE_TEST_CLASS(NeededA, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(NeededB, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(NeedsOne, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(NeedsBase, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(NeedsDerived, NeedsBase)
CORE_ATTRIBUTE_TEST_CLASS(SingleBase, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(SingleDerived, SingleBase)
CORE_ATTRIBUTE_TEST_CLASS(EditMode, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(Always, EditMode)
CORE_ATTRIBUTE_TEST_CLASS(Ordered, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(OrderedDerived, Ordered)
CORE_ATTRIBUTE_TEST_CLASS(Moved, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(Redirected, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(RedirectedToAssembly, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(RedirectedWithoutNamespace, MonoBehaviour)
CORE_ATTRIBUTE_TEST_CLASS(ObsoleteOnly, MonoBehaviour)
#undef CORE_ATTRIBUTE_TEST_CLASS

template <class T> Tarvik::Object* Requires()
{
    // Names one type only, so the attribute's other two slots stay null.
    return Tarvik::New<RequireComponent>(Tarvik::TypeOf<T>());
}
// The text is a template argument, so each message yields its own plain function without captures.
// A string literal can't be such an argument, hence the named arrays below.
template <const char* Message> Tarvik::Object* Obsolete()
{
    return Tarvik::New<Tarvik::ObsoleteAttribute>(Tarvik::String::New(Message));
}
// The uneven blanks around the target are deliberate input: the result must still be "Game.Things"
// and "New", split at the last dot.
constexpr char kRedirect[] = "Old has been deprecated. Use New instead (ZorvaUpgradable) ->  Game.Things.New ";
// The bracketed part names the target assembly; without it the type's own assembly is the answer.
constexpr char kRedirectToAssembly[] = "Gone (ZorvaUpgradable) -> [Other.Module] Elsewhere.Renamed";
// No dot in the target: the namespace must then come from the type itself, "Tests".
constexpr char kRedirectNoNamespace[] = "Gone (ZorvaUpgradable) -> Renamed";
constexpr char kNoRedirect[] = "Just obsolete.";

// Makes a null string visible and distinct from an empty one, and lets the expected values be
// plain std::string.
std::string Utf8(Tarvik::String* text)
{
    return text != nullptr ? text->ToUtf8() : "(null)";
}

TARVIK_REGISTER(NeededA, TestCore::kTestImage, "Tests", "NeededA") {}
TARVIK_REGISTER(NeededB, TestCore::kTestImage, "Tests", "NeededB") {}
TARVIK_REGISTER(NeedsOne, TestCore::kTestImage, "Tests", "NeedsOne")
{
    r.Attribute<RequireComponent>(&Requires<NeededA>);
}
TARVIK_REGISTER(NeedsBase, TestCore::kTestImage, "Tests", "NeedsBase")
{
    r.Attribute<RequireComponent>(&Requires<NeededA>);
}
TARVIK_REGISTER(NeedsDerived, TestCore::kTestImage, "Tests", "NeedsDerived")
{
    r.Attribute<RequireComponent>(&Requires<NeededB>);
}
TARVIK_REGISTER(SingleBase, TestCore::kTestImage, "Tests", "SingleBase")
{
    r.Attribute<ZorvaEngine::DisallowMultipleComponent>();
}
// Carries the same attribute as its base, so the test can tell the nearest carrier from the
// topmost one.
TARVIK_REGISTER(SingleDerived, TestCore::kTestImage, "Tests", "SingleDerived")
{
    r.Attribute<ZorvaEngine::DisallowMultipleComponent>();
}
TARVIK_REGISTER(EditMode, TestCore::kTestImage, "Tests", "EditMode")
{
    r.Attribute<ZorvaEngine::ExecuteInEditMode>();
}
// Also inherits ExecuteInEditMode from EditMode. The test expects 2, not 1, so the class's own
// attribute has to win.
TARVIK_REGISTER(Always, TestCore::kTestImage, "Tests", "Always")
{
    r.Attribute<ZorvaEngine::ExecuteAlways>();
}
TARVIK_REGISTER(Ordered, TestCore::kTestImage, "Tests", "Ordered")
{
    // The unary plus turns the lambda into a plain function pointer, which works only while it
    // captures nothing.
    r.Attribute<ZorvaEngine::DefaultExecutionOrder>(+[]() -> Tarvik::Object*
                                                    { return Tarvik::New<ZorvaEngine::DefaultExecutionOrder>(-40); });
}
// Has no attribute of its own, though its base is ordered at -40: its order must be 0.
TARVIK_REGISTER(OrderedDerived, TestCore::kTestImage, "Tests", "OrderedDerived") {}
TARVIK_REGISTER(Moved, TestCore::kTestImage, "Tests", "Moved")
{
    using ZorvaEngine::_Scripting::APIUpdating::MovedFromAttribute;
    // The single string is the old namespace; the old assembly stays null, as the relocation test
    // checks.
    r.Attribute<MovedFromAttribute>(+[]() -> Tarvik::Object*
                                    { return Tarvik::New<MovedFromAttribute>(Tarvik::String::New("Old.Place")); });
}
TARVIK_REGISTER(Redirected, TestCore::kTestImage, "Tests", "Redirected")
{
    r.Attribute<Tarvik::ObsoleteAttribute>(&Obsolete<kRedirect>);
}
TARVIK_REGISTER(RedirectedToAssembly, TestCore::kTestImage, "Tests", "RedirectedToAssembly")
{
    r.Attribute<Tarvik::ObsoleteAttribute>(&Obsolete<kRedirectToAssembly>);
}
TARVIK_REGISTER(RedirectedWithoutNamespace, TestCore::kTestImage, "Tests", "RedirectedWithoutNamespace")
{
    r.Attribute<Tarvik::ObsoleteAttribute>(&Obsolete<kRedirectNoNamespace>);
}
TARVIK_REGISTER(ObsoleteOnly, TestCore::kTestImage, "Tests", "ObsoleteOnly")
{
    r.Attribute<Tarvik::ObsoleteAttribute>(&Obsolete<kNoRedirect>);
}

using Tarvik::SystemType;
using ZorvaEngine::AttributeHelperEngine;

class CoreAttributeTest : public ScriptingBridgeTest
{
};

// Copies the array so that whole lists can be compared. Null and empty both become an empty
// vector, so a test that expects null must look at the pointer itself.
std::vector<SystemType*> Types(Tarvik::Array<SystemType*>* array)
{
    return array != nullptr ? std::vector<SystemType*>(array->begin(), array->end()) : std::vector<SystemType*>{};
}

TEST_F(CoreAttributeTest, RequiredComponentsComeLevelByLevel)
{
    // A lone attribute of a direct script component: its three slots as they are.
    EXPECT_EQ((std::vector<SystemType*>{Tarvik::TypeOf<NeededA>(), nullptr, nullptr}),
              Types(AttributeHelperEngine::GetRequiredComponents(Tarvik::TypeOf<NeedsOne>())));
    // The class's own requirement comes first, then its base's. This list is packed to two
    // entries, unlike the lone attribute above, which keeps its null slots.
    EXPECT_EQ((std::vector<SystemType*>{Tarvik::TypeOf<NeededB>(), Tarvik::TypeOf<NeededA>()}),
              Types(AttributeHelperEngine::GetRequiredComponents(Tarvik::TypeOf<NeedsDerived>())));
    // No requirement at all gives null, not an empty array.
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetRequiredComponents(Tarvik::TypeOf<NeededA>()));

    // Both classes carry the attribute and the answer is the base: the search goes on upwards past
    // the first carrier.
    EXPECT_EQ(Tarvik::TypeOf<SingleBase>(),
              AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Tarvik::TypeOf<SingleDerived>()));
    EXPECT_EQ(nullptr, AttributeHelperEngine::GetParentTypeDisallowingMultipleInclusion(Tarvik::TypeOf<NeededA>()));

    EXPECT_EQ(1, AttributeHelperEngine::CheckIsEditorScript(Tarvik::TypeOf<EditMode>()));
    EXPECT_EQ(2, AttributeHelperEngine::CheckIsEditorScript(Tarvik::TypeOf<Always>()));
    EXPECT_EQ(0, AttributeHelperEngine::CheckIsEditorScript(Tarvik::TypeOf<NeededA>()));
    // A null type throws instead of counting as 0, the answer for a class without either
    // attribute.
    EXPECT_THROW(AttributeHelperEngine::CheckIsEditorScript(nullptr), Tarvik::ThrownException);

    EXPECT_EQ(-40, AttributeHelperEngine::GetDefaultExecutionOrderFor(Tarvik::TypeOf<Ordered>()));
    EXPECT_EQ(0, AttributeHelperEngine::GetDefaultExecutionOrderFor(Tarvik::TypeOf<OrderedDerived>()))
        << "own attribute only";
}

TEST_F(CoreAttributeTest, DescriptiveAttributesKeepTheirConstructorsDefaults)
{
    auto* menu = Tarvik::New<ZorvaEngine::ContextMenu>(Tarvik::String::New("x"));
    EXPECT_FALSE(menu->validate);
    EXPECT_EQ(1000000, menu->priority);
    // The longer constructor sets validate but must leave the same default priority as the short
    // one.
    auto* validating = Tarvik::New<ZorvaEngine::ContextMenu>(Tarvik::String::New("x"), true);
    EXPECT_TRUE(validating->validate);
    EXPECT_EQ(1000000, validating->priority);
    EXPECT_EQ(8.0f, Tarvik::New<ZorvaEngine::FieldGapAttribute>()->height);
    auto* required = Tarvik::New<RequireComponent>(Tarvik::TypeOf<NeededA>());
    EXPECT_EQ(nullptr, required->m_Type1);
    EXPECT_EQ(nullptr, required->m_Type2);

    using ZorvaEngine::ParameterDefaultTextAttribute;
    // Makes a new attribute on each call, so the comparisons below can only succeed by value, not
    // by identity.
    auto text = [](const char* value)
    { return Tarvik::New<ParameterDefaultTextAttribute>(value != nullptr ? Tarvik::String::New(value) : nullptr); };
    EXPECT_TRUE(text(nullptr)->Equals(text(nullptr)));
    EXPECT_TRUE(text("0")->Equals(text("0")));
    // Attributes that are equal must hash alike, or hashed collections would treat them as
    // different.
    EXPECT_EQ(text("0")->GetHashCode(), text("0")->GetHashCode());
    EXPECT_FALSE(text("0")->Equals(text(nullptr)));
    // Null is tried on both sides, because Equals reads its own text in one case and the other's
    // in the next.
    EXPECT_FALSE(text(nullptr)->Equals(text("0")));
    // The same text in a plain string is not equal: the other object has to be an attribute too.
    EXPECT_FALSE(text("0")->Equals(Tarvik::String::New("0")));

    // The number is turned into a name, while the string constructor below gives its text back
    // unchanged.
    EXPECT_EQ("Internal", Tarvik::New<ZorvaEngine::ApiRuleAttribute>(2)->ToString()->ToUtf8());
    EXPECT_EQ("custom",
              Tarvik::New<ZorvaEngine::ApiRuleAttribute>(Tarvik::String::New("custom"))->ToString()->ToUtf8());
    // The same text is refused with false and kept with true, so the flag alone decides whether
    // the constructor throws.
    EXPECT_THROW(Tarvik::New<ZorvaEngine::EngineVersionStampAttribute>(Tarvik::String::New("1.0"), false),
                 Tarvik::ThrownException);
    EXPECT_EQ(
        "1.0",
        Tarvik::New<ZorvaEngine::EngineVersionStampAttribute>(Tarvik::String::New("1.0"), true)->m_Version->ToUtf8());
}

TEST_F(CoreAttributeTest, TypeRelocationComesFromMovedFromOrAnObsoleteRedirection)
{
    using ZorvaEngine::_Scripting::APIUpdating::APIUpdaterRuntimeHelpers;
    // Passed by reference to each call below and not reset in between, so what a call leaves
    // behind is part of the check.
    Tarvik::String* assembly = nullptr;
    Tarvik::String* nameSpace = nullptr;
    Tarvik::String* className = nullptr;
    EXPECT_TRUE(APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(Tarvik::TypeOf<Moved>(), assembly, nameSpace,
                                                                           className));
    EXPECT_EQ("(null)", Utf8(assembly));
    EXPECT_EQ("Old.Place", Utf8(nameSpace));
    // Only the answer is checked here, not what the three strings hold after the miss.
    EXPECT_FALSE(APIUpdaterRuntimeHelpers::GetMovedFromAttributeDataForType(Tarvik::TypeOf<NeededA>(), assembly,
                                                                            nameSpace, className));

    struct Case
    {
        SystemType* type;
        bool found;
        std::string assembly, nameSpace, className;
    };
    // Read from the class itself, so the expectation holds whatever name the test image reports.
    const std::string ownAssembly = Tarvik::ClassFromSystemType(Tarvik::TypeOf<Redirected>())->GetImage()->Name();
    // The order matters: ObsoleteOnly follows a row that leaves "Tests" and "Renamed" in the
    // strings, so its "(null)" values show that a failed call clears them.
    const Case cases[] = {
        {Tarvik::TypeOf<Redirected>(), true, ownAssembly, "Game.Things", "New"},
        {Tarvik::TypeOf<RedirectedToAssembly>(), true, "Other.Module", "Elsewhere", "Renamed"},
        {Tarvik::TypeOf<RedirectedWithoutNamespace>(), true, ownAssembly, "Tests", "Renamed"},
        {Tarvik::TypeOf<ObsoleteOnly>(), false, "(null)", "(null)", "(null)"},
        {Tarvik::TypeOf<NeededA>(), false, "(null)", "(null)", "(null)"},
    };
    for (const Case& c : cases)
    {
        // Adds the class name to a failure, which otherwise would not tell which row it came from.
        SCOPED_TRACE(Tarvik::ClassFromSystemType(c.type)->Name());
        EXPECT_EQ(c.found,
                  APIUpdaterRuntimeHelpers::GetObsoleteTypeRedirection(c.type, assembly, nameSpace, className));
        EXPECT_EQ(c.assembly, Utf8(assembly));
        EXPECT_EQ(c.nameSpace, Utf8(nameSpace));
        EXPECT_EQ(c.className, Utf8(className));
    }
}
} // namespace CoreAttributeTests
