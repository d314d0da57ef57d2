/*
 * Keeps the process's single root domain and ties each attached native thread to its script Thread
 * object. The domain pointer and exit code are shared and guarded by g_domainMutex, while the
 * attachment record is thread local and needs no lock. Creating the domain also attaches the
 * calling thread; shutdown stops the timer and HTTP transfers before it takes the lock and deletes
 * the domain.
 */
#include "Tarvik/Domain.h"

#include "Tarvik/GC.h"
#include "Tarvik/HttpClient.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Metadata.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <mutex>

namespace Tarvik
{

namespace detail
{
void ResetClassInitialization();
// Mirrors t_state.object for the inline reader in the header; ThreadAttach and Detach must change
// both together.
constinit thread_local Thread* t_AttachedThread = nullptr;
} // namespace detail

namespace
{
std::mutex g_domainMutex;
Domain* g_root = nullptr;
int g_exitCode = 0;
std::atomic<int32_t> g_nextThreadId{1};

// What the calling thread holds: its thread object, and whether attaching registered it with the
// collector (then leaving the thread unregisters it).
struct ThreadState
{
    GCHandle thread = kInvalidHandle;
    // The handle's target, read without the handle table's lock: every await asks for the current thread.
    Thread* object = nullptr;
    bool ownsRegistration = false;

    void Detach()
    {
        detail::t_AttachedThread = nullptr;
        FreeHandle(thread);
        thread = kInvalidHandle;
        object = nullptr;
        // A thread the collector already knew before attaching stays registered.
        if (ownsRegistration)
            detail::UnregisterCurrentThreadFromCollector();
        ownsRegistration = false;
    }
    ~ThreadState() { Detach(); }
};
thread_local ThreadState t_state;

std::string ExecutableFolder()
{
    char path[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating zero, so the length has to come from n.
    std::string exe(path, static_cast<std::size_t>(n));
    std::size_t slash = exe.find_last_of('/');
    return slash == std::string::npos ? "." : exe.substr(0, slash);
}
} // namespace

Image* Domain::OpenAssembly(const std::string& fileName) const
{
    return FindImage(fileName);
}

Domain* CreateRootDomain(DomainOptions options)
{
    InitializeRuntime();
    Domain* domain;
    {
        std::lock_guard lock(g_domainMutex);
        if (g_root != nullptr || options.name.empty())
            return nullptr;
        if (options.dataDirectory.empty())
            options.dataDirectory = ExecutableFolder() + "/Data";
        // Must follow the data directory default, which it builds on: an executable in "/opt/app"
        // gets "/opt/app/Data" and "/opt/app/Data/etc".
        if (options.configDirectory.empty())
            options.configDirectory = options.dataDirectory + "/etc";
        domain = new Domain();
        domain->m_options = std::move(options);
        g_root = domain;
    }
    // Runs after the lock's scope has ended, so the thread object is not allocated while
    // g_domainMutex is held.
    ThreadAttach(domain);
    return domain;
}

Domain* GetRootDomain()
{
    std::lock_guard lock(g_domainMutex);
    return g_root;
}

void ShutdownRootDomain(int exitCode)
{
    // Before the domain lock: a starting timer thread takes it to attach.
    detail::StopDelayTimer();
    detail::StopHttpTransfers();
    std::lock_guard lock(g_domainMutex);
    if (g_root == nullptr)
        return;
    GC::RunPendingFinalizers();
    detail::ResetClassInitialization();
    delete g_root;
    g_root = nullptr;
    // Reached only when a domain was dropped; a call without one leaves the earlier code in place.
    g_exitCode = exitCode;
}

bool IsRuntimeLongLivedThread(std::string_view name)
{
    // Markers match by prefix, so a suffix such as a number is accepted; the transfer name must
    // match exactly.
    return name.starts_with("GC-marker") || name == kHttpTransferThreadName;
}

int LastExitCode()
{
    std::lock_guard lock(g_domainMutex);
    return g_exitCode;
}

Thread* ThreadAttach(Domain*)
{
    if (t_state.thread != kInvalidHandle)
        return t_state.object;
    // Registration comes before New because the new object is held only by a local until the
    // strong handle exists, and the collector has to know this thread by then.
    if (!detail::IsThreadRegistered())
    {
        detail::RegisterCurrentThreadWithCollector();
        t_state.ownsRegistration = true;
    }
    Thread* thread = New<Thread>();
    // Numbers start at 1 and are not handed back on detach, so a thread that attaches again gets a
    // new one.
    thread->m_managedThreadId = g_nextThreadId.fetch_add(1);
    t_state.thread = NewStrongHandle(thread);
    t_state.object = thread;
    detail::t_AttachedThread = thread;
    return thread;
}

bool IsThreadAttached()
{
    return t_state.thread != kInvalidHandle;
}

void ThreadDetach()
{
    t_state.Detach();
}

} // namespace Tarvik
