#pragma once
// ZorvaEngine.Analytics.Analytics: custom events and transactions sent through the engine's analytics
// service, with the script side's argument checks and its not-initialised answer; and
// ZorvaEngine.Analytics.AnalyticsSessionInfo, through which the service announces session-state changes.

#include "ScriptAPI/ZorvaAnalytics/CustomEventData.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Decimal.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine::Analytics
{
enum class AnalyticsOutcome : int32_t
{
    Done = 0,
    NotReady = 1,
    Disabled = 2,
    TooManyParameters = 3,
    TooLarge = 4,
    TooFrequent = 5,
    BadInput = 6,
};

// Numbered as the analytics session service numbers its states.
enum class AnalyticsSessionState : int32_t
{
    kSessionStopped = 0,
    kSessionStarted = 1,
    kSessionPaused = 2,
    kSessionResumed = 3,
};

class Analytics final : public Tarvik::Object
{
    TARVIK_CLASS(Analytics, Tarvik::Object)

public:
    static bool IsInitialized();
    // System.ArgumentException for a null or empty product id or currency, checked before the service is
    // asked; a null receipt or signature goes as the empty string.
    static AnalyticsOutcome Transaction(Tarvik::String* productId, Tarvik::Decimal amount, Tarvik::String* currency,
                                       Tarvik::String* receiptPurchaseData, Tarvik::String* signature,
                                       bool usingIAPService);
    static AnalyticsOutcome SendCustomEventName(Tarvik::String* customEventName);
    static AnalyticsOutcome SendCustomEvent(CustomEventData* eventData);
    // Null parameters send a name-only event. An exception from the parameters leaves before anything is
    // sent; the event's record then goes with its finaliser.
    static AnalyticsOutcome SendEvent(Tarvik::String* customEventName,
                                     Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* eventData);
};

class AnalyticsSessionInfo final : public Tarvik::Object
{
    TARVIK_CLASS(AnalyticsSessionInfo, Tarvik::Object)

public:
    using SessionStateChangedHandlerBase = Tarvik::Delegate<void(AnalyticsSessionState, int64_t, int64_t, bool)>;
    class SessionStateChangedHandler;

    static void add_stateChanged(SessionStateChangedHandler* handler);
    static void remove_stateChanged(SessionStateChangedHandler* handler);
    // Engine entry point: the handlers with the four values, or nothing without handlers.
    static void CallSessionStateChanged(AnalyticsSessionState sessionState, int64_t sessionId,
                                        int64_t sessionElapsedTime, bool sessionChanged);

    static SessionStateChangedHandler* stateChanged;
};

class AnalyticsSessionInfo::SessionStateChangedHandler final : public SessionStateChangedHandlerBase
{
    TARVIK_CLASS(SessionStateChangedHandler, SessionStateChangedHandlerBase)
};
} // namespace ZorvaEngine::Analytics

TARVIK_DECLARE_ENUM(ZorvaEngine::Analytics::AnalyticsOutcome)
TARVIK_DECLARE_ENUM(ZorvaEngine::Analytics::AnalyticsSessionState)
