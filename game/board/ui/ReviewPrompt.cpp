/*
 * Counts wins from a signal and turns a high enough count into a rating popup. Initialize starts
 * the counting, Attach looks up the popup and listens for its confirmation, and CheckAsync decides
 * whether to show it. Attach has to come before CheckAsync, or there is no popup to show. The
 * count and the done flag live in the profile, which every step shares.
 */
#include "game/board/ui/ReviewPrompt.h"

#include "game/board/config/GameSignals.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/ui/windows/PopupService.h"
#include "game/ui/windows/ConfirmWindow.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/InjectAttribute.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/Resources.h"

#include "Tarvik/Registration.h"

namespace Game
{
ReviewPromptSettings* ReviewPrompt::s_Settings = nullptr;

Tarvik::String* ReviewPromptSettings::ResourcePath()
{
    return Tarvik::String::New("Settings/ReviewPrompt");
}

ReviewPromptSettings* ReviewPrompt::get_Settings()
{
    // A failed load or an asset of another type leaves null here, so the next call tries to load
    // again.
    if (s_Settings == nullptr)
        s_Settings = Tarvik::As<ReviewPromptSettings>(
            ZorvaEngine::Resources::Load(ReviewPromptSettings::ResourcePath(), Tarvik::TypeOf<ReviewPromptSettings>()));
    return s_Settings;
}

void ReviewPrompt::Initialize()
{
    if (profile->IsPromptDone())
        return;
    signalBus->Subscribe<LevelFinishedSignal>(
        Tarvik::Action<LevelFinishedSignal*>::Create(this, &ReviewPrompt::OnLevelFinished));
}

Tarvik::Action<>* ReviewPrompt::RateHandler()
{
    // Makes a new handler on each call, so the removal in Detach relies on handlers being matched
    // by object and method rather than by identity.
    return Tarvik::Action<>::Create(this, &ReviewPrompt::OnRate);
}

void ReviewPrompt::Attach()
{
    if (profile->IsPromptDone())
        return;
    ratingPopup = Tarvik::As<ConfirmWindow>(popups->GetObject(kRatingPopup));
    if (ratingPopup != nullptr)
        ratingPopup->add_Confirmed(RateHandler());
}

void ReviewPrompt::Detach()
{
    if (ratingPopup != nullptr)
        ratingPopup->remove_Confirmed(RateHandler());
}

Tarvik::Async<> ReviewPrompt::CheckAsync()
{
    co_await Tarvik::Task::Delay(kCheckDelayMs);
    // Read after the delay, so the checks see the state at that moment. Being offline leaves the
    // count as it is, and a later check can still prompt.
    const bool reachable = TimeSource::Get().IsInternetReachable();
    if (!reachable || profile->PromptCount() <= kThreshold)
        co_return;
    // The first count that passes is 15. It is reset before the quest popup is looked at, so an
    // open quest popup uses up this chance and 15 more wins are needed.
    profile->ResetPromptCount();
    if (popups->IsOpen(kQuestPopup))
        co_return;
    // Another class under the popup's id: the prompt never shows.
    if (ratingPopup != nullptr)
        ratingPopup->Show();
}

void ReviewPrompt::OnLevelFinished(LevelFinishedSignal* signal)
{
    // Checked again because the subscription outlives a prompt that is completed later in the
    // session.
    if (profile->IsPromptDone())
        return;
    if (signal->Won)
        profile->IncrementPromptCount();
}

void ReviewPrompt::OnRate()
{
    // Set before the page is opened, so the prompt is over even when there are no settings or no
    // address to open.
    profile->SetPromptDone(true);
    ratingPopup->Hide();
    ReviewPromptSettings* settings = get_Settings();
    if (settings != nullptr && settings->StorePageUrl != nullptr)
        ZorvaEngine::Application::OpenURL(settings->StorePageUrl);
}
} // namespace Game

TARVIK_REGISTER(Game::ReviewPromptSettings, Game::kGameImage, "Game", "ReviewPromptSettings")
{
    r.Field("StorePageUrl", &Game::ReviewPromptSettings::StorePageUrl);
}
TARVIK_REGISTER(Game::ReviewPrompt, Game::kGameImage, "Game", "ReviewPrompt")
{
    using Game::ReviewPrompt;
    r.Field("ratingPopup", &ReviewPrompt::ratingPopup);
    // These three are injected and must be in place before Initialize runs, while ratingPopup is
    // filled by Attach.
    Zorva::Kits::InjectField(r, "signalBus", &ReviewPrompt::signalBus);
    Zorva::Kits::InjectField(r, "profile", &ReviewPrompt::profile);
    Zorva::Kits::InjectField(r, "popups", &ReviewPrompt::popups);
    r.Method("Initialize", &ReviewPrompt::Initialize);
    r.Method("Attach", &ReviewPrompt::Attach);
    r.Method("Detach", &ReviewPrompt::Detach);
    r.Method("OnLevelFinished", &ReviewPrompt::OnLevelFinished);
    r.Method("OnRate", &ReviewPrompt::OnRate);
}
