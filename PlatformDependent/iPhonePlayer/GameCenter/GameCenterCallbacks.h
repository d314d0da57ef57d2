#pragma once
// How Game Center results reach scripts: every answer is a static method of the script class
// GameCenterPlatform called by name, either at once on the calling thread (attached to the script runtime
// first) or through the callback queue, which the player loop empties one entry per frame on the main thread
// ("PostLateUpdate/ExecuteGameCenterCallbacks"). A request's data calls go at once and its closing trigger
// through the queue, so a script sees the data of a request before its trigger.
//
// A queued entry keeps the request's callback object through its pinned handle, and every other script
// object of its arguments pinned as well, until it has been delivered.

#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingGCHandle.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstddef>
#include <memory>

// The script callback object of one request: the pinned handle the internal call took, held until the
// request's answer takes it (or the request ends without one, when it is released). Any thread.
class GameCenterCallback
{
public:
    explicit GameCenterCallback(ScriptingGCHandle handle);
    ~GameCenterCallback();
    GameCenterCallback(const GameCenterCallback&) = delete;
    GameCenterCallback& operator=(const GameCenterCallback&) = delete;

    ScriptingObjectPtr Object() const { return m_Handle.GetCachedObject(); }
    // The handle passes to the queued answer; this holder keeps nothing.
    ScriptingGCHandle Take();

private:
    ScriptingGCHandle m_Handle;
};
typedef std::shared_ptr<GameCenterCallback> GameCenterCallbackRef;
GameCenterCallbackRef HoldGameCenterCallback(ScriptingGCHandle handle);

// The calling thread attached to the script runtime (and a scope of script temporary memory) while it lives.
class GameCenterScriptScope
{
public:
    GameCenterScriptScope();
    ~GameCenterScriptScope();
    GameCenterScriptScope(const GameCenterScriptScope&) = delete;
    GameCenterScriptScope& operator=(const GameCenterScriptScope&) = delete;

private:
    ScopedThreadAttach m_Attach;
};

// Attaches the thread, finds GameCenterPlatform's static method of that name and calls it with the
// arguments; a script exception is logged by the call. Any thread.
void GameCenterInvokeCallback(const char* method, const ScriptingArguments& arguments);
// Tests: sees each call the bridge makes into the module's script side just before it is made: the method's
// name, the script object it is called on (null for GameCenterPlatform's static methods) and the arguments.
// Called on the calling thread; null stops it.
typedef void (*GameCenterScriptCallObserver)(const char* method, ScriptingObjectPtr target,
                                             const ScriptingArguments& arguments);
void SetGameCenterScriptCallObserver(GameCenterScriptCallObserver observer);
void NotifyGameCenterScriptCall(const char* method, ScriptingObjectPtr target, const ScriptingArguments& arguments);
// Appends an entry (method name, the callback's handle, the arguments) under the queue's lock. Any thread.
void GameCenterQueueCallback(const char* method, ScriptingGCHandle callback, const ScriptingArguments& arguments);
// Delivers the oldest entry, if any, releasing its handles: one entry per call, the lock held throughout.
void GameCenterDeliverQueuedCallback();
size_t GameCenterQueuedCallbackCount();
// Tests: the request callbacks the bridge holds now, waiting or queued.
size_t GameCenterHeldCallbackCount();

// The GameCenter module: its initialise callback stores the delivery in its player-loop slot (once until its
// clean-up), its clean-up forgets that and drops what is still queued.
void GameCenterInstallPlayerLoopCallback();
void GameCenterRemovePlayerLoopCallback();
