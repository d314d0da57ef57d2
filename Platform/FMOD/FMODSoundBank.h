#pragma once
// The kit's sound bank: the layout its reader checks, and a writer for the tools and tests that make banks.
// Layout (little-endian): a 16-byte header ("ZSB1", version, subsound count, 0), one 48-byte entry per subsound
// (codec, sample format, channels, rate, frames as 64 bits, data offset from the bank's start and data size as
// 64 bits each, 8 bytes of 0), then the data. A PCM subsound holds frames x channels samples of its format; a
// Vorbis subsound is one complete Ogg Vorbis stream.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace FMOD
{
constexpr char kSoundBankMagic[4] = {'Z', 'S', 'B', '1'};
constexpr uint32_t kSoundBankVersion = 1;
constexpr size_t kSoundBankHeaderSize = 16;
constexpr size_t kSoundBankEntrySize = 48;
constexpr uint32_t kSoundBankMaxSubsounds = 4096;
constexpr int kSoundBankCodecPCM = 0;
constexpr int kSoundBankCodecVorbis = 1;

// One subsound to write: interleaved float frames, stored as PCM of `pcmFormat` (a kit sample format, 1 to 5)
// or encoded as Vorbis at `vorbisQuality` (-0.1 to 1).
struct SoundBankPiece
{
    int channels = 1;
    int rate = 48000;
    std::vector<float> frames;
    int codec = kSoundBankCodecPCM;
    int pcmFormat = 2;
    float vorbisQuality = 0.6f;
};

// Encodes interleaved float frames as one Ogg Vorbis stream; false when the encoder refuses the format.
bool EncodeOggVorbis(const float* frames, size_t frameCount, int channels, int rate, float quality,
                     std::vector<uint8_t>& out);
// The whole bank; false when a piece cannot be stored.
bool WriteSoundBank(const std::vector<SoundBankPiece>& pieces, std::vector<uint8_t>& out);
} // namespace FMOD
