/*
 * Formats a chapter range as text and registers the type's fields and accessors by name.
 */
#include "game/ui/windows/ChapterRange.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* ChapterRange::ToString()
{
    // With first 3, last 7 and the flag set this gives "chapters 3 to 7 (pending)"; a new range
    // gives "chapters 0 to 0 (idle)". The bounds are printed as they stand, even when first is
    // above last.
    return Tarvik::String::New("chapters " + std::to_string(first) + " to " + std::to_string(last) +
                               (flag ? " (pending)" : " (idle)"));
}
} // namespace Game

TARVIK_REGISTER(Game::ChapterRange, Game::kGameImage, "Game", "ChapterRange")
{
    using Game::ChapterRange;
    r.Field("first", &ChapterRange::first);
    r.Field("last", &ChapterRange::last);
    r.Field("flag", &ChapterRange::flag);
    r.Method("get_First", &ChapterRange::get_First);
    r.Method("set_First", &ChapterRange::set_First);
    r.Method("get_Last", &ChapterRange::get_Last);
    r.Method("set_Last", &ChapterRange::set_Last);
    r.Method("get_Flag", &ChapterRange::get_Flag);
    r.Method("set_Flag", &ChapterRange::set_Flag);
    r.Method("ToString", &ChapterRange::ToString);
}
