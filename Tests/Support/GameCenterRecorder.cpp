#include "Tests/Support/GameCenterRecorder.h"

#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Threads/Thread.h"
#include "ScriptAPI/Core/Texture.h"

#include "Tarvik/Registration.h"

#include <cstdio>
#include <mutex>

namespace gamecentertest::scripts
{
struct GcUserProfileData
{
    TARVIK_STRUCT(GcUserProfileData)
    Tarvik::String* userName;
    Tarvik::String* userID;
    int32_t isFriend;
    ZorvaEngine::Texture2D* image;
};

struct GcAchievementDescriptionData
{
    TARVIK_STRUCT(GcAchievementDescriptionData)
    Tarvik::String* m_Identifier;
    Tarvik::String* m_Title;
    ZorvaEngine::Texture2D* m_Image;
    Tarvik::String* m_AchievedDescription;
    Tarvik::String* m_UnachievedDescription;
    int32_t m_Hidden;
    int32_t m_Points;
};

struct GcAchievementData
{
    TARVIK_STRUCT(GcAchievementData)
    Tarvik::String* m_Identifier;
    double m_PercentCompleted;
    int32_t m_Completed;
    int32_t m_Hidden;
    int32_t m_LastReportedDate;
};

struct GcScoreData
{
    TARVIK_STRUCT(GcScoreData)
    Tarvik::String* m_Category;
    uint32_t m_ValueLow;
    int32_t m_ValueHigh;
    int32_t m_Date;
    Tarvik::String* m_FormattedValue;
    Tarvik::String* m_PlayerID;
    int32_t m_Rank;
};

class GameCenterPlatform final : public Tarvik::Object
{
    TARVIK_CLASS(GameCenterPlatform, Tarvik::Object)

public:
    static void AuthenticateCallbackWrapper(int32_t result, Tarvik::String* error);
    static void ClearFriends(int32_t size);
    static void ClearUsers(int32_t size);
    static void SetFriends(GcUserProfileData data, int32_t number);
    static void SetUser(GcUserProfileData data, int32_t number);
    static void SetFriendImage(ZorvaEngine::Texture2D* texture, int32_t number);
    static void SetUserImage(ZorvaEngine::Texture2D* texture, int32_t number);
    static void SafeSetUserImage(ZorvaEngine::Texture2D* texture, int32_t number);
    static void TriggerFriendsCallbackWrapper(Tarvik::Object* callback, int32_t result);
    static void TriggerUsersCallbackWrapper(Tarvik::Object* callback);
    static void ClearAchievementDescriptions(int32_t size);
    static void SetAchievementDescription(GcAchievementDescriptionData data, int32_t number);
    static void SetAchievementDescriptionImage(ZorvaEngine::Texture2D* texture, int32_t number);
    static void TriggerAchievementDescriptionCallback(Tarvik::Object* callback);
    static void AchievementCallbackWrapper(Tarvik::Object* callback, Tarvik::Array<GcAchievementData>* result);
    static void ProgressCallbackWrapper(Tarvik::Object* callback, int32_t success);
    static void TriggerResetAchievementCallback(int32_t result);
    static void ScoreCallbackWrapper(Tarvik::Object* callback, int32_t success);
    static void ScoreLoaderCallbackWrapper(Tarvik::Object* callback, Tarvik::Array<GcScoreData>* result);
    static void LeaderboardCallbackWrapper(Tarvik::Object* callback, int32_t success);
    static void PopulateLocalUser();
};

class GcLeaderboard final : public Tarvik::Object
{
    TARVIK_CLASS(GcLeaderboard, Tarvik::Object)

public:
    int32_t m_Id = 0;
    void SetScores(Tarvik::Array<GcScoreData>* scores);
    void SetLocalScore(GcScoreData score);
    void SetMaxRange(Tarvik::Object* maxRange);
    void SetTitle(Tarvik::String* title);
};
} // namespace gamecentertest::scripts

