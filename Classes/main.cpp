// The player program: reads the boot options ("boot.config" in the bundle's "Data" folder, then the
// command line), brings the engine core up (memory manager, start-up callbacks, log), logs a line,
// prints the memory overview and shuts the core down again in reverse order.
//
// The application bundle is the folder given with "-bundle <folder>", else the executable's folder.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Bootstrap/BootConfigData.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"

#include <climits>
#include <csignal>
#include <cstring>
#include <unistd.h>

namespace
{
// The bundle folder from the arguments, else the folder that holds the executable (null when even
// that cannot be read).
const char* FindBundleFolder(int argc, char** argv, char (&executableFolder)[PATH_MAX])
{
    for (int i = 1; i + 1 < argc; ++i)
    {
        if (StrICmp(argv[i], "-bundle") == 0)
            return argv[i + 1];
    }
    const ssize_t length = readlink("/proc/self/exe", executableFolder, sizeof(executableFolder) - 1);
    if (length <= 0)
        return nullptr;
    executableFolder[length] = 0;
    char* slash = std::strrchr(executableFolder, '/');
    if (slash == nullptr)
        return nullptr;
    *slash = 0;
    return executableFolder;
}
} // namespace

int main(int argc, char** argv)
{
    char executableFolder[PATH_MAX];
    HostFolders folders;
    folders.bundle = FindBundleFolder(argc, argv, executableFolder);
    if (!SetHostFolders(folders))
    {
        ErrorStringMsg("The bundle folder path is too long: %s", folders.bundle);
        return 1;
    }
    ReadBootOptions(GetApplicationBundlePath(), argc, argv);

    MemoryManager& memory = GetMemoryManager();
    memory.EnsureMainThreadInitialized();
    RuntimeInitCallbacks::ExecuteInitializations();
    // A closed pipe on the other end of a socket or the console must not end the player.
    std::signal(SIGPIPE, SIG_IGN);

    LogString("Zorva engine core is up.");
    memory.PrintMemoryOverview();

    RuntimeInitCallbacks::ExecuteCleanups();
    CleanupLogHandlers();
    memory.FrameUpdate(true);
    memory.ThreadCleanup();
    return 0;
}
