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
    // The count starts at one for whoever wrote `new TestDownload`, so each test ends with its own
    // Release, and the object deletes itself when the last holder lets go. The pointer must not be
    // touched after that call.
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
    // Stays 0 while the total is unknown or zero, which also avoids dividing by zero. With 250 of
    // 1,000 bytes received it gives 0.25.
    float GetProgress() const override { return m_HasTotal && m_Total > 0 ? float(m_Received) / float(m_Total) : 0.0f; }
    // This is the mutex that SetTotal and Append take, so the pointer from GetReceivedData stays
    // valid between LockReceived and UnlockReceived. Outside the lock an Append may reallocate the
    // vector under the reader. The mutex is not recursive: a thread that holds it must not call
    // SetTotal or Append.
    void LockReceived() override { m_Lock.lock(); }
    void UnlockReceived() override { m_Lock.unlock(); }
    const uint8_t* GetReceivedData() const override { return m_Bytes.data(); }

    void SetTotal(size_t total)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Bytes.reserve(total);
        m_Total = total;
        // Set after m_Total, so a reader that polls HasTotalSize without the lock and sees true
        // also reads the real total, not the initial zero.
        m_HasTotal = true;
    }
    void Append(const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Bytes.insert(m_Bytes.end(), data, data + size);
        // Published only once the bytes are in the vector, so a reader that polls GetReceivedSize
        // without the lock is never told of bytes that are not there yet.
        m_Received = m_Bytes.size();
    }
    void Finish() { m_Done = true; }
    void Fail() { m_Failed = true; }
    // Delivers the whole file from a thread of its own in pieces of 1,000 bytes, then finishes.
    void DeliverFromThread(const std::vector<uint8_t>& file)
    {
        // The thread is joined at once, so the call returns only after Finish, and capturing
        // `file` by reference is sound. A file of 2,500 bytes arrives as pieces of 1,000, 1,000
        // and 500. An empty file has no pieces but still gets a total of zero and finishes.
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
    // Private, so a TestDownload can neither live on the stack nor be deleted directly; Release is
    // the one way to end it.
    ~TestDownload() override = default;
    std::atomic<int> m_References{1};
    // Atomic because the kit's callbacks may poll these flags from another thread without taking
    // m_Lock. Done and failed are separate: Fail does not set m_Done.
    std::atomic<bool> m_Done{false}, m_Failed{false}, m_HasTotal{false};
    std::atomic<size_t> m_Total{0}, m_Received{0};
    std::mutex m_Lock;
    std::vector<uint8_t> m_Bytes;
};