namespace gamecentertest
{
class RecordedCallback final : public Tarvik::Object
{
    TARVIK_CLASS(RecordedCallback, Tarvik::Object)

public:
    int32_t m_Id = 0;
};

namespace
{
using namespace gamecentertest::scripts;

std::mutex s_Mutex;
std::vector<Call> s_Calls;

std::string Show(const Tarvik::String* text)
{
    return text != nullptr ? text->ToUtf8() : "null";
}

std::string Show(int32_t value)
{
    return std::to_string(value);
}

std::string Show(const ZorvaEngine::Texture2D* texture)
{
    if (texture == nullptr)
        return "null";
    const ::Texture2D* native = static_cast<const ::Texture2D*>(static_cast<::Object*>(texture->GetCachedPtr()));
    if (native == nullptr)
        return "gone";
    return std::to_string(native->GetDataWidth()) + "x" + std::to_string(native->GetDataHeight());
}

std::string ShowCallback(const Tarvik::Object* callback)
{
    if (callback == nullptr)
        return "null";
    const RecordedCallback* recorded = Tarvik::As<RecordedCallback>(const_cast<Tarvik::Object*>(callback));
    return recorded != nullptr ? "cb" + std::to_string(recorded->m_Id) : "object";
}

std::string Show(const GcUserProfileData& data)
{
    return "{" + Show(data.userName) + "," + Show(data.userID) + "," + Show(data.isFriend) + "," + Show(data.image) +
           "}";
}

std::string Show(const GcAchievementDescriptionData& data)
{
    return "{" + Show(data.m_Identifier) + "," + Show(data.m_Title) + "," + Show(data.m_Image) + "," +
           Show(data.m_AchievedDescription) + "," + Show(data.m_UnachievedDescription) + "," + Show(data.m_Hidden) +
           "," + Show(data.m_Points) + "}";
}

std::string Show(const GcAchievementData& data)
{
    char percent[32];
    std::snprintf(percent, sizeof(percent), "%g", data.m_PercentCompleted);
    return "{" + Show(data.m_Identifier) + "," + percent + "," + Show(data.m_Completed) + "," + Show(data.m_Hidden) +
           "," + Show(data.m_LastReportedDate) + "}";
}

std::string Show(const GcScoreData& data)
{
    return "{" + Show(data.m_Category) + "," + std::to_string(data.m_ValueLow) + "," + Show(data.m_ValueHigh) + "," +
           Show(data.m_Date) + "," + Show(data.m_FormattedValue) + "," + Show(data.m_PlayerID) + "," +
           Show(data.m_Rank) + "}";
}

template <class T> std::string Show(const Tarvik::Array<T>* records)
{
    if (records == nullptr)
        return "null";
    std::string text = "[";
    for (int32_t i = 0; i < records->Length(); ++i)
        text += (i != 0 ? "," : "") + Show((*records)[i]);
    return text + "]";
}

void Record(std::string text)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Calls.push_back(Call{std::move(text), Thread::CurrentThreadIsMainThread()});
}

std::string Join(std::initializer_list<std::string> parts)
{
    std::string text;
    for (const std::string& part : parts)
        text += (text.empty() ? "" : ",") + part;
    return text;
}
} // namespace

std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Calls;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    for (const Call& call : Calls())
        texts.push_back(call.text);
    return texts;
}

void ClearCalls()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Calls.clear();
}

ScriptingObjectPtr NewCallback(int id)
{
    RecordedCallback* callback = Tarvik::New<RecordedCallback>();
    callback->m_Id = id;
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(callback));
}

ScriptingObjectPtr NewLeaderboard(int id)
{
    GcLeaderboard* leaderboard = Tarvik::New<GcLeaderboard>();
    leaderboard->m_Id = id;
    return reinterpret_cast<ScriptingObjectPtr>(static_cast<Tarvik::Object*>(leaderboard));
}
} // namespace gamecentertest

