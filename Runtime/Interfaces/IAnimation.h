#pragma once
// The animation module's services to the player, reached through GetIAnimation (null while no animation
// module is in).

class IAnimation
{
public:
    virtual ~IAnimation() = default;
    // Pauses or resumes every playable graph of the director.
    virtual void SetPlayableGraphsPaused(bool paused) = 0;
};
