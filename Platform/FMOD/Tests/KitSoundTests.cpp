// The kit's sounds, heard on its test capture: sound banks with PCM and Vorbis subsounds, Ogg Vorbis, WAV and
// MPEG files, each load mode, rates, loops and loop points, user sounds, non-blocking opens and refused data.

#include "FMOD/FMODHost.h"
#include "FMOD/FMODSoundBank.h"
#include "Platform/iOS/DynamicLibrary.h"
#include "Platform/FMOD/Tests/KitTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using kittest::KitTest;

// Must be the rate the fixture mixes at, because the tests compare DSP clocks, positions and block
// counts with multiples of it. It is also the length in frames of a one-second tone.
constexpr int kRate = 48000;

// Builds a bank with a single sine subsound and returns its bytes. The frame count is seconds
// times rate, cut to a whole number, so 0.1 s at 48000 gives 4800 frames.
std::vector<uint8_t> ToneBank(int codec, double frequency = 440.0, int rate = kRate, double seconds = 1.0,
                              int channels = 1)
{
    FMOD::SoundBankPiece piece;
    piece.channels = channels;
    piece.rate = rate;
    piece.codec = codec;
    piece.frames = SineFrames(frequency, rate, size_t(seconds * rate), channels);
    std::vector<uint8_t> bank;
    // EXPECT and not ASSERT, since ASSERT returns without a value and cannot be used in a function
    // that returns one. A failed write is recorded and the caller goes on with whatever bytes
    // there are.
    EXPECT_TRUE(FMOD::WriteSoundBank({piece}, bank));
    return bank;
}

// Replaces a file that is already there, so a test can use the same path again. The stream closes
// on return, so the bytes are on disk before a sound is opened from them.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Starts from an all-zero structure, so the callbacks and formats a test does not set stay empty.
// The length and offset are in bytes and say where in a file or memory the sound's data lies.
FMOD_CREATESOUNDEXINFO Info(unsigned int length = 0, unsigned int offset = 0, int type = FMOD_SOUND_TYPE_UNKNOWN)
{
    FMOD_CREATESOUNDEXINFO info = {};
    info.cbsize = sizeof(info);
    info.length = length;
    info.fileoffset = offset;
    info.suggestedsoundtype = type;
    return info;
}

// The fixture for everything that is opened as a sound. Its helpers hide whether the data was a
// bank, whose subsound is what plays, or a plain file, which plays itself.
class KitSoundTest : public KitTest
{
protected:
    // The first subsound of a bank, or the sound itself.
    FMOD::Sound* Playable(FMOD::Sound* sound)
    {
        int count = 0;
        EXPECT_EQ(FMOD_OK, sound->getNumSubSounds(&count));
        FMOD::Sound* sub = sound;
        // A plain WAV, Ogg or MPEG file has no subsounds, and then the sound passed in is the
        // answer.
        if (count > 0)
        {
            EXPECT_EQ(FMOD_OK, sound->getSubSound(0, &sub));
        }
        return sub;
    }
    // Plays `sound` unpaused and answers the measured frequency and RMS of the left channel of `blocks` blocks
    // after the first (which the resampler and decoder may start in).
    void Measure(FMOD::Sound* sound, double* frequency, double* rms, int blocks = 20)
    {
        FMOD::Channel* channel = nullptr;
        // A failed ASSERT leaves only this helper and not the test. The caller's results then keep
        // the zeros they started with and fail its own checks as well.
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, Playable(sound), false, &channel));
        Step(1);
        // With 1024-frame blocks, the default 20 and the dropped one take 21504 frames, about 0.45
        // s at 48000. A one-second tone therefore still plays to the end of the measurement; a
        // shorter one needs fewer blocks.
        const AudioSamples heard = Step(blocks);
        const std::vector<float> left = heard.Channel(0);
        *frequency = DominantFrequency(left, heard.rate);
        *rms = Rms(left);
        // Without this the tone would go on into the next measurement and be added to it.
        channel->stop();
    }
    TemporaryFolder m_Folder;
};

