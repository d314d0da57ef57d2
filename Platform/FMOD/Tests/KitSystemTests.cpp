// The kit's system: result texts, outputs and what their drivers refuse, the clock-paced null and WAV
// outputs, the system callback's driver-list and mixing calls, memory through the hooks, the audio session an
// output keeps, and output plug-ins.

#include "Platform/FMOD/Tests/KitTestSupport.h"
#include "Tests/Support/TemporaryFolder.h"

#include <sndfile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
using kittest::Generator;
using kittest::KitTest;

TEST(KitResultTest, EveryResultUpTo95HasATextOfItsOwnAndAnythingAboveIsUnknown)
{
    std::set<std::string> used;
    for (FMOD_RESULT code : {FMOD_OK, FMOD_ERR_CHANNEL_ALLOC, FMOD_ERR_FILE_BAD, FMOD_ERR_FILE_EOF, FMOD_ERR_FILE_NOTFOUND,
                             FMOD_ERR_FORMAT, FMOD_ERR_INVALID_HANDLE, FMOD_ERR_NOTREADY, FMOD_ERR_OUTPUT_INIT,
                             FMOD_ERR_UNSUPPORTED})
        used.insert(FMOD_ErrorString(code));
    EXPECT_EQ(10u, used.size());
    for (int code = 0; code <= 95; ++code)
        EXPECT_STRNE("Unknown error.", FMOD_ErrorString(code)) << code;
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(96));
    EXPECT_STREQ("Unknown error.", FMOD_ErrorString(-1));
}

using KitOutputTest = KitTest;

TEST_F(KitOutputTest, TheDriverDecidesWhichRatesAndSpeakerModesItTakes)
{
    FMOD::Host::Driver picky = FMOD::Host::MakeDriver("Picky", 22050, FMOD_SPEAKERMODE_STEREO);
    picky.rates = {22050, 32000};
    picky.speakerModes = 1u << FMOD_SPEAKERMODE_STEREO | 1u << FMOD_SPEAKERMODE_MONO;
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {picky});
    int drivers = 0, rate = 0, mode = 0;
    ASSERT_EQ(FMOD_OK, m_System->getNumDrivers(&drivers));
    EXPECT_EQ(1, drivers);
    char name[64] = {};
    FMOD_GUID guid = {};
    m_System->getDriverInfo(0, name, sizeof(name), &guid);
    EXPECT_STREQ("Picky", name);
    m_System->getDriverCaps(0, nullptr, &rate, &mode);
    EXPECT_EQ(22050, rate);
    EXPECT_EQ(FMOD_ERR_OUTPUT_FORMAT,
              m_System->setSoftwareFormat(48000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_OK, m_System->setSoftwareFormat(32000, FMOD_SOUND_FORMAT_PCMFLOAT, 0, 8, FMOD_DSP_RESAMPLER_LINEAR));
    EXPECT_EQ(FMOD_ERR_INVALID_SPEAKER, m_System->setSpeakerMode(FMOD_SPEAKERMODE_5POINT1));
    EXPECT_EQ(FMOD_OK, m_System->setSpeakerMode(FMOD_SPEAKERMODE_MONO));
    ASSERT_EQ(FMOD_OK, m_System->init(8, 0, nullptr));
    EXPECT_EQ(FMOD_ERR_INITIALIZED, m_System->setSpeakerMode(FMOD_SPEAKERMODE_STEREO));
    int channels = 0;
    m_System->getSoftwareFormat(&rate, nullptr, &channels, nullptr, nullptr, nullptr);
    EXPECT_EQ(32000, rate);
    EXPECT_EQ(1, channels);
    EXPECT_EQ(1024u * 2u, StepCapture(m_System, 2).samples.size());
}

TEST_F(KitOutputTest, AnOutputWithoutDriversOrWhoseDriverFailsDoesNotInitialise)
{
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {});
    EXPECT_EQ(FMOD_ERR_OUTPUT_INIT, m_System->init(8, 0, nullptr));
    FMOD::Host::Driver broken = FMOD::Host::MakeDriver("Broken");
    broken.failsInit = true;
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {broken});
    EXPECT_EQ(FMOD_ERR_OUTPUT_INIT, m_System->init(8, 0, nullptr));
    // Not initialised: another output can still be chosen, and it works.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, m_System->setOutput(FMOD_OUTPUTTYPE_UNKNOWN));
    EXPECT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_NOSOUND));
    EXPECT_EQ(FMOD_OK, m_System->init(8, 0, nullptr));
    int output = 0;
    m_System->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_NOSOUND, output);
    EXPECT_EQ(FMOD_ERR_INITIALIZED, m_System->setOutput(FMOD_OUTPUTTYPE_CAPTURE));
}

