#include "Runtime/Misc/PlayerPause.h"

#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/GameObjectUtility.h"

extern MessageIdentifier kOnApplicationFocus;

namespace
{
int32_t s_PauseState = kPlayerRunning;
bool s_Focused = true;
} // namespace

void SetPlayerPause(int32_t state, bool notify)
{
    // Audio, playables, the screen manager's cursor lock and the VR device join here as they are built.
    if (state == s_PauseState || (state == kPlayerPartlyPaused && s_PauseState == kPlayerPaused) ||
        GetBuildSettingsPtr() == nullptr)
        return;
    if (TimeManager* time = GetTimeManagerPtr())
        time->OnPauseOrFocusChange();
    s_PauseState = state;
    if (notify && state != kPlayerPartlyPaused)
        GetModuleCallbackRecord().playerPaused.Invoke(state == kPlayerPaused);
}

int32_t GetPlayerPause()
{
    return s_PauseState;
}

void SetPlayerPauseState(int32_t state)
{
    s_PauseState = state;
}

void SetPlayerFocus(bool focused, bool force)
{
    if (GetBuildSettingsPtr() == nullptr || (focused == s_Focused && !force))
        return;
    s_Focused = focused;
    // Input reset on focus loss and the scripts' focus-changed call join with input and the script bridge.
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
    // The scripts' low-memory call joins with the script bridge.
    GetModuleCallbackRecord().lowMemory.Invoke();
}
