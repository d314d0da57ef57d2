/*
 * Connects the social provider interface that scripts use to the engine's Game Center calls.
 * Requests go out through internal calls, many of them only after a sign-in check, and either
 * carry the script callback along or leave it in a static field. Answers come back through static
 * entry points: Clear entries size an array, Set entries fill it by index, and Trigger or Wrapper
 * entries call the script back. The state is static, so all instances share one local user, one
 * set of loaded profiles and one pending sign-in.
 */
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Runtime/Export/GameCenter/GameCenterBindings.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>

namespace ZorvaEngine::SocialPlatforms::GameCenter
{
namespace
{
// Adjacent string literals are joined, so this prefix followed by "Authenticate()" forms one full
// method name. The macro is undefined after its last use.
#define GC_PLATFORM_CALL "ZorvaEngine.SocialPlatforms.GameCenter.GameCenterPlatform::"
Tarvik::InternalCall<GameCenterPlatform_Authenticate_Function> s_Authenticate(GC_PLATFORM_CALL "Authenticate()");
Tarvik::InternalCall<GameCenterPlatform_GetAuthenticated_Function> s_GetAuthenticated(GC_PLATFORM_CALL
                                                                                      "GetAuthenticated()");
Tarvik::InternalCall<GameCenterPlatform_Internal_UserName_Function> s_UserName(GC_PLATFORM_CALL "Internal_UserName()");
Tarvik::InternalCall<GameCenterPlatform_Internal_UserID_Function> s_UserID(GC_PLATFORM_CALL "Internal_UserID()");
Tarvik::InternalCall<GameCenterPlatform_GetIsUnderage_Function> s_GetIsUnderage(GC_PLATFORM_CALL "GetIsUnderage()");
Tarvik::InternalCall<GameCenterPlatform_GetUserImage_Function> s_GetUserImage(GC_PLATFORM_CALL "GetUserImage()");
Tarvik::InternalCall<GameCenterPlatform_LoadFriends_Function> s_LoadFriends(GC_PLATFORM_CALL
                                                                            "LoadFriends(System.Object)");
Tarvik::InternalCall<GameCenterPlatform_Internal_LoadUsers_Function>
    s_LoadUsers(GC_PLATFORM_CALL "Internal_LoadUsers(System.String[],System.Object)");
Tarvik::InternalCall<GameCenterPlatform_InternalLoadAchievementDescriptions_Function>
    s_LoadDescriptions(GC_PLATFORM_CALL "InternalLoadAchievementDescriptions(System.Object)");
Tarvik::InternalCall<GameCenterPlatform_InternalLoadAchievements_Function>
    s_LoadAchievements(GC_PLATFORM_CALL "InternalLoadAchievements(System.Object)");
Tarvik::InternalCall<GameCenterPlatform_InternalReportProgress_Function>
    s_ReportProgress(GC_PLATFORM_CALL "InternalReportProgress(System.String,System.Double,System.Object)");
// The parameter list in the string follows the arguments that ReportScore passes: the 64-bit
// score, the board name and the callback as a plain object.
Tarvik::InternalCall<GameCenterPlatform_InternalReportScore_Function>
    s_ReportScore(GC_PLATFORM_CALL "InternalReportScore(System.Int64,System.String,System.Object)");
Tarvik::InternalCall<GameCenterPlatform_InternalLoadScores_Function>
    s_LoadScores(GC_PLATFORM_CALL "InternalLoadScores(System.String,System.Object)");
Tarvik::InternalCall<GameCenterPlatform_Internal_ShowAchievementsUI_Function>
    s_ShowAchievementsUI(GC_PLATFORM_CALL "Internal_ShowAchievementsUI()");
Tarvik::InternalCall<GameCenterPlatform_Internal_ShowLeaderboardUI_Function>
    s_ShowLeaderboardUI(GC_PLATFORM_CALL "Internal_ShowLeaderboardUI()");
Tarvik::InternalCall<GameCenterPlatform_ResetAllAchievements_Function> s_ResetAllAchievements(GC_PLATFORM_CALL
                                                                                              "ResetAllAchievements()");
Tarvik::InternalCall<GameCenterPlatform_ShowDefaultAchievementBanner_Function>
    s_ShowDefaultAchievementBanner(GC_PLATFORM_CALL "ShowDefaultAchievementBanner(System.Boolean)");
Tarvik::InternalCall<GameCenterPlatform_ShowSpecificLeaderboardUI_Function>
    s_ShowSpecificLeaderboardUI(GC_PLATFORM_CALL "ShowSpecificLeaderboardUI(System.String,System.Int32)");
#undef GC_PLATFORM_CALL

void Log(const std::string& text)
{
    Debug::Log(Tarvik::String::New(text));
}

// Direct calls from script code run the static constructor first, as the runtime does for calls it makes.
void EnsureState()
{
    // Until this has run, the arrays and the leaderboard list may still be the null they are
    // defined with below.
    Tarvik::EnsureClassInitialized<GameCenterPlatform>();
}

// The one local user, made when it does not exist yet.
SocialLocalUser* LocalUser()
{
    // Has to come before the null test: InitializeClass sets s_LocalPlayer to null, so running it
    // later would drop a user made here.
    EnsureState();
    if (GameCenterPlatform::s_LocalPlayer == nullptr)
        GameCenterPlatform::s_LocalPlayer = Tarvik::New<SocialLocalUser>();
    return GameCenterPlatform::s_LocalPlayer;
}
} // namespace

// The sign-in and reset callbacks wait in static fields because their internal calls take no
// arguments; the load and report requests hand their callback to the engine instead.
SocialAuthenticateCallback* GameCenterPlatform::s_PendingAuthCallback = nullptr;
Tarvik::Array<SocialAchievementDescription*>* GameCenterPlatform::s_AchievementDescriptions = nullptr;
Tarvik::Array<SocialUserProfile*>* GameCenterPlatform::s_FriendProfiles = nullptr;
Tarvik::Array<SocialUserProfile*>* GameCenterPlatform::s_LoadedProfiles = nullptr;
SocialResultCallback* GameCenterPlatform::s_PendingResetCallback = nullptr;
SocialLocalUser* GameCenterPlatform::s_LocalPlayer = nullptr;
Tarvik::List<GcLeaderboard*>* GameCenterPlatform::s_Leaderboards = nullptr;

// Runs as the registered static constructor. The arrays start empty rather than null, so a users
// callback that fires before any profile was loaded gets an array of length 0. The local user
// stays null here and is made by LocalUser on first use.
void GameCenterPlatform::InitializeClass()
{
    s_PendingAuthCallback = nullptr;
    s_AchievementDescriptions = Tarvik::Array<SocialAchievementDescription*>::New(0);
    s_FriendProfiles = Tarvik::Array<SocialUserProfile*>::New(0);
    s_LoadedProfiles = Tarvik::Array<SocialUserProfile*>::New(0);
    s_PendingResetCallback = nullptr;
    s_LocalPlayer = nullptr;
    s_Leaderboards = Tarvik::New<Tarvik::List<GcLeaderboard*>>();
}

// Gate for the requests that need a signed-in user. It asks through GetLocalPlayer, so a user that
// still has the placeholder id is refreshed before its flag is read. On false the reason is
// already logged, and the caller only has to answer its own callback.
bool GameCenterPlatform::CheckSignedIn()
{
    if (GetLocalPlayer()->get_authenticated())
        return true;
    Log("Game Center: the local user is not signed in");
    return false;
}

SocialLocalUser* GameCenterPlatform::GetLocalPlayer()
{
    SocialLocalUser* user = LocalUser();
    // The details are fetched when the engine reports a sign-in but the user still carries the
    // placeholder id. Once another id is stored, later calls skip this and return the same object
    // as it is. The engine is asked first, so no string is compared while signed out.
    if (s_GetAuthenticated() && Tarvik::String::Equals(user->get_id(), Tarvik::String::New(kPlaceholderUserID)))
        PopulateLocalUser();
    return user;
}

// The user argument is ignored, since sign-in concerns the one local user.
void GameCenterPlatform::Authenticate(ISocialLocalUser*, SocialAuthenticateCallback* callback)
{
    EnsureState();
    // Stored before the engine call because the answer can come at once, and
    // AuthenticateCallbackWrapper looks for the callback here. There is one slot, so a later
    // request replaces a callback that is still waiting.
    s_PendingAuthCallback = callback;
    s_Authenticate();
}

// Adapts a callback that takes only a success flag to the form that also takes an error text, then
// shares the other overload's path.
void GameCenterPlatform::Authenticate(ISocialLocalUser* user, SocialResultCallback* callback)
{
    SocialAuthenticateCallback* dropsError = nullptr;
    // A null callback stays null and is skipped when the answer comes. Wrapped in the lambda, it
    // would look like a real handler and be dereferenced.
    if (callback != nullptr)
        dropsError = SocialAuthenticateCallback::FromLambda([callback](bool success, Tarvik::String*)
                                                            { callback->Invoke(success); });
    // The type of dropsError selects the other overload, so this does not call itself.
    static_cast<ISocialProvider*>(this)->Authenticate(user, dropsError);
}

// Signed out, the callback gets false before this method returns. Otherwise it travels with the
// request, and TriggerFriendsCallbackWrapper takes it back together with the result.
void GameCenterPlatform::LoadFriends(ISocialLocalUser*, SocialResultCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    s_LoadFriends(ToScriptingObject(callback));
}

void GameCenterPlatform::LoadUsers(Tarvik::Array<Tarvik::String*>* userIDs, SocialProfilesCallback* callback)
{
    if (!CheckSignedIn())
    {
        // The refusal is an empty array, not null, so a handler can read the length without a null
        // test. It looks the same as a load that found nobody.
        if (callback != nullptr)
            callback->Invoke(Tarvik::Array<SocialUserProfile*>::New(0));
        return;
    }
    s_LoadUsers(ToScriptingObject(userIDs), ToScriptingObject(callback));
}

// On success the descriptions collect in s_AchievementDescriptions, and
// TriggerAchievementDescriptionCallback delivers them. Signed out, the callback gets a new empty
// array and the static one is left as it was.
void GameCenterPlatform::LoadAchievementDescriptions(SocialDescriptionsCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(Tarvik::Array<SocialAchievementDescription*>::New(0));
        return;
    }
    s_LoadDescriptions(ToScriptingObject(callback));
}