std::atomic<double> s_Now{0.0};
double FakeClock()
{
    return s_Now.load();
}

struct WavNotices
{
    std::mutex mutex;
    std::vector<std::string> lines;
};
WavNotices s_Notices;
void WavOpened(const char* path, int rate, int channels)
{
    std::lock_guard<std::mutex> guard(s_Notices.mutex);
    s_Notices.lines.push_back("open " + std::string(path) + " " + std::to_string(rate) + " " + std::to_string(channels));
}
void WavClosed(const char* path, unsigned long long frames)
{
    std::lock_guard<std::mutex> guard(s_Notices.mutex);
    s_Notices.lines.push_back("close " + std::string(path) + " " + std::to_string(frames));
}

uint64_t DSPClock(FMOD::System* system)
{
    unsigned int hi = 0, lo = 0;
    system->getDSPClock(&hi, &lo);
    return uint64_t(hi) << 32 | lo;
}

TEST_F(KitOutputTest, TheWavWriterHoldsAsManyWholeBlocksAsTheHostClockHasGoneByAtEachUpdate)
{
    TemporaryFolder folder;
    const std::string path = folder.Path("out.wav");
    FMOD::Host::SetWavPath(path.c_str());
    FMOD::Host::SetClock(&FakeClock);
    FMOD::Host::SetWavListener(&WavOpened, &WavClosed);
    s_Now = 10.0;
    ASSERT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_WAVWRITER));
    ASSERT_EQ(FMOD_OK, m_System->init(8, 0, nullptr));
    Generator generator;
    generator.level = 0.5f;
    FMOD::DSP* dsp = kittest::MakeGenerator(m_System, generator);
    FMOD::Channel* channel = nullptr;
    m_System->playDSP(FMOD_CHANNEL_FREE, dsp, false, &channel);
    m_System->update();
    EXPECT_EQ(0u, DSPClock(m_System));
    // 0.5 s: 24000 frames, so 24 blocks.
    s_Now = 10.5;
    m_System->update();
    EXPECT_EQ(24u * 1024u, DSPClock(m_System));
    s_Now = 10.52;
    m_System->update();
    m_System->update();
    EXPECT_EQ(25u * 1024u, DSPClock(m_System));
    ASSERT_EQ(FMOD_OK, m_System->close());
    FMOD::Host::SetClock(nullptr);
    FMOD::Host::SetWavListener(nullptr, nullptr);
    FMOD::Host::SetWavPath(nullptr);
    {
        std::lock_guard<std::mutex> guard(s_Notices.mutex);
        EXPECT_EQ((std::vector<std::string>{"open " + path + " 48000 2", "close " + path + " 25600"}), s_Notices.lines);
        s_Notices.lines.clear();
    }
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    EXPECT_EQ(SF_FORMAT_WAV | SF_FORMAT_FLOAT, file.format);
    EXPECT_EQ(48000, file.audio.rate);
    ASSERT_EQ(25u * 1024u, file.audio.Frames());
    EXPECT_EQ(0.5f, file.audio.samples.front());
    EXPECT_EQ(0.5f, file.audio.samples.back());
    dsp->release();
}

struct CallbackLog
{
    std::mutex mutex;
    std::vector<std::pair<int, uintptr_t>> calls;
    std::set<std::thread::id> mixingThreads;
};
CallbackLog s_Callbacks;

// Whatever the voices sum to, the file holds floats at full scale 1: a far too loud tone is clipped to it, and a
// voice that is not a number is written as silence.
TEST_F(KitOutputTest, TheWavWriterHoldsNoSampleBeyondFullScale)
{
    TemporaryFolder folder;
    const std::string path = folder.Path("loud.wav");
    FMOD::Host::SetWavPath(path.c_str());
    FMOD::Host::SetClock(&FakeClock);
    s_Now = 10.0;
    ASSERT_EQ(FMOD_OK, m_System->setOutput(FMOD_OUTPUTTYPE_WAVWRITER));
    ASSERT_EQ(FMOD_OK, m_System->init(8, 0, nullptr));
    Generator loud, broken;
    loud.level = 1e30f;
    loud.frequency = 440.0;
    broken.level = std::numeric_limits<float>::quiet_NaN();
    FMOD::DSP* loudDSP = kittest::MakeGenerator(m_System, loud);
    FMOD::DSP* brokenDSP = kittest::MakeGenerator(m_System, broken);
    FMOD::Channel* channel = nullptr;
    m_System->playDSP(FMOD_CHANNEL_FREE, loudDSP, false, &channel);
    m_System->update();
    s_Now = 10.2;
    m_System->update();
    channel->stop();
    m_System->playDSP(FMOD_CHANNEL_FREE, brokenDSP, false, &channel);
    s_Now = 10.4;
    m_System->update();
    ASSERT_EQ(FMOD_OK, m_System->close());
    FMOD::Host::SetClock(nullptr);
    FMOD::Host::SetWavPath(nullptr);
    const WavFile file = ReadWavFile(path);
    ASSERT_EQ("", file.error);
    // 0.2 s of each: ten blocks of the tone, then nine or ten of the broken voice.
    const size_t tone = 10 * 1024;
    ASSERT_GE(file.audio.Frames(), tone + 9 * 1024);
    const std::vector<float> loudPart = file.audio.Channel(0, 0, tone);
    EXPECT_EQ(1.0, Peak(loudPart)) << "the loud tone, clipped at full scale";
    EXPECT_NEAR(440.0, DominantFrequency(loudPart, file.audio.rate), 5.0);
    bool allFinite = true;
    for (float sample : file.audio.samples)
        allFinite = allFinite && std::isfinite(sample);
    EXPECT_TRUE(allFinite);
    EXPECT_EQ(0.0, Peak(file.audio.Channel(0, tone, file.audio.Frames() - tone))) << "not a number is silence";
    loudDSP->release();
    brokenDSP->release();
}

