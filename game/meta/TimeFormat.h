#pragma once
// Remaining times as countdowns show them: days and a clock with days left, a clock of hours, minutes and
// seconds within the day, and minutes and seconds alone under an hour; and the short form with the two
// largest units (days and hours, hours and minutes, or minutes and seconds).

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
class TimeFormat final : public Tarvik::Object
{
    TARVIK_CLASS(TimeFormat, Tarvik::Object)

public:
    static Tarvik::String* Remaining(Tarvik::TimeSpan span);
    static Tarvik::String* FormatDurationShort(Tarvik::TimeSpan span);
};
} // namespace Game
