#pragma once
// The reminder request the game hands the notification scheduler, and what the scheduler remembers of a
// scheduled reminder ("FireTime" and "Priority" as stored in the preferences).

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
struct NotificationData
{
    TARVIK_STRUCT(NotificationData)

    Tarvik::DateTime FireTime; // local time
    int32_t Priority;
};

class NotificationRecord final : public Tarvik::Object
{
    TARVIK_CLASS(NotificationRecord, Tarvik::Object)

public:
    Tarvik::DateTime FireTime{};
    int32_t Priority = 0;
};
} // namespace Game
