#pragma once
// Native ends of the analytics module's internal calls: the custom event record behind a script
// ZorvaEngine.Analytics.CustomEventData (created, filled, destroyed), the sends through the analytics
// service and the release of a native remote-settings record. The calls answer result codes and raise
// nothing, except System.ArgumentNullException for a released event ("_zorva_self") or a null key ("key").

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class UserCustomEvent;

typedef UserCustomEvent* CustomEventData_Internal_Create_Function(ScriptingObjectPtr eventData,
                                                                  ScriptingStringPtr eventName);
typedef void CustomEventData_Internal_Destroy_Function(UserCustomEvent* record);
typedef bool CustomEventData_AddString_Function(ScriptingObjectPtr self, ScriptingStringPtr key,
                                                ScriptingStringPtr value);
typedef bool CustomEventData_AddInt32_Function(ScriptingObjectPtr self, ScriptingStringPtr key, int32_t value);
typedef bool CustomEventData_AddUInt32_Function(ScriptingObjectPtr self, ScriptingStringPtr key, uint32_t value);
typedef bool CustomEventData_AddInt64_Function(ScriptingObjectPtr self, ScriptingStringPtr key, int64_t value);
typedef bool CustomEventData_AddUInt64_Function(ScriptingObjectPtr self, ScriptingStringPtr key, uint64_t value);
typedef bool CustomEventData_AddBool_Function(ScriptingObjectPtr self, ScriptingStringPtr key, bool value);
typedef bool CustomEventData_AddDouble_Function(ScriptingObjectPtr self, ScriptingStringPtr key, double value);
typedef bool Analytics_IsInitialized_Function();
typedef int32_t Analytics_Transaction_Function(ScriptingStringPtr productId, double amount, ScriptingStringPtr currency,
                                               ScriptingStringPtr receiptPurchaseData, ScriptingStringPtr signature,
                                               bool usingIAPService);
typedef int32_t Analytics_SendCustomEventName_Function(ScriptingStringPtr customEventName);
typedef int32_t Analytics_SendCustomEvent_Function(ScriptingObjectPtr eventData);
typedef void RemoteConfigSettings_Internal_Destroy_Function(void* config);

CustomEventData_Internal_Create_Function CustomEventData_CUSTOM_Internal_Create;
CustomEventData_Internal_Destroy_Function CustomEventData_CUSTOM_Internal_Destroy;
CustomEventData_AddString_Function CustomEventData_CUSTOM_AddString;
CustomEventData_AddInt32_Function CustomEventData_CUSTOM_AddInt32;
CustomEventData_AddUInt32_Function CustomEventData_CUSTOM_AddUInt32;
CustomEventData_AddInt64_Function CustomEventData_CUSTOM_AddInt64;
CustomEventData_AddUInt64_Function CustomEventData_CUSTOM_AddUInt64;
CustomEventData_AddBool_Function CustomEventData_CUSTOM_AddBool;
CustomEventData_AddDouble_Function CustomEventData_CUSTOM_AddDouble;
Analytics_IsInitialized_Function Analytics_CUSTOM_IsInitialized;
Analytics_Transaction_Function Analytics_CUSTOM_Transaction;
Analytics_SendCustomEventName_Function Analytics_CUSTOM_SendCustomEventName;
Analytics_SendCustomEvent_Function Analytics_CUSTOM_SendCustomEvent;
RemoteConfigSettings_Internal_Destroy_Function RemoteConfigSettings_CUSTOM_Internal_Destroy;

void Register_ZorvaEngine_Analytics_CustomEventData_Internal_Create();
void Register_ZorvaEngine_Analytics_CustomEventData_Internal_Destroy();
void Register_ZorvaEngine_Analytics_CustomEventData_AddString();
void Register_ZorvaEngine_Analytics_CustomEventData_AddInt32();
void Register_ZorvaEngine_Analytics_CustomEventData_AddUInt32();
void Register_ZorvaEngine_Analytics_CustomEventData_AddInt64();
void Register_ZorvaEngine_Analytics_CustomEventData_AddUInt64();
void Register_ZorvaEngine_Analytics_CustomEventData_AddBool();
void Register_ZorvaEngine_Analytics_CustomEventData_AddDouble();
void Register_ZorvaEngine_Analytics_Analytics_IsInitialized();
void Register_ZorvaEngine_Analytics_Analytics_Transaction();
void Register_ZorvaEngine_Analytics_Analytics_SendCustomEventName();
void Register_ZorvaEngine_Analytics_Analytics_SendCustomEvent();
void Register_ZorvaEngine_RemoteConfigSettings_Internal_Destroy();