FMOD_RESULT RecordCallback(FMOD::System*, int type, void* first, void* second)
{
    std::lock_guard<std::mutex> guard(s_Callbacks.mutex);
    s_Callbacks.calls.emplace_back(type, reinterpret_cast<uintptr_t>(second));
    if (type == FMOD_SYSTEM_CALLBACKTYPE_PREMIX || type == FMOD_SYSTEM_CALLBACKTYPE_POSTMIX)
        s_Callbacks.mixingThreads.insert(std::this_thread::get_id());
    // What the post-mix call writes is added to the block.
    if (type == FMOD_SYSTEM_CALLBACKTYPE_POSTMIX)
        static_cast<float*>(first)[0] = 0.25f;
    return FMOD_OK;
}

TEST_F(KitOutputTest, TheSystemCallbackHearsEachBlockOnTheMixerThreadAndDriverChangesFromUpdate)
{
    Init();
    m_System->setCallback(&RecordCallback);
    const AudioSamples heard = Step(2);
    EXPECT_EQ(0.25f, heard.samples[0]);
    EXPECT_EQ(0.25f, heard.samples[2048]);
    EXPECT_EQ(0.0f, heard.samples[1]);
    m_System->update();
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {FMOD::Host::MakeDriver("Another")});
    m_System->update();
    m_System->update();
    std::lock_guard<std::mutex> guard(s_Callbacks.mutex);
    const std::vector<std::pair<int, uintptr_t>> expected = {
        {FMOD_SYSTEM_CALLBACKTYPE_PREMIX, 2048}, {FMOD_SYSTEM_CALLBACKTYPE_POSTMIX, 2048},
        {FMOD_SYSTEM_CALLBACKTYPE_PREMIX, 2048}, {FMOD_SYSTEM_CALLBACKTYPE_POSTMIX, 2048},
        {FMOD_SYSTEM_CALLBACKTYPE_DEVICELISTCHANGED, 0}};
    EXPECT_EQ(expected, s_Callbacks.calls);
    ASSERT_EQ(1u, s_Callbacks.mixingThreads.size());
    EXPECT_NE(std::this_thread::get_id(), *s_Callbacks.mixingThreads.begin());
    s_Callbacks.calls.clear();
    s_Callbacks.mixingThreads.clear();
}

struct MemoryLog
{
    std::mutex mutex;
    std::map<void*, unsigned int> live;
    std::set<unsigned int> types;
};
MemoryLog s_Memory;
void* CountingAlloc(unsigned int size, unsigned int type, const char*)
{
    void* block = std::malloc(size);
    std::lock_guard<std::mutex> guard(s_Memory.mutex);
    s_Memory.live[block] = type;
    s_Memory.types.insert(type);
    return block;
}
void CountingFree(void* block, unsigned int, const char*)
{
    {
        std::lock_guard<std::mutex> guard(s_Memory.mutex);
        s_Memory.live.erase(block);
    }
    std::free(block);
}

