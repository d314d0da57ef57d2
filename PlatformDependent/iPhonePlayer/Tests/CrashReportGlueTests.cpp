// Native crash reports: a child process that records a script exception and faults leaves a live report
// with the engine's appendix; the next start saves it and converts it into the engine's record. The
// appendix's encoding and the mapping of frames to images are checked on fixed data.
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/CrashReportEncoding.h"
#include "iOS/CrashReportKit.h"
#include "iOS/Device.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

namespace
{
// Points the host's caches folder at a temporary folder for one test and puts the old folders back.
class CrashReportGlueTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Bundle = GetApplicationBundlePath() ? GetApplicationBundlePath() : "";
        m_Documents = GetDocumentsDirectory();
        m_Library = GetLibraryDirectory();
        m_Caches = GetCachesDirectory();
        SetHostFolders({m_Bundle.c_str(), m_Documents.c_str(), m_Library.c_str(), m_Folder.Path().c_str()});
    }
    void TearDown() override
    {
        SetHostFolders({m_Bundle.c_str(), m_Documents.c_str(), m_Library.c_str(), m_Caches.c_str()});
        CrashReporter::Destroy();
    }

    std::string CrashReportsFolder() const { return m_Folder.Path("CrashReports"); }
    // The kit's live report path under this test's caches folder.
    std::string LiveReport() const
    {
        return ios::CrashReportKit::LiveReportPath(m_Folder.Path(), ios::GetDeviceFacts().bundleIdentifier);
    }
    // Runs crash in a forked child, which must end by a signal; the signal, or 0 when it did not.
    static int SignalOfCrashingChild(const std::function<void()>& crash)
    {
        const pid_t child = ::fork();
        if (child == 0)
        {
            crash();
            ::_exit(3); // never reached
        }
        int status = 0;
        if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSIGNALED(status))
            return 0;
        return WTERMSIG(status);
    }

    static std::string ReadAll(const std::string& path)
    {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // The appendix of the current state, as bytes.
    std::string Appendix() const
    {
        const std::string path = m_Folder.Path("appendix.bin");
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        WriteCrashLogAppendixFields(fd);
        ::close(fd);
        return ReadAll(path);
    }

    TemporaryFolder m_Folder;

private:
    std::string m_Bundle, m_Documents, m_Library, m_Caches;
};

CrashLogMessage Message(const std::string& text, int32_t type = 3)
{
    CrashLogMessage message;
    message.message = core::string(text.c_str());
    message.timeStamp = 1700000000000ull;
    message.frame = 7;
    message.logType = type;
    return message;
}

// How often the console showed the text.
int Printed(const LogCapture& log, const std::string& text)
{
    const std::string console = log.Console();
    int count = 0;
    for (size_t at = console.find(text); at != std::string::npos; at = console.find(text, at + 1))
        ++count;
    return count;
}

// The bytes a writer's body makes.
template <class Body> std::string Encoded(Body&& body)
{
    const std::string path = testing::TempDir() + "crash-encoded.bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ios::CrashReportWriter out(fd);
        body(out);
        out.Flush();
        ::close(fd);
    }
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), {});
}

// The record of a report the crash kit left: the first thread that names itself crashed, or null.
const CrashReportThread* CrashedThread(const CrashReportJson& record)
{
    for (const CrashReportThread& thread : record.nativeCrash.threads)
        if (thread.crashed)
            return &thread;
    return nullptr;
}

// A minimal report of the kit followed by the given appendix bytes.
std::unique_ptr<ios::CrashKitReport> ReadWithHeader(const std::string& appendix)
{
    std::string path = testing::TempDir() + "crash-header.bin";
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ios::CrashReportWriter out(fd);
        out.VarintField(1, 1);
        out.MessageField(5, [](ios::CrashReportWriter& w) { w.StringField(1, "SIGSEGV"); });
        out.Bytes(appendix.data(), appendix.size());
        out.Flush();
        ::close(fd);
    }
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), {});
    std::string error;
    return ios::CrashKitReport::FromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
}
} // namespace