// Unlike descriptions and profiles, achievements are not gathered in a static array:
// AchievementCallbackWrapper receives all records in one call.
void GameCenterPlatform::LoadAchievements(SocialAchievementsCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(Tarvik::Array<SocialAchievement*>::New(0));
        return;
    }
    s_LoadAchievements(ToScriptingObject(callback));
}

// The progress goes to the engine as given, with no clamping or rounding here. Signed out, nothing
// is sent or kept for later, so the script has to report again after a false.
void GameCenterPlatform::ReportProgress(Tarvik::String* id, double progress, SocialResultCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    s_ReportProgress(ToScriptingObject(id), progress, ToScriptingObject(callback));
}

// The score is passed as a whole 64-bit number, matching System.Int64 in the call's signature. A
// score reported while signed out is not queued.
void GameCenterPlatform::ReportScore(int64_t score, Tarvik::String* board, SocialResultCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    s_ReportScore(score, ToScriptingObject(board), ToScriptingObject(callback));
}

// Loads by category name alone. LoadBoardScores is the variant that also applies a range, a user
// filter and scopes.
void GameCenterPlatform::LoadScores(Tarvik::String* category, SocialScoresCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(Tarvik::Array<SocialScore*>::New(0));
        return;
    }
    s_LoadScores(ToScriptingObject(category), ToScriptingObject(callback));
}

