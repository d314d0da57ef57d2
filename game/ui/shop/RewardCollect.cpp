/*
 * Plays the collecting of rewards that have already been granted: icons fly from slots to
 * counters, which then move up to the new balance. OnBeforeShow gives each reward a slot by its
 * position in the list, finds the counter for its kind and records the pair in targets.
 * PlayTimeline then queues RevealClaimed, FlyIcons and Hide, and the first two walk over targets.
 * Counters start at the balance without the reward and remember the total, which Complete writes
 * when the icon lands.
 */
#include "game/ui/shop/RewardCollect.h"

#include "game/boot/EnergyMeter.h"
#include "game/boot/NumberText.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/Rewards.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/UiObjects.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Image.h"
#include "packages/ui/Layout/LayoutRebuilder.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

#include <cstdio>

namespace Game
{
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector3;

namespace
{
using UiObjects::SetActive;
// Compared with ProfileReward::Type(). kUnitCards also decides between the two rows: AnyOfKind
// counts every other value as a resource. A value outside these four still gets a slot, but no
// counter and so no flight.
constexpr int32_t kCoins = 0;
constexpr int32_t kEnergy = 1;
constexpr int32_t kUnlimited = 2;
constexpr int32_t kUnitCards = 3;

// The format has to take exactly one string. A line longer than 255 bytes is cut by snprintf,
// which still ends it with a null.
void Warn(const char* format, const std::string& what)
{
    char line[256];
    std::snprintf(line, sizeof line, format, what.c_str());
    ZorvaEngine::Debug::LogWarning(Tarvik::String::New(line));
}
} // namespace

ZorvaEngine::Transform* RewardSlotView::get_IconTransform()
{
    return Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->get_transform();
}

// The zero vector marks a home that has not been taken yet, and a nonzero home is kept from then
// on. The first call has to come before FlyIcons moves the icon, since home is read from where the
// icon stands.
void RewardSlotView::Start()
{
    if (home == Vector3(0, 0, 0))
        home = get_IconTransform()->get_localPosition();
}

void RewardSlotView::SetUp(ZorvaEngine::Sprite* sprite, Tarvik::String* value, bool active)
{
    // A slot inside a window that has not been shown yet has not started: its icon is still home.
    Start();
    ZorvaEngine::Transform* iconTransform = get_IconTransform();
    // Undoes an earlier flight, which left the icon at the counter with scale zero.
    iconTransform->set_localScale(Vector3(1, 1, 1));
    iconTransform->set_localPosition(home);
    icon->set_sprite(sprite);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_text(value);
    SetClaimed(false);
    Tarvik::Ref<ZorvaEngine::GameObject>(get_gameObject())->SetActive(active);
}

void RewardSlotView::SetClaimed(bool claimed)
{
    SetActive(unclaimedObject, !claimed);
    SetActive(claimedObject, claimed);
    SetActive(Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->get_gameObject(), !claimed);
}

// With a total of 1500 and 200 added, the label starts at the compact form of 1300, and Complete
// later writes 1500 from target. Zero added shows the plain balance. Hiding the text shows
// extraObject in its place, where the counter has one.
void RewardCounterView::ShowPending(int32_t added, int32_t total, bool hideText)
{
    target = total;
    Tarvik::Ref<Zorva::Text::RGX_TextBase> label(text);
    label->set_text(NumberText::Compact(total - added));
    SetActive(doneObject, false);
    SetActive(label->get_gameObject(), !hideText);
    if (ZorvaEngine::Object::op_Implicit(extraObject))
        extraObject->SetActive(hideText);
}

void RewardCounterView::SetIcon(ZorvaEngine::Sprite* sprite)
{
    Tarvik::Ref<ZorvaEngine::UI::Image>(icon)->set_sprite(sprite);
}

// Runs once for each icon that lands, so a counter fed by two slots gets here twice; it writes the
// same target again and repeats the sound.
void RewardCounterView::Complete()
{
    SetActive(doneObject, true);
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_text(NumberText::Compact(target));
    GameAudioManager::PlaySound(Tarvik::String::New(kCompleteSound), 0, 1.0f);
}

void SwitchingRewardCounterView::Begin(int32_t added, int32_t total, bool hideText)
{
    SetActive(idleObject, false);
    SetActive(activeObject, true);
    RewardCounterView::ShowPending(added, total, hideText);
}

void SwitchingRewardCounterView::Reset()
{
    SetActive(idleObject, true);
    SetActive(activeObject, false);
}

// Chosen anew on each call from the meter's flag, so the answer can change during a show; targets
// keeps the counter picked when the slot was filled.
RewardCounterView* RewardCollectWindow::EnergyCounter()
{
    return Tarvik::Ref<EnergyMeter>(energy)->unlimited ? unlimitedEnergyCounter : energyCounter;
}

// True asks for unit cards, false for anything else. One coin reward and one card reward make both
// calls true; coins alone make only the false call true; an empty list makes both false.
bool RewardCollectWindow::AnyOfKind(bool items)
{
    for (int32_t i = 0; i < rewards->Count(); ++i)
        if ((Tarvik::Ref<ProfileReward>((*rewards)[i])->Type() == kUnitCards) == items)
            return true;
    return false;
}

// Needs rewards to be set. The coin and energy counters get zero added, so one without a reward in
// this show displays the current balance. The item row stays hidden until RevealClaimed.
void RewardCollectWindow::ResetCounters()
{
    SetActive(resourceRow, AnyOfKind(false));
    SetActive(itemRow, false);
    Tarvik::Ref<RewardCounterView>(coinCounter)
        ->ShowPending(0, Tarvik::Ref<PlayerProfile>(profile)->get_Coins(), false);
    Tarvik::Ref<RewardCounterView> energyView(EnergyCounter());
    energyView->ShowPending(0, energy->get_Current(), false);
    SetActive(energyView->get_gameObject(), true);
}

void RewardCollectWindow::OnBeforeShow(Tarvik::Object* args)
{
    Tarvik::Ref<Tarvik::List<ProfileReward*>> list(Tarvik::Cast<Tarvik::List<ProfileReward*>>(args));
    rewards = list;
    ResetCounters();
    // A fresh map, so that pairs of an earlier show do not fly again.
    targets = Tarvik::New<Tarvik::Dictionary<RewardSlotView*, RewardCounterView*>>();
    Tarvik::Ref<Tarvik::List<RewardSlotView*>> slotList(slots);
    for (int32_t i = 0; i < slotList->Count(); ++i)
        SetActive(Tarvik::Ref<RewardSlotView>((*slotList)[i])->get_gameObject(), false);
    Tarvik::Ref<Tarvik::List<SwitchingRewardCounterView*>> counters(itemCounters);
    for (int32_t i = 0; i < counters->Count(); ++i)
        Tarvik::Ref<SwitchingRewardCounterView>((*counters)[i])->Reset();
    Tarvik::Ref<EnergyMeter> meter(energy);
    Tarvik::Ref<PlayerProfile> player(profile);
    for (int32_t i = 0; i < list->Count(); ++i)
    {
        Tarvik::Ref<ProfileReward> reward((*list)[i]);
        // With three slots and five rewards, indexes 3 and 4 are each reported, because the loop
        // continues instead of ending at the first.
        if (i >= slotList->Count())
        {
            // The rewards are granted already: what does not fit is only not shown.
            Warn("Reward window: no slot for the reward %s", reward->Text()->ToUtf8());
            continue;
        }
        Tarvik::Ref<RewardSlotView> slot((*slotList)[i]);
        slot->SetUp(reward->Icon(), reward->Text(), true);
        switch (reward->Type())
        {
        case kCoins:
            targets->Set(slot, coinCounter);
            coinCounter->ShowPending(reward->Amount, player->get_Coins(), false);
            break;
        case kEnergy:
        case kUnlimited:
        {
            RewardCounterView* counter = EnergyCounter();
            targets->Set(slot, counter);
            // The unlimited kind adds zero, so its Amount is not taken off the energy shown. While
            // the meter is unlimited the number is hidden altogether.
            Tarvik::Ref<RewardCounterView>(counter)->ShowPending(reward->Type() == kEnergy ? reward->Amount : 0,
                                                                 meter->get_Current(), meter->unlimited);
            break;
        }
        case kUnitCards:
        {
            // The cast is unchecked: a reward that reports this type has to be a
            // UnitUpgradeReward.
            const int32_t unitId = static_cast<UnitUpgradeReward*>(reward.Get())->UnitId;
            SwitchingRewardCounterView* counter = nullptr;
            for (int32_t k = 0; k < counters->Count() && counter == nullptr; ++k)
                if ((*counters)[k]->get_ItemId() == unitId)
                    counter = (*counters)[k];
            if (counter == nullptr)
            {
                Warn("Reward window: no counter for the unit cards %s", std::to_string(unitId));
                // Leaves the switch, not the loop. The slot stays visible but out of targets, so
                // it is neither marked as claimed nor flown.
                break;
            }
            targets->Set(slot, counter);
            const int32_t cards =
                static_cast<int32_t>(Tarvik::Ref<UnitUpgradeProgress>(player->get_UnitUpgrades())->GetCards(unitId));
            counter->ShowPending(reward->Amount, cards, false);
            counter->SetIcon(reward->Icon());
            break;
        }
        default:
            Warn(kUnknownKindWarning, reward->Text()->ToUtf8());
            break;
        }
    }
    PlayTimeline();
}

// FlyIcons only starts the flights and returns, so the flight interval after it holds the sequence
// while they run; without it the window would hide that much sooner. RevealClaimed comes first
// because FlyIcons needs the rows in their final layout.
void RewardCollectWindow::PlayTimeline()
{
    Zorva::Kits::Sequence* sequence = TweenKit::NewSequence();
    sequence->AppendInterval(kIdleSeconds);
    sequence->AppendCallback(Tarvik::Action<>::Create(this, &RewardCollectWindow::RevealClaimed));
    sequence->AppendCallback(Tarvik::Action<>::Create(this, &RewardCollectWindow::FlyIcons));
    sequence->AppendInterval(kFlightSeconds);
    sequence->AppendInterval(kLandedSeconds);
    sequence->OnComplete(Tarvik::Action<>::Create(static_cast<WindowBase*>(this), &WindowBase::Hide));
    timeline = sequence;
}

void RewardCollectWindow::RevealClaimed()
{
    SetActive(itemRow, AnyOfKind(true));
    // Showing the row can move the counters. Rebuilding at once gives FlyIcons, the next callback,
    // the new positions instead of the old ones.
    ZorvaEngine::UI::LayoutRebuilder::ForceRebuildLayoutImmediate(
        Tarvik::As<ZorvaEngine::RectTransform>(itemRow->get_transform()));
    for (auto& entry : *targets)
        Tarvik::Ref<RewardSlotView>(entry.key)->SetClaimed(true);
}

void RewardCollectWindow::FlyIcons()
{
    for (auto& entry : *targets)
    {
        ZorvaEngine::Transform* iconTransform = Tarvik::Ref<RewardSlotView>(entry.key)->get_IconTransform();
        Tarvik::Ref<RewardCounterView> counter(entry.value);
        // Read once at take-off; a counter that moves afterwards is not followed.
        const Vector3 landing = Tarvik::Ref<ZorvaEngine::Transform>(counter->get_FlyTarget())->get_position();
        Zorva::Kits::Sequence* flight = TweenKit::NewSequence();
        flight->Append(TweenKit::Move(iconTransform, landing, kFlightSeconds, false)->SetEase(kOutCubic));
        // Join runs the scaling alongside the move with the same duration, so the icon has shrunk
        // to nothing as it arrives; the callback after both then completes the counter.
        flight->Join(TweenKit::Scale(iconTransform, Vector3(0, 0, 0), kFlightSeconds));
        flight->AppendCallback(Tarvik::Action<>::Create(counter.Get(), &RewardCounterView::Complete));
    }
}

void RewardCollectWindow::HideEnergyCounter()
{
    // energy is tested first because EnergyCounter reads it. ResetCounters switches the chosen
    // counter on again at the next show.
    if (energy != nullptr && ZorvaEngine::Object::op_Implicit(EnergyCounter()))
        EnergyCounter()->get_gameObject()->SetActive(false);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(RewardSlotView, kGameImage, "Game", "RewardSlotView")
{
    r.Constructor<>();
    r.Field("icon", &RewardSlotView::icon);
    r.Field("unclaimedObject", &RewardSlotView::unclaimedObject);
    r.Field("claimedObject", &RewardSlotView::claimedObject);
    r.Field("text", &RewardSlotView::text);
    r.Field("home", &RewardSlotView::home);
    r.Method("Start", &RewardSlotView::Start);
    r.Method("get_IconTransform", &RewardSlotView::get_IconTransform);
    r.Method("SetUp", &RewardSlotView::SetUp);
    r.Method("SetClaimed", &RewardSlotView::SetClaimed);
}

TARVIK_REGISTER(RewardCounterView, kGameImage, "Game", "RewardCounterView")
{
    r.Constructor<>();
    r.Field("doneObject", &RewardCounterView::doneObject);
    r.Field("text", &RewardCounterView::text);
    r.Field("itemId", &RewardCounterView::itemId);
    r.Field("flyTarget", &RewardCounterView::flyTarget);
    r.Field("extraObject", &RewardCounterView::extraObject);
    r.Field("icon", &RewardCounterView::icon);
    r.Field("target", &RewardCounterView::target);
    r.Method("get_FlyTarget", &RewardCounterView::get_FlyTarget);
    r.Method("get_ItemId", &RewardCounterView::get_ItemId);
    r.Method("ShowPending", &RewardCounterView::ShowPending);
    r.Method("SetIcon", &RewardCounterView::SetIcon);
    r.Method("Complete", &RewardCounterView::Complete);
}

TARVIK_REGISTER(SwitchingRewardCounterView, kGameImage, "Game", "SwitchingRewardCounterView")
{
    r.Constructor<>();
    r.Field("idleObject", &SwitchingRewardCounterView::idleObject);
    r.Field("activeObject", &SwitchingRewardCounterView::activeObject);
    r.Method("Begin", &SwitchingRewardCounterView::Begin);
    r.Method("Reset", &SwitchingRewardCounterView::Reset);
}

TARVIK_REGISTER(RewardCollectWindow, kGameImage, "Game", "RewardCollectWindow")
{
    r.Constructor<>();
    // These two are registered for injection rather than as plain fields, and OnBeforeShow needs
    // both set.
    Zorva::Kits::InjectField(r, "profile", &RewardCollectWindow::profile);
    Zorva::Kits::InjectField(r, "energy", &RewardCollectWindow::energy);
    r.Field("resourceRow", &RewardCollectWindow::resourceRow);
    r.Field("itemRow", &RewardCollectWindow::itemRow);
    r.Field("coinCounter", &RewardCollectWindow::coinCounter);
    r.Field("unlimitedEnergyCounter", &RewardCollectWindow::unlimitedEnergyCounter);
    r.Field("energyCounter", &RewardCollectWindow::energyCounter);
    r.Field("itemCounters", &RewardCollectWindow::itemCounters);
    r.Field("slots", &RewardCollectWindow::slots);
    r.Method("get_Id", &RewardCollectWindow::get_Id);
    r.Method("RevealClaimed", &RewardCollectWindow::RevealClaimed);
    r.Method("FlyIcons", &RewardCollectWindow::FlyIcons);
}
