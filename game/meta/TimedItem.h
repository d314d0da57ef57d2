#pragma once
// An offer or quest entry that runs until an end time held by its state record; the timers of the screens
// count down to it.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"

namespace Game
{
class TimedItemState final : public Tarvik::Object
{
    TARVIK_CLASS(TimedItemState, Tarvik::Object)

public:
    // The end time is optional: HasEndTime says whether EndTime holds one.
    bool HasEndTime = false;
    Tarvik::DateTime EndTime{};
};

class TimedItem final : public Tarvik::Object
{
    TARVIK_CLASS(TimedItem, Tarvik::Object)

public:
    TimedItem() : State(Tarvik::New<TimedItemState>()) {}

    TimedItemState* State = nullptr;
};
} // namespace Game