void GameCenterPlatform::LoadBoardScores(ISocialLeaderboard* board, SocialResultCallback* callback)
{
    if (!CheckSignedIn())
    {
        if (callback != nullptr)
            callback->Invoke(false);
        return;
    }
    // The checked reference stops a null result of the cast here, before anything is added to
    // s_Leaderboards.
    SocialLeaderboard* generic = Tarvik::Ref<SocialLeaderboard>(Tarvik::Cast<SocialLeaderboard>(board)).operator->();
    GcLeaderboard* load = Tarvik::New<GcLeaderboard>(generic);
    // Added before the load starts, so IsBoardLoading can find it from the first moment.
    s_Leaderboards->Add(load);
    // An empty filter is passed on as null, while one with a single id goes through unchanged. A
    // null filter does not get that far: the checked reference throws.
    Tarvik::Array<Tarvik::String*>* filter = generic->GetUserFilter();
    if (Tarvik::Ref<Tarvik::Array<Tarvik::String*>>(filter)->Length() == 0)
        filter = nullptr;
    // The other settings are read from the board now, at the time of the request.
    load->StartLoad(board->get_id(), board->get_range(), filter, board->get_userScope(), board->get_timeScope(),
                    callback);
}

// Answers false when signed out and for a board that has no load in the list; neither case throws.
bool GameCenterPlatform::IsBoardLoading(ISocialLeaderboard* board)
{
    if (!CheckSignedIn())
        return false;
    SocialLeaderboard* generic = Tarvik::Cast<SocialLeaderboard>(board);
    for (int32_t i = 0; i < s_Leaderboards->Count(); ++i)
    {
        GcLeaderboard* load = (*s_Leaderboards)[i];
        // Compares object identity, not ids: a second board object with the same id does not match
        // a load started for the first.
        if (load->m_GenericLeaderboard == generic)
            return load->IsLoading();
    }
    return false;
}

