/*
 * Lets a test drive quest stages without a real screen, board or clock. The fixture's helpers fire
 * signals on m_Bus; the stages react and complete, Watch writes what the quest raises to m_Log and
 * calls NextStage, and Wait moves time on for stages that complete after a delay. Calls on
 * RecordingOverlay go to a separate list of lines that its instances share. SetUp empties that
 * list and installs the clock before the test runs. A quest has to be built on the m_Bus the
 * helpers fire on, so a call of NewBus comes before building it.
 */
#pragma once
// Tutorial quests on a signal bus of their own, the engine's frame clock and a task clock moved by hand: a level quest kind whose stages
// the test hands over, a stage that notes its Begin and End, a screen that raises its quest events and its
// closing when told, and a log of what the quests asked for and fired, in order.

#include "game/Tests/FramesFixture.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/quests/QuestModel.h"
#include "game/meta/quests/QuestSignals.h"
#include "game/meta/quests/QuestStages.h"
#include "game/ui/battle/ITutorialOverlay.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/windows/IWindow.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "Tarvik/Task.h"

#include <string>
#include <vector>

namespace questtest
{
// A level quest whose stages are the ones the test put into `planned`; every closing set it is given is noted.
class ScriptedQuest final : public Game::LevelQuest
{
    TARVIK_CLASS(ScriptedQuest, Game::LevelQuest)

public:
    // The list starts empty; the test has to fill it before the quest builds its stages.
    ScriptedQuest(Zorva::Kits::SignalBus* bus, int32_t questId, int32_t level)
        : LevelQuest(bus), id(questId), levelId(level), planned(Tarvik::New<Tarvik::List<Game::QuestStage*>>())
    {
    }

    int32_t get_Id() override { return id; }
    int32_t get_LevelId() override { return levelId; }

    int32_t id = 0;
    int32_t levelId = 0;
    Tarvik::List<Game::QuestStage*>* planned = nullptr;
    Game::QuestMessageSet* opening = nullptr;

protected:
    void BuildStages() override
    {
        for (Game::QuestStage* stage : *planned)
            AddStage(stage);
    }
    Game::QuestMessageSet* OpeningMessages() override { return opening; }
};

// A stage that waits for nothing; the test completes it.
class NotingStage final : public Game::QuestStage
{
    TARVIK_CLASS(NotingStage, Game::QuestStage)

public:
    explicit NotingStage(Game::QuestMessageSet* set) : QuestStage(set) {}
    // Outside the kinds 0 to 15 of the real stages, so a line of stage 99 in the log points to
    // this one.
    int32_t get_Kind() override { return 99; }
    void Begin() override { ++begun; }
    void End() override
    {
        ++ended;
        // As the real stages do in End; without it the completion of one run would carry over to
        // the next.
        ResetCompleted();
    }

