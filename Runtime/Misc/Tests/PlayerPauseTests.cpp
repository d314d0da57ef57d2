// Pause, focus and low memory reach the neighbours in order and only under their conditions: the neighbours
// are test doubles that write to one journal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/TouchInput.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerPause.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/TestScreenManager.h"

extern MessageIdentifier kOnApplicationFocus;

namespace
{
std::vector<std::string> s_Journal;
void Note(const std::string& event)
{
    s_Journal.push_back(event);
}
const char* YesNo(bool value)
{
    return value ? "1" : "0";
}
} // namespace

class FocusWitness : public Component
{
    ZORVA_DECLARE_OBJECT(FocusWitness, Component)
public:
    FocusWitness(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // The message names its parameter for scripts only, so the receiver reads the value itself.
    static void InitializeClass()
    {
        MessageHandler::Get().SetClassMessageCallback(TypeOf<FocusWitness>(), kOnApplicationFocus, &OnFocus, nullptr);
    }

private:
    static void OnFocus(Object*, int, MessageData& data)
    {
        Note(std::string("message:") + YesNo(data.GetData<bool>()));
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(FocusWitness, 915101, kTypeNoFlags, &FocusWitness::InitializeClass, nullptr,
                                      nullptr)
ZORVA_REGISTER_TEST_CLASS(FocusWitness)

namespace
{
struct AudioDouble : IAudio
{
    void SetListenerPause(bool) override {}
    void SetSystemPause(bool paused) override { Note(std::string("audio:") + YesNo(paused)); }
    void FixedUpdate() override {}
    void Update() override {}
    uint64_t GetDSPClock() override { return 0; }
    uint32_t GetOutputSampleRate() override { return 0; }
    uint32_t GetDSPBufferSize() override { return 0; }
    void StopVideoTextures() override {}
    void UpdateVideoTextures() override {}
    void PauseVideoTextures() override {}
    void SuspendVideoTextures() override {}
    void ResumeVideoTextures() override {}
    AudioClip* CreateAudioClip(IWWWStream*, const char*, bool, bool, int) override { return nullptr; }
    bool IsSupportedAudioFile(const char*) override { return false; }
    FMOD::DSP* GetOrCreateCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    AudioCustomFilter* CreateCustomFilter(MonoBehaviour*) override { return nullptr; }
    void DestroyCustomFilter(AudioCustomFilter*) override {}
    FMOD::DSP* GetCustomFilterDSP(AudioCustomFilter*) override { return nullptr; }
    void SetDSPBypass(FMOD::DSP*, bool) override {}
    void ReapplySettings(int) override {}
    bool SetOutputDevice(const uint8_t*) override { return false; }
    void SetSecondDeviceIdentifier(const uint8_t*) override {}
    int GetOutputDriverCount() override { return 0; }
    bool IsAudioDisabled() override { return true; }
};
// A playable of a playing graph: the director hands the pause on to every such playable.
struct PauseWitnessPlayable : Playable
{
    PauseWitnessPlayable() : Playable(kPlayableDataScript) {}
    void OnPlayerPause(bool paused) override { Note(std::string("playables:") + YesNo(paused)); }
};
struct VRDouble : IVRDevice
{
    bool accept = true;
    bool ShouldApplyPauseState(int32_t current, int32_t next) override
    {
        Note("vr-offer:" + std::to_string(current) + ">" + std::to_string(next));
        return accept;
    }
    void OnPlayerPauseChanged(bool paused) override { Note(std::string("vr-paused:") + YesNo(paused)); }
};

void PauseCallback(bool paused)
{
    Note(std::string("callback:") + YesNo(paused));
}
// Unregisters itself while being called.
void OneShotPauseCallback(bool)
{
    Note("one-shot");
    GetModuleCallbackRecord().playerPaused.Unregister(&OneShotPauseCallback);
}
void LowMemoryCallback()
{
    Note("low-memory");
}

class PlayerPauseTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Build = CreateObjectFromCode<BuildSettings>(kDefaultAwakeFromLoad);
        SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
        SetPlayerPauseState(kPlayerRunning);
        SetPlayerFocus(true, true);
        m_Witness = &NewGameObject("Witness");
        AddComponent<FocusWitness>(*m_Witness);
        SetIAudio(&m_Audio);
        m_Graph = GetDirectorManager().CreateGraph("PauseWitness");
        m_Graph->CreatePlayable<PauseWitnessPlayable>();
        m_Graph->Play();
        GetDirectorManager().ProcessCommands();
        SetScreenManager(&m_Screen);
        GetModuleCallbackRecord().playerPaused.Register(&PauseCallback);
        TouchInputSteps input;
        input.resetInputState = [] { Note("reset-input"); };
        SetTouchInputSteps(input);
        s_Journal.clear();
    }
    void TearDown() override
    {
        GetModuleCallbackRecord().playerPaused.Unregister(&PauseCallback);
        SetTouchInputSteps(TouchInputSteps());
        SetIVRDevice(nullptr);
        SetIAudio(nullptr);
        GetDirectorManager().DestroyGraph(m_Graph->GetHandle());
        GetDirectorManager().ProcessCommands();
        SetScreenManager(nullptr);
        SetPlayerPauseState(kPlayerRunning);
        SetPlayerFocus(true, true);
        DestroyGameObject(*m_Witness);
        SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
        DeleteObjectAndUnregister(m_Build);
        EngineTest::TearDown();
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(s_Journal);
        return taken;
    }

    BuildSettings* m_Build = nullptr;
    GameObject* m_Witness = nullptr;
    AudioDouble m_Audio;
    PlayableGraph* m_Graph = nullptr;
    VRDouble m_VR;
    TestScreenManager m_Screen;
};

typedef std::vector<std::string> Journal;

TEST_F(PlayerPauseTest, PauseAndResumeReachAudioPlayablesScreenAndCallbacksInOrder)
{
    m_Screen.SetCursorLockMode(2);
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ((Journal{"audio:1", "playables:1", "callback:1"}), Take());
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());
    EXPECT_EQ(0, m_Screen.GetCursorLockMode());
    EXPECT_EQ(uint32_t(ScreenManager::kSuppressedWhilePaused), m_Screen.GetCursorLockSuppressionMask());

    SetPlayerPause(kPlayerPaused, true);       // pausing twice notifies once
    SetPlayerPause(kPlayerPartlyPaused, true); // never replaces a full pause
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(kPlayerPaused, GetPlayerPause());

    SetPlayerPause(kPlayerRunning, false); // without notify the callbacks hear nothing
    EXPECT_EQ((Journal{"audio:0", "playables:0"}), Take());
    EXPECT_EQ(0u, m_Screen.GetCursorLockSuppressionMask());

    // Partly paused pauses audio and playables, keeps the cursor lock and tells no callback.
    m_Screen.SetCursorLockMode(1);
    SetPlayerPause(kPlayerPartlyPaused, true);
    EXPECT_EQ((Journal{"audio:1", "playables:1"}), Take());
    EXPECT_EQ(kPlayerPartlyPaused, GetPlayerPause());
    EXPECT_EQ(1, m_Screen.GetCursorLockMode());
    EXPECT_EQ(uint32_t(ScreenManager::kSuppressedWhilePaused), m_Screen.GetCursorLockSuppressionMask());
}

TEST_F(PlayerPauseTest, VRDeviceIsOfferedTheChangeFirstAndToldLast)
{
    SetIVRDevice(&m_VR);
    m_VR.accept = false;
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ((Journal{"vr-offer:0>2"}), Take());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());

