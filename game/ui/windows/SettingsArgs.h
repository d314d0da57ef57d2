#pragma once
// What the settings and pause windows show their sound and music switches with.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

namespace Game
{
class SettingsArgs final : public Tarvik::Object
{
    TARVIK_CLASS(SettingsArgs, Tarvik::Object)

public:
    void SetSoundOn(bool value) { SoundOn = value; }
    void SetMusicOn(bool value) { MusicOn = value; }

    bool SoundOn = false;
    bool MusicOn = false;
};
} // namespace Game
