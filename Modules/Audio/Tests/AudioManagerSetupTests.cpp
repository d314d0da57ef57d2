// The audio manager's set-up on the kit's test capture: disabled audio, the chain of sample-rate, speaker-mode
// and output fallbacks with their warnings, the DSP buffer length, the channel-group tree under the counting
// master DSP, result reports, and the kit's memory and file hooks.

#include "Modules/Audio/Public/AudioClockState.h"
#include "Modules/Audio/Public/AudioKitHooks.h"
#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/CommandLine.h"
#include "Tests/Support/TemporaryFolder.h"
#include "Tests/Support/VirtualFileSystemFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
// Keeps the order of logging, and the tests compare the whole list, so an extra, missing or
// misplaced warning fails as well as a wrong text.
std::vector<std::string> Warnings(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.type == kLogTypeWarning)
            found.push_back(entry.message);
    return found;
}

// The same for errors; warnings logged beside them are left out.
std::vector<std::string> Errors(const LogCapture& log)
{
    std::vector<std::string> found;
    for (const LogCapture::Entry& entry : log.Entries())
        if (entry.type == kLogTypeError)
            found.push_back(entry.message);
    return found;
}

// Asks the kit itself, not the manager, for the rate it mixes at. Zero means the kit gave none.
int SoftwareRate(FMOD::System* system)
{
    int rate = 0;
    system->getSoftwareFormat(&rate, nullptr, nullptr, nullptr, nullptr, nullptr);
    return rate;
}

// While it lives the session counts as batch mode (not interactive) or as a person's.
struct BatchModeScope
{
    // The old mode is read in the initialiser, before the body replaces it. The destructor puts it
    // back even when a failed assertion leaves the test early.
    explicit BatchModeScope(bool batch) : previous(IsBatchmode()) { SetIsBatchmode(batch); }
    ~BatchModeScope() { SetIsBatchmode(previous); }
    bool previous;
};

using AudioSetupTest = AudioManagerTest;

TEST_F(AudioSetupTest, DisabledAudioMakesNoKitObjectAtAll)
{
    StoredAudioSettings settings;
    settings.disableAudio = true;
    AudioManager& manager = Load(settings);
    // Asking for the set-up directly is refused too, not just the one made on loading.
    EXPECT_FALSE(manager.InitFMOD(FMOD_OUTPUTTYPE_AUTODETECT));
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
    EXPECT_EQ(0, FMOD::Host::CountSystems());
}

TEST_F(AudioSetupTest, ADriverRefusingTheRatesFallsBackToItsOwnRateWithAWarningForEachStep)
{
    const std::string custom = "FMOD failed to set the software format to the custom sample rate 44100, trying "
                               "software fallback rate 48000";
    const std::string previous = "FMOD failed to set the software format to the previously acquired software sample "
                                 "rate 48000, trying device driver's system output rate 22050";
    // Ends before the number, because the selected rate differs between the cases: the configured
    // 44100, or 48000 where none is configured.
    const std::string forced = "Forced to initialize FMOD to to the device driver's system output rate 22050, this may "
                               "impact performance and/or give inconsistent experiences compared to selected sample "
                               "rate ";
    // With 44100 configured the set-up tries 44100, then 48000, then the driver's 22050, and warns
    // three times. With 0 there is no custom rate to try, so it begins at 48000 and warns twice.
    const struct
    {
        int32_t configured;
        std::vector<std::string> warnings;
    } cases[] = {{44100, {custom, previous, forced + "44100"}}, {0, {previous, forced + "48000"}}};
    for (const auto& c : cases)
    {
        FMOD::Host::Driver slow = FMOD::Host::MakeDriver("Slow", 22050);
        // The rates the driver accepts; with this single entry both 44100 and 48000 are refused.
        slow.rates = {22050};
        FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {slow});
        // Opened before the manager loads, since the warnings come from the set-up made while
        // loading.
        LogCapture log;
        StoredAudioSettings settings;
        settings.sampleRate = c.configured;
        Load(settings);
        EXPECT_EQ(c.warnings, Warnings(log)) << c.configured;
        ASSERT_NE(nullptr, System());
        EXPECT_EQ(22050, SoftwareRate(System()));
        const AudioSamples heard = StepCapture(System(), 1);
        // The captured block confirms that the sound really comes out at the rate the kit reports.
        EXPECT_EQ(22050, heard.rate);
        // Each case needs a sound system of its own. The pointer is cleared because the tear-down
        // destroys whatever manager it still finds there.
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
    }
}