TEST(KitMemoryTest, WithHooksEveryAllocationOfTheChosenTypesGoesThroughThemAndComesBack)
{
    ASSERT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, &CountingAlloc, nullptr, &CountingFree, FMOD_MEMORY_ALL));
    FMOD::System* system = nullptr;
    ASSERT_EQ(FMOD_OK, FMOD::System_Create(&system));
    // Not while a system exists.
    EXPECT_EQ(FMOD_ERR_INITIALIZED, FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0));
    system->setOutput(FMOD_OUTPUTTYPE_CAPTURE);
    ASSERT_EQ(FMOD_OK, system->init(4, 0, nullptr));
    Generator generator;
    FMOD::DSP* dsp = kittest::MakeGenerator(system, generator);
    FMOD::Channel* channel = nullptr;
    system->playDSP(FMOD_CHANNEL_FREE, dsp, false, &channel);
    StepCapture(system, 1);
    {
        std::lock_guard<std::mutex> guard(s_Memory.mutex);
        EXPECT_EQ((std::set<unsigned int>{FMOD_MEMORY_NORMAL, FMOD_MEMORY_DSP_BUFFER}), s_Memory.types);
        EXPECT_FALSE(s_Memory.live.empty());
    }
    system->release();
    {
        std::lock_guard<std::mutex> guard(s_Memory.mutex);
        EXPECT_TRUE(s_Memory.live.empty()) << s_Memory.live.size() << " blocks left";
    }
    EXPECT_EQ(FMOD_OK, FMOD_Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0));
}

TEST_F(KitOutputTest, TheOutputKeepsTheAudioSessionItWasGiven)
{
    FMOD_AUDIOSESSION session = {4, 1, 0};
    ASSERT_EQ(FMOD_OK, m_System->init(4, 0, &session));
    FMOD_AUDIOSESSION kept = {};
    ASSERT_TRUE(FMOD::Host::GetOutputSession(m_System, &kept));
    EXPECT_EQ(4, kept.category);
    EXPECT_EQ(1, kept.forceSpeakersWhenRecording);
    EXPECT_EQ(0, kept.mixWithOthers);
    m_System->close();
    EXPECT_FALSE(FMOD::Host::GetOutputSession(m_System, &kept));
}

struct PluginLog
{
    FMOD::OUTPUT_STATE* state = nullptr;
    int rate = 0;
    int channels = 0;
    int closes = 0;
};
PluginLog s_Plugin;
FMOD_RESULT PluginDrivers(FMOD::OUTPUT_STATE*, int* count)
{
    *count = 1;
    return FMOD_OK;
}
FMOD_RESULT PluginInit(FMOD::OUTPUT_STATE* state, int, unsigned int, int* rate, int channels, int* format, int, int,
                       void*)
{
    s_Plugin.state = state;
    s_Plugin.rate = *rate;
    s_Plugin.channels = channels;
    *format = FMOD_SOUND_FORMAT_PCMFLOAT;
    return FMOD_OK;
}
FMOD_RESULT PluginClose(FMOD::OUTPUT_STATE*)
{
    ++s_Plugin.closes;
    return FMOD_OK;
}

TEST_F(KitOutputTest, ARegisteredOutputTakesOverTheMixAndHandsItBack)
{
    FMOD::OUTPUT_DESCRIPTION description = {"Recorder", 0x10000, 0, &PluginDrivers, nullptr, &PluginInit, &PluginClose,
                                            nullptr};
    unsigned int handle = 0;
    ASSERT_EQ(FMOD_OK, m_System->registerOutput(&description, &handle));
    FMOD::OutputInstance* instance = nullptr;
    int type = 0;
    ASSERT_EQ(FMOD_OK, m_System->createOutputInstance(handle, &instance, &type));
    EXPECT_GE(type, FMOD_OUTPUTTYPE_PLUGIN);
    Init();
    Generator generator;
    generator.level = 0.75f;
    FMOD::Channel* channel = Play(generator);
    ASSERT_EQ(FMOD_OK, m_System->switchOutput(type, instance));
    EXPECT_EQ(48000, s_Plugin.rate);
    EXPECT_EQ(2, s_Plugin.channels);
    // The plug-in reads what it wants, in any length.
    std::vector<float> read(2 * 1500, 0.0f);
    ASSERT_EQ(FMOD_OK, s_Plugin.state->readfrommixer(s_Plugin.state, read.data(), 1500));
    EXPECT_EQ(0.75f, read.front());
    EXPECT_EQ(0.75f, read.back());
    EXPECT_EQ(2048u, DSPClock(m_System));
    // In use, the instance cannot go; handed back, it can.
    EXPECT_EQ(FMOD_ERR_INVALID_PARAM, m_System->releaseOutputInstance(instance));
    ASSERT_EQ(FMOD_OK, m_System->switchOutput(FMOD_OUTPUTTYPE_CAPTURE, nullptr));
    EXPECT_EQ(1, s_Plugin.closes);
    EXPECT_EQ(0.75f, StepCapture(m_System, 1).samples[0]);
    EXPECT_EQ(FMOD_OK, m_System->releaseOutputInstance(instance));
    channel->stop();
}
} // namespace