// Signed out, nothing is shown, and the log line from CheckSignedIn is the only sign of it.
void GameCenterPlatform::ShowAchievementsUI()
{
    if (CheckSignedIn())
        s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (CheckSignedIn())
        s_ShowLeaderboardUI();
}

// Makes no sign-in check, so a script can prepare a board before the user signs in; the check
// comes when its scores are loaded.
SocialLeaderboard* GameCenterPlatform::NewLeaderboard()
{
    return Tarvik::New<SocialLeaderboard>();
}

SocialAchievement* GameCenterPlatform::NewAchievement()
{
    return Tarvik::New<SocialAchievement>();
}

void GameCenterPlatform::ResetAllAchievements(SocialResultCallback* callback)
{
    EnsureState();
    // Set before the engine call, which takes no callback; TriggerResetAchievementCallback reads
    // it from here. No sign-in check is made on this path.
    s_PendingResetCallback = callback;
    s_ResetAllAchievements();
}

// Needs no EnsureState, as neither this method nor ShowBoardUI touches the static fields.
void GameCenterPlatform::EnableCompletionBanner(bool value)
{
    s_ShowDefaultAchievementBanner(value);
}

// Unlike ShowLeaderboardUI, this goes to the engine without a sign-in check, and the time scope is
// passed on as a plain number.
void GameCenterPlatform::ShowBoardUI(Tarvik::String* id, int32_t timeScope)
{
    s_ShowSpecificLeaderboardUI(ToScriptingObject(id), timeScope);
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Tarvik::String* error)
{
    // Comes before the callback so that the handler already sees the new name, id and signed-in
    // flag. It also runs after a failed sign-in, which brings the flag up to date.
    PopulateLocalUser();
    if (SocialAuthenticateCallback* callback = s_PendingAuthCallback)
    {
        // Only 1 counts as success; 0 or 2 would both report false. The error text is passed on in
        // either case.
        callback->Invoke(result == 1, error);
        s_PendingAuthCallback = nullptr;
    }
}

void GameCenterPlatform::PopulateLocalUser()
{
    // Made here too: an answer may come before anything asked for the local user (at once, on a device without
    // Game Center), and its callback must still be reached.
    SocialLocalUser* user = LocalUser();
    // The existing object is updated in place, so a script that got the user earlier sees the new
    // values. All five are read again on each call.
    user->MarkAuthenticated(s_GetAuthenticated());
    user->AssignName(FromScriptingObject<Tarvik::String>(s_UserName()));
    user->AssignId(FromScriptingObject<Tarvik::String>(s_UserID()));
    user->MarkUnderage(s_GetIsUnderage());
    user->AssignImage(FromScriptingObject<Texture2D>(s_GetUserImage()));
}

// Takes the pointer by reference so that the static field itself is replaced. An array that
// already has the right length is kept with its entries, ready for the Set calls to overwrite:
// with 3 profiles held, size 3 keeps the array and size 4 makes a new one.
void GameCenterPlatform::ResizeProfileArray(Tarvik::Array<SocialUserProfile*>*& array, int32_t size)
{
    if (array == nullptr || array->Length() != size)
        array = Tarvik::Array<SocialUserProfile*>::New(size);
}