// Runs one tone through both codecs and all three load modes, and holds every case to the pitch
// written and to the level of the first case.
TEST_F(KitSoundTest, ABanksToneReadsItsFrequencyAndLevelInEveryLoadModeAndCodec)
{
    Init();
    struct Case
    {
        int codec;
        FMOD_MODE mode;
        bool fromMemory;
    };
    const Case cases[] = {
        {FMOD::kSoundBankCodecPCM, FMOD_CREATESAMPLE, false},
        {FMOD::kSoundBankCodecPCM, FMOD_CREATECOMPRESSEDSAMPLE, true},
        {FMOD::kSoundBankCodecPCM, FMOD_CREATESTREAM, false},
        {FMOD::kSoundBankCodecVorbis, FMOD_CREATESAMPLE, false},
        {FMOD::kSoundBankCodecVorbis, FMOD_CREATECOMPRESSEDSAMPLE, true},
        {FMOD::kSoundBankCodecVorbis, FMOD_CREATESTREAM, false},
    };
    // The level of the first case, PCM decoded on load. Zero means not measured yet, so the first
    // case is compared with itself and the later ones with it.
    double reference = 0.0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "codec " << c.codec << " mode " << c.mode);
        const std::vector<uint8_t> bank = ToneBank(c.codec);
        // The bank sits inside a larger file, as clips' data does in a resource file.
        std::vector<uint8_t> file(100, 0xEE);
        // Filler goes before and after the bank, so an open that ignored the offset would meet
        // 0xEE bytes where the header should be.
        file.insert(file.end(), bank.begin(), bank.end());
        file.insert(file.end(), 50, 0xEE);
        const std::string path = m_Folder.Path("tone.resource");
        WriteBytes(path, file);
        FMOD::Sound* sound = nullptr;
        // The length is the bank's and not the file's: the file is 150 bytes longer, and the bank
        // starts at byte 100.
        FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()), 100, FMOD_SOUND_TYPE_FSB);
        if (c.fromMemory)
        {
            // The pointer given below already stands at the bank's first byte, so an offset of 100
            // would skip into the bank.
            info.fileoffset = 0;
            // FMOD_OPENMEMORY_POINT uses the caller's memory in place instead of copying it. The
            // vector must outlive the sound, which is released at the end of the same pass.
            ASSERT_EQ(FMOD_OK, m_System->createSound(reinterpret_cast<const char*>(file.data() + 100),
                                                     c.mode | FMOD_OPENMEMORY_POINT, &info, &sound));
        }
        else
            ASSERT_EQ(FMOD_OK, m_System->createSound(path.c_str(), c.mode, &info, &sound));
        int type = 0;
        Playable(sound)->getFormat(&type, nullptr, nullptr, nullptr);
        EXPECT_EQ(FMOD_SOUND_TYPE_FSB, type);
        // The length is exact for Vorbis too: the 48000 frames written must be reported, without
        // any padding from the codec's blocks.
        unsigned int length = 0;
        Playable(sound)->getLength(&length, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(unsigned(kRate), length);
        double frequency = 0.0, rms = 0.0;
        Measure(sound, &frequency, &rms);
        EXPECT_NEAR(440.0, frequency, 1.0);
        if (reference == 0.0)
            reference = rms;
        EXPECT_NEAR(reference, rms, reference * 0.05);
        // The comparison above would accept silence in every case, since 0 is within 5 percent of
        // 0. This floor is what rules that out.
        EXPECT_GT(rms, 0.2);
        sound->release();
    }
}

