// The game's fixtures are compiled into this program as well: the menu tests stand on them.
#include "game/Tests/GameTestFixture.cpp"

#include "game/ui/menu/Tests/MenuFixture.h"

#include "game/board/config/Economy.h"
#include "game/boot/EnergyBarView.h"
#include "game/boot/SecondClock.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/LocalNotificationScheduler.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileRecords.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/services/ProgressTracker.h"
#include "game/ui/menu/FeaturedCharacterCard.h"
#include "game/ui/menu/ReminderSetup.h"
#include "game/ui/menu/TabButton.h"
#include "game/ui/shop/RewardService.h"
#include "game/ui/windows/PopupService.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Tests/KitsTestFixture.h"

#include "ScriptAPI/Core/PlayerPrefs.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Registration.h"

namespace menutest
{
using namespace Game;

// Gives each menu test a freshly wired set of services and turns what the code under test does to
// the outside into text lines in one shared list. SetUp wires the services to each other and to
// recording doubles, the doubles append their lines to the list, and Take hands the lines out and
// empties it. The object and window builders only create and connect components, and NewHome hands
// the home screen the services made in SetUp, so they are of use only after it. TearDown puts the
// process-wide state back for the next test.
std::vector<std::string>& Heard()
{
    // Built at the first call and alive until the program ends, so lines would pass from one test
    // to the next if SetUp did not clear it.
    static std::vector<std::string> heard;
    return heard;
}

namespace
{
// The float is dropped, so a sound differs in the list only by name and mode: name "x" in mode 1
// becomes "sound x 1".
void Sound(Tarvik::String* name, int32_t mode, float)
{
    Heard().push_back("sound " + name->ToUtf8() + " " + std::to_string(mode));
}
} // namespace

// The pairs follow the dictionary's own enumeration order, so tests that compare the whole line
// depend on it. A null value is written as "null", other values through ToString, which is why a
// switched-off flag reads "enabled=False" with a capital letter. The dictionary itself must not be
// null.
void RecordingBackend::Report(Tarvik::String* name, EventDictionary* parameters)
{
    std::string line = "report " + name->ToUtf8();
    for (auto& entry : *parameters)
        line += " " + entry.key->ToUtf8() + "=" +
                (entry.value == nullptr ? std::string("null") : entry.value->ToString()->ToUtf8());
    Heard().push_back(line);
}

// Keeps the kind alone; the rest of the request can't be checked through the list.
void RecordingPlatform::Schedule(NotificationData request)
{
    Heard().push_back("schedule " + std::to_string(request.Kind));
}

void RecordingPlatform::CancelKind(int32_t kind)
{
    Heard().push_back("cancel " + std::to_string(kind));
}

// The order matters: static services are reset first, then the doubles and services are made, and
// the level is set when the progress and the reward service both exist.
void MenuTest::SetUp()
{
    FramesTest::SetUp();
    // Stands before the first object is made, so that the canvas and everything created later
    // count as new when TearDown calls DestroyNew.
    m_Cleanup.emplace();
    Heard().clear();
    GameAudioManager::Reset();
    GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
    // One "key=value" pair per line. The table holds these three keys only, so a test that needs
    // another text has to extend it.
    Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
        "reminder.come_back=Come back\nsettings.share.title=Share\nsettings.share.text=Play Zorva\n"));
    GameClock::TestTimeSwitch = true;
    ClientState::ResetForTests();
    backend = Tarvik::New<RecordingBackend>();
    // Comes after the reset, so the recording backend sits in the instance that the test will use.
    ClientState::get_Instance()->backend = backend;
    registry = Tarvik::New<PopupService>();
    canvas = Object("Canvas");
    profile = Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>());
    progress = Tarvik::New<ProgressTracker>();
    progress->thresholds = Tarvik::New<Tarvik::List<ProgressLevel*>>();
    // Ten levels with thresholds 10, 20 and so on up to 100. The even steps let SetLevel compute
    // the points as ten times the level.
    for (int64_t threshold = 10; threshold <= 100; threshold += 10)
    {
        auto* level = Tarvik::New<ProgressLevel>();
        level->Threshold = threshold;
        progress->thresholds->Add(level);
    }
    reminders = Tarvik::New<ReminderSetup>();
    // Swaps the platform inside the scheduler that ReminderSetup already owns, so scheduling and
    // cancelling end as lines in the list.
    reminders->scheduler->platform = Tarvik::New<RecordingPlatform>();
    // The reward service gets the very same profile, progress, registry and reminders that the
    // tests hold, so a change made through the fixture is seen by the service and the other way
    // round.
    rewards = Tarvik::New<RewardService>();
    rewards->profile = profile;
    rewards->progress = progress;
    rewards->windows = registry;
    rewards->notifications = reminders;
    // These four doubles are handed to the home screen by NewHome. Tests steer it by changing
    // their public fields.
    launcher = Tarvik::New<TestLauncher>();
    pending = Tarvik::New<TestCount>();
    events = Tarvik::New<TestEvents>();
    debugSwitch = Tarvik::New<TestSwitch>();
    SetLevel(1);
}