// A path that cannot be opened gives an empty vector rather than an error, so callers check first
// that the file was written.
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
        // The wait is set through a static function and outlives the test that changes it.
        // TheFileCallbacksReadOnlyWhatHasArrived shortens it to 30, which would otherwise carry
        // over into later tests.
        AudioClip::SetDownloadSizeWaitForTest(5000);
        ClipPlaybackTest::TearDown();
    }
    // Whatever the kit opens, heard in "FX_UseVol" for `blocks` blocks after the first two.
    AudioSamples Hear(AudioClip* clip, int blocks = 14)
    {
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_TRUE(channel.IsValid()) << m_Log.Console();
        // EXPECT_TRUE only records the failure and goes on, and ASSERT_TRUE cannot be used in a
        // function that returns a value, so the invalid channel is turned away here before it is
        // dereferenced.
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
        // Zero leaves the type to be worked out from the URL. The OGG case, whose URL has an
        // upper-case extension and a query, names its type explicitly.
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
        // The name has no extension, so nothing about the format can come from the file on disk.
        // The same path is written anew for each case.
        const std::string path = m_Folder.Path("download");
        ASSERT_TRUE(WriteSoundFile(path, tone, 1, 44100, c.format));
        const std::vector<uint8_t> file = audiotest::ReadFile(path);
        TestDownload* download = new TestDownload();
        download->DeliverFromThread(file);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, c.streamWhileDownloading, false, c.type);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        // One reference is the test's own from `new`, the other is the clip's.
        EXPECT_EQ(2, download->References()) << "the clip holds one reference";
        ASSERT_TRUE(clip->GetSoundHandle().IsValid()) << m_Log.Console();
        const FMOD_MODE mode = clip->GetSoundHandle()->GetMode();
        EXPECT_EQ(c.streamWhileDownloading, (mode & FMOD_CREATESTREAM) != 0);
        // The mask is the union of both expected values, so each case checks that its own bit is
        // set and that the other's is clear: MP3 must have 0x8000 without 0x2000000, the other
        // formats the reverse, and both share 0x51.
        EXPECT_EQ(std::strstr(c.url, "mp3") != nullptr ? 0x8051u : 0x2000051u, mode & 0x2008051u);
        const AudioSamples heard = Hear(clip);
        const std::vector<float> left = heard.Channel(0);
        EXPECT_NEAR(440.0, DominantFrequency(left, heard.rate), 1.0);
        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt(2), about 0.354. The tolerance of 0.035
        // allows roughly a tenth either way for lossy coding and resampling.
        EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(left), 0.035);
        DestroyObjectHighLevel(clip);
        // Removed together with the object, so that m_Clips never keeps a pointer to a destroyed
        // clip.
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
        // Counted back from the end of the file, so the header's size need not be known, provided
        // the samples come last. In 16 bits the part held back is 24,000 * 2 + 1 = 48,001 bytes,
        // in 24 bits 72,001. The extra byte cuts a sample in two, so the stream must cope with an
        // incomplete frame at the edge of what has arrived.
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
        // Leaves out the first 4,096 frames, where the sound is only starting, and stops at
        // 20,000. At 48,000 Hz the first half lasts 24,000 frames, so the window of 15,904 frames
        // holds nothing but the 440 Hz tone.
        const std::vector<float> first(left.begin() + 4096, left.begin() + 20000);
        EXPECT_NEAR(440.0, DominantFrequency(first, heard.rate), 1.0);
        EXPECT_NEAR(0.5 / std::sqrt(2.0), Rms(first), 0.035);
        heard = StepCapture(System(), 14);
        left = heard.Channel(0);
        // The first 4,096 frames are skipped because the end of the first half may still be
        // sounding in them.
        EXPECT_LT(Peak(std::vector<float>(left.begin() + 4096, left.end())), 1e-4)
            << "silent while the bytes are missing";
        bool playing = false;
        EXPECT_EQ(FMOD_OK, channel->isPlaying(&playing));
        EXPECT_TRUE(playing) << "the stream waits instead of ending";

        if (c.fails)
        {
            // Only the failed flag changes: no bytes are added and Finish is not called. The
            // stream therefore has to tell "failed" from "not here yet", since the same shortage
            // of bytes kept it waiting a moment ago.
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
        // Starts with the missing last byte of the sample that was cut. Had the reader dropped or
        // repeated the part it already held, the samples after it would be out of step and the 660
        // Hz check below would fail.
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
        // Gives up the test's reference only. The clip and the stream's reader hold their own, so
        // the download lives on for as long as either still needs it.
        download->Release();
    }
}