TEST_F(CrashReportGlueTest, AppendixWritesTheRingOldestFirstAndTheMetadataInKeyOrder)
{
    // No reporter, and a reporter with an empty ring and no metadata: nothing is appended.
    EXPECT_EQ("", Appendix());
    CrashReporter::Create();
    CrashReporter& reporter = *CrashReporter::Get();
    EXPECT_EQ("", Appendix());

    // A wrapped ring of 30 at write position 12: slots 12 to 29, then 0 to 11.
    reporter.SetLogBufferSize(30, nullptr);
    for (int i = 0; i < 42; ++i)
        reporter.AddLogMessage(Message(std::to_string(i)));
    ASSERT_TRUE(reporter.GetLogBuffer().IsWrapped());
    ASSERT_EQ(12, reporter.GetLogBuffer().GetWritePosition());
    reporter.SetUserMetadata("zeta", "last");
    reporter.SetUserMetadata("alpha", "first");
    auto report = ReadWithHeader(Appendix());
    ASSERT_NE(nullptr, report);
    ASSERT_EQ(30u, report->logMessages.size());
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(std::to_string(12 + i), report->logMessages[i].message) << i;
    EXPECT_EQ(1700000000000ull, report->logMessages[0].timestamp);
    EXPECT_EQ(7u, report->logMessages[0].frameCount);
    EXPECT_EQ((std::vector<std::pair<std::string, std::string>>{{"alpha", "first"}, {"zeta", "last"}}),
              report->userMetadata);
    EXPECT_FALSE(report->hasManagedException);
}

TEST_F(CrashReportGlueTest, AppendixEncodesEachFieldWithItsExactSize)
{
    CrashReporter::Create();
    CrashReporter& reporter = *CrashReporter::Get();
    reporter.SetLogBufferSize(2, nullptr);
    CrashLogMessage message = Message("a", -1);
    message.timeStamp = 1;
    message.frame = 2;
    reporter.AddLogMessage(message);
    reporter.SetUserMetadata("k", "v");
    // Field 11 {1 "a", 2 1, 3 2, 4 -1 as the 32-bit value with every bit set}, then field 12 {1 "k", 2 "v"}.
    const std::string expected("\x5A\x0D\x0A\x01" "a" "\x10\x01\x18\x02\x20\xFF\xFF\xFF\xFF\x0F"
                               "\x62\x06\x0A\x01" "k" "\x12\x01" "v",
                               23);
    EXPECT_EQ(expected, Appendix());
}

