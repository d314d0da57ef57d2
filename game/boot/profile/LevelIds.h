#pragma once
// Level identifiers: chapter × 1000 + the level's number within its chapter (text form six digits, chapter
// first: 001007 is chapter 1, level 7), and the conversion of the earlier release's sequential level numbers
// and of its progress file.

#include "game/boot/profile/ProfileRecords.h"

#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
struct LevelRef
{
    TARVIK_STRUCT(LevelRef)

    int32_t chapter;
    int32_t level;
};

class LevelIds final : public Tarvik::Object
{
    TARVIK_CLASS(LevelIds, Tarvik::Object)

public:
    // An old sequential number as an identifier; numbers past the old table stay as they are (chapter 0).
    static int32_t FromLegacyNumber(int32_t legacyNumber);
    // The other way: an identifier as a whole-game number. Values that are not levels (0 or less) stay.
    static int32_t ToLegacyNumber(int32_t levelId);
    // The chapter of an old five-level group; 0 past the table.
    static int32_t GroupChapter(int32_t group);
    // FormatException when the six-digit text does not split into two numbers.
    static LevelRef Parse(int32_t levelId);
    // The same fields alone: 0 instead of an error.
    static int32_t ChapterOf(int32_t levelId);
    static int32_t LevelOf(int32_t levelId);
    // a followed by b written with three digits, read back as a number (FormatException, OverflowException).
    static int32_t ComposeNumber(int32_t a, int32_t b);
    // The claimed groups as claimed boxes, then every other full group of the old progress file (five levels
    // with three stars each) as an earned box. The old file is left as it is.
    static Tarvik::List<BonusBoxStatus*>* MigrateLegacyGroups(Tarvik::List<int32_t>* claimedGroups);
};
} // namespace Game
