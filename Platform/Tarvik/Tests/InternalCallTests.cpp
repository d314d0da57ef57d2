#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <string>

using namespace Tarvik;

namespace
{
int32_t IsValid(int32_t handle)
{
    return handle != 0 ? 1 : 0;
}
int32_t First()
{
    return 1;
}
int32_t Second()
{
    return 2;
}

std::string MissingMessage(const char* name)
{
    try
    {
        ResolveInternalCallOrThrow(name);
    }
    catch (const ThrownException& e)
    {
        EXPECT_EQ(e.Get()->GetClass(), MissingMethodException::StaticClass());
        return e.Get()->GetMessage()->ToUtf8();
    }
    return "(resolved)";
}
} // namespace

TEST(InternalCalls, Resolution)
{
    AddInternalCall("Tests.Scene::IsValidInternal", &IsValid);
    auto fn = &IsValid;
    struct Case
    {
        const char* requested;
        bool found;
    };
    const Case cases[] = {
        {"Tests.Scene::IsValidInternal", true},
        {"Tests.Scene::IsValidInternal(System.Int32)", true}, // cut before "("
        {"Tests.Scene::IsValidInternal()", true},
        {"Tests.Scene::isvalidinternal", false}, // case counts
        {"Tests.Scene::IsValid", false},
        {"Tests.Scene::Missing(System.Int32)", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.requested);
        NativeFunction resolved = ResolveInternalCall(c.requested);
        EXPECT_EQ(resolved, c.found ? reinterpret_cast<NativeFunction>(fn) : nullptr);
    }
    EXPECT_EQ(ResolveInternalCall(nullptr), nullptr);
}

TEST(InternalCalls, LastRegistrationWins)
{
    AddInternalCall("Tests.Twice::Get", &First);
    AddInternalCall("Tests.Twice::Get", &Second);
    EXPECT_EQ(reinterpret_cast<int32_t (*)()>(ResolveInternalCall("Tests.Twice::Get()"))(), 2);
}

TEST(InternalCalls, MissingNamesRaiseOnEveryCall)
{
    EXPECT_EQ(MissingMessage("Tests.Nowhere::Run(System.String,System.Single&)"),
              "Tests.Nowhere::Run(System.String,System.Single&)");

    static InternalCall<int32_t()> call("Tests.Late::Get()");
    for (int i = 0; i < 2; ++i)
        EXPECT_THROW(call(), ThrownException); // the slot stays empty: every call tries again
    AddInternalCall("Tests.Late::Get", &First);
    EXPECT_EQ(call(), 1);
    AddInternalCall("Tests.Late::Get", &Second);
    EXPECT_EQ(call(), 1); // resolved once, then kept
}