TEST_F(CrashReportGlueTest, FramesMapToTheFirstImageHoldingThemAndTheRestAreManaged)
{
    ASSERT_EQ(0, ::mkdir(CrashReportsFolder().c_str(), 0755));
    const std::string pending = CrashReportsFolder() + "/crash-pending.zcrash";
    {
        const int fd = ::open(pending.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ios::CrashReportWriter out(fd);
        out.VarintField(1, 1);
        out.MessageField(5, [](ios::CrashReportWriter& w) {
            w.StringField(1, "SIGBUS");
            w.StringField(2, "BUS_ADRALN");
            w.VarintField(3, 0x1234);
        });
        out.MessageField(6, [](ios::CrashReportWriter& w) {
            w.VarintField(1, 0);
            w.VarintField(2, 0);
        });
        out.MessageField(6, [](ios::CrashReportWriter& w) {
            w.VarintField(1, 1);
            w.VarintField(2, 1);
            for (uint64_t pc : {0x1010ull, 0x5004ull, 0x10ull, 0x2800ull})
                w.MessageField(3, [&](ios::CrashReportWriter& f) { f.VarintField(1, pc); });
        });
        auto image = [&](const char* name, const char* uuid, uint64_t base, uint64_t size) {
            out.MessageField(7, [&](ios::CrashReportWriter& w) {
                w.StringField(1, name);
                w.StringField(2, uuid);
                w.VarintField(3, base);
                w.VarintField(4, size);
            });
        };
        image("/app/player", "aa11", 0x1000, 0x1000);
        image("/lib/libc.so.6", "bb22", 0x5000, 0x100);
        image("/lib/overlapping.so", "cc33", 0x1000, 0x2000);
        out.Flush();
        ::close(fd);
    }
    LogCapture log;
    CrashReportJson* record = ZorvaLoadPendingCrashReport();
    ASSERT_NE(nullptr, record);
    EXPECT_TRUE(record->hasNativeCrash);
    EXPECT_EQ("SIGBUS", std::string(record->nativeCrash.signalName.c_str()));
    EXPECT_EQ("BUS_ADRALN", std::string(record->nativeCrash.signalCode.c_str()));
    EXPECT_EQ(0x1234u, record->nativeCrash.signalAddress);
    ASSERT_EQ(2u, record->nativeCrash.threads.size());
    EXPECT_FALSE(record->nativeCrash.threads[0].crashed);
    EXPECT_TRUE(record->nativeCrash.threads[0].frames.empty());
    const CrashReportThread& crashed = record->nativeCrash.threads[1];
    EXPECT_EQ(1u, crashed.number);
    EXPECT_TRUE(crashed.crashed);
    struct Expected
    {
        const char* image;
        const char* uuid;
        uint64_t base;
        bool first;
        uint64_t offset;
        bool managed;
        const char* text;
    };
    const Expected expected[] = {
        {"/app/player", "aa11", 0x1000, true, 0x10, false, ""},
        {"/lib/libc.so.6", "bb22", 0x5000, false, 4, false, ""},
        {"", "", 0, false, 0, true, "Mono JIT frame"},
        // Held only by the third image; the first frame lies in both and went to the first.
        {"/lib/overlapping.so", "cc33", 0x1000, false, 0x1800, false, ""},
    };
    ASSERT_EQ(4u, crashed.frames.size());
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        const CrashReportFrame& frame = crashed.frames[i];
        EXPECT_EQ(expected[i].image, std::string(frame.imageName.c_str()));
        EXPECT_EQ(expected[i].uuid, std::string(frame.imageUuid.c_str()));
        EXPECT_EQ(expected[i].base, frame.imageBaseAddress);
        EXPECT_EQ(expected[i].first, frame.isUserImage);
        EXPECT_EQ(expected[i].offset, frame.relativePc);
        EXPECT_EQ(expected[i].managed, frame.managed);
        EXPECT_EQ(expected[i].text, std::string(frame.managedFrameDesc.c_str()));
    }
    EXPECT_EQ(0x10u, crashed.frames[2].absolutePc);
    ZORVA_DELETE(record, kMemCrashReporter);
    EXPECT_EQ(1, Printed(log, "CrashReporter: Successfully deleted pending crash report after sending it: " + pending));
    EXPECT_NE(0, ::access(pending.c_str(), F_OK));

    // A damaged copy is refused and left in place; no copy at all answers null with its own message.
    m_Folder.WriteFile("CrashReports/crash-pending.zcrash", std::string("\x08\x01\x2A\x7F", 4));
    EXPECT_EQ(nullptr, ZorvaLoadPendingCrashReport());
    EXPECT_EQ(1, Printed(log, "CrashReporter: Could not parse crash report: "));
    ::unlink(pending.c_str());
    EXPECT_EQ(nullptr, ZorvaLoadPendingCrashReport());
    EXPECT_EQ(1, Printed(log, "CrashReporter: No pending report exists at " + pending));
}