namespace gamecentertest::scripts
{
using gamecentertest::Join;
using gamecentertest::Record;
using gamecentertest::Show;
using gamecentertest::ShowCallback;

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Tarvik::String* error)
{
    Record("AuthenticateCallbackWrapper(" + Join({Show(result), Show(error)}) + ")");
}
void GameCenterPlatform::ClearFriends(int32_t size)
{
    Record("ClearFriends(" + Show(size) + ")");
}
void GameCenterPlatform::ClearUsers(int32_t size)
{
    Record("ClearUsers(" + Show(size) + ")");
}
void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t number)
{
    Record("SetFriends(" + Join({Show(data), Show(number)}) + ")");
}
void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t number)
{
    Record("SetUser(" + Join({Show(data), Show(number)}) + ")");
}
void GameCenterPlatform::SetFriendImage(ZorvaEngine::Texture2D* texture, int32_t number)
{
    Record("SetFriendImage(" + Join({Show(texture), Show(number)}) + ")");
}
void GameCenterPlatform::SetUserImage(ZorvaEngine::Texture2D* texture, int32_t number)
{
    Record("SetUserImage(" + Join({Show(texture), Show(number)}) + ")");
}
void GameCenterPlatform::SafeSetUserImage(ZorvaEngine::Texture2D* texture, int32_t number)
{
    Record("SafeSetUserImage(" + Join({Show(texture), Show(number)}) + ")");
}
void GameCenterPlatform::TriggerFriendsCallbackWrapper(Tarvik::Object* callback, int32_t result)
{
    Record("TriggerFriendsCallbackWrapper(" + Join({ShowCallback(callback), Show(result)}) + ")");
}
void GameCenterPlatform::TriggerUsersCallbackWrapper(Tarvik::Object* callback)
{
    Record("TriggerUsersCallbackWrapper(" + ShowCallback(callback) + ")");
}
void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    Record("ClearAchievementDescriptions(" + Show(size) + ")");
}
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t number)
{
    Record("SetAchievementDescription(" + Join({Show(data), Show(number)}) + ")");
}
void GameCenterPlatform::SetAchievementDescriptionImage(ZorvaEngine::Texture2D* texture, int32_t number)
{
    Record("SetAchievementDescriptionImage(" + Join({Show(texture), Show(number)}) + ")");
}
void GameCenterPlatform::TriggerAchievementDescriptionCallback(Tarvik::Object* callback)
{
    Record("TriggerAchievementDescriptionCallback(" + ShowCallback(callback) + ")");
}
void GameCenterPlatform::AchievementCallbackWrapper(Tarvik::Object* callback, Tarvik::Array<GcAchievementData>* result)
{
    Record("AchievementCallbackWrapper(" + Join({ShowCallback(callback), Show(result)}) + ")");
}
void GameCenterPlatform::ProgressCallbackWrapper(Tarvik::Object* callback, int32_t success)
{
    Record("ProgressCallbackWrapper(" + Join({ShowCallback(callback), Show(success)}) + ")");
}
void GameCenterPlatform::TriggerResetAchievementCallback(int32_t result)
{
    Record("TriggerResetAchievementCallback(" + Show(result) + ")");
}
void GameCenterPlatform::ScoreCallbackWrapper(Tarvik::Object* callback, int32_t success)
{
    Record("ScoreCallbackWrapper(" + Join({ShowCallback(callback), Show(success)}) + ")");
}
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Tarvik::Object* callback, Tarvik::Array<GcScoreData>* result)
{
    Record("ScoreLoaderCallbackWrapper(" + Join({ShowCallback(callback), Show(result)}) + ")");
}
void GameCenterPlatform::LeaderboardCallbackWrapper(Tarvik::Object* callback, int32_t success)
{
    Record("LeaderboardCallbackWrapper(" + Join({ShowCallback(callback), Show(success)}) + ")");
}
void GameCenterPlatform::PopulateLocalUser()
{
    Record("PopulateLocalUser()");
}

void GcLeaderboard::SetScores(Tarvik::Array<GcScoreData>* scores)
{
    Record("lb" + std::to_string(m_Id) + ".SetScores(" + Show(scores) + ")");
}
void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    Record("lb" + std::to_string(m_Id) + ".SetLocalScore(" + Show(score) + ")");
}
void GcLeaderboard::SetMaxRange(Tarvik::Object* maxRange)
{
    Record("lb" + std::to_string(m_Id) + ".SetMaxRange(" + std::to_string(Tarvik::Unbox<uint32_t>(maxRange)) + ")");
}
void GcLeaderboard::SetTitle(Tarvik::String* title)
{
    Record("lb" + std::to_string(m_Id) + ".SetTitle(" + Show(title) + ")");
}
} // namespace gamecentertest::scripts

#define GC_NS "ZorvaEngine.SocialPlatforms.GameCenter"
using namespace gamecentertest::scripts;