TEST_F(AudioSetupTest, TheSecondAttemptOnlyForcesTheDriverRateAndThenNoSoundTakesOver)
{
    // A driver that cannot be opened: both attempts on it fail at the output's initialisation.
    FMOD::Host::Driver broken = FMOD::Host::MakeDriver("Broken", 32000);
    // The driver accepts the format and fails later, when the output is opened, so the first
    // attempt at 44100 gives no rate warning.
    broken.failsInit = true;
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {broken});
    // In batch mode the silent fallback is logged as plain no-sound output; in a person's session
    // it would count as emulated output.
    BatchModeScope batch(true);
    LogCapture log;
    StoredAudioSettings settings;
    settings.sampleRate = 44100;
    AudioManager& manager = Load(settings);
    // One warning for two attempts: the second alone is forced to the driver's 32000.
    EXPECT_EQ((std::vector<std::string>{"Forced to initialize FMOD to to the device driver's system output rate 32000, "
                                        "this may impact performance and/or give inconsistent experiences compared "
                                        "to selected sample rate 44100"}),
              Warnings(log));
    EXPECT_EQ(2, log.Count("FMOD failed to initialize the output device.: \""));
    // Two set-ups on the broken driver and a third for the no-sound output.
    EXPECT_EQ(3, m_Hook.setups);
    int output = 0;
    System()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_NOSOUND, output);
    EXPECT_NE(std::string::npos, log.Console().find("FMOD initialized on nosound output\n"));
    EXPECT_FALSE(manager.IsUsingEmulatedOutput());
    // The channel groups are built on the no-sound output as well, so code that uses them goes on
    // working.
    EXPECT_NE(nullptr, manager.GetChannelGroup_FX_UseVolume());
}

TEST_F(AudioSetupTest, WithoutADriverAPersonsSessionRunsOnEmulatedOutputAndWithoutNoSoundAudioIsOff)
{
    {
        FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {});
        // Lives in the inner block, as does its log, so neither reaches into the second half of
        // the test.
        BatchModeScope person(false);
        LogCapture log;
        AudioManager& manager = Load();
        EXPECT_NE(std::string::npos,
                  log.Console().find("FMOD failed to initialize any audio devices, running on emulated software output "
                                     "with no sound. Please check your audio drivers and/or hardware for "
                                     "malfunction.\n"));
        EXPECT_TRUE(manager.IsUsingEmulatedOutput());
        // The message about emulated output takes the place of the no-sound one; the two are not
        // logged together.
        EXPECT_EQ(0, log.Count("FMOD initialized on nosound output"));
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
    }
    // The capture output's list is still empty from the first half. Emptying the no-sound list as
    // well leaves the set-up nothing to fall back on.
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_NOSOUND, {});
    LogCapture log;
    AudioManager& manager = Load();
    EXPECT_EQ((std::vector<std::string>{"Unable to initalize any audio device (even FMOD nosound device), please check "
                                        "your audio drivers and/or hardware for malfunction"}),
              Errors(log));
    // The settings did not ask for this: the failed set-up itself turned audio off, and it
    // released the kit's system too.
    EXPECT_TRUE(manager.IsAudioDisabled());
    EXPECT_EQ(nullptr, manager.GetFMODSystem());
    EXPECT_EQ(0, FMOD::Host::CountSystems());
    // From then on audio stays off.
    EXPECT_FALSE(manager.InitFMOD(FMOD_OUTPUTTYPE_AUTODETECT));
}

