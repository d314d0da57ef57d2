/*
 * Converts between old sequential level numbers and identifiers that pack a chapter and a level,
 * and turns old group progress into bonus box records. The two conversions share the chapter end
 * table, while splitting an identifier goes through its six-digit text and one of two parsers, one
 * throwing and one yielding zero. The migration reads the old progress file through the game's
 * JSON settings and uses the group end table to find the chapter. Nothing is kept between calls,
 * and the progress file is only read.
 */
#include "game/boot/profile/LevelIds.h"

#include "game/boot/profile/GameFiles.h"
#include "game/meta/NumberUtil.h"
#include "game/ui/LevelProgressRecord.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cstdio>
#include <string>
#include <string_view>

namespace Game
{
namespace
{
// The last old number of chapters 0 to 7, and the last five-level group of each.
constexpr int32_t kChapterEnds[] = {10, 35, 65, 100, 150, 200, 250, 300};
// Groups count from 0, so an entry is the chapter's last old number divided by five, minus one: 35
// gives 6 and 300 gives 59. The two tables must change together.
constexpr int32_t kGroupEnds[] = {1, 6, 12, 19, 29, 39, 49, 59};
constexpr int32_t kGroupSize = 5;
constexpr int32_t kFullGroupStars = 15;

// The smallest index whose entry is at least the value; 0 when none is.
template <size_t N> int32_t FirstAtLeast(const int32_t (&table)[N], int32_t value)
{
    // The table must be in ascending order, since the first hit wins. With the chapter ends, 10
    // gives index 0 and 11 gives index 1.
    for (size_t i = 0; i < N; ++i)
        if (table[i] >= value)
            return static_cast<int32_t>(i);
    return 0;
}

// Six digits after an optional sign, as the identifier's text form.
std::string SixDigits(int32_t value)
{
    // Widened before negation, because the smallest 32-bit value has no positive counterpart in 32
    // bits.
    const long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
    char digits[24];
    std::snprintf(digits, sizeof(digits), "%s%06lld", value < 0 ? "-" : "", magnitude);
    return digits;
}

// Succeeds only when the whole text is one number, so "12a" fails even though 12 has been stored
// in the result by then. Callers must go by the return value.
bool TryParse(std::string_view text, int32_t& result, bool& overflow)
{
    const char* begin = text.data();
    // A leading '+' is a number to the class library's parser, not to from_chars.
    if (!text.empty() && text[0] == '+')
        ++begin;
    const auto [end, error] = std::from_chars(begin, text.data() + text.size(), result);
    overflow = error == std::errc::result_out_of_range;
    return error == std::errc() && end == text.data() + text.size() && begin != end;
}

int32_t ParseOrThrow(std::string_view text)
{
    int32_t result = 0;
    bool overflow = false;
    if (TryParse(text, result, overflow))
        return result;
    if (overflow)
        Tarvik::Throw<Tarvik::OverflowException>("Value was either too large or too small for an Int32.");
    Tarvik::Throw<Tarvik::FormatException>("Input string was not in a correct format.");
}

// The result is returned only on success, which keeps a partly parsed number from leaking out.
int32_t ParseOrZero(std::string_view text)
{
    int32_t result = 0;
    bool overflow = false;
    return TryParse(text, result, overflow) ? result : 0;
}

Tarvik::List<LevelProgressRecord*>* ReadLegacyProgress()
{
    Tarvik::String* path = GameFiles::LegacyProgressPath();
    // No file means no old progress, so the migration then yields just the claimed boxes.
    if (!Tarvik::File::Exists(path))
        return Tarvik::New<Tarvik::List<LevelProgressRecord*>>();
    auto* list = Tarvik::Cast<Tarvik::List<LevelProgressRecord*>>(
        Zorva::Kits::JsonConvert::DeserializeObject(Tarvik::File::ReadAllText(path),
                                                    Tarvik::List<LevelProgressRecord*>::StaticClass()->GetSystemType(),
                                                    GameFiles::CreateJsonSettings()));
    // A file holding "null" reads as no list.
    return list != nullptr ? list : Tarvik::New<Tarvik::List<LevelProgressRecord*>>();
}
} // namespace

int32_t LevelIds::FromLegacyNumber(int32_t legacyNumber)
{
    // Old number 37 lies past 35 and within 65, so it is chapter 2, level 2. Number 301 is past
    // the table, gets index 0 and keeps its full value as the level.
    const int32_t chapter = FirstAtLeast(kChapterEnds, legacyNumber);
    const int32_t level = chapter > 0 ? legacyNumber - kChapterEnds[chapter - 1] : legacyNumber;
    return NumberUtil::ConcatInts(chapter, level);
}

int32_t LevelIds::ToLegacyNumber(int32_t levelId)
{
    if (levelId <= 0)
        return levelId;
    const int32_t chapter = ChapterOf(levelId);
    const int32_t level = LevelOf(levelId);
    const int32_t chapters = int32_t(std::size(kChapterEnds));
    // Identifier 2002 gives 35 + 2 = 37. Chapters from 8 up all count on from 300, the last table
    // entry; the cap keeps the index inside the table.
    return chapter > 0 ? kChapterEnds[std::min(chapter, chapters) - 1] + level : level;
}

int32_t LevelIds::GroupChapter(int32_t group)
{
    return FirstAtLeast(kGroupEnds, group);
}

LevelRef LevelIds::Parse(int32_t levelId)
{
    const std::string text = SixDigits(levelId);
    return LevelRef{ParseOrThrow(std::string_view(text).substr(0, 3)),
                    ParseOrThrow(std::string_view(text).substr(3, 3))};
}

int32_t LevelIds::ChapterOf(int32_t levelId)
{
    // The temporary string lives until the end of this full expression, so the view into it stays
    // valid during the parse.
    return ParseOrZero(std::string_view(SixDigits(levelId)).substr(0, 3));
}

int32_t LevelIds::LevelOf(int32_t levelId)
{
    const std::string text = SixDigits(levelId);
    return ParseOrZero(std::string_view(text).substr(3, 3));
}

int32_t LevelIds::ComposeNumber(int32_t a, int32_t b)
{
    char text[48];
    // The values 1 and 7 give "1007". A negative second value puts a minus sign inside the text,
    // which then fails to parse.
    std::snprintf(text, sizeof(text), "%d%s%03lld", a, b < 0 ? "-" : "",
                  b < 0 ? -static_cast<long long>(b) : static_cast<long long>(b));
    return ParseOrThrow(text);
}

Tarvik::List<BonusBoxStatus*>* LevelIds::MigrateLegacyGroups(Tarvik::List<int32_t>* claimedGroups)
{
    Tarvik::List<LevelProgressRecord*>* legacy = ReadLegacyProgress();
    auto* result = Tarvik::New<Tarvik::List<BonusBoxStatus*>>();
    for (int32_t i = 0; i < claimedGroups->Count(); ++i)
    {
        const int32_t group = (*claimedGroups)[i];
        result->Add(Tarvik::New<BonusBoxStatus>(group, GroupChapter(group), BonusBoxStatus::kClaimed));
    }
    // Index 0 is a leading entry; old levels 1 to 5 are group 0.
    for (int32_t first = 1, group = 0; first < legacy->Count(); first += kGroupSize, ++group)
    {
        // Claimed groups were added above, so skipping them keeps a group from getting an earned
        // box as well.
        if (claimedGroups->Contains(group))
            continue;
        int32_t stars = 0;
        for (int32_t i = first; i < first + kGroupSize && i < legacy->Count(); ++i)
        {
            // A null record adds no stars, so its group can reach fifteen only through the other
            // records.
            LevelProgressRecord* record = (*legacy)[i];
            if (record != nullptr)
                stars += record->Stars;
        }
        if (stars == kFullGroupStars)
            result->Add(Tarvik::New<BonusBoxStatus>(group, GroupChapter(group), BonusBoxStatus::kEarned));
    }
    return result;
}
} // namespace Game

TARVIK_REGISTER(Game::LevelRef, Game::kGameImage, "Game", "LevelRef")
{
    r.Field("chapter", &Game::LevelRef::chapter);
    r.Field("level", &Game::LevelRef::level);
}
TARVIK_REGISTER(Game::LevelIds, Game::kGameImage, "Game", "LevelIds")
{
    r.Method("FromLegacyNumber", &Game::LevelIds::FromLegacyNumber);
    r.Method("ToLegacyNumber", &Game::LevelIds::ToLegacyNumber);
    r.Method("GroupChapter", &Game::LevelIds::GroupChapter);
    r.Method("Parse", &Game::LevelIds::Parse);
    r.Method("ChapterOf", &Game::LevelIds::ChapterOf);
    r.Method("LevelOf", &Game::LevelIds::LevelOf);
    r.Method("ComposeNumber", &Game::LevelIds::ComposeNumber);
    r.Method("MigrateLegacyGroups", &Game::LevelIds::MigrateLegacyGroups);
}
