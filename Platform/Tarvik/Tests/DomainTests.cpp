/*
 * Takes the runtime through its life: a root domain is created, used and shut down, threads attach
 * and detach, and the delay timer's thread comes and goes with the domain. The root domain is
 * shared by the whole process and only one can exist, so the tests that create one first shut down
 * whatever an earlier test left. Results from the worker thread are gathered in locals and checked
 * after it has been joined.
 */
#include "Samples.h"

#include "Tarvik/Domain.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Task.h"
#include "Tarvik/Threading.h"
#include "Tests/Support/ProcessThreads.h"

#include <cstdint>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace Tarvik;
using namespace Samples;

TEST(Domain, StartAndShutdownByName)
{
    ShutdownRootDomain(0); // in case another test of this process started one

    DomainOptions options;
    options.name = "TARVIK Root Domain";
    options.arguments = {"player"};
    Domain* domain = CreateRootDomain(options);
    ASSERT_NE(domain, nullptr);
    EXPECT_EQ(GetRootDomain(), domain);
    EXPECT_EQ(domain->Name(), "TARVIK Root Domain");
    // Only the name and the arguments were given; the version and the folders come from defaults.
    EXPECT_EQ(domain->Options().runtimeVersion, "v4.0.30319");
    EXPECT_TRUE(domain->Options().dataDirectory.ends_with("/Data"));
    EXPECT_EQ(domain->Options().configDirectory, domain->Options().dataDirectory + "/etc");
    domain->SetApplicationConfiguration("unused_application_configuration");
    EXPECT_EQ(domain->Options().applicationConfiguration, "unused_application_configuration");
    // Opening finds the image already registered under that name; an unknown name gives null, not
    // an exception.
    EXPECT_EQ(domain->OpenAssembly("Samples.dll"), FindImage("Samples.dll"));
    EXPECT_EQ(domain->OpenAssembly("Absent.dll"), nullptr);

    EXPECT_EQ(CreateRootDomain(options), nullptr); // one root domain at a time
    // Creating the domain has attached the calling thread, so attaching again just answers the
    // same object.
    EXPECT_TRUE(IsThreadAttached());
    Thread* main = ThreadAttach(domain);
    EXPECT_EQ(ThreadAttach(domain), main);

    EnsureClassInitialized<WithStatics>();
    ShutdownRootDomain(3);
    EXPECT_EQ(GetRootDomain(), nullptr);
    // The exit code stays readable after the domain is gone.
    EXPECT_EQ(LastExitCode(), 3);

    DomainOptions unnamed;
    // A domain without a name is refused, and the refusal leaves nothing behind that would block
    // the next creation.
    EXPECT_EQ(CreateRootDomain(unnamed), nullptr);
    // Static constructors run once per domain.
    for (int expectedRuns : {1, 2})
    {
        // The first part of the test has already run the static constructor, so the count starts
        // afresh here. It then goes to 1 and, in the second domain, to 2, although each round asks
        // twice.
        if (expectedRuns == 1)
            WithStatics::s_runs = 0;
        ASSERT_NE(CreateRootDomain(options), nullptr);
        EnsureClassInitialized<WithStatics>();
        EnsureClassInitialized<WithStatics>();
        EXPECT_EQ(WithStatics::s_runs, expectedRuns);
        ShutdownRootDomain(0);
    }
}

TEST(Domain, ThreadsAttachOnce)
{
    // Starts as the failing value, like the flags below, so a check the worker never made cannot
    // pass.
    bool before = true;
    bool after = false;
    bool same = false;
    int32_t otherId = 0;
    // What awaits and posts read inline: the attached thread's own object, none before or after.
    bool seenWhileAttached = false;
    bool noneOutside = false;
    bool againAnother = false;
    std::thread worker(
        [&]
        {
            before = IsThreadAttached();
            noneOutside = AttachedThread() == nullptr;
            Thread* t = ThreadAttach(nullptr);
            after = IsThreadAttached();
            same = ThreadAttach(nullptr) == t;
            seenWhileAttached = AttachedThread() == t && CurrentManagedThreadId() == t->ManagedThreadId();
            otherId = t->ManagedThreadId();
            ThreadDetach();
            // Folds the state after detaching into the same flag: it must be false at both
            // moments.
            before = before || IsThreadAttached();
            noneOutside = noneOutside && AttachedThread() == nullptr;
            // Attached again, the thread is a new one with an ID of its own.
            Thread* again = ThreadAttach(nullptr);
            againAnother = AttachedThread() == again && again->ManagedThreadId() != otherId &&
                           CurrentManagedThreadId() == again->ManagedThreadId();
            ThreadDetach();
        });
    worker.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(after);
    EXPECT_TRUE(same);
    EXPECT_TRUE(seenWhileAttached);
    EXPECT_TRUE(noneOutside);
    EXPECT_TRUE(againAnother);
    // The calling thread's ID must also differ from the one the worker had.
    EXPECT_NE(otherId, ThreadAttach(nullptr)->ManagedThreadId());
    EXPECT_EQ(AttachedThread(), ThreadAttach(nullptr));

    // Stack slots lie below the thread's stack base, heap slots elsewhere.
    int local = 0;
    auto* base = static_cast<char*>(ThreadStackBase());
    ASSERT_NE(base, nullptr);
    // Compared as integers, since ordering pointers into unrelated memory is not defined by the
    // language. The stack grows downwards, so a local lies below the base, and here within 8 MiB
    // of it.
    const uintptr_t address = reinterpret_cast<uintptr_t>(&local);
    EXPECT_LT(address, reinterpret_cast<uintptr_t>(base));
    EXPECT_GT(address + 8 * 1024 * 1024, reinterpret_cast<uintptr_t>(base));
}

namespace
{
// Threads of this process whose name is `name`.
int CountThreadsNamed(const char* name)
{
    const std::vector<std::string> names = ProcessThreadNames();
    return int(std::count(names.begin(), names.end(), name));
}
} // namespace

TEST(Domain, ShutdownEndsTheDelayTimerAndTheNextDelayStartsItAgain)
{
    ShutdownRootDomain(0);
    DomainOptions options;
    options.name = "Timer Domain";
    // The second round shows that a timer thread ended by a shutdown can be started again.
    for (int round : {1, 2})
    {
        ASSERT_NE(CreateRootDomain(options), nullptr);
        // On the monotonic clock: the timer thread completes it.
        Task* delay = Task::Delay(1);
        // The delay finishes on another thread, so the test polls instead of checking once.
        EXPECT_TRUE(Eventually([&] { return delay->get_IsCompleted(); })) << round;
        EXPECT_EQ(1, CountThreadsNamed(kTimerThreadName)) << round;
        ShutdownRootDomain(0);
        // Polled as well, because the system may list the thread a little longer.
        EXPECT_TRUE(Eventually([] { return CountThreadsNamed(kTimerThreadName) == 0; })) << round;
    }
}
