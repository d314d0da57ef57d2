#pragma once
// Writes small WebM clips for the player data and the tests: VP8 frames of known colours encoded with
// libvpx, an optional alpha picture (a second VP8 stream in block additions, or beside the colour picture),
// Vorbis tracks of a sine tone encoded with libvorbisenc, clusters and cues. Its own EBML writer, since no
// muxer headers are installed and the tests need files no muxer writes (cut short, odd codec data, frames
// whose size changes, codec ids of encoders that are not here).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace webm_clip
{
struct Colour
{
    uint8_t r, g, b;
};

enum class AlphaLayout
{
    None,
    BlockAdditions, // alpha as its own VP8 stream in each block group
    SideBySide      // one picture twice as wide, the alpha in the right half as grey
};

struct AudioTrack
{
    std::string codecId = "A_VORBIS";
    int sampleRate = 48000;
    int channels = 1;
    double toneHz = 440.0;
    std::string language = "eng";
    // Written as the codec data instead of the encoder's headers when not empty.
    std::vector<uint8_t> codecPrivate;
};

struct ClipDescription
{
    int width = 64;
    int height = 64;
    int frameCount = 30;
    // Frame n's time in milliseconds is n * frameTimeMs: the file's time base is a hundredth of a frame, so
    // frames stay evenly spaced at any rate.
    double frameTimeMs = 1000.0 / 30.0;
    // Stated in the track when above 0; otherwise only the block times give the rate.
    double frameRate = 30.0;
    uint64_t defaultDurationNs = 0;
    std::string videoCodecId = "V_VP8";
    bool writeVideoTrack = true;
    AlphaLayout alpha = AlphaLayout::None;
    std::function<Colour(int frame)> colour;
    // When set, the picture's colour at (x, row) of a frame, row 0 at the top (the frame colour is then unused).
    std::function<Colour(int frame, int x, int row)> pixel;
    std::function<uint8_t(int frame)> alphaValue;
    std::vector<AudioTrack> audio;
    // Frames from this one on are encoded at twice the size (0: never).
    int resizeFromFrame = 0;
    // A new cluster (and a cue for it) every this many frames.
    int framesPerCluster = 10;
    bool writeCues = true;
    // Segment duration in milliseconds; negative: frameCount * frameTimeMs. The sound is as long as the
    // picture (frameCount * frameTimeMs) whatever the segment states.
    double durationMs = -1.0;
};

// The colour of frame n in the tests' and the sample's clips: each frame its own.
Colour FrameColour(int frame);

std::vector<uint8_t> WriteClip(const ClipDescription& clip);

// The three Vorbis headers of an encoder at that rate and channel count, laced as WebM codec data.
std::vector<uint8_t> VorbisCodecPrivate(int sampleRate, int channels);
} // namespace webm_clip
