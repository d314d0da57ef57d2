/*
 * Runs two cooperating parts over shared fields. SetState raises StateChanged and the bot's own
 * handler acts on it, which walks nextButton along the collected level buttons. Alongside it a
 * coroutine, started by kStart, polls the popup service, answers the windows it finds and reports
 * a finished level back as kNextButton. The menu signal closes the circle by collecting and
 * clicking again. SetEnabled(true) has to come first, because it connects the bot to its own two
 * events.
 */
#include "game/boot/AutoplayBot.h"

#include "game/board/config/GameSignals.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/CoroutineRunner.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/menu/MenuServices.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Coroutine.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/ui/Button.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
void AutoplayLog(const std::string& line)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(("Autoplay: " + line).c_str()));
}

Tarvik::Object* Wait(float seconds)
{
    return Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
}
} // namespace

AutoplayBot::AutoplayBot() : levelButtons(Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>())
{
    // Read once and kept, so the coroutine runner has to exist before the bot is constructed.
    routineHost = CoroutineRunner::instance;
    ResolveOnce(energy);
    ResolveOnce(popups);
    ResolveOnce(profile);
    ResolveOnce(signalBus);
    // The binding is checked before it is resolved, so a project without a chapter map still gets
    // a bot. The field then stays null, and Collect and NextChapterAsync raise a null reference
    // when they need it.
    if (chapterMap == nullptr && Zorva::Kits::ProjectContext::HasInstance())
    {
        Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
        if (container->HasBinding(Tarvik::TypeOf<IChapterButtons>()))
            chapterMap = container->Resolve(Tarvik::TypeOf<IChapterButtons>());
    }
}

// Raised only with subscribers: switching off, or a state set, before the first switch-on is harmless.
void AutoplayBot::SetEnabled(bool value)
{
    enabled = value;
    // The flag keeps repeated switching from adding the handlers twice, which would run every
    // action twice. They stay subscribed after switching off, since that is how the switch-off
    // itself reaches OnEnabledChanged.
    if (value && !subscribed)
    {
        add_EnabledChanged(Tarvik::Action<bool>::Create(this, &AutoplayBot::OnEnabledChanged));
        add_StateChanged(Tarvik::Action<int32_t>::Create(this, &AutoplayBot::OnStateChanged));
        subscribed = true;
    }
    if (EnabledChanged != nullptr)
        EnabledChanged->Invoke(value);
}

void AutoplayBot::SetState(int32_t value)
{
    // Stored before the event is raised, because handlers may set further states from inside it.
    // The innermost state is the one that remains: a kStart that leads to a successful click
    // returns with the state at kIdle. A handler added after the bot's own hears those nested
    // states before the outer one.
    state = value;
    if (StateChanged != nullptr)
        StateChanged->Invoke(value);
}

void AutoplayBot::OnEnabledChanged(bool on)
{
    // Created once and kept, so that Unsubscribe receives the same handler objects Subscribe was
    // given.
    if (m_MenuHandler == nullptr)
    {
        m_MenuHandler = Tarvik::Action<>::Create(this, &AutoplayBot::OnMenuReady);
        m_GateHandler = Tarvik::Action<>::Create(this, &AutoplayBot::OnGateSignal);
    }
    Tarvik::Ref<Zorva::Kits::SignalBus> bus(signalBus);
    if (on)
    {
        // Starting, collecting and the first click all run inside this call; the signals are
        // subscribed only once it has returned.
        SetState(kStart);
        bus->Subscribe<MenuShownSignal>(m_MenuHandler);
        bus->Subscribe<BattleShownSignal>(m_GateHandler);
    }
    else
    {
        SetState(kStopped);
        bus->Unsubscribe<MenuShownSignal>(m_MenuHandler);
        bus->Unsubscribe<BattleShownSignal>(m_GateHandler);
    }
}

