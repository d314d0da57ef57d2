/*
 * Registers the chapter view and its focus record by name, so that their fields and request
 * methods can be reached through reflection.
 */
#include "game/ui/map/ChapterView.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::ChapterFocus, Game::kGameImage, "Game", "ChapterFocus")
{
    // Only the constructor with a value is registered, not the default one.
    r.Constructor<int32_t>();
    r.Field("Value", &Game::ChapterFocus::Value);
}
TARVIK_REGISTER(Game::ChapterView, Game::kGameImage, "Game", "ChapterView")
{
    r.Field("shownBox", &Game::ChapterView::shownBox);
    r.Field("targetChapter", &Game::ChapterView::targetChapter);
    r.Field("targetFocus", &Game::ChapterView::targetFocus);
    r.Method("ShowBox", &Game::ChapterView::ShowBox);
    r.Method("GoToChapter", &Game::ChapterView::GoToChapter);
}