// The whole way: a child enables the kit, records a script exception and log messages, and faults; the
// parent then starts as the next run would.
TEST_F(CrashReportGlueTest, AFaultingChildLeavesAReportThatTheNextStartSavesAndConverts)
{
    const std::string live = LiveReport();
    EXPECT_EQ(SIGSEGV, SignalOfCrashingChild([] {
        ZorvaStartCrashReporter();
        CrashReporter::Create();
        CrashReporter::Get()->AddLogMessage(Message("loading level 3", 3));
        CrashReporter::Get()->AddLogMessage(Message("missing sprite", 2));
        CrashReporter::Get()->SetUserMetadata("build", "nightly");
        ZorvaSetManagedExceptionForCrashLog("System.NullReferenceException", "Object reference not set",
                                            "at Board.Swap ()");
        volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
        *faultAddress = 1;
    }));
    ASSERT_EQ(0, ::access(live.c_str(), F_OK)) << "no live report at " << live;

    LogCapture log;
    ZorvaStartCrashReporter();
    const std::string console = log.Console();
    EXPECT_NE(std::string::npos, console.find("CrashReporter: initialized\n"));
    EXPECT_NE(std::string::npos, console.find("CrashReporter: saved pending crash report.\n"));
    EXPECT_NE(std::string::npos, console.find("CrashReporter: saved copy of pending crash report.\n"));
    EXPECT_NE(0, ::access(live.c_str(), F_OK)) << "the kit's pending report is purged once saved";
    std::vector<std::string> saved;
    if (DIR* folder = ::opendir(CrashReportsFolder().c_str()))
    {
        while (dirent* entry = ::readdir(folder))
            if (entry->d_name[0] != '.')
                saved.push_back(entry->d_name);
        ::closedir(folder);
    }
    std::sort(saved.begin(), saved.end());
    ASSERT_EQ(2u, saved.size());
    EXPECT_EQ(0u, saved[0].rfind("crash-1", 0)) << saved[0];
    EXPECT_EQ("crash-pending.zcrash", saved[1]);

    ZorvaInstallCrashCallback();
    EXPECT_EQ(1, Printed(log, "Crash callback already added!"));

    CrashReportJson* record = ZorvaLoadPendingCrashReport();
    ios::CrashReportKit::Shared().Disable();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ("SIGSEGV", std::string(record->nativeCrash.signalName.c_str()));
    EXPECT_EQ("SEGV_MAPERR", std::string(record->nativeCrash.signalCode.c_str()));
    EXPECT_EQ(16u, record->nativeCrash.signalAddress);
    const CrashReportThread* crashed = nullptr;
    for (const CrashReportThread& thread : record->nativeCrash.threads)
        if (thread.crashed)
            crashed = &thread;
    ASSERT_NE(nullptr, crashed);
    ASSERT_FALSE(crashed->frames.empty());
    // The faulting instruction lies in the code of this program or its libraries.
    EXPECT_FALSE(crashed->frames[0].managed);
    EXPECT_FALSE(crashed->frames[0].imageName.empty());
    EXPECT_EQ(crashed->frames[0].absolutePc - crashed->frames[0].imageBaseAddress, crashed->frames[0].relativePc);
    EXPECT_TRUE(record->hasManagedException);
    EXPECT_EQ("System.NullReferenceException", std::string(record->managedException.type.c_str()));
    EXPECT_EQ("Object reference not set", std::string(record->managedException.message.c_str()));
    EXPECT_EQ("at Board.Swap ()", std::string(record->managedException.stackTrace.c_str()));
    ASSERT_EQ(2u, record->logMessages.size());
    EXPECT_EQ("loading level 3", std::string(record->logMessages[0].message.c_str()));
    EXPECT_EQ(2, record->logMessages[1].logType);
    ASSERT_EQ(1u, record->userMetadata.size());
    EXPECT_EQ("nightly", std::string(record->userMetadata[0].value.c_str()));
    ZORVA_DELETE(record, kMemCrashReporter);
    EXPECT_EQ(1, Printed(log, "CrashReporter: Successfully deleted pending crash report after sending it: "));
}

// A C++ exception that nothing catches goes through the uncaught-exception handler to the default
// terminate, whose abort the kit reports.
TEST_F(CrashReportGlueTest, AnExceptionReachingTerminateEndsInAReportedAbort)
{
    const std::string live = LiveReport();
    EXPECT_EQ(SIGABRT, SignalOfCrashingChild([] {
        ZorvaStartCrashReporter();
        // Off the test's own thread, where the test framework would catch it.
        std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
    }));
    const std::string bytes = ReadAll(live);
    std::string error;
    auto report = ios::CrashKitReport::FromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    ASSERT_NE(nullptr, report) << error;
    EXPECT_EQ("SIGABRT", report->signalName);
    EXPECT_FALSE(report->images.empty());
    EXPECT_EQ(ios::GetDeviceFacts().bundleIdentifier, report->applicationIdentifier);
}

