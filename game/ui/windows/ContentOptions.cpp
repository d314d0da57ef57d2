/*
 * Registers the content options' fields and accessors with the runtime by name.
 */
#include "game/ui/windows/ContentOptions.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(Game::ContentOptions, Game::kGameImage, "Game", "ContentOptions")
{
    // A field and its accessors share one value, so a write through either shows in both. Nothing
    // checks the range: a new record covers chapter 0 to 0, with fromAppPackage off.
    r.Field("firstChapter", &Game::ContentOptions::firstChapter);
    r.Field("lastChapter", &Game::ContentOptions::lastChapter);
    r.Field("fromAppPackage", &Game::ContentOptions::fromAppPackage);
    r.Method("get_firstChapter", &Game::ContentOptions::get_firstChapter);
    r.Method("set_firstChapter", &Game::ContentOptions::set_firstChapter);
    r.Method("get_lastChapter", &Game::ContentOptions::get_lastChapter);
    r.Method("set_lastChapter", &Game::ContentOptions::set_lastChapter);
    r.Method("get_fromAppPackage", &Game::ContentOptions::get_fromAppPackage);
    r.Method("set_fromAppPackage", &Game::ContentOptions::set_fromAppPackage);
}
