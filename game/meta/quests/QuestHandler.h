#pragma once
// Scripted quests: a definition is a list of entries (a localised text and four values) that a quest handler
// starts and ends by firing QuestStartedSignal and QuestEndedSignal on the signal bus; the handler keeps the
// definitions it was given and ends them all when it finishes. Two quest kinds follow a definition: a guided
// quest (with a target, -1 for none) and a counted one (with a target, an object and an amount).

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class QuestEntry final : public Tarvik::Object
{
    TARVIK_CLASS(QuestEntry, Tarvik::Object)

public:
    QuestEntry() = default;
    QuestEntry(Tarvik::String* text, int32_t first, bool hasOptional, int32_t optional, bool flag, int32_t last)
        : text(text), first(first), hasOptional(hasOptional), optional(optional), flag(flag), last(last)
    {
    }

    Tarvik::String* text = nullptr;
    int32_t first = 0;
    bool hasOptional = false;
    int32_t optional = 0;
    bool flag = false;
    int32_t last = 0;
};

class QuestDefinition final : public Tarvik::Object
{
    TARVIK_CLASS(QuestDefinition, Tarvik::Object)

public:
    QuestDefinition() : QuestDefinition(0) {}
    explicit QuestDefinition(int32_t id) : id(id), entries(Tarvik::New<Tarvik::List<QuestEntry*>>()) {}

    int32_t get_Id() const { return id; }
    Tarvik::List<QuestEntry*>* get_Entries() { return entries; }
    // ArgumentNullException for null: a definition always has a list.
    void set_Entries(Tarvik::List<QuestEntry*>* value);
    void Activate() { active = true; }
    void Deactivate() { active = false; }
    void Complete() { completed = true; }

    int32_t id = 0;
    Tarvik::List<QuestEntry*>* entries;
    bool active = false;
    bool completed = false;
    // The quest object following this definition, if any.
    Tarvik::Object* quest = nullptr;
};

class GuidedQuest final : public Tarvik::Object
{
    TARVIK_CLASS(GuidedQuest, Tarvik::Object)

public:
    GuidedQuest() = default;
    // Attaches itself to the definition.
    GuidedQuest(Zorva::Kits::SignalBus* signals, QuestDefinition* definition, int32_t target);

    Zorva::Kits::SignalBus* signals = nullptr;
    QuestDefinition* definition = nullptr;
    int32_t target = -1;
};

class CountedQuest final : public Tarvik::Object
{
    TARVIK_CLASS(CountedQuest, Tarvik::Object)

public:
    CountedQuest() = default;
    // Attaches itself to the definition.
    CountedQuest(Zorva::Kits::SignalBus* signals, QuestDefinition* definition, int32_t target, Tarvik::Object* object,
                 int32_t amount);

    Zorva::Kits::SignalBus* signals = nullptr;
    QuestDefinition* definition = nullptr;
    int32_t target = -1;
    Tarvik::Object* object = nullptr;
    int32_t amount = 0;
};

// A numbered quest asked to start.
class QuestStartSignal final : public SignalBase
{
    TARVIK_CLASS(QuestStartSignal, SignalBase)

public:
    QuestStartSignal() = default;
    explicit QuestStartSignal(int32_t number) : Number(number) {}

    int32_t Number = 0;
};

class QuestStartedSignal final : public SignalBase
{
    TARVIK_CLASS(QuestStartedSignal, SignalBase)

public:
    QuestDefinition* Definition = nullptr;
};

class QuestEndedSignal final : public SignalBase
{
    TARVIK_CLASS(QuestEndedSignal, SignalBase)

public:
    QuestDefinition* Definition = nullptr;
};

class QuestHandler : public Tarvik::Object
{
    TARVIK_CLASS(QuestHandler, Tarvik::Object)

public:
    QuestHandler() : QuestHandler(nullptr) {}
    explicit QuestHandler(Tarvik::Object* owner);

    // The project's signal bus unless one was given.
    Zorva::Kits::SignalBus* get_Signals();
    void Add(QuestDefinition* definition) { quests->Add(definition); }
    // Activates the definition and fires QuestStartedSignal for it.
    void Start(QuestDefinition* definition);
    // Ends every definition the handler holds, in order.
    void Finish();
    // Deactivates the definition and fires QuestEndedSignal for it.
    void End(QuestDefinition* definition);

    Tarvik::Object* owner = nullptr;
    Zorva::Kits::SignalBus* signals = nullptr;
    Tarvik::List<QuestDefinition*>* quests = nullptr;
};
} // namespace Game