// Ogg Vorbis and MP3 files streamed while they download start on the pages and frames that have come, wait in
// silence for the rest and play on to the end with every sample the same file gives decoded whole, which plays
// only once complete when it does not stream. Damaged data in the stream ends it with a message.
class CodecStreamTest : public AudioClipDownloadTest
{
protected:
    // An open that would wait for bytes not yet downloaded fails at once: the streams open on what has come.
    void SetUp() override
    {
        AudioClipDownloadTest::SetUp();
        // A setting of the kit as a whole, not of this fixture's objects, which is why TearDown
        // has to put 5000 back.
        FMOD::Host::SetArrivalWait(0);
    }
    void TearDown() override
    {
        FMOD::Host::SetArrivalWait(5000);
        AudioClipDownloadTest::TearDown();
    }
    struct Codec
    {
        const char* url;
        int format;
    };
    static constexpr Codec kCodecs[] = {{"http://host/music.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                        {"http://host/music.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};

    // Five seconds of a tone rising from 300 to 900 Hz over noise at the output's rate: each stretch differs from
    // the others, and the encoders spend enough bytes on it that a fifth of the file holds the headers.
    std::vector<uint8_t> MusicFile(int format)
    {
        // MusicFile is what sets m_Rate, so a test has to call it before it uses m_Rate for a
        // length or a limit.
        m_Rate = int(m_Manager->GetOutputSampleRate());
        std::vector<float> music(size_t(m_Rate) * 5);
        double phase = 0.0;
        // A fixed seed makes the noise, and so the music, the same on each call at a given output
        // rate. The arithmetic wraps modulo 2^32, which is well defined for an unsigned type.
        uint32_t noise = 12345;
        for (size_t i = 0; i < music.size(); ++i)
        {
            // The phase is accumulated because the frequency changes from sample to sample: 300 Hz
            // at the start, 600 Hz in the middle, just under 900 Hz at the end. Computing it as
            // frequency times time would give a different, faster sweep.
            phase += 2.0 * M_PI * (300.0 + 600.0 * double(i) / double(music.size())) / double(m_Rate);
            noise = noise * 1664525u + 1013904223u;
            // The upper 24 bits of the noise are scaled to -0.5..0.5 and then to -0.1..0.1. With
            // the tone's 0.4 the sum stays within 0.5, well clear of clipping.
            music[i] = float(0.4 * std::sin(phase) + 0.2 * (double(noise >> 8) / double(1u << 24) - 0.5));
        }
        const std::string path = m_Folder.Path("music");
        EXPECT_TRUE(WriteSoundFile(path, music, 1, m_Rate, format));
        return audiotest::ReadFile(path);
    }
    static TestDownload* Partly(const std::vector<uint8_t>& file, size_t bytes)
    {
        // The download is returned with one reference, which the caller must release. It is not
        // finished, even when `bytes` is the whole file, so such a caller has to call Finish
        // itself.
        TestDownload* download = new TestDownload();
        download->SetTotal(file.size());
        download->Append(file.data(), bytes);
        return download;
    }
    static void Rest(TestDownload* download, const std::vector<uint8_t>& file, size_t from)
    {
        // `from` must be the count that was given to Partly, or bytes would be repeated or
        // missing. Finish comes last, so a reader that sees the download done finds the whole file
        // there.
        download->Append(file.data() + from, file.size() - from);
        download->Finish();
    }
    // Mixes block by block, the left channel kept, until `done` says so (bounded by a minute of sound).
    template <typename Done>
    void MixUntil(std::vector<float>& heard, Done done)
    {
        // `done` is asked before each block, so nothing is mixed when it already holds, and the
        // block that makes it true is kept in `heard`. Reaching the limit is not reported, so
        // callers check the condition again afterwards.
        for (int block = 0; block < 6000 && !done(); ++block)
        {
            const std::vector<float> left = StepCapture(System(), 1).Channel(0);
            heard.insert(heard.end(), left.begin(), left.end());
        }
    }
    static bool Playing(const SoundChannel& channel)
    {
        bool playing = false;
        // An invalid channel or a failing isPlaying counts as not playing. A channel whose handle
        // goes stale when its sound ends therefore stops the MixUntil loops too.
        return channel.IsValid() && channel->isPlaying(&playing) == FMOD_OK && playing;
    }
    // Plays the clip from its start until it ends.
    std::vector<float> PlayToTheEnd(AudioClip* clip)
    {
        std::vector<float> heard;
        SoundChannel channel = clip->CreateChannel(true);
        EXPECT_TRUE(channel.IsValid()) << m_Log.Console();
        if (!channel.IsValid())
            return heard;
        Audible(channel);
        MixUntil(heard, [&] { return !Playing(channel); });
        return heard;
    }
    static unsigned int Length(AudioClip* clip)
    {
        // In PCM frames, not bytes or milliseconds. Zero means the length is not known yet, which
        // the tests rely on.
        unsigned int length = 0;
        clip->GetSoundHandle()->GetSound()->getLength(&length, FMOD_TIMEUNIT_PCM);
        return length;
    }
    // The first frame at or after `from` that is sound, or (`sound` false) that starts 64 frames of silence.
    static size_t Find(const std::vector<float>& samples, size_t from, bool sound)
    {
        for (size_t quiet = 0; from + quiet < samples.size(); ++from)
        {
            if (sound && std::fabs(samples[from]) > 1e-6f)
                return from;
            if (!sound)
            {
                // A run counts only when 64 frames in a row are within 1e-6 of zero, so a zero
                // crossing or a few quiet samples in the music are not taken for the gap. When a
                // run is shorter, the search moves on by a single frame and counts again. A quiet
                // stretch of fewer than 64 frames at the very end is not found.
                for (quiet = 0; from + quiet < samples.size() && std::fabs(samples[from + quiet]) <= 1e-6f; ++quiet)
                    if (quiet == 63)
                        return from;
                quiet = 0;
            }
        }
        // The size stands for "not found", so callers can compare the result with the buffer's
        // size or use it as an end position.
        return samples.size();
    }
    static size_t TrailingSilence(const std::vector<float>& samples)
    {
        size_t count = 0;
        // When the whole buffer is silent the count is its full size, so subtracting it from the
        // size gives 0 and never wraps.
        while (count < samples.size() && std::fabs(samples[samples.size() - 1 - count]) <= 1e-6f)
            ++count;
        return count;
    }
    static float Difference(const std::vector<float>& a, size_t atA, const std::vector<float>& b, size_t atB,
                            size_t count)
    {
        // The result is 0 only when each pair of samples is equal, and also when `count` is zero.
        // Indices are not checked here: the callers first make sure that both ranges fit.
        float most = 0.0f;
        for (size_t i = 0; i < count; ++i)
            most = std::max(most, std::fabs(a[atA + i] - b[atB + i]));
        return most;
    }

    // Output rate in Hz, zero until MusicFile has run.
    int m_Rate = 0;
};
// Before C++17 a static constexpr member that is used by reference, as the range-for loops do,
// needs this definition outside the class to link. From C++17 on it is redundant but allowed.
constexpr CodecStreamTest::Codec CodecStreamTest::kCodecs[];

TEST_F(CodecStreamTest, AStreamStartsOnTheBytesThatCameWaitsInSilenceAndPlaysEverySampleOfTheFile)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    for (const Codec& c : kCodecs)
    {
        SCOPED_TRACE(c.url);
        const std::vector<uint8_t> file = MusicFile(c.format);
        ASSERT_GT(file.size(), 30000u);
        // The same offset serves both Partly and Rest, for the streamed download and for the
        // reference, so that the two parts join exactly.
        const size_t first = file.size() / 5;

        // Not streamed: nothing opens on a fifth of the file.
        TestDownload* whole = Partly(file, first);
        AudioClip* reference = audio->CreateAudioClip(whole, c.url, false, false, 0);
        ASSERT_NE(nullptr, reference) << m_Log.Console();
        m_Clips.push_back(reference);
        EXPECT_FALSE(reference->GetSoundHandle().IsValid());
        EXPECT_FALSE(reference->CreateChannel(true).IsValid()) << "no sound until the download is complete";

        TestDownload* download = Partly(file, first);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, true, false, 0);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        ASSERT_TRUE(clip->GetSoundHandle().IsValid()) << "a stream opens on its first pages " << m_Log.Console();
        EXPECT_EQ(0u, Length(clip)) << "the length is not known before the whole file is there";
        SoundChannel channel = clip->CreateChannel(true);
        ASSERT_TRUE(channel.IsValid()) << m_Log.Console();
        Audible(channel);
        // The pause: the rest comes once the stream has mixed two seconds of silence.
        std::vector<float> streamed;
        // If the stream never sounded, two seconds of leading silence would end this loop as well.
        // Find would then return the buffer's size for both `start` and `gap`, and the ASSERT_LT
        // below would catch it.
        MixUntil(streamed, [&] { return TrailingSilence(streamed) >= size_t(2 * m_Rate); });
        const size_t start = Find(streamed, 0, true);
        const size_t gap = Find(streamed, start, false);
        ASSERT_LT(start, gap) << "it plays before the rest has come";
        EXPECT_EQ(streamed.size(), Find(streamed, gap, true)) << "and then is silent";
        EXPECT_GE(streamed.size() - gap, size_t(2 * m_Rate));
        EXPECT_TRUE(Playing(channel)) << "the stream waits instead of ending";
        const size_t before = gap - start;
        // A fifth of a five-second file should hold about a second of sound. The limits of a
        // quarter of a second and two seconds leave room for headers and an uneven bit rate, yet
        // show that the stream neither stalled at once nor played what had not come.
        EXPECT_GT(before, size_t(m_Rate) / 4);
        EXPECT_LT(before, size_t(m_Rate) * 2) << "no more than the bytes that came hold";

        Rest(download, file, first);
        // Taken before any more is mixed, so that the search for the resumed sound starts after
        // the gap and cannot find the first part again.
        const size_t resumed = streamed.size();
        MixUntil(streamed, [&] { return !Playing(channel); });
        EXPECT_FALSE(Playing(channel));
        Rest(whole, file, first);
        // The reference could open no sound on a fifth of the file, so it has to try again, and
        // only after Rest has completed its download.
        ASSERT_TRUE(reference->ReloadSound()) << m_Log.Console();
        const std::vector<float> decoded = PlayToTheEnd(reference);
        const size_t decodedStart = Find(decoded, 0, true);
        const size_t decodedEnd = decoded.size() - TrailingSilence(decoded);
        // Makes sure that the decoded sound reaches beyond the first part. Otherwise the first
        // comparison would read past its end and the subtraction for `rest` would wrap around.
        ASSERT_LT(decodedStart + before, decodedEnd);
        // Every sample, in order: what came first before the gap, the rest after it.
        EXPECT_EQ(0.0f, Difference(streamed, start, decoded, decodedStart, before));
        const size_t again = Find(streamed, resumed, true);
        // What the decoded file still holds after the first part. If its sound runs from frame 0
        // to 240,000 and 48,000 frames were heard before the gap, 192,000 must follow it.
        const size_t rest = decodedEnd - decodedStart - before;
        ASSERT_LE(again + rest, streamed.size());
        // An exact match shows that the decoder kept its state across the pause; restarting it at
        // the gap would change or lose samples. Lining the two up depends on the first resumed
        // sample being audible, which the noise in the music makes very likely.
        EXPECT_EQ(0.0f, Difference(streamed, again, decoded, decodedStart + before, rest));
        EXPECT_EQ(streamed.size(), again + rest + TrailingSilence(streamed)) << "and nothing after the end";
        EXPECT_EQ(Length(reference), Length(clip)) << "the length is known once the download is complete";
        // A tolerance of 0 asks for equality: at 48,000 Hz the length must be 240,000 frames, so
        // padding added by the encoder must not be counted.
        EXPECT_NEAR(double(5 * m_Rate), double(Length(reference)), 0.0);
        EXPECT_EQ(0, m_Log.Count("Error")) << m_Log.Console();

        for (AudioClip* made : {clip, reference})
            DestroyObjectHighLevel(made);
        m_Clips.clear();
        m_Manager->Update();
        download->Release();
        whole->Release();
    }
}

