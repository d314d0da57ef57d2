/*
 * Holds achievement values behind simple getters and a few setters that store what they are given,
 * without checks or side effects on other fields. Strings and images are kept as pointers, so a
 * getter returns the very object that was stored, or null.
 */
#pragma once
// ZorvaEngine.SocialPlatforms.SocialAchievement and SocialAchievementDescription: a player's progress on one
// achievement, and what the platform says of an achievement (title, texts, image, points). Plain data.

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
// A forward declaration is enough, since this header only stores and passes pointers to the
// texture.
class Texture2D;

namespace SocialPlatforms
{
// Identifier of an achievement created without one.
constexpr const char* kDefaultAchievementID = "unknown";

class SocialAchievement final : public Tarvik::Object
{
    TARVIK_CLASS(SocialAchievement, Tarvik::Object)

public:
    // The default identifier and 0 percent.
    SocialAchievement();
    // Neither completed nor hidden, reported at the minimum date.
    SocialAchievement(Tarvik::String* id, double percent);
    // The other two constructors end here, so this one sets the fields for all three.
    SocialAchievement(Tarvik::String* id, double percent, bool completed, bool hidden, Tarvik::DateTime lastReported);

    Tarvik::String* get_id() { return m_Id; }
    void set_id(Tarvik::String* id) { m_Id = id; }
    double get_percentCompleted() { return m_PercentCompleted; }
    // Leaves m_Completed alone: setting 100 on a new achievement still has get_completed return
    // false.
    void set_percentCompleted(double percent) { m_PercentCompleted = percent; }
    bool get_completed() { return m_Completed; }
    bool get_hidden() { return m_Hidden; }
    Tarvik::DateTime get_lastReportedDate() { return m_LastReportedDate; }
    Tarvik::String* ToString() override;

    // The fields are public, and the registration takes pointers to them by name.
    Tarvik::String* m_Id = nullptr;
    double m_PercentCompleted = 0.0;
    bool m_Completed = false;
    bool m_Hidden = false;
    Tarvik::DateTime m_LastReportedDate = {};
};

class SocialAchievementDescription final : public Tarvik::Object
{
    TARVIK_CLASS(SocialAchievementDescription, Tarvik::Object)

public:
    SocialAchievementDescription(Tarvik::String* id, Tarvik::String* title, Texture2D* image,
                                 Tarvik::String* achievedDescription, Tarvik::String* unachievedDescription,
                                 bool hidden, int32_t points);

    Tarvik::String* get_id() { return m_Id; }
    void set_id(Tarvik::String* id) { m_Id = id; }
    Tarvik::String* get_title() { return m_Title; }
    Texture2D* get_image() { return m_Image; }
    Tarvik::String* get_achievedDescription() { return m_AchievedDescription; }
    Tarvik::String* get_unachievedDescription() { return m_UnachievedDescription; }
    bool get_hidden() { return m_Hidden; }
    int32_t get_points() { return m_Points; }
    // Replaces the image pointer; null is stored like any other value and removes the image.
    void AssignImage(Texture2D* image) { m_Image = image; }
    Tarvik::String* ToString() override;

    Tarvik::String* m_Id = nullptr;
    Tarvik::String* m_Title = nullptr;
    Texture2D* m_Image = nullptr;
    Tarvik::String* m_AchievedDescription = nullptr;
    Tarvik::String* m_UnachievedDescription = nullptr;
    bool m_Hidden = false;
    // A plain 32-bit count, stored as given, negative values included.
    int32_t m_Points = 0;
};
} // namespace SocialPlatforms
} // namespace ZorvaEngine
