#pragma once
// The analytics module's table ("ZorvaEngine.ZorvaAnalyticsModule.dll") and the four invokers of the
// analytics session and the remote settings. The first invocation builds the table. Each invoker takes,
// after its arguments, an optional exception slot: with a slot a script exception lands there unlogged,
// without one the invocation logs it.

#include "Runtime/Scripting/ModuleScriptingClasses.h"

#include <cstdint>

#define ZORVA_ZORVA_ANALYTICS_SCRIPTING_CLASSES(CLASS, METHOD)                                                         \
    CLASS(analyticsSessionInfo, true, "ZorvaEngine.Analytics", "AnalyticsSessionInfo")                                 \
    METHOD(analyticsSessionInfo_CallSessionStateChanged, true, "ZorvaEngine.Analytics", "AnalyticsSessionInfo",       \
           "CallSessionStateChanged")                                                                                  \
    CLASS(analyticsSessionState, true, "ZorvaEngine.Analytics", "AnalyticsSessionState")                               \
    CLASS(continuousEvent, true, "ZorvaEngine.Analytics", "ContinuousEvent")                                           \
    METHOD(remoteConfigSettings_RemoteConfigSettingsUpdated, true, "ZorvaEngine", "RemoteConfigSettings",             \
           "RemoteConfigSettingsUpdated")                                                                              \
    METHOD(remoteSettings_RemoteSettingsBeforeFetchFromServer, true, "ZorvaEngine", "RemoteSettings",                 \
           "RemoteSettingsBeforeFetchFromServer")                                                                      \
    METHOD(remoteSettings_RemoteSettingsUpdateCompleted, true, "ZorvaEngine", "RemoteSettings",                       \
           "RemoteSettingsUpdateCompleted")                                                                            \
    METHOD(remoteSettings_RemoteSettingsUpdated, true, "ZorvaEngine", "RemoteSettings", "RemoteSettingsUpdated")

struct ZorvaAnalyticsScriptingClasses : ModuleScriptingClasses<ZorvaAnalyticsScriptingClasses>
{
    ZORVA_MODULE_SCRIPTING_TABLE(ZORVA_ZORVA_ANALYTICS_SCRIPTING_CLASSES, "ZorvaEngine.ZorvaAnalyticsModule.dll",
                                 "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses")
};

// The session state as the script enumeration's value; newSession: this change began a new session.
void Invoke_AnalyticsSessionInfo_CallSessionStateChanged(int32_t sessionState, int64_t sessionId,
                                                         int64_t sessionElapsedTime, bool newSession,
                                                         ScriptingExceptionPtr* exception = nullptr);
void Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer(ScriptingExceptionPtr* exception = nullptr);
// The three values the completed remote-configuration request reported, passed through unchanged.
void Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(bool first, bool second, int32_t third,
                                                         ScriptingExceptionPtr* exception = nullptr);
void Invoke_RemoteSettings_RemoteSettingsUpdated(bool flag, ScriptingExceptionPtr* exception = nullptr);