TARVIK_REGISTER(GcUserProfileData, gamecentertest::kGameCenterModuleImage, GC_NS, "GcUserProfileData")
{
    r.Field("userName", &GcUserProfileData::userName);
    r.Field("userID", &GcUserProfileData::userID);
    r.Field("isFriend", &GcUserProfileData::isFriend);
    r.Field("image", &GcUserProfileData::image);
}
TARVIK_REGISTER(GcAchievementDescriptionData, gamecentertest::kGameCenterModuleImage, GC_NS,
                "GcAchievementDescriptionData")
{
    r.Field("m_Identifier", &GcAchievementDescriptionData::m_Identifier);
    r.Field("m_Title", &GcAchievementDescriptionData::m_Title);
    r.Field("m_Image", &GcAchievementDescriptionData::m_Image);
    r.Field("m_AchievedDescription", &GcAchievementDescriptionData::m_AchievedDescription);
    r.Field("m_UnachievedDescription", &GcAchievementDescriptionData::m_UnachievedDescription);
    r.Field("m_Hidden", &GcAchievementDescriptionData::m_Hidden);
    r.Field("m_Points", &GcAchievementDescriptionData::m_Points);
}
TARVIK_REGISTER(GcAchievementData, gamecentertest::kGameCenterModuleImage, GC_NS, "GcAchievementData")
{
    r.Field("m_Identifier", &GcAchievementData::m_Identifier);
    r.Field("m_PercentCompleted", &GcAchievementData::m_PercentCompleted);
    r.Field("m_Completed", &GcAchievementData::m_Completed);
    r.Field("m_Hidden", &GcAchievementData::m_Hidden);
    r.Field("m_LastReportedDate", &GcAchievementData::m_LastReportedDate);
}
TARVIK_REGISTER(GcScoreData, gamecentertest::kGameCenterModuleImage, GC_NS, "GcScoreData")
{
    r.Field("m_Category", &GcScoreData::m_Category);
    r.Field("m_ValueLow", &GcScoreData::m_ValueLow);
    r.Field("m_ValueHigh", &GcScoreData::m_ValueHigh);
    r.Field("m_Date", &GcScoreData::m_Date);
    r.Field("m_FormattedValue", &GcScoreData::m_FormattedValue);
    r.Field("m_PlayerID", &GcScoreData::m_PlayerID);
    r.Field("m_Rank", &GcScoreData::m_Rank);
}
TARVIK_REGISTER(GameCenterPlatform, gamecentertest::kGameCenterModuleImage, GC_NS, "GameCenterPlatform")
{
    r.Method("AuthenticateCallbackWrapper", &GameCenterPlatform::AuthenticateCallbackWrapper);
    r.Method("ClearFriends", &GameCenterPlatform::ClearFriends);
    r.Method("ClearUsers", &GameCenterPlatform::ClearUsers);
    r.Method("SetFriends", &GameCenterPlatform::SetFriends);
    r.Method("SetUser", &GameCenterPlatform::SetUser);
    r.Method("SetFriendImage", &GameCenterPlatform::SetFriendImage);
    r.Method("SetUserImage", &GameCenterPlatform::SetUserImage);
    r.Method("SafeSetUserImage", &GameCenterPlatform::SafeSetUserImage);
    r.Method("TriggerFriendsCallbackWrapper", &GameCenterPlatform::TriggerFriendsCallbackWrapper);
    r.Method("TriggerUsersCallbackWrapper", &GameCenterPlatform::TriggerUsersCallbackWrapper);
    r.Method("ClearAchievementDescriptions", &GameCenterPlatform::ClearAchievementDescriptions);
    r.Method("SetAchievementDescription", &GameCenterPlatform::SetAchievementDescription);
    r.Method("SetAchievementDescriptionImage", &GameCenterPlatform::SetAchievementDescriptionImage);
    r.Method("TriggerAchievementDescriptionCallback", &GameCenterPlatform::TriggerAchievementDescriptionCallback);
    r.Method("AchievementCallbackWrapper", &GameCenterPlatform::AchievementCallbackWrapper);
    r.Method("ProgressCallbackWrapper", &GameCenterPlatform::ProgressCallbackWrapper);
    r.Method("TriggerResetAchievementCallback", &GameCenterPlatform::TriggerResetAchievementCallback);
    r.Method("ScoreCallbackWrapper", &GameCenterPlatform::ScoreCallbackWrapper);
    r.Method("ScoreLoaderCallbackWrapper", &GameCenterPlatform::ScoreLoaderCallbackWrapper);
    r.Method("LeaderboardCallbackWrapper", &GameCenterPlatform::LeaderboardCallbackWrapper);
    r.Method("PopulateLocalUser", &GameCenterPlatform::PopulateLocalUser);
}
TARVIK_REGISTER(GcLeaderboard, gamecentertest::kGameCenterModuleImage, GC_NS, "GcLeaderboard")
{
    r.Field("m_Id", &GcLeaderboard::m_Id);
    r.Method("SetScores", &GcLeaderboard::SetScores);
    r.Method("SetLocalScore", &GcLeaderboard::SetLocalScore);
    r.Method("SetMaxRange", &GcLeaderboard::SetMaxRange);
    r.Method("SetTitle", &GcLeaderboard::SetTitle);
}
TARVIK_REGISTER(gamecentertest::RecordedCallback, gamecentertest::kGameCenterModuleImage, "Tests", "RecordedCallback")
{
    r.Field("m_Id", &gamecentertest::RecordedCallback::m_Id);
}
