#include "Runtime/Export/Analytics/AnalyticsBindings.h"

#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigSettings.h"
#include "Modules/ZorvaAnalytics/CoreStats/ZorvaAnalytics.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"

namespace
{
ZorvaAnalytics* AnalyticsServiceOrNull()
{
    return static_cast<ZorvaAnalytics*>(BaseZorvaAnalytics::Get());
}

// The Add calls' frame: the record behind the script object and the key as UTF-8, or the exception.
template <class Body> bool AddToCustomEventRecord(ScriptingObjectPtr self_, ScriptingStringPtr key_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> bool
        {
            ScriptingReferenceSlot self(self_);
            UserCustomEvent* record = CheckedNativeRecord<UserCustomEvent>(self, exception);
            if (record == nullptr)
                return false;
            ScriptingStringArgument key(key_);
            if (key.IsNull())
            {
                exception = CreateArgumentNullException("key");
                return false;
            }
            return body(*record, key.ToUtf8().c_str());
        });
}

core::string AnalyticsUtf8OrEmpty(ScriptingStringPtr text)
{
    ScriptingStringArgument argument(text);
    return argument.IsNull() ? core::string(kMemCloudService) : core::string(argument.ToUtf8(), kMemCloudService);
}
} // namespace

UserCustomEvent* CustomEventData_CUSTOM_Internal_Create(ScriptingObjectPtr, ScriptingStringPtr eventName)
{
    return ZORVA_NEW(UserCustomEvent, kMemDefault)(AnalyticsUtf8OrEmpty(eventName));
}

void CustomEventData_CUSTOM_Internal_Destroy(UserCustomEvent* record)
{
    if (record != nullptr)
        ZORVA_DELETE(record, kMemDefault);
}

bool CustomEventData_CUSTOM_AddString(ScriptingObjectPtr self, ScriptingStringPtr key, ScriptingStringPtr value)
{
    return AddToCustomEventRecord(self, key,
                       [&](UserCustomEvent& record, const char* name)
                       { return record.AddParam(name, AnalyticsUtf8OrEmpty(value)); });
}

#define ZORVA_ANALYTICS_ADD_CALL(Member, Type)                                                                         \
    bool CustomEventData_CUSTOM_##Member(ScriptingObjectPtr self, ScriptingStringPtr key, Type value)                   \
    {                                                                                                                  \
        return AddToCustomEventRecord(self, key,                                                                                  \
                           [&](UserCustomEvent& record, const char* name) { return record.AddParam(name, value); });   \
    }
ZORVA_ANALYTICS_ADD_CALL(AddInt32, int32_t)
ZORVA_ANALYTICS_ADD_CALL(AddUInt32, uint32_t)
ZORVA_ANALYTICS_ADD_CALL(AddInt64, int64_t)
ZORVA_ANALYTICS_ADD_CALL(AddUInt64, uint64_t)
ZORVA_ANALYTICS_ADD_CALL(AddBool, bool)
ZORVA_ANALYTICS_ADD_CALL(AddDouble, double)
#undef ZORVA_ANALYTICS_ADD_CALL

bool Analytics_CUSTOM_IsInitialized()
{
    return ZorvaAnalytics::IsInitialized();
}

int32_t Analytics_CUSTOM_Transaction(ScriptingStringPtr productId, double amount, ScriptingStringPtr currency,
                                     ScriptingStringPtr receiptPurchaseData, ScriptingStringPtr signature,
                                     bool usingIAPService)
{
    ZorvaAnalytics* service = AnalyticsServiceOrNull();
    if (service == nullptr)
        return kAnalyticsResultNotInitialized;
    return service->Transaction(AnalyticsUtf8OrEmpty(productId), AnalyticsUtf8OrEmpty(currency), AnalyticsUtf8OrEmpty(receiptPurchaseData),
                                AnalyticsUtf8OrEmpty(signature), usingIAPService, amount);
}

int32_t Analytics_CUSTOM_SendCustomEventName(ScriptingStringPtr customEventName)
{
    ZorvaAnalytics* service = AnalyticsServiceOrNull();
    if (service == nullptr)
        return kAnalyticsResultNotInitialized;
    return service->SendCustomEventName(AnalyticsUtf8OrEmpty(customEventName));
}

int32_t Analytics_CUSTOM_SendCustomEvent(ScriptingObjectPtr eventData_)
{
    ScriptingReferenceSlot eventData(eventData_);
    UserCustomEvent* record = static_cast<UserCustomEvent*>(eventData.GetCachedPtr());
    if (record == nullptr)
        return kAnalyticsResultInvalidData;
    ZorvaAnalytics* service = AnalyticsServiceOrNull();
    if (service == nullptr)
        return kAnalyticsResultNotInitialized;
    return service->SendCustomEvent(record);
}

void RemoteConfigSettings_CUSTOM_Internal_Destroy(void* config)
{
    if (config != nullptr)
        ZORVA_DELETE(static_cast<RemoteConfigSettings*>(config), kMemCloudService);
}

#define ZORVA_ANALYTICS_REGISTRATION(Class, Member)                                                                    \
    DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Analytics_##Class##_##Member, Class##_##Member##_Function,   \
                                      "ZorvaEngine.Analytics." #Class "::" #Member, Class##_CUSTOM_##Member)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, Internal_Create)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, Internal_Destroy)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddString)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddInt32)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddUInt32)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddInt64)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddUInt64)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddBool)
ZORVA_ANALYTICS_REGISTRATION(CustomEventData, AddDouble)
ZORVA_ANALYTICS_REGISTRATION(Analytics, IsInitialized)
ZORVA_ANALYTICS_REGISTRATION(Analytics, Transaction)
ZORVA_ANALYTICS_REGISTRATION(Analytics, SendCustomEventName)
ZORVA_ANALYTICS_REGISTRATION(Analytics, SendCustomEvent)
#undef ZORVA_ANALYTICS_REGISTRATION
DEFINE_ZORVA_INTERNAL_CALL_REGISTRATION(RemoteConfigSettings, Internal_Destroy)