// Objects are destroyed while the localization table and the sound output are still in place, so
// that anything run on destruction still finds them; only then are those two taken away.
void MenuTest::TearDown()
{
    // SetUp sets no flags; this drops the ones a test body may have changed.
    FeatureFlags::ResetForTests();
    GameClock::TestTimeSwitch = false;
    ClientState::ResetForTests();
    m_Cleanup->DestroyNew();
    Zorva::Kits::LocalizationTable::set_Current(nullptr);
    GameAudioManager::Output = nullptr;
    // Stored preferences outlive a test. The keys go before the last Reset because the audio
    // manager takes its muted state from them after a reset, and a leftover 1 would start the next
    // test muted.
    for (const char* key : {"audio.muted.0", "audio.muted.1"})
        ZorvaEngine::PlayerPrefs::DeleteKey(Tarvik::String::New(key));
    GameAudioManager::Reset();
    FramesTest::TearDown();
}

// Without a parent the object stays at the top of the scene. With one, the false argument keeps
// its local placement instead of its world placement.
UiObject* MenuTest::Object(const char* name, UiObject* parent)
{
    auto* go = Tarvik::New<UiObject>(Tarvik::String::New(name));
    if (parent != nullptr)
        go->get_transform()->SetParent(parent->get_transform(), false);
    return go;
}

ZorvaEngine::UI::Button* MenuTest::NewButton(const char* name, UiObject* parent)
{
    return Object(name, parent)->AddComponent<ZorvaEngine::UI::Button>();
}

ZorvaEngine::UI::Text* MenuTest::NewText(const char* name, UiObject* parent)
{
    return Object(name, parent)->AddComponent<ZorvaEngine::UI::Text>();
}

ZorvaEngine::UI::Toggle* MenuTest::NewToggle(const char* name, UiObject* parent)
{
    return Object(name, parent)->AddComponent<ZorvaEngine::UI::Toggle>();
}

// The tab starts in its unselected look with the lock hidden. Without withLock the lockLook field
// is left as the component made it, so such a tab has no lock object to show.
TabButton* MenuTest::NewTab(const char* name, UiObject* parent, bool withLock)
{
    UiObject* go = Object(name, parent);
    auto* tab = go->AddComponent<TabButton>();
    tab->selectedLook = Object("Selected", go);
    tab->unselectedLook = Object("Unselected", go);
    if (withLock)
    {
        tab->lockLook = Object("Lock", go);
        tab->lockLook->SetActive(false);
    }
    tab->selectedLook->SetActive(false);
    return tab;
}

FeaturedCharacterCard* MenuTest::NewCard(UiObject* parent)
{
    UiObject* go = Object("Card", parent);
    // Has to come before the transform is read: a new object carries a plain transform, and the
    // cast below would give null without this component.
    go->AddComponent<ZorvaEngine::RectTransform>();
    auto* card = go->AddComponent<FeaturedCharacterCard>();
    card->cardTransform = Tarvik::As<ZorvaEngine::RectTransform>(go->get_transform());
    card->countdownText = NewText("Countdown", go);
    // The two positions differ in y only, by 300 units, so a test can tell the collapsed card from
    // the expanded one by y alone.
    card->collapsedPosition = ZorvaEngine::Vector2(0, -100);
    card->expandedPosition = ZorvaEngine::Vector2(0, 200);
    card->collapsedObject = Object("Collapsed", go);
    card->expandedObject = Object("Expanded", go);
    card->ticker = Tarvik::New<SecondClock>();
    return card;
}

