#pragma once
// The menu scene's views as the menu state drives them. This build draws no menu: each view logs what it
// would show and every gate it hands out is open at once.

#include "game/boot/profile/SharedConstants.h"
#include "game/ui/windows/PopupView.h"

#include "Platform/Kits/Injection/DiContainer.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game
{
class ChapterMapController;
class LevelData;
class LevelEconomy;
class LockCounter;
class MenuState;
class PlayerProfile;
class PopupService;

// Every line the menu views logged, oldest first.
std::vector<std::string>& MenuViewLines();
// A gate already open, after the line is logged.
LockCounter* ShownAtOnce(const std::string& line);

class QuestPopupView final : public Tarvik::Object
{
    TARVIK_CLASS(QuestPopupView, Tarvik::Object)

public:
    void Attach();
    void Detach();
    LockCounter* Show();
};

// Presents what the last level won on the chapter map: the map shows a pending stars gain from its old count and
// the marker on the level before the unlocked one; the presentation plays both, and the unlock counts as shown.
// Without a map (a run without screens) it only logs.
class UnlockPresenter final : public Tarvik::Object
{
    TARVIK_CLASS(UnlockPresenter, Tarvik::Object)

public:
    LockCounter* Present(int32_t level);

    ChapterMapController* mapController = nullptr;
};

class LevelInfoPopup final : public Tarvik::Object
{
    TARVIK_CLASS(LevelInfoPopup, Tarvik::Object)

public:
    LockCounter* Show(int32_t level);
};

// Popup 4: the player asks for a level; Play raises the play event with the request.
class LevelPopup final : public PopupView
{
    TARVIK_CLASS(LevelPopup, PopupView)

public:
    static constexpr int32_t kId = 4;

    void add_PlayRequested(Tarvik::Action<LevelRequest*>* h) { Tarvik::AddHandler(PlayRequested, h); }
    void remove_PlayRequested(Tarvik::Action<LevelRequest*>* h) { Tarvik::RemoveHandler(PlayRequested, h); }
    void Play(LevelRequest* request);
    // Plays level `level` of the profile's current chapter, at its economy cost, when the menu's entry
    // sequence has next run to its end; once. A level the chapter lacks is refused as the sequence starts, so
    // that no window of it waits first for what the command line cannot give.
    void PlayAfterEntry(MenuState* menu, PlayerProfile* profile, int32_t level);
    void OnEntryStarted();
    void OnEntryFinished();

    // A test tool of the headless run: the level the player's "-level N" option names, or 0 for none. A value
    // that is no level number, or a level the chapter lacks, is refused: the run ends with kRefusedOptionStatus,
    // as the player's own options end it.
    static int32_t LevelOption();
    static void RefuseLevelOption(const std::string& why);
    static constexpr int32_t kRefusedOptionStatus = 2;

    Tarvik::Action<LevelRequest*>* PlayRequested = nullptr;

private:
    MenuState* m_Menu = nullptr;
    PlayerProfile* m_Profile = nullptr;
    int32_t m_Level = 0;
    Tarvik::Action<>* m_StartHandler = nullptr;
    Tarvik::Action<>* m_EntryHandler = nullptr;

    // The economy entry of the level in the profile's current chapter; null, and the level refused, without one.
    LevelEconomy* FindLevel(int32_t& chapter);
};

// The popups of the game screens as far as the flow's states ask for them, registered with the popup
// service when the container starts: this build draws no screens, so the start-up and the states find
// popups that only keep their open state.
class GamePopups final : public Tarvik::Object, public Zorva::Kits::IInitializable
{
    TARVIK_CLASS(GamePopups, Tarvik::Object)

public:
    void Construct(PopupService* popupService, MenuState* menuState, PlayerProfile* playerProfile);
    void Initialize() override;

    PopupService* popups = nullptr;
    MenuState* menu = nullptr;
    PlayerProfile* profile = nullptr;
};

// Notices shown before the menu's presentations: none in this build.
class NoticeGate final : public Tarvik::Object
{
    TARVIK_CLASS(NoticeGate, Tarvik::Object)

public:
    LockCounter* Open();
};

// The feature that switch 1 of the content's feature list enables, as the menu and the battle drive it.
class OptionalFeature final : public Tarvik::Object
{
    TARVIK_CLASS(OptionalFeature, Tarvik::Object)

public:
    void Attach();
    void Detach();
    LockCounter* Show();
};
} // namespace Game