TEST_F(AudioSetupTest, SpeakerModeSevenStaysOthersAreLoweredToTheDriversAndARefusedOneFallsBackToStereo)
{
    // The placeholder is filled with the configured mode for each row that expects the warning.
    const std::string refused = "FMOD could not set speaker mode to the one specified in the project settings (%d). "
                                "Falling back to stereo.";
    // The accepted modes are a bit mask, one bit for each mode number; rows that expect no refusal
    // leave it at 0. A warned value of 0 means no warning. The mode is lowered to the driver's but
    // not raised to it: 5.1 on a stereo driver becomes stereo without a word, while quad on a 7.1
    // driver stays quad. The encoded stereo mode is exempt from the lowering.
    const struct
    {
        int32_t configured;
        int32_t driverMode;
        unsigned int accepted;
        int32_t inKit;
        int32_t warned;
    } cases[] = {
        {FMOD_SPEAKERMODE_STEREO_ENCODED, FMOD_SPEAKERMODE_STEREO, 0, FMOD_SPEAKERMODE_STEREO_ENCODED, 0},
        {FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_STEREO, 0, FMOD_SPEAKERMODE_STEREO, 0},
        {FMOD_SPEAKERMODE_QUAD, FMOD_SPEAKERMODE_7POINT1, 0, FMOD_SPEAKERMODE_QUAD, 0},
        {FMOD_SPEAKERMODE_7POINT1, FMOD_SPEAKERMODE_7POINT1, 1u << FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO,
         FMOD_SPEAKERMODE_7POINT1},
        // Lowered to the driver's surround first: the warning still names the configured mode.
        {FMOD_SPEAKERMODE_5POINT1, FMOD_SPEAKERMODE_SURROUND, 1u << FMOD_SPEAKERMODE_STEREO, FMOD_SPEAKERMODE_STEREO,
         FMOD_SPEAKERMODE_5POINT1},
    };
    for (const auto& c : cases)
    {
        FMOD::Host::Driver driver = FMOD::Host::MakeDriver("Speakers", 48000, c.driverMode);
        driver.speakerModes = c.accepted;
        FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {driver});
        LogCapture log;
        StoredAudioSettings settings;
        settings.speakerMode = c.configured;
        AudioManager& manager = Load(settings);
        int mode = 0;
        System()->getSpeakerMode(&mode);
        EXPECT_EQ(c.inKit, mode) << c.configured << " on " << c.driverMode;
        // The manager reports what the driver has, even where the kit runs in another mode.
        EXPECT_EQ(c.driverMode, manager.GetDriverSpeakerMode());
        std::vector<std::string> expected;
        if (c.warned != 0)
        {
            char line[160];
            std::snprintf(line, sizeof(line), refused.c_str(), c.warned);
            expected.push_back(line);
        }
        // For a row without a warning the expected list is empty, so any warning at all fails it.
        EXPECT_EQ(expected, Warnings(log)) << c.configured << " on " << c.driverMode;
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
    }
}

TEST_F(AudioSetupTest, NoRequestedBufferUsesTheKitsFirstLengthAlsoAfterARequestChangedIt)
{
    StoredAudioSettings settings;
    AudioManager& manager = Load(settings);
    unsigned int length = 0;
    System()->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(1024u, length);
    EXPECT_EQ(1024, manager.GetDSPBufferSize());
    settings.requestedDSPBufferSize = 512;
    // Differs from the 1024 in use, so the reload closes the system and builds it again.
    settings.dspBufferSize = 512;
    Reload(settings);
    System()->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(512u, length);
    EXPECT_EQ(1, m_Hook.closes);
    // The kit's length of the moment is 512 now; no request goes back to the first one.
    settings.requestedDSPBufferSize = 0;
    // This equals the length in use, and still the reload has to rebuild: the second close is
    // counted below.
    settings.dspBufferSize = 512;
    Reload(settings);
    System()->getDSPBufferSize(&length, nullptr);
    EXPECT_EQ(1024u, length);
    // The manager remembers the kit's first length. Asking the kit at this point in its place
    // would have given 512 and kept the old request alive.
    EXPECT_EQ(1024, manager.GetFMODDefaultDSPBufferLength());
    EXPECT_EQ(2, m_Hook.closes);
}

