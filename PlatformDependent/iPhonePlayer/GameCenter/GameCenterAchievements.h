#pragma once
// Achievements for scripts: the game's descriptions with their images, the local player's achievements,
// progress reports (never sent for an achievement already at 100 or at least at the new progress), the reset
// and the completion-banner flag. The achievement cache (identifier to the platform's achievement) is absent
// until the first load or report and replaced whole by every successful load; completions on other threads
// and the script calls reach it under the bridge's mutex.

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"

#include <optional>
#include <string>

namespace GameCenter
{
// "ClearAchievementDescriptions", "SetAchievementDescription" and "SetAchievementDescriptionImage", then
// "TriggerAchievementDescriptionCallback" (callback) queued.
void LoadAchievementDescriptions(GameCenterCallbackRef callback);
// "AchievementCallbackWrapper" (callback, records) at once.
void LoadAchievements(GameCenterCallbackRef callback);
// "ProgressCallbackWrapper" (callback, success) queued.
void ReportProgress(std::optional<std::string> identifier, double progress, GameCenterCallbackRef callback);
// "TriggerResetAchievementCallback" (success) queued; the cache is kept.
void ResetAllAchievements();
void ShowDefaultAchievementBanner(bool show);

// Tests: the cache absent again and the banner flag off.
void ForgetAchievementCache();
} // namespace GameCenter