// Once the whole file has come, the play that began on part of it knows its length, seeks and loops.
TEST_F(CodecStreamTest, AStreamSeeksAndLoopsOnceItsWholeFileHasCome)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    for (const Codec& c : kCodecs)
    {
        SCOPED_TRACE(c.url);
        const std::vector<uint8_t> file = MusicFile(c.format);
        TestDownload* whole = Partly(file, file.size());
        // Partly left it unfinished, and a clip that does not stream opens only on a finished
        // download. With this done first, the reference needs no ReloadSound.
        whole->Finish();
        AudioClip* reference = audio->CreateAudioClip(whole, c.url, false, false, 0);
        ASSERT_NE(nullptr, reference);
        m_Clips.push_back(reference);
        const std::vector<float> decoded = PlayToTheEnd(reference);
        const size_t decodedStart = Find(decoded, 0, true);
        const unsigned int length = Length(reference);
        ASSERT_GT(length, unsigned(4 * m_Rate));

        TestDownload* download = Partly(file, file.size() / 5);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, true, false, 0);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        SoundChannel channel = clip->CreateChannel(true);
        ASSERT_TRUE(channel.IsValid()) << m_Log.Console();
        Audible(channel);
        std::vector<float> heard;
        MixUntil(heard, [&] { return heard.size() >= size_t(m_Rate) / 2; });
        // The target comes from the reference's length, because the streamed clip still reports 0.
        // The position is a real one in the finished file, but must be refused while only a fifth
        // has come.
        EXPECT_EQ(FMOD_ERR_INVALID_PARAM, channel->GetFMODChannel()->setPosition(length - 1000, FMOD_TIMEUNIT_PCM))
            << "no seek beyond what is known";
        Rest(download, file, file.size() / 5);
        // Having the bytes is not enough: the stream learns its length while it is mixed, so
        // blocks are run until the length appears. If it never does, the loop's limit ends it and
        // the next assertion fails.
        MixUntil(heard, [&] { return Length(clip) != 0; });
        ASSERT_EQ(length, Length(clip));

        // From 1,000 frames before the end, looped: the end, then the start again.
        ASSERT_EQ(FMOD_OK, channel->SetLoop(true));
        // With a length of 240,000 this seeks to 239,000, so the loop point comes after 1,000
        // frames. Looping is switched on first, so the stream cannot end there.
        ASSERT_EQ(FMOD_OK, channel->SetPositionPCM(length - 1000));
        heard.clear();
        MixUntil(heard, [&] { return heard.size() >= 4000; });
        const size_t at = Find(heard, 0, true);
        // The comparisons below read 1,000 + 2,000 frames from `at`, and this keeps them inside
        // the 4,000 or so that were mixed, with room for some silence after the seek.
        ASSERT_LT(at + 3000, heard.size());
        EXPECT_EQ(0.0f, Difference(heard, at, decoded, decodedStart + length - 1000, 1000));
        // The frames after the loop point must equal the file's first ones exactly, with no gap or
        // leftover of the end between them.
        EXPECT_EQ(0.0f, Difference(heard, at + 1000, decoded, decodedStart, 2000));
        EXPECT_TRUE(Playing(channel));
        // A looping channel does not end by itself, so it is stopped before its clip is destroyed.
        channel->Stop();
        EXPECT_EQ(0, m_Log.Count("Error")) << m_Log.Console();
        for (AudioClip* made : {clip, reference})
            DestroyObjectHighLevel(made);
        m_Clips.clear();
        m_Manager->Update();
        download->Release();
        whole->Release();
    }
}

