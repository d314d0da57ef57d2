#pragma once
// Where the game's sounds are played by name. The audio back end is not part of this build: until one is
// installed as the output, sounds are dropped, as with an absent audio module. Modes: 0 play, 1 stop the
// entry's own source first, 2 stop all first, 3 skip while the entry plays, 4 skip while anything plays.
// Main thread only.

#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class AudioManager final : public Tarvik::Object
{
    TARVIK_CLASS(AudioManager, Tarvik::Object)

public:
    // An empty name plays nothing.
    static void PlaySound(Tarvik::String* name, int32_t mode, float volumeScale);

    static Tarvik::Action<Tarvik::String*, int32_t, float>* Output;

    // Music: no track is known to this build, so a named track warns and answers false and callers fall back
    // to the default track. Playing is what the music channel would play now (null when stopped).
    static constexpr int32_t kMusicChannel = 1;
    static void Stop(int32_t channel);
    static bool PlayMusic(Tarvik::String* name);
    static void PlayDefaultMusic();
    static Tarvik::String* Playing;
};
} // namespace Game