// NewWindow runs the lambda while the object is inactive, so every reference below is set before
// the screen wakes.
HomeScreen* MenuTest::NewHome()
{
    return NewWindow<HomeScreen>("Home",
                                 [this](HomeScreen* home)
                                 {
                                     UiObject* root = home->root;
                                     home->tab0HiddenObject = Object("Map", root);
                                     home->actionButtonA = NewButton("Settings", root);
                                     home->actionButtonB = NewButton("Settings2", root);
                                     home->playButton = NewButton("Play", root);
                                     home->energyDisplay = Object("Energy", root)->AddComponent<EnergyBarView>();
                                     home->tab0 = NewTab("Tab0", root, false);
                                     home->tab1 = NewTab("Tab1", root, false);
                                     // The only tab built with a lock, as the presenter locks the
                                     // third tab by level.
                                     home->tab2 = NewTab("Tab2", root, true);
                                     home->badge = Object("Badge", root);
                                     // A child of the badge, so hiding the badge hides its number
                                     // too.
                                     home->badgeText = NewText("BadgeText", home->badge);
                                     home->giftMarker = Object("Gift", root);
                                     home->featuredCard = NewCard(root);
                                     home->profile = profile;
                                     home->rewardService = rewards;
                                     home->notificationPlanner = reminders;
                                     home->levelLauncher = launcher;
                                     home->pendingSource = pending;
                                     home->eventService = events;
                                     home->debugSwitch = debugSwitch;
                                     home->debugToggle = NewToggle("Debug", root);
                                     home->eventButton = NewButton("Event", root);
                                     home->eventMarker = Object("EventMarker", root);
                                 });
}

// Level 8 gives 80 points, which reaches the eighth threshold. The assertion checks that the
// reward service agrees; being fatal, it leaves this function at a mismatch, but the calling test
// still runs on.
void MenuTest::SetLevel(int32_t level)
{
    progress->current = 10 * int64_t(level);
    ASSERT_EQ(level, rewards->CurrentLevel());
}

// Swapping with an empty vector moves the lines out and clears the shared list in one step, so a
// second call right after returns nothing.
std::vector<std::string> MenuTest::Take()
{
    std::vector<std::string> lines;
    lines.swap(Heard());
    return lines;
}
} // namespace menutest

// The registrations below place the doubles in the test image, each with the interface it stands
// in for.
TARVIK_REGISTER(menutest::RecordingBackend, kitstest::kTestImage, "MenuTests", "RecordingBackend")
{
    r.Implements<Game::IBackendClient>();
}
TARVIK_REGISTER(menutest::RecordingPlatform, kitstest::kTestImage, "MenuTests", "RecordingPlatform")
{
    r.Implements<Game::INotificationPlatform>();
}
// Registers a method and no interface, since this type is a window by its base class.
TARVIK_REGISTER(menutest::StandInWindow, kitstest::kTestImage, "MenuTests", "StandInWindow")
{
    r.Method("get_Id", &menutest::StandInWindow::get_Id);
}
TARVIK_REGISTER(menutest::TestLauncher, kitstest::kTestImage, "MenuTests", "TestLauncher")
{
    r.Implements<Game::ILevelLauncher>();
}
TARVIK_REGISTER(menutest::TestCount, kitstest::kTestImage, "MenuTests", "TestCount")
{
    r.Implements<Game::IPendingCount>();
}
TARVIK_REGISTER(menutest::TestEvents, kitstest::kTestImage, "MenuTests", "TestEvents")
{
    r.Implements<Game::IEventService>();
}
TARVIK_REGISTER(menutest::TestSwitch, kitstest::kTestImage, "MenuTests", "TestSwitch")
{
    r.Implements<Game::IDebugSwitch>();
}
