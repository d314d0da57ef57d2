/*
 * Computes sine tones, encodes each as a sound bank and packs the banks one after another into a
 * shared in-memory resource file. The clip objects hold no samples, just the file's name with the
 * offset and size of their bank. The file's name therefore has to be settled before MakeToneClip
 * first runs, and WriteAudioResourceFile belongs after the last clip, as it saves the bytes
 * gathered up to then.
 */
#include "Tools/build-player-data/AudioClipsSource.h"

#include "FMOD/FMODKit.h"
#include "FMOD/FMODSoundBank.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Runtime/BaseClasses/Object.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace
{
// Compression formats of the clip's stored form.
constexpr int kCompressionPCM = 0;
constexpr int kCompressionVorbis = 1;
// Ramps at a one-shot's ends, so that it starts and stops without a click.
constexpr float kFadeSeconds = 0.005f;

std::vector<float> ToneFrames(const ToneClipSource& tone, size_t frames)
{
    std::vector<float> samples(frames);
    // At 48000 frames a second the ramp is about 240 frames long. Without a fade it is 0, which
    // makes the test in the loop false throughout and keeps the division by `fade` from being
    // reached.
    const size_t fade = tone.fade ? size_t(kFadeSeconds * float(tone.rate)) : 0;
    for (size_t i = 0; i < frames; ++i)
    {
        float gain = sample_clips::kLevel;
        const size_t fromEnd = frames - 1 - i;
        // A raised cosine on the distance to the nearer end: 0 at the first and last frame, one
        // half midway through the ramp, and full gain from `fade` frames inwards.
        if (i < fade || fromEnd < fade)
            gain *= 0.5f - 0.5f * std::cos(float(M_PI) * float(std::min(i, fromEnd)) / float(fade));
        const double t = double(i) / double(tone.rate);
        // Two tones are added at half gain each, so that their sum cannot exceed the level of a
        // single one.
        if (tone.second > 0.0)
            samples[i] = 0.5f * gain * float(std::sin(2.0 * M_PI * tone.frequency * t) + std::sin(2.0 * M_PI * tone.second * t));
        else
            samples[i] = gain * float(std::sin(2.0 * M_PI * tone.frequency * t));
    }
    return samples;
}
} // namespace

AudioClip* MakeToneClip(AudioResourceFile& file, const ToneClipSource& tone, std::string& error)
{
    const size_t frames = size_t(std::lround(double(tone.seconds) * double(tone.rate)));
    FMOD::SoundBankPiece piece;
    piece.channels = 1;
    piece.rate = tone.rate;
    piece.frames = ToneFrames(tone, frames);
    piece.codec = tone.vorbis ? FMOD::kSoundBankCodecVorbis : FMOD::kSoundBankCodecPCM;
    piece.pcmFormat = FMOD_SOUND_FORMAT_PCM16;
    // Low quality keeps the game's many tones small; a pure tone stays clean at it.
    piece.vorbisQuality = 0.3f;
    std::vector<uint8_t> bank;
    // A tone that rounds to no frames is refused before encoding. On either failure the shared
    // file is left as it was.
    if (frames == 0 || !FMOD::WriteSoundBank({piece}, bank))
    {
        error = "cannot write the sound bank of clip \"" + tone.name + "\"";
        return nullptr;
    }
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    clip->SetName(tone.name.c_str());
    SampleClip::Settings settings;
    settings.loadType = tone.loadType;
    settings.channels = 1;
    settings.frequency = tone.rate;
    settings.bitsPerSample = 16;
    // Taken from the rounded frame count, so the stated length matches the samples that were
    // really made.
    settings.length = float(double(frames) / double(tone.rate));
    settings.compressionFormat = tone.vorbis ? kCompressionVorbis : kCompressionPCM;
    settings.resource.m_Source = file.name.c_str();
    // The offset is the file's size before this bank is appended, so it has to be read ahead of
    // the insert below. The first clip in an empty file gets 0, the second the size of the first
    // one's bank.
    settings.resource.m_Offset = file.bytes.size();
    settings.resource.m_Size = bank.size();
    clip->SetSettings(settings);
    file.bytes.insert(file.bytes.end(), bank.begin(), bank.end());
    return clip;
}

bool MakeSampleClipAssets(AudioResourceFile& file, std::vector<GameSettingsAsset>& assets, std::string& error)
{
    struct Listed
    {
        const char* path;
        ToneClipSource tone;
    };
    const Listed clips[] = {
        {sample_clips::kTone440, {"Tone440", 440.0, 1.0f, sample_clips::kSampleRate, false, false, 0}},
        {sample_clips::kTone440Vorbis, {"Tone440Vorbis", 440.0, 1.0f, sample_clips::kSampleRate, true, false, 1}},
        {sample_clips::kTone660, {"Tone660", 660.0, 1.0f, sample_clips::kSampleRate, false, false, 0}},
        {sample_clips::kOneShot880, {"OneShot880", 880.0, 0.25f, sample_clips::kSampleRate, false, true, 0}},
        {sample_clips::kTone300And8000,
         {"Tone300And8000", 300.0, 1.0f, sample_clips::kSampleRate, false, false, 0, 8000.0}},
    };
    for (const Listed& listed : clips)
    {
        // A failure stops here, but clips made earlier stay in `assets` and their banks in the
        // file.
        AudioClip* clip = MakeToneClip(file, listed.tone, error);
        if (clip == nullptr)
            return false;
        assets.push_back({listed.path, clip});
    }
    return true;
}

bool WriteAudioResourceFile(const AudioResourceFile& file, const std::string& dataFolder, std::string& error)
{
    // Written under the same name that the clips carry as their source, which is how they find
    // their data.
    const std::string path = dataFolder + "/" + file.name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    if (!out)
        error = "cannot write " + path;
    return static_cast<bool>(out);
}
