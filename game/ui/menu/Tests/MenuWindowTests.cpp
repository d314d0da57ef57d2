// The main menu presenter over the home screen and the tab windows, the settings window's switches and
// actions, and the two profile windows' name rules.

#include "game/ui/menu/Tests/MenuFixture.h"

#include "game/boot/profile/NameGenerator.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/menu/ConsentWindow.h"
#include "game/ui/menu/MainMenuPresenter.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/menu/SettingsWindow.h"
#include "game/ui/menu/TabButton.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/SettingsArgs.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Runtime/Misc/PlatformShell.h"

#include "ScriptAPI/Core/PlayerPrefs.h"
#include "packages/text/controls/RGX_InputField.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

namespace
{
using namespace Game;
using menutest::MenuTest;
using menutest::StandInWindow;
using menutest::UiObject;
using Lines = std::vector<std::string>;
using Zorva::Text::RGX_InputField;

// Builds the menu's windows with their references set and checks what the presenter and the
// windows do when shown, clicked and hidden. The builders put the windows into the fixture's
// registry, and a presenter from NewPresenter works on that same registry and on the fixture's
// profile. Most checks read the recorded lines: Take empties the list before an action and returns
// its lines after it, and Windows or Filter leaves out those that don't matter. Windows must be
// built before a presenter or the registry is asked to show them.
class MenuWindowTest : public MenuTest
{
protected:
    // The id is set inside the prepare step, so the window already answers with it when it wakes.
    // The temporary name string lives until NewWindow returns, which keeps the c_str pointer
    // valid.
    StandInWindow* NewStandIn(int32_t id)
    {
        return NewWindow<StandInWindow>(("Window" + std::to_string(id)).c_str(),
                                        [id](StandInWindow* w) { w->id = id; });
    }
    // Only constructs the presenter; each test calls Initialize itself, once its windows exist.
    // Every call also makes a new bus and overwrites the member, so subscribe after this call, or
    // the handler sits on the bus of an earlier presenter.
    MainMenuPresenter* NewPresenter()
    {
        auto* presenter = Tarvik::New<MainMenuPresenter>();
        bus = Tarvik::New<Zorva::Kits::SignalBus>();
        presenter->Construct(registry, profile, bus);
        return presenter;
    }
    SettingsWindow* NewSettings()
    {
        return NewWindow<SettingsWindow>("Settings",
                                         [](SettingsWindow* w)
                                         {
                                             UiObject* root = w->root;
                                             w->soundToggle = NewToggle("Sound", root);
                                             w->musicToggle = NewToggle("Music", root);
                                             w->actionButton1 = NewButton("Debug", root);
                                             w->actionButton2 = NewButton("Support", root);
                                             w->actionButton3 = NewButton("Share", root);
                                             w->closeButton = NewButton("Close", root);
                                             w->actionButton4 = NewButton("Consent", root);
                                             w->versionText = NewText("Version", root);
                                             // The background hangs on the window object beside
                                             // the root, not under it like the other controls.
                                             UiObject* back = Object("Background", w->get_gameObject());
                                             w->background = back->AddComponent<ZorvaEngine::UI::Button>();
                                         });
    }
    // The catalogues are destroyed by hand before the common clean-up. The list needs no clearing,
    // because the test framework makes a new fixture object for each test.
    void TearDown() override
    {
        for (AvatarCatalogue* catalogue : m_Catalogues)
            ZorvaEngine::Object::DestroyImmediate(catalogue);
        MenuTest::TearDown();
    }
    // Serves both name windows. The avatar count matters only for windows with a catalogue; for
    // NameEditorWindow it is ignored.
    template <class W> W* NewNameWindow(const char* name, int32_t avatars)
    {
        return NewWindow<W>(name,
                            [this, avatars](W* w)
                            {
                                UiObject* root = w->root;
                                w->nameField = Object("Field", root)->template AddComponent<RGX_InputField>();
                                w->confirmButton = NewButton("Confirm", root);
                                w->suggestButton = NewButton("Suggest", root);
                                // Has to be decided at compile time: the close button and
                                // background are set for one window type, the catalogue and
                                // options for the other, and a plain if would need all of them in
                                // both.
                                if constexpr (std::is_same_v<W, NameEditorWindow>)
                                {
                                    w->closeButton = NewButton("Close", root);
                                    UiObject* back = Object("Background", w->get_gameObject());
                                    w->background = back->template AddComponent<ZorvaEngine::UI::Button>();
                                }
                                else
                                {
                                    w->catalogue = ZorvaEngine::ScriptableObject::CreateInstance<AvatarCatalogue>();
                                    m_Catalogues.push_back(w->catalogue);
                                    // Catalogue entry and option view are added in step, so option
                                    // i belongs to the avatar with id i. A count of 3 gives the
                                    // ids 0, 1 and 2.
                                    for (int32_t i = 0; i < avatars; ++i)
                                    {
                                        auto* entry = Tarvik::New<AvatarEntry>();
                                        entry->Id = i;
                                        w->catalogue->Entries->Add(entry);
                                        UiObject* go = Object("Avatar", root);
                                        auto* option = go->template AddComponent<AvatarOptionView>();
                                        option->image = go->template AddComponent<ZorvaEngine::UI::Image>();
                                        option->toggle = NewToggle("Toggle", go);
                                        w->options->Add(option);
                                    }
                                }
                            });
    }
    // What the windows did, without the sounds.
    static Lines Windows(const Lines& lines)
    {
        Lines out;
        // A backward search from position 0 can match only at the start, so a line that has "sound
        // " further in, or begins with "report sound_toggled", is kept.
        for (const std::string& line : lines)
            if (line.rfind("sound ", 0) != 0)
                out.push_back(line);
        return out;
    }
    // The counterpart of Windows: keeps what starts with the prefix. "shown" therefore matches
    // every window id, while "shown 9" would narrow it to ids starting with 9.
    static Lines Filter(const Lines& lines, const char* prefix)
    {
        Lines out;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0)
                out.push_back(line);
        return out;
    }

