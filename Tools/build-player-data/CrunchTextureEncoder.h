#pragma once
// The encoder of the crunch kit's format (Platform/Crunch/CrunchFormat.h) for the player data: RGBA pixels are
// block-compressed (DXT1, or DXT5 with alpha) and every level packed as the kit's decoder reads it back. The
// packing loses nothing: what the player draws differs from the source only by the block compression.

#include <cstdint>
#include <string>
#include <vector>

namespace crunch_encoder
{
// The crunched bytes of block-compressed levels: levels[l] holds level l's blocks of every face, face after
// face, each face's rows of blocks in order. False with `error` for a format the kit does not know or levels of
// the wrong size.
bool CrunchBlocks(uint32_t kitFormat, uint32_t width, uint32_t height, uint32_t faces,
                  const std::vector<std::vector<uint8_t>>& levels, std::vector<uint8_t>& crunched, std::string& error);

// Writes the header's and every level's checksum of crunched bytes again (after they were changed on purpose);
// levels that lie outside the bytes are left as they are.
void SealCrunched(std::vector<uint8_t>& crunched);

// One face's RGBA8 levels (level l is max(width >> l, 1) x max(height >> l, 1) pixels, rows in memory order)
// compressed to DXT1 (kit format 0), or DXT5 (2) when `alpha`, then crunched.
bool CrunchRGBALevels(const std::vector<std::vector<uint8_t>>& levels, uint32_t width, uint32_t height, bool alpha,
                      std::vector<uint8_t>& crunched, std::string& error);
} // namespace crunch_encoder
