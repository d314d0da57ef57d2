#include "game/views/effects/TutorialQuestHandler.h"

#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "packages/ui/Button.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
Tarvik::List<QuestEntry*>* Entries(std::initializer_list<QuestEntry*> entries)
{
    auto* list = Tarvik::New<Tarvik::List<QuestEntry*>>();
    for (QuestEntry* entry : entries)
        list->Add(entry);
    return list;
}

QuestDefinition* Definition(std::initializer_list<QuestEntry*> entries)
{
    auto* definition = Tarvik::New<QuestDefinition>(TutorialQuestHandler::kQuestNumber);
    definition->set_Entries(Entries(entries));
    return definition;
}

Tarvik::String* StepText(int32_t step)
{
    return Zorva::Kits::LocalizationTable::Text(TutorialQuestHandler::kTextKeys[step]);
}
} // namespace

TutorialQuestHandler::TutorialQuestHandler(Tarvik::Object* owner, KeyedObjectMap* screens)
    : QuestHandler(owner), screens(screens)
{
    m_OnQuestStart = Tarvik::Action<QuestStartSignal*>::Create(this, &TutorialQuestHandler::OnQuestStart);
    m_OnNext = Tarvik::Action<>::Create(this, &TutorialQuestHandler::StartEntry);
    m_OnBlockCheck = Tarvik::Action<BoardBlockCheckSignal*>::Create(this, &TutorialQuestHandler::OnBlockCheck);
    m_OnElementCheck = Tarvik::Action<ElementCheckSignal*>::Create(this, &TutorialQuestHandler::OnElementCheck);
}

void TutorialQuestHandler::Subscribe()
{
    get_Signals()->Subscribe<QuestStartSignal>(m_OnQuestStart);
}

void TutorialQuestHandler::OnQuestStart(QuestStartSignal* signal)
{
    if (Tarvik::Ref<QuestStartSignal>(signal)->Number != kQuestNumber)
        return;
    screen = Tarvik::Ref<KeyedObjectMap>(screens)->GetObject(kScreenKey);
    active = true;
    Zorva::Kits::SignalBus* bus = get_Signals();
    QuestDefinition* steps[5] = {
        Definition({Tarvik::New<QuestEntry>(StepText(0), 0, false, 0, false, 3)}),
        Definition({Tarvik::New<QuestEntry>(StepText(1), 0, false, 0, false, 3)}),
        Definition({}),
        Definition({Tarvik::New<QuestEntry>(StepText(2), 1, true, 1, true, 3)}),
        Definition({Tarvik::New<QuestEntry>(StepText(3), 0, true, 20, false, 3)}),
    };
    Tarvik::New<GuidedQuest>(bus, steps[3], -1);
    Tarvik::New<CountedQuest>(bus, steps[4], -1, nullptr, 0);
    for (QuestDefinition* step : steps)
        Add(step);
    bus->Subscribe<TutorialStepSignal>(m_OnNext);
}

void TutorialQuestHandler::OnBlockCheck(BoardBlockCheckSignal* signal)
{
    if (!blocking && !Tarvik::Ref<BoardBlockCheckSignal>(signal)->Flag)
        return;
    SetButtonInteractable(false);
}

void TutorialQuestHandler::OnElementCheck(ElementCheckSignal* signal)
{
    blocking = Tarvik::Ref<ElementCheckSignal>(signal)->Found == -1;
}

void TutorialQuestHandler::StartEntry()
{
    if (!active)
        return;
    Start(Definition({Tarvik::New<QuestEntry>()}));
    active = false;
    SubscribeEntryHandlers();
}

void TutorialQuestHandler::EndEntry()
{
    End(Definition({}));
    UnsubscribeEntryHandlers();
    blocking = false;
}

void TutorialQuestHandler::Complete()
{
    active = false;
    SetButtonInteractable(true);
    Finish();
    get_Signals()->Unsubscribe<TutorialStepSignal>(m_OnNext);
    UnsubscribeEntryHandlers();
    blocking = false;
}

void TutorialQuestHandler::SetButtonInteractable(bool interactable)
{
    auto* component = Tarvik::As<ZorvaEngine::Component>(screen);
    if (!ZorvaEngine::Object::op_Implicit(component))
        return;
    if (auto* button = component->GetComponentInChildren<ZorvaEngine::UI::Button>())
        button->set_interactable(interactable);
}

void TutorialQuestHandler::SubscribeEntryHandlers()
{
    get_Signals()->Subscribe<BoardBlockCheckSignal>(m_OnBlockCheck);
    get_Signals()->Subscribe<ElementCheckSignal>(m_OnElementCheck);
}

void TutorialQuestHandler::UnsubscribeEntryHandlers()
{
    get_Signals()->Unsubscribe<BoardBlockCheckSignal>(m_OnBlockCheck);
    get_Signals()->Unsubscribe<ElementCheckSignal>(m_OnElementCheck);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(TutorialStepSignal, kGameImage, "Game", "TutorialStepSignal")
{
}

TARVIK_REGISTER(BoardBlockCheckSignal, kGameImage, "Game", "BoardBlockCheckSignal")
{
    r.Field("Flag", &BoardBlockCheckSignal::Flag);
}

TARVIK_REGISTER(ElementCheckSignal, kGameImage, "Game", "ElementCheckSignal")
{
    r.Field("Found", &ElementCheckSignal::Found);
}

TARVIK_REGISTER(TutorialQuestHandler, kGameImage, "Game", "TutorialQuestHandler")
{
    r.Field("active", &TutorialQuestHandler::active);
    r.Field("screens", &TutorialQuestHandler::screens);
    r.Field("screen", &TutorialQuestHandler::screen);
    r.Field("blocking", &TutorialQuestHandler::blocking);
    r.Method("get_QuestNumber", &TutorialQuestHandler::get_QuestNumber);
    r.Method("get_HandlerKind", &TutorialQuestHandler::get_HandlerKind);
    r.Method("Subscribe", &TutorialQuestHandler::Subscribe);
    r.Method("OnQuestStart", &TutorialQuestHandler::OnQuestStart);
    r.Method("OnBlockCheck", &TutorialQuestHandler::OnBlockCheck);
    r.Method("OnElementCheck", &TutorialQuestHandler::OnElementCheck);
    r.Method("StartEntry", &TutorialQuestHandler::StartEntry);
    r.Method("EndEntry", &TutorialQuestHandler::EndEntry);
    r.Method("Complete", &TutorialQuestHandler::Complete);
}
