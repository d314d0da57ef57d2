#include "Tools/build-player-data/AudioDatabaseSource.h"

#include "game/meta/services/GameAudioManager.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptAPI/Audio/AudioSource.h"

#include <cmath>
#include <fstream>
#include <sstream>

bool MakeAudioDatabaseAssets(const std::string& folder, const std::vector<std::pair<int64_t, Object*>>& scripts,
                             std::vector<GameSettingsAsset>& assets, std::string& error)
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
        if (start == std::string::npos || line[start] == '#')
            continue;
        std::istringstream fields(line);
        std::string entryName, extra;
        int32_t channel = 0;
        float volume = 0.0f, seconds = 0.0f;
        if (!(fields >> entryName >> channel >> volume >> seconds) || fields >> extra || !std::isfinite(volume) ||
            !std::isfinite(seconds) || seconds < 0.0f)
        {
            error = listPath + ": bad audio line \"" + line + "\"";
            return false;
        }
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        clip->SetName(entryName.c_str());
        SampleClip::Settings settings;
        settings.length = seconds;
        clip->SetSettings(settings);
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