    Zorva::Kits::SignalBus* bus = nullptr;
    // Assets, not game objects: the scene cleanup leaves them.
    std::vector<AvatarCatalogue*> m_Catalogues;
};

TEST_F(MenuWindowTest, ThePresenterShowsAndHidesTheTabWindowsAndRaisesOneChangePerNewTab)
{
    NewStandIn(9);
    NewStandIn(17);
    MainMenuPresenter* presenter = NewPresenter();
    presenter->Initialize();
    std::vector<int32_t> changes;
    presenter->add_TabChanged(Tarvik::Action<int32_t>::FromLambda([&](int32_t tab) { changes.push_back(tab); }));
    // Throws away whatever Initialize caused, so the first check sees only SetTab.
    Take();

    // Shows no window but still counts as a change: the expected list starts with 1, so a
    // presenter that has just been initialized must not take tab 1 as already chosen.
    presenter->SetTab(1);
    EXPECT_EQ(Lines{}, Windows(Take())) << "tab 1 is the map: no window";
    presenter->SetTab(0);
    EXPECT_EQ(Lines{"shown 9"}, Windows(Take())) << "nothing hidden for tab 1";
    // The lines are compared in order, so hiding window 9 before showing window 17 would fail
    // here.
    presenter->SetTab(2);
    EXPECT_EQ((Lines{"shown 17", "hidden 9"}), Windows(Take())) << "the new tab first, then the old one goes";
    presenter->SetTab(2);
    EXPECT_EQ(Lines{}, Windows(Take()));
    EXPECT_EQ((std::vector<int32_t>{1, 0, 2}), changes) << "the second SetTab (2) raised nothing";
}

