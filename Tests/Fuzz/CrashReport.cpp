// Fuzzes what the next start does with a saved crash report: the bytes are the "crash-pending" copy in the
// crash-reports folder, which the shell reads, parses and converts into the engine's crash-report record
// (threads, frames mapped to images, exception, log messages, metadata) before deleting the file.

#include "Modules/CrashReporting/Public/CrashReportJson.h"
#include "PlatformDependent/iPhonePlayer/CrashReportGlue.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzSandbox.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return true;
}

const std::string& PendingPath()
{
    static const std::string path = [] {
        HostFolders folders;
        folders.caches = fuzzsandbox::Make("zorva-fuzz-crash").c_str();
        SetHostFolders(folders);
        ::mkdir(ZorvaGetCrashReportsFolder().c_str(), 0755);
        SetConsoleLogCallback(&Quiet);
        return ZorvaGetCrashReportsFolder() + "/crash-pending.zcrash";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = PendingPath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    if (CrashReportJson* record = ZorvaLoadPendingCrashReport())
    {
        // Every frame lies in its image or is a managed frame without one.
        for (const CrashReportThread& thread : record->nativeCrash.threads)
            for (const CrashReportFrame& frame : thread.frames)
                if (!frame.managed && frame.absolutePc - frame.imageBaseAddress != frame.relativePc)
                    __builtin_trap();
        ZORVA_DELETE(record, kMemCrashReporter);
    }
    std::remove(path.c_str());
    return 0;
}
