/*
 * Forwards native analytics and remote-settings events to script methods. Each invoker takes its
 * method entry from the module's table, builds an invocation around it on the stack, appends the
 * arguments and hands it to RunManagedCallback with the caller's exception slot. The invokers
 * return nothing, so that slot is the caller's way to learn of a script exception.
 */
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"

#include "Runtime/Scripting/ScriptingInvocation.h"

void Invoke_AnalyticsSessionInfo_CallSessionStateChanged(int32_t sessionState, int64_t sessionId,
                                                         int64_t sessionElapsedTime, bool newSession,
                                                         ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(ZorvaAnalyticsScriptingClasses::Get().analyticsSessionInfo_CallSessionStateChanged);
    // Arguments are appended in parameter order, each by the call for its type; the id and the
    // elapsed time need the 64-bit one, since a 32-bit integer would cut large values.
    invocation.AddEnum(sessionState);
    invocation.AddInt64(sessionId);
    invocation.AddInt64(sessionElapsedTime);
    invocation.AddBoolean(newSession);
    RunManagedCallback(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(
        ZorvaAnalyticsScriptingClasses::Get().remoteSettings_RemoteSettingsBeforeFetchFromServer);
    RunManagedCallback(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(bool first, bool second, int32_t third,
                                                         ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(ZorvaAnalyticsScriptingClasses::Get().remoteSettings_RemoteSettingsUpdateCompleted);
    invocation.AddBoolean(first);
    invocation.AddBoolean(second);
    invocation.AddInt(third);
    RunManagedCallback(invocation, exception);
}

void Invoke_RemoteSettings_RemoteSettingsUpdated(bool flag, ScriptingExceptionPtr* exception)
{
    ScriptingInvocation invocation(ZorvaAnalyticsScriptingClasses::Get().remoteSettings_RemoteSettingsUpdated);
    invocation.AddBoolean(flag);
    RunManagedCallback(invocation, exception);
}
