/*
 * Holds the pause state and the focus flag in two file-level variables and passes accepted changes
 * on to audio, timing, the cursor lock, scripts and game objects. A pause request must first get
 * past the head-mounted device, then the comparison with the stored state; only then are
 * subsystems told, the state stored and the callbacks run. Focus takes a path of its own and
 * leaves the pause state alone.
 */
#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IAudio.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "artifacts/iOS/codegenerator/CoreManagedCallbackInvokers.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

extern MessageIdentifier kOnApplicationFocus;

namespace
{
int32_t s_PauseState = kPlayerRunning;
bool s_Focused = true;
} // namespace

void SetPlayerPause(int32_t state, bool notify)
{
    // The device is asked before anything changes, so a refusal leaves the state and the
    // subsystems as they were.
    IVRDevice* vr = GetIVRDevice();
    if (vr != nullptr && !vr->ShouldApplyPauseState(s_PauseState, state))
        return;
    // With 2 stored, a request for 1 stops here, while 1 to 2 and 2 to 0 go on. Without build
    // settings not even the state is stored.
    if (state == s_PauseState || (state == kPlayerPartlyPaused && s_PauseState == kPlayerPaused) ||
        GetBuildSettingsPtr() == nullptr)
        return;

    // Partial and full pause both give true, so moving from 1 to 2 sends audio and directors the
    // same value again.
    const bool audioPaused = state != kPlayerRunning;
    if (IAudio* audio = GetIAudio())
        audio->SetSystemPause(audioPaused);
    GetDirectorManager().SetPlayerPaused(audioPaused);
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnPauseOrFocusChange();

    ScreenManager* screen = GetScreenManagerPtr();
    if (screen != nullptr)
    {
        if (state == kPlayerPaused)
            screen->SetCursorLockMode(0);
        screen->SetCursorLockSuppressed(state == kPlayerRunning, ScreenManager::kSuppressedWhilePaused);
    }
    if (state == kPlayerRunning)
    {
        ShellInputResumeHook(0);
        if (screen != nullptr)
            screen->SetCursorLockSuppressed(true, ScreenManager::kSuppressedWhilePaused);
    }

    // Stored before the callbacks run, so one that calls GetPlayerPause reads the new state.
    s_PauseState = state;
    if (state == kPlayerPartlyPaused)
        return;
    // Callbacks unregistered while they are being called are dropped when the invocation ends.
    if (notify)
        GetModuleCallbackRecord().playerPaused.Invoke(state == kPlayerPaused);
    if (vr != nullptr)
        vr->OnPlayerPauseChanged(state == kPlayerPaused);
}

int32_t GetPlayerPause()
{
    return s_PauseState;
}

void SetPlayerPauseState(int32_t state)
{
    // Later SetPlayerPause calls compare against this value, so repeating the same state there
    // does nothing.
    s_PauseState = state;
}

void SetPlayerFocus(bool focused, bool force)
{
    // Runs ahead of the early return, so the cursor lock is updated even when focus has not
    // changed.
    if (ScreenManager* screen = GetScreenManagerPtr())
        screen->SetCursorLockSuppressed(focused, ScreenManager::kSuppressedWhileUnfocused);
    if (GetBuildSettingsPtr() == nullptr || (focused == s_Focused && !force))
        return;
    // Stored before scripts and game objects hear of it, so their handlers read the new value from
    // IsPlayerFocused.
    s_Focused = focused;
    if (!focused)
        ShellResetInputState();
    if (GetScriptingManagerStub() != nullptr)
        Invoke_Application_InvokeFocusChanged(focused);
    MessageData data;
    data.SetData(focused, nullptr);
    SendMessageToEveryGameObject(kOnApplicationFocus, data);
}

bool IsPlayerFocused()
{
    return s_Focused;
}

void PlayerLowMemory()
{
    // Native callbacks come first and run even when there is no scripting manager.
    GetModuleCallbackRecord().lowMemory.Invoke();
    if (GetScriptingManagerStub() == nullptr)
        return;
    // The invocation logs a script exception itself.
    if (ScriptingMethodPtr method = CoreScriptingClasses::Get().application_CallLowMemory)
        ScriptingInvocation(method).Invoke();
}