// The appendix is written last, by a callback that reads the engine without locks while the process dies: a
// report cut inside it keeps the crash and the appendix's whole fields. A cut inside the kit's own part, or
// a report whose thread count does not vouch for its threads, is refused whole.
TEST_F(CrashReportGlueTest, ACutAppendixKeepsTheCrashAndItsWholeFields)
{
    auto kitPart = [](bool threadCount) {
        return Encoded([&](ios::CrashReportWriter& out) {
            out.VarintField(1, 1);
            out.MessageField(5, [](ios::CrashReportWriter& w) {
                w.StringField(1, "SIGSEGV");
                w.StringField(2, "SEGV_MAPERR");
                w.VarintField(3, 0x10);
            });
            out.MessageField(6, [](ios::CrashReportWriter& w) {
                w.VarintField(1, 0);
                w.VarintField(2, 1);
                for (uint64_t pc : {0x1010ull, 0x1020ull})
                    w.MessageField(3, [&](ios::CrashReportWriter& f) { f.VarintField(1, pc); });
            });
            out.MessageField(6, [](ios::CrashReportWriter& w) {
                w.VarintField(1, 1);
                w.VarintField(2, 0);
            });
            out.MessageField(7, [](ios::CrashReportWriter& w) {
                w.StringField(1, "/app/player");
                w.StringField(2, "aa11");
                w.VarintField(3, 0x1000);
                w.VarintField(4, 0x1000);
            });
            if (threadCount)
                out.VarintField(9, 2);
        });
    };
    const std::string withCount = kitPart(true);
    const std::string withoutCount = kitPart(false);
    const std::string exception = Encoded([](ios::CrashReportWriter& out) {
        out.MessageField(10, [](ios::CrashReportWriter& w) {
            w.StringField(1, "System.Exception");
            w.StringField(2, "boom");
            w.StringField(3, "at Board.Swap ()");
        });
    });
    auto logMessage = [](const char* text) {
        return Encoded([&](ios::CrashReportWriter& out) {
            out.MessageField(11, [&](ios::CrashReportWriter& w) {
                w.StringField(1, text);
                w.VarintField(2, 1700000000000ull);
                w.VarintField(3, 7);
                w.VarintField(4, 3);
            });
        });
    };
    const std::string appendix = exception + logMessage("first message") + logMessage("second message");
    const size_t secondMessage = exception.size() + logMessage("first message").size();
    struct Case
    {
        const char* name;
        std::string data;
        bool converted;
        bool cut;
        bool exception;
        size_t messages;
    };
    const Case cases[] = {
        {"whole", withCount + appendix, true, false, true, 2},
        {"cut inside the second log message", withCount + appendix.substr(0, appendix.size() - 5), true, true, true, 1},
        {"cut after the second message's tag", withCount + appendix.substr(0, secondMessage + 1), true, true, true, 1},
        {"cut inside the exception", withCount + appendix.substr(0, exception.size() - 3), true, true, false, 0},
        {"a tag of no wire type after the appendix", withCount + appendix + std::string("\x0F\x00", 2), true, true, true, 2},
        {"cut appendix, no thread count", withoutCount + appendix.substr(0, appendix.size() - 5), false, false, false, 0},
        {"cut inside the image", withCount.substr(0, withCount.size() - 4), false, false, false, 0},
    };
    ASSERT_EQ(0, ::mkdir(CrashReportsFolder().c_str(), 0755));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        m_Folder.WriteFile("CrashReports/crash-pending.zcrash", c.data);
        LogCapture log;
        CrashReportJson* record = ZorvaLoadPendingCrashReport();
        EXPECT_EQ(c.cut ? 1 : 0, Printed(log, "CrashReporter: the crash report's appendix was cut"));
        if (!c.converted)
        {
            EXPECT_EQ(nullptr, record);
            EXPECT_EQ(1, Printed(log, "CrashReporter: Could not parse crash report: "));
            ::unlink(m_Folder.Path("CrashReports/crash-pending.zcrash").c_str());
            continue;
        }
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(c.cut, record->appendixCut);
        EXPECT_EQ("SIGSEGV", std::string(record->nativeCrash.signalName.c_str()));
        EXPECT_EQ(0x10u, record->nativeCrash.signalAddress);
        ASSERT_EQ(2u, record->nativeCrash.threads.size());
        const CrashReportThread* crashed = CrashedThread(*record);
        ASSERT_NE(nullptr, crashed);
        EXPECT_EQ(0u, crashed->number);
        ASSERT_EQ(2u, crashed->frames.size());
        EXPECT_EQ(0x20u, crashed->frames[1].relativePc);
        EXPECT_EQ("/app/player", std::string(crashed->frames[1].imageName.c_str()));
        EXPECT_EQ(c.exception, record->hasManagedException);
        EXPECT_EQ(c.exception ? "boom" : "", std::string(record->managedException.message.c_str()));
        ASSERT_EQ(c.messages, record->logMessages.size());
        if (c.messages > 0)
        {
            EXPECT_EQ("first message", std::string(record->logMessages[0].message.c_str()));
        }
        ZORVA_DELETE(record, kMemCrashReporter);
    }
}

