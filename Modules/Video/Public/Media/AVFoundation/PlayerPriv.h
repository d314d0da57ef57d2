#pragma once
// What ties a platform playback to its media loader: the loader reaches the playback through it (the audio
// taps connect their tracks there).

#include <memory>

class AVFoundationMediaLoader;
class VideoPlayback;

struct PlayerPriv
{
    std::shared_ptr<AVFoundationMediaLoader> loader;
    VideoPlayback* playback = nullptr;
    // Only clip bytes (an offset and a size) may carry alpha beside the colour.
    bool splitAlphaAllowed = false;
};
