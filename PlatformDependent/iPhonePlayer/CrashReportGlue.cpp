/*
 * Connects the crash report kit to the engine's own crash records. At start it registers a
 * crash-time callback, enables the kit, saves a report left pending to the crash report folder and
 * chains an uncaught exception handler. When the process crashes, the callback appends the
 * engine's exception, log messages and metadata to the live report. ZorvaLoadPendingCrashReport
 * later parses the saved copy, turns it into a CrashReportJson and deletes the file. The live path
 * must be worked out before a crash, because the callback only reads it.
 */
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "Modules/CrashReporting/Public/CrashReporter.h"
#include "Platform/iOS/CrashReportEncoding.h"
#include "Platform/iOS/CrashReportKit.h"
#include "Platform/iOS/Device.h"
#include "Platform/iOS/SearchPaths.h"
#include "Platform/iOS/SystemLog.h"
#include "Platform/iOS/UncaughtException.h"
#include "PlatformDependent/iPhonePlayer/UnhandledExceptionRecord.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{
// Stops a second registration; the crash callback does nothing while this is false.
bool s_CrashCallbackInstalled = false;
// Kept as plain text: the crash callback reads it while the process dies.
char s_LiveReportPath[4096];
ios::UncaughtExceptionHandler s_PreviousExceptionHandler = nullptr;

std::string CachesFolder()
{
    return ios::SearchPathForCachesDirectory().back();
}

std::string ReportFile(const char* stem)
{
    return ZorvaGetCrashReportsFolder() + "/" + stem + "." + ios::CrashReportKit::kReportExtension;
}

bool CreateFolders(const std::string& path, std::string& error)
{
    // The search starts at 1 to pass over the root slash. "/a/b" makes "/a" and then, with slash
    // at npos, the whole path. A folder that is already there counts as made.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = path.substr(0, slash);
        if (::mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
        {
            error = part + ": " + std::strerror(errno);
            return false;
        }
        if (slash == std::string::npos)
            return true;
    }
}

// Through a temporary file and a rename: a reader never sees half a report.
bool WriteAtomically(const std::string& path, const std::vector<uint8_t>& data)
{
    // Kept beside the target so that the rename stays within one folder and replaces the old file
    // in one step.
    const std::string temporary = path + ".partial";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (file == nullptr)
        return false;
    bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
    // Each call stands to the left of the && so that it runs even after an earlier failure;
    // otherwise fclose could be skipped and the file left open.
    written = std::fflush(file) == 0 && written;
    // The data is flushed to disk before the rename; otherwise a power loss could leave the final
    // name on incomplete contents.
    written = ::fsync(fileno(file)) == 0 && written;
    written = std::fclose(file) == 0 && written;
    if (written && std::rename(temporary.c_str(), path.c_str()) == 0)
        return true;
    std::remove(temporary.c_str());
    return false;
}

// Stores the report twice: under a name with the current time, which nothing here deletes, and as
// "crash-pending", which ZorvaLoadPendingCrashReport reads and removes. The second copy replaces
// one left from an earlier start.
void SavePendingReport(ios::CrashReportKit& kit)
{
    std::string error;
    const std::string folder = ZorvaGetCrashReportsFolder();
    if (!CreateFolders(folder, error))
    {
        PrintConsole("CrashReporter: could not create crash report directory: %s\n", error.c_str());
        return;
    }
    std::vector<uint8_t> data;
    if (!kit.LoadPendingReportData(data, &error))
    {
        PrintConsole("CrashReporter: failed to load crash report data: %s\n", error.c_str());
        return;
    }
    // "crash-", at most 20 digits and the terminator take 27 characters, so 32 are enough.
    char stem[32];
    std::snprintf(stem, sizeof(stem), "crash-%llu", static_cast<unsigned long long>(std::time(nullptr)));
    if (WriteAtomically(ReportFile(stem), data))
    {
        PrintConsole("CrashReporter: saved pending crash report.\n");
        // Purged only once the timed copy is in place; after a failed write the kit is not told to
        // drop its report.
        if (!kit.PurgePendingReport(&error))
            PrintConsole("CrashReporter: couldn't remove pending report: %s\n", error.c_str());
    }
    else
    {
        PrintConsole("CrashReporter: couldn't save crash report.\n");
    }
    if (WriteAtomically(ReportFile("crash-pending"), data))
        PrintConsole("CrashReporter: saved copy of pending crash report.\n");
    else
        PrintConsole("CrashReporter: couldn't save copy of pending crash report.\n");
}

core::string Text(const std::string& text)
{
    return core::string(text.c_str(), text.size());
}

