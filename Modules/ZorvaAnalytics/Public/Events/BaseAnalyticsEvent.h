#pragma once
// Analytics events: each writes its own fields into a JSON object; the record writer wraps them into the
// text the upload pipeline carries.

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// What the script-facing analytics calls answer.
enum AnalyticsResult : int32_t
{
    kAnalyticsResultOk = 0,
    kAnalyticsResultNotInitialized = 1,
    kAnalyticsResultAnalyticsDisabled = 2,
    kAnalyticsResultTooManyItems = 3,
    kAnalyticsResultSizeLimitReached = 4,
    kAnalyticsResultTooManyRequests = 5,
    kAnalyticsResultInvalidData = 6,
};

class BaseAnalyticsEvent
{
public:
    BaseAnalyticsEvent(const BaseAnalyticsEvent&) = delete;
    BaseAnalyticsEvent& operator=(const BaseAnalyticsEvent&) = delete;
    BaseAnalyticsEvent(const char* name, uint32_t flags) : m_Name(name, kMemCloudService), m_Flags(flags) {}
    virtual ~BaseAnalyticsEvent() = default;
    // "ts", then "t_since_start" only when it is not 0.
    virtual void WriteFields(JSONWrite& writer);

    const core::string& GetName() const { return m_Name; }
    void SetName(const core::string& name) { m_Name = name; }
    uint32_t GetFlags() const { return m_Flags; }
    // Stamped when the event is queued: wall-clock ms since 1970, µs since the service started.
    void SetTimes(uint64_t ts, uint64_t sinceStartUs)
    {
        m_Ts = ts;
        m_SinceStart = sinceStartUs;
    }
    uint64_t GetTs() const { return m_Ts; }
    uint64_t GetSinceStart() const { return m_SinceStart; }

private:
    core::string m_Name;
    uint32_t m_Flags;
    uint64_t m_Ts = 0;
    uint64_t m_SinceStart = 0;
};

// An event with a parameter object, kept in a writer of its own or in one the caller lends. With a key the
// parameters go under it; without one they come first, inline.
class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
{
public:
    BaseAnalyticsEventWithParam(const char* name, uint32_t flags, const char* paramKey = "",
                                JSONWrite* params = nullptr);
    void WriteFields(JSONWrite& writer) override;

    JSONWrite& GetParams() { return *m_Params; }
    size_t GetParamCount();

private:
    JSONWrite m_OwnParams;
    JSONWrite* m_Params;
    core::string m_ParamKey;
};

// A purchase a script reports; the receipt goes out as given.
class TransactionEvent : public BaseAnalyticsEvent
{
public:
    TransactionEvent() : BaseAnalyticsEvent("transaction", 1) {}
    void WriteFields(JSONWrite& writer) override;

    core::string productid{kMemCloudService};
    double amount = 0.0;
    core::string currency{kMemCloudService};
    uint64_t transactionid = 0;
    bool iap_service = false;
    core::string receiptData{kMemCloudService};
    core::string receiptSignature{kMemCloudService};
};

// A script's custom event: its parameters under "custom_params", its own name in "name".
class UserCustomEvent : public BaseAnalyticsEventWithParam
{
public:
    explicit UserCustomEvent(const core::string& customName);
    void WriteFields(JSONWrite& writer) override;

    const core::string& GetCustomName() const { return m_CustomName; }
    bool HasParam(const char* name);
    // Each refuses a name already present; otherwise writes the value and counts its size.
    bool AddParam(const char* name, const core::string& value);
    bool AddParam(const char* name, bool value);
    bool AddParam(const char* name, int32_t value);
    bool AddParam(const char* name, uint32_t value);
    bool AddParam(const char* name, int64_t value);
    bool AddParam(const char* name, uint64_t value);
    bool AddParam(const char* name, double value);
    uint64_t GetTotalParamSize() const { return m_TotalParamSize; }

private:
    template <class T> bool Add(const char* name, T value, uint64_t size);

    core::string m_CustomName;
    uint64_t m_TotalParamSize = 0;
};

// The hourly-limit notices; a custom event's carry the "custom" names.
class EventLimitReachedEvent : public BaseAnalyticsEvent
{
public:
    EventLimitReachedEvent(uint32_t limit, int64_t timeRemainingMs, int64_t limitReachedMs, const core::string& name,
                           bool custom);
    void WriteFields(JSONWrite& writer) override;

private:
    uint32_t m_Limit;
    int64_t m_TimeRemainingMs;
    int64_t m_LimitReachedMs;
    core::string m_EventName;
};

class EventLimitResumedEvent : public BaseAnalyticsEvent
{
public:
    EventLimitResumedEvent(uint32_t dropped, const core::string& name, bool custom);
    void WriteFields(JSONWrite& writer) override;

private:
    uint32_t m_Dropped;
    core::string m_EventName;
};
