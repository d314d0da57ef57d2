/*
 * Turns the Game Center bridge's script calls, and the answers that reach script callbacks, into
 * short texts that tests can compare. An observer installed during static initialisation formats
 * each reported call with its arguments and notes whether it ran on the main thread; the callbacks
 * from NewCallback record their results in a second list. One mutex guards both lists, and readers
 * get copies. GameCenterScriptFixture restarts the platform's static state, then removes new
 * textures and restores the format capabilities when it ends.
 */
#include "Tests/Support/GameCenterRecorder.h"

#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterCallbacks.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <cstdio>
#include <cstring>
#include <mutex>

namespace gamecentertest
{
// The target of the test callbacks: records what each one gets.
class RecordedCallback final : public Tarvik::Object
{
    TARVIK_CLASS(RecordedCallback, Tarvik::Object)

public:
    // Shown as cb plus the number in call texts and answers alike, so a test can match a callback
    // that was passed in with the answer it got.
    int32_t m_Id = 0;

    void OnResult(bool success);
    void OnAuthenticate(bool success, Tarvik::String* error);
    template <class T> void OnArray(Tarvik::Array<T>* results);
};

namespace
{
using namespace ZorvaEngine::SocialPlatforms;

std::mutex s_Mutex;
std::vector<Call> s_Calls;
std::vector<std::string> s_Answers;

// Strings go in without quotes, so a null string and the text "null" read the same.
std::string Show(ScriptingStringPtr text)
{
    return text != nullptr ? std::string(ScriptingStringToUtf8(text).c_str()) : "null";
}

std::string Show(int32_t value)
{
    return std::to_string(value);
}

// The run-time class picks the text: a 64 by 32 texture gives "64x32", or "gone" once its native
// object is missing; a delegate bound to RecordedCallback 7 gives "cb7"; a leaderboard gives its
// id, or "lb?" with no inner board. A delegate with some other target falls through to "object".
std::string ShowObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return "null";
    Tarvik::Object* script = reinterpret_cast<Tarvik::Object*>(object);
    if (ZorvaEngine::Texture2D* texture = Tarvik::As<ZorvaEngine::Texture2D>(script))
    {
        const ::Texture2D* native = static_cast<const ::Texture2D*>(static_cast<::Object*>(texture->GetCachedPtr()));
        if (native == nullptr)
            return "gone";
        return std::to_string(native->GetDataWidth()) + "x" + std::to_string(native->GetDataHeight());
    }
    if (Tarvik::DelegateBase* callback = Tarvik::As<Tarvik::DelegateBase>(script))
        if (RecordedCallback* recorded = Tarvik::As<RecordedCallback>(callback->GetTarget()))
            return "cb" + std::to_string(recorded->m_Id);
    if (auto* leaderboard = Tarvik::As<ZorvaEngine::SocialPlatforms::GameCenter::GcLeaderboard>(script))
        return leaderboard->m_GenericLeaderboard != nullptr ? leaderboard->m_GenericLeaderboard->get_id()->ToUtf8()
                                                            : "lb?";
    return "object";
}

std::string Show(const GcUserProfileData& data)
{
    return "{" + Show(data.userName) + "," + Show(data.userID) + "," + Show(data.isFriend) + "," +
           ShowObject(data.image) + "}";
}

std::string Show(const GcAchievementDescriptionData& data)
{
    return "{" + Show(data.identifier) + "," + Show(data.title) + "," + ShowObject(data.image) + "," +
           Show(data.achievedDescription) + "," + Show(data.unachievedDescription) + "," + Show(data.hidden) + "," +
           Show(data.points) + "}";
}

std::string Show(const GcAchievementData& data)
{
    char percent[32];
    // %g keeps six significant digits and drops trailing zeros: 50.0 shows as 50, and 33.333333 as
    // 33.3333.
    std::snprintf(percent, sizeof(percent), "%g", data.percentComplete);
    return "{" + Show(data.identifier) + "," + percent + "," + Show(data.completed) + "," + Show(data.hidden) + "," +
           Show(data.lastReportedDate) + "}";
}

std::string Show(const GcScoreData& data)
{
    // The two halves of the score are shown apart, the low one unsigned: with all its bits set it
    // reads 4294967295, not -1.
    return "{" + Show(data.leaderboardIdentifier) + "," + std::to_string(uint32_t(data.valueLow)) + "," +
           Show(data.valueHigh) + "," + Show(data.date) + "," + Show(data.formattedValue) + "," + Show(data.playerID) +
           "," + Show(data.rank) + "}";
}

// The records lie inline in the array, so the element size is passed along and each address is
// read as a Record. Record must therefore match the array's real element type, which is not
// checked here. An empty array gives "[]", a null one "null".
template <class Record> std::string ShowRecords(ScriptingArrayPtr records)
{
    if (records == nullptr)
        return "null";
    std::string text = "[";
    for (int i = 0; i < ScriptingArrayLength(records); ++i)
        text += (i != 0 ? "," : "") +
                Show(*static_cast<const Record*>(ScriptingArrayElementPtr(records, int32_t(sizeof(Record)), i)));
    return text + "]";
}

bool Is(const char* method, const char* name)
{
    return std::strcmp(method, name) == 0;
}

// One argument as the method takes it.
std::string ShowArgument(const char* method, const ScriptingArguments& arguments, int index)
{
    // What the pointer means depends on the kind: for an int or a struct it leads to the value,
    // while for a string, an object or an array it is the reference itself, hence the casts
    // without a dereference.
    const void* value = arguments.GetArgumentPointers()[index];
    switch (arguments.GetKindAt(index))
    {
    case ScriptingArguments::kInt:
        return Show(*static_cast<const int32_t*>(value));
    case ScriptingArguments::kString:
        return Show(static_cast<ScriptingStringPtr>(const_cast<void*>(value)));
    case ScriptingArguments::kObject:
        // This method's argument is a boxed uint32_t, which ShowObject would show only as
        // "object".
        if (Is(method, "SetMaxRange") && value != nullptr)
            return std::to_string(Tarvik::Unbox<uint32_t>(static_cast<Tarvik::Object*>(const_cast<void*>(value))));
        return ShowObject(static_cast<ScriptingObjectPtr>(const_cast<void*>(value)));
    case ScriptingArguments::kStruct:
        // The kind does not tell which struct it is, so the method name decides. A new method that
        // passes a struct shows as "struct" until it has a case here.
        if (Is(method, "SetFriends") || Is(method, "SetUser"))
            return Show(*static_cast<const GcUserProfileData*>(value));
        if (Is(method, "SetAchievementDescription"))
            return Show(*static_cast<const GcAchievementDescriptionData*>(value));
        if (Is(method, "SetLocalScore"))
            return Show(*static_cast<const GcScoreData*>(value));
        return "struct";
    case ScriptingArguments::kArray:
    {
        ScriptingArrayPtr array = static_cast<ScriptingArrayPtr>(const_cast<void*>(value));
        if (Is(method, "AchievementCallbackWrapper"))
            return ShowRecords<GcAchievementData>(array);
        // Arrays of the remaining methods are read as scores. A method with another record type
        // needs its own case above, or its elements would be read with the wrong layout.
        return ShowRecords<GcScoreData>(array);
    }
    default:
        return "?";
    }
}

// SetMaxRange with 10 on a target shown as lb5 gives "lb5.SetMaxRange(10)"; a null target leaves
// out the prefix and the dot.
void RecordScriptCall(const char* method, ScriptingObjectPtr target, const ScriptingArguments& arguments)
{
    std::string text = target != nullptr ? ShowObject(target) + "." + method + "(" : std::string(method) + "(";
    for (int i = 0; i < arguments.GetCount(); ++i)
        text += (i != 0 ? "," : "") + ShowArgument(method, arguments, i);
    text += ")";
    // The text is finished before the lock is taken, so the lock covers just the append and the
    // thread check.
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Calls.push_back(Call{std::move(text), Thread::CurrentThreadIsMainThread()});
}

void RecordAnswer(std::string text)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Answers.push_back(std::move(text));
}

