/*
 * Passes the engine's remote-settings notices on to script handlers. RemoteSettings keeps three
 * static handler fields, each with its own add and remove methods and one entry method that
 * invokes it when it is set. RemoteConfigSettings follows the same pattern with a handler field
 * per object, and it also owns an engine record in m_Ptr, which Release destroys when called
 * directly, by Dispose or by the finaliser.
 */
#include "ScriptAPI/ZorvaAnalytics/RemoteSettings.h"

#include "Runtime/Export/Analytics/AnalyticsBindings.h"

#include "Tarvik/GC.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<RemoteConfigSettings_Internal_Destroy_Function>
    s_DestroyConfig("ZorvaEngine.RemoteConfigSettings::Internal_Destroy(System.IntPtr)");
} // namespace

// Null stands for no subscribers in all three fields, and the entry methods test for it before
// invoking.
RemoteSettings::RemoteSettingsUpdatedHandler* RemoteSettings::updated = nullptr;
RemoteSettings::FetchStartingHandler* RemoteSettings::fetchStarting = nullptr;
RemoteSettings::UpdateFinishedHandler* RemoteSettings::updateFinished = nullptr;

// AddHandler works on the field passed to it, so an add and remove pair must name the field its
// entry method reads: add_updated and remove_updated go with RemoteSettingsUpdated.
void RemoteSettings::add_updated(RemoteSettingsUpdatedHandler* handler)
{
    Tarvik::AddHandler(updated, handler);
}
void RemoteSettings::remove_updated(RemoteSettingsUpdatedHandler* handler)
{
    Tarvik::RemoveHandler(updated, handler);
}
void RemoteSettings::add_fetchStarting(FetchStartingHandler* handler)
{
    Tarvik::AddHandler(fetchStarting, handler);
}
void RemoteSettings::remove_fetchStarting(FetchStartingHandler* handler)
{
    Tarvik::RemoveHandler(fetchStarting, handler);
}
void RemoteSettings::add_updateFinished(UpdateFinishedHandler* handler)
{
    Tarvik::AddHandler(updateFinished, handler);
}
void RemoteSettings::remove_updateFinished(UpdateFinishedHandler* handler)
{
    Tarvik::RemoveHandler(updateFinished, handler);
}

// The flag is left unnamed and goes no further, because this handler type takes no arguments;
// RemoteSettingsUpdateCompleted does hand its values on.
void RemoteSettings::RemoteSettingsUpdated(bool)
{
    // The field is read once, so the pointer tested is the one invoked, even if a handler removes
    // itself meanwhile.
    if (RemoteSettingsUpdatedHandler* handler = updated)
        handler->Invoke();
}

void RemoteSettings::RemoteSettingsBeforeFetchFromServer()
{
    if (FetchStartingHandler* handler = fetchStarting)
        handler->Invoke();
}

void RemoteSettings::RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged,
                                                   int32_t serverResponse)
{
    // All three values go on in the order received; serverResponse is passed as a plain number and
    // not interpreted here.
    if (UpdateFinishedHandler* handler = updateFinished)
        handler->Invoke(wasLastUpdatedFromServer, settingsChanged, serverResponse);
}

void RemoteConfigSettings::Release()
{
    if (m_Ptr != nullptr)
    {
        // m_Ptr becomes null only once the destroy call has returned, so a repeated Release finds
        // nothing to do, while a throw leaves the record still held.
        s_DestroyConfig(m_Ptr);
        m_Ptr = nullptr;
    }
}

void RemoteConfigSettings::Dispose()
{
    Release();
    // Not reached when Release throws, which leaves the finaliser in force for another attempt.
    Tarvik::GC::SuppressFinalize(this);
}

void RemoteConfigSettings::Finalize()
{
    // Both paths end in the base finaliser; on failure it runs before the exception goes on.
    try
    {
        Release();
    }
    catch (...)
    {
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

void RemoteConfigSettings::add_configUpdated(UpdatedHandler* handler)
{
    Tarvik::AddHandler(configUpdated, handler);
}
void RemoteConfigSettings::remove_configUpdated(UpdatedHandler* handler)
{
    Tarvik::RemoveHandler(configUpdated, handler);
}

void RemoteConfigSettings::RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer)
{
    if (UpdatedHandler* handler = configUpdated)
        handler->Invoke(wasLastUpdatedFromServer);
}
} // namespace ZorvaEngine

