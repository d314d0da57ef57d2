/*
 * Delivers Game Center answers to static script methods, either immediately or through a locked
 * queue. A request's handle starts in a GameCenterCallback, passes to a queue entry through Take
 * and is released after delivery, or when the module is cleaned up. Queueing works from any
 * thread; the installed player-loop callback takes one entry per call and invokes it. A shared
 * atomic counter follows the handles through both stages.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"

#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Threads/Mutex.h"
#include "artifacts/iOS/codegenerator/GameCenterScriptingClasses.h"

#include <atomic>
#include <deque>

namespace
{
// The request callbacks the bridge holds, waiting or queued.
std::atomic<size_t> s_HeldCallbacks{0};

// Gives up a counted handle. Take moves a handle without touching the counter, so the one
// increment made in the constructor is matched by one decrement here, whether the holder or the
// queue entry ends it. Empty handles were never counted and are skipped.
void ReleaseHeldCallback(ScriptingGCHandle& handle)
{
    if (handle.IsEmpty())
        return;
    handle.Release();
    s_HeldCallbacks.fetch_sub(1, std::memory_order_relaxed);
}

// Entries are copied freely and have no destructor that releases their handles. Exactly one copy
// must therefore have Release called on it.
struct QueuedCallback
{
    const char* method = nullptr;
    ScriptingGCHandle callback;
    // The other script objects of the arguments, kept until delivery: the queue is memory the collector
    // does not scan.
    ScriptingGCHandle pinned[ScriptingArguments::kMaxArgs];
    int pinnedCount = 0;
    ScriptingArguments arguments;

    void Release()
    {
        ReleaseHeldCallback(callback);
        for (int i = 0; i < pinnedCount; ++i)
            pinned[i].Release();
        pinnedCount = 0;
    }
};

struct GameCenterCallbackQueue
{
    Mutex mutex;
    std::deque<QueuedCallback, stl_allocator<QueuedCallback, kMemCloudServiceId>> entries;
};

// Made empty by this file's static initialiser, destroyed at exit.
GameCenterCallbackQueue s_Queue;
bool s_PlayerLoopCallbackInstalled = false;
std::atomic<GameCenterScriptCallObserver> s_ScriptCallObserver{nullptr};

bool IsReferenceArgument(ScriptingArguments::Kind kind)
{
    return kind == ScriptingArguments::kString || kind == ScriptingArguments::kObject ||
           kind == ScriptingArguments::kArray;
}
} // namespace

GameCenterCallback::GameCenterCallback(ScriptingGCHandle handle) : m_Handle(handle)
{
    if (!m_Handle.IsEmpty())
        s_HeldCallbacks.fetch_add(1, std::memory_order_relaxed);
}

GameCenterCallback::~GameCenterCallback()
{
    ReleaseHeldCallback(m_Handle);
}

ScriptingGCHandle GameCenterCallback::Take()
{
    ScriptingGCHandle handle = m_Handle;
    m_Handle = ScriptingGCHandle();
    return handle;
}

GameCenterCallbackRef HoldGameCenterCallback(ScriptingGCHandle handle)
{
    return std::make_shared<GameCenterCallback>(handle);
}

GameCenterScriptScope::GameCenterScriptScope()
{
    ScopedThreadAttach::Begin(m_Attach, GameCenter::GcLocalUser::GetInstance().GetDomain());
}

GameCenterScriptScope::~GameCenterScriptScope()
{
    ScopedThreadAttach::End(m_Attach);
}

void GameCenterInvokeCallback(const char* method, const ScriptingArguments& arguments)
{
    GameCenterScriptScope scope;
    // The table is built on the main thread by the script call that started the request.
    if (!GameCenterScriptingClasses::IsBuilt())
        return;
    ScriptingClassPtr platform = GameCenterScriptingClasses::Get().gameCenterPlatform;
    if (platform == nullptr)
        return;
    ScriptingInvocation invocation(FindMethod(platform, method));
    // Copies just the argument part, leaving the method found above in place.
    static_cast<ScriptingArguments&>(invocation) = arguments;
    if (!invocation.Check())
        return;
    // Placed after the check, so the observer does not see calls that are given up.
    NotifyGameCenterScriptCall(method, nullptr, arguments);
    invocation.Invoke();
}

void SetGameCenterScriptCallObserver(GameCenterScriptCallObserver observer)
{
    s_ScriptCallObserver.store(observer);
}

void NotifyGameCenterScriptCall(const char* method, ScriptingObjectPtr target, const ScriptingArguments& arguments)
{
    if (GameCenterScriptCallObserver observer = s_ScriptCallObserver.load())
        observer(method, target, arguments);
}

void GameCenterQueueCallback(const char* method, ScriptingGCHandle callback, const ScriptingArguments& arguments)
{
    QueuedCallback entry;
    entry.method = method;
    entry.callback = callback;
    entry.arguments = arguments;
    void* const* values = arguments.GetArgumentPointers();
    for (int i = 0; i < arguments.GetCount(); ++i)
    {
        ScriptingObjectPtr object = static_cast<ScriptingObjectPtr>(values[i]);
        // The kind is tested first, because for a plain value the slot does not hold an object.
        // The callback's own object needs no second handle: the entry's callback handle already
        // keeps it. At most one handle is taken per argument, so the array of kMaxArgs suffices.
        if (IsReferenceArgument(arguments.GetKindAt(i)) && object != nullptr && object != callback.GetCachedObject())
            entry.pinned[entry.pinnedCount++].AcquireStrong(object);
    }
    Mutex::AutoLock lock(s_Queue.mutex);
    s_Queue.entries.push_back(entry);
}

void GameCenterDeliverQueuedCallback()
{
    Mutex::AutoLock lock(s_Queue.mutex);
    if (s_Queue.entries.empty())
        return;
    // Taken off first: the script call may queue again (the lock is recursive).
    QueuedCallback entry = s_Queue.entries.front();
    s_Queue.entries.pop_front();
    // The queue stays locked during the script call, so another thread that wants to queue waits
    // until it returns.
    GameCenterInvokeCallback(entry.method, entry.arguments);
    entry.Release();
}

size_t GameCenterQueuedCallbackCount()
{
    Mutex::AutoLock lock(s_Queue.mutex);
    return s_Queue.entries.size();
}

size_t GameCenterHeldCallbackCount()
{
    return s_HeldCallbacks.load(std::memory_order_relaxed);
}

void GameCenterInstallPlayerLoopCallback()
{
    if (s_PlayerLoopCallbackInstalled)
        return;
    GetPlayerLoopCallbacks().systems[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks] =
        &GameCenterDeliverQueuedCallback;
    s_PlayerLoopCallbackInstalled = true;
}

void GameCenterRemovePlayerLoopCallback()
{
    s_PlayerLoopCallbackInstalled = false;
    // The engine stops with the scripts still up: what was never delivered lets its objects go now.
    std::deque<QueuedCallback, stl_allocator<QueuedCallback, kMemCloudServiceId>> dropped;
    {
        Mutex::AutoLock lock(s_Queue.mutex);
        // Swapping empties the queue under the lock and leaves the handles to be released outside
        // it.
        dropped.swap(s_Queue.entries);
    }
    for (QueuedCallback& entry : dropped)
        entry.Release();
}
