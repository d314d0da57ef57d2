#pragma once
// The game's audio database asset among the resources, from the editable list of a folder's
// "AudioDatabase.txt" ("name channel volume seconds" per line): one entry per line, each with a clip of the
// entry's name and length holding a tone of its channel's pitch. The sample's script assemblies must be open.

#include "Tools/build-player-data/GameSettingsSource.h"

struct AudioResourceFile;

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Appends the database and its clips to `assets` and the clips' banks to `file`; false with a message for a line
// or a class it cannot use.
bool MakeAudioDatabaseAssets(const std::string& folder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                             AudioResourceFile& file, std::vector<GameSettingsAsset>& assets, std::string& error);
