#pragma once
// The downloaded content as the game reads it. Here: the per-chapter flags of the shared data file.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
class ChapterFlag final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterFlag, Tarvik::Object)

public:
    int32_t chapter = 0;
    bool flag = false;
};

class ChapterFlagList final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterFlagList, Tarvik::Object)

public:
    ChapterFlagList() : ChapterFlagList(nullptr) {}
    explicit ChapterFlagList(Tarvik::List<ChapterFlag*>* flags)
        : flags(flags != nullptr ? flags : Tarvik::New<Tarvik::List<ChapterFlag*>>())
    {
    }

    // The first record of the chapter decides; false when there is none.
    bool IsSet(int32_t chapter);

    Tarvik::List<ChapterFlag*>* flags = nullptr;
};

class ContentCache final : public Tarvik::Object
{
    TARVIK_CLASS(ContentCache, Tarvik::Object)

public:
    // Read anew on every call; an empty list without the file.
    static ChapterFlagList* GetChapterFlags();
};
} // namespace Game
