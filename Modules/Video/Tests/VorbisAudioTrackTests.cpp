// The Vorbis tracks of WebM clips: codec data in Xiph lacing, taking samples, tracks switched around a seek,
// and the sample clip's tone.

#include "Modules/Video/Public/Media/VP8/VP8VideoMedia.h"
#include "Modules/Video/Public/Media/VP8/VorbisAudioTrack.h"
#include "Modules/Video/Tests/VideoTestClips.h"
#include "Runtime/Graphics/Image.h"
#include "Tests/Support/EngineTestHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
class VorbisAudioTrackTest : public video_test::VideoFileTest
{
protected:
    // The encoder's three headers, unlaced.
    static std::vector<std::vector<uint8_t>> Headers()
    {
        const std::vector<uint8_t> laced = webm_clip::VorbisCodecPrivate(48000, 1);
        size_t at = 1;
        size_t sizes[2] = {0, 0};
        for (size_t& size : sizes)
        {
            while (laced[at] == 255)
                size += laced[at++];
            size += laced[at++];
        }
        std::vector<std::vector<uint8_t>> headers(3);
        headers[0].assign(laced.begin() + at, laced.begin() + at + sizes[0]);
        headers[1].assign(laced.begin() + at + sizes[0], laced.begin() + at + sizes[0] + sizes[1]);
        headers[2].assign(laced.begin() + at + sizes[0] + sizes[1], laced.end());
        return headers;
    }
    static VP8TrackInfo Track(const std::vector<uint8_t>& codecPrivate)
    {
        VP8TrackInfo track;
        track.number = 2;
        track.type = 2;
        track.codecId = "A_VORBIS";
        track.codecPrivate.assign(codecPrivate.data(), codecPrivate.data() + codecPrivate.size());
        return track;
    }
    // Opens the sample clip and reads frames until track 0 holds samples.
    static void OpenSample(VP8VideoMedia& media, int frames)
    {
        ASSERT_TRUE(media.Open(video_test::ClipPath("sample.webm", video_test::SampleClip()).c_str(), 0, 0, 'r',
                               nullptr));
        Image frame(64, 64, 4);
        for (int n = 0; n < frames; ++n)
            ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    }
};

TEST_F(VorbisAudioTrackTest, LacedHeadersAreReadAndMalformedOnesGiveNoTrack)
{
    const std::vector<std::vector<uint8_t>> headers = Headers();
    // A comment header of 300 bytes: size bytes 255, 45.
    std::vector<uint8_t> comment = {3, 'v', 'o', 'r', 'b', 'i', 's', 28, 1, 0, 0};
    comment.resize(11 + 284, 'z');
    comment.insert(comment.end(), {0, 0, 0, 0, 1});
    ASSERT_EQ(300u, comment.size());
    std::vector<uint8_t> laced = {2, uint8_t(headers[0].size()), 255, 45};
    for (const std::vector<uint8_t>* part : std::vector<const std::vector<uint8_t>*>{&headers[0], &comment, &headers[2]})
        laced.insert(laced.end(), part->begin(), part->end());
    VorbisAudioTrack* track = VorbisAudioTrack::Create(Track(laced), 0, "clip.webm");
    ASSERT_NE(nullptr, track);
    EXPECT_EQ(1, track->GetChannelCount());
    EXPECT_EQ(48000u, track->GetSampleRate());
    VorbisAudioTrack::Destroy(track);

    std::vector<uint8_t> notThree = laced;
    notThree[0] = 1;
    EXPECT_EQ(nullptr, VorbisAudioTrack::Create(Track(notThree), 0, "clip.webm"));
    // Sizes that run past the codec data (the setup header's length would go negative).
    std::vector<uint8_t> oversized = {2};
    oversized.insert(oversized.end(), 40, 255);
    oversized.push_back(0);
    oversized.push_back(10);
    oversized.insert(oversized.end(), 64, 1);
    EXPECT_EQ(nullptr, VorbisAudioTrack::Create(Track(oversized), 0, "clip.webm"));
    std::vector<uint8_t> noSetup = {2, uint8_t(headers[0].size()), 255, 45};
    noSetup.insert(noSetup.end(), headers[0].begin(), headers[0].end());
    noSetup.insert(noSetup.end(), comment.begin(), comment.end());
    EXPECT_EQ(nullptr, VorbisAudioTrack::Create(Track(noSetup), 0, "clip.webm"));
    EXPECT_EQ(nullptr, VorbisAudioTrack::Create(Track({2}), 0, "clip.webm"));
}

TEST_F(VorbisAudioTrackTest, FewerFloatsThanBufferedLeaveTheRestInOrder)
{
    VP8VideoMedia whole, parts;
    OpenSample(whole, 10);
    OpenSample(parts, 10);
    dynamic_array<float> all(kMemTempAlloc);
    ASSERT_TRUE(whole.ReadAudioSamples(0, all));
    ASSERT_GT(all.size(), 100u);
    dynamic_array<float> first(kMemTempAlloc), rest(kMemTempAlloc);
    first.resize_initialized(37, 0.0f);
    ASSERT_TRUE(parts.ReadAudioSamples(0, first));
    ASSERT_EQ(37u, first.size());
    ASSERT_TRUE(parts.ReadAudioSamples(0, rest));
    ASSERT_EQ(all.size(), first.size() + rest.size());
    for (size_t i = 0; i < all.size(); ++i)
        ASSERT_EQ(all[i], i < 37 ? first[i] : rest[i - 37]) << i;
    EXPECT_FALSE(parts.ReadAudioSamples(1, rest));
}

