/*
 * Shows Game Center's achievements and leaderboard screens and cleans up after them. Each screen
 * has one static holder, made on demand, which owns its controller and acts as its delegate.
 * Showing presents the controller from the root view controller and takes the focus from the
 * player; the delegate call at the end empties the static, dismisses the view and gives the focus
 * back. The two paths share their helpers and differ in how the controller is set up.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterViews.h"

#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"
#include "Runtime/Misc/PlayerPause.h"

namespace
{
std::unique_ptr<AchievementWrapper> s_AchievementWrapper;
std::unique_ptr<LeaderboardWrapper> s_LeaderboardWrapper;

// alloc and init of the controller class: nothing without it.
std::unique_ptr<ios::GKGameCenterViewController> NewGameCenterViewController()
{
    // Asking for the class also runs the GameKit load if it has not run yet.
    if (GameKitClass(kGKGameCenterViewController) == nullptr)
        return nullptr;
    return std::make_unique<ios::GKGameCenterViewController>();
}

void PresentGameCenterViewFromRoot(ios::GKGameCenterViewController* controller)
{
    if (ios::ViewController* root = ZorvaGetRootViewController())
        root->presentViewController(controller);
    SetPlayerFocus(false, false);
}

// The holder is dropped first; it and its controller live until the dismissal is done.
template <class Wrapper>
void FinishGameCenterView(std::unique_ptr<Wrapper>& instance, ios::GKGameCenterViewController* controller)
{
    // Emptying the static first means Instance() is already null during the dismissal and the
    // focus change. The holder, and the controller it owns, are destroyed when this function
    // returns.
    std::unique_ptr<Wrapper> finished = std::move(instance);
    if (controller != nullptr && controller->presentingViewController() != nullptr)
        controller->presentingViewController()->dismissViewController();
    SetPlayerFocus(true, false);
}
} // namespace

void AchievementWrapper::Show()
{
    if (s_AchievementWrapper == nullptr)
        s_AchievementWrapper = std::make_unique<AchievementWrapper>();
    s_AchievementWrapper->showAchievementsUI();
}

AchievementWrapper* AchievementWrapper::Instance()
{
    return s_AchievementWrapper.get();
}

void AchievementWrapper::showAchievementsUI()
{
    // Made before the member is touched, so a missing class leaves the controller already held as
    // it was.
    std::unique_ptr<ios::GKGameCenterViewController> controller = NewGameCenterViewController();
    if (controller == nullptr)
        return;
    // The delegate is this holder, which also owns the controller, so it has to stay alive for as
    // long as the view can report back.
    controller->setGameCenterDelegate(this);
    controller->setViewState(ios::GKGameCenterViewController::kStateAchievements);
    // The replaced controller goes once the new one shows in its place.
    std::unique_ptr<ios::GKGameCenterViewController> replaced = std::move(m_AchievementsView);
    m_AchievementsView = std::move(controller);
    PresentGameCenterViewFromRoot(m_AchievementsView.get());
}

void AchievementWrapper::gameCenterViewControllerDidFinish(ios::GKGameCenterViewController* controller)
{
    // This destroys the holder the method runs on, so no member may be used after it.
    FinishGameCenterView(s_AchievementWrapper, controller);
}

void LeaderboardWrapper::Show(const char* leaderboardID, int32_t timeScope)
{
    if (s_LeaderboardWrapper == nullptr)
        s_LeaderboardWrapper = std::make_unique<LeaderboardWrapper>();
    s_LeaderboardWrapper->showLeaderboardUI(leaderboardID, timeScope);
}

LeaderboardWrapper* LeaderboardWrapper::Instance()
{
    return s_LeaderboardWrapper.get();
}

void LeaderboardWrapper::showLeaderboardUI(const char* leaderboardID, int32_t timeScope)
{
    std::unique_ptr<ios::GKGameCenterViewController> controller = NewGameCenterViewController();
    if (controller == nullptr)
        return;
    controller->setGameCenterDelegate(this);
    controller->setViewState(ios::GKGameCenterViewController::kStateLeaderboards);
    // Without a board the time scope is not applied either.
    if (leaderboardID != nullptr)
    {
        // Where the controller lacks the identifier property, the same text is set as the
        // category.
        if (controller->respondsToSelector("leaderboardIdentifier"))
            controller->setLeaderboardIdentifier(std::string(leaderboardID));
        else
            controller->setLeaderboardCategory(std::string(leaderboardID));
        controller->setLeaderboardTimeScope(timeScope);
    }
    // Keeps the old controller alive until the function returns, after the new one has been
    // presented.
    std::unique_ptr<ios::GKGameCenterViewController> replaced = std::move(m_LeaderboardController);
    m_LeaderboardController = std::move(controller);
    PresentGameCenterViewFromRoot(m_LeaderboardController.get());
}

void LeaderboardWrapper::gameCenterViewControllerDidFinish(ios::GKGameCenterViewController* controller)
{
    FinishGameCenterView(s_LeaderboardWrapper, controller);
}

void ForgetGameCenterViews()
{
    // Only drops the holders: this function neither dismisses a view nor changes the focus.
    s_AchievementWrapper.reset();
    s_LeaderboardWrapper.reset();
}
