// The job compiler's table keeps its own copy of every name: a name handed in from a buffer that is
// overwritten afterwards is still found, across the table's name blocks and past a name longer than a block.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Vornic/Vornic.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
template <int N> void Numbered()
{
    static volatile int s_Mark = N;
    s_Mark = s_Mark + 1;
}

TEST(VornicNameTableTest, NamesFromPassingBuffersAreCopiedAndFoundAcrossBlocks)
{
    VornicCompilerService& service = VornicCompilerService::Get();
    const size_t before = service.GetFunctionCount();
    typedef VornicCompilerService::NativeFunction Function;
    const Function functions[3] = {&Numbered<0>, &Numbered<1>, &Numbered<2>};

    // 1,200 names of about 60 bytes (over four blocks' worth), then one of 40 KB; each written into the same
    // buffer, which the next name overwrites.
    std::vector<std::string> names;
    for (int i = 0; i < 1200; ++i)
        names.push_back("Tests.VornicNames.Class" + std::to_string(i % 37) + "::Method_" + std::to_string(i) +
                        "_WithAFairlyLongSuffix");
    names.push_back("Tests.VornicNames::Long_" + std::string(40 * 1024, 'x'));
    std::string buffer;
    for (size_t i = 0; i < names.size(); ++i)
    {
        buffer.assign(names[i]);
        if (i % 2 == 0)
            service.RegisterFunction(buffer.c_str(), functions[i % 3]);
        else
            ScriptingApi::AddInternalCall(buffer.c_str(), functions[i % 3]);
        buffer.assign(buffer.size(), '?');
    }
    EXPECT_EQ(before + names.size(), service.GetFunctionCount());
    for (size_t i = 0; i < names.size(); ++i)
        ASSERT_EQ(functions[i % 3], service.FindFunction(names[i].c_str())) << names[i].substr(0, 60);

    struct Case
    {
        const char* what;
        std::string name;
    };
    const Case absent[] = {
        {"a prefix of a registered name", "Tests.VornicNames.Class1::Method_1"},
        {"a registered name with more after it", names[5] + "!"},
        {"the overwritten buffer", buffer},
        {"empty", ""},
    };
    for (const Case& c : absent)
        EXPECT_EQ(nullptr, service.FindFunction(c.name.c_str())) << c.what;

    // A name entered again replaces its function and adds no entry, whichever way it comes.
    buffer.assign(names[7]);
    service.RegisterFunction(buffer.c_str(), &Numbered<9>);
    buffer.assign(names.back());
    ScriptingApi::AddInternalCall(buffer.c_str(), &Numbered<9>);
    EXPECT_EQ(static_cast<Function>(&Numbered<9>), service.FindFunction(names[7].c_str()));
    EXPECT_EQ(static_cast<Function>(&Numbered<9>), service.FindFunction(names.back().c_str()));
    EXPECT_EQ(before + names.size(), service.GetFunctionCount());
}
} // namespace