TEST_F(CodecStreamTest, DamagedDataInAStreamEndsItWithAMessage)
{
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    unsigned int level = 0;
    FMOD_Debug_GetLevel(&level);
    // Lets the kit print its errors, since the refusal is looked for on stderr and not in the
    // engine's log. The earlier level is kept and put back after the loop.
    FMOD_Debug_SetLevel(FMOD_DEBUG_LEVEL_ERROR);
    for (const Codec& c : kCodecs)
    {
        SCOPED_TRACE(c.url);
        std::vector<uint8_t> file = MusicFile(c.format);
        // A stretch in the middle overwritten.
        std::fill(file.begin() + long(file.size() / 2), file.begin() + long(file.size() / 2 + 600), uint8_t(0x5A));
        // The damage starts at the middle, well after this first fifth, so the stream opens and
        // begins on good data. In a file of 50,000 bytes the first 10,000 come now and the damage
        // covers 25,000 to 25,600.
        TestDownload* download = Partly(file, file.size() / 5);
        AudioClip* clip = audio->CreateAudioClip(download, c.url, true, false, 0);
        ASSERT_NE(nullptr, clip) << m_Log.Console();
        m_Clips.push_back(clip);
        SoundChannel channel = clip->CreateChannel(true);
        ASSERT_TRUE(channel.IsValid()) << m_Log.Console();
        Audible(channel);
        // Looping is on so that the test tells an end caused by the damage from an ordinary end of
        // file, after which the stream would start again.
        ASSERT_EQ(FMOD_OK, channel->SetLoop(true));
        std::vector<float> heard;
        MixUntil(heard, [&] { return heard.size() >= size_t(m_Rate); });
        Rest(download, file, file.size() / 5);
        // Capture begins after the damaged bytes are delivered but before anything more is mixed,
        // so the decoder's message falls inside it.
        testing::internal::CaptureStderr();
        MixUntil(heard, [&] { return !Playing(channel); });
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(Playing(channel)) << "the stream ends, looped or not";
        EXPECT_NE(std::string::npos, printed.find(" stream refused after frame ")) << printed;
        // Damage in the middle must cut the play short, so even with any silence spent waiting,
        // less than the file's five seconds is heard.
        EXPECT_LT(heard.size(), size_t(5 * m_Rate)) << "nothing after the damage";
        DestroyObjectHighLevel(clip);
        m_Clips.clear();
        m_Manager->Update();
        download->Release();
    }
    FMOD_Debug_SetLevel(level);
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
    // The tracker type is recognised here from an upper-case extension. The next call has a
    // harmless extension but names the type explicitly, and the named type must win over the URL.
    EXPECT_EQ(nullptr, audio->CreateAudioClip(download, "http://host/a.XM", true, false, 0));
    EXPECT_EQ(nullptr, audio->CreateAudioClip(download, "http://host/a.wav", true, false, FMOD_SOUND_TYPE_MOD));
    EXPECT_EQ(2, m_Log.Count("Tracker files (XM/IT/MOD/S3M) cannot be streamed in realtime but must be fully "
                             "downloaded before they can play."));
    // The same download was handed to four calls. The two references left are the test's and that
    // of `waiting`, the one clip that was made.
    EXPECT_EQ(2, download->References()) << "refused clips keep no reference";
    EXPECT_TRUE(audio->IsSupportedAudioFile("x.ogg"));
    // This query is narrower than what a download can play: it refuses MP3, although a downloaded
    // MP3 file plays in the tests above.
    EXPECT_FALSE(audio->IsSupportedAudioFile("x.mp3"));
    download->Release();
}

