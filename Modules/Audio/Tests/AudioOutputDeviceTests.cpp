// The audio manager following its output devices on the kit's test capture: selection by identifier, the kit's
// driver-list changes re-selecting the device in use or rebuilding the sound system, requests held back while
// the output is recorded, and configuration changes announced to native listeners and to the script method,
// at most twice nested.

#include "Modules/Audio/Tests/AudioManagerFixture.h"
#include "iOS/HostWindow.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "ScriptAPI/Audio/AudioSource.h"
#include "Tests/Support/CoreModuleScriptScope.h"

#include "Tarvik/Registration.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <memory>
#include <vector>

namespace devicetest
{
// Stands for the audio module's script settings class: it records each notice and may raise another from
// inside it, as a script that rebuilds the sound system in its handler does.
class ScriptAudioSettings : public Tarvik::Object
{
    TARVIK_CLASS(ScriptAudioSettings, Tarvik::Object)

public:
    static void InvokeOnAudioConfigurationChanged(bool deviceWasChanged);
};

// These counters are shared by the tests of this namespace. Forget clears the two notice counts
// but not s_ResetsFromScript, which the handler itself counts down to 0.
std::vector<bool> s_Notices;
int s_NativeNotices = 0;
int s_ResetsFromScript = 0;

void ScriptAudioSettings::InvokeOnAudioConfigurationChanged(bool deviceWasChanged)
{
    s_Notices.push_back(deviceWasChanged);
    if (s_ResetsFromScript > 0)
    {
        // Counted down before the reset, because the reset announces at once and comes back into
        // this method. Counting afterwards, the inner call would still see the old number.
        --s_ResetsFromScript;
        GetAudioManager().ResetSoundSystem();
    }
}

void CountNativeNotice()
{
    ++s_NativeNotices;
}

int CurrentDriver(FMOD::System* system)
{
    // No driver has the index -1, so a query that writes nothing can't pass for the first driver.
    int driver = -1;
    system->getDriver(&driver);
    return driver;
}

// Notices to native listeners and to the script class, counted from a clean start.
class DeviceNoticeTest : public AudioManagerTest
{
protected:
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Audio Device Tests Domain", std::initializer_list<const char*>{ZorvaEngine::kAudioModuleImage});
        // The native listener is added last and removed first in TearDown, while the script domain
        // and the manager's fixture still stand.
        GetModuleCallbackRecord().audioConfigurationChanged.Register(&CountNativeNotice);
    }
    void TearDown() override
    {
        GetModuleCallbackRecord().audioConfigurationChanged.Unregister(&CountNativeNotice);
        m_Scripts.reset();
        AudioManagerTest::TearDown();
    }
    void Forget()
    {
        s_Notices.clear();
        s_NativeNotices = 0;
        m_Log.Clear();
    }

    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
    LogCapture m_Log;
};

class AudioOutputDeviceTest : public DeviceNoticeTest
{
protected:
    void SetUp() override
    {
        DeviceNoticeTest::SetUp();
        // The two drivers have to be in place before Load, so the sound system starts on a list
        // that holds both, with the first as the default.
        FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {m_First, m_Second});
        Load();
        m_Manager->Update(); // whatever the set-up raised is announced
        Forget();
    }
    void TearDown() override
    {
        DeviceNoticeTest::TearDown();
        // The driver list belongs to the kit and outlives a test. It is put back last, after the
        // manager's fixture has been torn down.
        FMOD::Host::ResetDrivers();
    }

    const FMOD::Host::Driver m_First = FMOD::Host::MakeDriver("First");
    const FMOD::Host::Driver m_Second = FMOD::Host::MakeDriver("Second");
};
} // namespace devicetest

// Binds the test class under the image, namespace and class name that the audio module's
// announcements are sent to. The method is found by its string, so renaming the C++ function alone
// changes nothing for the caller.
TARVIK_REGISTER(devicetest::ScriptAudioSettings, ZorvaEngine::kAudioModuleImage, "ZorvaEngine", "AudioSettings")
{
    r.Method("InvokeOnAudioConfigurationChanged", &devicetest::ScriptAudioSettings::InvokeOnAudioConfigurationChanged);
}