TEST_F(KitSoundTest, WavOggAndMpegFilesOpenByProbingTheirData)
{
    Init();
    // One second of stereo at 44100, which is not the mix rate, so each file also goes through the
    // resampler and must still read 440 Hz.
    const std::vector<float> tone = SineFrames(440.0, 44100, 44100, 2);
    struct Case
    {
        const char* name;
        int format;
        int type;
    };
    const Case cases[] = {
        {"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, FMOD_SOUND_TYPE_WAV},
        {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, FMOD_SOUND_TYPE_OGGVORBIS},
        {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, FMOD_SOUND_TYPE_MPEG},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = m_Folder.Path(c.name);
        ASSERT_TRUE(WriteSoundFile(path, tone, 2, 44100, c.format));
        FMOD_CREATESOUNDEXINFO info = Info();
        FMOD::Sound* sound = nullptr;
        // A bank is asked for first and refused, as a clip's open does before it lets the kit probe.
        info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
        EXPECT_EQ(FMOD_ERR_FORMAT, m_System->createSound(path.c_str(), FMOD_CREATESAMPLE, &info, &sound));
        info.suggestedsoundtype = 0;
        // No type is suggested now, so the kit must find the format from the data. The type it
        // reports below shows which decoder it settled on.
        ASSERT_EQ(FMOD_OK, m_System->createSound(path.c_str(), FMOD_CREATECOMPRESSEDSAMPLE, &info, &sound));
        int type = 0, channels = 0;
        sound->getFormat(&type, nullptr, &channels, nullptr);
        EXPECT_EQ(c.type, type);
        EXPECT_EQ(2, channels);
        double frequency = 0.0, rms = 0.0;
        Measure(sound, &frequency, &rms);
        EXPECT_NEAR(440.0, frequency, 1.0);
        EXPECT_GT(rms, 0.2);
        sound->release();
    }
}

// libsndfile, libvorbisfile and libmpg123 are opened by the first sound of theirs: without them every such file is
// refused as one the kit cannot read. In a fresh process, since the kit opens each library once.
TEST_F(KitSoundTest, WithoutItsCodecLibrariesWavOggAndMpegFilesAreRefused)
{
    // The threadsafe style starts the test program anew for the child and runs this test from its
    // top. A plain fork would inherit the libraries that earlier tests had already opened.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    Init();
    const std::vector<float> tone = SineFrames(440.0, 44100, 4410, 2);
    const std::pair<const char*, int> files[] = {{"tone.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
                                                 {"tone.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
                                                 {"tone.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
    // The files are written before any library is replaced and outside the lambda, so a failed
    // write ends the test here and is not mistaken for a refusal.
    for (const auto& file : files)
        ASSERT_TRUE(WriteSoundFile(m_Folder.Path(file.first), tone, 2, 44100, file.second));
    // Runs only in the child, so the replaced library names never reach the process that runs the
    // other tests.
    auto openEach = [&]
    {
        // The replacements must come before the first open, because a library that is already open
        // would not be looked up again.
        ios::ReplaceDynamicLibraryForTests("libsndfile.so.1", "libzorva-absent.so.0");
        ios::ReplaceDynamicLibraryForTests("libvorbisfile.so.3", "libzorva-absent.so.0");
        ios::ReplaceDynamicLibraryForTests("libmpg123.so.0", "libzorva-absent.so.0");
        int refused = 0;
        for (const auto& file : files)
        {
            FMOD_CREATESOUNDEXINFO info = Info();
            FMOD::Sound* sound = nullptr;
            const FMOD_RESULT result =
                m_System->createSound(m_Folder.Path(file.first).c_str(), FMOD_CREATECOMPRESSEDSAMPLE, &info, &sound);
            // The death test captures the child's stderr and prints it when the exit code is not
            // the expected one, so these lines show which file was opened after all.
            std::fprintf(stderr, "%s: %d\n", file.first, int(result));
            refused += result == FMOD_ERR_FORMAT ? 1 : 0;
        }
        // Ends the child at once, without destructors or exit handlers, so nothing in the teardown
        // can change the exit code.
        std::_Exit(refused == 3 ? 0 : 1);
    };
    EXPECT_EXIT(openEach(), ::testing::ExitedWithCode(0), "");
}

TEST_F(KitSoundTest, AClipAtHalfTheMixRateKeepsItsPitch)
{
    Init();
    // Each output frame moves the source on by 22050 / 48000, about 0.46 of a frame. Played
    // without that conversion, the tone would be heard near 958 Hz.
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM, 440.0, 22050);
    FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createSound(reinterpret_cast<const char*>(bank.data()),
                                             FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT, &info, &sound));
    float defaultRate = 0.0f;
    Playable(sound)->getDefaults(&defaultRate, nullptr);
    EXPECT_EQ(22050.0f, defaultRate);
    double frequency = 0.0, rms = 0.0;
    Measure(sound, &frequency, &rms);
    EXPECT_NEAR(440.0, frequency, 1.0);
    sound->release();
}

// Plays the same 0.1 s sound twice, looping and then not. The first run looks for gaps where the
// loop turns, the second for the order of sound end, update and callback.
TEST_F(KitSoundTest, ALoopingShortClipNeverDropsAndANonLoopingOneEndsWithItsCallback)
{
    Init();
    // 4800 frames hold exactly 44 periods of 440 Hz, so the end joins the start smoothly and a dip
    // in level can only come from the playback.
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM, 440.0, kRate, 0.1);
    FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createSound(reinterpret_cast<const char*>(bank.data()),
                                             FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT | FMOD_LOOP_NORMAL, &info,
                                             &sound));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, Playable(sound), false, &channel));
    // 47 blocks of 1024 frames are 48128 frames, so the 4800-frame sound turns about ten times.
    const AudioSamples heard = Step(47); // about one second
    const std::vector<float> left = heard.Channel(0);
    const double steady = Rms(left);
    // Each block is measured alone, because a short gap at one turn would hardly show in the level
    // of the whole second. The slices assume 1024-frame blocks.
    for (size_t block = 0; block < 47; ++block)
        EXPECT_GT(Rms(heard.Channel(0, block * 1024, 1024)), steady * 0.9) << "block " << block;
    channel->stop();

    // Without the loop it ends after 0.1 s; the end callback comes from the system's update.
    static int s_Ends = 0;
    // The counter is static because a lambda without captures is needed for a plain function
    // pointer. It outlives the test, so it is set back in case the test is repeated in one
    // process.
    s_Ends = 0;
    // Set on the sound before it is played again, so that the new channel starts without the loop.
    Playable(sound)->setMode(FMOD_LOOP_OFF);
    ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, Playable(sound), false, &channel));
    channel->setCallback([](FMOD::Channel*, int type, void*, void*) -> FMOD_RESULT {
        s_Ends += type == FMOD_CHANNEL_CALLBACKTYPE_END ? 1 : 0;
        return FMOD_OK;
    });
    // 10 blocks are 10240 frames, well past the sound's 4800, yet the callback must not have come:
    // mixing alone does not deliver it.
    Step(10);
    EXPECT_EQ(0, s_Ends);
    m_System->update();
    EXPECT_EQ(1, s_Ends);
    bool playing = true;
    // Once the end has been reported the handle is dead, so even a question about the channel is
    // refused.
    EXPECT_EQ(FMOD_ERR_INVALID_HANDLE, channel->isPlaying(&playing));
    sound->release();
}

