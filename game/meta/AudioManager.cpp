/*
 * Forwards sound requests to a replaceable output delegate and records the current music as a
 * plain name.
 */
#include "game/meta/AudioManager.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

Tarvik::Action<Tarvik::String*, int32_t, float>* AudioManager::Output = nullptr;

// A request without a name or an installed output is dropped, not queued. Mode and volume are
// passed on unchecked.
void AudioManager::PlaySound(Tarvik::String* name, int32_t mode, float volumeScale)
{
    if (Tarvik::String::IsNullOrEmpty(name) || Output == nullptr)
        return;
    Output->Invoke(name, mode, volumeScale);
}

Tarvik::String* AudioManager::Playing = nullptr;

void AudioManager::Stop(int32_t channel)
{
    // Stopping any other channel changes nothing here.
    if (channel == kMusicChannel)
        Playing = nullptr;
}

// Leaves Playing as it was, so a caller that gets false must start the default track itself. A
// null name is logged as empty quotes.
bool AudioManager::PlayMusic(Tarvik::String* name)
{
    const std::string text = name == nullptr ? std::string() : name->ToUtf8();
    ZorvaEngine::Debug::LogWarning(Tarvik::String::New(("Audio: no music track named \"" + text + "\"").c_str()));
    return false;
}

void AudioManager::PlayDefaultMusic()
{
    Playing = Tarvik::String::New("default");
}

TARVIK_REGISTER(AudioManager, kGameImage, "Game", "AudioManager")
{
    r.Method("PlaySound", &AudioManager::PlaySound);
    r.Method("Stop", &AudioManager::Stop);
    r.Method("PlayMusic", &AudioManager::PlayMusic);
    r.Method("PlayDefaultMusic", &AudioManager::PlayDefaultMusic);
}