void AutoplayBot::OnStateChanged(int32_t value)
{
    switch (value)
    {
    // Nothing further is scheduled from here. The bot moves on when the menu is shown or when
    // WatchRoutine sees a completed level.
    case kIdle:
        AutoplayLog("waiting");
        break;
    case kNextButton:
        AutoplayLog("next level button");
        // Only advances the index. The click itself follows from the kCollect that the next menu
        // signal brings.
        nextButton += 1;
        break;
    case kStart:
        AutoplayLog("started");
        // Keeps a second kStart from running two watch routines side by side, which would answer
        // each window twice.
        if (!running)
        {
            routineHandle = Tarvik::Ref<ZorvaEngine::MonoBehaviour>(routineHost)
                                ->StartCoroutine(static_cast<Tarvik::IEnumerator*>(WatchRoutine()));
            running = true;
        }
        SetState(kCollect);
        break;
    case kCollect:
        Collect();
        if (buttonCount == 0)
        {
            AutoplayLog("no level buttons");
            SetState(kStopped);
        }
        SetState(kClick);
        break;
    case kClick:
        ClickNext();
        break;
    case kNextChapter:
        // Not awaited, so this state change returns while the chapter delay is still pending; the
        // task sets kCollect itself when it is done.
        Tarvik::Task::Forget(NextChapterAsync());
        break;
    case kStopped:
        if (running)
        {
            // The engine may have destroyed the host while the pointer is still set, so it is
            // tested with the engine's own check before it is used.
            if (ZorvaEngine::Object::op_Implicit(routineHost) && routineHandle != nullptr)
                routineHost->StopCoroutine(routineHandle);
            running = false;
        }
        AutoplayLog("stopped");
        break;
    default:
        break;
    }
}

// Copies the map's buttons into a list of the bot's own, so later changes to the map's list do not
// shift what nextButton points at. A null list from the map counts as no buttons.
void AutoplayBot::Collect()
{
    levelButtons->Clear();
    auto* map = Tarvik::As<IChapterButtons>(chapterMap);
    if (map == nullptr)
        Tarvik::detail::ThrowNullReference();
    Tarvik::String* chapter = map->get_CurrentChapterName();
    AutoplayLog("chapter view " + (chapter != nullptr ? chapter->ToUtf8() : std::string("(none)")));
    auto* found = Tarvik::New<Tarvik::List<ZorvaEngine::GameObject*>>();
    if (Tarvik::List<ZorvaEngine::GameObject*>* buttons = map->GetCurrentLevelButtons())
        for (ZorvaEngine::GameObject* button : *buttons)
            found->Add(button);
    buttonCount = found->Count();
    levelButtons = found;
}

void AutoplayBot::ClickNext()
{
    if (levelButtons == nullptr || buttonCount == 0)
    {
        ZorvaEngine::Debug::LogError(
            Tarvik::String::New(("Autoplay: no level button to click (" + std::to_string(buttonCount) + ")").c_str()));
        SetState(kStopped);
    }
    // With three buttons the indexes 0 to 2 are clicked; at 3 the chapter is finished. The return
    // keeps the index from being used past the end of the list.
    if (nextButton >= buttonCount)
    {
        SetState(kNextChapter);
        return;
    }
    ZorvaEngine::GameObject* target = (*levelButtons)[nextButton];
    // The object may have been destroyed since it was collected, or may carry no button component.
    // Either case ends in a log line and kIdle instead of a failure.
    auto* button = ZorvaEngine::Object::op_Implicit(target) ? target->GetComponent<ZorvaEngine::UI::Button>() : nullptr;
    if (ZorvaEngine::Object::op_Implicit(button))
    {
        AutoplayLog("clicks " + target->get_name()->ToUtf8());
        // Runs the click listeners directly, with no pointer event involved.
        button->get_onClick()->Invoke();
    }
    else
        AutoplayLog("the level button has no button");
    SetState(kIdle);
}

void AutoplayBot::OnMenuReady()
{
    Tarvik::Ref<ZorvaEngine::MonoBehaviour>(routineHost)
        ->StartCoroutine(static_cast<Tarvik::IEnumerator*>(MenuReadyRoutine()));
}

