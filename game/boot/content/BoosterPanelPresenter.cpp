/*
 * Runs the booster panel from first fill to paid upgrade. The presenter has to receive its
 * services through Construct before Initialize fetches the two windows and fills the slots,
 * because the later steps work on those stored pointers. Opening a kind's details builds a record
 * from the profile and the shared tables, and the upgrade handler later takes price and kind from
 * such a record. A paid upgrade changes the profile first, then redraws that one slot, fires a
 * signal and reports. The helper classes supply colours, report names, pages and lock progress,
 * and the closing blocks register the types by name.
 */
#include "game/boot/content/BoosterPanelPresenter.h"

#include "game/board/config/Economy.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/UnitColors.h"
#include "game/ui/battle/BoosterInfoWindow.h"
#include "game/ui/battle/BoosterPanelWindow.h"
#include "game/ui/battle/ValueTable.h"
#include "game/ui/menu/ProfileEditorWindows.h"
#include "game/ui/windows/IWindow.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace Game
{
ZorvaEngine::Color32 BoosterKind::GetColour(int32_t kind)
{
    // ColorOf is asked only inside the colour range, so kind 0, which GetReportName accepts, comes
    // out white here.
    if (kind >= UnitUpgradeProgress::kFirstColour && kind <= UnitUpgradeProgress::kLastColour)
        return UnitColors::ColorOf(kind);
    return ZorvaEngine::Color32(255, 255, 255, 255);
}

Tarvik::String* BoosterKind::GetReportName(int32_t kind)
{
    if (kind < kFirst || kind > kLast)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(
            Tarvik::String::New(("No booster kind " + std::to_string(kind)).c_str()));
    return Tarvik::String::New("booster_" + std::to_string(kind));
}

BoosterPage* UpgradeCatalogue::Find(int32_t id)
{
    // Null elements are stepped over, and the scan follows list order, so the order of the list
    // decides between two pages that share an id.
    for (BoosterPage* page : *Tarvik::Ref<Tarvik::List<BoosterPage*>>(records))
        if (page != nullptr && page->Id == id)
            return page;
    return nullptr;
}

float UpgradeProgressSource::GetProgress(int32_t kind, int32_t colour)
{
    // This kind selects the sort of progress and is not a booster kind. The booster kind arrives
    // as colour, which is how RefreshSlot passes it.
    if (kind != kColourProgress)
        Tarvik::Throw<Tarvik::ArgumentException>(("No progress of kind " + std::to_string(kind)).c_str(), "kind");
    UpgradeProgressEntry* entry = nullptr;
    // A missing, null or complete entry gives exactly 1, which RefreshSlot reads as "no lock
    // mark". A colour the table never mentions is therefore shown without the mark.
    if (!Tarvik::Ref<Tarvik::Dictionary<int32_t, UpgradeProgressEntry*>>(entries)->TryGetValue(colour, entry) ||
        entry == nullptr || entry->Complete)
        return 1.0f;
    return entry->Fraction;
}

void UpgradeProgressSource::Construct()
{
    // As is used rather than Cast, so a resource that is not a ValueTable reaches Fill as null.
    // Fill then leaves the entries empty and GetProgress answers 1 for every colour.
    Fill(Tarvik::As<ValueTable>(ZorvaEngine::Resources::Load(Tarvik::String::New(ValueTable::kResourcePath),
                                                             Tarvik::TypeOf<ValueTable>())));
}

void UpgradeProgressSource::Fill(ValueTable* table)
{
    if (table == nullptr || table->Factors == nullptr)
        return;
    // Completeness is an exact comparison with 1: a value of 0.5 is stored as fraction 0.5 and not
    // complete, so GetProgress returns 0.5 and the slot keeps its lock mark.
    for (ValueTableEntry* entry : *table->Factors)
        if (entry != nullptr)
            entries->Set(entry->Key, Tarvik::New<UpgradeProgressEntry>(entry->Value, entry->Value == 1.0f));
}

namespace
{
// The root of both table helpers below. RefreshSlot and BuildInfo keep the resulting pointers in
// local variables only; storing one in a member could leave it pointing at replaced data.
GlobalEconomy* SharedData()
{
    return Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5()).operator->();
}

UnitUpgradeTable* UpgradeTable()
{
    return Tarvik::Ref<UnitUpgradeTable>(SharedData()->UnitUpgrades).operator->();
}

UnitStatsTable* StatsTable()
{
    return Tarvik::Ref<UnitStatsTable>(SharedData()->FightingData).operator->();
}
} // namespace

