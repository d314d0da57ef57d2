#pragma once
// Stand-in for Game Center's own view controller: the achievements or leaderboard screen (its view state),
// the board and time scope it opens on (the newer leaderboardIdentifier property or the older category,
// whichever the system answers) and the delegate it tells when the player closes it. Main thread only.

#include "Platform/iOS/GameKit/GameKitFramework.h"
#include "Platform/iOS/ViewController.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ios
{
class GKGameCenterViewController;

class GKGameCenterControllerDelegate
{
public:
    virtual ~GKGameCenterControllerDelegate() = default;
    virtual void gameCenterViewControllerDidFinish(GKGameCenterViewController* controller) = 0;
};

class GKGameCenterViewController final : public ViewController
{
public:
    // The view states.
    enum : int64_t
    {
        kStateLeaderboards = 0,
        kStateAchievements = 1,
    };

    GKGameCenterViewController();

    bool respondsToSelector(std::string_view selector) const;
    GKGameCenterControllerDelegate* gameCenterDelegate() const { return m_Delegate; }
    void setGameCenterDelegate(GKGameCenterControllerDelegate* delegate) { m_Delegate = delegate; }
    int64_t viewState() const { return m_ViewState; }
    void setViewState(int64_t state) { m_ViewState = state; }
    const std::optional<std::string>& leaderboardIdentifier() const { return m_LeaderboardIdentifier; }
    void setLeaderboardIdentifier(std::optional<std::string> identifier) { m_LeaderboardIdentifier = identifier; }
    const std::optional<std::string>& leaderboardCategory() const { return m_LeaderboardCategory; }
    void setLeaderboardCategory(std::optional<std::string> category) { m_LeaderboardCategory = category; }
    int64_t leaderboardTimeScope() const { return m_TimeScope; }
    void setLeaderboardTimeScope(int64_t scope) { m_TimeScope = scope; }

    // The player taps Done (tests): the delegate hears it.
    void finish();

private:
    const GKClass& m_Class;
    GKGameCenterControllerDelegate* m_Delegate = nullptr;
    int64_t m_ViewState = -1;
    std::optional<std::string> m_LeaderboardIdentifier;
    std::optional<std::string> m_LeaderboardCategory;
    int64_t m_TimeScope = 2;
};
} // namespace ios
