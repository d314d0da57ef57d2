#include "game/meta/AudioManager.h"

#include "game/util/GameImage.h"

#include "Tarvik/Registration.h"

using namespace Game;

Tarvik::Action<Tarvik::String*, int32_t, float>* AudioManager::Output = nullptr;

void AudioManager::PlaySound(Tarvik::String* name, int32_t mode, float volumeScale)
{
    if (Tarvik::String::IsNullOrEmpty(name) || Output == nullptr)
        return;
    Output->Invoke(name, mode, volumeScale);
}

TARVIK_REGISTER(AudioManager, kGameImage, "Game", "AudioManager")
{
    r.Method("PlaySound", &AudioManager::PlaySound);
}