void BoosterPanelPresenter::Construct(PlayerProfile* profile, PopupService* popups, UpgradeCatalogue* records,
                                      Zorva::Kits::SignalBus* bus, UpgradeProgressSource* progress)
{
    profileService = profile;
    popupService = popups;
    catalogue = records;
    signalBus = bus;
    progressSource = progress;
    // The name listener is attached here, before the windows are known, which is why OnNameChanged
    // has to test listView.
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Subscribe<ProfileEditRequest>(
        Tarvik::Action<ProfileEditRequest*>::Create(this, &BoosterPanelPresenter::OnNameChanged));
}

// KindKey("booster.title", 3) gives "booster.title.3", so a new kind needs a localization entry
// under each of the three parts BuildInfo uses.
std::string BoosterPanelPresenter::KindKey(const char* part, int32_t kind)
{
    return std::string(part) + "." + std::to_string(kind);
}

void BoosterPanelPresenter::Initialize()
{
    Tarvik::Ref<PopupService> registry(popupService);
    // Both windows must be fetched before Refresh, which works on listView at once; cardView is
    // needed later by the subscription methods and ShowBoosterInfo.
    listView = Tarvik::Cast<BoosterPanelWindow>(registry->GetObject(WindowIds::kBoosterPanelWindow));
    cardView = Tarvik::Cast<BoosterInfoWindow>(registry->GetObject(WindowIds::kBoosterInfoWindow));
    Refresh();
    ClientState::get_Instance()->ReportUpgradeScreenOpened();
}

void BoosterPanelPresenter::Refresh()
{
    Tarvik::Ref<BoosterPanelWindow> panel(listView);
    const int32_t count = panel->get_SlotCount();
    // Slots are numbered from 1 and the last one is included, so the slot number serves directly
    // as the kind: a count of 6 visits kinds 1 to 6.
    for (int32_t kind = 1; kind <= count; ++kind)
        RefreshSlot(kind);
    Tarvik::Ref<PlayerProfile> profile(profileService);
    // A profile without a name gives an empty string, so SetName does not receive null from here.
    panel->SetName(profile->get_PlayerName() != nullptr ? profile->get_PlayerName() : Tarvik::String::Empty());
    // Find returns null when no page has the selected id, and that null is passed on to ShowPage.
    panel->ShowPage(Tarvik::Ref<UpgradeCatalogue>(catalogue)->Find(profile->GetUnitSelectionValue()));
}

void BoosterPanelPresenter::RefreshSlot(int32_t kind)
{
    Tarvik::Ref<BoosterPanelWindow> panel(listView);
    UnitUpgradeProgress* upgrades = Tarvik::Ref<PlayerProfile>(profileService)->get_UnitUpgrades();
    const int32_t level = Tarvik::Ref<UnitUpgradeProgress>(upgrades)->GetLevel(kind);
    const float cards = upgrades->GetCards(kind);
    panel->SetSlotVisible(kind, UnitColors::IsUnlocked(kind));
    // The test is against exactly 1, matching the value GetProgress returns for finished or
    // unlisted colours; any other fraction puts the mark on.
    panel->SetSlotLocked(
        kind,
        Tarvik::Ref<UpgradeProgressSource>(progressSource)->GetProgress(UpgradeProgressSource::kColourProgress, kind) !=
            1.0f);
    UnitUpgradeTable* table = UpgradeTable();
    // With a LevelCount of 10, level 9 still shows a charge and level 10 takes the other branch.
    // The charge is not clamped: 5 cards of 20 give 0.25, and 30 of 20 give 1.5.
    if (level < table->LevelCount())
        panel->SetSlotCharge(kind, level, cards / float(table->GetRequirement(kind, level).Cards));
    else
        panel->ShowSlotInfinite(kind, level);
}

