// Fills the engine's Game Center layer with the bridge's operations at start-up. Each is a script call on
// the main thread: the module's script table is built there first, before any answer may need it from a
// completion's thread.

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterAchievements.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterViews.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLeaderboard.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/PlayerWrapper.h"
#include "Runtime/Export/GameCenter/GameCenterLayer.h"
#include "artifacts/iOS/codegenerator/GameCenterScriptingClasses.h"

namespace
{
// Get is called for its effect of building the script table; its result is not needed.
// GameCenterInvokeCallback drops answers while the table is unbuilt, so an operation that expects
// an answer goes through here first.
GameCenter::GcLocalUser& PreparedLocalUser()
{
    GameCenterScriptingClasses::Get();
    return GameCenter::GcLocalUser::GetInstance();
}

// Wraps the raw handle from the script call in a shared holder. From here on the holder owns it,
// so a request that ends without an answer still releases it.
GameCenterCallbackRef HeldGameCenterCallback(ScriptingGCHandle handle)
{
    PreparedLocalUser();
    return HoldGameCenterCallback(handle);
}

// Keeps a null text apart from an empty one: null gives no value, while "" gives a string of
// length 0.
std::optional<std::string> GameCenterText(const char* text)
{
    return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

// Copies by pointer and size, so a text is not cut short at an embedded zero character.
std::vector<std::string> GameCenterTexts(const GameCenterStringList& list)
{
    std::vector<std::string> texts;
    texts.reserve(list.size());
    for (const core::string& text : list)
        texts.emplace_back(text.c_str(), text.size());
    return texts;
}

// Builds the table of operations without running them. The local user and the script table are
// first touched when an operation is called, not while the layer is being filled.
GameCenterLayer MakeGameCenterLayer()
{
    GameCenterLayer layer;
    layer.initializeModule = &GameCenterInstallPlayerLoopCallback;
    layer.cleanupModule = &GameCenterRemovePlayerLoopCallback;
    layer.authenticate = [] { PreparedLocalUser().Authenticate(); };
    layer.getAuthenticated = [] { return PreparedLocalUser().GetAuthenticated(); };
    layer.userName = [] { return PreparedLocalUser().GetUserName(); };
    layer.userID = [] { return PreparedLocalUser().GetUserID(); };
    layer.isUnderage = [] { return PreparedLocalUser().GetIsUnderage(); };
    layer.userImage = [] { return PreparedLocalUser().GetUserImage(); };
    layer.loadFriends = [](ScriptingGCHandle callback)
    { PlayerWrapper::loadFriends(HeldGameCenterCallback(callback)); };
    layer.loadUsers = [](const GameCenterStringList* userIDs, ScriptingGCHandle callback)
    {
        GameCenterCallbackRef held = HeldGameCenterCallback(callback);
        // A null list is treated here like an empty one, unlike in createLeaderboard, which passes
        // the difference on.
        PlayerWrapper::loadUsers(userIDs != nullptr ? GameCenterTexts(*userIDs) : std::vector<std::string>(), held);
    };
    layer.loadAchievementDescriptions = [](ScriptingGCHandle callback)
    { GameCenter::LoadAchievementDescriptions(HeldGameCenterCallback(callback)); };
    layer.loadAchievements = [](ScriptingGCHandle callback)
    { GameCenter::LoadAchievements(HeldGameCenterCallback(callback)); };
    layer.reportProgress = [](const char* identifier, double progress, ScriptingGCHandle callback)
    { GameCenter::ReportProgress(GameCenterText(identifier), progress, HeldGameCenterCallback(callback)); };
    layer.reportScore = [](int64_t score, const char* leaderboardID, ScriptingGCHandle callback)
    { GameCenter::ReportScore(score, GameCenterText(leaderboardID), HeldGameCenterCallback(callback)); };
    layer.loadScores = [](const char* leaderboardID, ScriptingGCHandle callback)
    { GameCenter::LoadScores(GameCenterText(leaderboardID), HeldGameCenterCallback(callback)); };
    layer.resetAllAchievements = []
    {
        // A reset has no callback to hold, so the preparation that HeldGameCenterCallback would
        // have done is made directly. Its completion needs the table as well.
        PreparedLocalUser();
        GameCenter::ResetAllAchievements();
    };
    // Needs no preparation, as it stores a flag and makes no script call.
    layer.showDefaultAchievementBanner = [](bool show) { GameCenter::ShowDefaultAchievementBanner(show); };
    layer.showAchievementsUI = []
    {
        PreparedLocalUser();
        AchievementWrapper::Show();
    };
    layer.showLeaderboardUI = [](const char* leaderboardID, int32_t timeScope)
    {
        PreparedLocalUser();
        LeaderboardWrapper::Show(leaderboardID, timeScope);
    };
    layer.createLeaderboard = [](ScriptingObjectPtr scriptLeaderboard, const char* leaderboardID, int32_t from,
                                 int32_t count, const GameCenterStringList* userIDs, int32_t playerScope,
                                 int32_t timeScope, ScriptingGCHandle callback) -> void*
    {
        // Held before the leaderboard is created, which also makes sure that the script table
        // exists by then.
        GameCenterCallbackRef held = HeldGameCenterCallback(callback);
        GameCenter::GcLeaderboard* leaderboard = GameCenter::GcLeaderboard::Create(scriptLeaderboard);
        const std::vector<std::string> ids =
            userIDs != nullptr ? GameCenterTexts(*userIDs) : std::vector<std::string>();
        // The list is passed by address and only if the script gave one, so null and an empty list
        // remain different. The vector is local to this call, so the pointer is valid only until
        // the lambda returns.
        GameCenter::LoadLeaderboardScores(leaderboard, GameCenterText(leaderboardID), from, count,
                                          userIDs != nullptr ? &ids : nullptr, playerScope, timeScope, held);
        // Handed out as an untyped pointer. The two operations below cast it straight back, so
        // they must be given exactly this value and not null.
        return leaderboard;
    };
    layer.leaderboardLoading = [](void* leaderboard)
    { return static_cast<GameCenter::GcLeaderboard*>(leaderboard)->IsLoading(); };
    layer.disposeLeaderboard = [](void* leaderboard)
    { static_cast<GameCenter::GcLeaderboard*>(leaderboard)->Dispose(); };
    return layer;
}

// The initialiser is run for its side effect: the layer is set during static initialisation,
// before any script can ask for it. The bool merely gives the lambda something to initialise.
const bool s_GameCenterLayerInstalled = []
{
    SetGameCenterLayer(MakeGameCenterLayer());
    return true;
}();
} // namespace
