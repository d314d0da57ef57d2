#pragma once
// The audio module's services to the player, reached through GetIAudio (null while no audio module is in).

class IAudio
{
public:
    virtual ~IAudio() = default;
    // Pauses or resumes all audio output.
    virtual void SetPause(bool paused) = 0;
};
