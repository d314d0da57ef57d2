// Clips fed by a download that another thread delivers, and by PCM queued for a movie's sound: the clip made
// through the audio module, the kit's file callbacks over the download, and what the capture hears.

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/sound/SoundManager.h"
#include "Modules/Audio/Tests/ClipPlaybackFixture.h"
#include "Modules/ZorvaWebRequest/Public/IWWWStream.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Tests/Support/AudioSamples.h"

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sndfile.h>
#include <thread>
#include <vector>

namespace audiotest
{
// A download that a test thread delivers in pieces; counted like the engine's.
class TestDownload : public IWWWStream
{
public:
    void Retain() override { ++m_References; }
    void Release() override
    {
        if (--m_References == 0)
            delete this;
    }
    bool IsDone() const override { return m_Done; }
    bool HasFailed() const override { return m_Failed; }
    bool AreHeadersDone() const override { return m_HasTotal; }
    bool HasTotalSize() const override { return m_HasTotal; }
    size_t GetTotalSize() const override { return m_Total; }
    size_t GetReceivedSize() const override { return m_Received; }
    float GetProgress() const override { return m_HasTotal && m_Total > 0 ? float(m_Received) / float(m_Total) : 0.0f; }
    void LockReceived() override { m_Lock.lock(); }
    void UnlockReceived() override { m_Lock.unlock(); }
    const uint8_t* GetReceivedData() const override { return m_Bytes.data(); }

    void SetTotal(size_t total)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Bytes.reserve(total);
        m_Total = total;
        m_HasTotal = true;
    }
    void Append(const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Bytes.insert(m_Bytes.end(), data, data + size);
        m_Received = m_Bytes.size();
    }
    void Finish() { m_Done = true; }
    void Fail() { m_Failed = true; }
    // Delivers the whole file from a thread of its own in pieces of 1,000 bytes, then finishes.
    void DeliverFromThread(const std::vector<uint8_t>& file)
    {
        std::thread(
            [this, &file]
            {
                SetTotal(file.size());
                for (size_t at = 0; at < file.size(); at += 1000)
                    Append(file.data() + at, std::min<size_t>(1000, file.size() - at));
                Finish();
            })
            .join();
    }
    int References() const { return m_References; }

private:
    ~TestDownload() override = default;
    std::atomic<int> m_References{1};
    std::atomic<bool> m_Done{false}, m_Failed{false}, m_HasTotal{false};
    std::atomic<size_t> m_Total{0}, m_Received{0};
    std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
};

inline std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
} // namespace audiotest

