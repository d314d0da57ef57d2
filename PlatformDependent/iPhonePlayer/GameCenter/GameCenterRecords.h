#pragma once
// The records the bridge hands to scripts, laid out as their script value types (fields in this order,
// booleans as 32-bit ints), the arrays made of them, and the textures made from GameKit's images. Strings
// are made from the platform texts' UTF-8; a missing text leaves its field null. Callers are attached to the
// script runtime.

#include "Platform/iOS/GameKit/GameKitFramework.h"
#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace ios
{
class Image;
class GKScore;
} // namespace ios

struct GcUserProfileData
{
    ScriptingStringPtr userName;
    ScriptingStringPtr userID;
    int32_t isFriend;
    ScriptingObjectPtr image;
};

struct GcAchievementDescriptionData
{
    ScriptingStringPtr identifier;
    ScriptingStringPtr title;
    ScriptingObjectPtr image; // "m_Image": left empty, the image follows on its own
    ScriptingStringPtr achievedDescription;
    ScriptingStringPtr unachievedDescription;
    int32_t hidden;
    int32_t points;
};

struct GcAchievementData
{
    ScriptingStringPtr identifier;
    double percentComplete;
    int32_t completed;
    int32_t hidden;
    int32_t lastReportedDate; // whole seconds since 1970
};

struct GcScoreData
{
    ScriptingStringPtr leaderboardIdentifier;
    int32_t valueLow;
    int32_t valueHigh;
    int32_t date; // whole seconds since 1970
    ScriptingStringPtr formattedValue;
    ScriptingStringPtr playerID;
    int32_t rank;
};

ScriptingStringPtr GameCenterString(const std::optional<std::string>& text);

// A new array of records of the module's class; null when the class is missing or its elements are not laid
// out as the record (then nothing could be written safely).
ScriptingArrayPtr NewGameCenterRecordArray(ScriptingClassPtr recordClass, size_t recordSize, size_t count);
template <class Record> ScriptingArrayPtr NewGameCenterRecordArray(ScriptingClassPtr recordClass, size_t count)
{
    return NewGameCenterRecordArray(recordClass, sizeof(Record), count);
}
template <class Record> void StoreGameCenterRecord(ScriptingArrayPtr array, size_t index, const Record& record)
{
    *static_cast<Record*>(ScriptingArrayElementPtr(array, int32_t(sizeof(Record)), int64_t(index))) = record;
}

// Seconds since 1970 as the records hold them: whole seconds, truncated to 32 bits; 0 without a date.
int32_t GameCenterWholeSeconds(const std::optional<double>& date);
void FillGcScoreData(const ios::GKScore& score, GcScoreData& record);
// "2024-05-01 10:00:00 +0000" for a date in seconds since 1970, "(null)" without one: how the platform log
// prints dates.
std::string DescribeGameKitDate(const std::optional<double>& date);

// A new 76 x 76 texture (format 5) from code: its script object.
ScriptingObjectPtr CreateBlankUserImage();
// A new texture of the image's size (format 5) filled from the image's PNG encoding when it could be made;
// its script object either way.
ScriptingObjectPtr TextureFromGameKitImage(const ios::Image& image);
// A photo load's result: the photo when there is one, else a blank image.
ScriptingObjectPtr TextureFromPhotoResult(const std::shared_ptr<ios::Image>& photo, const ios::GKErrorRef& error);