// Loops inside a Vorbis subsound that is decoded while it plays, so each turn needs a seek to an
// exact frame in the compressed data.
TEST_F(KitSoundTest, AVorbisSubsoundLoopsOnTheSampleItsLoopPointsName)
{
    Init();
    FMOD::SoundBankPiece piece;
    piece.rate = kRate;
    piece.codec = FMOD::kSoundBankCodecVorbis;
    piece.vorbisQuality = 1.0f;
    // 440 Hz until 4800, then 880 Hz; the loop replays [4800, 9599], so only 880 Hz is heard after it.
    piece.frames = SineFrames(440.0, kRate, 4800, 1);
    // 19200 frames in all. The second tone starts at phase zero on frame 4800, and the 4800 looped
    // frames hold 88 whole periods of it, so every turn starts at the same phase.
    const std::vector<float> high = SineFrames(880.0, kRate, 14400, 1);
    piece.frames.insert(piece.frames.end(), high.begin(), high.end());
    std::vector<uint8_t> bank;
    ASSERT_TRUE(FMOD::WriteSoundBank({piece}, bank));
    FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()));
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createSound(reinterpret_cast<const char*>(bank.data()),
                                             FMOD_CREATECOMPRESSEDSAMPLE | FMOD_OPENMEMORY_POINT | FMOD_LOOP_NORMAL,
                                             &info, &sound));
    FMOD::Sound* sub = Playable(sound);
    // The end point is itself played: 4800 to 9599 is a loop of 4800 frames.
    ASSERT_EQ(FMOD_OK, sub->setLoopPoints(4800, FMOD_TIMEUNIT_PCM, 9599, FMOD_TIMEUNIT_PCM));
    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, sub, false, &channel));
    // 40 blocks are 40960 frames, enough for the 9600 before the measured part and the six turns,
    // up to frame 38400, that are measured.
    const AudioSamples heard = Step(40);
    // After the first 9600 frames only the looped part plays: 880 Hz, with the same phase at every turn.
    const std::vector<float> looped = heard.Channel(0, 9600, 4800 * 6);
    EXPECT_NEAR(880.0, DominantFrequency(looped, kRate), 1.0);
    const std::vector<float> first = heard.Channel(0, 9600, 200);
    // Exactly one loop length after the first slice. A seek that landed a few frames off would
    // shift the phase and break the comparison.
    const std::vector<float> second = heard.Channel(0, 14400, 200);
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_NEAR(first[i], second[i], 0.02f) << i;
    // After 40960 frames the position should be near 4800 + (40960 - 4800) % 4800 = 7360. It
    // counts within the sound and not the frames played, so it stays inside the loop.
    unsigned int position = 0;
    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_GE(position, 4800u);
    EXPECT_LE(position, 9600u);
    sound->release();
}

