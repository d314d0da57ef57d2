/*
 * Keeps a points total between two thresholds and moves the pair up as the total grows. Construct
 * subscribes to the points source and Init loads the stored numbers; Init has to run before the
 * first report, since a report saves its numbers over the stored ones. A report passes from
 * AddPointsShown through AddPoints and SetCurrent to Save, and leaves flags for a gain to show and
 * a level reached. Present shows a waiting gain first; a call with none waiting turns to the
 * reward.
 */
#include "game/meta/services/ProgressTracker.h"

#include "game/board/config/Economy.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/PointsSource.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/PopupController.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/ProgressBarView.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"

#include "Tarvik/Registration.h"

#include <algorithm>

namespace Game
{
void ProgressTracker::Construct(PointsSource* source, PlayerProfile* playerProfile, PopupController* popupController,
                                PopupService* screenObjects)
{
    pointsSource = source;
    profile = playerProfile;
    popups = popupController;
    objectMap = screenObjects;
    thresholds = Tarvik::New<Tarvik::List<ProgressLevel*>>();
    Tarvik::Ref<PointsSource>(pointsSource)
        ->add_PointsEarned(Tarvik::Action<int32_t>::Create(this, &ProgressTracker::AddPointsShown));
}

int64_t ProgressTracker::ThresholdAt(int32_t index)
{
    return Tarvik::Ref<ProgressLevel>((*thresholds)[index])->Threshold;
}

// Stops at the first threshold above the value, so the list must ascend. An equal threshold
// counts: with 100, 250 and 500, a value of 250 gives 2 and 249 gives 1.
int32_t ProgressTracker::CountThresholdsAtMost(Tarvik::List<ProgressLevel*>* list, int64_t value)
{
    int32_t count = 0;
    for (int32_t i = 0; i < Tarvik::Ref<Tarvik::List<ProgressLevel*>>(list)->Count(); ++i)
    {
        if (Tarvik::Ref<ProgressLevel>((*list)[i])->Threshold > value)
            break;
        ++count;
    }
    return count;
}

void ProgressTracker::Init()
{
    snapshot = Tarvik::Ref<PlayerProfile>(profile)->get_RewardCycleData();
    // The field points to the economy's own table, not to a copy, so nothing here may change it.
    thresholds = Tarvik::Ref<Tarvik::List<ProgressLevel*>>(
                     Tarvik::Ref<GlobalEconomy>(ContentCache::LoadSharedKind5())->ProgressTable)
                     .
                     operator->();
    LoadProgress();
    BindView();
}

void ProgressTracker::LoadProgress()
{
    if (snapshot == nullptr)
    {
        snapshot = Tarvik::New<ProgressSnapshot>();
        snapshot->Next = ThresholdAt(0);
        profile->SetRewardCycleData(snapshot);
    }
    // Counting from the stored next threshold, not from the total, gives the index of the one
    // after it: with 100, 250 and 500 and Next at 100, the index is 1, that of 250. At the last
    // threshold it equals the list's length.
    nextIndex = CountThresholdsAtMost(thresholds, snapshot->Next);
    previous = snapshot->Previous;
    next = snapshot->Next;
    current = snapshot->Current;
}

void ProgressTracker::BindView()
{
    view = Tarvik::Ref<PopupService>(objectMap)->Get<ProgressBarView>(ProgressBarView::kId);
    if (Tarvik::Ref<ProgressBarView>(view)->get_Initialized())
        return;
    UpdateView();
    view->set_Initialized(true);
}

void ProgressTracker::AddPointsShown(int32_t amount)
{
    gainPending = true;
    AddPoints(amount);
}

void ProgressTracker::AddPoints(int32_t amount)
{
    // With 80 points and the next threshold at 100, a report of 50 shows a gain of 20, while the
    // total still becomes 130. The sum is 64-bit, as current is.
    const int64_t total = current + amount;
    // The gain shown stops at the next threshold; past the last level nothing more is gained.
    shownGain = total > next ? std::max<int64_t>(next - current, 0) : amount;
    SetCurrent(total);
}

void ProgressTracker::SetCurrent(int64_t value)
{
    current = value;
    // Moves up by one threshold per call. With 100, 250 and 500 and next at 100, a total of 130
    // makes previous 100 and next 250. When 500 is reached the index has run out: previous becomes
    // 500 too, and that equality keeps later reports from signalling the level again.
    if (value >= next)
    {
        if (nextIndex < Tarvik::Ref<Tarvik::List<ProgressLevel*>>(thresholds)->Count())
        {
            levelUpPending = true;
            previous = next;
            next = ThresholdAt(nextIndex);
            ++nextIndex;
        }
        else if (previous != next)
        {
            // The last threshold is the last level: it is reached once and next stays on it.
            levelUpPending = true;
            previous = next;
        }
    }
    Save();
}

void ProgressTracker::Save()
{
    PlayerProfile* owner = Tarvik::Ref<PlayerProfile>(profile).operator->();
    if (snapshot == nullptr)
        snapshot = Tarvik::New<ProgressSnapshot>();
    snapshot->Previous = previous;
    snapshot->Current = current;
    snapshot->Next = next;
    owner->SetRewardCycleData(snapshot);
    // A level reached opens its reward for claiming: Present reads this value, and 0 means
    // unclaimed. The flag lasts until LevelUp, so saves before then write the 0 again.
    if (levelUpPending)
        owner->SetRewardCycleDone(0);
}

void ProgressTracker::UpdateView()
{
    Tarvik::Ref<ProgressBarView>(view)->SetProgress(current, next, previous);
}

bool ProgressTracker::IsViewActive()
{
    return view != nullptr && view->get_IsActive();
}

LockCounter* ProgressTracker::Present()
{
    presentLock = Tarvik::New<LockCounter>();
    presentLock->Acquire();
    if (gainPending)
    {
        gainPending = false;
        // One delegate is made and kept, so that OnViewClosed removes the very handler added here.
        if (m_ViewClosed == nullptr)
            m_ViewClosed = Tarvik::Action<>::Create(this, &ProgressTracker::OnViewClosed);
        ProgressBarView* bar = Tarvik::Ref<ProgressBarView>(view).operator->();
        bar->add_Closed(m_ViewClosed);
        bar->ShowGainPopup(
            Tarvik::New<ProgressPopupRecord>(shownGain, levelUpPending, profile->GetUnitSelectionValue()));
        return presentLock;
    }
    // The profile's value decides here, not levelUpPending, so a reward left unclaimed is asked
    // for again at the next call.
    const bool claimed = Tarvik::Ref<PlayerProfile>(profile)->get_RewardCycleDone() != 0;
    presentLock->Release();
    if (!claimed)
        LevelUp();
    return presentLock;
}

// The bar is redrawn and the lock released before Changed is raised, so its listeners find both
// done. The handler then takes itself off, as Present adds it for each popup.
void ProgressTracker::OnViewClosed()
{
    UpdateView();
    Tarvik::Ref<LockCounter>(presentLock)->Release();
    if (Tarvik::Action<>* handlers = Changed)
        handlers->Invoke();
    view->remove_Closed(m_ViewClosed);
}

void ProgressTracker::LevelUp()
{
    levelUpPending = false;
    Tarvik::Ref<PopupController>(popups)->ShowLevelReward(Tarvik::Ref<PlayerProfile>(profile)->get_RewardCycleIndex() +
                                                          1);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ProgressTracker, kGameImage, "Game", "ProgressTracker")
{
    r.Method("Construct", &ProgressTracker::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Field("Changed", &ProgressTracker::Changed);
    r.Field("pointsSource", &ProgressTracker::pointsSource);
    r.Field("profile", &ProgressTracker::profile);
    r.Field("popups", &ProgressTracker::popups);
    r.Field("objectMap", &ProgressTracker::objectMap);
    r.Field("view", &ProgressTracker::view);
    r.Field("snapshot", &ProgressTracker::snapshot);
    r.Field("previous", &ProgressTracker::previous);
    r.Field("current", &ProgressTracker::current);
    r.Field("next", &ProgressTracker::next);
    r.Field("shownGain", &ProgressTracker::shownGain);
    r.Field("levelUpPending", &ProgressTracker::levelUpPending);
    r.Field("gainPending", &ProgressTracker::gainPending);
    r.Field("thresholds", &ProgressTracker::thresholds);
    r.Field("nextIndex", &ProgressTracker::nextIndex);
    r.Field("presentLock", &ProgressTracker::presentLock);
    r.Method("Init", &ProgressTracker::Init);
    r.Method("AddPointsShown", &ProgressTracker::AddPointsShown);
    r.Method("get_Current", &ProgressTracker::get_Current);
    r.Method("IsViewActive", &ProgressTracker::IsViewActive);
    r.Method("Present", &ProgressTracker::Present);
    r.Method("LevelUp", &ProgressTracker::LevelUp);
    r.Method("add_Changed", &ProgressTracker::add_Changed);
    r.Method("remove_Changed", &ProgressTracker::remove_Changed);
}