void FillRecord(const ios::CrashKitReport& report, CrashReportJson& record)
{
    record.hasNativeCrash = true;
    record.nativeCrash.signalName = Text(report.signalName);
    record.nativeCrash.signalCode = Text(report.signalCode);
    record.nativeCrash.signalAddress = report.signalAddress;
    for (const ios::CrashKitThread& kitThread : report.threads)
    {
        CrashReportThread thread;
        thread.number = kitThread.number;
        thread.crashed = kitThread.crashed;
        for (uint64_t pc : kitThread.frames)
        {
            CrashReportFrame frame;
            frame.absolutePc = pc;
            const ios::CrashKitImage* found = nullptr;
            for (const ios::CrashKitImage& image : report.images)
            {
                // Comparing the offset avoids adding base and size, which could overflow. A base
                // of 0x1000 and a size of 0x200 take in 0x11FF, with a relativePc of 0x1FF, but
                // not 0x1200.
                if (pc >= image.baseAddress && pc - image.baseAddress < image.size)
                {
                    found = &image;
                    break;
                }
            }
            if (found != nullptr)
            {
                frame.imageUuid = Text(found->uuid);
                frame.imageName = Text(found->name);
                frame.imageBaseAddress = found->baseAddress;
                // The first image in the report counts as the user's. Comparing addresses works
                // because found points into the same list.
                frame.isUserImage = found == &report.images.front();
                frame.relativePc = pc - found->baseAddress;
            }
            else
            {
                // An address outside all listed images is taken to be JIT-compiled code, which
                // belongs to no image file.
                frame.managed = true;
                frame.managedFrameDesc = "Mono JIT frame";
            }
            // A refused frame ends this thread's list, but the thread is still added with the
            // frames it has.
            if (!thread.AddFrame(frame))
                break;
        }
        if (!record.AddThread(thread))
            break;
    }
    if (report.hasManagedException)
    {
        record.hasManagedException = true;
        record.managedException.type = Text(report.exceptionType);
        record.managedException.SetMessage(report.exceptionMessage.c_str());
        record.managedException.SetStackTrace(report.exceptionStackTrace.c_str());
    }
    record.logMessages.clear();
    for (const ios::CrashKitLogMessage& kitMessage : report.logMessages)
    {
        CrashLogMessage message;
        // Cut to the length the engine's own log buffer allows for a message.
        message.message = Text(kitMessage.message.substr(0, CrashLogBuffer::kMaxMessageLength));
        message.timeStamp = kitMessage.timestamp;
        message.frame = kitMessage.frameCount;
        message.logType = static_cast<int16_t>(kitMessage.type);
        record.logMessages.push_back(message);
    }
    record.userMetadata.clear();
    for (const auto& [key, value] : report.userMetadata)
        record.userMetadata.push_back(CrashReportMetadataEntry{Text(key), Text(value)});
    record.appendixCut = report.appendixCut;
}
} // namespace

std::string ZorvaGetCrashReportsFolder()
{
    return CachesFolder() + "/CrashReports";
}

void ZorvaInstallCrashCallback()
{
    if (s_CrashCallbackInstalled)
    {
        PrintConsole("Crash callback already added!\n");
        return;
    }
    s_CrashCallbackInstalled = true;
    const std::string live = ios::CrashReportKit::LiveReportPath(CachesFolder(), ios::GetDeviceFacts().bundleIdentifier);
    // Formatted now into a fixed buffer, since building strings in the callback would allocate
    // memory while the process dies.
    std::snprintf(s_LiveReportPath, sizeof(s_LiveReportPath), "%s", live.c_str());
    ios::CrashKitCallbacks callbacks;
    callbacks.version = 0;
    callbacks.context = nullptr;
    callbacks.handleSignal = &WriteCrashLogAppendix;
    ios::CrashReportKit::Shared().SetCrashCallbacks(callbacks);
}

void ZorvaStartCrashReporter()
{
    // The callback goes in before Enable, so a crash right after enabling already gets its
    // appendix.
    ZorvaInstallCrashCallback();
    ios::CrashReportKit& kit = ios::CrashReportKit::Shared();
    std::string error;
    if (kit.Enable(&error))
        PrintConsole("CrashReporter: initialized\n");
    else
        ios::NSLog("CrashReporter: could not enable crash reporter: %s", error.c_str());
    // Asked even when Enable failed, since a report from an earlier run can still be saved.
    if (kit.HasPendingReport())
        SavePendingReport(kit);
    // Read before it is replaced, so that the new handler can pass exceptions on to it.
    s_PreviousExceptionHandler = ios::GetUncaughtExceptionHandler();
    ios::SetUncaughtExceptionHandler(&ZorvaUncaughtExceptionHandler);
}

void ZorvaUncaughtExceptionHandler(const ios::Exception& exception)
{
    std::string symbols;
    for (const std::string& symbol : exception.callStackSymbols)
        symbols += (symbols.empty() ? "" : "\n") + symbol;
    ios::NSLog("Uncaught exception: %s: %s\n%s", exception.name.c_str(), exception.reason.c_str(), symbols.c_str());
    // If the reporter is started twice, the previous handler is this function itself; the
    // comparison keeps it from calling itself without end.
    if (s_PreviousExceptionHandler != nullptr && s_PreviousExceptionHandler != &ZorvaUncaughtExceptionHandler)
        s_PreviousExceptionHandler(exception);
}