// Opens a good file and then a bad one without blocking. Both opens answer FMOD_OK at first, and
// only the open state tells them apart.
TEST_F(KitSoundTest, ANonBlockingOpenIsLoadingUntilItsThreadEndsAndPlaysThen)
{
    Init();
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecVorbis);
    const std::string path = m_Folder.Path("tone.bank");
    WriteBytes(path, bank);
    FMOD_CREATESOUNDEXINFO info = Info(0, 0, FMOD_SOUND_TYPE_FSB);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_NONBLOCKING, &info, &sound));
    int state = FMOD_OPENSTATE_LOADING;
    // Gives up after 2000 tries of at least 2 ms, about 4 s, so an open that never finishes fails
    // the test instead of hanging it.
    for (int i = 0; i < 2000 && state == FMOD_OPENSTATE_LOADING; ++i)
    {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        if (state == FMOD_OPENSTATE_LOADING)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // An ASSERT, because the measurement below asks for subsounds and plays them, which needs a
    // finished open.
    ASSERT_EQ(FMOD_OPENSTATE_READY, state);
    double frequency = 0.0, rms = 0.0;
    Measure(sound, &frequency, &rms);
    EXPECT_NEAR(440.0, frequency, 1.0);
    sound->release();

    // A file that is no sound at all ends in the error state.
    WriteBytes(path, std::vector<uint8_t>(64, 0x11));
    // The call still succeeds, since the data has not been judged yet; the refusal can only show
    // in the state.
    ASSERT_EQ(FMOD_OK, m_System->createSound(path.c_str(), FMOD_CREATESAMPLE | FMOD_NONBLOCKING, &info, &sound));
    state = FMOD_OPENSTATE_LOADING;
    for (int i = 0; i < 2000 && state == FMOD_OPENSTATE_LOADING; ++i)
    {
        sound->getOpenState(&state, nullptr, nullptr, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(FMOD_OPENSTATE_ERROR, state);
    FMOD::Channel* channel = nullptr;
    // A sound in the error state still has a handle. It cannot be played, but it has to be
    // released like any other.
    EXPECT_NE(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
    sound->release();
}

// Damages one field of a valid bank at a time, so each refusal can only come from the check on
// that field.
TEST_F(KitSoundTest, BanksWhoseSizesOrOffsetsLeaveTheDataAreRefused)
{
    Init();
    const std::vector<uint8_t> good = ToneBank(FMOD::kSoundBankCodecPCM, 440.0, kRate, 0.05);
    // `at` is the byte offset of a 32-bit field in the bank, and `value` is what is written over
    // it.
    struct Case
    {
        const char* what;
        size_t at;
        uint32_t value;
    };
    // The subsound's entry starts at byte 16, after the bank's header. The offsets written as 16 +
    // n are fields of that entry, so its channel count is at byte 24; smaller ones are in the
    // header.
    const Case cases[] = {
        {"no subsounds", 8, 0},
        {"more subsounds than the table holds", 8, 1000},
        {"data offset beyond the bank", 16 + 24, 0x7FFFFFFF},
        {"data size beyond the bank", 16 + 32, 0x7FFFFFFF},
        {"frames that do not fill the data", 16 + 16, 7},
        {"no channels", 16 + 8, 0},
        {"an unknown sample format", 16 + 4, 9},
        {"an unknown codec", 16, 5},
        {"another version", 4, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bank = good;
        // Copied as bytes because the vector's data is not an array of integers. Each pass starts
        // from a new copy of the good bank, so no damage is carried over.
        std::memcpy(bank.data() + c.at, &c.value, 4);
        FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()), 0, FMOD_SOUND_TYPE_FSB);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(FMOD_ERR_FORMAT, m_System->createSound(reinterpret_cast<const char*>(bank.data()),
                                                         FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT, &info, &sound));
        // A refused open must leave no handle behind, or a caller that tests the pointer would
        // take it for a sound.
        EXPECT_EQ(nullptr, sound);
    }
    // A bank cut short, and tracker types, which the kit does not decode.
    FMOD_CREATESOUNDEXINFO info = Info(unsigned(good.size() - 10), 0, FMOD_SOUND_TYPE_FSB);
    FMOD::Sound* sound = nullptr;
    EXPECT_EQ(FMOD_ERR_FORMAT, m_System->createSound(reinterpret_cast<const char*>(good.data()),
                                                     FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT, &info, &sound));
    // The data is the undamaged bank, so the refusal here follows from the suggested type alone.
    for (int tracker : {FMOD_SOUND_TYPE_IT, FMOD_SOUND_TYPE_MOD, FMOD_SOUND_TYPE_S3M, FMOD_SOUND_TYPE_XM})
    {
        info = Info(unsigned(good.size()), 0, tracker);
        EXPECT_EQ(FMOD_ERR_FORMAT, m_System->createSound(reinterpret_cast<const char*>(good.data()),
                                                         FMOD_CREATESAMPLE | FMOD_OPENMEMORY_POINT, &info, &sound));
    }
}

// State of the tone that the read callback makes. The phase is kept from call to call, so the sine
// goes on without a jump wherever one read ends and the next begins.
struct UserTone
{
    double phase = 0.0;
    int reads = 0;
};
// Global because the callback is a plain function and is handed nothing of the test's own.
UserTone s_UserTone;

// Fills the buffer with the next part of a 440 Hz sine at amplitude 0.5, and counts the calls.
FMOD_RESULT UserRead(FMOD::Sound*, void* data, unsigned int length)
{
    ++s_UserTone.reads;
    float* out = static_cast<float*>(data);
    // The length is in bytes and a float sample takes four, so 4096 bytes ask for 1024 samples.
    for (unsigned int i = 0; i < length / 4; ++i)
    {
        out[i] = float(0.5 * std::sin(s_UserTone.phase));
        // 440 / 24000 of a turn for each sample, about 0.115 radians. The 24000 has to match the
        // default frequency given at the open, or the measured pitch is off.
        s_UserTone.phase += 2.0 * 3.14159265358979323846 * 440.0 / 24000.0;
    }
    return FMOD_OK;
}

TEST_F(KitSoundTest, AUserStreamIsReadThroughItsCallbackAtItsOwnRate)
{
    Init();
    s_UserTone = UserTone();
    // Two seconds of mono float samples, in bytes: 24000 * 4 * 2 = 192000.
    FMOD_CREATESOUNDEXINFO info = Info(24000 * 4 * 2);
    // A user sound has no data to probe, so channels, rate and sample format must all come from
    // here.
    info.numchannels = 1;
    info.defaultfrequency = 24000;
    info.format = FMOD_SOUND_FORMAT_PCMFLOAT;
    info.pcmreadcallback = &UserRead;
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->createSound(nullptr, FMOD_OPENUSER | FMOD_CREATESTREAM | FMOD_LOOP_NORMAL, &info,
                                             &sound));
    double frequency = 0.0, rms = 0.0;
    Measure(sound, &frequency, &rms);
    EXPECT_NEAR(440.0, frequency, 1.0);
    // More than a handful of reads shows that the stream is filled piece by piece and not in one
    // call.
    EXPECT_GT(s_UserTone.reads, 5);
    sound->release();
}
} // namespace

namespace
{
// The sound of a bank in memory, decoded whole or as it plays.
FMOD::Sound* SampleOf(FMOD::System* system, const std::vector<uint8_t>& bank, FMOD::Sound** container,
                      FMOD_MODE mode = FMOD_CREATESAMPLE)
{
    // The bank's bytes are used in place, so the vector must outlive the container. The caller
    // releases the container and not the subsound that is returned.
    FMOD_CREATESOUNDEXINFO info = Info(unsigned(bank.size()));
    *container = nullptr;
    EXPECT_EQ(FMOD_OK, system->createSound(reinterpret_cast<const char*>(bank.data()), mode | FMOD_OPENMEMORY_POINT,
                                           &info, container));
    FMOD::Sound* sub = nullptr;
    // After a failed open there is nothing to ask, and the null returned lets the caller's ASSERT
    // end the test.
    if (*container != nullptr)
        (*container)->getSubSound(0, &sub);
    return sub;
}
} // namespace

