#pragma once
// Asks the player to rate the game after enough won levels. Won levels are counted in the profile; when the
// menu comes up with the count past its threshold and the device online, the count starts again and the
// rating popup shows (unless the quest popup is open). Choosing to rate ends the prompt for good and opens the
// game's store page, a setting of the built-in resources. Main thread only.

#include "ScriptAPI/Core/ScriptableObject.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class LevelFinishedSignal;
class PlayerProfile;
class PopupService;
class ConfirmWindow;

// "Settings/ReviewPrompt" of the built-in resources.
class ReviewPromptSettings final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(ReviewPromptSettings, ZorvaEngine::ScriptableObject)

public:
    static Tarvik::String* ResourcePath();

    Tarvik::String* StorePageUrl = nullptr;
};

class ReviewPrompt final : public Tarvik::Object
{
    TARVIK_CLASS(ReviewPrompt, Tarvik::Object)

public:
    static constexpr int32_t kRatingPopup = 31;
    static constexpr int32_t kQuestPopup = 26;
    // More won levels than this make the prompt due.
    static constexpr int32_t kThreshold = 14;
    static constexpr int32_t kCheckDelayMs = 500;

    ReviewPrompt() = default;

    // Counts won levels from now on, unless the prompt is done.
    void Initialize();
    // KeyNotFoundException when nothing is registered under the rating popup's id.
    void Attach();
    void Detach();
    Tarvik::Async<> CheckAsync();
    void OnLevelFinished(LevelFinishedSignal* signal);
    void OnRate();

    // The settings in use: loaded from the built-in resources on first use unless set.
    static ReviewPromptSettings* get_Settings();
    static void set_Settings(ReviewPromptSettings* settings) { s_Settings = settings; }

    ConfirmWindow* ratingPopup = nullptr;
    Zorva::Kits::SignalBus* signalBus = nullptr;
    PlayerProfile* profile = nullptr;
    PopupService* popups = nullptr;

private:
    Tarvik::Action<>* RateHandler();

    static ReviewPromptSettings* s_Settings;
};
} // namespace Game
