#include "game/views/ColouredElement.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* ColouredElement::get_Pid()
{
    return Tarvik::String::New(std::string(GetClass()->Name()) + std::to_string(ColorId));
}
} // namespace Game

TARVIK_REGISTER(Game::ColouredElement, Game::kGameImage, "Game", "ColouredElement")
{
    r.Field("Value", &Game::ColouredElement::Value);
    r.Method("get_Pid", &Game::ColouredElement::get_Pid);
}
