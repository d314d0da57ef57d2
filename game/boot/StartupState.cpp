/*
 * Runs the game's start-up from the loading scene to the menu. Enter loads the Startup scene,
 * whose callback starts RunAsync: it loads the menu scene, opens the loading popup, waits for
 * consent and then calls CheckContentAsync. That routine updates and repairs the chapter content
 * and ends in Finish, in a popup whose buttons lead on, or in a plain error popup. The attempts
 * counter and the profile's current chapter carry the state between repeated checks. Finish hands
 * over to the next state through OnFinished.
 */
#include "game/boot/StartupState.h"

#include "game/boot/SceneLoader.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/content/ContentPopups.h"
#include "game/boot/content/ContentUpdater.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/services/RewardedAdService.h"
#include "game/ui/menu/ConsentWindow.h"
#include "game/ui/windows/ContentOptions.h"
#include "game/ui/windows/LockCounter.h"
#include "game/ui/windows/MessageBoxArgs.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/AsyncOperation.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
void Note(const std::string& text)
{
    ZorvaEngine::Debug::Log(Tarvik::String::New(text.c_str()));
}

// The updater's answers that leave the installed content as the start-up's last resort.
bool IsRecoverable(ContentUpdateError error)
{
    const auto value = static_cast<int32_t>(error);
    return error == ContentUpdateError::NoInternet || error == ContentUpdateError::UpdateFailed || value == 4;
}
} // namespace

// Marked for injection in the registration below. The three services are used later without null
// checks, so this must have run before Enter.
void StartupState::Construct(PopupService* popupService, ContentUpdater* updater, PlayerProfile* playerProfile)
{
    popups = popupService;
    contentService = updater;
    profile = playerProfile;
}

void StartupState::Enter(Tarvik::Object*)
{
    // Entering the state again starts with a fresh count of content checks.
    attempts = 0;
    SceneLoader::Load(SceneId::Startup, Tarvik::Action<>::Create(this, &StartupState::OnSceneLoaded),
                      SceneLoader::Mode::Additive);
}

// The start-up's runs are waited for by nobody: a failure (a content package that does not load) is logged, not
// lost behind a loading screen that never goes.
void StartupState::OnSceneLoaded()
{
    Tarvik::Task::Forget(RunAsync());
}

Tarvik::Async<> StartupState::RunAsync()
{
    try
    {
        SceneLoader::SetActive(SceneId::Startup);
        // LoadAsync rather than Load: the operation itself is kept, since both the wait below and
        // Finish need it, and SceneLoader's callback slot stays free.
        menuLoad = SceneLoader::LoadAsync(SceneId::Menu, SceneLoader::Mode::Additive);
    }
    catch (const Tarvik::ThrownException& e)
    {
        ZorvaEngine::Debug::LogError(e.Get());
        co_return;
    }
    // The menu stays loaded but inactive until Finish.
    while (menuLoad != nullptr && !menuLoad->get_isDone())
        co_await Tarvik::Task::Delay(kMenuPollMs);
    if (menuLoad != nullptr)
        menuLoad->set_allowSceneActivation(false);
    co_await Tarvik::Task::Delay(kStoreWaitMs);
    popups->Open(kLoadingPopup);
    // Holds the run until the gate's notifier completes; no content is requested before that.
    co_await WaitForConsent()->get_Notifier();
    co_await CheckContentAsync();
}

LockCounter* StartupState::WaitForConsent()
{
    // Acquired once here and released once on either path: just below when the preference key
    // exists, otherwise in OnConsentGiven.
    consentGate = Tarvik::New<LockCounter>()->Acquire();
    if (ZorvaEngine::PlayerPrefs::HasKey(Tarvik::String::New(ConsentWindow::kPreferenceKey)))
    {
        consentGate->Release();
        return consentGate;
    }
    // Without consent the start-up cannot go on: a run without the window fails here.
    IWindow* window = popups->FindWindow(ConsentWindow::kId);
    if (window == nullptr)
        Tarvik::detail::ThrowNullReference();
    consentWindow = Tarvik::AsObject(window);
    // Kept in a member because OnConsentGiven must remove the very handler that was added here.
    if (m_ConsentHandler == nullptr)
        m_ConsentHandler = Tarvik::Action<>::Create(this, &StartupState::OnConsentGiven);
    // Subscribed before Show, so that a window hidden right away is not missed.
    window->add_Hidden(m_ConsentHandler);
    window->Show();
    return consentGate;
}

void StartupState::OnConsentGiven()
{
    // Unsubscribes first, so a later hiding of the same window does not release the gate a second
    // time.
    if (IWindow* window = Tarvik::As<IWindow>(consentWindow))
        window->remove_Hidden(m_ConsentHandler);
    consentWindow = nullptr;
    consentGate->Release();
}

