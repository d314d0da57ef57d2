#pragma once
// Stand-ins for Game Center's achievements: the local player's achievements as the service stores them
// (loaded as new objects each time, reported one array at a time, reset all at once) and the game's
// achievement descriptions with their images. Tests fill the service's side and read what was reported.
// An achievement object is not locked: whoever shares one between threads guards it.

#include "Platform/iOS/GameKit/GameKitFramework.h"
#include "Platform/iOS/Image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ios
{
class GKAchievement;
typedef std::vector<std::shared_ptr<GKAchievement>> GKAchievementArray;

class GKAchievement
{
public:
    typedef std::function<void(GKAchievementArray achievements, GKErrorRef error)> LoadCompletion;
    typedef std::function<void(GKErrorRef error)> Completion;

    // initWithIdentifier:.
    explicit GKAchievement(std::optional<std::string> identifier) : m_Identifier(std::move(identifier)) {}

    const std::optional<std::string>& identifier() const { return m_Identifier; }
    double percentComplete() const { return m_PercentComplete; }
    void setPercentComplete(double percent) { m_PercentComplete = percent; }
    bool isCompleted() const { return m_PercentComplete >= 100.0; }
    bool isHidden() const { return m_Hidden; }
    // Seconds since 1970; none before the first report.
    const std::optional<double>& lastReportedDate() const { return m_LastReportedDate; }
    bool showsCompletionBanner() const { return m_ShowsCompletionBanner; }
    void setShowsCompletionBanner(bool shows) { m_ShowsCompletionBanner = shows; }

    // The class's calls.
    static void loadAchievementsWithCompletionHandler(LoadCompletion completion);
    // Each achievement's identifier, progress and banner flag are taken at the call.
    static void reportAchievements(const GKAchievementArray& achievements, Completion completion);
    static void resetAchievementsWithCompletionHandler(Completion completion);

    // Tests: what the service stores (one entry per identifier) and every report it received.
    struct Stored
    {
        std::string identifier;
        double percentComplete = 0.0;
        bool hidden = false;
        std::optional<double> lastReportedDate;
    };
    struct Report
    {
        std::optional<std::string> identifier;
        double percentComplete = 0.0;
        bool showsCompletionBanner = false;
    };
    static void SetStored(std::vector<Stored> achievements);
    static std::vector<Report> Reports();
    static int ResetCount();

private:
    std::optional<std::string> m_Identifier;
    double m_PercentComplete = 0.0;
    bool m_Hidden = false;
    std::optional<double> m_LastReportedDate;
    bool m_ShowsCompletionBanner = false;
};

class GKAchievementDescription
{
public:
    typedef std::vector<std::shared_ptr<const GKAchievementDescription>> Array;
    typedef std::function<void(Array descriptions, GKErrorRef error)> LoadCompletion;
    typedef std::function<void(std::shared_ptr<Image> image, GKErrorRef error)> ImageCompletion;

    std::optional<std::string> identifier;
    std::optional<std::string> title;
    std::optional<std::string> achievedDescription;
    std::optional<std::string> unachievedDescription;
    bool isHidden = false;
    int64_t maximumPoints = 0;
    // What an image load gives (tests): the image and an error (none when empty).
    std::shared_ptr<Image> image;
    std::optional<std::string> imageError;

    static void loadAchievementDescriptionsWithCompletionHandler(LoadCompletion completion);
    void loadImageWithCompletionHandler(ImageCompletion completion) const;

    // Tests: the game's descriptions, in the service's order.
    static void SetDescriptions(Array descriptions);
};
} // namespace ios
