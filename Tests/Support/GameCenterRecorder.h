#pragma once
// The Game Center module's script side as tests see it: GameCenterPlatform, GcLeaderboard and the four record
// types registered under "ZorvaEngine.GameCenterModule.dll", recording every call the engine makes into them as
// one line of text ("ClearFriends(3)", "SetFriendImage(64x64,2)", "TriggerFriendsCallbackWrapper(cb7,1)"),
// with whether it came on the main thread. Callback objects print as "cb<id>", script leaderboards as
// "lb<id>", textures by their size, missing strings and objects as "null". Any thread.

#include "Runtime/Scripting/ScriptingTypes.h"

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
void ClearCalls();

// A script callback object and a script leaderboard that print with the id.
ScriptingObjectPtr NewCallback(int id);
ScriptingObjectPtr NewLeaderboard(int id);
} // namespace gamecentertest
