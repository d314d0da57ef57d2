// The shared-internals module: the binding annotations' validating constructors and flags, and the shared
// formatter's invariant number format under a culture that writes decimal commas.

#include "ScriptAPI/SharedInternals/BindingAnnotations.h"
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Tarvik/Culture.h"
#include "Tarvik/Format.h"

#include <gtest/gtest.h>

namespace
{
using modulescripts::ModuleScriptTest;
using modulescripts::RaisedBy;
namespace B = ZorvaEngine::Bindings;

// Adds nothing to the base fixture, which supplies Text() and the running script domain the
// annotations are made in.
class BindingAnnotationTest : public ModuleScriptTest
{
};

TEST_F(BindingAnnotationTest, ValidatingConstructorsRefuseNullAndEmptyTexts)
{
    // Captureless lambdas convert to plain function pointers, so one table can hold the
    // constructors of four unrelated classes. The name only labels a failing row.
    const struct
    {
        const char* name;
        void (*make)(Tarvik::String*);
    } constructors[] = {
        {"header", [](Tarvik::String* t) { Tarvik::New<B::HeaderBinding>(t); }},
        {"name", [](Tarvik::String* t) { Tarvik::New<B::NameBinding>(t); }},
        {"method", [](Tarvik::String* t) { Tarvik::New<B::MethodBinding>(t); }},
        {"native type", [](Tarvik::String* t) { Tarvik::New<B::NativeTypeBinding>(t); }},
    };
    for (const auto& c : constructors)
    {
        // Class names are compared exactly, so the two refusals stay distinct: "" must give
        // ArgumentException itself, and null the more specific ArgumentNullException.
        EXPECT_EQ("System.ArgumentException", RaisedBy([&] { c.make(Text("")); }).className) << c.name;
        EXPECT_EQ("System.ArgumentNullException", RaisedBy([&] { c.make(nullptr); }).className) << c.name;
        // An empty class name means nothing was raised. The text's form is not judged: the method
        // and native type constructors take this header path too.
        EXPECT_EQ("", RaisedBy([&] { c.make(Text("Runtime/Misc/SystemInfo.h")); }).className) << c.name;
    }
    auto* header = Tarvik::New<B::HeaderBinding>(Text("Modules/Physics2D/Public/Collider2D.h"));
    EXPECT_EQ("Modules/Physics2D/Public/Collider2D.h", header->m_Header->ToUtf8());
    // With the text alone, the kind stays 0.
    auto* type = Tarvik::New<B::NativeTypeBinding>(Text("Runtime/Geometry/AABB.h"));
    EXPECT_EQ(0, type->m_Kind);
}

TEST_F(BindingAnnotationTest, FlagsAndTextsAreKeptAsGiven)
{
    // The form without arguments sets the free-function flag by itself and leaves the name null,
    // not an empty string.
    auto* freeFunction = Tarvik::New<B::FreeFunctionBinding>();
    EXPECT_TRUE(freeFunction->m_IsFreeFunction);
    EXPECT_FALSE(freeFunction->m_ThreadFlag);
    EXPECT_FALSE(freeFunction->m_ErrorOutParam);
    EXPECT_FALSE(freeFunction->m_PassesSelf);
    EXPECT_EQ(nullptr, freeFunction->m_Name);
    // The second argument goes to the thread flag; the free-function flag is still set without
    // being passed.
    auto* threaded = Tarvik::New<B::FreeFunctionBinding>(Text("AnimationCurveBindings::Internal_Create"), true);
    EXPECT_TRUE(threaded->m_IsFreeFunction && threaded->m_ThreadFlag);
    auto* property = Tarvik::New<B::PropertyBinding>(Text("left"), false, 1);
    EXPECT_EQ(1, property->m_TargetKind);
    EXPECT_FALSE(property->m_IsFreeFunction);

    auto* both = Tarvik::New<B::NativeStructBinding>(Text("ContactFilter"), Text("struct ContactFilter;"));
    EXPECT_EQ("ContactFilter", both->m_Name->ToUtf8());
    EXPECT_EQ("struct ContactFilter;", both->m_Declaration->ToUtf8());
    // Given only a name, the constructor builds the declaration itself: "AABB" becomes "struct
    // AABB", with no semicolon. The two-argument form above keeps the caller's text, semicolon
    // included.
    EXPECT_EQ("struct AABB", Tarvik::New<B::NativeStructBinding>(Text("AABB"))->m_Declaration->ToUtf8());
    EXPECT_EQ(1, Tarvik::New<B::AccessorBinding>(Text("GetPhysicsManager2D()"), 1)->m_JoinKind);
    // Without a second argument the join kind is 0.
    EXPECT_EQ(0, Tarvik::New<B::AccessorBinding>(Text("GetPhysicsManager().GetPhysicsQuery()"))->m_JoinKind);
    EXPECT_TRUE(Tarvik::New<B::ConditionBinding>(Text("PLATFORM_IOS"))->m_Enabled);
    auto* use = Tarvik::New<B::NativeCodeUse>(Text("particleSystemParticle"));
    // The setter changes only its own field, so m_Flag must still be false afterwards.
    use->set_hasProxy(true);
    EXPECT_TRUE(use->m_HasProxy);
    EXPECT_FALSE(use->m_Flag);
}

TEST_F(BindingAnnotationTest, TheSharedFormatterWritesADecimalPointUnderADecimalCommaCulture)
{
    // With this format current, a culture-aware formatter would write 1.5 as "1,5".
    const Tarvik::NumberFormat comma = {",", "-", "NaN", "Infinity", "-Infinity", ".", "+"};
    const Tarvik::NumberFormat* previous = Tarvik::SetCurrentNumberFormat(&comma);
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = Tarvik::Box(1.5);
    const std::string text = ZorvaEngine::ZorvaString::InvariantFormat(Text("value {0}"), args)->ToUtf8();
    // The earlier format goes back before the check and before the local comma format goes out of
    // scope, so neither later tests nor the runtime are left with it.
    Tarvik::SetCurrentNumberFormat(previous);
    EXPECT_EQ("value 1.5", text);
}
} // namespace
