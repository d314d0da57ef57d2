#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

#include "Tarvik/InternalCalls.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{

// The observer list is process-wide and has no removal: the test reads back only the names it registered.
std::vector<std::string> s_ObservedCalls;

int32_t RegisteredFirst()
{
    return 1;
}
int32_t RegisteredSecond()
{
    return 2;
}

void RecordA(const char* name, ScriptingApi::NativeFunction)
{
    s_ObservedCalls.push_back(std::string("A ") + name);
}
void RecordB(const char* name, ScriptingApi::NativeFunction fn)
{
    s_ObservedCalls.push_back(std::string("B ") + name +
                              (fn == reinterpret_cast<ScriptingApi::NativeFunction>(&RegisteredFirst) ? " 1" : " 2"));
}
void RecordLate(const char* name, ScriptingApi::NativeFunction)
{
    s_ObservedCalls.push_back(std::string("late ") + name);
}
void AddLateObserver(const char* name, ScriptingApi::NativeFunction)
{
    if (std::string(name) == "Tests.Observed::AddsObserver")
        ScriptingApi::AddInternalCallObserver(&RecordLate);
}

std::vector<std::string> SeenWithPrefix(const std::string& part)
{
    std::vector<std::string> result;
    for (const std::string& s : s_ObservedCalls)
        if (s.find(part) != std::string::npos)
            result.push_back(s);
    return result;
}

} // namespace

TEST(InternalCallRegistry, ObserversSeeLaterRegistrationsInOrderBeforeTheTable)
{
    ScriptingApi::AddInternalCall("Tests.Observed::Before", &RegisteredFirst);
    ScriptingApi::AddInternalCallObserver(&RecordA);
    ScriptingApi::AddInternalCallObserver(&RecordB);
    ScriptingApi::AddInternalCall("Tests.Observed::Twice", &RegisteredFirst);
    ScriptingApi::AddInternalCall("Tests.Observed::Twice", &RegisteredSecond);

    // Registered before the observers existed: never replayed; still in the table.
    EXPECT_TRUE(SeenWithPrefix("Tests.Observed::Before").empty());
    EXPECT_NE(Tarvik::ResolveInternalCall("Tests.Observed::Before()"), nullptr);

    const std::vector<std::string> expected = {"A Tests.Observed::Twice", "B Tests.Observed::Twice 1",
                                               "A Tests.Observed::Twice", "B Tests.Observed::Twice 2"};
    EXPECT_EQ(SeenWithPrefix("Tests.Observed::Twice"), expected);
    // A duplicate replaces the earlier function, found by the name with its signature.
    auto twice = reinterpret_cast<int32_t (*)()>(Tarvik::ResolveInternalCall("Tests.Observed::Twice()"));
    ASSERT_NE(twice, nullptr);
    EXPECT_EQ(twice(), 2);

    // An observer added by an observer is called for the same registration: the list's size is read again.
    ScriptingApi::AddInternalCallObserver(&AddLateObserver);
    ScriptingApi::AddInternalCall("Tests.Observed::AddsObserver", &RegisteredFirst);
    const std::vector<std::string> withLate = {"A Tests.Observed::AddsObserver", "B Tests.Observed::AddsObserver 1",
                                               "late Tests.Observed::AddsObserver"};
    EXPECT_EQ(SeenWithPrefix("Tests.Observed::AddsObserver"), withLate);
}
