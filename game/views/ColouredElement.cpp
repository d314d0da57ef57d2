#include "game/views/ColouredElement.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

#include <array>
#include <cstddef>
#include <string>

namespace Game
{
Tarvik::String* ColouredElement::get_Pid()
{
    // Every piece spawned asks its id: the class's own ids are made once per colour (strings never change).
    static std::array<Tarvik::String*, 16> s_Ids{};
    const bool kept = GetClass() == StaticClass() && ColorId >= 0 && ColorId < static_cast<int32_t>(s_Ids.size());
    if (kept && s_Ids[static_cast<std::size_t>(ColorId)] != nullptr)
        return s_Ids[static_cast<std::size_t>(ColorId)];
    Tarvik::String* id = Tarvik::String::New(std::string(GetClass()->Name()) + std::to_string(ColorId));
    if (kept)
        s_Ids[static_cast<std::size_t>(ColorId)] = id;
    return id;
}
} // namespace Game

TARVIK_REGISTER(Game::ColouredElement, Game::kGameImage, "Game", "ColouredElement")
{
    r.Field("Value", &Game::ColouredElement::Value);
    r.Method("get_Pid", &Game::ColouredElement::get_Pid);
}