// Lets a louder loop take the only real voice and follows the quieter sound while it is virtual,
// once it is heard again, and to its end. The quiet sound is tried both as a sample and as a
// stream.
TEST_F(KitSoundTest, AVirtualVoiceKeepsTimeAndEndsWhenItsSoundWould)
{
    // FMOD takes the number of software channels only before it is initialised.
    ASSERT_EQ(FMOD_OK, m_System->setSoftwareChannels(1));
    Init(4);
    unsigned int block = 0;
    m_System->getDSPBufferSize(&block, nullptr);
    const std::vector<uint8_t> loudBank = ToneBank(FMOD::kSoundBankCodecPCM, 440.0);
    // Its own pitch, 660 Hz, lets its level be measured apart from the 440 Hz loop. It lasts 24000
    // frames.
    const std::vector<uint8_t> quietBank = ToneBank(FMOD::kSoundBankCodecVorbis, 660.0, kRate, 0.5);
    for (FMOD_MODE mode : {FMOD_CREATESAMPLE, FMOD_CREATESTREAM})
    {
        SCOPED_TRACE(mode);
        FMOD::Sound *loudBankSound = nullptr, *quietBankSound = nullptr;
        FMOD::Sound* loud = SampleOf(m_System, loudBank, &loudBankSound);
        FMOD::Sound* quiet = SampleOf(m_System, quietBank, &quietBankSound, mode);
        ASSERT_NE(nullptr, loud);
        ASSERT_NE(nullptr, quiet);

        FMOD::Channel *first = nullptr, *second = nullptr;
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, loud, false, &first));
        // The loud sound loops so that it never ends by itself and frees the real voice early.
        first->setMode(FMOD_LOOP_NORMAL);
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, quiet, false, &second));
        // Half volume makes this the less audible of the two, and so the one that turns virtual.
        second->setVolume(0.5f);
        AudioSamples heard = Step(5);
        bool isVirtual = false;
        second->isVirtual(&isVirtual);
        EXPECT_TRUE(isVirtual) << "only one real voice, taken by the louder";
        EXPECT_LT(ToneLevel(heard.Channel(0), heard.rate, 660.0), 1e-3);
        unsigned int position = 0;
        second->getPosition(&position, FMOD_TIMEUNIT_PCM);
        EXPECT_EQ(5 * block, position) << "a virtual voice moves on as if heard";

        // The real voice goes: the quiet one is heard from where it has come to.
        first->stop();
        // One block for the change from virtual to real, which is left out of the level measured
        // next.
        Step(1);
        second->isVirtual(&isVirtual);
        EXPECT_FALSE(isVirtual);
        heard = Step(4);
        EXPECT_NEAR(0.25, ToneLevel(heard.Channel(0, 0, 4 * block), heard.rate, 660.0), 0.03);
        second->getPosition(&position, FMOD_TIMEUNIT_PCM);
        // 5 virtual blocks, 1 for the change and 4 measured. Time spent unheard counts in full, so
        // nothing was replayed or skipped.
        EXPECT_EQ(10 * block, position);
        second->stop();

        // A virtual one-shot ends when its length has passed, though never read.
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, loud, false, &first));
        first->setMode(FMOD_LOOP_NORMAL);
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, quiet, false, &second));
        second->setVolume(0.5f);
        // 23 with 1024-frame blocks. After 21 blocks, 21504 frames, the sound of 24000 is still
        // playing; 4 more make 25600 and take it past its end.
        const int halfSecond = int(kRate / 2 / block);
        Step(halfSecond - 2);
        m_System->update();
        bool playing = false;
        EXPECT_EQ(FMOD_OK, second->isPlaying(&playing));
        EXPECT_TRUE(playing);
        Step(4);
        // The end is handled in the update, so the handle is asked about only after it.
        m_System->update();
        EXPECT_NE(FMOD_OK, second->isPlaying(&playing)) << "the ended channel is gone";
        first->stop();
        loudBankSound->release();
        quietBankSound->release();
    }
}

namespace
{
// Stand in for the host clock and the real clock, in seconds. They are atomic so that they can be
// read from another thread while the test moves them.
std::atomic<double> s_GapClock{0.0}, s_GapRealClock{0.0};
double GapClock()
{
    return s_GapClock.load();
}
double GapRealClock()
{
    return s_GapRealClock.load();
}
std::atomic<int> s_MixedBlocks{0};
// Counts pre-mix callbacks, one for each block that is really mixed; blocks the clock merely
// passes over must not add to it.
FMOD_RESULT CountMixedBlocks(FMOD::System*, int type, void*, void*)
{
    if (type == FMOD_SYSTEM_CALLBACKTYPE_PREMIX)
        ++s_MixedBlocks;
    return FMOD_OK;
}
} // namespace

