#pragma once
// The sample video clip: a 64 x 64 WebM of 30 frames at 30 per second, frame n in its own colour, with a 440 Hz
// Vorbis track, in a resource file of its own beside "resources.assets", and the clip asset naming its range.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <string>
#include <vector>

namespace sample_video
{
constexpr const char* kResourceFile = "video.resource";
constexpr const char* kClip = "Video/Samples/Colours64";
} // namespace sample_video

// Writes the resource file into the data folder and appends the clip, listed by its path, to `assets`.
bool MakeSampleVideoClipAsset(const std::string& dataFolder, std::vector<GameSettingsAsset>& assets,
                              std::string& error);