void GameCenterPlatform::SafeSetUserImage(Tarvik::Array<SocialUserProfile*>*& array, Texture2D* texture, int32_t number)
{
    const int32_t length = Tarvik::Ref<Tarvik::Array<SocialUserProfile*>>(array)->Length();
    // A bad number is logged and the image dropped instead of an exception being thrown. With 3
    // profiles, 0 to 2 pass; with none, every number is refused.
    if (number < 0 || number >= length)
    {
        Log("Game Center: no user profile " + std::to_string(number) + " for an image");
        Log("Game Center: " + std::to_string(length) + " user profiles are loaded; the image is dropped");
        return;
    }
    // A slot inside the range can still be empty, and the checked reference then throws, so the
    // profile has to be stored before its image.
    Tarvik::Ref<SocialUserProfile>((*array)[number])->AssignImage(texture);
}

// Has to come before SetFriends and SetFriendImage, which index into the array sized here.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    EnsureState();
    ResizeProfileArray(s_FriendProfiles, size);
}

// The counterpart for LoadUsers: friends and looked-up users have separate arrays, so loading one
// kind leaves the other alone.
void GameCenterPlatform::ClearUsers(int32_t size)
{
    EnsureState();
    ResizeProfileArray(s_LoadedProfiles, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    EnsureState();
    // The array goes in with the index, and this method makes no range check of its own.
    data.StoreInto(s_FriendProfiles, number);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    EnsureState();
    data.StoreInto(s_LoadedProfiles, number);
}

void GameCenterPlatform::SetFriendImage(Texture2D* texture, int32_t number)
{
    EnsureState();
    SafeSetUserImage(s_FriendProfiles, texture, number);
}

void GameCenterPlatform::SetUserImage(Texture2D* texture, int32_t number)
{
    EnsureState();
    SafeSetUserImage(s_LoadedProfiles, texture, number);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(SocialResultCallback* callback, int32_t result)
{
    // LocalUser also runs the class initializer, so the array read next has been set up.
    SocialLocalUser* user = LocalUser();
    // Assigned before the callback, so a handler can read the friends from the local user. This
    // does not depend on the result.
    if (s_FriendProfiles != nullptr)
        user->AssignFriends(s_FriendProfiles);
    if (callback != nullptr)
        callback->Invoke(result == 1);
}

// Passes on the static array itself, with no copy made here. There is no result code, so a load
// that found nobody shows only as an empty array.
void GameCenterPlatform::TriggerUsersCallbackWrapper(SocialProfilesCallback* callback)
{
    EnsureState();
    if (callback != nullptr)
        callback->Invoke(s_LoadedProfiles);
}

// Follows the same rule as ResizeProfileArray, written out because the element type differs: an
// array of equal length is kept, any other is replaced.
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    EnsureState();
    if (s_AchievementDescriptions == nullptr || s_AchievementDescriptions->Length() != size)
        s_AchievementDescriptions = Tarvik::Array<SocialAchievementDescription*>::New(size);
}

// A number outside the array throws here, while SetAchievementDescriptionImage logs it and
// returns.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    EnsureState();
    // Bounds-checked: IndexOutOfRangeException.
    (*Tarvik::Ref<Tarvik::Array<SocialAchievementDescription*>>(s_AchievementDescriptions))[number] =
        data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Texture2D* texture, int32_t number)
{
    EnsureState();
    const int32_t length =
        Tarvik::Ref<Tarvik::Array<SocialAchievementDescription*>>(s_AchievementDescriptions)->Length();
    // With 10 descriptions, 9 is the last number accepted; 10 is logged as missing and its image
    // dropped.
    if (number < 0 || number >= length)
    {
        Log("Game Center: no achievement description " + std::to_string(number) + " of " + std::to_string(length) +
            " for an image");
        return;
    }
    // The description for this number must already be stored, as an empty slot throws here.
    Tarvik::Ref<SocialAchievementDescription>((*s_AchievementDescriptions)[number])->AssignImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(SocialDescriptionsCallback* callback)
{
    EnsureState();
    if (callback == nullptr || s_AchievementDescriptions == nullptr)
        return;
    // An empty result is logged but still delivered, so a waiting script gets its answer.
    if (s_AchievementDescriptions->Length() == 0)
        Log("Game Center: no achievement descriptions were loaded");
    callback->Invoke(s_AchievementDescriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(SocialAchievementsCallback* callback,
                                                    Tarvik::Array<GcAchievementData>* records)
{
    // Without a callback nothing is converted and the records are not even looked at; with one, a
    // null record array throws at the next step.
    if (callback == nullptr)
        return;
    const int32_t count = Tarvik::Ref<Tarvik::Array<GcAchievementData>>(records)->Length();
    if (count == 0)
        Log("Game Center: no achievements were loaded");
    // The script gets a new array of the same length and order, each engine record turned into its
    // own achievement object.
    Tarvik::Array<SocialAchievement*>* achievements = Tarvik::Array<SocialAchievement*>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*achievements)[i] = (*records)[i].ToAchievement();
    callback->Invoke(achievements);
}

// The records are converted only when there is a callback to receive them.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(SocialScoresCallback* callback, Tarvik::Array<GcScoreData>* records)
{
    if (callback != nullptr)
        callback->Invoke(ToScores(records));
}

// Any non-zero value is success here and in the two wrappers below, while the sign-in and friends
// answers accept only 1: a 2 is true here and false there.
void GameCenterPlatform::ProgressCallbackWrapper(SocialResultCallback* callback, int32_t success)
{
    if (callback != nullptr)
        callback->Invoke(success != 0);
}

void GameCenterPlatform::ScoreCallbackWrapper(SocialResultCallback* callback, int32_t success)
{
    if (callback != nullptr)
        callback->Invoke(success != 0);
}

void GameCenterPlatform::LeaderboardCallbackWrapper(SocialResultCallback* callback, int32_t success)
{
    if (callback != nullptr)
        callback->Invoke(success != 0);
}

void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    EnsureState();
    // As with the report wrappers, any non-zero result is success. Without a stored callback the
    // answer is ignored.
    if (SocialResultCallback* callback = s_PendingResetCallback)
        callback->Invoke(result != 0);
}
} // namespace ZorvaEngine::SocialPlatforms::GameCenter