TARVIK_REGISTER(ZorvaEngine::RemoteSettings, ZorvaEngine::kZorvaAnalyticsModuleImage, "ZorvaEngine", "RemoteSettings")
{
    using ZorvaEngine::RemoteSettings;
    r.StaticField("updated", &RemoteSettings::updated);
    r.StaticField("fetchStarting", &RemoteSettings::fetchStarting);
    r.StaticField("updateFinished", &RemoteSettings::updateFinished);
    r.Method("add_updated", &RemoteSettings::add_updated);
    r.Method("remove_updated", &RemoteSettings::remove_updated);
    r.Method("add_fetchStarting", &RemoteSettings::add_fetchStarting);
    r.Method("remove_fetchStarting", &RemoteSettings::remove_fetchStarting);
    r.Method("add_updateFinished", &RemoteSettings::add_updateFinished);
    r.Method("remove_updateFinished", &RemoteSettings::remove_updateFinished);
    r.Method("RemoteSettingsUpdated", &RemoteSettings::RemoteSettingsUpdated);
    r.Method("RemoteSettingsBeforeFetchFromServer", &RemoteSettings::RemoteSettingsBeforeFetchFromServer);
    r.Method("RemoteSettingsUpdateCompleted", &RemoteSettings::RemoteSettingsUpdateCompleted);
}
// The handler classes register Invoke from their delegate base types, whose argument lists differ:
// none for this one, three values for UpdateFinishedHandler.
TARVIK_REGISTER_NESTED(ZorvaEngine::RemoteSettings::RemoteSettingsUpdatedHandler, ZorvaEngine::RemoteSettings,
                       ZorvaEngine::kZorvaAnalyticsModuleImage, "RemoteSettingsUpdatedHandler")
{
    r.Method("Invoke", &ZorvaEngine::RemoteSettings::RemoteSettingsUpdatedHandlerBase::Invoke);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::RemoteSettings::FetchStartingHandler, ZorvaEngine::RemoteSettings,
                       ZorvaEngine::kZorvaAnalyticsModuleImage, "FetchStartingHandler")
{
    r.Method("Invoke", &ZorvaEngine::RemoteSettings::FetchStartingBase::Invoke);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::RemoteSettings::UpdateFinishedHandler, ZorvaEngine::RemoteSettings,
                       ZorvaEngine::kZorvaAnalyticsModuleImage, "UpdateFinishedHandler")
{
    r.Method("Invoke", &ZorvaEngine::RemoteSettings::UpdateFinishedBase::Invoke);
}

TARVIK_REGISTER(ZorvaEngine::RemoteConfigSettings, ZorvaEngine::kZorvaAnalyticsModuleImage, "ZorvaEngine",
                "RemoteConfigSettings")
{
    using ZorvaEngine::RemoteConfigSettings;
    r.Field("nativeConfig", &RemoteConfigSettings::m_Ptr).Flags(Tarvik::FieldAttributes::Private);
    // An instance field, where RemoteSettings registers static ones, so each configuration object
    // has its own subscribers.
    r.Field("configUpdated", &RemoteConfigSettings::configUpdated).Flags(Tarvik::FieldAttributes::Private);
    r.Method("Release", &RemoteConfigSettings::Release);
    r.Method("Dispose", &RemoteConfigSettings::Dispose);
    r.Method("add_configUpdated", &RemoteConfigSettings::add_configUpdated);
    r.Method("remove_configUpdated", &RemoteConfigSettings::remove_configUpdated);
    r.Method("RemoteConfigSettingsUpdated", &RemoteConfigSettings::RemoteConfigSettingsUpdated);
}
TARVIK_REGISTER_NESTED(ZorvaEngine::RemoteConfigSettings::UpdatedHandler, ZorvaEngine::RemoteConfigSettings,
                       ZorvaEngine::kZorvaAnalyticsModuleImage, "UpdatedHandler")
{
    r.Method("Invoke", &ZorvaEngine::RemoteConfigSettings::UpdatedHandlerBase::Invoke);
}
