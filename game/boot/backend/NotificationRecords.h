#pragma once
// The reminder request the game hands the notification scheduler, and what the scheduler remembers of a
// scheduled reminder (stored in the preferences as JSON under the names of its fields).

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
struct NotificationData
{
    TARVIK_STRUCT(NotificationData)

    // The reminder kind; a kind has at most one notification, whose identifier is made from it.
    int32_t Kind;
    Tarvik::String* Title;
    // The notification's subtitle; its body stays empty.
    Tarvik::String* Text;
    Tarvik::DateTime FireTime; // local time
    int32_t Priority;
    bool Flag; // every caller passes false
};

class NotificationRecord final : public Tarvik::Object
{
    TARVIK_CLASS(NotificationRecord, Tarvik::Object)

public:
    // The kind it was scheduled under, read back from the last-scheduled preference.
    int32_t ID = 0;
    // The request's kind.
    int32_t InternalID = 0;
    // Seen among the delivered notifications.
    bool Status = false;
    Tarvik::DateTime FireTime{};
    int32_t Priority = 0;
    bool Clicked = false;
    // When the last status update found it delivered; the minimum date-time until then.
    Tarvik::DateTime DeliveryTime{};
};
} // namespace Game
