/*
 * Reports scores, and loads them either for a one-off callback or for a script's leaderboard. Both
 * kinds of load meet in StartScoreLoad and FinishScoreLoad, where a null native leaderboard
 * selects the immediate answer over the queued one. With a player list the players are fetched
 * first, and the platform leaderboard is made when they arrive. Reference counts keep the native
 * object alive across these steps, while its mutex and disposed flag stop a late step from
 * touching a disposed leaderboard. When a needed GameKit class is absent, a request ends without a
 * callback.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLeaderboard.h"

#include "Platform/iOS/SystemLog.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "artifacts/iOS/codegenerator/GameCenterScriptingClasses.h"

namespace GameCenter
{
namespace
{
// One pending step's hold on a native leaderboard.
class LeaderboardHold
{
public:
    // Null is allowed and counts nothing: LoadScores has no native leaderboard.
    explicit LeaderboardHold(GcLeaderboard* leaderboard) : m_Leaderboard(leaderboard)
    {
        if (m_Leaderboard != nullptr)
            m_Leaderboard->Retain();
    }
    // Each copy of a completion handler copies its hold, so every copy takes a reference of its
    // own to balance the Release in its destructor.
    LeaderboardHold(const LeaderboardHold& other) : LeaderboardHold(other.m_Leaderboard) {}
    LeaderboardHold& operator=(const LeaderboardHold&) = delete;
    ~LeaderboardHold()
    {
        if (m_Leaderboard != nullptr)
            m_Leaderboard->Release();
    }
    GcLeaderboard* get() const { return m_Leaderboard; }

private:
    GcLeaderboard* m_Leaderboard;
};

void CallGcScriptLeaderboard(ScriptingObjectPtr scriptLeaderboard, const char* method,
                             const ScriptingArguments& arguments)
{
    ScriptingInvocation invocation(scriptLeaderboard, method);
    // Assigns only the arguments part; the target and method given to the constructor stay as they
    // are.
    static_cast<ScriptingArguments&>(invocation) = arguments;
    // A call that does not pass the check is dropped silently, and the caller goes on with the
    // next one.
    if (!invocation.Check())
        return;
    NotifyGameCenterScriptCall(method, scriptLeaderboard, arguments);
    invocation.Invoke();
}

// Hands the loaded scores over: without a native leaderboard to "ScoreLoaderCallbackWrapper" at once, with
// one to the script leaderboard and then "LeaderboardCallbackWrapper" queued.
void FinishScoreLoad(const ios::GKLeaderboard& platform, GcLeaderboard* leaderboard,
                     const GameCenterCallbackRef& callback, const ios::GKScoreArray& scores,
                     const ios::GKErrorRef& error)
{
    GameCenterScriptScope scope;
    ScriptingClassPtr recordClass = GameCenterScriptingClasses::Get().gcScoreData;
    ScriptingArrayPtr records =
        NewGameCenterRecordArray<GcScoreData>(recordClass, error != nullptr ? 0 : scores.size());
    if (error != nullptr)
        ios::NSLog("Failed to load scores %s\n", error->localizedDescription.c_str());
    else
    {
        for (size_t i = 0; i < scores.size(); ++i)
        {
            const ios::GKScore& score = *scores[i];
            const std::optional<std::string> playerID =
                score.player != nullptr ? score.player->playerID() : std::nullopt;
            // The printed number is the zero-based array index, not the score's rank.
            ios::NSLog("Nr %d: %s - %s - %s\n", int(i), playerID.value_or("(null)").c_str(),
                       score.formattedValue.value_or("(null)").c_str(), DescribeGameKitDate(score.date).c_str());
            GcScoreData record;
            FillGcScoreData(score, record);
            if (records != nullptr)
                StoreGameCenterRecord(records, i, record);
        }
    }
    ScriptingArguments answer;
    // The callback object is added before Take() passes the callback's handle on to the queue
    // further down.
    answer.AddObject(callback->Object());
    if (leaderboard == nullptr)
    {
        answer.AddArray(records);
        GameCenterInvokeCallback("ScoreLoaderCallbackWrapper", answer);
        return;
    }
    // Held through the script calls and the queuing, so a dispose comes either wholly before them
    // or wholly after. The mutex is a member of the leaderboard, so the caller's hold has to
    // outlive this lock.
    Mutex::AutoLock lock(leaderboard->GetMutex());
    if (leaderboard->IsDisposed())
        return;
    if (error == nullptr)
    {
        // If the script leaderboard has been collected, the setters are skipped but the callback
        // is still queued.
        if (ScriptingObjectPtr scriptLeaderboard = leaderboard->GetScriptLeaderboard())
        {
            ScriptingArguments scoresArgument;
            scoresArgument.AddArray(records);
            CallGcScriptLeaderboard(scriptLeaderboard, "SetScores", scoresArgument);
            // Without a score for the local player, SetLocalScore is not called at all.
            if (const std::shared_ptr<ios::GKScore> local = platform.localPlayerScore())
            {
                GcScoreData record;
                FillGcScoreData(*local, record);
                ScriptingArguments localArgument;
                localArgument.AddStruct(&record);
                CallGcScriptLeaderboard(scriptLeaderboard, "SetLocalScore", localArgument);
            }
            // Boxing reads the value through its address as a System.UInt32, so it is narrowed to
            // exactly 32 bits first.
            const uint32_t maxRange = static_cast<uint32_t>(platform.maxRange());
            ScriptingArguments rangeArgument;
            rangeArgument.AddObject(
                ScriptingObjectBox(ScriptingClassFromName(ScriptingCorlibImage(), "System", "UInt32"), &maxRange));
            CallGcScriptLeaderboard(scriptLeaderboard, "SetMaxRange", rangeArgument);
            ScriptingArguments titleArgument;
            titleArgument.AddString(GameCenterString(platform.title()));
            CallGcScriptLeaderboard(scriptLeaderboard, "SetTitle", titleArgument);
        }
    }
    answer.AddInt(error == nullptr ? 1 : 0);
    GameCenterQueueCallback("LeaderboardCallbackWrapper", callback->Take(), answer);
}

void StartScoreLoad(const std::shared_ptr<ios::GKLeaderboard>& platform, GcLeaderboard* leaderboard,
                    GameCenterCallbackRef callback)
{
    // The handler shares ownership of the platform leaderboard because FinishScoreLoad reads the
    // local score, range and title from it after loading.
    platform->loadScoresWithCompletionHandler(
        [platform, hold = LeaderboardHold(leaderboard), callback](ios::GKScoreArray scores, ios::GKErrorRef error)
        { FinishScoreLoad(*platform, hold.get(), callback, scores, error); });
}

// The load's settings by value: with a player list they are used in a later completion, when the
// caller's arguments may be gone.
struct LeaderboardRequest
{
    std::optional<std::string> identifier;
    int32_t from = 0;
    int32_t count = 0;
    int32_t playerScope = 0;
    int32_t timeScope = 0;
};

// The platform leaderboard is made: it is kept, set up and loaded, unless its native one was disposed of.
void ContinueWithLeaderboard(const std::shared_ptr<ios::GKLeaderboard>& platform, GcLeaderboard* leaderboard,
                             const LeaderboardRequest& request, GameCenterCallbackRef callback)
{
    // Adopting comes before any setup, so a leaderboard disposed of while its players loaded
    // starts no score load.
    if (!leaderboard->AdoptPlatformLeaderboard(platform))
        return;
    platform->setIdentifier(request.identifier);
    platform->setTimeScope(request.timeScope);
    platform->setPlayerScope(request.playerScope);
    // Going through uint32_t avoids sign extension: a count of -1 becomes 4294967295, not
    // 18446744073709551615.
    platform->setRange(ios::GKRange{uint64_t(uint32_t(request.from)), uint64_t(uint32_t(request.count))});
    StartScoreLoad(platform, leaderboard, std::move(callback));
}
} // namespace

GcLeaderboard::GcLeaderboard(ScriptingObjectPtr scriptLeaderboard)
{
    m_ScriptLeaderboard.AcquireWeak(scriptLeaderboard);
}

GcLeaderboard::~GcLeaderboard()
{
    m_ScriptLeaderboard.Release();
}

GcLeaderboard* GcLeaderboard::Create(ScriptingObjectPtr scriptLeaderboard)
{
    // Starts with the script's one reference. It is given back through Dispose; the private
    // destructor rules out a plain delete.
    return new GcLeaderboard(scriptLeaderboard);
}

void GcLeaderboard::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes done under other references visible before the
    // delete.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

// To be called once, since each call gives back a reference and the script has only one.
void GcLeaderboard::Dispose()
{
    // Declared outside the locked block so that the platform leaderboard, if this is its last
    // owner, is destroyed after the mutex is free.
    std::shared_ptr<ios::GKLeaderboard> platform;
    {
        Mutex::AutoLock lock(m_Mutex);
        m_Disposed = true;
        platform.swap(m_Platform);
    }
    // Comes last and outside the lock: it may delete this object and the mutex with it.
    Release();
}

bool GcLeaderboard::IsLoading()
{
    Mutex::AutoLock lock(m_Mutex);
    // The pointer is null before adoption and again after a dispose; both read as not loading.
    return m_Platform != nullptr && m_Platform->isLoading();
}

bool GcLeaderboard::AdoptPlatformLeaderboard(std::shared_ptr<ios::GKLeaderboard> platform)
{
    Mutex::AutoLock lock(m_Mutex);
    if (m_Disposed)
        return false;
    m_Platform = std::move(platform);
    return true;
}

void ReportScore(int64_t score, std::optional<std::string> leaderboardID, GameCenterCallbackRef callback)
{
    if (GameKitClass(kGKScore) == nullptr)
        return;
    std::shared_ptr<ios::GKScore> platformScore = std::make_shared<ios::GKScore>(std::move(leaderboardID));
    platformScore->value = score;
    ios::GKScore::reportScores({platformScore},
                               [callback](ios::GKErrorRef error)
                               {
                                   GameCenterScriptScope scope;
                                   ScriptingArguments arguments;
                                   arguments.AddObject(callback->Object());
                                   arguments.AddInt(error == nullptr ? 1 : 0);
                                   GameCenterQueueCallback("ScoreCallbackWrapper", callback->Take(), arguments);
                               });
}

void LoadScores(std::optional<std::string> leaderboardID, GameCenterCallbackRef callback)
{
    if (GameKitClass(kGKLeaderboard) == nullptr)
        return;
    std::shared_ptr<ios::GKLeaderboard> platform = std::make_shared<ios::GKLeaderboard>();
    platform->setIdentifier(std::move(leaderboardID));
    // All time, the top score alone.
    platform->setTimeScope(2);
    platform->setRange(ios::GKRange{1, 1});
    // The null leaderboard makes FinishScoreLoad invoke the script callback directly instead of
    // queuing it.
    StartScoreLoad(platform, nullptr, std::move(callback));
}

// The native leaderboard must not be null here, since ContinueWithLeaderboard calls it without a
// check.
void LoadLeaderboardScores(GcLeaderboard* leaderboard, std::optional<std::string> leaderboardID, int32_t from,
                           int32_t count, const std::vector<std::string>* userIDs, int32_t playerScope,
                           int32_t timeScope, GameCenterCallbackRef callback)
{
    if (GameKitClass(kGKLeaderboard) == nullptr)
        return;
    const LeaderboardRequest request{std::move(leaderboardID), from, count, playerScope, timeScope};
    if (userIDs == nullptr)
    {
        ContinueWithLeaderboard(std::make_shared<ios::GKLeaderboard>(), leaderboard, request, std::move(callback));
        return;
    }
    // Checked only on this path, as a load for all players needs no player class.
    if (GameKitClass(kGKPlayer) == nullptr)
        return;
    // The hold covers the wait for the players; StartScoreLoad then takes another for the scores
    // before this one goes.
    ios::GKPlayer::loadPlayersForIdentifiers(
        *userIDs,
        [hold = LeaderboardHold(leaderboard), request, callback](ios::GKPlayerArray players, ios::GKErrorRef error)
        {
            if (error != nullptr)
            {
                ios::NSLog("Failed to init leaderboard with player ids %s\n", error->localizedDescription.c_str());
                // A failed player lookup falls back to a leaderboard without a player list, so the
                // script still gets scores.
                ContinueWithLeaderboard(std::make_shared<ios::GKLeaderboard>(), hold.get(), request, callback);
                return;
            }
            ContinueWithLeaderboard(std::make_shared<ios::GKLeaderboard>(std::move(players)), hold.get(), request,
                                    callback);
        });
}
} // namespace GameCenter
