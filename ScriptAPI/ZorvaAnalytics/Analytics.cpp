/*
 * Carries script analytics calls into the engine and session-state changes back out to script
 * handlers. Transaction and SendEvent check their text arguments first, then ask IsInitialized,
 * and only then go on to send, so a bad argument raises even while the service is not ready.
 * SendEvent builds on the other senders: without parameters it goes through SendCustomEventName,
 * otherwise it creates a CustomEventData, fills it, sends it and disposes it. The session half
 * rests on one static handler field.
 */
#include "ScriptAPI/ZorvaAnalytics/Analytics.h"

#include "Runtime/Export/Analytics/AnalyticsBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine::Analytics
{
namespace
{
using Tarvik::InternalCall;
// Each handle finds its engine function by this text, which spells out the type, the method and
// the parameter types; a slip in it still compiles.
InternalCall<Analytics_IsInitialized_Function> s_IsInitialized("ZorvaEngine.Analytics.Analytics::IsInitialized()");
InternalCall<Analytics_Transaction_Function>
    s_Transaction("ZorvaEngine.Analytics.Analytics::Transaction(System.String,System.Double,System.String,"
                  "System.String,System.String,System.Boolean)");
InternalCall<Analytics_SendCustomEventName_Function>
    s_SendCustomEventName("ZorvaEngine.Analytics.Analytics::SendCustomEventName(System.String)");
InternalCall<Analytics_SendCustomEvent_Function>
    s_SendCustomEvent("ZorvaEngine.Analytics.Analytics::SendCustomEvent(ZorvaEngine.Analytics.CustomEventData)");

// Raises ArgumentException with the given message and parameter name for null or empty text. Text
// made only of blanks passes, as nothing but null and zero length is tested.
void RequireText(Tarvik::String* text, const char* what, const char* parameter)
{
    if (Tarvik::String::IsNullOrEmpty(text))
        Tarvik::Throw<Tarvik::ArgumentException>(what, parameter);
}

Tarvik::String* OrEmpty(Tarvik::String* text)
{
    return text != nullptr ? text : Tarvik::String::New("");
}
} // namespace

bool Analytics::IsInitialized()
{
    return s_IsInitialized();
}

AnalyticsOutcome Analytics::Transaction(Tarvik::String* productId, Tarvik::Decimal amount, Tarvik::String* currency,
                                       Tarvik::String* receiptPurchaseData, Tarvik::String* signature,
                                       bool usingIAPService)
{
    // The product id is tested before the currency, so when both are empty the exception names
    // productId.
    RequireText(productId, "Cannot set productId to an empty or null string", "productId");
    RequireText(currency, "Cannot set currency to an empty or null string", "currency");
    if (!IsInitialized())
        return AnalyticsOutcome::NotReady;
    // The amount leaves as a double, so a decimal with more digits than a double can hold loses
    // some. The returned number is cast straight to AnalyticsOutcome, whose values must therefore
    // keep the engine's numbering: a 3 comes back as TooManyParameters.
    return static_cast<AnalyticsOutcome>(s_Transaction(ToScriptingObject(productId), Tarvik::Decimal::ToDouble(amount),
                                                      ToScriptingObject(currency),
                                                      ToScriptingObject(OrEmpty(receiptPurchaseData)),
                                                      ToScriptingObject(OrEmpty(signature)), usingIAPService));
}

AnalyticsOutcome Analytics::SendCustomEventName(Tarvik::String* customEventName)
{
    return static_cast<AnalyticsOutcome>(s_SendCustomEventName(ToScriptingObject(customEventName)));
}

AnalyticsOutcome Analytics::SendCustomEvent(CustomEventData* eventData)
{
    return static_cast<AnalyticsOutcome>(s_SendCustomEvent(ToScriptingObject(eventData)));
}

AnalyticsOutcome Analytics::SendEvent(Tarvik::String* customEventName,
                                     Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* eventData)
{
    RequireText(customEventName, "Cannot set custom event name to an empty or null string", "customEventName");
    if (!IsInitialized())
        return AnalyticsOutcome::NotReady;
    // Tests for null only: an empty dictionary still takes the path below and sends an event
    // record without parameters.
    if (eventData == nullptr)
        return SendCustomEventName(customEventName);
    CustomEventData* event = Tarvik::New<CustomEventData>(customEventName);
    event->AddParameters(eventData);
    // The record has to exist until the send returns. The outcome is held in a local so that
    // Dispose can then free the record at once instead of leaving it to the finaliser.
    const AnalyticsOutcome result = SendCustomEvent(event);
    event->Dispose();
    return result;
}

AnalyticsSessionInfo::SessionStateChangedHandler* AnalyticsSessionInfo::stateChanged = nullptr;

void AnalyticsSessionInfo::add_stateChanged(SessionStateChangedHandler* handler)
{
    Tarvik::AddHandler(stateChanged, handler);
}

void AnalyticsSessionInfo::remove_stateChanged(SessionStateChangedHandler* handler)
{
    Tarvik::RemoveHandler(stateChanged, handler);
}

void AnalyticsSessionInfo::CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId,
                                                   int64_t sessionElapsedTime, bool sessionChanged)
{
    // The field is read once into a local, so a handler that unsubscribes during the call cannot
    // turn the pointer being invoked into null.
    if (SessionStateChangedHandler* handler = stateChanged)
        handler->Invoke(sessionState, sessionId, sessionElapsedTime, sessionChanged);
}
} // namespace ZorvaEngine::Analytics

