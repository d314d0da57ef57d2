/*
 * Stretches an object to the screen's pixel size through its local scale.
 */
#include "game/views/units/ScreenSizeFitter.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

namespace Game
{
void ScreenSizeFitter::Start()
{
    // A 1920 by 1080 screen gives the scale (1920, 1080, 0); a later resolution change is not
    // followed unless Start runs again.
    Tarvik::Ref<ZorvaEngine::Transform>(get_transform())
        ->set_localScale(ZorvaEngine::Vector3(static_cast<float>(ZorvaEngine::Screen::get_width()),
                                              static_cast<float>(ZorvaEngine::Screen::get_height()), 0.0f));
}
} // namespace Game

TARVIK_REGISTER(Game::ScreenSizeFitter, Game::kGameImage, "Game", "ScreenSizeFitter")
{
    r.Method("Start", &Game::ScreenSizeFitter::Start);
}
