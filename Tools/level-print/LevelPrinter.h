#pragma once
// What zorva-level-print does: installs the chapter archive of a level from a player-data folder's shipped
// content into a scratch content cache, reads the level through the content cache's own level reader, and
// writes the level as text: the grid (cell kind, element kind and colour per cell), the stages, the missions
// and the turn limit.

#include <cstdint>
#include <string>

namespace Game
{
class LevelData;
}

// The level, or null with the reason in error. The content cache lives in the host's documents folder, which
// the caller points at a scratch folder.
Game::LevelData* LoadLevelFromPlayerData(const std::string& playerData, int32_t levelId, std::string& error);

// One line per grid row ("<cell kind>:<element kind>/<colour>", or "<cell kind>:-" for an empty cell),
// then the stages, the missions, the turn limit and the star thresholds.
std::string PrintLevel(Game::LevelData* level, int32_t levelId);