TEST_F(VorbisAudioTrackTest, ATrackEnabledAgainAfterASeekStartsEmptyAndDecodesAfresh)
{
    VP8VideoMedia media;
    OpenSample(media, 5);
    media.SetAudioTrackEnabled(0, false);
    ASSERT_TRUE(media.SeekToFrame(20));
    media.SetAudioTrackEnabled(0, true);
    dynamic_array<float> samples(kMemTempAlloc);
    ASSERT_TRUE(media.ReadAudioSamples(0, samples));
    EXPECT_EQ(0u, samples.size());
    Image frame(64, 64, 4);
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    ASSERT_TRUE(media.ReadFrameRGBA(&frame, nullptr));
    ASSERT_TRUE(media.ReadAudioSamples(0, samples));
    EXPECT_GT(samples.size(), 0u);
    for (float s : samples)
        ASSERT_LE(std::fabs(s), 1.0f);
}

// The phase in radians of the tone at the start of the samples, from its correlation over a tenth of a second.
double TonePhase(const dynamic_array<float>& samples, size_t from)
{
    double sine = 0.0, cosine = 0.0;
    for (size_t i = 0; i < 4800; ++i)
    {
        const double angle = 2.0 * M_PI * 440.0 * double(i) / 48000.0;
        sine += samples[from + i] * std::sin(angle);
        cosine += samples[from + i] * std::cos(angle);
    }
    return std::atan2(cosine, sine);
}

TEST_F(VorbisAudioTrackTest, ALoopedTrackKeepsEverySampleAndItsPhaseOverThreeLoops)
{
    VP8VideoMedia media;
    ASSERT_TRUE(media.Open(video_test::ClipPath("sample.webm", video_test::SampleClip()).c_str(), 0, 0, 'r', nullptr));
    ASSERT_EQ(30u, media.GetFrameCount());
    // As the decode jobs loop: the samples after each frame, a rewind after the last one.
    Image frame(64, 64, 4);
    VideoFrameInfo info;
    dynamic_array<float> all(kMemTempAlloc);
    size_t loopEnds[3] = {};
    for (int loop = 0; loop < 3; ++loop)
    {
        for (int n = 0; n < 30; ++n)
        {
            ASSERT_TRUE(media.ReadFrameRGBA(&frame, &info)) << loop << " " << n;
            ASSERT_EQ(uint64_t(n), info.frameIndex);
            dynamic_array<float> samples(kMemTempAlloc);
            ASSERT_TRUE(media.ReadAudioSamples(0, samples));
            for (float sample : samples)
                all.push_back(sample);
        }
        ASSERT_TRUE(media.Rewind());
        loopEnds[loop] = all.size();
    }
    // Each loop is the picture's second of sound, nothing lost at the rewind and no padding after the end.
    EXPECT_EQ(48000u, loopEnds[0]);
    EXPECT_EQ(96000u, loopEnds[1]);
    EXPECT_EQ(144000u, loopEnds[2]);
    // A 0.5 sine at 440 Hz moves at most 0.03 from one sample to the next: no click at the loop points.
    float largest = 0.0f;
    size_t at = 0;
    for (size_t i = 1; i < all.size(); ++i)
        if (std::fabs(all[i] - all[i - 1]) > largest)
        {
            largest = std::fabs(all[i] - all[i - 1]);
            at = i;
        }
    EXPECT_LT(largest, 0.1f) << "at sample " << at;
    // Every loop starts at the tone's phase of the first, within two samples.
    const double twoSamples = 2.0 * 2.0 * M_PI * 440.0 / 48000.0;
    const double first = TonePhase(all, 0);
    for (size_t start : {loopEnds[0], loopEnds[1]})
        EXPECT_NEAR(0.0, std::remainder(TonePhase(all, start) - first, 2.0 * M_PI), twoSamples) << start;
}

TEST_F(VorbisAudioTrackTest, TheSampleClipsTrackIsA440HertzTone)
{
    VP8VideoMedia media;
    OpenSample(media, 30);
    EXPECT_EQ(1, media.GetAttributes().GetAudioTrackCount());
    EXPECT_EQ(48000u, media.GetAttributes().GetAudioSampleRate(0));
    EXPECT_STREQ("eng", media.GetAttributes().GetAudioLanguage(0).c_str());
    dynamic_array<float> samples(kMemTempAlloc);
    ASSERT_TRUE(media.ReadAudioSamples(0, samples));
    ASSERT_GT(samples.size(), 24000u);
    // Rising zero crossings between the first and the last, away from the coder's start.
    int crossings = 0;
    size_t firstCrossing = 0, lastCrossing = 0;
    for (size_t i = 2048; i + 1 < samples.size(); ++i)
        if (samples[i] <= 0.0f && samples[i + 1] > 0.0f)
        {
            if (crossings == 0)
                firstCrossing = i;
            lastCrossing = i;
            ++crossings;
        }
    ASSERT_GT(crossings, 100);
    const double hertz = double(crossings - 1) * 48000.0 / double(lastCrossing - firstCrossing);
    EXPECT_NEAR(440.0, hertz, 1.0);
}
} // namespace
