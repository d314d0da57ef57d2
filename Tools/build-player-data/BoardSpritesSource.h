#pragma once
// The board's sprites in the player's resources: one generated sprite sheet (drawn here, stored as a PNG and
// loaded from it as the texture importer would) holding a round piece for each of the six piece colours, a
// wall block and a cell frame; the pieces as tight sprites traced from their alpha, the wall block full-rect,
// the cell frame full-rect with a 9-slice border. Listed under "Board/..." resource paths.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

// Sheet layout: 64-pixel cells in a 256 x 128 image.
constexpr int32_t kBoardSheetWidth = 256;
constexpr int32_t kBoardSheetHeight = 128;
constexpr int32_t kBoardPieceColours = 6;

// Appends the sheet texture and its sprites; false with `error` when the sheet cannot be encoded or decoded.
bool MakeBoardSprites(std::vector<GameSettingsAsset>& assets, std::string& error);
// The sheet's pixels (RGBA, rows from the bottom), as drawn before encoding.
std::vector<uint8_t> DrawBoardSheet();
