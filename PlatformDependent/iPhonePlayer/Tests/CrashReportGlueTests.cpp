// Native crash reports: a child process that records a script exception and faults leaves a live report
// with the engine's appendix; the next start saves it and converts it into the engine's record. The
// appendix's encoding and the mapping of frames to images are checked on fixed data.
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/CrashReportEncoding.h"
#include "iOS/CrashReportKit.h"
#include "iOS/Device.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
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
    const std::string live =
        ios::CrashReportKit::LiveReportPath(m_Folder.Path(), ios::GetDeviceFacts().bundleIdentifier);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ZorvaStartCrashReporter();
        CrashReporter::Create();
        CrashReporter::Get()->AddLogMessage(Message("loading level 3", 3));
        CrashReporter::Get()->AddLogMessage(Message("missing sprite", 2));
        CrashReporter::Get()->SetUserMetadata("build", "nightly");
        ZorvaSetManagedExceptionForCrashLog("System.NullReferenceException", "Object reference not set",
                                            "at Board.Swap ()");
        volatile int* volatile faultAddress = reinterpret_cast<int*>(static_cast<uintptr_t>(16));
        *faultAddress = 1;
        ::_exit(3); // never reached
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(SIGSEGV, WTERMSIG(status));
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
    const std::string live =
        ios::CrashReportKit::LiveReportPath(m_Folder.Path(), ios::GetDeviceFacts().bundleIdentifier);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
    {
        ZorvaStartCrashReporter();
        // Off the test's own thread, where the test framework would catch it.
        std::thread([] { throw std::runtime_error("nobody catches this"); }).join();
        ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(child, ::waitpid(child, &status, 0));
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << status;
    EXPECT_EQ(SIGABRT, WTERMSIG(status));
    const std::string bytes = ReadAll(live);
    std::string error;
    auto report = ios::CrashKitReport::FromData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &error);
    ASSERT_NE(nullptr, report) << error;
    EXPECT_EQ("SIGABRT", report->signalName);
    EXPECT_FALSE(report->images.empty());
    EXPECT_EQ(ios::GetDeviceFacts().bundleIdentifier, report->applicationIdentifier);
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
