#pragma once
// The assembly the game's scripts register their classes under.

namespace Game
{
constexpr const char* kGameImage = "Game.dll";
} // namespace Game