TEST_F(AudioSetupTest, TheGroupsHangUnderTheMasterWhoseDSPCountsTheMixAndTakesTheGlobalReverbBelowIt)
{
    AudioManager& manager = Load();
    FMOD::ChannelGroup* parent = nullptr;
    // The expected tree has two branches, with and without effects. In each the group that follows
    // the volume hangs under the one that ignores it, so its sound passes through both.
    const struct
    {
        FMOD::ChannelGroup* group;
        const char* name;
        FMOD::ChannelGroup* parent;
    } tree[] = {
        {manager.GetChannelGroup_FX_IgnoreVolume(), "FX_IgnoreVol", manager.GetChannelGroup_FMODMaster()},
        {manager.GetChannelGroup_FX_UseVolume(), "FX_UseVol", manager.GetChannelGroup_FX_IgnoreVolume()},
        {manager.GetChannelGroup_NoFX_IgnoreVolume(), "NoFX_IgnoreVol", manager.GetChannelGroup_FMODMaster()},
        {manager.GetChannelGroup_NoFX_UseVolume(), "NoFX_UseVol", manager.GetChannelGroup_NoFX_IgnoreVolume()},
    };
    for (const auto& node : tree)
    {
        ASSERT_NE(nullptr, node.group);
        EXPECT_EQ(node.name, GroupName(node.group));
        node.group->getParentGroup(&parent);
        EXPECT_EQ(node.parent, parent) << node.name;
    }
    int groups = 0;
    manager.GetChannelGroup_FMODMaster()->getNumGroups(&groups);
    // The two groups that ignore volume; the other two are one level further down.
    EXPECT_EQ(2, groups);

    // The master DSP sits right below the master group's head; the global reverb feeds the unit below it.
    FMOD::DSP* head = nullptr;
    manager.GetChannelGroup_FMODMaster()->getDSPHead(&head);
    FMOD::DSP* below = nullptr;
    head->getInput(0, &below, nullptr);
    EXPECT_EQ(manager.GetMasterDSP(), below);
    // From here the variable holds the unit under the master DSP. A reverb feeding that unit
    // passes through the master DSP with the rest of the mix.
    manager.GetMasterDSP()->getInput(0, &below, nullptr);
    int inputs = 0;
    below->getNumInputs(&inputs);
    bool reverbBelow = false;
    // Looks through all inputs by name, because the reverb's place among them is not part of the
    // rule.
    for (int i = 0; i < inputs; ++i)
    {
        FMOD::DSP* input = nullptr;
        below->getInput(i, &input, nullptr);
        char name[32] = {};
        input->getInfo(name, nullptr, nullptr, nullptr, nullptr);
        reverbBelow = reverbBelow || std::string(name) == "SFX Reverb";
    }
    EXPECT_TRUE(reverbBelow);
    FMOD::DSP* output = nullptr;
    head->getOutput(0, &output, nullptr);
    output->getNumInputs(&inputs);
    // The unit above the head has the master group as its single input, so no reverb reaches the
    // output beside it.
    EXPECT_EQ(1, inputs);

    const AudioClockState& clock = GetAudioClockState();
    // Nothing has been mixed yet; the count moves with the blocks stepped below, five of 1024
    // samples each, to 5120.
    EXPECT_EQ(0u, ReadDSPTick(clock));
    EXPECT_EQ(48000u, clock.outputSampleRate);
    EXPECT_EQ(1024u, clock.dspBufferLength);
    StepCapture(System(), 5);
    EXPECT_EQ(5u * 1024u, ReadDSPTick(clock));
}

TEST_F(AudioSetupTest, AFailedCheckStoresTheErrorAndLogsItWithTheKitsText)
{
    AudioManager& manager = Load();
    LogCapture log;
    EXPECT_TRUE(manager.CheckFMODResult(FMOD_OK, "Nothing wrong"));
    EXPECT_FALSE(manager.CheckFMODResult(FMOD_ERR_FILE_EOF, 77, "Modules/Audio/Tests/Caller.cpp", "Reading the bank"));
    // A number beyond the kit's error table must still give a readable text.
    EXPECT_FALSE(manager.CheckFMODResult(96, "Beyond the table"));
    const std::vector<LogCapture::Entry> entries = log.Entries();
    // Three checks but two entries: a good result logs nothing.
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("Reading the bank: \"" + std::string(FMOD_ErrorString(FMOD_ERR_FILE_EOF)) + "\" (22)", entries[0].message);
    EXPECT_EQ("Modules/Audio/Tests/Caller.cpp", entries[0].file);
    EXPECT_EQ(77, entries[0].line);
    EXPECT_EQ("Beyond the table: \"Unknown error.\" (96)", entries[1].message);
    // The latest failure replaces the earlier 22.
    EXPECT_EQ(96, manager.GetLastError());
    EXPECT_EQ("Unknown error.", std::string(manager.GetLastErrorString().c_str()));
}

