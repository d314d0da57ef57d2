/*
 * Turns the text list into one database asset plus one generated clip per entry. The database
 * object is listed in `assets` first; each line then becomes a tone whose bank goes to `file`, a
 * clip in `assets` and an entry that points at the clip. The first bad line ends the work, and a
 * false return can leave both outputs partly filled.
 */
#include "Tools/build-player-data/AudioDatabaseSource.h"

#include "game/meta/services/GameAudioManager.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tools/build-player-data/AudioClipsSource.h"

#include <cmath>
#include <fstream>
#include <sstream>

namespace
{
// The database's tones: low and mono, so that the game's many clips stay small.
constexpr int kToneRate = 22050;
// Clips this long or longer are the game's music and ambience: they stream, and loop on whole cycles.
constexpr float kStreamedSeconds = 2.0f;
// Longer loops would only make the player data large.
constexpr float kLongestSeconds = 30.0f;

// A pitch per channel, a semitone apart from 220 Hz, in whole hertz so that whole seconds hold whole cycles.
double ChannelFrequency(int32_t channel)
{
    // Channel 0 gives 220, channel 3 gives 261.63 rounded to 262, and channel 12 gives 440.
    return std::round(220.0 * std::pow(2.0, double(channel) / 12.0));
}
} // namespace

bool MakeAudioDatabaseAssets(const std::string& folder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                             AudioResourceFile& file, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    const std::string listPath = folder + "/AudioDatabase.txt";
    std::ifstream list(listPath);
    if (!list)
    {
        error = "cannot read " + listPath;
        return false;
    }
    MonoScript* script = FindScript(scripts, "Game.DefaultAudioDatabase");
    auto* database = ZorvaEngine::ScriptableObject::CreateInstance<Game::DefaultAudioDatabase>();
    // The asset list takes native objects, so the MonoBehaviour behind the script object is what
    // gets listed.
    auto* host =
        database == nullptr ? nullptr : dynamic_cast<MonoBehaviour*>(static_cast<Object*>(database->GetCachedPtr()));
    if (script == nullptr || host == nullptr)
    {
        error = "cannot make the audio database asset";
        return false;
    }
    host->GetManagedMonoReference().SetScriptInstanceIDInternal(script->GetInstanceID());
    const std::string name = Game::GameAudioManager::kDefaultDatabase;
    database->set_name(Tarvik::String::New(name.c_str()));
    assets.push_back({Game::GameAudioManager::kDatabaseFolder + name, host});
    for (std::string line; std::getline(list, line);)
    {
        const size_t start = line.find_first_not_of(" \t\r");
        // Counting \r as blank also skips empty lines with Windows line ends. A # marks a comment
        // only as the first visible character.
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line);
        std::string entryName, extra;
        int32_t channel = 0;
        float volume = 0.0f, seconds = 0.0f;
        // A fifth field makes the line bad, so a name cannot hold spaces. The length test is a
        // negated range so that NaN fails it too; exactly 30 seconds passes.
        if (!(fields >> entryName >> channel >> volume >> seconds) || fields >> extra || !std::isfinite(volume) ||
            !(seconds > 0.0f && seconds <= kLongestSeconds))
        {
            error = listPath + ": bad audio line \"" + line + "\"";
            return false;
        }
        ToneClipSource tone;
        tone.name = entryName;
        tone.frequency = ChannelFrequency(channel);
        tone.seconds = seconds;
        tone.rate = kToneRate;
        tone.vorbis = true;
        // An entry of 1.5 s fades and gets load type 0; one of exactly 2 s keeps full level and
        // gets load type 2.
        tone.fade = seconds < kStreamedSeconds;
        tone.loadType = seconds < kStreamedSeconds ? 0 : 2;
        AudioClip* clip = MakeToneClip(file, tone, error);
        if (clip == nullptr)
            return false;
        assets.push_back({std::string(Game::GameAudioManager::kDatabaseFolder) + "Clips/" + entryName, clip});
        auto* entry = Tarvik::New<Game::AudioEntry>();
        entry->Name = Tarvik::String::New(entryName.c_str());
        entry->Channel = channel;
        entry->Volume = volume;
        entry->Clip = reinterpret_cast<ZorvaEngine::AudioClip*>(GetOrCreateScriptingWrapper(clip));
        database->Entries->Add(entry);
    }
    return true;
}