// Nobody hears the null output: it is mixed no faster than the real clock goes. Of a gap of 1000.3 s of the host
// clock over 1 s of real time only the last second is mixed, and the voices move on over the rest as if heard: a
// one-shot ends, a loop is where its time took it, one started and one paused by the DSP clock inside the gap did
// so there, and the DSP clock went the whole way. A host clock that keeps running ahead is mixed at the real
// clock's pace; one that keeps to it is mixed whole.
TEST_F(KitSoundTest, ANullOutputMixesNoFasterThanRealTimeAndItsVoicesMoveOnOverWhatItLeavesOut)
{
    FMOD::Host::SetClock(&GapClock);
    FMOD::Host::SetRealClock(&GapRealClock);
    // The two clocks start at unrelated values, so only how far each one moves can matter.
    s_GapClock = 5.0;
    s_GapRealClock = 50.0;
    ASSERT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_NULL));
    Init();
    unsigned int block = 0;
    m_System->getDSPBufferSize(&block, nullptr);
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecPCM, 440.0);
    FMOD::Sound* container = nullptr;
    FMOD::Sound* tone = SampleOf(m_System, bank, &container);
    ASSERT_NE(nullptr, tone);
    FMOD::Channel *once = nullptr, *loop = nullptr, *later = nullptr, *pausing = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, tone, false, &once));
    // These three start paused, so that their loop mode and delays are in place before the first
    // frame could play.
    for (FMOD::Channel** channel : {&loop, &later, &pausing})
    {
        ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, tone, true, channel));
        (*channel)->setMode(FMOD_LOOP_NORMAL);
    }
    // Frames 24000123 and 33600077, both off a block's edge, so rounding to whole blocks would
    // show in the positions. Delays take the 64-bit clock as two 32-bit halves.
    const uint64_t startAt = 500ull * kRate + 123, pauseAt = 700ull * kRate + 77;
    later->setDelay(FMOD_DELAYTYPE_DSPCLOCK_START, unsigned(startAt >> 32), unsigned(startAt));
    pausing->setDelay(FMOD_DELAYTYPE_DSPCLOCK_PAUSE, unsigned(pauseAt >> 32), unsigned(pauseAt));
    for (FMOD::Channel* channel : {loop, later, pausing})
        channel->setPaused(false);
    m_System->update();
    // Set after the first update, so that only blocks from the gap onwards are counted.
    ASSERT_EQ(FMOD_OK, m_System->setCallback(&CountMixedBlocks));
    s_MixedBlocks = 0;

    s_GapClock = 1005.3;
    s_GapRealClock = 51.0;
    m_System->update();
    // The clock moves in whole blocks, rounded up. With 1024 frames to a block, 1000.3 s is
    // 48014400 frames, which becomes 46890 blocks or 48015360 frames.
    const uint64_t total = (uint64_t(1000.3 * kRate) + block - 1) / block * block;
    unsigned int hi = 0, lo = 0;
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ(total, uint64_t(hi) << 32 | lo);
    // One second rounded up to whole blocks: 48000 / 1024 gives 47.
    const int heard = int((kRate + block - 1) / block);
    EXPECT_EQ(heard, s_MixedBlocks.load()) << "only the last second is mixed";

    bool playing = true;
    EXPECT_NE(FMOD_OK, once->isPlaying(&playing)) << "the one-shot of a second ended in the gap";
    unsigned int position = 0;
    ASSERT_EQ(FMOD_OK, loop->getPosition(&position, FMOD_TIMEUNIT_PCM));
    // The loop is one second long, so its position is what is left after whole seconds: 48015360 %
    // 48000 = 15360.
    EXPECT_EQ(total % kRate, position);
    ASSERT_EQ(FMOD_OK, later->getPosition(&position, FMOD_TIMEUNIT_PCM));
    // It started 123 frames after a whole second, so it stands 123 frames behind the other loop,
    // at 15237.
    EXPECT_EQ((total - startAt) % kRate, position);
    bool paused = false;
    ASSERT_EQ(FMOD_OK, pausing->getPaused(&paused));
    EXPECT_TRUE(paused);
    ASSERT_EQ(FMOD_OK, pausing->getPosition(&position, FMOD_TIMEUNIT_PCM));
    // Paused 77 frames into a turn, it stays there although the clock went on for another 300 s.
    EXPECT_EQ(pauseAt % kRate, position);

    // In step with the real clock again, every block is mixed.
    s_MixedBlocks = 0;
    s_GapClock = 1005.8;
    s_GapRealClock = 51.5;
    m_System->update();
    // The clock already stood a little ahead from the rounding, so the next half second needs
    // 48038400 - 48015360 = 23040 more frames: 23 blocks and not 24.
    EXPECT_EQ(int((uint64_t(1000.8 * kRate) - total + block - 1) / block), s_MixedBlocks.load());

    // A hundred frames of 10 s of the host clock in 1 s of real time: about a second's blocks are mixed.
    s_MixedBlocks = 0;
    // Each update moves the host clock by 10 s but the real clock by 0.01 s, which is 480 frames,
    // less than half a block. The real time must therefore add up across updates for anything
    // close to a second to be mixed.
    for (int frame = 1; frame <= 100; ++frame)
    {
        s_GapClock = 1005.8 + 10.0 * frame;
        s_GapRealClock = 51.5 + 0.01 * frame;
        m_System->update();
    }
    // Two blocks of slack either way, since where the block edges fall between the small updates
    // can shift the count a little.
    EXPECT_GE(s_MixedBlocks.load(), heard - 2);
    EXPECT_LE(s_MixedBlocks.load(), heard + 2);
    m_System->getDSPClock(&hi, &lo);
    EXPECT_EQ((uint64_t(2000.8 * kRate) + block - 1) / block * block, uint64_t(hi) << 32 | lo);
    m_System->setCallback(nullptr);
    for (FMOD::Channel* channel : {loop, later, pausing})
        channel->stop();
    container->release();
    // The clocks are set for the whole process and not for this system, so they are taken out
    // again for the tests that follow.
    FMOD::Host::SetClock(nullptr);
    FMOD::Host::SetRealClock(nullptr);
}