TEST_F(AudioSetupTest, TheOutputKeepsTheAudioSessionThePlayerSettingsAskFor)
{
    PlayerSettings* player = static_cast<PlayerSettings*>(Object::Produce(
        TypeOf<PlayerSettings>(), TypeOf<PlayerSettings>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    // Kept so the slot can be given back at the end.
    Object* previous = GetManagerPtrFromContext(ManagerContext::kPlayerSettings);
    // In the slot before any manager loads, because the session is chosen during the set-up.
    SetManagerInSlot(ManagerContext::kPlayerSettings, player);
    // With nothing asked for, the session mixes with other apps' sound. Muting others changes the
    // category and ends the mixing, and recording together with muting gives a third category.
    const struct
    {
        bool recording, mute, forceSpeakers;
        int32_t category;
        uint8_t mixWithOthers;
    } cases[] = {{false, false, false, 1, 1}, {false, true, false, 2, 0}, {true, true, true, 4, 0}};
    for (const auto& c : cases)
    {
        player->prepareIOSForRecording = c.recording;
        player->muteOtherAudioSources = c.mute;
        player->forceIOSSpeakersWhenRecording = c.forceSpeakers;
        Load();
        FMOD_AUDIOSESSION session = {};
        // Read from the kit's output, so it shows what the set-up really passed on.
        ASSERT_TRUE(FMOD::Host::GetOutputSession(System(), &session));
        EXPECT_EQ(c.category, session.category);
        EXPECT_EQ(c.forceSpeakers ? 1 : 0, session.forceSpeakersWhenRecording);
        EXPECT_EQ(c.mixWithOthers, session.mixWithOthers);
        DestroyObjectHighLevel(m_Manager);
        m_Manager = nullptr;
    }
    // The old settings go back first, so the slot does not point at a destroyed object.
    SetManagerInSlot(ManagerContext::kPlayerSettings, previous);
    DestroyObjectHighLevel(player);
}

using AudioKitHooksTest = EngineTest;

TEST_F(AudioKitHooksTest, KitMemoryTypesChooseTheLabelAndRoundTrip)
{
    // The label depends on the low bits, and on one exact type. 3 is 1 and 2 together and matches
    // neither, so it falls to the general label, as 5 and 8 do. In 0x10001 the high bit is ignored
    // and the remaining 1 chooses the stream file label.
    const struct
    {
        unsigned int type;
        MemLabelId label;
    } cases[] = {{0, kMemFMODOther},         {1, kMemFMODStreamFile}, {2, kMemFMODStreamDecode}, {3, kMemFMODOther},
                 {4, kMemFMODSample},        {5, kMemFMODOther},      {8, kMemFMODOther},         {0x10001, kMemFMODStreamFile}};
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.label, FMODMemoryLabel(c.type)) << c.type;
        void* block = FMODMemoryAlloc(64, c.type, "test");
        ASSERT_NE(nullptr, block);
        // The kit's blocks have to start on a sixteen-byte boundary.
        EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(block) % 16);
        // Growing from 64 to 4096 bytes may move the block, so the returned pointer replaces the
        // old one, and the free uses the same type as the allocation.
        block = FMODMemoryRealloc(block, 4096, c.type, "test");
        ASSERT_NE(nullptr, block);
        FMODMemoryFree(block, c.type, "test");
    }
}

using AudioKitFileHooksTest = VirtualFileSystemFixture;