// Every program that records sees the bridge's calls from its start.
const bool s_Observing = []
{
    // The mutex and the lists are defined earlier in this file, so they are constructed before the
    // observer can be called.
    SetGameCenterScriptCallObserver(&RecordScriptCall);
    return true;
}();
} // namespace

void RecordedCallback::OnResult(bool success)
{
    RecordAnswer("cb" + std::to_string(m_Id) + "(" + (success ? "True" : "False") + ")");
}

// A failure with the error "denied" on callback 2 gives "cb2(False,denied)"; without an error the
// second part is "null".
void RecordedCallback::OnAuthenticate(bool success, Tarvik::String* error)
{
    RecordAnswer("cb" + std::to_string(m_Id) + "(" + (success ? "True" : "False") + "," +
                 (error != nullptr ? error->ToUtf8() : "null") + ")");
}

// Only the length is recorded, not the elements: three results for callback 4 give "cb4([3])", a
// null array "cb4(null)".
template <class T> void RecordedCallback::OnArray(Tarvik::Array<T>* results)
{
    RecordAnswer("cb" + std::to_string(m_Id) + "(" +
                 (results != nullptr ? "[" + std::to_string(results->Length()) + "]" : "null") + ")");
}

std::vector<Call> Calls()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Calls;
}

std::vector<std::string> Texts()
{
    std::vector<std::string> texts;
    // Calls() locks and returns a copy that lives for the whole loop, so the mutex must not be
    // held here: it is not recursive.
    for (const Call& call : Calls())
        texts.push_back(call.text);
    return texts;
}