BoosterInfo* BoosterPanelPresenter::BuildInfo(int32_t kind)
{
    UnitUpgradeProgress* upgrades = Tarvik::Ref<PlayerProfile>(profileService)->get_UnitUpgrades();
    const int32_t level = Tarvik::Ref<UnitUpgradeProgress>(upgrades)->GetLevel(kind);
    const float cards = upgrades->GetCards(kind);
    UnitUpgradeTable* table = UpgradeTable();
    // The requirement is looked up with the current level and describes the step to the next one,
    // the same lookup RefreshSlot uses for the charge.
    const UpgradeRequirement need = table->GetRequirement(kind, level);
    const int32_t top = table->LevelCount();
    const bool secondGroup = UnitColors::IsSecondGroup(kind);
    const bool maxed = level == top;
    UnitStatsTable* stats = StatsTable();
    const int32_t damage = stats->GetFriendlyDamage(kind, level);

    auto* info = Tarvik::New<BoosterInfo>();
    info->cardsOwned = cards;
    // The cast drops any fraction of a card, so 7.5 owned of 10 leaves 3. With more cards than
    // needed the result is negative: 12 owned of 10 gives -2.
    info->remaining = maxed ? 0 : need.Cards - int32_t(cards);
    info->bonus = damage;
    // The condition also keeps the lookup of level + 1 from running at the top level. With damage
    // 40 now and 46 at the next level, the value is 6.
    info->value = maxed ? 0 : stats->GetFriendlyDamage(kind, level + 1) - damage;
    info->level = level;
    info->title = Zorva::Kits::LocalizationTable::Text(KindKey(kTitleKey, kind).c_str());
    info->second = Zorva::Kits::LocalizationTable::Text(KindKey(kDescriptionKey, kind).c_str());
    info->kindLabel = Zorva::Kits::LocalizationTable::Text(KindKey(kDetailKey, kind).c_str());
    // The group flag picks the index into the two-element key arrays, here and for the label
    // below, so both texts and iconFlag agree.
    info->third = Zorva::Kits::LocalizationTable::Text(kGroupTextKeys[secondGroup ? 1 : 0]);
    info->maxed = maxed;
    info->kind = kind;
    // OnUpgradeClicked charges the price carried by the record it receives and does not look the
    // requirement up again.
    info->price = maxed ? 0 : need.Coins;
    info->fourth = Zorva::Kits::LocalizationTable::Text(kGroupLabelKeys[secondGroup ? 1 : 0]);
    info->iconFlag = secondGroup;
    info->progress = cards / float(need.Cards);
    return info;
}

void BoosterPanelPresenter::ShowBoosterInfo(int32_t kind, bool open)
{
    BoosterInfo* info = BuildInfo(kind);
    if (!open)
        return;
    // The handlers are attached before the window is shown, so a click cannot arrive while nobody
    // listens.
    SubscribeInfoWindow();
    Tarvik::Ref<BoosterInfoWindow>(cardView)->Show(info);
}

void BoosterPanelPresenter::OpenRename()
{
    // Nothing is returned from the window here; a changed name reaches the presenter separately,
    // as a ProfileEditRequest on the signal bus.
    Tarvik::Ref<PopupService>(popupService)
        ->Show(kRenameWindowId, Tarvik::Ref<PlayerProfile>(profileService)->get_PlayerName());
}

// Each opening listens once: a second opening while the window is up must not pay a second time.
void BoosterPanelPresenter::SubscribeInfoWindow()
{
    // Both delegates are created together on first use and then kept, so testing one covers both
    // and removal is given the same objects that were added.
    if (m_UpgradeHandler == nullptr)
    {
        m_UpgradeHandler = Tarvik::Action<BoosterInfo*>::Create(this, &BoosterPanelPresenter::OnUpgradeClicked);
        m_ClosedHandler = Tarvik::Action<>::Create(this, &BoosterPanelPresenter::OnInfoWindowClosed);
    }
    // Removing first leaves one subscription however often this runs, since a repeated opening
    // replaces the earlier pair.
    UnsubscribeInfoWindow();
    Tarvik::Ref<BoosterInfoWindow> window(cardView);
    window->add_UpgradeClicked(m_UpgradeHandler);
    window->add_Closed(m_ClosedHandler);
}

