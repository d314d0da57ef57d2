#pragma once
// Every live video texture, in the order they came: the audio module's interface stops, pauses, suspends,
// resumes and updates them all with the frame. A texture joins when it has loaded and leaves when it is
// destroyed.

#include "Runtime/Utilities/dynamic_array.h"

class BaseVideoTexture;

void RegisterVideoTexture(BaseVideoTexture& texture);
void UnregisterVideoTexture(BaseVideoTexture& texture);
const dynamic_array<BaseVideoTexture*>& GetVideoTextures();

void VideoTexturesStop();
// Clears every texture's updated-this-frame flag, then updates those that play.
void VideoTexturesUpdate();
void VideoTexturesPause();
void VideoTexturesSuspend();
void VideoTexturesResume();