// Runs while the process dies: reads the engine's structures without locks and writes with plain calls.
void WriteCrashLogAppendixFields(int fd)
{
    ios::CrashReportWriter out(fd);
    const UnhandledExceptionRecord& exception = GetUnhandledExceptionRecord();
    // Written first, because it does not need the crash reporter; the log and metadata below are
    // left out when there is none.
    if (exception.recorded)
    {
        out.MessageField(10, [&](ios::CrashReportWriter& w) {
            w.StringField(1, exception.typeName);
            w.StringField(2, exception.message);
            w.StringField(3, exception.stackTrace);
        });
    }
    const CrashReporter* reporter = CrashReporter::Get();
    if (reporter == nullptr)
        return;
    const CrashLogBuffer& ring = reporter->GetLogBuffer();
    auto writeMessage = [&](uint32_t slot) {
        const CrashLogMessage& message = ring.GetSlot(slot);
        out.MessageField(11, [&](ios::CrashReportWriter& w) {
            w.StringField(1, message.message.c_str());
            w.VarintField(2, message.timeStamp);
            w.VarintField(3, message.frame);
            // The 16-bit log type widened to 32 bits: -1 is written as 0xFFFFFFFF.
            w.VarintField(4, static_cast<uint32_t>(static_cast<int32_t>(static_cast<int16_t>(message.logType))));
        });
    };
    const uint32_t capacity = ring.Capacity();
    const uint32_t position = static_cast<uint32_t>(ring.GetWritePosition());
    // Oldest message first. In a wrapped ring the write position is the oldest slot: with capacity
    // 4 and position 2 the order is 2, 3, 0, 1. Before wrapping, only the slots below the position
    // hold messages.
    if (ring.IsWrapped())
        for (uint32_t slot = position; slot < capacity; ++slot)
            writeMessage(slot);
    for (uint32_t slot = 0; slot < position && slot < capacity; ++slot)
        writeMessage(slot);
    for (const auto& entry : reporter->GetUserMetadata())
    {
        out.MessageField(12, [&](ios::CrashReportWriter& w) {
            w.StringField(1, entry.first.c_str());
            w.StringField(2, entry.second.c_str());
        });
    }
}

void WriteCrashLogAppendix(void*, void*, void*)
{
    if (!s_CrashCallbackInstalled)
        return;
    // O_APPEND puts the fields after what the file already holds. Without O_CREAT a missing live
    // report is not created, and the open fails.
    const int fd = ::open(s_LiveReportPath, O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0)
    {
        // Sent with a plain write, which may be called in a signal handler, unlike stdio; the size
        // leaves out the terminator.
        static const char kMessage[] = "Could not open the crashlog output file\n";
        (void)!::write(STDERR_FILENO, kMessage, sizeof(kMessage) - 1);
        return;
    }
    WriteCrashLogAppendixFields(fd);
    ::fsync(fd);
    ::close(fd);
}

// Returns null when the file is missing, cannot be read or does not parse. Otherwise the caller
// gets a new record allocated under kMemCrashReporter, to which no pointer is kept here. The file
// is removed only after the record is filled, so a failed parse leaves it in place for another
// call.
CrashReportJson* ZorvaLoadPendingCrashReport()
{
    const std::string path = ReportFile("crash-pending");
    struct stat info;
    if (::stat(path.c_str(), &info) != 0)
    {
        PrintConsole("CrashReporter: No pending report exists at %s\n", path.c_str());
        return nullptr;
    }
    std::vector<uint8_t> data;
    FILE* file = std::fopen(path.c_str(), "rb");
    bool read = file != nullptr;
    uint8_t block[16384];
    size_t n;
    while (read && (n = std::fread(block, 1, sizeof(block), file)) > 0)
        data.insert(data.end(), block, block + n);
    if (file != nullptr)
    {
        // The loop ends both at the end of the file and on a read error; ferror tells them apart
        // and has to be asked before fclose.
        read = std::ferror(file) == 0 && read;
        std::fclose(file);
    }
    if (!read)
    {
        PrintConsole("CrashReporter: failed to load crash report data: %s\n", std::strerror(errno));
        return nullptr;
    }
    std::string error;
    std::unique_ptr<ios::CrashKitReport> report = ios::CrashKitReport::FromData(data.data(), data.size(), &error);
    if (!report)
    {
        PrintConsole("CrashReporter: Could not parse crash report: %s\n", error.c_str());
        return nullptr;
    }
    if (report->appendixCut)
        PrintConsole("CrashReporter: the crash report's appendix was cut; the crash and what came before the cut are kept\n");
    CrashReportJson* record = ZORVA_NEW(CrashReportJson, kMemCrashReporter)();
    FillRecord(*report, *record);
    if (std::remove(path.c_str()) == 0)
        PrintConsole("CrashReporter: Successfully deleted pending crash report after sending it: %s\n", path.c_str());
    else
        PrintConsole("CrashReporter: Failed to delete pending crash report after sending it: %s - Error: %s\n",
                     path.c_str(), std::strerror(errno));
    return record;
}
