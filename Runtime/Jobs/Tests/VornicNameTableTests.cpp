// The job compiler's table keeps its own copy of every name: a name handed in from a buffer that is
// overwritten afterwards is still found, across the table's name blocks and past a name longer than a block;
// the table built by the first look-up holds what registering name by name gives.

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Vornic/Vornic.h"

#include <gtest/gtest.h>

#include <atomic>
#include <iterator>
#include <map>
#include <string>
#include <thread>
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

// The table is built from the listed registrations by the first look-up. A service of its own, so that the
// first look-up is the test's: four threads make it at once, and each must find what a table filled name by
// name in registration order holds (a repeated name keeps its later function, an unknown name finds nothing).
TEST(VornicNameTableTest, FirstLookUpsFromSeveralThreadsFindWhatRegistrationOrderGives)
{
    typedef VornicCompilerService::NativeFunction Function;
    const Function functions[4] = {&Numbered<10>, &Numbered<11>, &Numbered<12>, &Numbered<13>};
    struct Registration
    {
        std::string name;
        Function function;
    };
    std::vector<Registration> registrations;
    for (int i = 0; i < 900; ++i)
        registrations.push_back(
            {"Tests.VornicFirst.Class" + std::to_string(i % 29) + "::M" + std::to_string(i), functions[i % 4]});
    // Names registered again, some twice, with other functions; the last one must win.
    for (int i = 0; i < 900; i += 7)
        registrations.push_back({registrations[static_cast<size_t>(i)].name, functions[(i + 1) % 4]});
    for (int i = 0; i < 900; i += 21)
        registrations.push_back({registrations[static_cast<size_t>(i)].name, functions[(i + 2) % 4]});

    // The eager form: each registration entered as it comes.
    std::map<std::string, Function> expected;
    expected["vornic_abort"] = nullptr; // entered by the service itself; checked for presence below
    for (const Registration& r : registrations)
        expected[r.name] = r.function;

    for (int round = 0; round < 3; ++round)
    {
        VornicCompilerService service(kMemTest);
        std::string buffer;
        for (const Registration& r : registrations)
        {
            buffer.assign(r.name);
            service.RegisterFunction(buffer.c_str(), r.function);
            buffer.assign(buffer.size(), '?');
        }
        std::atomic<int> ready{0};
        std::atomic<int> wrong{0};
        std::vector<size_t> counts(4);
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back(
                [&, t]
                {
                    ready.fetch_add(1);
                    while (ready.load() < 4)
                    {
                    }
                    // Each thread starts at another name, so that the first look-ups differ.
                    auto it = expected.begin();
                    std::advance(it, static_cast<long>(t * 200));
                    for (size_t n = 0; n < expected.size(); ++n, ++it)
                    {
                        if (it == expected.end())
                            it = expected.begin();
                        const Function found = service.FindFunction(it->first.c_str());
                        if (it->first == "vornic_abort" ? found == nullptr : found != it->second)
                            wrong.fetch_add(1);
                    }
                    if (service.FindFunction("Tests.VornicFirst.Class1::M") != nullptr ||
                        service.FindFunction("?") != nullptr)
                        wrong.fetch_add(1);
                    counts[static_cast<size_t>(t)] = service.GetFunctionCount();
                });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(0, wrong.load()) << "round " << round;
        for (size_t count : counts)
            EXPECT_EQ(expected.size(), count);

        // After the build a registration goes straight into the table, replacing or adding.
        service.RegisterFunction(registrations[3].name.c_str(), &Numbered<14>);
        service.RegisterFunction("Tests.VornicFirst::Late", &Numbered<15>);
        EXPECT_EQ(static_cast<Function>(&Numbered<14>), service.FindFunction(registrations[3].name.c_str()));
        EXPECT_EQ(static_cast<Function>(&Numbered<15>), service.FindFunction("Tests.VornicFirst::Late"));
        EXPECT_EQ(expected.size() + 1, service.GetFunctionCount());
    }
}
