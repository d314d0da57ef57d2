#pragma once
// What ties a platform playback to its media loader and its blitter: the loader reaches the playback through
// it (the audio taps connect their tracks there).

#include "Modules/Video/Public/Media/AVFoundation/PixelBufferBlitter.h"

#include "iOS/CoreMedia.h"

#include <cstdint>
#include <memory>

class AVFoundationMediaLoader;
class Texture;
class VideoPlayback;

struct PlayerPriv
{
    // The blitter's cache is made for the device's renderer.
    PlayerPriv();
    ~PlayerPriv();
    PlayerPriv(const PlayerPriv&) = delete;
    PlayerPriv& operator=(const PlayerPriv&) = delete;

    // The frame at media time `time` into the target; false when no new frame is due or none reached it.
    bool UpdateTexture(Texture* target, ios::CMTime time, int64_t* frameIndex);

    std::shared_ptr<AVFoundationMediaLoader> loader;
    VideoPlayback* playback = nullptr;
    // Only clip bytes (an offset and a size) may carry alpha beside the colour.
    bool splitAlphaAllowed = false;
    PixelBufferBlitter blitter;
};