Tarvik::Async<> StartupState::CheckContentAsync()
{
    attempts += 1;
    // Read from the profile on each check: the fallback below changes the current chapter and then
    // relies on the next call picking it up.
    const int32_t chapter = profile->get_CurrentChapter();
    auto* options = Tarvik::New<ContentOptions>();
    // Asks for the current chapter and the one after it: at chapter 4, chapters 4 and 5.
    options->firstChapter = chapter;
    options->lastChapter = chapter + 1;
    options->fromAppPackage = false;
    const ContentUpdateResult result = co_await contentService->UpdateAsync(options);
    // The installed content must load before the menu is entered: a package that does not, even as the
    // application's copy, stops the start-up at the error popup rather than behind the loading screen.
    const ContentUpdateResult usable = co_await contentService->RepairAsync(options);
    // Tested before the update's own result, so even a successful update does not reach the menu
    // when the content cannot be made usable.
    if (usable.status != ContentUpdateStatus::Succeeded)
    {
        popups->Show(PopupService::kMessagePopup, ContentPopups::Error());
        co_return;
    }
    if (result.status == ContentUpdateStatus::Succeeded)
    {
        Finish();
        co_return;
    }
    if (IsRecoverable(result.error))
    {
        if (ContentCache::IsChapterInstalled(chapter))
        {
            // With the chapter installed the game can start in spite of the failed update. The
            // player is told only when the furthest progress still needs a download; otherwise the
            // start-up goes on silently.
            if (ContentCache::NeedsChapterDownload(profile->get_MaxChapter(), profile->get_LastLevelUnlocked()))
                popups->Show(PopupService::kMessagePopup,
                             ContentPopups::UpdateFailed(
                                 Tarvik::Action<>::Create(this, &StartupState::ContinueAfterPopupAction), nullptr));
            else
                Finish();
            co_return;
        }
        co_await Tarvik::Task::Delay(1);
        // Each chapter gets two checks before the next lower one is tried. If nothing is installed
        // and every check fails recoverably, chapter 1 is checked twice, then chapter 0 twice, and
        // then the no-connection popup appears.
        if (attempts > 1)
        {
            attempts = 0;
            if (chapter > 0)
            {
                Note("Start-up: no content for chapter " + std::to_string(chapter) + ", falling back to chapter " +
                     std::to_string(chapter - 1));
                profile->SetCurrentChapter(chapter - 1);
                co_await CheckContentAsync();
            }
            else
            {
                Note("Start-up: no chapter's content can be had, back to chapter " +
                     std::to_string(profile->get_MaxChapter()));
                // Undoes the descent, so that a retry begins at the player's highest chapter. The
                // counter was zeroed above, so that retry again has two checks.
                profile->SetCurrentChapter(profile->get_MaxChapter());
                ShowNoConnection();
            }
        }
        else
        {
            Note("Start-up: content check " + std::to_string(attempts) + " of chapter " + std::to_string(chapter) +
                 " failed, checking again");
            co_await CheckContentAsync();
        }
        co_return;
    }
    if (result.error == ContentUpdateError::ApplicationTooOld)
    {
        ClientState::get_Instance()->ReportUpdateRequired();
        // Both buttons end in Finish: the first by way of the store, the second after closing the
        // popup.
        popups->Show(PopupService::kMessagePopup,
                     ContentPopups::AppUpdateRequired(Tarvik::Action<>::Create(this, &StartupState::OpenStoreAndFinish),
                                                      Tarvik::Action<>::Create(this, &StartupState::ContinueAfterPopupAction)));
        co_return;
    }
    // The remaining errors have no way on: this popup gets no action, and Finish is not called.
    popups->Show(PopupService::kMessagePopup, ContentPopups::Error());
}

void StartupState::ShowNoConnection()
{
    popups->Show(PopupService::kMessagePopup,
                 ContentPopups::LoadingFailed(Tarvik::Action<>::Create(this, &StartupState::Retry),
                                              Tarvik::Action<>::Create(this, &StartupState::Quit)));
}

void StartupState::Retry()
{
    // Repeats only the content check; the scenes, the loading popup and the consent from the first
    // run are kept.
    Tarvik::Task::Forget(CheckContentAsync());
}

void StartupState::Quit()
{
    Note("Start-up: no content, the player quits");
    ZorvaEngine::Application::Quit();
}

void StartupState::OpenStoreAndFinish()
{
    // Reported before the store is opened, since that may put the game in the background.
    ClientState::get_Instance()->ReportUpdateAccepted();
    ZorvaEngine::Application::OpenURL(Tarvik::String::New(kStoreUrl));
    Finish();
}

Tarvik::Async<> StartupState::ContinueAfterPopup()
{
    // The popup is closed first and given a short delay before Finish starts the state change.
    popups->Close(PopupService::kMessagePopup);
    co_await Tarvik::Task::Delay(kMenuPollMs);
    Finish();
}

void StartupState::ContinueAfterPopupAction()
{
    Tarvik::Task::Forget(ContinueAfterPopup());
}

void StartupState::Finish()
{
    // The ad service is optional: without it the start-up finishes all the same.
    if (rewardedAds != nullptr)
        rewardedAds->Init();
    if (menuLoad != nullptr)
        menuLoad->set_allowSceneActivation(true);
    // Does nothing when the menu scene is not loaded, so the transition below is raised in either
    // case.
    SceneLoader::SetActive(SceneId::Menu);
    OnFinished(this, Tarvik::New<StateTransitionArgs>(transition, nullptr));
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(StartupState, kGameImage, "Game", "StartupState")
{
    r.Constructor<>();
    r.Field("transition", &StartupState::transition);
    r.Field("profile", &StartupState::profile);
    r.Field("popups", &StartupState::popups);
    r.Field("menuLoad", &StartupState::menuLoad);
    r.Field("contentService", &StartupState::contentService);
    r.Field("consentWindow", &StartupState::consentWindow);
    r.Field("consentGate", &StartupState::consentGate);
    r.Field("attempts", &StartupState::attempts);
    // Injected as a field, apart from Construct's three services.
    Zorva::Kits::InjectField(r, "rewardedAds", &StartupState::rewardedAds);
    r.Method("Construct", &StartupState::Construct).Attribute<Zorva::Kits::InjectAttribute>();
    r.Method("Retry", &StartupState::Retry);
    r.Method("Finish", &StartupState::Finish);
}
