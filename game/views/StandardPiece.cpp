/*
 * Builds the prefab id from the run-time class name and the colour, and registers the class.
 */
#include "game/views/StandardPiece.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
Tarvik::String* StandardPiece::get_Pid()
{
    // ColorId 3 gives "StandardPiece3"; a derived class gets its own name in front.
    return Tarvik::String::New(std::string(GetClass()->Name()) + std::to_string(ColorId));
}
} // namespace Game

TARVIK_REGISTER(Game::StandardPiece, Game::kGameImage, "Game", "StandardPiece")
{
    r.Field("Value", &Game::StandardPiece::Value);
    r.Method("get_Pid", &Game::StandardPiece::get_Pid);
}