namespace
{
using audiotest::TestDownload;

class AudioClipDownloadTest : public ClipPlaybackTest
{
protected:
    void TearDown() override
    {
        AudioClip::SetDownloadSizeWaitForTest(5000);
        ClipPlaybackTest::TearDown();
    }
    // Whatever the kit opens, heard in "FX_UseVol" for `blocks` blocks after the first two.
    AudioSamples Hear(AudioClip* clip, int blocks = 14)
    {
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_TRUE(channel.IsValid()) << m_Log.Console();
        if (!channel.IsValid())
            return AudioSamples();
        Audible(channel);
        StepCapture(System(), 2);
        AudioSamples heard = StepCapture(System(), blocks);
        channel->Stop();
        return heard;
    }
};

TEST_F(AudioClipDownloadTest, DownloadedFilesPlayTheirToneThroughTheModulesClip)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    const std::vector<float> tone = SineFrames(440.0, 44100, 44100, 1);
    struct Case
    {
        const char* url;
        int format;
        int type;
        bool streamWhileDownloading;
    };
    const Case cases[] = {
        {"http://host/tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, false},
        {"http://host/tone.OGG?x=1", SF_FORMAT_OGG | SF_FORMAT_VORBIS, FMOD_SOUND_TYPE_OGGVORBIS, false},
        {"http://host/tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 0, false},
        {"http://host/tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const std::string path = m_Folder.Path("download");
        ASSERT_TRUE(WriteSoundFile(path, tone, 1, 44100, c.format));
        const std::vector<uint8_t> file = audiotest::ReadFile(path);
        TestDownload* download = new TestDownload();
        download->DeliverFromThread(file);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, c.streamWhileDownloading, false, c.type);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        EXPECT_EQ(2, download->References()) << "the clip holds one reference";
        ASSERT_TRUE(clip->GetSoundHandle().IsValid()) << m_Log.Console();
        const FMOD_MODE mode = clip->GetSoundHandle()->GetMode();
        EXPECT_EQ(c.streamWhileDownloading, (mode & FMOD_CREATESTREAM) != 0);
        EXPECT_EQ(std::strstr(c.url, "mp3") != nullptr ? 0x8051u : 0x2000051u, mode & 0x2008051u);
        const AudioSamples heard = Hear(clip);
        const std::vector<float> left = heard.Channel(0);
        EXPECT_NEAR(440.0, DominantFrequency(left, heard.rate), 1.0);
        EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(left), 0.035);
        DestroyObjectHighLevel(clip);
        m_Clips.pop_back();
        // A stream's reader lets go when the sound manager disposes of its sound.
        m_Manager->Update();
        EXPECT_EQ(1, download->References()) << "a destroyed clip lets go of its download";
        download->Release();
    }
    EXPECT_EQ(0, m_Log.Count("Error"));
}

// A clip that streams while it downloads plays what has come, waits in silence where the bytes run out, and
// goes on with the rest when it comes.
TEST_F(AudioClipDownloadTest, AStreamWhileDownloadingWaitsForTheBytesStillToComeAndPlaysThem)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    // Half a second of 440 Hz, then half a second of 660 Hz.
    std::vector<float> tone = SineFrames(440.0, 48000, 24000, 1);
    const std::vector<float> second = SineFrames(660.0, 48000, 24000, 1);
    tone.insert(tone.end(), second.begin(), second.end());
    struct Case
    {
        const char* url;
        int format;
        // The download fails instead of delivering the rest: the stream ends.
        bool fails;
    };
    const Case cases[] = {
        {"http://host/halves.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, false},
        {"http://host/halves-24.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_24, false},
        {"http://host/failed.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.url);
        const std::string path = m_Folder.Path("halves");
        ASSERT_TRUE(WriteSoundFile(path, tone, 1, 48000, c.format));
        const std::vector<uint8_t> file = audiotest::ReadFile(path);
        // The header and the first half's samples, but for a byte of the last one.
        const size_t bytes = (c.format & SF_FORMAT_SUBMASK) == SF_FORMAT_PCM_24 ? 3 : 2;
        const size_t half = file.size() - 24000 * bytes - 1;
        TestDownload* download = new TestDownload();
        download->SetTotal(file.size());
        download->Append(file.data(), half);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, true, false, 0);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        ASSERT_TRUE(clip->GetSoundHandle().IsValid()) << m_Log.Console();
        SoundChannel channel = clip->CreateChannel(true);
        ASSERT_TRUE(channel.IsValid()) << m_Log.Console();
        Audible(channel);
        // 0.5 s of the first half, then a pause of 0.3 s.
        AudioSamples heard = StepCapture(System(), 24);
        std::vector<float> left = heard.Channel(0);
        const std::vector<float> first(left.begin() + 4096, left.begin() + 20000);
        EXPECT_NEAR(440.0, DominantFrequency(first, heard.rate), 1.0);
        EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(first), 0.035);
        heard = StepCapture(System(), 14);
        left = heard.Channel(0);
        EXPECT_LT(Peak(std::vector<float>(left.begin() + 4096, left.end())), 1e-4)
            << "silent while the bytes are missing";
        bool playing = false;
        EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
        EXPECT_TRUE(playing) << "the stream waits instead of ending";

        if (c.fails)
        {
            download->Fail();
            StepCapture(System(), 2);
            EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
            EXPECT_FALSE(playing) << "a failed download ends its stream";
            DestroyObjectHighLevel(clip);
            m_Clips.pop_back();
            m_Manager->Update();
            download->Release();
            continue;
        }
        download->Append(file.data() + half, file.size() - half);
        download->Finish();
        heard = StepCapture(System(), 24);
        left = heard.Channel(0);
        const std::vector<float> rest(left.begin() + 4096, left.begin() + 20000);
        EXPECT_NEAR(660.0, DominantFrequency(rest, heard.rate), 1.0);
        EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(rest), 0.035);
        // And then it ends.
        StepCapture(System(), 8);
        EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
        EXPECT_FALSE(playing);
        EXPECT_EQ(0, m_Log.Count("Error")) << m_Log.Console();
        DestroyObjectHighLevel(clip);
        m_Clips.pop_back();
        m_Manager->Update();
        download->Release();
    }
}