void BoosterPanelPresenter::UnsubscribeInfoWindow()
{
    // Before the first subscription there are no delegates to remove, so the call does nothing.
    if (m_UpgradeHandler == nullptr)
        return;
    Tarvik::Ref<BoosterInfoWindow> window(cardView);
    window->remove_UpgradeClicked(m_UpgradeHandler);
    window->remove_Closed(m_ClosedHandler);
}

void BoosterPanelPresenter::OnInfoWindowClosed()
{
    // Covers closing without an upgrade; after an upgrade click the handlers are already gone.
    UnsubscribeInfoWindow();
}

void BoosterPanelPresenter::OnUpgradeClicked(BoosterInfo* record)
{
    Tarvik::Ref<BoosterInfo> info(record);
    // Detaching comes before the coin check, so both outcomes leave the window without handlers
    // until ShowBoosterInfo subscribes again. A second click in between cannot charge twice.
    UnsubscribeInfoWindow();
    Tarvik::Ref<PlayerProfile> profile(profileService);
    // An exact balance is enough: 100 coins pay a price of 100 and leave 0.
    if (profile->get_Coins() < info->price)
    {
        auto* notice = Tarvik::New<MessageBoxArgs>();
        notice->message = Zorva::Kits::LocalizationTable::Text(kNoCoinsKey);
        Tarvik::Ref<PopupService>(popupService)->Show(PopupService::kMessagePopup, notice);
        return;
    }
    // Payment is a negative addition. It and the level change must precede RefreshSlot, which
    // reads the level and cards back from the profile and would otherwise draw the old state.
    profile->AddCoins(-info->price);
    profile->UpgradeUnit(info->kind);
    RefreshSlot(info->kind);
    Tarvik::Ref<BoosterPanelWindow>(listView)->PointAt(info->kind);
    // Fired after the profile has changed, so a listener that reads it finds the upgrade already
    // applied.
    Tarvik::Ref<Zorva::Kits::SignalBus>(signalBus)->Fire(Tarvik::New<BoosterUpgradedSignal>(info->kind));
    // The reported coins are the balance after payment: 1000 coins and a price of 300 report 700.
    ClientState::get_Instance()->ReportUnitSelected(BoosterKind::GetReportName(info->kind), profile->get_Coins());
}

// A name confirmed before the panel was first opened has no panel to show it in yet; the next opening
// reads it from the profile.
void BoosterPanelPresenter::OnNameChanged(ProfileEditRequest* request)
{
    if (listView == nullptr)
        return;
    // The name is taken from the request, so the panel does not depend on whether the profile has
    // stored it yet.
    Tarvik::Ref<BoosterPanelWindow>(listView)->SetName(Tarvik::Ref<ProfileEditRequest>(request)->get_Name());
}
} // namespace Game

// No constructor is registered, as both methods are static and no instance is needed.
TARVIK_REGISTER(Game::BoosterKind, Game::kGameImage, "Game", "BoosterKind")
{
    using Game::BoosterKind;
    r.Method("GetColour", &BoosterKind::GetColour);
    r.Method("GetReportName", &BoosterKind::GetReportName);
}

// The compiler does not check these strings against the members beside them, so renaming a member
// leaves its registered name unchanged.
TARVIK_REGISTER(Game::BoosterInfo, Game::kGameImage, "Game", "BoosterInfo")
{
    using Game::BoosterInfo;
    r.Constructor<>();
    r.Field("cardsOwned", &BoosterInfo::cardsOwned);
    r.Field("remaining", &BoosterInfo::remaining);
    r.Field("bonus", &BoosterInfo::bonus);
    r.Field("value", &BoosterInfo::value);
    r.Field("level", &BoosterInfo::level);
    r.Field("title", &BoosterInfo::title);
    r.Field("second", &BoosterInfo::second);
    r.Field("kindLabel", &BoosterInfo::kindLabel);
    r.Field("third", &BoosterInfo::third);
    r.Field("maxed", &BoosterInfo::maxed);
    r.Field("kind", &BoosterInfo::kind);
    r.Field("price", &BoosterInfo::price);
    r.Field("fourth", &BoosterInfo::fourth);
    r.Field("iconFlag", &BoosterInfo::iconFlag);
    r.Field("progress", &BoosterInfo::progress);
}

