#pragma once
// The audio sample's scene ("Assets/Scenes/Audio.zorva"): the sample camera carries the scene's audio listener.
// A 2D source loops the 440 Hz sample clip, heard alike in both channels; a 3D source (spatial blend 1,
// logarithmic rolloff from 1 unit) three units to the listener's right loops the 660 Hz clip, heard on the right
// at a third of its level. A third 2D source loops 300 Hz and 8000 Hz through a low-pass filter at 1000 Hz, so
// only its low tone is heard. These three keep out of reverb zones. A fourth 2D source plays the 880 Hz one-shot
// clip once inside the reverb zone (the first environment, its default radii) that the camera carries, so its
// tail goes on after the clip ends. All play on awake; the listener's object keeps no filter. A fifth, dry 2D
// source carries the sample script, which plays the 880 Hz clip through it once at 1 s and fades the mixer's
// "MusicVolume" to -80 dB from 1.5 s to 2 s.
//
// The scene's mixer has the groups "Master", "Music" and "SFX" and the snapshots "Default" (where "Music" stands
// at -6.02 dB) and "Quiet" ("Music" silent), exposes "Music"'s volume as "MusicVolume", and sends "SFX" into a
// duck volume on "Music". The 440 Hz source outputs into "Music", the 660 Hz source into "SFX": the music is heard
// at half its level, and lower still while the 660 Hz tone plays.
//
// The numbers below place it; the player tests read them.

#include "Tools/build-player-data/GameSettingsSource.h"

#include <string>
#include <vector>

class Object;

namespace audio_sample_scene
{
constexpr const char* kSceneName = "Audio";
constexpr float kCameraSize = 3.0f;
constexpr float kBackground[3] = {0.1f, 0.15f, 0.1f};
constexpr double kCentreFrequency = 440.0;
constexpr double kRightFrequency = 660.0;
// The 3D source's offset from the listener along its right, and its rolloff's minimum distance.
constexpr float kRightDistance = 3.0f;
constexpr float kRightMinDistance = 1.0f;
// The low-passed source's tones and its filter's cutoff.
constexpr double kLowPassedFrequency = 300.0;
constexpr double kRemovedFrequency = 8000.0;
constexpr float kLowPassCutoff = 1000.0f;
// The reverberated one-shot's tone and length.
constexpr double kReverberatedFrequency = 880.0;
constexpr double kReverberatedSeconds = 0.25;
// The mixer.
constexpr const char* kMixerName = "AudioMixer";
constexpr float kMusicDecibels = -6.02f;
constexpr const char* kExposedMusicVolume = "MusicVolume";
// The duck volume's threshold and ratio: the 660 Hz tone at a third of its level lowers the music by about 7 dB.
constexpr float kDuckThreshold = -30.0f;
constexpr float kDuckRatio = 2.0f;
// The sample script's one-shot and fade, in seconds of the run.
constexpr double kOneShotSeconds = 1.0;
constexpr double kFadeEndSeconds = 2.0;
} // namespace audio_sample_scene

class AudioMixer;
class AudioMixerGroup;

// The scene's mixer with its group and snapshot objects, all appended to `objects`; `groups` gets "Master",
// "Music" and "SFX" in that order.
AudioMixer* AddSampleMixer(std::vector<Object*>& objects, std::vector<AudioMixerGroup*>& groups);

// The scene's objects (the camera's game object first); its sources play the sample clips listed in `resources`.
// False with `error` when a clip or the sample script is not listed or a component cannot be added.
bool MakeAudioSampleScene(const std::vector<GameSettingsAsset>& resources,
                          const std::vector<std::pair<int64_t, Object*>>& scripts, std::vector<Object*>& objects,
                          std::string& error);