TEST_F(AudioKitFileHooksTest, FilesOpenThroughTheVirtualFileSystemAndAShortReadAnswersEndOfFileWithWhatItRead)
{
    const TemporaryFolder& folder = m_Folder;
    folder.WriteFile("bank.bytes", "0123456789");
    unsigned int size = 0;
    void* handle = nullptr;
    ASSERT_EQ(FMOD_OK, FMODFileOpen(folder.Path("bank.bytes").c_str(), 0, &size, &handle, nullptr));
    EXPECT_EQ(10u, size);
    char buffer[16] = {};
    unsigned int read = 0;
    EXPECT_EQ(FMOD_OK, FMODFileRead(handle, buffer, 4, &read, nullptr));
    EXPECT_EQ(4u, read);
    // Counts from the start of the file, not from the four bytes already read: the next byte is
    // '8'.
    EXPECT_EQ(FMOD_OK, FMODFileSeek(handle, 8, nullptr));
    // Sixteen bytes are asked for and two are left, '8' and '9'. The answer is end of file, yet
    // the two bytes and their count are delivered, so a caller must look at the count as well as
    // the result.
    EXPECT_EQ(FMOD_ERR_FILE_EOF, FMODFileRead(handle, buffer, 16, &read, nullptr));
    EXPECT_EQ(2u, read);
    EXPECT_EQ('8', buffer[0]);
    EXPECT_EQ(FMOD_OK, FMODFileClose(handle, nullptr));

    EXPECT_EQ(FMOD_ERR_FILE_NOTFOUND, FMODFileOpen(folder.Path("missing.bytes").c_str(), 0, &size, &handle, nullptr));
    // Without a handle, reading and seeking answer an internal error, while closing answers a bad
    // file.
    EXPECT_EQ(FMOD_ERR_INTERNAL, FMODFileRead(nullptr, buffer, 1, &read, nullptr));
    EXPECT_EQ(FMOD_ERR_INTERNAL, FMODFileSeek(nullptr, 0, nullptr));
    EXPECT_EQ(FMOD_ERR_FILE_BAD, FMODFileClose(nullptr, nullptr));
}
} // namespace

TEST_F(AudioSetupTest, TheOutputDeviceIsChosenByItsIdentifierAndADeviceThatWillNotOpenLeavesTheOneInUse)
{
    FMOD::Host::Driver broken = FMOD::Host::MakeDriver("Broken");
    broken.failsInit = true;
    const FMOD::Host::Driver first = FMOD::Host::MakeDriver("First"), second = FMOD::Host::MakeDriver("Second");
    // The order gives the driver numbers used below: 0 for the first, 1 for the second, 2 for the
    // broken one.
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {first, second, broken});
    AudioManager& manager = Load();
    IAudio* audio = GetIAudio();
    ASSERT_NE(nullptr, audio);
    // Asks the kit on each call, so it shows the device really in use; -1 would mean that the kit
    // gave none.
    const auto driver = [&]
    {
        int current = -1;
        System()->getDriver(&current);
        return current;
    };
    ASSERT_EQ(0, driver());

    EXPECT_TRUE(audio->SetOutputDevice(second.guid.data));
    EXPECT_EQ(1, driver());
    EXPECT_EQ(0, std::memcmp(second.guid.data, manager.GetCurrentDevice(), 16));
    // Choosing the device already in use counts as success.
    EXPECT_TRUE(audio->SetOutputDevice(second.guid.data)) << "the device in use";
    // The identifier is known but the device will not open, so the call answers false and the
    // manager has to return to driver 1.
    EXPECT_FALSE(audio->SetOutputDevice(broken.guid.data));
    EXPECT_EQ(1, driver()) << "back on the device in use";
    // Matches none of the three drivers; the call must fail without touching the device in use.
    const uint8_t unknown[16] = {9, 9, 9};
    EXPECT_FALSE(audio->SetOutputDevice(unknown));
    EXPECT_EQ(1, driver());
    EXPECT_GT(StepCapture(System(), 1).samples.size(), 0u) << "still mixing";

    // Null goes back to the first driver, and the stored identifier becomes sixteen zero bytes,
    // not the first driver's own.
    EXPECT_TRUE(audio->SetOutputDevice(nullptr));
    EXPECT_EQ(0, driver());
    const uint8_t zero[16] = {};
    EXPECT_EQ(0, std::memcmp(zero, manager.GetCurrentDevice(), 16));

    // Kept apart from the device in use: the identifier is stored and read back, and null clears
    // it to zeros.
    audio->SetSecondDeviceIdentifier(first.guid.data);
    EXPECT_EQ(0, std::memcmp(first.guid.data, manager.GetSecondDeviceIdentifier(), 16));
    audio->SetSecondDeviceIdentifier(nullptr);
    EXPECT_EQ(0, std::memcmp(zero, manager.GetSecondDeviceIdentifier(), 16));
}