TARVIK_REGISTER_ENUM(ZorvaEngine::Analytics::AnalyticsOutcome, ZorvaEngine::kZorvaAnalyticsModuleImage,
                     "ZorvaEngine.Analytics", "AnalyticsOutcome");
TARVIK_REGISTER_ENUM(ZorvaEngine::Analytics::AnalyticsSessionState, ZorvaEngine::kZorvaAnalyticsModuleImage,
                     "ZorvaEngine.Analytics", "AnalyticsSessionState");

TARVIK_REGISTER(ZorvaEngine::Analytics::Analytics, ZorvaEngine::kZorvaAnalyticsModuleImage, "ZorvaEngine.Analytics",
                "Analytics")
{
    using ZorvaEngine::Analytics::Analytics;
    r.Method("IsInitialized", &Analytics::IsInitialized);
    r.Method("Transaction", &Analytics::Transaction);
    r.Method("SendCustomEventName", &Analytics::SendCustomEventName);
    r.Method("SendCustomEvent", &Analytics::SendCustomEvent);
    r.Method("SendEvent", &Analytics::SendEvent);
}

TARVIK_REGISTER(ZorvaEngine::Analytics::AnalyticsSessionInfo, ZorvaEngine::kZorvaAnalyticsModuleImage,
                "ZorvaEngine.Analytics", "AnalyticsSessionInfo")
{
    using ZorvaEngine::Analytics::AnalyticsSessionInfo;
    r.StaticField("stateChanged", &AnalyticsSessionInfo::stateChanged);
    r.Method("add_stateChanged", &AnalyticsSessionInfo::add_stateChanged);
    r.Method("remove_stateChanged", &AnalyticsSessionInfo::remove_stateChanged);
    r.Method("CallSessionStateChanged", &AnalyticsSessionInfo::CallSessionStateChanged);
}
// The handler class adds no member of its own, so its Invoke is registered from the delegate base.
TARVIK_REGISTER_NESTED(ZorvaEngine::Analytics::AnalyticsSessionInfo::SessionStateChangedHandler,
                       ZorvaEngine::Analytics::AnalyticsSessionInfo, ZorvaEngine::kZorvaAnalyticsModuleImage,
                       "SessionStateChangedHandler")
{
    r.Method("Invoke", &ZorvaEngine::Analytics::AnalyticsSessionInfo::SessionStateChangedHandlerBase::Invoke);
}
