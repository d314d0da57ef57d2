/*
 * Carries achievement requests from scripts to GameKit and brings the answers back through the
 * callback bridge. Loads and reports finish in completion handlers, which attach their thread to
 * the script runtime before they build arguments. A progress report needs the cache to decide
 * whether there is anything to send, so the first one loads the achievements and then goes on as
 * later ones do. The cache is shared between script calls and completions under BridgeMutex, which
 * is not recursive, so it is released before a helper that locks it again is called.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterAchievements.h"

#include "Platform/iOS/GameKit/GKAchievement.h"
#include "Platform/iOS/SystemLog.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GameKitLoader.h"
#include "PlatformDependent/iPhonePlayer/GameCenter/GcLocalUser.h"
#include "artifacts/iOS/codegenerator/GameCenterScriptingClasses.h"

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace GameCenter
{
namespace
{
// The map shares ownership of the achievements with the arrays and reports that use them. A value
// set through the cache is therefore the value the next comparison sees.
typedef std::map<std::string, std::shared_ptr<ios::GKAchievement>> AchievementCache;

// Under BridgeMutex.
std::optional<AchievementCache> s_AchievementCache;
// Atomic because the script call sets it without BridgeMutex, while a report may be reading it on
// another thread.
std::atomic<bool> s_ShowsCompletionBanner{false};

typedef std::function<void(bool success)> ProgressCallback;

// Achievements without an identifier are left out, as they could not be looked up. If two share an
// identifier, the later one in the array wins.
AchievementCache AchievementCacheOf(const ios::GKAchievementArray& achievements)
{
    AchievementCache cache;
    for (const std::shared_ptr<ios::GKAchievement>& achievement : achievements)
        if (achievement->identifier())
            cache[*achievement->identifier()] = achievement;
    return cache;
}

// Queues a closing trigger whose single argument is the request's callback object. The object must
// be read before Take, because Take empties the holder and Object would then have nothing to
// return.
void QueueGameCenterTrigger(const char* method, const GameCenterCallbackRef& callback)
{
    ScriptingArguments arguments;
    arguments.AddObject(callback->Object());
    GameCenterQueueCallback(method, callback->Take(), arguments);
}

void ReportSingleAchievement(const std::shared_ptr<ios::GKAchievement>& achievement, ProgressCallback userCallback)
{
    ios::GKAchievement::reportAchievements({achievement},
                                           [userCallback = std::move(userCallback)](ios::GKErrorRef error)
                                           { userCallback(error == nullptr); });
}

// Sends a report only if it raises the cached progress, and answers false otherwise. With 40
// cached, a report of 60 is stored and sent, while 40 or 25 is not; with 100 cached nothing more
// is sent. When a report is sent, its completion gives the answer instead.
void ReportProgressWithCache(double progress, const std::optional<std::string>& identifier,
                             ProgressCallback userCallback)
{
    bool reported = false;
    {
        std::lock_guard<std::mutex> lock(BridgeMutex());
        // The cache can have been forgotten since the caller looked, so an empty one is made
        // rather than dereferencing an absent value.
        if (!s_AchievementCache)
            s_AchievementCache.emplace();
        // A report without an identifier counts as not found and takes the path for a new
        // achievement.
        const auto found = identifier ? s_AchievementCache->find(*identifier) : s_AchievementCache->end();
        std::shared_ptr<ios::GKAchievement> achievement;
        if (found != s_AchievementCache->end())
        {
            achievement = found->second;
            const double percent = achievement->percentComplete();
            if (percent < 100.0 && percent < progress)
            {
                achievement->setShowsCompletionBanner(s_ShowsCompletionBanner.load());
                achievement->setPercentComplete(progress);
            }
            else
                achievement = nullptr;
        }
        else if (GameKitClass(kGKAchievement) != nullptr)
        {
            // An achievement the cache does not know has nothing to compare with, so even a
            // progress of 0 is reported. It is cached for later comparisons only if it has an
            // identifier to serve as the key.
            achievement = std::make_shared<ios::GKAchievement>(identifier);
            achievement->setPercentComplete(progress);
            achievement->setShowsCompletionBanner(s_ShowsCompletionBanner.load());
            if (identifier)
                (*s_AchievementCache)[*identifier] = achievement;
        }
        else
            return;
        // Sent under the lock: the report takes the achievement's values as they are now.
        if (achievement != nullptr)
        {
            // Passes a copy of the callback, since the original is still needed after the lock for
            // the case where nothing was sent. The completion answers through the callback queue,
            // which has its own mutex.
            ReportSingleAchievement(achievement, userCallback);
            reported = true;
        }
    }
    // Runs after BridgeMutex has been released, so the answer does not hold up other users of the
    // cache.
    if (!reported)
        userCallback(false);
}
} // namespace

void LoadAchievementDescriptions(GameCenterCallbackRef callback)
{
    if (GameKitClass(kGKAchievementDescription) == nullptr)
        return;
    ios::GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(
        [callback](ios::GKAchievementDescription::Array descriptions, ios::GKErrorRef error)
        {
            // Completions may arrive on a thread the script runtime does not know, so the thread
            // is attached before script values are made.
            GameCenterScriptScope scope;
            if (error != nullptr)
            {
                ios::NSLog("Failed to load achievement descriptions %s\n", error->localizedDescription.c_str());
                // On failure the clearing call is queued as well, ahead of the trigger. The queue
                // is first in, first out and delivers one entry per call, so the script sees the
                // clear with count 0 and then, on a later delivery, the trigger.
                ScriptingArguments cleared;
                cleared.AddInt(0);
                GameCenterQueueCallback("ClearAchievementDescriptions", ScriptingGCHandle(), cleared);
                QueueGameCenterTrigger("TriggerAchievementDescriptionCallback", callback);
                return;
            }
            const size_t count = descriptions.size();
            ScriptingArguments cleared;
            cleared.AddInt(int32_t(count));
            GameCenterInvokeCallback("ClearAchievementDescriptions", cleared);
            // With no descriptions no image load would ever finish, and the trigger that the last
            // image sends would not come. It is queued here instead.
            if (count == 0)
            {
                QueueGameCenterTrigger("TriggerAchievementDescriptionCallback", callback);
                return;
            }
            // This request's own count of finished image loads.
            std::shared_ptr<std::atomic<size_t>> finished = std::make_shared<std::atomic<size_t>>(0);
            for (size_t i = 0; i < count; ++i)
            {
                const ios::GKAchievementDescription& description = *descriptions[i];
                GcAchievementDescriptionData record;
                record.identifier = GameCenterString(description.identifier);
                record.title = GameCenterString(description.title);
                record.image = nullptr;
                record.achievedDescription = GameCenterString(description.achievedDescription);
                record.unachievedDescription = GameCenterString(description.unachievedDescription);
                record.hidden = description.isHidden ? 1 : 0;
                record.points = int32_t(description.maximumPoints);
                ScriptingArguments arguments;
                // The record lives for one pass of the loop and is handed over by address; the
                // immediate call below uses it while it still exists.
                arguments.AddStruct(&record);
                arguments.AddInt(int32_t(i));
                GameCenterInvokeCallback("SetAchievementDescription", arguments);
                // Started after the description itself has been sent, so an image cannot reach the
                // script before the entry with its index.
                description.loadImageWithCompletionHandler(
                    [callback, finished, count, index = int32_t(i)](std::shared_ptr<ios::Image> image,
                                                                    ios::GKErrorRef imageError)
                    {
                        GameCenterScriptScope imageScope;
                        // A failed load is counted and sends no image. Counted after the image was sent: the
                        // image that ends the request has its predecessors' images before it.
                        if (imageError == nullptr && image != nullptr)
                        {
                            ScriptingArguments imageArguments;
                            imageArguments.AddObject(TextureFromGameKitImage(*image));
                            imageArguments.AddInt(index);
                            GameCenterInvokeCallback("SetAchievementDescriptionImage", imageArguments);
                        }
                        // fetch_add returns the count before the addition. With three descriptions
                        // the loads see 0, 1 and 2, and only the last gets 2 + 1 == 3, so the
                        // trigger is queued once whatever order the loads finish in.
                        if (finished->fetch_add(1, std::memory_order_acq_rel) + 1 == count)
                            QueueGameCenterTrigger("TriggerAchievementDescriptionCallback", callback);
                    });
            }
        });
}

void LoadAchievements(GameCenterCallbackRef callback)
{
    if (GameKitClass(kGKAchievement) == nullptr)
        return;
    ios::GKAchievement::loadAchievementsWithCompletionHandler(
        [callback](ios::GKAchievementArray achievements, ios::GKErrorRef error)
        {
            GameCenterScriptScope scope;
            ScriptingClassPtr recordClass = GameCenterScriptingClasses::Get().gcAchievementData;
            ScriptingArrayPtr records = nullptr;
            if (error != nullptr)
            {
                ios::NSLog("Failed to load achievements %s\n", error->localizedDescription.c_str());
                // A failed load still answers, with an array of length 0, and leaves the existing
                // cache as it was.
                records = NewGameCenterRecordArray<GcAchievementData>(recordClass, 0);
            }
            else
            {
                const size_t count = achievements.size();
                records = NewGameCenterRecordArray<GcAchievementData>(recordClass, count);
                // Once cached, a progress report may change an achievement's progress from another thread:
                // its progress and completion are read under the same lock that puts them in the cache.
                std::vector<double> percents(count);
                std::vector<bool> completed(count);
                {
                    std::lock_guard<std::mutex> lock(BridgeMutex());
                    // Replaces the map as a whole. Entries added by earlier reports disappear
                    // unless the platform returned them too.
                    s_AchievementCache = AchievementCacheOf(achievements);
                    for (size_t i = 0; i < count; ++i)
                    {
                        percents[i] = achievements[i]->percentComplete();
                        completed[i] = achievements[i]->isCompleted();
                    }
                }
                for (size_t i = 0; i < count; ++i)
                {
                    const ios::GKAchievement& achievement = *achievements[i];
                    ios::NSLog("Nr %d: %s - %d - %s\n", int(i), achievement.identifier().value_or("(null)").c_str(),
                               completed[i] ? 1 : 0, DescribeGameKitDate(achievement.lastReportedDate()).c_str());
                    // Without an array the achievements are still logged, but there is nowhere to
                    // store the records; the script then receives a null array.
                    if (records == nullptr)
                        continue;
                    GcAchievementData record;
                    record.identifier = GameCenterString(achievement.identifier());
                    record.percentComplete = percents[i];
                    record.completed = completed[i] ? 1 : 0;
                    record.hidden = achievement.isHidden() ? 1 : 0;
                    record.lastReportedDate = GameCenterWholeSeconds(achievement.lastReportedDate());
                    StoreGameCenterRecord(records, i, record);
                }
            }
            ScriptingArguments arguments;
            arguments.AddObject(callback->Object());
            arguments.AddArray(records);
            // Called at once, so the handle is not taken from the holder. It is released when the
            // last reference to the callback goes away.
            GameCenterInvokeCallback("AchievementCallbackWrapper", arguments);
        });
}

void ReportProgress(std::optional<std::string> identifier, double progress, GameCenterCallbackRef callback)
{
    // Shared by both paths below and run once per request: Take hands the handle to the queue, so
    // a second run would find the holder empty.
    ProgressCallback userCallback = [callback](bool success)
    {
        GameCenterScriptScope scope;
        ScriptingArguments arguments;
        arguments.AddObject(callback->Object());
        arguments.AddInt(success ? 1 : 0);
        GameCenterQueueCallback("ProgressCallbackWrapper", callback->Take(), arguments);
    };
    // The lock covers just this look at the cache, because ReportProgressWithCache locks the same
    // mutex itself.
    bool cached;
    {
        std::lock_guard<std::mutex> lock(BridgeMutex());
        cached = s_AchievementCache.has_value();
    }
    if (cached)
    {
        ReportProgressWithCache(progress, identifier, userCallback);
        return;
    }
    if (GameKitClass(kGKAchievement) == nullptr)
        return;
    // The first report loads the platform's progress before comparing. The identifier and progress
    // are captured by value, as ReportProgress may have returned by the time the completion runs.
    ios::GKAchievement::loadAchievementsWithCompletionHandler(
        [identifier, progress, userCallback](ios::GKAchievementArray achievements, ios::GKErrorRef error)
        {
            if (error != nullptr)
            {
                userCallback(false);
                return;
            }
            {
                std::lock_guard<std::mutex> lock(BridgeMutex());
                // Two reports made before any load each start their own. If the first has filled
                // the cache and raised an entry from 40 to 60, the second must keep that map;
                // replacing it could bring the 40 back.
                if (!s_AchievementCache)
                    s_AchievementCache = AchievementCacheOf(achievements);
            }
            ReportProgressWithCache(progress, identifier, userCallback);
        });
}

void ResetAllAchievements()
{
    if (GameKitClass(kGKAchievement) == nullptr)
        return;
    ios::GKAchievement::resetAchievementsWithCompletionHandler(
        [](ios::GKErrorRef error)
        {
            GameCenterScriptScope scope;
            ScriptingArguments arguments;
            // No callback object belongs to a reset, so the queued entry gets an empty handle and
            // the outcome is its single argument.
            arguments.AddInt(error == nullptr ? 1 : 0);
            GameCenterQueueCallback("TriggerResetAchievementCallback", ScriptingGCHandle(), arguments);
        });
}

void ShowDefaultAchievementBanner(bool show)
{
    // Takes effect with the next report sent, since the flag is copied to the achievement at that
    // moment.
    s_ShowsCompletionBanner.store(show);
}

void ForgetAchievementCache()
{
    std::lock_guard<std::mutex> lock(BridgeMutex());
    s_AchievementCache.reset();
    s_ShowsCompletionBanner.store(false);
}
} // namespace GameCenter
