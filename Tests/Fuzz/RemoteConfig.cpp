// Fuzzes the analytics documents that come from outside: the bytes as a downloaded remote configuration,
// delivered to the store the way the dispatcher hands it over (twice, then again after the hash is
// cleared), with the "connect" section read into the analytics configuration and the dispatcher settings
// made from it, the "analytics" section into the service's record and the "performance" section walked
// through the store's values; and the same bytes as the persistent-values text of an earlier run, read,
// written back and read again.

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsConfig.h"
#include "Modules/ZorvaAnalytics/CoreStats/PersistentValues.h"
#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct Parties
{
    RemoteConfigStore* store = nullptr;
    AnalyticsConfig config;
    AnalyticsServiceConfig service;
    DispatchConfig dispatch;
    size_t walked = 0;
};

size_t Walk(const ConfigValue& value)
{
    size_t count = 1 + value.text.size();
    for (const ConfigValue& element : value.elements)
        count += Walk(element);
    for (const auto& member : value.members)
        count += member.first.size() + Walk(member.second);
    return count;
}

void OnConnect(const void* user, const char* name, JSONRead& reader, bool, bool present)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (!present)
        return;
    parties.config.Read(name, reader);
    UpdateDispatchConfig(parties.dispatch, parties.config, 1);
}

void OnAnalytics(const void* user, const char* name, JSONRead& reader, bool, bool present)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (present)
        ReadAnalyticsSection(parties.service, name, reader);
}

void OnPerformance(const void* user, const char* name, JSONRead&, bool, bool)
{
    Parties& parties = *const_cast<Parties*>(static_cast<const Parties*>(user));
    if (const auto* members = parties.store->FindObject(name))
        for (const auto& member : *members)
            parties.walked += Walk(member.second);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SetConsoleLogCallback(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const core::string text(reinterpret_cast<const char*>(data), size);

    Parties parties;
    parties.store = RemoteConfigStore::Create();
    parties.store->GetSectionCallbacks("connect").Register(&OnConnect, &parties);
    parties.store->GetSectionCallbacks("analytics").Register(&OnAnalytics, &parties);
    parties.store->GetSectionCallbacks("performance").Register(&OnPerformance, &parties);
    parties.store->OnConfigData(text, true, true, 200);
    parties.store->OnConfigData(text, true, true, 200);
    parties.store->ClearHash();
    parties.store->OnConfigData(text, false, true, 304);
    // The record keeps only what its rules allow.
    if (parties.config.session.dispatch_retry_in_sec.empty() || parties.config.app_running_timeout_in_sec.empty() ||
        parties.config.session.resume_timeout_in_sec == 0)
        abort();
    parties.store->Release();

    PersistentValues values;
    PersistentValuesFromText(values, text);
    const core::string written = PersistentValuesToText(values);
    PersistentValues again;
    PersistentValuesFromText(again, written);
    if (again.registered_events != values.registered_events || again.app_info_hash != values.app_info_hash ||
        again.app_installed != values.app_installed || again.config_etag != values.config_etag)
        abort();
    return 0;
}
