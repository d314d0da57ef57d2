/*
 * Plays the achievement service in memory: one mutex-guarded store holds the progress, the
 * received reports, the reset count and the descriptions. Each class call first takes the failure
 * set for its selector, then reads or changes the store under the lock, and last queues the
 * completion with its results. The outcome is therefore fixed at the call, and later changes to
 * the store do not reach a completion already queued.
 */
#include "Platform/iOS/GameKit/GKAchievement.h"

#include <map>
#include <mutex>
#include <utility>

namespace ios
{
namespace
{
// The mutex guards all the other fields; each function here holds it while it touches them.
struct AchievementService
{
    std::mutex mutex;
    std::map<std::string, GKAchievement::Stored> stored;
    std::vector<GKAchievement::Report> reports;
    int resets = 0;
    GKAchievementDescription::Array descriptions;
};

AchievementService& GameKitAchievementService()
{
    static AchievementService s_Service;
    return s_Service;
}
} // namespace

void GKAchievement::loadAchievementsWithCompletionHandler(LoadCompletion completion)
{
    static const char kSelector[] = "loadAchievementsWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    // Stays empty on a failure, so the completion then gets the error and no achievements.
    GKAchievementArray loaded;
    if (error == nullptr)
    {
        AchievementService& service = GameKitAchievementService();
        std::lock_guard<std::mutex> lock(service.mutex);
        for (const auto& entry : service.stored)
        {
            // New objects on each load, so changing a loaded achievement does not change the store
            // until it is reported. The banner flag is not stored and starts as false.
            std::shared_ptr<GKAchievement> achievement = std::make_shared<GKAchievement>(entry.first);
            achievement->m_PercentComplete = entry.second.percentComplete;
            achievement->m_Hidden = entry.second.hidden;
            achievement->m_LastReportedDate = entry.second.lastReportedDate;
            loaded.push_back(std::move(achievement));
        }
    }
    EnqueueGameKitCompletion(kSelector, [loaded = std::move(loaded), error, completion = std::move(completion)]
                             { completion(loaded, error); });
}

void GKAchievement::reportAchievements(const GKAchievementArray& achievements, Completion completion)
{
    static const char kSelector[] = "reportAchievements:withCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    {
        AchievementService& service = GameKitAchievementService();
        std::lock_guard<std::mutex> lock(service.mutex);
        for (const std::shared_ptr<GKAchievement>& achievement : achievements)
        {
            // Recorded before the error is looked at, so Reports() also shows reports that failed
            // and those without an identifier.
            service.reports.push_back(Report{achievement->m_Identifier, achievement->m_PercentComplete,
                                             achievement->m_ShowsCompletionBanner});
            if (error == nullptr && achievement->m_Identifier)
            {
                // The first report of an identifier creates its entry; later ones keep the hidden
                // flag and the date. If one array reports 40 and then 60 for the same identifier,
                // 60 is stored and both are in the reports.
                Stored& stored = service.stored[*achievement->m_Identifier];
                stored.identifier = *achievement->m_Identifier;
                stored.percentComplete = achievement->m_PercentComplete;
            }
        }
    }
    EnqueueGameKitCompletion(kSelector, [error, completion = std::move(completion)] { completion(error); });
}

void GKAchievement::resetAchievementsWithCompletionHandler(Completion completion)
{
    static const char kSelector[] = "resetAchievementsWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    if (error == nullptr)
    {
        AchievementService& service = GameKitAchievementService();
        std::lock_guard<std::mutex> lock(service.mutex);
        service.stored.clear();
        // Only resets that succeed are counted. The recorded reports are kept.
        ++service.resets;
    }
    EnqueueGameKitCompletion(kSelector, [error, completion = std::move(completion)] { completion(error); });
}

void GKAchievement::SetStored(std::vector<Stored> achievements)
{
    AchievementService& service = GameKitAchievementService();
    std::lock_guard<std::mutex> lock(service.mutex);
    // Replaces the whole store. Of several entries with one identifier the last one stays.
    service.stored.clear();
    for (Stored& achievement : achievements)
        service.stored[achievement.identifier] = std::move(achievement);
}

// Returns a copy made under the lock, so the caller can read it while other threads report.
std::vector<GKAchievement::Report> GKAchievement::Reports()
{
    AchievementService& service = GameKitAchievementService();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.reports;
}

int GKAchievement::ResetCount()
{
    AchievementService& service = GameKitAchievementService();
    std::lock_guard<std::mutex> lock(service.mutex);
    return service.resets;
}

void GKAchievementDescription::loadAchievementDescriptionsWithCompletionHandler(LoadCompletion completion)
{
    static const char kSelector[] = "loadAchievementDescriptionsWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    Array descriptions;
    if (error == nullptr)
    {
        AchievementService& service = GameKitAchievementService();
        std::lock_guard<std::mutex> lock(service.mutex);
        // Copies the list but shares the description objects, which are const here.
        descriptions = service.descriptions;
    }
    EnqueueGameKitCompletion(kSelector, [descriptions = std::move(descriptions), error,
                                         completion = std::move(completion)] { completion(descriptions, error); });
}

void GKAchievementDescription::loadImageWithCompletionHandler(ImageCompletion completion) const
{
    static const char kSelector[] = "loadImageWithCompletionHandler:";
    GKErrorRef error = TakeGameKitFailure(kSelector);
    // A failure set for the selector wins over the description's own error.
    if (error == nullptr && imageError)
        error = std::make_shared<GKError>(GKError{*imageError});
    // Held by the completion, so the image outlives the description if need be. It is handed over
    // even when there is an error.
    std::shared_ptr<Image> loaded = image;
    // The identifier is added so that image loads of different descriptions are queued under
    // different names: "first" gives "loadImageWithCompletionHandler: first".
    const std::string name = identifier ? std::string(kSelector) + " " + *identifier : std::string(kSelector);
    EnqueueGameKitCompletion(name, [loaded, error, completion = std::move(completion)] { completion(loaded, error); });
}

void GKAchievementDescription::SetDescriptions(Array descriptions)
{
    AchievementService& service = GameKitAchievementService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.descriptions = std::move(descriptions);
}

// Empties the store only; completions already queued still hold their own results.
void ResetGameKitAchievements()
{
    AchievementService& service = GameKitAchievementService();
    std::lock_guard<std::mutex> lock(service.mutex);
    service.stored.clear();
    service.reports.clear();
    service.resets = 0;
    service.descriptions.clear();
}
} // namespace ios