    int32_t begun = 0;
    int32_t ended = 0;
};

// A screen with the quest events and a closing, raised by the test.
class EventScreen final : public Tarvik::Object,
                          public Game::IQuestScreenEvents,
                          public Game::IQuestScreenValues,
                          public Game::IWindow
{
    TARVIK_CLASS(EventScreen, Tarvik::Object)

public:
    void add_QuestAction(Tarvik::Action<>* h) override { Tarvik::AddHandler(action, h); }
    void remove_QuestAction(Tarvik::Action<>* h) override { Tarvik::RemoveHandler(action, h); }
    void add_QuestValue(Tarvik::Action<int32_t>* h) override { Tarvik::AddHandler(value, h); }
    void remove_QuestValue(Tarvik::Action<int32_t>* h) override { Tarvik::RemoveHandler(value, h); }
    // Reaches the handlers hooked at this moment; with a null field the call does nothing, so a
    // test can raise the event with no stage listening.
    void RaiseAction()
    {
        if (action != nullptr)
            action->Invoke();
    }
    void RaiseValue(int32_t v)
    {
        if (value != nullptr)
            value->Invoke(v);
    }

    int32_t get_Id() override { return 0; }
    void add_Hidden(Tarvik::Action<>* h) override { Tarvik::AddHandler(hidden, h); }
    void remove_Hidden(Tarvik::Action<>* h) override { Tarvik::RemoveHandler(hidden, h); }
    int32_t get_SiblingIndex() override { return 0; }
    bool get_IsShown() override { return shown; }
    void Show() override { shown = true; }
    void Show(Tarvik::Object* args) override
    {
        shown = true;
        payload = args;
    }
    void ShowFor(float) override { shown = true; }
    void ShowFor(Tarvik::Object*, float) override { shown = true; }
    void Hide() override
    {
        // Cleared before the handlers run, so one that asks get_IsShown sees a closed screen.
        // Hidden is raised even when the screen was not shown.
        shown = false;
        if (hidden != nullptr)
            hidden->Invoke();
    }
    void Back() override { Hide(); }

    Tarvik::Action<>* action = nullptr;
    Tarvik::Action<int32_t>* value = nullptr;
    Tarvik::Action<>* hidden = nullptr;
    bool shown = false;
    Tarvik::Object* payload = nullptr;
};

// The tutorial overlay as the manager drives it, noting each call as a line; it shows a text until it is
// hidden or cleared, and its continue area is active unless the test says otherwise.
class RecordingOverlay final : public Tarvik::Object, public Game::ITutorialOverlay, public Game::IWindow
{
    TARVIK_CLASS(RecordingOverlay, Tarvik::Object)

public:
    void add_ContinueRequested(Tarvik::Action<>* h) override
    {
        // Counts what is hooked, so a test can find a handler left behind or hooked twice.
        ++continueHandlers;
        Tarvik::AddHandler(continueRequested, h);
    }
    void remove_ContinueRequested(Tarvik::Action<>* h) override
    {
        // Remove gives back a different delegate when it took h out, so the count drops just for a
        // handler that was really hooked. It is asked before the field changes; after
        // RemoveHandler the comparison would find nothing left to take. With one handler the count
        // goes from 1 to 0, and removing it again leaves 0.
        if (Tarvik::DelegateBase::Remove(continueRequested, h) != continueRequested)
            --continueHandlers;
        Tarvik::RemoveHandler(continueRequested, h);
    }
    void add_PointerTapped(Tarvik::Action<bool>* h) override
    {
        ++tapHandlers;
        Tarvik::AddHandler(pointerTapped, h);
    }
    void remove_PointerTapped(Tarvik::Action<bool>* h) override
    {
        if (Tarvik::DelegateBase::Remove(pointerTapped, h) != pointerTapped)
            --tapHandlers;
        Tarvik::RemoveHandler(pointerTapped, h);
    }
    void Prepare() override { Note("prepare"); }
    void SetPointerCamera(ZorvaEngine::Camera*) override { Note("camera"); }
    bool get_IsShowingText() override { return showingText; }
    bool get_IsTapAreaActive() override { return tapAreaActive; }
    void ShowText(Tarvik::String* text) override
    {
        // A null or empty text is dropped without a line and without changing showingText, so a
        // text shown before still counts as shown.
        if (Tarvik::String::IsNullOrEmpty(text))
            return;
        showingText = true;
        Note("text " + text->ToUtf8());
    }
    void SetPanelAnchor(int32_t anchor, int32_t) override { Note("anchor " + std::to_string(anchor)); }
    void SetPortrait(int32_t layout) override { Note("portrait " + std::to_string(layout)); }
    void SetDimMode(int32_t mode) override { Note("dim " + std::to_string(mode)); }
    void SetContinueVisible(bool visible) override { Note(std::string("continue ") + (visible ? "on" : "off")); }
    // Hides the text and leaves the window open; the Hide without an argument closes the window,
    // notes close and leaves showingText alone.
    void Hide(int32_t keep) override
    {
        showingText = false;
        Note("hide " + std::to_string(keep));
    }
    void ClearView() override
    {
        showingText = false;
        Note("clear");
    }
    void SetPointerVisible(bool visible) override { Note(std::string("pointer ") + (visible ? "on" : "off")); }
    void PressFocusedTarget() override { Note("press"); }
    void LiftTargets(int32_t code, bool flag, bool pointAt) override
    {
        // The flags that are set are added as words: code 5 with flag gives lift 5 flag, with both
        // lift 5 flag point, with neither lift 5.
        Note("lift " + std::to_string(code) + (flag ? " flag" : "") + (pointAt ? " point" : ""));
    }
    void CopyTargets(int32_t code, bool flag, bool pointAt) override
    {
        Note("copy " + std::to_string(code) + (flag ? " flag" : "") + (pointAt ? " point" : ""));
    }
    void FocusGameObjects(int32_t code, bool flag) override { Note("objects " + std::to_string(code) + (flag ? " flag" : "")); }
    void FocusBoosterSlot(int32_t code) override { Note("slot " + std::to_string(code)); }
    void FocusPresetGroup(int32_t variant) override { Note("preset " + std::to_string(variant)); }
    void FocusSwipeGroup() override { Note("swipe"); }
    void ShowSecondPanel() override { Note("second panel"); }

