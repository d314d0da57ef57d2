#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <string>
#include <thread>
#include <vector>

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

// The table copies each name: names handed in from one buffer overwritten after each call, more of them
// than the table's first slot array holds (so it grows while full of names) and one longer than a name
// block, are all found afterwards, whole and cut before "(", from four threads at once, with what entering
// them in order into a plain map gives.
TEST(InternalCalls, ManyCopiedNamesResolveFromSeveralThreadsAsEnteredInOrder)
{
    const NativeFunction functions[3] = {reinterpret_cast<NativeFunction>(&First),
                                         reinterpret_cast<NativeFunction>(&Second),
                                         reinterpret_cast<NativeFunction>(&IsValid)};
    std::map<std::string, NativeFunction> expected;
    std::string buffer;
    for (int i = 0; i < 3000; ++i)
    {
        std::string name = "Tests.Many.Class" + std::to_string(i % 53) + "::Method" + std::to_string(i);
        if (i == 1500)
            name += std::string(20 * 1024, 'x');
        // Every fifth name comes again later with another function: the later one must win.
        const int repeat = i >= 2000 ? (i - 2000) * 2 : -1;
        if (repeat >= 0 && repeat < 2000 && repeat % 5 == 0)
            name = "Tests.Many.Class" + std::to_string(repeat % 53) + "::Method" + std::to_string(repeat);
        buffer.assign(name);
        AddInternalCall(buffer.c_str(), functions[i % 3]);
        buffer.assign(buffer.size(), '?');
        expected[name] = functions[i % 3];
    }
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (const auto& [name, function] : expected)
                {
                    const std::string asked = t % 2 == 0 ? name : name + "(System.Int32)";
                    if (ResolveInternalCall(asked.c_str()) != function)
                        wrong.fetch_add(1);
                }
                const char* absent[] = {"Tests.Many.Class1::Method", "Tests.Many.Class1::Method1x", "?", "",
                                        "(Tests.Many.Class1::Method1)"};
                for (const char* name : absent)
                    if (ResolveInternalCall(name) != nullptr)
                        wrong.fetch_add(1);
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_EQ(ResolveInternalCall(buffer.c_str()), nullptr);
}
