#pragma once
// Stand-in for the Game Center framework as a whole: its path, its seven classes by name, the instance
// messages each class answers (respondsToSelector:, which tests can narrow), the errors its completions
// receive, and the machinery behind every asynchronous call.
//
// The framework is absent by default: its bundle loads, but no class is found, as on a device without it.
// Tests install it. Every asynchronous call then leaves its completion pending; the test picks which one
// runs next, and each runs on a thread of its own (alone, or together with others the test names). Tests
// can also have the next call of a selector fail with an error of their choosing.

#include "Platform/iOS/Bundle.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace ios
{
constexpr char kGameKitFrameworkPath[] = "/System/Library/Frameworks/GameKit.framework";

// The NSError a completion receives: only its localised description is read.
struct GKError
{
    std::string localizedDescription;
};
typedef std::shared_ptr<const GKError> GKErrorRef;

// One class of the framework and the instance messages its objects answer.
class GKClass final : public FrameworkClass
{
public:
    GKClass(const char* name, std::vector<const char*> selectors);
    bool instancesRespondToSelector(std::string_view selector) const;
    // Tests: a class whose objects do not answer a message (an older system); restore gives the table back.
    void withdrawSelector(const std::string& selector);
    void restore();

private:
    const std::set<std::string, std::less<>> m_MadeSelectors;
    mutable std::mutex m_Mutex;
    std::set<std::string, std::less<>> m_Selectors;
};

// The framework's classes by name, as its bundle answers them: "GKScore", "GKAchievement",
// "GKAchievementDescription", "GKLeaderboard", "GKPlayer", "GKGameCenterViewController", "GKLocalPlayer";
// null for any name while the framework is not installed.
const FrameworkClass* GameKitClassNamed(const std::string& name);
// The class of that name whether installed or not (the objects' own side of respondsToSelector:).
GKClass& GameKitClassOf(const char* name);

// Tests: the framework becomes present (its classes are found from now on) or absent again.
void InstallGameKit();
void RemoveGameKit();
bool IsGameKitInstalled();
// Tests: forgets every player, achievement, description, score, board, recorded call, withdrawn message,
// failure and pending completion, and signs the local player out.
void ResetGameKit();

// Tests: the next call of that selector (class or instance message) completes with this error.
void FailNextGameKitCall(const std::string& selector, const std::string& description);

// Tests: the completions waiting to run, oldest first, each named by its selector (and the object's
// identifier where it has one: "loadPhotoForSize:withCompletionHandler: p1").
std::vector<std::string> GameKitPendingCompletions();
// Runs the completion at that place on a thread of its own and returns when it has finished.
void RunGameKitCompletion(size_t index);
// Runs the completions at those places at once, each on a thread of its own; returns when all have finished.
void RunGameKitCompletionsTogether(const std::vector<size_t>& indices);
// Runs the oldest pending completion, one at a time, until none is left (those they start included).
void RunAllGameKitCompletions();

// The framework's own side: a completion joins the pending ones; a selector's injected failure, taken once.
void EnqueueGameKitCompletion(std::string name, std::function<void()> completion);
GKErrorRef TakeGameKitFailure(std::string_view selector);
// Each part of the framework forgets its own state on ResetGameKit.
void ResetGameKitPlayers();
void ResetGameKitAchievements();
void ResetGameKitLeaderboards();
} // namespace ios