    int32_t get_Id() override { return 26; }
    // Closing is not reported, so a stage that waits for a window's Hidden cannot complete on this
    // overlay.
    void add_Hidden(Tarvik::Action<>*) override {}
    void remove_Hidden(Tarvik::Action<>*) override {}
    int32_t get_SiblingIndex() override { return 0; }
    bool get_IsShown() override { return shown; }
    void Show() override
    {
        shown = true;
        Note("open");
    }
    void Show(Tarvik::Object*) override { Show(); }
    void ShowFor(float) override { Show(); }
    void ShowFor(Tarvik::Object*, float) override { Show(); }
    void Hide() override
    {
        shown = false;
        Note("close");
    }
    void Back() override { Hide(); }

    void Tap(bool hit)
    {
        // Invoked whatever tapAreaActive says; that flag is just what the overlay answers when
        // asked.
        if (pointerTapped != nullptr)
            pointerTapped->Invoke(hit);
    }
    void Continue()
    {
        if (continueRequested != nullptr)
            continueRequested->Invoke();
    }
    void Note(const std::string& line) { lines.push_back(line); }

    // Kept outside the collected object, which runs no destructor.
    static std::vector<std::string>& Lines()
    {
        static std::vector<std::string> s_Lines;
        return s_Lines;
    }
    std::vector<std::string>& lines = Lines();
    Tarvik::Action<>* continueRequested = nullptr;
    Tarvik::Action<bool>* pointerTapped = nullptr;
    int32_t continueHandlers = 0;
    int32_t tapHandlers = 0;
    bool showingText = false;
    bool tapAreaActive = true;
    bool shown = false;
};

class QuestTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // The list is static and would still hold the lines of the previous test.
        RecordingOverlay::Lines().clear();
        Tarvik::SetTaskClock(&m_Clock);
        NewBus();
    }
    // A bus of its own, logging the quest states.
    void NewBus()
    {
        // Replaces the bus for what is built afterwards; stages built before stay on the old one
        // and no longer hear the helpers.
        m_Bus = Tarvik::New<Zorva::Kits::SignalBus>();
        // A quest 12 that begins gives state 12 1, and its completion gives state 0 0.
        m_Bus->Subscribe<Game::QuestStateSignal>(Tarvik::Action<Game::QuestStateSignal*>::FromLambda(
            [this](Game::QuestStateSignal* s)
            { Note("state " + std::to_string(s->QuestId) + " " + std::to_string(s->Active)); }));
    }
    void TearDown() override
    {
        // The test's waits end inside it, not in the next test's time.
        Wait(60000);
        // The clock is a member of the fixture, so the pointer handed out in SetUp has to go
        // before the fixture does. It comes after the wait, which still needs the clock.
        Tarvik::SetTaskClock(nullptr);
        FramesTest::TearDown();
    }

    void Note(const std::string& line) { m_Log.push_back(line); }
    // Hooks the quest's three events to the log; a completed stage moves the quest on, as the manager does.
    void Watch(Game::QuestDefinition* quest)
    {
        quest->add_MessagesRequested(Tarvik::Action<Game::QuestMessageSet*>::FromLambda(
            [this](Game::QuestMessageSet* set) { Note("messages " + Texts(set)); }));
        quest->add_StageCompleted(Tarvik::Action<Game::QuestStage*>::FromLambda(
            [this, quest](Game::QuestStage* stage)
            {
                // Noted before NextStage, so the line of this stage stands ahead of whatever the
                // next one logs.
                Note("stage " + std::to_string(stage->get_Kind()));
                quest->NextStage();
            }));
        quest->add_Completed(Tarvik::Action<>::FromLambda([this] { Note("completed"); }));
    }
    static std::string Texts(Game::QuestMessageSet* set)
    {
        std::string texts;
        // Texts a and b give a,b; a message with a null text gives -, so a followed by such a
        // message gives a,-. A set without messages gives (none).
        for (Game::QuestMessage* message : *set->Messages)
            texts += (texts.empty() ? "" : ",") + (message->Text != nullptr ? message->Text->ToUtf8() : "-");
        return texts.empty() ? "(none)" : texts;
    }
    static Game::QuestMessage* Message(const char* text)
    {
        auto* message = Tarvik::New<Game::QuestMessage>();
        message->Text = Tarvik::String::New(text);
        return message;
    }
    static Game::QuestMessageSet* Set(std::initializer_list<const char*> texts)
    {
        auto* set = Tarvik::New<Game::QuestMessageSet>();
        for (const char* text : texts)
            set->Messages->Add(Message(text));
        return set;
    }

    void LevelStarts(int32_t levelId)
    {
        auto* signal = Tarvik::New<Game::LevelStartedSignal>();
        signal->LevelId = levelId;
        m_Bus->Fire(signal);
    }
    // The signal takes satisfied first and the phase second, the reverse of this helper. Phase 1
    // is the one an armed MatchSizeStage waits for.
    void Guide(int32_t phase, bool satisfied = false) { m_Bus->Fire(Tarvik::New<Game::GuideSignal>(satisfied, phase)); }
    void BoosterState(int32_t state, int32_t type)
    {
        m_Bus->Fire(Tarvik::New<Game::ItemSignal>(state, Tarvik::New<Game::GameItem>(type, 1)));
    }
    void BoosterUsed(int32_t type) { m_Bus->Fire(Tarvik::New<Game::ItemUsedSignal>(Tarvik::New<Game::GameItem>(type, 1))); }
    void Phase(int32_t phase)
    {
        auto* signal = Tarvik::New<Game::BoardStateSignal>();
        signal->State = phase;
        m_Bus->Fire(signal);
    }
    void MatchGroup(int32_t cells)
    {
        auto* signal = Tarvik::New<Game::AttackGroupSignal>();
        signal->Count = cells;
        m_Bus->Fire(signal);
    }
    void Pause(bool paused) { m_Bus->Fire(Tarvik::New<Game::PauseSignal>(paused)); }
    // Moves the task clock on and runs what the elapsed waits continue with.
    void Wait(int64_t milliseconds)
    {
        // Time first, then the continuations that have come due. For ScreenNotifyStage, Wait(500)
        // leaves the stage open and a further Wait(300) takes it past its 700 ms and completes it.
        m_Clock.Advance(milliseconds);
        Drain();
    }

    Tarvik::VirtualTaskClock m_Clock;
    Zorva::Kits::SignalBus* m_Bus = nullptr;
    // One log for quest states and watched events, so a test can compare their order in a single
    // list.
    std::vector<std::string> m_Log;
};
} // namespace questtest
