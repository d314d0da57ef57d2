#pragma once
// Clips played on the test capture: an audio manager with the file system and the asynchronous read manager
// that clips read their data through, the clips a test makes (destroyed after it), and a way to hear a channel.

#include "FMOD/FMODSoundBank.h"
#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/TemporaryFolder.h"

#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace audiotest
{
// Bytes of other data before a bank in its resource file, as the player data's audio file holds them.
constexpr size_t kResourcePadding = 1000;

// A mono sine at level 0.5 as a bank of one subsound; with a second frequency, both sines at 0.25.
inline std::vector<uint8_t> ToneBank(int codec, double frequency = 440.0, float seconds = 1.0f, int rate = 48000,
                                     double second = 0.0)
{
    FMOD::SoundBankPiece piece;
    piece.channels = 1;
    piece.rate = rate;
    piece.frames = SineFrames(frequency, rate, size_t(seconds * rate), 1, second > 0.0 ? 0.25f : 0.5f);
    if (second > 0.0)
    {
        const std::vector<float> other = SineFrames(second, rate, piece.frames.size(), 1, 0.25f);
        for (size_t i = 0; i < other.size(); ++i)
            piece.frames[i] += other[i];
    }
    piece.codec = codec;
    std::vector<uint8_t> bank;
    EXPECT_TRUE(FMOD::WriteSoundBank({piece}, bank));
    return bank;
}

// The bank behind `kResourcePadding` bytes of other data.
inline void WriteResource(const std::string& path, const std::vector<uint8_t>& bank)
{
    std::ofstream out(path, std::ios::binary);
    const std::vector<char> padding(kResourcePadding, 'x');
    out.write(padding.data(), std::streamsize(padding.size()));
    out.write(reinterpret_cast<const char*>(bank.data()), std::streamsize(bank.size()));
}
// A mono 16-bit 48,000 Hz clip's settings over a bank written by WriteResource.
inline SampleClip::Settings ResourceClipSettings(const std::string& path, uint64_t size, float seconds, int loadType = 0)
{
    SampleClip::Settings settings;
    settings.loadType = loadType;
    settings.channels = 1;
    settings.frequency = 48000;
    settings.bitsPerSample = 16;
    settings.length = seconds;
    settings.resource.m_Source = path.c_str();
    settings.resource.m_Offset = kResourcePadding;
    settings.resource.m_Size = size;
    return settings;
}
} // namespace audiotest

class ClipPlaybackTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        CreateVirtualFileSystem();
        CreateAsyncReadManager();
        Load();
    }
    void TearDown() override
    {
        for (AudioClip* clip : m_Clips)
            DestroyObjectHighLevel(clip);
        m_Clips.clear();
        AudioManagerTest::TearDown();
        DestroyAsyncReadManager();
        DestroyVirtualFileSystem();
    }

    // A clip over a bank in a file of its own.
    AudioClip* MakeClip(const std::string& path, uint64_t size, int loadType, bool background = false,
                        float length = 1.0f, int channels = 1, int compression = 0)
    {
        AudioClip* clip = CreateObjectFromCode<AudioClip>();
        SampleClip::Settings settings = audiotest::ResourceClipSettings(path, size, length, loadType);
        settings.channels = channels;
        settings.loadInBackground = background;
        settings.compressionFormat = compression;
        clip->SetSettings(settings);
        m_Clips.push_back(clip);
        return clip;
    }
    // A PCM tone decoded at load, in a file of its own.
    AudioClip* ToneClip(double frequency, float seconds = 1.0f, double second = 0.0)
    {
        const std::vector<uint8_t> bank =
            audiotest::ToneBank(FMOD::kSoundBankCodecPCM, frequency, seconds, 48000, second);
        const std::string path = m_Folder.Path("tone" + std::to_string(m_Clips.size()) + ".resource");
        audiotest::WriteResource(path, bank);
        return MakeClip(path, bank.size(), 0, false, seconds);
    }

    // Unpaused, unspatialised, in the group that sounds at the source's volume.
    void Audible(const SoundChannel& channel)
    {
        channel->m_SpatialLevel = 0.0f;
        channel->m_Paused = false;
        channel->setChannelGroup(m_Manager->GetChannelGroup_FX_UseVolume());
        channel->Update3DPanLevel();
        channel->UpdatePauseState();
    }

    // Mixes about `seconds` of sound, one audio update before each block.
    void Mix(double seconds)
    {
        unsigned int block = 0;
        m_Manager->GetFMODSystem()->getDSPBufferSize(&block, nullptr);
        const double step = double(block) / double(m_Manager->GetOutputSampleRate());
        for (double heard = 0.0; heard < seconds; heard += step)
        {
            m_Manager->Update();
            StepCapture(m_Manager->GetFMODSystem(), 1);
        }
        m_Manager->Update();
    }

    // Runs frames until the manager's loading list is empty (bounded).
    void UpdateUntilLoaded()
    {
        for (int frame = 0; frame < 2000 && GetSoundManager()->CountLoading() != 0; ++frame)
        {
            m_Manager->Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    TemporaryFolder m_Folder;
    std::vector<AudioClip*> m_Clips;
    LogCapture m_Log;
};
