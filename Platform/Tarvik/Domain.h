// The root domain (started and shut down by name, with the directories and arguments the engine hands
// over) and the attachment of threads: a thread that calls script code is attached first, which
// registers it with the collector and gives it a System.Threading.Thread object.
#pragma once

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Tarvik
{

class Image;

struct DomainOptions
{
    std::string name;
    std::string runtimeVersion = "v4.0.30319";
    std::vector<std::string> arguments;
    std::string dataDirectory;   // default: the executable's folder followed by "Data"
    std::string configDirectory; // default: the data directory followed by "etc"
    std::string debuggerOptions;
    std::string applicationConfiguration;
};

class Domain
{
public:
    const DomainOptions& Options() const { return m_options; }
    const std::string& Name() const { return m_options.name; }
    void SetApplicationConfiguration(std::string text) { m_options.applicationConfiguration = std::move(text); }
    // The image registered under that file name; null when no script module registered it.
    Image* OpenAssembly(const std::string& fileName) const;

private:
    friend Domain* CreateRootDomain(DomainOptions options);
    DomainOptions m_options;
};

// Starts the collector when needed, creates the root domain and attaches the calling thread. Null
// when a root domain already exists or the name is empty.
Domain* CreateRootDomain(DomainOptions options);
Domain* GetRootDomain();
// Runs the pending finalizers, forgets which static constructors ran (a later domain runs them
// again), and drops the root domain. The collector itself lives on with the process.
void ShutdownRootDomain(int exitCode);
int LastExitCode();
// Whether a thread of this name (as the system shows it, without a line end) is one the runtime keeps for
// the life of the process once started: the collector's markers and the HTTP transfer workers. The delay
// timer is not one of them: it ends with the root domain.
bool IsRuntimeLongLivedThread(std::string_view name);

class Thread final : public Object
{
    TARVIK_CLASS(Thread, Object)

public:
    Thread() = default;
    int32_t ManagedThreadId() const { return m_managedThreadId; }
    int32_t get_ManagedThreadId() const { return m_managedThreadId; }
    static Thread* get_CurrentThread();

    int32_t m_managedThreadId = 0;
    // The thread's current synchronization context (see Threading.h); reachable through the thread's
    // strong handle.
    Object* m_synchronizationContext = nullptr;
};

namespace detail
{
// The calling thread's object while it is attached, null otherwise: read inline by every await and post,
// which ask for the current thread's context or ID.
extern constinit thread_local Thread* t_AttachedThread;
} // namespace detail

// Attaches the calling thread (registering it with the collector); returns the existing thread object
// when it is already attached. Threads other than the one that started the runtime are detached
// automatically when they exit.
Thread* ThreadAttach(Domain* domain);
// The calling thread's object when it is attached; null (and nothing attached) otherwise.
inline Thread* AttachedThread()
{
    return detail::t_AttachedThread;
}
bool IsThreadAttached();
// Detaches early (the thread must hold no script references afterwards).
void ThreadDetach();
// The highest address of the calling thread's stack (stacks grow down), for telling stack slots from
// heap slots; null when it cannot be found.
void* ThreadStackBase();

} // namespace Tarvik