void AutoplayBot::OnGateSignal()
{
    if (gate != nullptr)
        gate->Release();
}

Tarvik::Enumerator AutoplayBot::MenuReadyRoutine()
{
    // Collecting starts a second after the menu signal, not in the signal's own call.
    co_yield Wait(1.0f);
    SetState(kCollect);
}

Tarvik::Async<> AutoplayBot::NextChapterAsync()
{
    // Reset before the move, so the kCollect at the end begins with the new chapter's first
    // button.
    nextButton = 0;
    buttonCount = 0;
    const int32_t chapter = Tarvik::Ref<PlayerProfile>(profile)->get_CurrentChapter();
    AutoplayLog("leaves chapter " + std::to_string(chapter));
    auto* map = Tarvik::As<IChapterButtons>(chapterMap);
    if (map == nullptr)
        Tarvik::detail::ThrowNullReference();
    map->SelectChapter(chapter + 1);
    // An open message box is only noted in the log; the chapter change goes on regardless.
    if (Tarvik::Ref<PopupService>(popups)->IsOpen(kMessageBox))
        AutoplayLog("a message box is shown");
    co_await BoardDelay::Wait(kNextChapterDelayMs);
    SetState(kCollect);
}

// Looks at the windows one after another, in a fixed order, on every pass. A pass that finds none
// open takes one second. The waits inside a branch delay the whole pass, so an open level popup
// adds five seconds before the later windows are looked at.
Tarvik::Enumerator AutoplayBot::WatchRoutine()
{
    co_yield Wait(1.0f);
    for (;;)
    {
        Tarvik::Ref<PopupService> windows(popups);
        ratingPopup = windows->Find(kRating);
        energyPopup = windows->Find(kEnergyOffer);
        if (windows->IsOpen(kLevelStart))
        {
            co_yield Wait(2.0f);
            // The window object is fetched after the wait, so the call goes to the one registered
            // at that moment.
            CallByName(windows->GetObject(kLevelStart), kStartOperation);
            co_yield Wait(3.0f);
            AutoplayLog("level started");
            RunActionField(windows->GetObject(kBattleHud), kHudAction);
        }
        if (windows->IsOpen(kPause))
        {
            co_yield Wait(2.0f);
            CallByName(windows->GetObject(kPause), kPauseConfirm);
        }
        if (windows->IsOpen(kLevelComplete))
        {
            co_yield Wait(4.0f);
            CallByName(windows->GetObject(kLevelComplete), kCompleteConfirm);
            // Set after the confirmation, so the index already points at the next level when the
            // menu signal leads to the next click.
            SetState(kNextButton);
        }
        if (windows->IsOpen(kLevelProgress))
            windows->Back();
        if (windows->IsOpen(kRating))
            windows->Back();
        if (windows->IsOpen(kEnergyOffer))
        {
            AutoplayLog("refills the energy");
            // The energy is filled before the offer is left, so the level can be started again
            // with energy available.
            Tarvik::Ref<EnergyMeter>(energy)->RefillToFull();
            windows->Back();
            co_yield Wait(1.0f);
        }
        // Read once per pass, after the windows have been handled. Switching off also stops the
        // routine from outside, through kStopped.
        if (!enabled)
            co_return;
        co_yield Wait(1.0f);
    }
}

void AutoplayBot::CallByName(Tarvik::Object* window, const char* name)
{
    Tarvik::Ref<Tarvik::Object> target(window);
    // Only a method without parameters matches. The names are plain strings, so renaming a
    // window's operation still compiles and shows up here at run time as a MissingMethodException.
    const Tarvik::Method* method =
        target->GetClass()->FindMethod(name, 0, Tarvik::MethodSearch::Instance | Tarvik::MethodSearch::NoParameters);
    if (method == nullptr)
        Tarvik::Throw<Tarvik::MissingMethodException>(
            (std::string(target->GetClass()->Name()) + "." + name + " is not an operation of the window").c_str());
    // An exception thrown inside the operation comes back through this pointer and is raised
    // again, so the caller sees it as if it had called the operation directly.
    Tarvik::Exception* error = nullptr;
    Tarvik::InvokeOnObject(method, target.Get(), nullptr, &error);
    if (error != nullptr)
        Tarvik::Raise(error);
}