// Runs the presenter against a real home screen: first the lock at both sides of the level limit,
// then clicks going from screen to presenter, then a tab change going the other way.
TEST_F(MenuWindowTest, TheHomeScreensEventsReachThePresenterAndTheThirdTabOpensAtLevelIdEight)
{
    HomeScreen* home = NewHome();
    NewStandIn(9);
    NewStandIn(22);
    // The two levels around the limit: at 7 the third tab must be locked, at 8 open.
    for (int32_t level : {7, 8})
    {
        SCOPED_TRACE(level);
        // Set before Initialize, so the presenter meets this level when it starts.
        profile->SetLastLevelUnlocked(level);
        MainMenuPresenter* presenter = NewPresenter();
        presenter->Initialize();
        EXPECT_EQ(level < 8, home->tab2->get_Locked());
        // Each round's presenter lets go of the home screen, otherwise its handlers would answer
        // the clicks below along with the last presenter's.
        presenter->Shutdown();
    }
    MainMenuPresenter* presenter = NewPresenter();
    presenter->Initialize();
    home->Show();
    Take();
    // Goes through the tab's own click, so the presenter learns of it only by the home screen's
    // event.
    home->tab0->OnClick();
    EXPECT_EQ(0, presenter->get_CurrentTab());
    EXPECT_EQ(Lines{"shown 9"}, Filter(Take(), "shown"));
    home->actionButtonA->get_onClick()->Invoke();
    EXPECT_EQ(Lines{"shown 22"}, Filter(Take(), "shown")) << "the settings button opens window 22";
    // Despite its name, the call is expected to move to a tab: the presenter's current tab and the
    // home screen's must both be 1 afterwards.
    presenter->SetMainPanelBadge(1);
    EXPECT_EQ(1, presenter->get_CurrentTab());
    EXPECT_EQ(1, home->currentTab);

    presenter->Shutdown();
    home->actionButtonB->get_onClick()->Invoke();
    EXPECT_EQ(Lines{}, Filter(Take(), "shown")) << "shut down: the handlers are gone";
}

// Follows one gate from waiting to open, and checks that a single submit reaches the profile, the
// window, the gate and the bus.
TEST_F(MenuWindowTest, TheProfileNameGateIsOpenForAnyStoredNameAndOtherwiseWaitsForTheNameWindow)
{
    auto* editor = NewNameWindow<ProfileEditorWindow>("Editor", 3);
    MainMenuPresenter* presenter = NewPresenter();
    presenter->Initialize();
    Lines fired;
    // Subscribed after NewPresenter, because that is where the bus is made. The request is
    // flattened to name and avatar id, as in "Ada 2".
    bus->Subscribe<ProfileEditRequest>(Tarvik::Action<ProfileEditRequest*>::FromLambda(
        [&](ProfileEditRequest* r) { fired.push_back(r->get_Name()->ToUtf8() + " " + std::to_string(r->AvatarId)); }));

    // With no stored name the presenter shows the editor and returns a gate that is still
    // incomplete; the same gate object is checked again after the submit.
    LockCounter* gate = presenter->EnsureProfileName();
    EXPECT_FALSE(gate->get_Notifier()->get_IsCompleted()) << "no name yet";
    EXPECT_TRUE(editor->get_IsShown());
    // The avatar is picked by writing the field, not by clicking an option; this test is about
    // what Submit passes on.
    editor->selectedAvatarId = 2;
    editor->nameField->set_text(Tarvik::String::New("Ada"));
    editor->Submit();
    EXPECT_TRUE(gate->get_Notifier()->get_IsCompleted());
    EXPECT_FALSE(editor->get_IsShown());
    EXPECT_EQ("Ada", profile->get_PlayerName()->ToUtf8());
    EXPECT_EQ(2, profile->get_AvatarId());
    EXPECT_EQ(Lines{"Ada 2"}, fired) << "the chapter map hears the request";

    // Called directly, without a window, to store a name of length zero. The avatar must stay at
    // the 2 chosen above.
    presenter->OnProfileEdited(Tarvik::New<ProfileEditRequest>()->SetName(Tarvik::String::Empty())->SetAvatarId(-1));
    EXPECT_EQ(2, profile->get_AvatarId()) << "-1 keeps the avatar";
    LockCounter* second = presenter->EnsureProfileName();
    EXPECT_TRUE(second->get_Notifier()->get_IsCompleted()) << "an empty but present name counts";
}