TEST_F(AudioClipDownloadTest, TheFileCallbacksReadOnlyWhatHasArrived)
{
    TestDownload* download = new TestDownload();
    char name[32];
    // The sound's name carries the download's address as text, and the open callback accepts it
    // only when it matches the user data. The format must stay the one the callback parses; where
    // %p prints its own 0x, as in glibc, the name starts with 0x twice.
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
    // Raised again before the open, so that the thread's delay of 20 ms lies far inside the wait
    // even on a busy machine.
    AudioClip::SetDownloadSizeWaitForTest(5000);
    ASSERT_EQ(FMOD_OK, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &user));
    later.join();
    EXPECT_EQ(10u, size);
    uint8_t buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(3u, read) << "only what has arrived";
    EXPECT_EQ('c', buffer[2]);
    // The read position is now 3, the same as the count received. Since the download is not done,
    // the answer is "not ready" and not "end of file", which would end the stream for good.
    EXPECT_EQ(FMOD_ERR_NOTREADY, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(0u, read);
    EXPECT_EQ(FMOD_ERR_FILE_COULDNOTSEEK, AudioClip::DownloadStreamFileSeek(handle, 0, user))
        << "no seeking before the download is complete";
    // This makes 13 bytes received against a total of 10. The next read starts at 3 and must give
    // 10 - 3 = 7 bytes, "defghij", leaving XYZ out; the one after it reports the end although
    // three more bytes are in the buffer.
    download->Append(reinterpret_cast<const uint8_t*>("defghijXYZ"), 10);
    download->Finish();
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(7u, read) << "never past the total size";
    EXPECT_EQ('j', buffer[6]);
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileSeek(handle, 14, user));
    // Works now that the download is done. The refused seek to 14 must not matter: from 8, two
    // bytes remain before the total of 10, "ij".
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileSeek(handle, 8, user));
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileRead(handle, buffer, 16, &read, user));
    EXPECT_EQ(2u, read);
    EXPECT_EQ('i', buffer[0]);
    EXPECT_EQ(2, download->References()) << "an open read holds the download";
    EXPECT_EQ(FMOD_OK, AudioClip::DownloadStreamFileClose(handle, user));
    EXPECT_EQ(1, download->References());

    // Failure outweighs completeness: the download is also done and holds its bytes, yet a new
    // open is refused.
    download->Fail();
    EXPECT_EQ(FMOD_ERR_FILE_EOF, AudioClip::DownloadStreamFileOpen(name, 0, &size, &handle, &user));
    download->Release();
}

TEST_F(AudioClipDownloadTest, AMoviesSoundPlaysTheQueuedPCMAndIsSilentWhileNoneIsQueued)
{
    AudioClip* clip = CreateObjectFromCode<AudioClip>();
    m_Clips.push_back(clip);
    // The callback that feeds a movie's sound takes its PCM from the legacy data, so this has to
    // exist before the sound is created and played. The end of this test shows what happens
    // without it.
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
    // Scaling by 32,767 keeps a full-scale 1.0 inside int16_t, where 32,768 would overflow. A
    // sample of 0.5 becomes 16,384, as lround rounds halves away from zero.
    for (size_t i = 0; i < tone.size(); ++i)
        pcm[i] = int16_t(std::lround(tone[i] * 32767.0f));
    // The size is in bytes, not samples: 22,050 samples make 44,100 bytes.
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
    // Only more than zero is asked for, because the message comes from a callback that the kit may
    // call several times while it fills and plays the sound.
    EXPECT_GT(m_Log.Count("Trying to call static FMOD_RESULT AudioClip::moviepcmread(FMOD_SOUND *, void *, unsigned "
                          "int) on non-legacy AudioClip!"),
              0);
    silent->Stop();
}
} // namespace