void AutoplayBot::RunActionField(Tarvik::Object* window, const char* name)
{
    Tarvik::Ref<Tarvik::Object> target(window);
    const Tarvik::Field* field = target->GetClass()->FindField(name);
    if (field == nullptr)
        Tarvik::Throw<Tarvik::MissingMemberException>(
            (std::string(target->GetClass()->Name()) + "." + name + " is not a field of the window").c_str());
    // Reads the field straight from the object's memory at its registered offset, so the named
    // field has to hold a Tarvik::Action<> pointer. An empty field is skipped silently, whereas an
    // unknown name throws above.
    auto* action = *reinterpret_cast<Tarvik::Action<>**>(reinterpret_cast<char*>(target.Get()) + field->Offset());
    if (action != nullptr)
        action->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::IChapterButtons, Game::kGameImage, "Game", "IChapterButtons")
{
    r.Method("get_CurrentChapterName", &Game::IChapterButtons::get_CurrentChapterName);
    r.Method("GetCurrentLevelButtons", &Game::IChapterButtons::GetCurrentLevelButtons);
    r.Method("SelectChapter", &Game::IChapterButtons::SelectChapter);
}

// CallByName and RunActionField are left out here, as are the two signal handlers the bot keeps,
// so none of them can be looked up by name.
TARVIK_REGISTER(Game::AutoplayBot, Game::kGameImage, "Game", "AutoplayBot")
{
    using Game::AutoplayBot;
    r.Constructor<>();
    r.Field("EnabledChanged", &AutoplayBot::EnabledChanged);
    r.Field("StateChanged", &AutoplayBot::StateChanged);
    r.Field("routineHost", &AutoplayBot::routineHost);
    r.Field("state", &AutoplayBot::state);
    r.Field("enabled", &AutoplayBot::enabled);
    r.Field("ratingPopup", &AutoplayBot::ratingPopup);
    r.Field("energyPopup", &AutoplayBot::energyPopup);
    r.Field("energy", &AutoplayBot::energy);
    r.Field("subscribed", &AutoplayBot::subscribed);
    r.Field("running", &AutoplayBot::running);
    r.Field("levelButtons", &AutoplayBot::levelButtons);
    r.Field("gate", &AutoplayBot::gate);
    r.Field("chapterMap", &AutoplayBot::chapterMap);
    r.Field("popups", &AutoplayBot::popups);
    r.Field("profile", &AutoplayBot::profile);
    r.Field("signalBus", &AutoplayBot::signalBus);
    r.Field("nextButton", &AutoplayBot::nextButton);
    r.Field("buttonCount", &AutoplayBot::buttonCount);
    r.Method("add_EnabledChanged", &AutoplayBot::add_EnabledChanged);
    r.Method("remove_EnabledChanged", &AutoplayBot::remove_EnabledChanged);
    r.Method("add_StateChanged", &AutoplayBot::add_StateChanged);
    r.Method("remove_StateChanged", &AutoplayBot::remove_StateChanged);
    r.Method("SetEnabled", &AutoplayBot::SetEnabled);
    r.Method("IsEnabled", &AutoplayBot::IsEnabled);
    r.Method("SetState", &AutoplayBot::SetState);
    r.Method("State", &AutoplayBot::State);
    r.Method("OnEnabledChanged", &AutoplayBot::OnEnabledChanged);
    r.Method("OnStateChanged", &AutoplayBot::OnStateChanged);
    r.Method("OnMenuReady", &AutoplayBot::OnMenuReady);
    r.Method("OnGateSignal", &AutoplayBot::OnGateSignal);
    r.Method("WatchRoutine", &AutoplayBot::WatchRoutine);
    r.Method("MenuReadyRoutine", &AutoplayBot::MenuReadyRoutine);
}