namespace devicetest
{
TEST_F(AudioOutputDeviceTest, ASelectedDeviceIsAnnouncedOnceAndTheDeviceInUseIsNot)
{
    ASSERT_EQ(0, CurrentDriver(System()));
    EXPECT_TRUE(m_Manager->SetOutputDevice(m_Second.guid.data));
    // The driver changes within the call. Only the announcement waits for the update.
    EXPECT_EQ(1, CurrentDriver(System()));
    EXPECT_TRUE(s_Notices.empty()) << "announced by the next update, not at once";
    m_Manager->Update();
    EXPECT_EQ(std::vector<bool>{true}, s_Notices);
    EXPECT_EQ(1, s_NativeNotices);
    m_Manager->Update();
    EXPECT_EQ(1u, s_Notices.size()) << "once";

    Forget();
    EXPECT_TRUE(m_Manager->SetOutputDevice(m_Second.guid.data)) << "the device in use";
    // Choosing the device in use succeeds without touching the driver, so there is nothing for the
    // next update to announce.
    EXPECT_FALSE(m_Manager->IsConfigurationChangePending()) << "no driver was set";
    m_Manager->Update();
    EXPECT_TRUE(s_Notices.empty());
    EXPECT_EQ(0, s_NativeNotices);

    // The kit reports its driver list changed: the same device is selected again, and that is news.
    FMOD::Host::NotifyDriversChanged();
    m_Manager->Update();
    EXPECT_EQ(1, CurrentDriver(System()));
    EXPECT_EQ(std::vector<bool>{true}, s_Notices);
    EXPECT_EQ(1, s_NativeNotices);

    Forget();
    // Null selects the default device: driver 0, with the current identifier reading as zeros. The
    // driver does change from 1 to 0, yet no notice follows from this.
    EXPECT_TRUE(m_Manager->SetOutputDevice(nullptr));
    EXPECT_EQ(0, CurrentDriver(System()));
    const uint8_t zero[16] = {};
    EXPECT_EQ(0, std::memcmp(zero, m_Manager->GetCurrentDevice(), 16));
    m_Manager->Update();
    EXPECT_TRUE(s_Notices.empty()) << "the default device is announced only when the caller raises it";
}

TEST_F(AudioOutputDeviceTest, ARequestWhileRecordingWaitsForTheRecordingToStop)
{
    // Clears whatever is still pending, so the checks below see only what the recording holds
    // back.
    m_Manager->Update();
    ASSERT_TRUE(m_Manager->StartRecording());
    EXPECT_TRUE(m_Manager->IsRecording());
    EXPECT_FALSE(m_Manager->StartRecording()) << "already recording";
    // The call returns true although the request is only remembered. The driver isn't touched
    // while recording, so no change is pending either.
    EXPECT_TRUE(m_Manager->SetOutputDevice(m_Second.guid.data));
    EXPECT_FALSE(m_Manager->IsConfigurationChangePending());
    m_Manager->Update();
    EXPECT_TRUE(s_Notices.empty());

    EXPECT_TRUE(m_Manager->StopRecording());
    EXPECT_FALSE(m_Manager->IsRecording());
    // Stopping applies the held request by itself, before an update runs. The update that follows
    // just announces it.
    EXPECT_EQ(1, CurrentDriver(System())) << "applied now";
    EXPECT_EQ(0, std::memcmp(m_Second.guid.data, m_Manager->GetCurrentDevice(), 16));
    m_Manager->Update();
    EXPECT_EQ(std::vector<bool>{true}, s_Notices);
    EXPECT_GT(StepCapture(System(), 1).samples.size(), 0u) << "mixing to the capture again";

    Forget();
    EXPECT_FALSE(m_Manager->StopRecording());
    EXPECT_EQ(1, m_Log.Count("Error: AudioRender.Stop() called while system was not recording."));
}

TEST_F(AudioOutputDeviceTest, ADeviceThatCannotBeSelectedAgainRebuildsTheSoundSystem)
{
    // The second driver is selected by identifier, so when the list shrinks to the first one there
    // is nothing left to select again.
    ASSERT_TRUE(m_Manager->SetOutputDevice(m_Second.guid.data));
    m_Manager->Update();
    Forget();
    const int setups = m_Hook.setups;
    FMOD::Host::SetDrivers(FMOD_OUTPUTTYPE_CAPTURE, {m_First}); // the device in use is gone
    m_Manager->Update();
    EXPECT_EQ(1, m_Log.Count("Default audio device was changed, but the audio system failed to initialize it. "
                             "Attempting to reset sound system."));
    EXPECT_EQ(setups + 1, m_Hook.setups) << "rebuilt by the update that heard the change";
    EXPECT_FALSE(m_Manager->IsResetNeeded());
    // The single false shows that the failed selection adds no device notice of its own to the one
    // from the rebuild.
    EXPECT_EQ(std::vector<bool>{false}, s_Notices) << "the rebuild announces itself at once, not as a device change";
    EXPECT_EQ(0, CurrentDriver(System())) << "on the default device";
    const uint8_t zero[16] = {};
    // The rebuild also drops the selected identifier, so the manager doesn't go on asking for a
    // device that is gone.
    EXPECT_EQ(0, std::memcmp(zero, m_Manager->GetCurrentDevice(), 16));
    EXPECT_GT(StepCapture(System(), 1).samples.size(), 0u) << "mixing to the capture again";
}

TEST_F(AudioOutputDeviceTest, AnnouncementsNestedThreeDeepCallTheScriptTwice)
{
    // The outer reset announces, and the script resets with 1 left. That announces again, and the
    // script resets with 0 left. The third announcement is cut off and logged, which makes three
    // set-ups but only two notices.
    s_ResetsFromScript = 2;
    const int setups = m_Hook.setups;
    m_Manager->ResetSoundSystem();
    EXPECT_EQ(setups + 3, m_Hook.setups) << "the reset, then one from each script call";
    EXPECT_EQ((std::vector<bool>{false, false}), s_Notices);
    EXPECT_EQ(2, s_NativeNotices);
    EXPECT_EQ(1, m_Log.Count("It appears that OnAudioConfigurationChanged is being called recursively and therefore "
                             "the calls have been aborted after two recursions. Use the deviceWasChanged argument "
                             "to only call AudioSettings.SetConfiguration in response to device changes."));
    Forget();
    m_Manager->Update();
    EXPECT_TRUE(s_Notices.empty()) << "nothing left to announce";
    // The nesting depth is back at the start once the outer call has returned: another reset
    // reaches the script again and logs no complaint.
    m_Manager->ResetSoundSystem();
    EXPECT_EQ(1u, s_Notices.size()) << "a plain reset announces once, at once";
    EXPECT_EQ(0, m_Log.Count("It appears that"));
}

// With the host window open the automatic output is SDL's: a playback device SDL reports while the sound
// system runs reaches the kit by the next update, whose driver list is SDL's devices after its default one.
TEST_F(DeviceNoticeTest, AnSDLDeviceEventReachesTheKitsDriversByTheNextUpdate)
{
    // Both variables must be set before the window is opened, as SDL reads them when it starts.
    // They let it run without a display or sound hardware.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_TRUE(ios::HostWindow::Open("Zorva audio devices"));
    // Set before Load, since the output is chosen when the sound system starts.
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_AUTODETECT);
    Load();
    int output = -1;
    System()->getOutput(&output);
    EXPECT_EQ(FMOD_OUTPUTTYPE_SDL, output);
    const auto driverNames = [&]
    {
        std::vector<std::string> names;
        int count = 0;
        System()->getNumDrivers(&count);
        for (int i = 0; i < count; ++i)
        {
            char name[64] = {};
            FMOD_GUID guid;
            System()->getDriverInfo(i, name, sizeof(name), &guid);
            names.push_back(name);
        }
        return names;
    };
    const auto sdlNames = []
    {
        // The expected list is read from SDL each time, so the test holds whatever playback
        // devices the machine has. The argument 0 asks for playback and not capture devices.
        std::vector<std::string> names{"Default device"};
        for (int i = 0; i < SDL_GetNumAudioDevices(0); ++i)
            names.push_back(SDL_GetAudioDeviceName(i, 0));
        return names;
    };
    m_Manager->Update();
    // Takes in the events that opening the window may have queued, with an update on either side,
    // so the cases start with nothing outstanding.
    ios::HostWindow::PollEvents();
    m_Manager->Update();
    Forget();

