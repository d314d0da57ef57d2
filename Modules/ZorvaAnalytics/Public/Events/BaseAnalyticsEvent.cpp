#include "Modules/ZorvaAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include <cstring>

void BaseAnalyticsEvent::WriteFields(JSONWrite& writer)
{
    writer.Transfer(m_Ts, "ts");
    if (m_SinceStart != 0)
        writer.Transfer(m_SinceStart, "t_since_start");
}

BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(const char* name, uint32_t flags, const char* paramKey,
                                                         JSONWrite* params)
    : BaseAnalyticsEvent(name, flags), m_Params(params != nullptr ? params : &m_OwnParams),
      m_ParamKey(paramKey, kMemCloudService)
{
}

size_t BaseAnalyticsEventWithParam::GetParamCount()
{
    JSONValue& root = *m_Params->GetCurrentValue();
    return root.IsObject() ? root.MemberCount() : 0;
}

void BaseAnalyticsEventWithParam::WriteFields(JSONWrite& writer)
{
    if (GetParamCount() > 0)
    {
        JSONValue& params = *m_Params->GetCurrentValue();
        if (!m_ParamKey.empty())
            writer.TransferField(m_ParamKey.c_str(), kNoTransferFlags,
                                 [&] { writer.GetCurrentValue()->CopyFrom(params, writer.GetAllocator()); });
        else
        {
            // The parameters come first; members written before (a version-0 record's "type") stay after them.
            JSONValue& current = *writer.GetCurrentValue();
            JSONValue merged;
            merged.CopyFrom(params, writer.GetAllocator());
            for (auto& member : current.GetObject())
                merged.AddMember(member.name, member.value, writer.GetAllocator());
            current = merged;
        }
    }
    BaseAnalyticsEvent::WriteFields(writer);
}

void TransactionEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    writer.Transfer(productid, "productid");
    writer.Transfer(amount, "amount");
    writer.Transfer(currency, "currency");
    writer.Transfer(transactionid, "transactionid");
    writer.Transfer(iap_service, "iap_service");
    if (receiptData.empty() && receiptSignature.empty())
        return;
    writer.TransferField("receipt", kNoTransferFlags,
                         [&]
                         {
                             if (!receiptData.empty())
                                 writer.Transfer(receiptData, "data");
                             if (!receiptSignature.empty())
                                 writer.Transfer(receiptSignature, "signature");
                         });
}

UserCustomEvent::UserCustomEvent(const core::string& customName)
    : BaseAnalyticsEventWithParam("custom", 0, "custom_params"), m_CustomName(customName)
{
}

void UserCustomEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEventWithParam::WriteFields(writer);
    writer.Transfer(m_CustomName, "name");
}

bool UserCustomEvent::HasParam(const char* name)
{
    JSONValue& root = *GetParams().GetCurrentValue();
    return root.IsObject() && root.HasMember(name);
}

template <class T> bool UserCustomEvent::Add(const char* name, T value, uint64_t size)
{
    if (name == nullptr || HasParam(name))
        return false;
    GetParams().Transfer(value, name);
    m_TotalParamSize += std::strlen(name) + size;
    return true;
}

bool UserCustomEvent::AddParam(const char* name, const core::string& value)
{
    return Add(name, value, value.size());
}

bool UserCustomEvent::AddParam(const char* name, bool value)
{
    return Add(name, value, 1);
}

bool UserCustomEvent::AddParam(const char* name, int32_t value)
{
    return Add(name, value, 4);
}

bool UserCustomEvent::AddParam(const char* name, uint32_t value)
{
    return Add(name, value, 4);
}

bool UserCustomEvent::AddParam(const char* name, int64_t value)
{
    return Add(name, value, 8);
}

bool UserCustomEvent::AddParam(const char* name, uint64_t value)
{
    return Add(name, value, 8);
}

bool UserCustomEvent::AddParam(const char* name, double value)
{
    return Add(name, value, 8);
}

EventLimitReachedEvent::EventLimitReachedEvent(uint32_t limit, int64_t timeRemainingMs, int64_t limitReachedMs,
                                               const core::string& name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitReached" : "eventLimitReached", 0), m_Limit(limit),
      m_TimeRemainingMs(timeRemainingMs), m_LimitReachedMs(limitReachedMs), m_EventName(name)
{
}

void EventLimitReachedEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    writer.Transfer(m_Limit, "limit");
    writer.Transfer(m_TimeRemainingMs, "time_remaining_in_msec");
    writer.Transfer(m_LimitReachedMs, "limit_reached_in_msec");
    if (!m_EventName.empty())
        writer.Transfer(m_EventName, "name");
}

EventLimitResumedEvent::EventLimitResumedEvent(uint32_t dropped, const core::string& name, bool custom)
    : BaseAnalyticsEvent(custom ? "customLimitResumed" : "eventLimitResumed", 0), m_Dropped(dropped),
      m_EventName(name)
{
}

void EventLimitResumedEvent::WriteFields(JSONWrite& writer)
{
    BaseAnalyticsEvent::WriteFields(writer);
    writer.Transfer(m_Dropped, "dropped_events");
    if (!m_EventName.empty())
        writer.Transfer(m_EventName, "name");
}
