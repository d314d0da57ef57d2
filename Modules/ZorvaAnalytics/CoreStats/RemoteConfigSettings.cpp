#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigSettings.h"

#include "Modules/ZorvaAnalytics/CoreStats/AnalyticsScripts.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "artifacts/iOS/codegenerator/ZorvaAnalyticsScriptingClasses.h"

struct RemoteConfigSettings::Link
{
    Mutex mutex;
    RemoteConfigSettings* owner;
};

struct RemoteConfigSettings::QueuedCall
{
    std::shared_ptr<Link> link;
    void (*call)(RemoteConfigSettings&);
};

void RemoteConfigSettings::Queue(void (*call)(RemoteConfigSettings&))
{
    BackgroundJobQueue* queue = GetBackgroundJobQueue();
    if (queue == nullptr)
        return;
    queue->ScheduleMainThreadJob(&RunQueued, new QueuedCall{m_Link, call});
}

void RemoteConfigSettings::RunQueued(void* queued)
{
    std::unique_ptr<QueuedCall> call(static_cast<QueuedCall*>(queued));
    Mutex::AutoLock lock(call->link->mutex);
    if (call->link->owner != nullptr)
        call->call(*call->link->owner);
}

RemoteConfigSettings::RemoteConfigSettings(const char* key, UpdateFunction update, uint64_t mode)
    : m_Key(key, kMemString), m_Update(update), m_Mode(mode), m_Link(std::make_shared<Link>())
{
    m_Link->owner = this;
}

RemoteConfigSettings::~RemoteConfigSettings()
{
    Detach();
    Mutex::AutoLock lock(m_Link->mutex);
    m_Link->owner = nullptr;
}

void RemoteConfigSettings::Attach(RemoteConfigStore* manager)
{
    if (manager == nullptr || m_Manager != nullptr)
        return;
    manager->AddRef();
    m_Manager = manager;
    manager->GetSectionCallbacks(m_Key).Register(&OnSection, this);
    if (m_Mode == 0)
    {
        manager->GetBeforeRequestCallbacks().Register(&OnBeforeFetch, this);
        manager->GetUpdatedCallbacks().Register(&OnUpdateCompleted, this);
    }
    Mutex::AutoLock lock(manager->GetMutex());
    Refresh();
}

void RemoteConfigSettings::Detach()
{
    if (m_Manager == nullptr)
        return;
    m_Manager->GetSectionCallbacks(m_Key).Unregister(&OnSection, this);
    if (m_Mode == 0)
    {
        m_Manager->GetBeforeRequestCallbacks().Unregister(&OnBeforeFetch, this);
        m_Manager->GetUpdatedCallbacks().Unregister(&OnUpdateCompleted, this);
    }
    m_Section = nullptr;
    m_Manager->Release();
    m_Manager = nullptr;
}

void RemoteConfigSettings::Refresh()
{
    if (m_Manager == nullptr)
        return;
    m_Section = m_Manager->FindObject(m_Key);
    m_UpdatedFromServer = m_Manager->GetLastStatusReceived();
    if (m_Section != nullptr)
        Queue(&RunUpdate);
}

void RemoteConfigSettings::OnSection(const void* self, const char*, JSONRead&, bool, bool)
{
    const_cast<RemoteConfigSettings*>(static_cast<const RemoteConfigSettings*>(self))->Refresh();
}

void RemoteConfigSettings::OnBeforeFetch(const void*)
{
    if (AnalyticsScriptsPresent())
        Invoke_RemoteSettings_RemoteSettingsBeforeFetchFromServer();
}

void RemoteConfigSettings::OnUpdateCompleted(const void* self, bool wasUpdatedFromServer, bool settingsChanged,
                                             int32_t serverResponse)
{
    RemoteConfigSettings* settings = const_cast<RemoteConfigSettings*>(static_cast<const RemoteConfigSettings*>(self));
    settings->m_WasUpdatedFromServer = wasUpdatedFromServer ? 1 : 0;
    settings->m_SettingsChanged = settingsChanged;
    settings->m_ServerResponse = serverResponse;
    settings->Queue(&RunUpdateCompleted);
}

void RemoteConfigSettings::RunUpdate(RemoteConfigSettings& settings)
{
    if (settings.m_Update != nullptr)
        settings.m_Update(settings);
}

void RemoteConfigSettings::RunUpdateCompleted(RemoteConfigSettings& settings)
{
    if (AnalyticsScriptsPresent())
        Invoke_RemoteSettings_RemoteSettingsUpdateCompleted(settings.m_WasUpdatedFromServer != 0,
                                                            settings.m_SettingsChanged, settings.m_ServerResponse);
}

void RemoteConfigSettings::UpdatePrefs(RemoteConfigSettings& settings)
{
    if (AnalyticsScriptsPresent())
        Invoke_RemoteSettings_RemoteSettingsUpdated(settings.m_UpdatedFromServer);
}
