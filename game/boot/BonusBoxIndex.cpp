/*
 * Keeps a dictionary of the bonus boxes that are earned and not yet claimed, and leads the player
 * to one on the map. Initialize fills it from the profile and subscribes to box changes;
 * OnBoxChanged then keeps it current and tells the AnyChanged listeners whether anything is left.
 * OpenNearest and FindNearest read the same dictionary, so Initialize must run before them.
 * Dispose ends the subscription.
 */
#include "game/boot/BonusBoxIndex.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/ui/ChapterAsset.h"
#include "game/ui/map/ChapterMapController.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void BonusBoxIndex::Initialize()
{
    // The dictionary doubles as the mark that this has run: a second call returns here and does
    // not subscribe again.
    if (waiting != nullptr)
        return;
    waiting = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    Tarvik::List<BonusBoxStatus*>* statuses = profile->get_BonusBoxStatuses();
    for (int32_t i = 0; i < statuses->Count(); ++i)
        if (BonusBoxStatus* status = (*statuses)[i]; status != nullptr && status->State == BonusBoxStatus::kEarned)
            waiting->Add(status->Id, status->Chapter);
    // Handler() returns the base type, so the cast restores the signal type that it was created
    // with.
    signalBus->Subscribe<BonusBoxChangedSignal>(static_cast<Tarvik::Action<BonusBoxChangedSignal*>*>(Handler()));
}

Tarvik::DelegateBase* BonusBoxIndex::Handler()
{
    // Equal delegates of the same target and method: the unsubscription finds the one subscribed.
    return Tarvik::Action<BonusBoxChangedSignal*>::Create(this, &BonusBoxIndex::OnBoxChanged);
}

// A claimed box leaves the index and an earned one is set, so hearing of the same earned box twice
// keeps one entry. An earned signal with id -1 changes no entry.
void BonusBoxIndex::OnBoxChanged(BonusBoxChangedSignal* signal)
{
    if (signal->State == BonusBoxStatus::kClaimed)
        waiting->Remove(signal->Id);
    else if (signal->State == BonusBoxStatus::kEarned && signal->Id != -1)
        waiting->Set(signal->Id, signal->Chapter);
    // Listeners are called after the update, so the flag is current. They hear every signal, even
    // one that changed nothing.
    if (Tarvik::Action<bool>* handlers = AnyChanged)
        handlers->Invoke(HasAny());
}

void BonusBoxIndex::OpenNearest()
{
    const int32_t key = profile->get_CurrentChapter();
    int32_t box = 0;
    // Before Initialize there is no index: NullReferenceException, as for any missing object.
    if (Tarvik::Ref<Tarvik::Dictionary<int32_t, int32_t>>(waiting)->TryGetValue(key, box))
    {
        Tarvik::Ref<ChapterMapController>(mapController)->FocusChest(box);
        return;
    }
    const int32_t nearest = FindNearest(key);
    if (nearest == kNotFound)
    {
        ZorvaEngine::Debug::Log(Tarvik::String::New("No bonus box is waiting near chapter " + std::to_string(key)));
        return;
    }
    const int32_t value = (*waiting)[nearest];
    auto* data = Tarvik::New<MessageBoxArgs>();
    data->singleButton = false;
    // Chapters are shown counting from 1.
    data->message = Zorva::Kits::LocalizationTable::Text(kNearestBoxKey, Tarvik::Box(nearest + 1));
    ChapterMapController* map = mapController;
    // The lambda holds copies of the map pointer and both numbers, so index changes made while the
    // message is open do not alter where confirming leads.
    data->onConfirm = Tarvik::Action<>::FromLambda(
        [map, nearest, value]
        {
            auto* focus = Tarvik::New<MapFocusRequest>();
            focus->chestId = value;
            Tarvik::Ref<ChapterMapController>(map)->OpenChapterWithFocus(nearest, focus);
        });
    popups->Show(PopupService::kMessagePopup, data);
}

// Searches outward from n, the lower side first, so it wins a tie. With n = 3 and a highest
// chapter of 5 the order is 2, 4, 1, 5, 0; at distance 4 both sides are out of range and kNotFound
// comes back. n itself is not tested, as OpenNearest has already tried it. The 64-bit distance
// keeps the sums from overflowing.
int32_t BonusBoxIndex::FindNearest(int32_t n)
{
    const int32_t highest = profile->get_MaxChapter();
    Tarvik::Ref<Tarvik::Dictionary<int32_t, int32_t>> keys(waiting);
    for (int64_t distance = 1;; ++distance)
    {
        const int64_t lower = n - distance;
        const int64_t higher = n + distance;
        if (lower < 0 && higher > highest)
            return kNotFound;
        if (lower >= 0 && keys->ContainsKey(static_cast<int32_t>(lower)))
            return static_cast<int32_t>(lower);
        if (higher <= highest && keys->ContainsKey(static_cast<int32_t>(higher)))
            return static_cast<int32_t>(higher);
    }
}

// Returns the zero-based index of the chapter whose level range, both ends included, holds the
// level. With ranges 1 to 10 and 11 to 20, level 7 skips index 1 and gives 0. The list must reach
// up to the profile's highest chapter; a level beyond that chapter throws.
int32_t BonusBoxIndex::ChapterOfLevel(Tarvik::List<ChapterAsset*>* chapters, int32_t level)
{
    for (int32_t i = profile->get_MaxChapter(); i >= 0; --i)
    {
        ChapterAsset* chapter = (*chapters)[i];
        if (level < chapter->FirstLevel)
            continue;
        if (chapter->LastLevel >= level)
            return i;
    }
    Tarvik::Throw<Tarvik::ArgumentException>(Tarvik::String::New("No chapter holds level " + std::to_string(level)));
}

void BonusBoxIndex::Dispose()
{
    // Without a dictionary Initialize has not run, so there is no subscription to end.
    if (signalBus != nullptr && waiting != nullptr)
        signalBus->Unsubscribe<BonusBoxChangedSignal>(Handler());
}
} // namespace Game

TARVIK_REGISTER(Game::BonusBoxIndex, Game::kGameImage, "Game", "BonusBoxIndex")
{
    using Game::BonusBoxIndex;
    r.Implements<Tarvik::IDisposable>();
    Zorva::Kits::InjectField(r, "profile", &BonusBoxIndex::profile);
    Zorva::Kits::InjectField(r, "signalBus", &BonusBoxIndex::signalBus);
    Zorva::Kits::InjectField(r, "mapController", &BonusBoxIndex::mapController);
    Zorva::Kits::InjectField(r, "popups", &BonusBoxIndex::popups);
    r.Field("AnyChanged", &BonusBoxIndex::AnyChanged);
    r.Field("waiting", &BonusBoxIndex::waiting);
    r.Method("Initialize", &BonusBoxIndex::Initialize);
    r.Method("HasAny", &BonusBoxIndex::HasAny);
    r.Method("OpenNearest", &BonusBoxIndex::OpenNearest);
    r.Method("FindNearest", &BonusBoxIndex::FindNearest);
    r.Method("ChapterOfLevel", &BonusBoxIndex::ChapterOfLevel);
    r.Method("OnBoxChanged", &BonusBoxIndex::OnBoxChanged);
    r.Method("Dispose", &BonusBoxIndex::Dispose);
    r.Method("add_AnyChanged", &BonusBoxIndex::add_AnyChanged);
    r.Method("remove_AnyChanged", &BonusBoxIndex::remove_AnyChanged);
}
