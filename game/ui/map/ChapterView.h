#pragma once
// The chapter view as the menu's services ask it: open the bonus box of a chapter, or move the map to a
// chapter with a focus record. Until the map screen exists it keeps the last request of each kind.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// What the map focuses on when it arrives at a chapter.
class ChapterFocus final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterFocus, Tarvik::Object)

public:
    ChapterFocus() = default;
    explicit ChapterFocus(int32_t value) : Value(value) {}

    int32_t Value = 0;
};

class ChapterView final : public Tarvik::Object
{
    TARVIK_CLASS(ChapterView, Tarvik::Object)

public:
    static constexpr int32_t kNone = -1;

    ChapterView() = default;

    void ShowBox(int32_t chapter) { shownBox = chapter; }
    void GoToChapter(int32_t chapter, ChapterFocus* focus)
    {
        targetChapter = chapter;
        targetFocus = focus;
    }

    int32_t shownBox = kNone;
    int32_t targetChapter = kNone;
    ChapterFocus* targetFocus = nullptr;
};
} // namespace Game