namespace
{
// The crash callback of the two-thread test: the appendix comes after a pause, so a second fault that ended
// the process at once would leave the report without it. It writes to the kit's live report itself: the
// glue keeps the path of the first installation in this test program, another test's folder.
char s_SlowAppendixPath[4096];
void SlowCrashLogAppendix(void*, void*, void*)
{
    timespec pause = {0, 200 * 1000000L};
    ::nanosleep(&pause, nullptr);
    const int fd = ::open(s_SlowAppendixPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
        return;
    WriteCrashLogAppendixFields(fd);
    ::fsync(fd);
    ::close(fd);
}
} // namespace

// The main thread faults first; a worker faults as soon as the report file exists, while the report is being
// written. The worker waits for the first report to be finished: the next start reads it whole, naming the
// main thread as crashed, with its appendix.
TEST_F(CrashReportGlueTest, ASecondThreadFaultingDuringTheReportLeavesTheFirstReportWhole)
{
#if ZORVA_TSAN
    GTEST_SKIP() << "ThreadSanitizer's own threads are listed in the report beside the program's";
#endif
    const std::string live = LiveReport();
    EXPECT_EQ(SIGSEGV, SignalOfCrashingChild([&live] {
        ZorvaStartCrashReporter();
        CrashReporter::Create();
        CrashReporter::Get()->AddLogMessage(Message("before the crash", 3));
        std::snprintf(s_SlowAppendixPath, sizeof(s_SlowAppendixPath), "%s", live.c_str());
        ios::CrashKitCallbacks callbacks;
        callbacks.handleSignal = &SlowCrashLogAppendix;
        ios::CrashReportKit::Shared().SetCrashCallbacks(callbacks);
        std::thread([&live] {
            while (::access(live.c_str(), F_OK) != 0)
            {
            }
            volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(32));
            *faultAddress = 2;
        }).detach();
        volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
        *faultAddress = 1;
    }));

    LogCapture log;
    ZorvaStartCrashReporter();
    CrashReportJson* record = ZorvaLoadPendingCrashReport();
    ios::CrashReportKit::Shared().Disable();
    ASSERT_NE(nullptr, record) << log.Console();
    EXPECT_FALSE(record->appendixCut);
    EXPECT_EQ(16u, record->nativeCrash.signalAddress);
    ASSERT_EQ(2u, record->nativeCrash.threads.size());
    const CrashReportThread* crashed = CrashedThread(*record);
    ASSERT_NE(nullptr, crashed);
    EXPECT_EQ(0u, crashed->number) << "the main thread is listed first";
    EXPECT_FALSE(record->nativeCrash.threads[1].crashed);
    ASSERT_EQ(1u, record->logMessages.size());
    EXPECT_EQ("before the crash", std::string(record->logMessages[0].message.c_str()));
    ZORVA_DELETE(record, kMemCrashReporter);
}

