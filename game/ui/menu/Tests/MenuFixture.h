#pragma once
// The home screen and the menu's windows on real components: a profile in memory, the reward service on a
// points progress at a chosen player level, the reminders on a recording platform, the client state on a
// recording backend and the audio manager's sounds captured.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"

#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/NotificationPlatform.h"
#include "game/ui/menu/HomeScreen.h"
#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/List.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ZorvaEngine::UI
{
class Button;
class Text;
class Toggle;
} // namespace ZorvaEngine::UI

namespace Game
{
class EnergyBarView;
class FeaturedCharacterCard;
class PlayerProfile;
class PopupService;
class ProgressTracker;
class ReminderSetup;
class RewardService;
class TabButton;
} // namespace Game

namespace menutest
{
using UiObject = ZorvaEngine::GameObject;

std::vector<std::string>& Heard();

// Keeps the reports of the client state: "name key=value ...".
class RecordingBackend final : public Tarvik::Object, public Game::IBackendClient
{
    TARVIK_CLASS(RecordingBackend, Tarvik::Object)

public:
    void Flush(bool) override {}
    void Report(Tarvik::String* name, Game::EventDictionary* parameters) override;
    void Enqueue(Game::BackendEvent*) override {}
    Game::BackendEvent* CreateEvent(Tarvik::String*, Game::EventDictionary*) override { return nullptr; }
};

// Keeps the kinds scheduled and cancelled: "schedule 5", "cancel 5".
class RecordingPlatform final : public Tarvik::Object, public Game::INotificationPlatform
{
    TARVIK_CLASS(RecordingPlatform, Tarvik::Object)

public:
    void Schedule(Game::NotificationData request) override;
    void Initialize() override {}
    void RefreshAll() override {}
    void CheckLastScheduled() override {}
    Tarvik::List<Game::NotificationRecord*>* get_Records() override { return records; }
    void add_NotificationReceived(Tarvik::Action<Game::NotificationRecord*>*) override {}
    void remove_NotificationReceived(Tarvik::Action<Game::NotificationRecord*>*) override {}
    void CancelKind(int32_t kind) override;

    Tarvik::List<Game::NotificationRecord*>* records = Tarvik::New<Tarvik::List<Game::NotificationRecord*>>();
};

// A window of a chosen id that only shows and hides.
class StandInWindow final : public Game::WindowBase
{
    TARVIK_CLASS(StandInWindow, Game::WindowBase)

public:
    int32_t get_Id() override { return id; }
    int32_t id = 9;

protected:
    void OnBeforeShow() override { Heard().push_back("shown " + std::to_string(id)); }
    void OnBeforeShow(Tarvik::Object*) override { OnBeforeShow(); }
    void OnHiding() override { Heard().push_back("hidden " + std::to_string(id)); }
};

class TestLauncher final : public Tarvik::Object, public Game::ILevelLauncher
{
    TARVIK_CLASS(TestLauncher, Tarvik::Object)

public:
    bool get_CanPlay() override { return canPlay; }
    void add_CanPlayChanged(Tarvik::Action<bool>* h) override { Tarvik::AddHandler(Changed, h); }
    void remove_CanPlayChanged(Tarvik::Action<bool>* h) override { Tarvik::RemoveHandler(Changed, h); }
    void Launch() override { ++launches; }

    bool canPlay = true;
    int32_t launches = 0;
    Tarvik::Action<bool>* Changed = nullptr;
};

class TestCount final : public Tarvik::Object, public Game::IPendingCount
{
    TARVIK_CLASS(TestCount, Tarvik::Object)

public:
    int32_t get_PendingCount() override { return count; }
    int32_t count = 0;
};

// The timed event as the home screen reads it; each Open is kept: "open 1".
class TestEvents final : public Tarvik::Object, public Game::IEventService
{
    TARVIK_CLASS(TestEvents, Tarvik::Object)

public:
    bool get_Enabled() override { return enabled; }
    bool HasProgress() override { return progress; }
    void add_Changed(Tarvik::Action<>* h) override { Tarvik::AddHandler(Changed, h); }
    void remove_Changed(Tarvik::Action<>* h) override { Tarvik::RemoveHandler(Changed, h); }
    void Open(int32_t source) override { Heard().push_back("open " + std::to_string(source)); }

    bool enabled = false;
    bool progress = false;
    Tarvik::Action<>* Changed = nullptr;
};

// Keeps each state it is given: "debug on", "debug off".
class TestSwitch final : public Tarvik::Object, public Game::IDebugSwitch
{
    TARVIK_CLASS(TestSwitch, Tarvik::Object)

public:
    void SetEnabled(bool enabled) override { Heard().push_back(enabled ? "debug on" : "debug off"); }
};

class MenuTest : public gametest::FramesTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    static UiObject* Object(const char* name, UiObject* parent = nullptr);
    static ZorvaEngine::UI::Button* NewButton(const char* name, UiObject* parent);
    static ZorvaEngine::UI::Text* NewText(const char* name, UiObject* parent);
    static ZorvaEngine::UI::Toggle* NewToggle(const char* name, UiObject* parent);
    Game::TabButton* NewTab(const char* name, UiObject* parent, bool withLock);
    Game::FeaturedCharacterCard* NewCard(UiObject* parent);
    // A window object under the canvas with its root; wakes once `prepare` set its fields.
    template <class W, class F> W* NewWindow(const char* name, F prepare)
    {
        UiObject* go = Object(name, canvas);
        go->SetActive(false);
        W* window = go->template AddComponent<W>();
        window->root = Object("Root", go);
        window->registry = registry;
        prepare(window);
        go->SetActive(true);
        return window;
    }
    // The home screen with every reference set, the launcher, the count source, the event service and the
    // developer switch of the fixture.
    Game::HomeScreen* NewHome();
    void SetLevel(int32_t level);
    // The lines heard since the last call.
    std::vector<std::string> Take();
    static bool Active(UiObject* go) { return go->get_activeSelf(); }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    Game::PopupService* registry = nullptr;
    UiObject* canvas = nullptr;
    Game::PlayerProfile* profile = nullptr;
    Game::ProgressTracker* progress = nullptr;
    Game::RewardService* rewards = nullptr;
    Game::ReminderSetup* reminders = nullptr;
    RecordingBackend* backend = nullptr;
    TestLauncher* launcher = nullptr;
    TestCount* pending = nullptr;
    TestEvents* events = nullptr;
    TestSwitch* debugSwitch = nullptr;
};
} // namespace menutest
