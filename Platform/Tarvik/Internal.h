// Runtime-internal access to metadata records, shared by the runtime's own .cpp files only.
#pragma once

#include "Tarvik/Metadata.h"

#include <atomic>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

namespace Tarvik
{

class Exception;

class Registry
{
public:
    static std::recursive_mutex& Mutex();
    // Every class record made so far (under Mutex()).
    static std::vector<Class*>& AllClasses();

    static void (*&StaticConstructor(Class* klass))() { return klass->m_staticConstructor; }
    static std::atomic<int>& InitState(Class* klass) { return klass->m_initState; }
    static std::vector<Method*>& Methods(Class* klass) { return klass->m_methods; }
    static std::vector<Field*>& Fields(Class* klass) { return klass->m_fields; }
    static std::vector<Class*>& Interfaces(Class* klass) { return klass->m_interfaces; }
    static CustomAttributes& Attributes(Class* klass) { return klass->m_attributes; }
    static uint32_t& Flags(Class* klass) { return klass->m_flags; }
    static std::atomic<Object* (*)(void*)>& ArrayConstruct(Class* klass) { return klass->m_arrayConstruct; }
    static std::vector<Class*>& Nested(Class* klass) { return klass->m_nested; }
    static TypeCode& Code(Class* klass) { return klass->m_code; }
    static Object* (*&Construct(Class* klass))(void*) { return klass->m_construct; }

    // Images by file name (under Mutex()); made on first use.
    static Image* GetOrCreateImage(std::string_view fileName);
    static std::vector<Image*>& Images();
    static std::vector<Class*>& ImageClasses(Image* image) { return image->m_classes; }
};

// Class initialisation states.
enum ClassInitState : int
{
    kInitNotRun = 0,
    kInitRunning = 1,
    kInitDone = 2,
    kInitFailed = 3,
};

// The core library's classes without a C++ type of their own.
struct CorlibClasses
{
    Class* object;
    Class* valueType;
    Class* enumType;
    Class* primitives[0x20]; // by TypeCode
};
const CorlibClasses& Corlib();

namespace detail
{
// A lock around a few instructions of shared state that is nearly never contended: one atomic exchange to
// take and a store to leave, where a mutex costs two calls and two atomic operations. A waiter gives up its
// core, as the holder may have been descheduled. A condition_variable_any can wait on it.
class ShortLock
{
public:
    ShortLock() = default;
    ShortLock(const ShortLock&) = delete;
    ShortLock& operator=(const ShortLock&) = delete;

    void lock() noexcept
    {
        while (m_held.exchange(true, std::memory_order_acquire))
            while (m_held.load(std::memory_order_relaxed))
                std::this_thread::yield();
    }
    bool try_lock() noexcept
    {
        return !m_held.load(std::memory_order_relaxed) && !m_held.exchange(true, std::memory_order_acquire);
    }
    void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
    std::atomic<bool> m_held{false};
};

// Marks the calling thread as registered with the collector (or not).
void SetThreadRegistered(bool registered);
bool IsThreadRegistered();
void RegisterCurrentThreadWithCollector();
void UnregisterCurrentThreadFromCollector();
// Ends the thread that fires delays on the monotonic clock and waits for it; the next such delay starts
// it again. Pending delays stay pending.
void StopDelayTimer();
// Cancels every HTTP transfer still running, lets go of the routines awaiting them without resuming them, and
// waits until the workers have reported and the time-out watch has ended.
void StopHttpTransfers();
// The requests the time-out watch still holds: each until it ends, its time-out is disarmed or passes.
size_t WatchedHttpTimeouts();

// Held around each call into the collector that may take the collector's lock (allocation, collection,
// finalizer and link registration, thread registration). Under the race checker a thread waiting for a plain
// mutex takes no signal until it has it, so a thread waiting for the collector's lock while another thread
// collects could never be stopped; waiters for this gate sleep in a semaphore wait instead, where the
// checker hands signals over at once. A thread may enter it again; elsewhere it costs nothing.
#if ZORVA_TSAN
class CollectorGate
{
public:
    CollectorGate();
    ~CollectorGate();
    CollectorGate(const CollectorGate&) = delete;
    CollectorGate& operator=(const CollectorGate&) = delete;

    // Leaves the gate for the scope, however often the thread entered it (finalizers run outside it).
    class Released
    {
    public:
        Released();
        ~Released();
        Released(const Released&) = delete;
        Released& operator=(const Released&) = delete;

    private:
        int m_depth;
    };
};
#else
class CollectorGate
{
public:
    CollectorGate() {}
    class Released
    {
    public:
        Released() {}
    };
};
#endif
} // namespace detail

} // namespace Tarvik