using namespace ZorvaEngine::SocialPlatforms;
using namespace ZorvaEngine::SocialPlatforms::GameCenter;

TARVIK_REGISTER(ISocialProvider, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms", "ISocialProvider")
{
    r.Method("GetLocalPlayer", &ISocialProvider::GetLocalPlayer);
    // Both overloads are registered under one name and told apart by callback type, so each needs
    // a cast to choose its function.
    r.Method("Authenticate", static_cast<void (ISocialProvider::*)(ISocialLocalUser*, SocialAuthenticateCallback*)>(
                                 &ISocialProvider::Authenticate));
    r.Method("Authenticate", static_cast<void (ISocialProvider::*)(ISocialLocalUser*, SocialResultCallback*)>(
                                 &ISocialProvider::Authenticate));
    r.Method("LoadFriends", &ISocialProvider::LoadFriends);
    r.Method("LoadUsers", &ISocialProvider::LoadUsers);
    r.Method("LoadAchievementDescriptions", &ISocialProvider::LoadAchievementDescriptions);
    r.Method("LoadAchievements", &ISocialProvider::LoadAchievements);
    r.Method("ReportProgress", &ISocialProvider::ReportProgress);
    r.Method("ReportScore", &ISocialProvider::ReportScore);
    r.Method("LoadScores", &ISocialProvider::LoadScores);
    r.Method("LoadBoardScores", &ISocialProvider::LoadBoardScores);
    r.Method("IsBoardLoading", &ISocialProvider::IsBoardLoading);
    r.Method("ShowAchievementsUI", &ISocialProvider::ShowAchievementsUI);
    r.Method("ShowLeaderboardUI", &ISocialProvider::ShowLeaderboardUI);
    r.Method("NewLeaderboard", &ISocialProvider::NewLeaderboard);
    r.Method("NewAchievement", &ISocialProvider::NewAchievement);
}

TARVIK_REGISTER(GameCenterPlatform, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms.GameCenter",
                "GameCenterPlatform")
{
    // Ties the class to the interface registered above, whose method names are repeated here for
    // the class itself.
    r.Implements<ISocialProvider>();
    r.StaticField("s_PendingAuthCallback", &GameCenterPlatform::s_PendingAuthCallback);
    r.StaticField("s_AchievementDescriptions", &GameCenterPlatform::s_AchievementDescriptions);
    r.StaticField("s_FriendProfiles", &GameCenterPlatform::s_FriendProfiles);
    r.StaticField("s_LoadedProfiles", &GameCenterPlatform::s_LoadedProfiles);
    r.StaticField("s_PendingResetCallback", &GameCenterPlatform::s_PendingResetCallback);
    r.StaticField("s_LocalPlayer", &GameCenterPlatform::s_LocalPlayer);
    r.StaticField("s_Leaderboards", &GameCenterPlatform::s_Leaderboards);
    // This is what EnsureState sets off. Without it the leaderboard list would stay null and
    // LoadBoardScores would have nothing to add to.
    r.StaticConstructor(&GameCenterPlatform::InitializeClass);
    r.Constructor<>();
    r.Method("GetLocalPlayer", &GameCenterPlatform::GetLocalPlayer);
    r.Method("Authenticate", static_cast<void (GameCenterPlatform::*)(ISocialLocalUser*, SocialAuthenticateCallback*)>(
                                 &GameCenterPlatform::Authenticate));
    r.Method("Authenticate", static_cast<void (GameCenterPlatform::*)(ISocialLocalUser*, SocialResultCallback*)>(
                                 &GameCenterPlatform::Authenticate));
    r.Method("LoadFriends", &GameCenterPlatform::LoadFriends);
    r.Method("LoadUsers", &GameCenterPlatform::LoadUsers);
    r.Method("LoadAchievementDescriptions", &GameCenterPlatform::LoadAchievementDescriptions);
    r.Method("LoadAchievements", &GameCenterPlatform::LoadAchievements);
    r.Method("ReportProgress", &GameCenterPlatform::ReportProgress);
    r.Method("ReportScore", &GameCenterPlatform::ReportScore);
    r.Method("LoadScores", &GameCenterPlatform::LoadScores);
    r.Method("LoadBoardScores", &GameCenterPlatform::LoadBoardScores);
    r.Method("IsBoardLoading", &GameCenterPlatform::IsBoardLoading);
    r.Method("ShowAchievementsUI", &GameCenterPlatform::ShowAchievementsUI);
    r.Method("ShowLeaderboardUI", &GameCenterPlatform::ShowLeaderboardUI);
    r.Method("NewLeaderboard", &GameCenterPlatform::NewLeaderboard);
    r.Method("NewAchievement", &GameCenterPlatform::NewAchievement);
    r.Method("ResetAllAchievements", &GameCenterPlatform::ResetAllAchievements);
    r.Method("EnableCompletionBanner", &GameCenterPlatform::EnableCompletionBanner);
    r.Method("ShowBoardUI", &GameCenterPlatform::ShowBoardUI);
    // From here on come mainly the entry points for answers. The strings are the names they are
    // registered under, so a renamed C++ method has to keep its string.
    r.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper);
    r.Method("PopulateLocalUser", &GameCenterPlatform::PopulateLocalUser);
    r.Method("ClearFriends", &GameCenterPlatform::ClearFriends);
    r.Method("ClearUsers", &GameCenterPlatform::ClearUsers);
    r.Method("SetFriends", &GameCenterPlatform::SetFriends);
    r.Method("SetUser", &GameCenterPlatform::SetUser);
    r.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage);
    r.Method("SetUserImage", &GameCenterPlatform::SetUserImage);
    r.Method("SafeSetUserImage", &GameCenterPlatform::SafeSetUserImage);
    r.Method("ResizeProfileArray", &GameCenterPlatform::ResizeProfileArray);
    r.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper);
    r.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper);
    r.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions);
    r.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription);
    r.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage);
    r.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback);
    r.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper);
    r.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper);
    r.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper);
    r.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper);
    r.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper);
    r.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback);
}
