#pragma once
// The video textures alive in the player, which the audio module stops, pauses and updates with the frame.
// A texture registers itself while it exists.

#include "Runtime/Utilities/dynamic_array.h"

class VideoTexture
{
public:
    virtual ~VideoTexture() = default;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    // Clears the updated-this-frame flag, then updates when playing.
    virtual void UpdateForFrame() = 0;
    virtual void Suspend() {}
    virtual void Resume() {}
};

void RegisterVideoTexture(VideoTexture& texture);
void UnregisterVideoTexture(VideoTexture& texture);
const dynamic_array<VideoTexture*>& GetVideoTextures();