// Shows both ways in which a pending seek is carried out: by the mixer while the stream thread is
// held, and by the stream thread while nothing is mixed.
TEST_F(KitSoundTest, AStreamSeeksOnTheStreamThreadAndIsNotReadyForAnotherPositionUntilThen)
{
    Init();
    // Half a second of 440 Hz, then half a second of 880 Hz.
    FMOD::SoundBankPiece piece;
    piece.channels = 1;
    piece.rate = kRate;
    piece.codec = FMOD::kSoundBankCodecVorbis;
    // The pitch tells where playback stands: 440 Hz before frame 24000 and 880 Hz from there on.
    piece.frames = SineFrames(440.0, kRate, kRate / 2, 1);
    const std::vector<float> high = SineFrames(880.0, kRate, kRate / 2, 1);
    piece.frames.insert(piece.frames.end(), high.begin(), high.end());
    std::vector<uint8_t> bank;
    ASSERT_TRUE(FMOD::WriteSoundBank({piece}, bank));
    FMOD::Sound* container = nullptr;
    FMOD::Sound* stream = SampleOf(m_System, bank, &container, FMOD_CREATESTREAM);
    ASSERT_NE(nullptr, stream);

    FMOD::Channel* channel = nullptr;
    ASSERT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, stream, false, &channel));
    // With the thread held, the seek stays pending for as long as the test needs; otherwise the
    // refusal below would depend on timing.
    FMOD::Host::HoldStreamThread(m_System, true);
    EXPECT_EQ(FMOD_OK, channel->setPosition(kRate / 2 + 1000, FMOD_TIMEUNIT_PCM));
    EXPECT_EQ(FMOD_ERR_NOTREADY, channel->setPosition(0, FMOD_TIMEUNIT_PCM)) << "the first seek is still to come";
    unsigned int position = 0;
    // The position answers with the target of the seek at once, before anything has been decoded
    // there.
    channel->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(unsigned(kRate / 2 + 1000), position);
    // Mixed before the stream thread gets to it: the mixer seeks, and the second half is heard.
    Step(1);
    // From frame 25000, the block dropped and these 8 reach 34216, so all that is measured lies in
    // the 880 Hz half.
    AudioSamples heard = Step(8);
    EXPECT_NEAR(880.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0);

    // Held again after the mixer's seek, a new position waits for the stream thread, which carries it out.
    EXPECT_EQ(FMOD_OK, channel->setPosition(1000, FMOD_TIMEUNIT_PCM));
    FMOD::Host::HoldStreamThread(m_System, false);
    FMOD_RESULT again = FMOD_ERR_NOTREADY;
    // No block is mixed inside this loop, so the mixer cannot have done the seek. The first call
    // that is accepted proves the stream thread did, and it also asks for frame 2000.
    for (int tries = 0; tries < 2000 && again == FMOD_ERR_NOTREADY; ++tries)
    {
        again = channel->setPosition(2000, FMOD_TIMEUNIT_PCM);
        if (again == FMOD_ERR_NOTREADY)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(FMOD_OK, again) << "the stream thread sought without a mix";
    Step(1);
    // Nine blocks from frame 2000 end at 11216, still inside the 440 Hz half.
    heard = Step(8);
    EXPECT_NEAR(440.0, DominantFrequency(heard.Channel(0), heard.rate), 2.0);
    channel->stop();
    container->release();
}

// Plays the same Vorbis data decoded on load and decoded as a stream, and expects the two captures
// to match sample for sample.
TEST_F(KitSoundTest, TheStreamThreadDecodesAheadAndTheStreamSoundsAsTheDecodedSampleDoes)
{
    Init();
    const std::vector<uint8_t> bank = ToneBank(FMOD::kSoundBankCodecVorbis, 440.0, kRate, 1.0);
    FMOD::Sound *sampleBank = nullptr, *streamBank = nullptr;
    FMOD::Sound* sample = SampleOf(m_System, bank, &sampleBank, FMOD_CREATESAMPLE);
    FMOD::Sound* stream = SampleOf(m_System, bank, &streamBank, FMOD_CREATESTREAM);
    ASSERT_NE(nullptr, sample);
    ASSERT_NE(nullptr, stream);
    // Plays 30 blocks of a sound and returns what was heard. For a stream it first waits until
    // frames are ready, so that the capture covers frames the stream thread decoded ahead.
    const auto hear = [&](FMOD::Sound* sound, bool waitAhead)
    {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(FMOD_OK, m_System->playSound(FMOD_CHANNEL_FREE, sound, false, &channel));
        // Waits for about 2 s at most. No block is mixed meanwhile, so frames found here cannot
        // have been decoded for the mixer's own need.
        for (int tries = 0; waitAhead && tries < 2000 && FMOD::Host::CountStreamFramesAhead(m_System) == 0; ++tries)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (waitAhead)
        {
            EXPECT_GT(FMOD::Host::CountStreamFramesAhead(m_System), 0u) << "decoded before any block was mixed";
        }
        // 30720 of the tone's 48000 frames, so neither run reaches the end of the sound.
        const AudioSamples heard = Step(30);
        channel->stop();
        return heard.samples;
    };
    const std::vector<float> decoded = hear(sample, false);
    const std::vector<float> streamed = hear(stream, true);
    ASSERT_EQ(decoded.size(), streamed.size());
    // Exact equality, without a tolerance: one frame lost or repeated where decoded pieces join
    // would shift everything after it.
    EXPECT_EQ(decoded, streamed) << "the same frames, whoever decoded them";
    sampleBank->release();
    streamBank->release();
}
