/*
 * Builds achievement progress and achievement description objects, writes their text forms and
 * registers both classes with the script runtime. The shorter achievement constructors delegate to
 * the longest, so the fields are set in one place. Both ToString methods collect the fields in a
 * local SocialText and create the string at the end, leaving the object unchanged.
 */
#include "ScriptAPI/GameCenter/SocialAchievement.h"

#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/GameCenter/SocialText.h"
#include "ScriptAPI/GameCenter/SocialUserProfile.h"

#include "Tarvik/Registration.h"

namespace ZorvaEngine::SocialPlatforms
{
// Creates a new string for the default identifier, then goes through the two-argument constructor
// for the remaining defaults.
SocialAchievement::SocialAchievement() : SocialAchievement(Tarvik::String::New(kDefaultAchievementID), 0.0) {}

SocialAchievement::SocialAchievement(Tarvik::String* id, double percent)
    : SocialAchievement(id, percent, false, false, Tarvik::DateTime{})
{
}

// Stores the values unchecked: the percentage is not limited to a range, and completed is taken as
// given, not derived from it.
SocialAchievement::SocialAchievement(Tarvik::String* id, double percent, bool completed, bool hidden,
                                     Tarvik::DateTime lastReported)
    : m_Id(id), m_PercentCompleted(percent), m_Completed(completed), m_Hidden(hidden), m_LastReportedDate(lastReported)
{
}

Tarvik::String* SocialAchievement::ToString()
{
    // An achievement "a" at 50.5 percent, completed, not hidden and reported at the start of
    // 1970-01-02 gives "a - 50.5 - True - False - 01/02/1970 00:00:00". A null identifier adds
    // nothing, so the text then begins with the separator.
    SocialText text;
    text.Add(m_Id).Separator().Add(m_PercentCompleted).Separator().Add(m_Completed).Separator().Add(m_Hidden);
    text.Separator().Add(m_LastReportedDate);
    return text.Make();
}

// Keeps the pointers it is given, null included; the image can be replaced later through
// AssignImage.
SocialAchievementDescription::SocialAchievementDescription(Tarvik::String* id, Tarvik::String* title, Texture2D* image,
                                                           Tarvik::String* achievedDescription,
                                                           Tarvik::String* unachievedDescription, bool hidden,
                                                           int32_t points)
    : m_Id(id), m_Title(title), m_Image(image), m_AchievedDescription(achievedDescription),
      m_UnachievedDescription(unachievedDescription), m_Hidden(hidden), m_Points(points)
{
}

Tarvik::String* SocialAchievementDescription::ToString()
{
    // Points come before the hidden flag here, the reverse of the constructor's order, and the
    // image is left out. A null title still keeps its place, as two separators in a row, so the
    // later values do not shift to another position.
    SocialText text;
    text.Add(m_Id).Separator().Add(m_Title).Separator().Add(m_AchievedDescription).Separator();
    text.Add(m_UnachievedDescription).Separator().Add(m_Points).Separator().Add(m_Hidden);
    return text.Make();
}
} // namespace ZorvaEngine::SocialPlatforms

using namespace ZorvaEngine::SocialPlatforms;

TARVIK_REGISTER(SocialAchievement, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "SocialAchievement")
{
    r.Field("m_Id", &SocialAchievement::m_Id);
    r.Field("m_PercentCompleted", &SocialAchievement::m_PercentCompleted);
    r.Field("m_Completed", &SocialAchievement::m_Completed);
    r.Field("m_Hidden", &SocialAchievement::m_Hidden);
    r.Field("m_LastReportedDate", &SocialAchievement::m_LastReportedDate);
    // The three constructors are registered by their parameter types, in order, so a changed
    // parameter list in the class must be changed here too.
    r.Constructor<>();
    r.Constructor<Tarvik::String*, double>();
    r.Constructor<Tarvik::String*, double, bool, bool, Tarvik::DateTime>();
    r.Method("get_id", &SocialAchievement::get_id);
    r.Method("set_id", &SocialAchievement::set_id);
    r.Method("get_percentCompleted", &SocialAchievement::get_percentCompleted);
    r.Method("set_percentCompleted", &SocialAchievement::set_percentCompleted);
    // Completed, hidden and the report date have getters but no setter methods; the identifier and
    // the percentage have both.
    r.Method("get_completed", &SocialAchievement::get_completed);
    r.Method("get_hidden", &SocialAchievement::get_hidden);
    r.Method("get_lastReportedDate", &SocialAchievement::get_lastReportedDate);
    r.Method("ToString", &SocialAchievement::ToString);
}

TARVIK_REGISTER(SocialAchievementDescription, ZorvaEngine::kGameCenterModuleImage, "ZorvaEngine.SocialPlatforms",
                "SocialAchievementDescription")
{
    r.Field("m_Id", &SocialAchievementDescription::m_Id);
    r.Field("m_Title", &SocialAchievementDescription::m_Title);
    r.Field("m_Image", &SocialAchievementDescription::m_Image);
    r.Field("m_AchievedDescription", &SocialAchievementDescription::m_AchievedDescription);
    r.Field("m_UnachievedDescription", &SocialAchievementDescription::m_UnachievedDescription);
    r.Field("m_Hidden", &SocialAchievementDescription::m_Hidden);
    r.Field("m_Points", &SocialAchievementDescription::m_Points);
    // Texture2D needs its namespace here because the using directive above brings in
    // SocialPlatforms only, not the enclosing ZorvaEngine.
    r.Constructor<Tarvik::String*, Tarvik::String*, ZorvaEngine::Texture2D*, Tarvik::String*, Tarvik::String*, bool,
                  int32_t>();
    r.Method("get_id", &SocialAchievementDescription::get_id);
    r.Method("set_id", &SocialAchievementDescription::set_id);
    r.Method("get_title", &SocialAchievementDescription::get_title);
    r.Method("get_image", &SocialAchievementDescription::get_image);
    r.Method("get_achievedDescription", &SocialAchievementDescription::get_achievedDescription);
    r.Method("get_unachievedDescription", &SocialAchievementDescription::get_unachievedDescription);
    r.Method("get_hidden", &SocialAchievementDescription::get_hidden);
    r.Method("get_points", &SocialAchievementDescription::get_points);
    // The image is the one part besides the identifier that a method can replace after
    // construction.
    r.Method("AssignImage", &SocialAchievementDescription::AssignImage);
    r.Method("ToString", &SocialAchievementDescription::ToString);
}
