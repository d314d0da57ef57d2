#pragma once
// The built-in 2D textures of "Data/zorva default resources" outside the GUI skin, under the file IDs of the
// built-in resource table: the splash screen's engine logo from a PNG of the player content with the sprite the
// splash screen draws it through, and small images of our own drawn here (a soft round spot, the escape hint, a
// warning sign, the tracking-loss screen).

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;

// (file ID, texture or the logo's sprite); false with `error` set when the logo PNG cannot be read. Destroyed
// with DestroyBuiltinTextures.
bool MakeBuiltinTextures(const std::string& contentFolder, std::vector<std::pair<int64_t, Object*>>& textures,
                         std::string& error);
void DestroyBuiltinTextures(std::vector<std::pair<int64_t, Object*>>& textures);
