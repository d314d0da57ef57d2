#pragma once
// ZorvaEngine.RemoteSettings: the class-wide handlers the analytics service's remote settings call when an
// update starts, arrives and completes; and ZorvaEngine.RemoteConfigSettings, one section of the remote
// settings owned by a native record, with its own update handlers.

#include "ScriptAPI/ZorvaAnalytics/CustomEventData.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
class RemoteSettings final : public Tarvik::Object
{
    TARVIK_CLASS(RemoteSettings, Tarvik::Object)

public:
    using RemoteSettingsUpdatedHandlerBase = Tarvik::Delegate<void()>;
    class RemoteSettingsUpdatedHandler;
    using FetchStartingBase = Tarvik::Delegate<void()>;
    class FetchStartingHandler;
    using UpdateFinishedBase = Tarvik::Delegate<void(bool, bool, int32_t)>;
    class UpdateFinishedHandler;

    static void add_updated(RemoteSettingsUpdatedHandler* handler);
    static void remove_updated(RemoteSettingsUpdatedHandler* handler);
    static void add_fetchStarting(FetchStartingHandler* handler);
    static void remove_fetchStarting(FetchStartingHandler* handler);
    static void add_updateFinished(UpdateFinishedHandler* handler);
    static void remove_updateFinished(UpdateFinishedHandler* handler);

    // Engine entry points; each does nothing without handlers. The updated notice does not pass its flag on.
    static void RemoteSettingsUpdated(bool wasLastUpdatedFromServer);
    static void RemoteSettingsBeforeFetchFromServer();
    static void RemoteSettingsUpdateCompleted(bool wasLastUpdatedFromServer, bool settingsChanged,
                                              int32_t serverResponse);

    static RemoteSettingsUpdatedHandler* updated;
    static FetchStartingHandler* fetchStarting;
    static UpdateFinishedHandler* updateFinished;
};

class RemoteSettings::RemoteSettingsUpdatedHandler final : public RemoteSettingsUpdatedHandlerBase
{
    TARVIK_CLASS(RemoteSettingsUpdatedHandler, RemoteSettingsUpdatedHandlerBase)
};
class RemoteSettings::FetchStartingHandler final : public FetchStartingBase
{
    TARVIK_CLASS(FetchStartingHandler, FetchStartingBase)
};
class RemoteSettings::UpdateFinishedHandler final : public UpdateFinishedBase
{
    TARVIK_CLASS(UpdateFinishedHandler, UpdateFinishedBase)
};

class RemoteConfigSettings final : public Tarvik::Object
{
    TARVIK_CLASS(RemoteConfigSettings, Tarvik::Object)

public:
    using UpdatedHandlerBase = Tarvik::Delegate<void(bool)>;
    class UpdatedHandler;

    RemoteConfigSettings() = default;
    void Finalize() override;
    // Destroys the native record once; later calls do nothing.
    void Release();
    void Dispose();

    void add_configUpdated(UpdatedHandler* handler);
    void remove_configUpdated(UpdatedHandler* handler);
    // Engine entry point on this object: its handlers with the flag, or nothing without handlers.
    void RemoteConfigSettingsUpdated(bool wasLastUpdatedFromServer);

    // The native record; null once released.
    void* m_Ptr = nullptr;
    UpdatedHandler* configUpdated = nullptr;
};

class RemoteConfigSettings::UpdatedHandler final : public UpdatedHandlerBase
{
    TARVIK_CLASS(UpdatedHandler, UpdatedHandlerBase)
};
} // namespace ZorvaEngine