// Walks the settings window through show, repeated show, switching, hiding and a restart of the
// audio manager. Each part builds on the state left by the one before it.
TEST_F(MenuWindowTest, SettingsShowTheSwitchesWithoutTouchingTheAudioAndTheMusicSwitchMutesAndStores)
{
    SettingsWindow* settings = NewSettings();
    auto* args = Tarvik::New<SettingsArgs>();
    // Deliberately at odds with the audio manager, where sound is not muted. If filling in the
    // switches ran their handlers, the sound group would become muted and a report would appear.
    args->SetSoundOn(false);
    args->SetMusicOn(true);
    Take();
    registry->Show(SettingsWindow::kId, args);
    EXPECT_FALSE(settings->soundToggle->get_isOn());
    EXPECT_TRUE(settings->musicToggle->get_isOn());
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted()) << "showing leaves the groups alone";
    EXPECT_FALSE(GameAudioManager::get_IsMusicMuted());
    EXPECT_EQ(Lines{}, Filter(Take(), "report"));
    // The consent button is expected to be hidden when the window is shown in this setup.
    EXPECT_FALSE(settings->actionButton4->get_gameObject()->get_activeSelf());
    // Checks only that the text starts with "Version ", so the number itself may change.
    EXPECT_EQ(0u, settings->versionText->get_text()->ToUtf8().rfind("Version ", 0));

    // A second show without a hide between. If each show added its handlers anew, the single
    // switch below would produce two report lines.
    registry->Show(SettingsWindow::kId, args);
    settings->musicToggle->set_isOn(false);
    EXPECT_EQ(Lines{"report music_toggled enabled=False"}, Filter(Take(), "report"))
        << "once, however often the window was shown";
    EXPECT_TRUE(GameAudioManager::get_IsMusicMuted());
    // The music group's stored flag holds muted, the reverse of the switch: off is stored as 1.
    // The default 0 means a missing key would fail the check.
    EXPECT_EQ(1, ZorvaEngine::PlayerPrefs::GetInt(Tarvik::String::New("audio.muted.1"), 0));
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted());
    // The arguments left this switch off, so turning it on is a real change and is reported.
    settings->soundToggle->set_isOn(true);
    EXPECT_EQ(Lines{"report sound_toggled enabled=True"}, Filter(Take(), "report"));

    settings->background->get_gameObject()->GetComponent<ZorvaEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(settings->get_IsShown()) << "the background closes";
    // The switch moves, but with the window hidden nobody listens: no report is made and the music
    // stays muted.
    settings->musicToggle->set_isOn(true);
    EXPECT_EQ(Lines{}, Filter(Take(), "report")) << "hidden: the switches are no longer heard";
    EXPECT_TRUE(GameAudioManager::get_IsMusicMuted());

    // Writes the flag again, so the restart check does not lean on what the switch stored earlier.
    ZorvaEngine::PlayerPrefs::SetInt(Tarvik::String::New("audio.muted.1"), 1);
    GameAudioManager::Reset();
    // Built from the manager after its reset. The stored 1 gives MusicOn false, and sound, which
    // has no muted flag stored, comes out on.
    SettingsArgs* current = SettingsWindow::CurrentArgs();
    EXPECT_FALSE(current->MusicOn) << "the stored flag after a restart";
    EXPECT_TRUE(current->SoundOn);

    // The window needs its arguments; showing it with null must throw, not fall back to defaults.
    EXPECT_THROW(registry->Show(SettingsWindow::kId, nullptr), Tarvik::ThrownException);
}

// Checks for two of the action buttons that the settings window is gone before the window it opens
// appears.
TEST_F(MenuWindowTest, TheSettingsActionsHideTheWindowBeforeTheNextOneShows)
{
    SettingsWindow* settings = NewSettings();
    NewStandIn(30);
    NewStandIn(34);
    // The settings window writes no line of its own when it hides, so this handler adds one and
    // makes the order visible in the list.
    settings->add_Hidden(Tarvik::Action<>::FromLambda([] { menutest::Heard().push_back("settings hidden"); }));
    // Pairs a button field with the id of the window it must open, as pointers to members, so one
    // loop body serves both.
    for (auto [button, id] :
         {std::make_pair(&SettingsWindow::actionButton1, 30), std::make_pair(&SettingsWindow::actionButton4, 34)})
    {
        SCOPED_TRACE(id);
        registry->Show(SettingsWindow::kId, SettingsWindow::CurrentArgs());
        // Drops the lines of this round's show, and in the second round also the "hidden 30" left
        // by the Hide at the end of the first.
        Take();
        (settings->*button)->get_onClick()->Invoke();
        EXPECT_EQ((Lines{"settings hidden", "shown " + std::to_string(id)}), Windows(Take()));
        registry->Hide(id);
    }
}

