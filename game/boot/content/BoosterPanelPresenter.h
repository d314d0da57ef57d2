#pragma once
// The booster panel's presenter. Boosters come in kinds (the unit colours 1 to 6); each kind has a level the
// player raises with collected cards and coins. The presenter fills the panel (window 17) from the profile
// and the shared game data's upgrade and stats tables, builds the information record of one kind and
// shows it in window 18, and performs the upgrade that window asks for. Both tables are read from the
// shared game data on every use: a content install replaces them between uses.

#include "game/board/config/GameSignals.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include "ScriptAPI/Core/Color.h"

#include <cstdint>
#include <string>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class BoosterInfoWindow;
class BoosterPanelWindow;
class KeyedObjectMap;
class PlayerProfile;
class PopupService;
class ProfileEditRequest;
class ValueTable;

// The fixed text colour and report name of each booster kind.
class BoosterKind final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterKind, Tarvik::Object)

public:
    static constexpr int32_t kFirst = 0;
    static constexpr int32_t kLast = 6;

    // The unit colour of kinds 1 to 6; white for the others.
    static ZorvaEngine::Color32 GetColour(int32_t kind);
    // "booster_<kind>" for kinds 0 to 6; ArgumentOutOfRangeException for the others.
    static Tarvik::String* GetReportName(int32_t kind);
};

// What window 18 shows of one booster kind. The counts are cards: owned, still missing for the next level
// (0 at the top level); bonus is the kind's damage at its level and value what the next level adds (0 at the
// top level); price is the next level's coins (0 at the top level); progress is owned over needed.
class BoosterInfo final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterInfo, Tarvik::Object)

public:
    BoosterInfo() = default;

    float cardsOwned = 0.0f;
    int32_t remaining = 0;
    int32_t bonus = 0;
    int32_t value = 0;
    int32_t level = 0;
    Tarvik::String* title = nullptr;
    Tarvik::String* second = nullptr;
    Tarvik::String* kindLabel = nullptr;
    Tarvik::String* third = nullptr;
    bool maxed = false;
    int32_t kind = 0;
    int32_t price = 0;
    Tarvik::String* fourth = nullptr;
    // Set for the second group of kinds (3, 4 and 5): the window shows the first of its two icons.
    bool iconFlag = false;
    float progress = 0.0f;
};

// A page of the panel: the id the profile's selection value names, and the page marker it lights.
class BoosterPage final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterPage, Tarvik::Object)

public:
    BoosterPage() = default;
    BoosterPage(int32_t id, int32_t index) : Id(id), Index(index) {}

    int32_t Id = 0;
    int32_t Index = 0;
};

// The panel's pages, looked up by id.
class UpgradeCatalogue final : public Tarvik::Object
{
    TARVIK_CLASS(UpgradeCatalogue, Tarvik::Object)

public:
    UpgradeCatalogue() : records(Tarvik::New<Tarvik::List<BoosterPage*>>()) {}

    // The first record with the id; null when none has it.
    BoosterPage* Find(int32_t id);

    Tarvik::List<BoosterPage*>* records = nullptr;
};

// A kind's progress towards something still to do (its lock mark shows while it is not done).
class UpgradeProgressEntry final : public Tarvik::Object
{
    TARVIK_CLASS(UpgradeProgressEntry, Tarvik::Object)

public:
    UpgradeProgressEntry() = default;
    UpgradeProgressEntry(float fraction, bool complete) : Fraction(fraction), Complete(complete) {}

    float Fraction = 0.0f;
    bool Complete = false;
};

class UpgradeProgressSource final : public Tarvik::Object
{
    TARVIK_CLASS(UpgradeProgressSource, Tarvik::Object)

public:
    static constexpr int32_t kColourProgress = 1;

    UpgradeProgressSource() : entries(Tarvik::New<Tarvik::Dictionary<int32_t, UpgradeProgressEntry*>>()) {}

    // For kind 1: 1 without an entry for the colour or with a complete one, else the entry's fraction.
    // ArgumentException naming the kind for any other kind.
    float GetProgress(int32_t kind, int32_t colour);
    // The container's: the entries of the value table in the built-in resources, when they hold one.
    void Construct();
    // Each colour of the table's kind 1 gets its value, complete when that is 1: a colour's mark shows on the
    // panel exactly where the level popup and the result window mark it. Nothing without a table.
    void Fill(ValueTable* table);

    Tarvik::Dictionary<int32_t, UpgradeProgressEntry*>* entries = nullptr;
};

// Window 18 was closed by an upgrade of the kind.
class BoosterUpgradedSignal final : public SignalBase
{
    TARVIK_CLASS(BoosterUpgradedSignal, SignalBase)

public:
    BoosterUpgradedSignal() = default;
    explicit BoosterUpgradedSignal(int32_t kind) : Kind(kind) {}
    int32_t get_Kind() { return Kind; }

    int32_t Kind = 0;
};

class BoosterPanelPresenter final : public Tarvik::Object
{
    TARVIK_CLASS(BoosterPanelPresenter, Tarvik::Object)

public:
    static constexpr int32_t kRenameWindowId = 16;
    static constexpr const char* kTitleKey = "booster.title";
    static constexpr const char* kDescriptionKey = "booster.description";
    static constexpr const char* kDetailKey = "booster.detail";
    static constexpr const char* kGroupTextKeys[2] = {"booster.group.first", "booster.group.second"};
    static constexpr const char* kGroupLabelKeys[2] = {"booster.group.label.first", "booster.group.label.second"};
    static constexpr const char* kNoCoinsKey = "booster.upgrade.nocoins";

    BoosterPanelPresenter() = default;
    // Keeps the services and listens to the profile's name changes on the bus.
    void Construct(PlayerProfile* profile, PopupService* popupService, UpgradeCatalogue* catalogue,
                   Zorva::Kits::SignalBus* signalBus, UpgradeProgressSource* progressSource);

    // The key of a kind's text: "<part>.<kind>".
    static std::string KindKey(const char* part, int32_t kind);

    // Takes windows 17 and 18 from the registry (the registry's errors for a missing id, InvalidCastException
    // for another window there), fills the panel and reports that it opened.
    void Initialize();
    // Every slot of the panel (kinds 1 to its slot count), the player's name and the selected page.
    void Refresh();
    // One kind's slot: shown while the kind is unlocked, its lock mark while its progress is not done, then
    // its level and charge towards the next level, or the max text at the top level.
    void RefreshSlot(int32_t kind);
    BoosterInfo* BuildInfo(int32_t kind);
    // Builds the kind's record; when open, listens to window 18 and shows it with the record.
    void ShowBoosterInfo(int32_t kind, bool open);
    // Window 16 with the player's name; nothing when no window 16 is registered.
    void OpenRename();

    void SubscribeInfoWindow();
    void UnsubscribeInfoWindow();
    void OnInfoWindowClosed();
    // Pays the price and raises the kind's level, or shows the message box when the coins do not suffice.
    void OnUpgradeClicked(BoosterInfo* info);
    void OnNameChanged(ProfileEditRequest* request);

    BoosterPanelWindow* listView = nullptr;
    BoosterInfoWindow* cardView = nullptr;
    PopupService* popupService = nullptr;
    PlayerProfile* profileService = nullptr;
    UpgradeProgressSource* progressSource = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    UpgradeCatalogue* catalogue = nullptr;

private:
    Tarvik::Action<BoosterInfo*>* m_UpgradeHandler = nullptr;
    Tarvik::Action<>* m_ClosedHandler = nullptr;
};
} // namespace Game