namespace
{
// The return address of the worker's parking call: the parked worker's report must walk through it.
std::atomic<uint64_t> s_ParkedReturnAddress{0};

__attribute__((noinline)) void ParkWorkerBeforeTheCrash()
{
    s_ParkedReturnAddress.store(reinterpret_cast<uint64_t>(__builtin_return_address(0)));
    for (;;)
        ::pause();
}
} // namespace

// The main thread faults while a worker is parked in a call of its own, and more threads than the walk's
// budget has waits for block every signal, as the graphics driver's do, started before the worker: the
// report lists the main thread and the worker first, each with its own frames, the worker's through its
// parking call, then the blocking threads by number alone.
TEST_F(CrashReportGlueTest, ACrashWalksTheThreadsThatTakeTheWalkSignalFirstAndListsTheRestWithoutFrames)
{
#if ZORVA_TSAN
    GTEST_SKIP() << "ThreadSanitizer's own threads are listed in the report beside the program's";
#endif
    // 25 waits of 100 ms are more than the two seconds the walk may spend.
    constexpr int kBlockingThreads = 25;
    const std::string live = LiveReport();
    const std::string noted = m_Folder.Path("parked.txt");
    EXPECT_EQ(SIGSEGV, SignalOfCrashingChild([&noted] {
        ZorvaStartCrashReporter();
        static std::atomic<int> blocking{0};
        for (int i = 0; i < kBlockingThreads; ++i)
            std::thread([] {
                sigset_t all;
                sigfillset(&all);
                ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
                blocking.fetch_add(1);
                for (;;)
                    ::pause();
            }).detach();
        while (blocking.load() < kBlockingThreads)
        {
        }
        std::thread([] { ParkWorkerBeforeTheCrash(); }).detach();
        while (s_ParkedReturnAddress.load() == 0)
        {
        }
        // The child's addresses are the parent's (a fork), but only the child knows where the call returns.
        std::ofstream(noted) << s_ParkedReturnAddress.load();
        volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
        *faultAddress = 1;
    }));
    const uint64_t parkedReturn = std::stoull(ReadAll(noted));
    const std::string bytes = ReadAll(live);
    std::string error;
    auto report = ios::CrashKitReport::FromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    ios::CrashReportKit::Shared().Disable();
    ASSERT_NE(nullptr, report) << error;
    ASSERT_EQ(2u + kBlockingThreads, report->threads.size());
    for (size_t i = 2; i < report->threads.size(); ++i)
    {
        EXPECT_FALSE(report->threads[i].crashed) << i;
        EXPECT_TRUE(report->threads[i].frames.empty()) << i;
    }
    const ios::CrashKitThread& main = report->threads[0];
    const ios::CrashKitThread& worker = report->threads[1];
    EXPECT_TRUE(main.crashed);
    EXPECT_FALSE(worker.crashed);
    ASSERT_FALSE(main.frames.empty());
    EXPECT_EQ(report->instructionPointer, main.frames[0]) << "the crashed thread starts at the fault";
    ASSERT_GE(worker.frames.size(), 3u) << "the worker's pause, its parking call and what started it";
    EXPECT_NE(std::find(worker.frames.begin(), worker.frames.end(), parkedReturn), worker.frames.end())
        << "the worker's frames pass through its parking call";
    EXPECT_EQ(std::find(main.frames.begin(), main.frames.end(), parkedReturn), main.frames.end());
}