// The window is never shown here: the suggestion, the chosen avatar and the button state must all
// be there once it has woken.
TEST_F(MenuWindowTest, TheProfileEditorStartsWithASuggestionAvatarZeroAndTheConfirmButtonOn)
{
    auto* editor = NewNameWindow<ProfileEditorWindow>("Editor", 3);
    const std::string name = editor->nameField->get_text()->ToUtf8();
    EXPECT_EQ(editor->suggestion->ToUtf8(), name);
    bool known = false;
    // The suggestion can be any pair of words, so the test tries every first and second word
    // joined by the separator and asks only that one of them matches.
    for (const char* first : NameGenerator::kFirstWords)
        for (const char* second : NameGenerator::kSecondWords)
            known = known || name == std::string(first) + NameGenerator::kSeparator + second;
    EXPECT_TRUE(known) << name;
    EXPECT_TRUE(editor->showingSuggestion);
    EXPECT_TRUE(editor->confirmButton->get_interactable());
    EXPECT_EQ(0, editor->selectedAvatarId);
    // Expected switches for the ids 0, 1 and 2: only the chosen avatar 0 is on.
    const bool on[] = {true, false, false};
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(on[i], (*editor->options)[i]->toggle->get_isOn()) << i;

    (*editor->options)[2]->RaiseSelected();
    // Choosing the third option moves the id and both switches together, so one avatar stays
    // marked.
    EXPECT_EQ(2, editor->selectedAvatarId);
    EXPECT_FALSE((*editor->options)[0]->toggle->get_isOn());
    EXPECT_TRUE((*editor->options)[2]->toggle->get_isOn());
    // The catalogue holds 0 to 2, so 7 must change neither the id nor the switches.
    editor->SelectAvatar(7);
    EXPECT_EQ(2, editor->selectedAvatarId) << "an id the catalogue does not hold";
    EXPECT_TRUE((*editor->options)[2]->toggle->get_isOn());
}

// Both windows: the field's rules, blank names refused, names sent as typed.
TEST_F(MenuWindowTest, BothWindowsClearTheSuggestionOnTapRestoreItWhenLeftBlankAndRefuseBlankNames)
{
    // A single avatar is enough: the editor will send its id 0, while the rename window has no
    // avatars to choose from.
    auto* editor = NewNameWindow<ProfileEditorWindow>("Editor", 1);
    auto* renamer = NewNameWindow<NameEditorWindow>("Renamer", 0);
    // Called by hand so that the rename window too enters the loop with a suggestion in its field.
    renamer->SuggestName();
    Lines sent;
    // One handler for both windows, so the order of the requests is kept as well. The brackets
    // make leading and trailing spaces visible.
    auto* record = Tarvik::Action<ProfileEditRequest*>::FromLambda(
        [&](ProfileEditRequest* r)
        { sent.push_back("[" + r->get_Name()->ToUtf8() + "] " + std::to_string(r->AvatarId)); });
    editor->add_Submitted(record);
    renamer->add_Submitted(record);
    // Works through the common base class, which proves that the field's rules are shared. The
    // editor goes first, and the expected requests rely on that.
    for (NameEntryWindow* window : {static_cast<NameEntryWindow*>(editor), static_cast<NameEntryWindow*>(renamer)})
    {
        SCOPED_TRACE(window->get_Id());
        window->Show();
        // Remembered before the first tap, to compare with what is put back later.
        Tarvik::String* suggestion = window->suggestion;
        // The first tap meets the suggestion, so the field is emptied and the button goes off.
        window->OnNameSelected(window->nameField->get_text());
        EXPECT_EQ("", window->nameField->get_text()->ToUtf8());
        EXPECT_FALSE(window->confirmButton->get_interactable());
        EXPECT_FALSE(window->showingSuggestion);
        // This tap finds an empty field and no suggestion showing. Leaving it blank brings back
        // the same suggestion as before, not a new one.
        window->OnNameSelected(window->nameField->get_text());
        window->OnNameEndEdit(window->nameField->get_text());
        EXPECT_EQ(suggestion->ToUtf8(), window->nameField->get_text()->ToUtf8());
        EXPECT_TRUE(window->confirmButton->get_interactable());
        EXPECT_TRUE(window->showingSuggestion);

        window->nameField->set_text(Tarvik::String::New("  "));
        EXPECT_FALSE(window->confirmButton->get_interactable());
        // Raises the click although the button is off, so the refusal has to come from the
        // window's own check of the name and not just from the disabled button.
        window->confirmButton->get_onClick()->Invoke();
        EXPECT_TRUE(window->get_IsShown()) << "two spaces are refused";
        // Has a letter between its spaces, so it is not blank: it is accepted and sent untrimmed.
        window->nameField->set_text(Tarvik::String::New(" Ada "));
        window->confirmButton->get_onClick()->Invoke();
        EXPECT_FALSE(window->get_IsShown());
    }
    EXPECT_EQ((Lines{"[ Ada ] 0", "[ Ada ] -1"}), sent) << "the spaces kept; the name editor keeps the avatar";

    // Shown again after its submit had hidden it; the count stays at the two requests sent in the
    // loop.
    renamer->Show();
    renamer->background->get_gameObject()->GetComponent<ZorvaEngine::UI::Button>()->get_onClick()->Invoke();
    EXPECT_FALSE(renamer->get_IsShown());
    EXPECT_EQ(2u, sent.size()) << "the background closes without a request";
}

