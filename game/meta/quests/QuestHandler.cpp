/*
 * Starts and ends quest definitions and announces both through signals. Start and End each change
 * the definition's active flag and then fire a signal carrying it, over a bus that is looked up on
 * first use. Add only records a definition for Finish, so Start neither requires nor performs it.
 * Quest objects built on a definition are linked both ways: they hold the definition, and it
 * points back to them.
 */
#include "game/meta/quests/QuestHandler.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
// Null is refused before the assignment, so the previous list stays in place. The list is kept by
// pointer, not copied: a caller who goes on changing it changes the definition too.
void QuestDefinition::set_Entries(Tarvik::List<QuestEntry*>* value)
{
    if (value == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>();
    entries = value;
}

GuidedQuest::GuidedQuest(Zorva::Kits::SignalBus* signals, QuestDefinition* definition, int32_t target)
    : signals(signals), definition(definition), target(target)
{
    // A definition has one quest slot: a second quest built on the same definition replaces the
    // first there, though the first still points at the definition.
    Tarvik::Ref<QuestDefinition>(definition)->quest = this;
}

CountedQuest::CountedQuest(Zorva::Kits::SignalBus* signals, QuestDefinition* definition, int32_t target,
                           Tarvik::Object* object, int32_t amount)
    : signals(signals), definition(definition), target(target), object(object), amount(amount)
{
    Tarvik::Ref<QuestDefinition>(definition)->quest = this;
}

QuestHandler::QuestHandler(Tarvik::Object* owner) : owner(owner), quests(Tarvik::New<Tarvik::List<QuestDefinition*>>())
{
}

// Resolved from the project container at the first call and cached in signals; a bus stored there
// beforehand is used as it is and the container is not asked.
Zorva::Kits::SignalBus* QuestHandler::get_Signals()
{
    if (signals == nullptr)
        signals = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    return signals;
}

void QuestHandler::Start(QuestDefinition* definition)
{
    // The flag is set before the signal goes out, so that subscribers already find the definition
    // active.
    Tarvik::Ref<QuestDefinition>(definition)->Activate();
    auto* signal = Tarvik::New<QuestStartedSignal>();
    signal->Definition = definition;
    get_Signals()->Fire(signal);
}

// The completed flag is left alone: ending a definition says nothing about whether it was
// achieved.
void QuestHandler::End(QuestDefinition* definition)
{
    Tarvik::Ref<QuestDefinition>(definition)->Deactivate();
    auto* signal = Tarvik::New<QuestEndedSignal>();
    signal->Definition = definition;
    get_Signals()->Fire(signal);
}

// Covers what was passed to Add, started or not, and keeps the list, so a second call fires the
// ended signals again. Count is read anew each round, so a definition added meanwhile is ended
// too.
void QuestHandler::Finish()
{
    for (int32_t i = 0; i < quests->Count(); ++i)
        End((*quests)[i]);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(QuestEntry, kGameImage, "Game", "QuestEntry")
{
    r.Field("text", &QuestEntry::text);
    r.Field("first", &QuestEntry::first);
    r.Field("hasOptional", &QuestEntry::hasOptional);
    r.Field("optional", &QuestEntry::optional);
    r.Field("flag", &QuestEntry::flag);
    r.Field("last", &QuestEntry::last);
}

TARVIK_REGISTER(QuestDefinition, kGameImage, "Game", "QuestDefinition")
{
    r.Field("id", &QuestDefinition::id);
    r.Field("entries", &QuestDefinition::entries);
    r.Field("active", &QuestDefinition::active);
    r.Field("completed", &QuestDefinition::completed);
    r.Field("quest", &QuestDefinition::quest);
    r.Method("get_Id", &QuestDefinition::get_Id);
    r.Method("get_Entries", &QuestDefinition::get_Entries);
    r.Method("set_Entries", &QuestDefinition::set_Entries);
    r.Method("Activate", &QuestDefinition::Activate);
    r.Method("Deactivate", &QuestDefinition::Deactivate);
    r.Method("Complete", &QuestDefinition::Complete);
}

TARVIK_REGISTER(GuidedQuest, kGameImage, "Game", "GuidedQuest")
{
    r.Field("signals", &GuidedQuest::signals);
    r.Field("definition", &GuidedQuest::definition);
    r.Field("target", &GuidedQuest::target);
}

TARVIK_REGISTER(CountedQuest, kGameImage, "Game", "CountedQuest")
{
    r.Field("signals", &CountedQuest::signals);
    r.Field("definition", &CountedQuest::definition);
    r.Field("target", &CountedQuest::target);
    r.Field("object", &CountedQuest::object);
    r.Field("amount", &CountedQuest::amount);
}

TARVIK_REGISTER(QuestStartSignal, kGameImage, "Game", "QuestStartSignal")
{
    r.Field("Number", &QuestStartSignal::Number);
}

TARVIK_REGISTER(QuestStartedSignal, kGameImage, "Game", "QuestStartedSignal")
{
    r.Field("Definition", &QuestStartedSignal::Definition);
}

TARVIK_REGISTER(QuestEndedSignal, kGameImage, "Game", "QuestEndedSignal")
{
    r.Field("Definition", &QuestEndedSignal::Definition);
}

TARVIK_REGISTER(QuestHandler, kGameImage, "Game", "QuestHandler")
{
    r.Field("owner", &QuestHandler::owner);
    r.Field("signals", &QuestHandler::signals);
    r.Field("quests", &QuestHandler::quests);
    r.Method("Add", &QuestHandler::Add);
    r.Method("Start", &QuestHandler::Start);
    r.Method("Finish", &QuestHandler::Finish);
    r.Method("End", &QuestHandler::End);
}
