#pragma once
// Audio clips with real samples: generated tones, each stored as a sound bank of one subsound in the player data's
// audio resource file, and the clip asset that names the bank's byte range. The sample clips are listed among the
// resources by the paths below, for the scenes that play them.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <cstdint>
#include <string>
#include <vector>

class AudioClip;

namespace sample_clips
{
// Beside "resources.assets", whose clips read from it; a path relative to the data folder.
constexpr const char* kResourceFile = "resources.resource";
// 1 s of 440 Hz, decoded at load.
constexpr const char* kTone440 = "Audio/Samples/Tone440";
// The same tone as Vorbis, kept compressed in memory.
constexpr const char* kTone440Vorbis = "Audio/Samples/Tone440Vorbis";
// 1 s of 660 Hz, decoded at load.
constexpr const char* kTone660 = "Audio/Samples/Tone660";
// 1 s of 300 Hz and 8000 Hz together, each at half the level.
constexpr const char* kTone300And8000 = "Audio/Samples/Tone300And8000";
// 0.25 s of 880 Hz that fades in and out.
constexpr const char* kOneShot880 = "Audio/Samples/OneShot880";
// Tones are whole cycles at this rate and level, so that a looping clip joins without a click.
constexpr int kSampleRate = 48000;
constexpr float kLevel = 0.5f;
} // namespace sample_clips

// The audio resource file while it is built: the clip sources append their banks, the builder writes it once.
struct AudioResourceFile
{
    std::string name = sample_clips::kResourceFile;
    std::vector<uint8_t> bytes;
};

// A tone clip to make: `fade` shapes its ends for one-shots (a looping tone keeps full level throughout).
struct ToneClipSource
{
    std::string name;
    double frequency = 440.0;
    float seconds = 1.0f;
    int rate = sample_clips::kSampleRate;
    bool vorbis = false;
    bool fade = false;
    int loadType = 0;
    // A second tone mixed in (0: none); both then play at half the level.
    double second = 0.0;
};

// Appends the tone's bank to `file` and makes the clip over it; null with `error` when the bank cannot be written.
AudioClip* MakeToneClip(AudioResourceFile& file, const ToneClipSource& tone, std::string& error);

// Appends the five sample clips, listed by their paths, to `assets`.
bool MakeSampleClipAssets(AudioResourceFile& file, std::vector<GameSettingsAsset>& assets, std::string& error);

// Writes the file into the data folder.
bool WriteAudioResourceFile(const AudioResourceFile& file, const std::string& dataFolder, std::string& error);
