#pragma once
// The two system views: Game Center's achievements screen and its leaderboard screen (on a board and time
// scope, or on none), each shown from the root view controller by a holder that is the view's delegate. The
// holder exists from showing its view until the view reports that the player closed it; the player's focus
// is away meanwhile. Showing a view again while it shows replaces the holder's controller. Main thread only.

#include "Platform/iOS/GameKit/GKGameCenterViewController.h"
#include "Platform/iOS/ViewController.h"

#include <cstdint>
#include <memory>

class AchievementWrapper final : public ios::ViewController, public ios::GKGameCenterControllerDelegate
{
public:
    // The holder, made when there is none, shows the achievements view.
    static void Show();
    static AchievementWrapper* Instance();

    void showAchievementsUI();
    void gameCenterViewControllerDidFinish(ios::GKGameCenterViewController* controller) override;

    std::unique_ptr<ios::GKGameCenterViewController> m_AchievementsView;
};

class LeaderboardWrapper final : public ios::ViewController, public ios::GKGameCenterControllerDelegate
{
public:
    // A null identifier opens the view on no particular board.
    static void Show(const char* leaderboardID, int32_t timeScope);
    static LeaderboardWrapper* Instance();

    void showLeaderboardUI(const char* leaderboardID, int32_t timeScope);
    void gameCenterViewControllerDidFinish(ios::GKGameCenterViewController* controller) override;

    std::unique_ptr<ios::GKGameCenterViewController> m_LeaderboardController;
};

// Tests: both holders gone (their views no longer shown).
void ForgetGameCenterViews();
