#pragma once
// Follows one named section of the remote settings and hands its updates to scripts on the main thread.

#include "Modules/ZorvaAnalytics/CoreStats/RemoteConfigStore.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <memory>

class RemoteConfigSettings
{
public:
    typedef void (*UpdateFunction)(RemoteConfigSettings& settings);
    // Mode 0 also forwards the before-fetch and update-completed notifications.
    RemoteConfigSettings(const char* key, UpdateFunction update, uint64_t mode);
    ~RemoteConfigSettings();
    RemoteConfigSettings(const RemoteConfigSettings&) = delete;
    RemoteConfigSettings& operator=(const RemoteConfigSettings&) = delete;

    void Attach(RemoteConfigStore* manager);
    void Detach();
    void Refresh();

    const std::map<core::string, ConfigValue>* GetCurrentSection() const { return m_Section; }
    bool GetUpdatedFromServer() const { return m_UpdatedFromServer; }
    bool GetSettingsChanged() const { return m_SettingsChanged; }
    int32_t GetServerResponse() const { return m_ServerResponse; }
    bool GetWasUpdatedFromServer() const { return m_WasUpdatedFromServer != 0; }
    bool IsAttached() const { return m_Manager != nullptr; }

    // The "prefs" subscriber's update: the script's RemoteSettings.RemoteSettingsUpdated.
    static void UpdatePrefs(RemoteConfigSettings& settings);

private:
    static void OnSection(const void* self, const char* name, JSONRead& reader, bool statusReceived, bool present);
    static void OnBeforeFetch(const void* self);
    static void OnUpdateCompleted(const void* self, bool wasUpdatedFromServer, bool settingsChanged,
                                  int32_t serverResponse);
    // Queued main-thread calls reach the object through this link; destruction cuts it, so a call queued
    // before the object went runs as nothing.
    struct Link;
    struct QueuedCall;
    void Queue(void (*call)(RemoteConfigSettings&));
    static void RunQueued(void* queued);
    static void RunUpdate(RemoteConfigSettings& settings);
    static void RunUpdateCompleted(RemoteConfigSettings& settings);

    const std::map<core::string, ConfigValue>* m_Section = nullptr;
    core::string m_Key;
    UpdateFunction m_Update;
    uint64_t m_Mode;
    RemoteConfigStore* m_Manager = nullptr;
    bool m_UpdatedFromServer = false;
    bool m_SettingsChanged = false;
    int32_t m_ServerResponse = 0;
    int32_t m_WasUpdatedFromServer = 0;
    std::shared_ptr<Link> m_Link;
};