TARVIK_REGISTER(Game::BoosterPage, Game::kGameImage, "Game", "BoosterPage")
{
    using Game::BoosterPage;
    r.Constructor<>();
    // The argument order is id, then index; both are int32_t, so swapping them would still
    // compile.
    r.Constructor<int32_t, int32_t>();
    r.Field("Id", &BoosterPage::Id);
    r.Field("Index", &BoosterPage::Index);
}

TARVIK_REGISTER(Game::UpgradeCatalogue, Game::kGameImage, "Game", "UpgradeCatalogue")
{
    using Game::UpgradeCatalogue;
    r.Constructor<>();
    r.Field("records", &UpgradeCatalogue::records);
    r.Method("Find", &UpgradeCatalogue::Find);
}

TARVIK_REGISTER(Game::UpgradeProgressEntry, Game::kGameImage, "Game", "UpgradeProgressEntry")
{
    using Game::UpgradeProgressEntry;
    r.Constructor<>();
    r.Constructor<float, bool>();
    r.Field("Fraction", &UpgradeProgressEntry::Fraction);
    r.Field("Complete", &UpgradeProgressEntry::Complete);
}

TARVIK_REGISTER(Game::UpgradeProgressSource, Game::kGameImage, "Game", "UpgradeProgressSource")
{
    using Game::UpgradeProgressSource;
    r.Constructor<>();
    r.Field("entries", &UpgradeProgressSource::entries);
    r.Method("GetProgress", &UpgradeProgressSource::GetProgress);
    // The attribute marks Construct for injection; until it runs, entries is an empty dictionary
    // and no colour counts as unfinished.
    r.Method("Construct", &UpgradeProgressSource::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("Fill", &UpgradeProgressSource::Fill);
}

TARVIK_REGISTER(Game::BoosterUpgradedSignal, Game::kGameImage, "Game", "BoosterUpgradedSignal")
{
    using Game::BoosterUpgradedSignal;
    r.Constructor<>();
    r.Constructor<int32_t>();
    r.Field("Kind", &BoosterUpgradedSignal::Kind);
    r.Method("get_Kind", &BoosterUpgradedSignal::get_Kind);
}

TARVIK_REGISTER(Game::BoosterPanelPresenter, Game::kGameImage, "Game", "BoosterPanelPresenter")
{
    using Game::BoosterPanelPresenter;
    r.Constructor<>();
    // Injection supplies the five services here, since the registered constructor takes no
    // arguments and leaves the pointers null.
    r.Method("Construct", &BoosterPanelPresenter::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("listView", &BoosterPanelPresenter::listView);
    r.Field("cardView", &BoosterPanelPresenter::cardView);
    r.Field("popupService", &BoosterPanelPresenter::popupService);
    r.Field("profileService", &BoosterPanelPresenter::profileService);
    r.Field("progressSource", &BoosterPanelPresenter::progressSource);
    r.Field("signalBus", &BoosterPanelPresenter::signalBus);
    r.Field("catalogue", &BoosterPanelPresenter::catalogue);
    r.Method("Initialize", &BoosterPanelPresenter::Initialize);
    r.Method("Refresh", &BoosterPanelPresenter::Refresh);
    r.Method("RefreshSlot", &BoosterPanelPresenter::RefreshSlot);
    r.Method("BuildInfo", &BoosterPanelPresenter::BuildInfo);
    r.Method("ShowBoosterInfo", &BoosterPanelPresenter::ShowBoosterInfo);
    r.Method("OpenRename", &BoosterPanelPresenter::OpenRename);
    r.Method("SubscribeInfoWindow", &BoosterPanelPresenter::SubscribeInfoWindow);
    r.Method("UnsubscribeInfoWindow", &BoosterPanelPresenter::UnsubscribeInfoWindow);
    r.Method("OnInfoWindowClosed", &BoosterPanelPresenter::OnInfoWindowClosed);
    r.Method("OnUpgradeClicked", &BoosterPanelPresenter::OnUpgradeClicked);
    r.Method("OnNameChanged", &BoosterPanelPresenter::OnNameChanged);
}