std::vector<std::string> Answers()
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    return s_Answers;
}

void ClearCalls()
{
    // Both lists are emptied under one lock, so no record can land between the two clears.
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Calls.clear();
    s_Answers.clear();
}

// Each kind gets the delegate type that fits one of RecordedCallback's methods; the four array
// kinds share OnArray, instantiated for their element type. ShowObject later finds the id through
// the delegate's target.
ScriptingObjectPtr NewCallback(int id, CallbackKind kind)
{
    RecordedCallback* target = Tarvik::New<RecordedCallback>();
    target->m_Id = id;
    Tarvik::Object* callback = nullptr;
    switch (kind)
    {
    case CallbackKind::kResult:
        callback = SocialResultCallback::Create(target, &RecordedCallback::OnResult);
        break;
    case CallbackKind::kAuthenticate:
        callback = SocialAuthenticateCallback::Create(target, &RecordedCallback::OnAuthenticate);
        break;
    case CallbackKind::kProfiles:
        callback = SocialProfilesCallback::Create(target, &RecordedCallback::OnArray<SocialUserProfile*>);
        break;
    case CallbackKind::kDescriptions:
        callback =
            SocialDescriptionsCallback::Create(target, &RecordedCallback::OnArray<SocialAchievementDescription*>);
        break;
    case CallbackKind::kAchievements:
        callback = SocialAchievementsCallback::Create(target, &RecordedCallback::OnArray<SocialAchievement*>);
        break;
    case CallbackKind::kScores:
        callback = SocialScoresCallback::Create(target, &RecordedCallback::OnArray<SocialScore*>);
        break;
    }
    return reinterpret_cast<ScriptingObjectPtr>(callback);
}

// The board with the id, "lb5" for 5, is wrapped in a GcLeaderboard, the class that ShowObject
// looks for when it shows a leaderboard.
ScriptingObjectPtr NewLeaderboard(int id)
{
    SocialLeaderboard* board = Tarvik::New<SocialLeaderboard>();
    board->set_id(Tarvik::String::New("lb" + std::to_string(id)));
    // The step through Tarvik::Object matters because ShowObject reinterprets the pointer as
    // exactly that type.
    return reinterpret_cast<ScriptingObjectPtr>(
        static_cast<Tarvik::Object*>(Tarvik::New<ZorvaEngine::SocialPlatforms::GameCenter::GcLeaderboard>(board)));
}
namespace
{
// A new script texture's format, RGBA32, in both colour spaces.
constexpr GraphicsFormat kTextureFormats[2] = {kFormatRGBA8_SRGB, kFormatRGBA8_UNorm};
} // namespace

GameCenterScriptFixture::GameCenterScriptFixture()
{
    // The platform's static state outlives a test's domain: it starts anew as its static constructor leaves it.
    Tarvik::EnsureClassInitialized<ZorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform>();
    ZorvaEngine::SocialPlatforms::GameCenter::GameCenterPlatform::InitializeClass();
    for (int i = 0; i < 2; ++i)
    {
        // All usage bits are set for both formats, so that a check of these bits passes whatever
        // the current capabilities say; the destructor writes the saved bits back.
        m_SavedUsage[i] = GetGraphicsCaps().formatUsage[kTextureFormats[i]];
        GetGraphicsCaps().formatUsage[kTextureFormats[i]] = ~0u;
    }
    dynamic_array<::Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<::Texture2D>(), textures, false);
    // Ids are kept rather than pointers, since the address of a destroyed texture can be used
    // again by a new one.
    for (::Object* texture : textures)
        m_TexturesBefore.insert(texture->GetInstanceID());
}

GameCenterScriptFixture::~GameCenterScriptFixture()
{
    ::GameCenter::GcLocalUser::GetInstance().Forget();
    dynamic_array<::Object*> textures(kMemTempAlloc);
    FindObjectsOfType(TypeOf<::Texture2D>(), textures, false);
    // Textures absent at construction were made during the fixture's life and are destroyed; older
    // ones stay. The loop runs over a list gathered beforehand, not over the live set of objects.
    for (::Object* texture : textures)
        if (m_TexturesBefore.count(texture->GetInstanceID()) == 0)
            DestroyObjectHighLevel(texture);
    for (int i = 0; i < 2; ++i)
        GetGraphicsCaps().formatUsage[kTextureFormats[i]] = m_SavedUsage[i];
}
} // namespace gamecentertest

TARVIK_REGISTER(gamecentertest::RecordedCallback, gamecentertest::kGameCenterModuleImage, "Tests", "RecordedCallback")
{
    // The callback methods need no entry here, as NewCallback binds them by member pointer.
    r.Field("m_Id", &gamecentertest::RecordedCallback::m_Id);
}