TEST_F(AudioClipDownloadTest, AnIncompleteDownloadOpensNothingAndUnknownOrTrackerTypesMakeNoClip)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    TestDownload* download = new TestDownload();
    download->SetTotal(100);
    AudioClip* waiting = audio->CreateAudioClip(download, "http://host/a.wav", false, false, 0);
    ASSERT_NE(nullptr, waiting);
    m_Clips.push_back(waiting);
    EXPECT_FALSE(waiting->GetSoundHandle().IsValid()) << "no sound until the download is complete";
    EXPECT_EQ(0u, GetSoundManager()->CountLoaded());

    EXPECT_EQ(nullptr, audio->CreateAudioClip(download, "http://host/track", false, false, 0));
    EXPECT_EQ(1, m_Log.Count("Unable to determine the audio type from the URL (http://host/track). Please specify "
                             "the type."));
    EXPECT_EQ(nullptr, audio->CreateAudioClip(download, "http://host/a.XM", true, false, 0));
    EXPECT_EQ(nullptr, audio->CreateAudioClip(download, "http://host/a.wav", true, false, FMOD_SOUND_TYPE_MOD));
    EXPECT_EQ(2, m_Log.Count("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                             "downloaded before they can play."));
    EXPECT_EQ(2, download->References()) << "refused clips keep no reference";
    EXPECT_TRUE(audio->IsSupportedAudioFile("x.ogg"));
    EXPECT_FALSE(audio->IsSupportedAudioFile("x.mp3"));
    download->Release();
}

TEST_F(AudioClipDownloadTest, TheFileCallbacksReadOnlyWhatHasArrived)
{
    TestDownload* download = new TestDownload();
    char name[32];
    std::snprintf(name, sizeof(name), "0x%p", static_cast<void*>(download));
    void* user = download;
    unsigned int size = 0;
    void* handle = nullptr;
    // A name that is not the download the sound was opened with.
    void* other = &size;
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClip::DownloadStreamFileOpen("download", 0, &size, &handle, &user));
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &other));
    EXPECT_EQ(2, m_Log.Count("Error obtaining IWWWStream from formatted string: "));

    // The size never arrives.
    AudioClip::SetDownloadSizeWaitForTest(30);
    download->Append(reinterpret_cast<const uint8_t*>("abc"), 3);
    EXPECT_EQ(FMOD_ERR_HTTP_TIMEOUT, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &user));
    EXPECT_EQ(1, m_Log.Count("Playback of audio clip not yet possible; headers are not done, 3/? (0.00%) bytes "
                             "downloaded but size is still not known"));

    // The size arrives from another thread while the open waits.
    std::thread later(
        [download]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            download->SetTotal(10);
        });
    AudioClip::SetDownloadSizeWaitForTest(5000);
    ASSERT_EQ(FMOD_OK, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &user));
    later.join();
    EXPECT_EQ(10u, size);
    uint8_t buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(3u, read) << "only what has arrived";
    EXPECT_EQ('c', buffer[2]);
    EXPECT_EQ(FMOD_ERR_NOTREADY, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK, AudioClip::DownloadStreamFileSeek(handle, 0, user))
        << "no seeking before the download is complete";
    download->Append(reinterpret_cast<const uint8_t*>("defghijXYZ"), 10);
    download->Finish();
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(7u, read) << "never past the total size";
    EXPECT_EQ('j', buffer[6]);
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileSeek(handle, 14, user));
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileSeek(handle, 8, user));
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(2u, read);
    EXPECT_EQ('i', buffer[0]);
    EXPECT_EQ(2, download->References()) << "an open read holds the download";
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileClose(handle, user));
    EXPECT_EQ(1, download->References());

    download->Fail();
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &user));
    download->Release();
}

TEST_F(AudioClipDownloadTest, AMoviesSoundPlaysTheQueuedPCMAndIsSilentWhileNoneIsQueued)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    m_Clips.push_back(clip);
    clip->EnsureLegacyData();
    SoundHandle sound = m_Manager->CreateMovieSound(clip);
    ASSERT_TRUE(sound.IsValid()) << m_Log.Console();
    FMOD::Sound* kit = sound->GetSound();
    ASSERT_NE(nullptr, kit);
    int channels = 0, bits = 0;
    float rate = 0.0f;
    kit->getFormat(nullptr, nullptr, &channels, &bits);
    kit->getDefaults(&rate, nullptr);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(16, bits);
    EXPECT_EQ(22050.0f, rate);

    // One second of a 16-bit 440 Hz tone queued up front.
    const std::vector<float> tone = SineFrames(440.0, 22050, 22050, 1);
    std::vector<int16_t> pcm(tone.size());
    for (size_t i = 0; i < tone.size(); ++i)
        pcm[i] = int16_t(std::lround(tone[i] * 32767.0f));
    clip->QueueAudioData(pcm.data(), unsigned(pcm.size() * sizeof(int16_t)));
    SoundChannel channel = sound.CreateChannel(true);
    ASSERT_TRUE(channel.IsValid());
    Audible(channel);
    StepCapture(System(), 2);
    AudioSamples heard = StepCapture(System(), 20);
    std::vector<float> left = heard.Channel(0);
    EXPECT_NEAR(440.0, DominantFrequency(left, heard.rate), 1.0);
    EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(left), 0.035);

    // The queue runs dry: silence, and the sound goes on when more arrives.
    StepCapture(System(), 40);
    heard = StepCapture(System(), 4);
    EXPECT_LT(Peak(heard.Channel(0)), 1e-4);
    clip->QueueAudioData(pcm.data(), unsigned(pcm.size() * sizeof(int16_t)));
    StepCapture(System(), 2);
    heard = StepCapture(System(), 20);
    left = heard.Channel(0);
    EXPECT_NEAR(440.0, DominantFrequency(left, heard.rate), 1.0);
    channel->Stop();

    // Without legacy data the callback delivers nothing and says why.
    AudioClip* plain = ToneClip(440.0);
    clip->ReleaseSound();
    SoundHandle other = m_Manager->CreateMovieSound(plain);
    ASSERT_TRUE(other.IsValid());
    SoundChannel silent = other.CreateChannel(true);
    Audible(silent);
    heard = StepCapture(System(), 4);
    EXPECT_LT(Peak(heard.Channel(0)), 1e-4);
    EXPECT_GT(m_Log.Count("Trying to call static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned "
                          "int) on non-legacy AudioClip!"),
              0);
    silent->Stop();
}
} // namespace
