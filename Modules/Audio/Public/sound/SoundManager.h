#pragma once
// The owner of every sound the engine opens and of the channel wrappers that play them. The audio manager
// makes it at the end of each sound-system set-up and deletes it at each close; the sounds and their lists
// come with the clips that open them.

class SoundManager
{
public:
    SoundManager() = default;
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;
};
