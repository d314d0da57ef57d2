#pragma once
// The calls the Game Center bridge makes into the module's script side, as tests see them: each call into
// GameCenterPlatform or a GcLeaderboard as one line of text ("ClearFriends(3)", "SetFriendImage(64x64,2)",
// "TriggerFriendsCallbackWrapper(cb7,1)"), with whether it came on the main thread, and each answer that reached
// a test callback ("cb7(True)", "cb3([2])" for an array of two). Callbacks print as "cb<id>", leaderboards as
// "lb<id>", textures by their size, missing strings and objects as "null". Any thread.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace gamecentertest
{
constexpr const char* kGameCenterModuleImage = "ZorvaEngine.GameCenterModule.dll";

struct Call
{
    std::string text;
    bool mainThread;
};

std::vector<Call> Calls();
// The calls' texts alone, in order.
std::vector<std::string> Texts();
// The answers the test callbacks got, in order.
std::vector<std::string> Answers();
void ClearCalls();

// What a test callback takes, as the platform's callbacks do.
enum class CallbackKind
{
    kResult,       // bool
    kAuthenticate, // bool and the error text
    kProfiles,     // user profiles
    kDescriptions, // achievement descriptions
    kAchievements, // achievements
    kScores,       // scores
};
// A script callback that prints with the id, and a leaderboard load (with its own leaderboard) that does.
ScriptingObjectPtr NewCallback(int id, CallbackKind kind = CallbackKind::kResult);
ScriptingObjectPtr NewLeaderboard(int id);

// The module's script side for one test: the platform's static state as new, RGBA32 textures can be made (a new
// profile's image is one) while it lives; when it ends, the bridge's local user lets its image go and every texture
// made since is destroyed. Made after the test's script domain, ended before it.
class GameCenterScriptFixture
{
public:
    GameCenterScriptFixture();
    ~GameCenterScriptFixture();
    GameCenterScriptFixture(const GameCenterScriptFixture&) = delete;
    GameCenterScriptFixture& operator=(const GameCenterScriptFixture&) = delete;

private:
    std::set<int32_t> m_TexturesBefore;
    uint32_t m_SavedUsage[2];
};
} // namespace gamecentertest
