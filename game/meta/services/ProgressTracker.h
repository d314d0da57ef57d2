#pragma once
// The player's points progress: a running total measured against the ascending thresholds of the global
// economy's progress table, each threshold a level. The tracker keeps the total and the thresholds around it
// in the profile (saved at every change), drives the progress bar of the main screen, presents the points
// gained since the last presentation in the bar's popup and, when a threshold was crossed and its reward is
// not claimed, asks for the level reward. A total past the last threshold stays at the last level. Main
// thread only.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class LockCounter;
class PlayerProfile;
class PointsSource;
class PopupController;
class PopupService;
class ProgressBarView;
class ProgressLevel;
class ProgressSnapshot;

class ProgressTracker final : public Tarvik::Object
{
    TARVIK_CLASS(ProgressTracker, Tarvik::Object)

public:
    // Follows the points source's reports.
    void Construct(PointsSource* source, PlayerProfile* playerProfile, PopupController* popupController,
                   PopupService* screenObjects);

    // Loads the progress (a first start begins at 0 towards the first threshold) and binds the bar once.
    // Without the bar (key 19) or the table, the lookups' errors.
    void Init();
    // Points earned: added, and marked to be presented.
    void AddPointsShown(int32_t amount);
    int64_t get_Current() const { return current; }
    // The player's level: the thresholds reached by the total (0 before the table is loaded).
    int32_t get_Level() { return thresholds != nullptr ? CountThresholdsAtMost(thresholds, current) : 0; }
    bool IsViewActive();
    // Presents the pending gain in the bar's popup (the lock is released when it closes), else asks for an
    // unclaimed level reward; the lock is released at once then.
    LockCounter* Present();
    // Asks the popups for the reward of the level after the last one claimed.
    void LevelUp();
    void add_Changed(Tarvik::Action<>* h) { Tarvik::AddHandler(Changed, h); }
    void remove_Changed(Tarvik::Action<>* h) { Tarvik::RemoveHandler(Changed, h); }

    // How many thresholds of the list are not above the value, from its start.
    static int32_t CountThresholdsAtMost(Tarvik::List<ProgressLevel*>* list, int64_t value);
    void OnViewClosed();

    Tarvik::Action<>* Changed = nullptr;
    PointsSource* pointsSource = nullptr;
    PlayerProfile* profile = nullptr;
    PopupController* popups = nullptr;
    PopupService* objectMap = nullptr;
    ProgressBarView* view = nullptr;
    ProgressSnapshot* snapshot = nullptr;
    int64_t previous = 0;
    int64_t current = 0;
    int64_t next = 0;
    int64_t shownGain = 0;
    bool levelUpPending = false;
    bool gainPending = false;
    Tarvik::List<ProgressLevel*>* thresholds = nullptr;
    int32_t nextIndex = 0;
    LockCounter* presentLock = nullptr;

private:
    void LoadProgress();
    void BindView();
    void AddPoints(int32_t amount);
    void SetCurrent(int64_t value);
    void Save();
    void UpdateView();
    int64_t ThresholdAt(int32_t index);

    Tarvik::Action<>* m_ViewClosed = nullptr;
};
} // namespace Game
