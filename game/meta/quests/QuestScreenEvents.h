#pragma once
// What the screens offer the tutorial quests. For the screen stages, a screen raises the action without
// argument on its own action or its opening, and the value with the entry the player chose, its second step
// or the new mode; it offers only the events it has, so a stage on a screen without its event raises the
// cast error. Feature quest 8 reads the entries of the main screen on show.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class IQuestScreenEvents
{
    TARVIK_INTERFACE(IQuestScreenEvents)

public:
    virtual void add_QuestAction(Tarvik::Action<>* handler) = 0;
    virtual void remove_QuestAction(Tarvik::Action<>* handler) = 0;

protected:
    ~IQuestScreenEvents() = default;
};

class IQuestScreenValues
{
    TARVIK_INTERFACE(IQuestScreenValues)

public:
    virtual void add_QuestValue(Tarvik::Action<int32_t>* handler) = 0;
    virtual void remove_QuestValue(Tarvik::Action<int32_t>* handler) = 0;

protected:
    ~IQuestScreenValues() = default;
};

// One entry of a main screen's ordered list, selected by its name.
class ScreenEntry final : public Tarvik::Object
{
    TARVIK_CLASS(ScreenEntry, Tarvik::Object)

public:
    Tarvik::String* Name = nullptr;
    Tarvik::Action<Tarvik::String*>* Select = nullptr;
};

// The main screens' switcher as feature quest 8 reads it: the entries of the screen on show, in order.
class IScreenEntries
{
    TARVIK_INTERFACE(IScreenEntries)

public:
    virtual Tarvik::List<ScreenEntry*>* get_CurrentEntries() = 0;

protected:
    ~IScreenEntries() = default;
};
} // namespace Game