// Lives outside the test because the shell's callback captures nothing and can reach only static
// storage.
std::vector<std::string>& OpenedAddresses()
{
    static std::vector<std::string> opened;
    return opened;
}

// The consent window's link table is built on every show in the order of its links; the settings link logs
// and opens the app's settings page; each accept writes the flag, reports and hides, however often it is
// shown. Taps on the laid-out links are the player-run test's.
TEST_F(MenuWindowTest, ConsentLinksOpenTheirPagesAndEveryAcceptStoresTheFlagAndReportsAgain)
{
    // The shell is shared by the whole process. The test changes one callback in a copy and puts
    // the saved one back at the end.
    const PlatformShell previous = GetPlatformShell();
    PlatformShell shell = previous;
    shell.openURL = [](const char* url) { OpenedAddresses().push_back(url); };
    SetPlatformShell(shell);
    // The list is static, so a repeated run in the same process would still hold the addresses of
    // the run before.
    OpenedAddresses().clear();
    auto* consent = NewWindow<ConsentWindow>("Consent", [](ConsentWindow* w)
                                             { w->acceptButton = NewButton("Accept", w->root); });
    Tarvik::String* key = Tarvik::String::New(ConsentWindow::kPreferenceKey);
    ZorvaEngine::PlayerPrefs::DeleteKey(key);
    registry->Show(ConsentWindow::kId);
    Lines ids;
    // Compared in enumeration order, not as a set, so adding or moving a link has to be matched
    // here.
    for (auto& entry : *consent->links)
        ids.push_back(entry.key->ToUtf8());
    EXPECT_EQ((Lines{"terms", "privacy", "partners", "settings"}), ids);

    // Clears what showing the window logged, leaving just the line of the settings link.
    ClearLog();
    (*consent->links)[Tarvik::String::New(ConsentWindow::kSettingsLink)]->Invoke();
    EXPECT_EQ(Lines{"Opening the app settings at app-settings:"}, Logged());
    (*consent->links)[Tarvik::String::New(ConsentWindow::kPrivacyLink)]->Invoke();
    // Holds both addresses in the order the links were followed, so this also shows that each link
    // opens exactly one page.
    EXPECT_EQ((Lines{"app-settings:", ConsentWindow::kPrivacyAddress}), OpenedAddresses());
    EXPECT_TRUE(consent->get_IsShown()) << "the links leave the window up";

    Take();
    // The second round sets the flag back to 0 and shows the window again, so reading 1 afterwards
    // proves that this accept wrote it as well and did not skip the work as already done.
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        if (round == 1)
        {
            ZorvaEngine::PlayerPrefs::SetInt(key, 0);
            registry->Show(ConsentWindow::kId);
        }
        consent->acceptButton->get_onClick()->Invoke();
        // The default of -1 tells a missing flag from a stored 0.
        EXPECT_EQ(1, ZorvaEngine::PlayerPrefs::GetInt(key, -1));
        EXPECT_FALSE(consent->get_IsShown());
        EXPECT_EQ((Lines{"report consent_given consent_document_1=https://zorva.example/privacy "
                         "consent_document_2=https://zorva.example/terms consent_value=1"}),
                  Filter(Take(), "report"));
    }
    // Pressed once more while hidden: had the handler stayed attached, a further report would be
    // heard.
    consent->acceptButton->get_onClick()->Invoke();
    EXPECT_EQ(Lines{}, Filter(Take(), "report")) << "the hidden window no longer hears its button";
    // Preferences outlast the test, and the common TearDown deletes only the two audio keys, so
    // this one is removed here.
    ZorvaEngine::PlayerPrefs::DeleteKey(key);
    SetPlatformShell(previous);
}
} // namespace
