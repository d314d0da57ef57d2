#pragma once
// The platform side of the reminders: the list of notifications scheduled so far (kept as JSON in the
// preferences and saved after every change), the refresh that updates their delivery status and notices
// that the game was opened through one, and the reports of opened and received notifications, deferred
// until the client state is initialised. A kind has at most one notification at a time: its identifier
// is a fixed 14-character prefix followed by the kind in decimal.

#include "game/boot/backend/NotificationRecords.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class INotificationPlatform
{
    TARVIK_INTERFACE(INotificationPlatform)

public:
    virtual void Schedule(NotificationData request) = 0;
    virtual void Initialize() = 0;
    virtual void RefreshAll() = 0;
    virtual void CheckLastScheduled() = 0;
    virtual Tarvik::List<NotificationRecord*>* get_Records() = 0;
    virtual void add_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler) = 0;
    virtual void remove_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler) = 0;
    virtual void CancelKind(int32_t kind) = 0;

protected:
    ~INotificationPlatform() = default;
};

class NotificationPlatform : public Tarvik::Object, public INotificationPlatform
{
    TARVIK_CLASS(NotificationPlatform, Tarvik::Object)

public:
    static constexpr const char* kRecordsKey = "zorva.reminders.records";
    static constexpr const char* kLastScheduledKey = "zorva.reminders.last";
    static constexpr const char* kIdentifierPrefix = "zorva.reminder";
    static constexpr int32_t kIdentifierPrefixLength = 14;
    // The parameter of the opened and received reports.
    static constexpr const char* kReportFormat = "reminder_{0}";
    static constexpr const char* kUnreadableRecordsMessage =
        "Notifications: the stored reminder records cannot be read; the list starts empty";

    // The list stored under the records key, read on first use; a text that cannot be read is logged and
    // gives an empty list, which the next save writes over.
    Tarvik::List<NotificationRecord*>* get_Records() override;
    void set_Records(Tarvik::List<NotificationRecord*>* value);
    void Save();
    // -1 when nothing was scheduled yet.
    static int32_t get_LastScheduledKind();
    static void set_LastScheduledKind(int32_t kind);

    void add_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler) override;
    void remove_NotificationReceived(Tarvik::Action<NotificationRecord*>* handler) override;

    // Updates every record's status and, when the game was opened through a notification, handles the
    // record it belongs to.
    void RefreshAll() override;
    // Removes the first record of each id, then saves.
    void RemoveByIds(Tarvik::List<int32_t>* ids);
    void RaiseReceived(NotificationRecord* record);
    static void ReportOpened(int32_t kind);
    static void ReportReceived(int32_t kind);

    static Tarvik::String* IdentifierOf(int32_t kind);
    // False for an identifier without the prefix and a decimal kind after it.
    static bool TryParseKind(Tarvik::String* identifier, int32_t& kind);
    // The first record of the id, or -1.
    int32_t IndexOf(int32_t id);

    virtual void Schedule(NotificationData request) override = 0;
    virtual void Initialize() override = 0;
    virtual void CancelKind(int32_t kind) override = 0;
    virtual bool FetchLastResponse() = 0;
    virtual void CheckLastScheduled() override = 0;
    virtual NotificationRecord* UpdateStatus(int32_t id) = 0;
    virtual bool HandleOpened(int32_t id, bool force) = 0;

    Tarvik::List<NotificationRecord*>* records = nullptr;
    Tarvik::Action<NotificationRecord*>* NotificationReceived = nullptr;

protected:
    NotificationPlatform() = default;
};
} // namespace Game