    m_VR.accept = true;
    SetPlayerPause(kPlayerPaused, true);
    EXPECT_EQ((Journal{"vr-offer:0>2", "audio:1", "playables:1", "callback:1", "vr-paused:1"}), Take());
    // The device hears of a full pause or resume even without notify.
    SetPlayerPause(kPlayerRunning, false);
    EXPECT_EQ((Journal{"vr-offer:2>0", "audio:0", "playables:0", "vr-paused:0"}), Take());
}

TEST_F(PlayerPauseTest, CallbackUnregisteredWhileCalledIsDroppedAfterThePass)
{
    GetModuleCallbackRecord().playerPaused.Register(&OneShotPauseCallback);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerPause(kPlayerRunning, true);
    EXPECT_EQ((Journal{"audio:1", "playables:1", "callback:1", "one-shot", "audio:0", "playables:0", "callback:0"}),
              Take());
    EXPECT_FALSE(GetModuleCallbackRecord().playerPaused.IsRegistered(&OneShotPauseCallback));
}

TEST_F(PlayerPauseTest, WithoutBuildSettingsPauseDoesNothingAndFocusOnlyMovesTheSuspensionBit)
{
    SetManagerInSlot(ManagerContext::kBuildSettings, nullptr);
    SetPlayerPause(kPlayerPaused, true);
    SetPlayerFocus(false, false);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(kPlayerRunning, GetPlayerPause());
    EXPECT_TRUE(IsPlayerFocused());
    EXPECT_EQ(uint32_t(ScreenManager::kSuppressedWhileUnfocused), m_Screen.GetCursorLockSuppressionMask());
    SetManagerInSlot(ManagerContext::kBuildSettings, m_Build);
}

// What scripts are told of focus and low memory is the scripting bridge's tests' business.
TEST_F(PlayerPauseTest, FocusLossResetsInputThenTellsEveryGameObject)
{
    SetPlayerFocus(false, false);
    EXPECT_EQ((Journal{"reset-input", "message:0"}), Take());
    EXPECT_FALSE(IsPlayerFocused());
    EXPECT_EQ(uint32_t(ScreenManager::kSuppressedWhileUnfocused), m_Screen.GetCursorLockSuppressionMask());

    SetPlayerFocus(false, false); // unchanged: handled once
    EXPECT_TRUE(Take().empty());
    SetPlayerFocus(false, true); // forced: handled again
    EXPECT_EQ((Journal{"reset-input", "message:0"}), Take());

    SetPlayerFocus(true, false); // regaining focus keeps the input
    EXPECT_EQ((Journal{"message:1"}), Take());
    EXPECT_EQ(0u, m_Screen.GetCursorLockSuppressionMask());
}

TEST_F(PlayerPauseTest, LowMemoryRunsNativeCallbacksWithoutScripting)
{
    GetModuleCallbackRecord().lowMemory.Register(&LowMemoryCallback);
    PlayerLowMemory();
    EXPECT_EQ((Journal{"low-memory"}), Take());
    GetModuleCallbackRecord().lowMemory.Unregister(&LowMemoryCallback);
}
} // namespace