    const struct
    {
        const char* name;
        int capture;
        std::vector<bool> notices;
    } cases[] = {{"a capture device is not an output", 1, {}}, {"a playback device", 0, {true}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Forget();
        SDL_Event event = {};
        event.adevice.type = SDL_AUDIODEVICEADDED;
        // For an added device SDL passes an index here, and this one lies just past the known
        // devices. Pushing the event adds no real device, so SDL's own list stays as it was.
        event.adevice.which = Uint32(SDL_GetNumAudioDevices(c.capture));
        event.adevice.iscapture = Uint8(c.capture);
        ASSERT_EQ(1, SDL_PushEvent(&event));
        // The event passes through two stages: polling hands it on, and the update then acts on
        // it. Without the poll the update would have nothing to hear.
        ios::HostWindow::PollEvents();
        m_Manager->Update();
        EXPECT_EQ(c.notices, s_Notices);
        EXPECT_EQ(sdlNames(), driverNames());
        int driver = -1;
        System()->getDriver(&driver);
        EXPECT_EQ(0, driver) << "still on the default device";
    }

    // The manager goes before the window, because its sound system is using SDL's output. The
    // pointer is cleared so that the fixture isn't left with a destroyed object.
    DestroyObjectHighLevel(m_Manager);
    m_Manager = nullptr;
    ios::HostWindow::Close();
    // The automatic output is a setting of the whole kit, so it is returned to the capture for the
    // tests that run after this one.
    FMOD::Host::SetAutomaticOutput(FMOD_OUTPUTTYPE_CAPTURE);
}
} // namespace devicetest
