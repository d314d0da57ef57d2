/*
 * Converts what GameKit objects hold into what scripts receive: strings, record arrays, score
 * records and textures. The score filler builds on the string and date converters, and the photo
 * conversion ends in one of two texture makers that share one allocation helper. A missing value
 * becomes a null string, a zero date or a blank image rather than an error. Nothing is kept
 * between calls.
 */
#include "PlatformDependent/iPhonePlayer/GameCenter/GameCenterRecords.h"

#include "Platform/iOS/GameKit/GKLeaderboard.h"
#include "Platform/iOS/Image.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/ImageConversion.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cmath>
#include <ctime>

namespace
{
// Texture format 5: 32-bit ARGB.
constexpr int32_t kUserImageFormat = 5;
constexpr int32_t kBlankUserImageSize = 76;

// Made from code, readable as a script's own textures are; `initialized` tells whether it got its pixels.
Texture2D* NewGameCenterTexture(int32_t width, int32_t height, bool& initialized)
{
    initialized = false;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    texture->SetIsReadable(true);
    // The texture is returned even when this fails, so a caller that wants to write pixels has to
    // look at the flag, not at the pointer.
    initialized = texture->InitTexture(width, height, kUserImageFormat);
    return texture;
}
} // namespace

int32_t GameCenterWholeSeconds(const std::optional<double>& date)
{
    // A date no 64-bit count of seconds holds is no date.
    if (!date || !std::isfinite(*date) || std::fabs(*date) >= 9.0e18)
        return 0;
    // The limit above lies below 2^63, so the signed cast is defined; it drops the fraction toward
    // zero. The unsigned steps then keep the low 32 bits: 4294967301.7 gives 5, and -1.5 gives -1.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(static_cast<int64_t>(*date))));
}

ScriptingStringPtr GameCenterString(const std::optional<std::string>& text)
{
    // An empty text still makes a string; only an absent one gives null.
    return text ? ScriptingStringNewLen(text->data(), text->size()) : nullptr;
}

ScriptingArrayPtr NewGameCenterRecordArray(ScriptingClassPtr recordClass, size_t recordSize, size_t count)
{
    // StoreGameCenterRecord assigns a whole record per slot, so a size mismatch would write across
    // element borders. Field order is not compared here and has to be kept in step by hand.
    if (recordClass == nullptr || size_t(ScriptingClassGetArrayElementSize(recordClass)) != recordSize)
        return nullptr;
    return ScriptingArrayNew(recordClass, int(recordSize), int64_t(count));
}

void FillGcScoreData(const ios::GKScore& score, GcScoreData& record)
{
    // Split as unsigned so that the shift brings in no sign bits: 4294967298 gives low 2 and high
    // 1, while -1 gives -1 in both halves.
    const uint64_t value = static_cast<uint64_t>(score.value);
    record.leaderboardIdentifier = GameCenterString(score.leaderboardIdentifier);
    record.valueLow = static_cast<int32_t>(static_cast<uint32_t>(value));
    record.valueHigh = static_cast<int32_t>(static_cast<uint32_t>(value >> 32));
    record.date = GameCenterWholeSeconds(score.date);
    record.formattedValue = GameCenterString(score.formattedValue);
    record.playerID = GameCenterString(score.player != nullptr ? score.player->playerID() : std::nullopt);
    record.rank = static_cast<int32_t>(score.rank);
}

std::string DescribeGameKitDate(const std::optional<double>& date)
{
    if (!date || !std::isfinite(*date))
        return "(null)";
    // Rounds down, unlike GameCenterWholeSeconds: -0.5 prints as 1969-12-31 23:59:59, where the
    // record would hold 0.
    const std::time_t seconds = static_cast<std::time_t>(std::floor(*date));
    std::tm utc = {};
    if (gmtime_r(&seconds, &utc) == nullptr)
        return "(null)";
    char text[64];
    std::strftime(text, sizeof(text), "%Y-%m-%d %H:%M:%S +0000", &utc);
    return text;
}

ScriptingObjectPtr CreateBlankUserImage()
{
    bool initialized;
    return ScriptingWrapperFor(NewGameCenterTexture(kBlankUserImageSize, kBlankUserImageSize, initialized));
}

ScriptingObjectPtr TextureFromGameKitImage(const ios::Image& image)
{
    bool initialized;
    Texture2D* texture =
        NewGameCenterTexture(static_cast<int32_t>(image.width()), static_cast<int32_t>(image.height()), initialized);
    if (initialized)
    {
        const std::vector<uint8_t> png = ios::ImagePNGRepresentation(image);
        LoadImageIntoTexture(*texture, png.data(), png.size(), false);
    }
    return ScriptingWrapperFor(texture);
}

ScriptingObjectPtr TextureFromPhotoResult(const std::shared_ptr<ios::Image>& photo, const ios::GKErrorRef& error)
{
    // With or without an error, no photo is a blank image: a texture of no size is no image to show.
    (void)error;
    // The photo alone decides, so one that arrives together with an error is still used.
    return photo != nullptr ? TextureFromGameKitImage(*photo) : CreateBlankUserImage();
}