namespace
{
// Set in the environment of the program that runs the stack-overflow test again as its crashing child.
const char* const kOverflowChildCaches = "ZORVA_TEST_OVERFLOW_CHILD_CACHES";

// Far beyond any stack; read at run time, so the recursion is not seen as endless.
volatile int s_RecursionLimit = 1 << 30;

__attribute__((noinline)) int Recurse(int depth)
{
    volatile char frame[512];
    frame[0] = static_cast<char>(depth);
    if (depth >= s_RecursionLimit)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

void* OverflowStack(void*)
{
    return reinterpret_cast<void*>(static_cast<intptr_t>(Recurse(0)));
}
} // namespace

// A worker (an engine thread started after the kit was enabled) recurses until its stack is exhausted: the
// report names that worker as crashed. The sanitizer's own alternate stacks are switched off in the child,
// which runs this test again in a fresh process, so that only the engine's own stacks are there.
TEST(CrashReportKitTest, AStackOverflowOnAWorkerLeavesAReportNamingThatWorker)
{
#if ZORVA_TSAN
    GTEST_SKIP() << "ThreadSanitizer's own threads are listed in the report beside the program's";
#endif
    if (const char* caches = std::getenv(kOverflowChildCaches))
    {
        const std::string bundle = GetApplicationBundlePath() ? GetApplicationBundlePath() : "";
        const std::string documents = GetDocumentsDirectory(), library = GetLibraryDirectory();
        SetHostFolders({bundle.c_str(), documents.c_str(), library.c_str(), caches});
        ZorvaStartCrashReporter();
        Thread worker;
        worker.SetName("Overflow Worker");
        worker.Run(&OverflowStack, nullptr, 256 * 1024);
        worker.WaitForExit(false);
        ::_exit(3); // never reached
    }

    TemporaryFolder folder;
    const std::string live = ios::CrashReportKit::LiveReportPath(folder.Path(), ios::GetDeviceFacts().bundleIdentifier);
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry)
        if (std::strncmp(*entry, "ASAN_OPTIONS=", 13) != 0)
            environment.push_back(*entry);
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    environment.push_back(std::string("ASAN_OPTIONS=") + (asanOptions != nullptr ? asanOptions : "") +
                          ":use_sigaltstack=0");
    environment.push_back(std::string(kOverflowChildCaches) + "=" + folder.Path());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = "/proc/self/exe";
    std::string filter = "--gtest_filter=CrashReportKitTest.AStackOverflowOnAWorkerLeavesAReportNamingThatWorker";
    char* argv[] = {program.data(), filter.data(), nullptr};
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    ASSERT_EQ(0, posix_spawn(&child, program.c_str(), &quiet, nullptr, argv, envp.data()));
    posix_spawn_file_actions_destroy(&quiet);
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));

    std::ifstream file(live, std::ios::binary);
    ASSERT_TRUE(file.good()) << "no live report at " << live;
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    std::string error;
    auto report = ios::CrashKitReport::FromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    ASSERT_NE(nullptr, report) << error;
    EXPECT_EQ("SIGSEGV", report->signalName);
    // The child's main thread waits for the worker, listed second, which crashed deep in its recursion.
    ASSERT_EQ(2u, report->threads.size());
    EXPECT_FALSE(report->threads[0].crashed);
    EXPECT_TRUE(report->threads[1].crashed);
    EXPECT_GT(report->threads[1].frames.size(), 100u);
}

TEST(CrashReportJsonTest, ThreadsAndFramesStopAtTheirLimitsAndTextsAreCut)
{
    CrashReportJson report;
    CrashReportJson other;
    EXPECT_NE(std::string(report.clientReportId.c_str()), std::string(other.clientReportId.c_str()));
    EXPECT_EQ(1u, report.counter);
    CrashReportThread thread;
    for (size_t i = 0; i < CrashReportThread::kMaxFrames; ++i)
        ASSERT_TRUE(thread.AddFrame(CrashReportFrame()));
    EXPECT_FALSE(thread.AddFrame(CrashReportFrame()));
    EXPECT_EQ(2048u, thread.frames.size());
    CrashReportThread empty;
    for (size_t i = 0; i < CrashReportJson::kMaxThreads; ++i)
        ASSERT_TRUE(report.AddThread(empty));
    EXPECT_FALSE(report.AddThread(empty));
    report.managedException.SetMessage(std::string(2000, 'm').c_str());
    report.managedException.SetStackTrace(std::string(70000, 's').c_str());
    EXPECT_EQ(1024u, report.managedException.message.size());
    EXPECT_EQ(65535u, report.managedException.stackTrace.size());
}
