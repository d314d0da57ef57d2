/*
 * Native entry points behind the script GUI calls: nearly all of them read or write the GUIState
 * that GetGUIState returns, so they keep no data of their own and an answer depends on which
 * display is current at the time of the call. Mouse ownership is a single hot control ID shared by
 * the grab, release and query calls, where 0 means that no control holds the mouse.
 */
#include "Modules/IMGUI/GUIUtility.h"

#include "Modules/IMGUI/GUIContent.h"
#include "Modules/IMGUI/GUIManager.h"
#include "Modules/IMGUI/GUIState.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Utilities/LogAssert.h"

namespace GUIUtility
{
int32_t Internal_GetHotControl()
{
    return GetGUIState().GetHotControl();
}

void Internal_SetHotControl(int32_t controlID)
{
    GetGUIState().SetHotControl(controlID);
}

void GrabMouseControl(int32_t controlID)
{
    GetGUIState().SetHotControl(controlID);
}

void ReleaseMouseControl()
{
    GetGUIState().SetHotControl(0);
}

bool HasMouseControl(int32_t controlID)
{
    // With controlID 0 this is true while no control holds the mouse, so 0 cannot serve as a real
    // control's ID.
    return GetGUIState().GetHotControl() == controlID;
}

int32_t Internal_GetKeyboardControl()
{
    return GetGUIState().GetKeyboardControl();
}

void Internal_SetKeyboardControl(int32_t controlID)
{
    GetGUIState().SetKeyboardControl(controlID);
}

int32_t GetControlID(int32_t hint, int32_t focusType)
{
    return GetGUIState().GetControlID(hint, focusType);
}

float GetPixelsPerPoint()
{
    return GetGUIState().m_PixelsPerPoint;
}

int32_t GetGUIDepth()
{
    return GetGUIState().m_OnGUIDepth;
}

void SetMouseUsed(bool used)
{
    GetGUIState().m_IsMouseUsed = used ? 1 : 0;
}

void SetChanged(bool changed)
{
    GetGUIState().SetChanged(changed ? 1 : 0);
}

bool GetChanged()
{
    return GetGUIState().m_Changed != 0;
}

void Internal_SetNativeEvent(GUIEvent* event)
{
    GetGUIState().SetEvent(event);
}

int32_t GetEventType()
{
    return GetGUIState().GetEventType();
}

int32_t GetTypeForControl(int32_t controlID)
{
    return GetGUIState().GetTypeForControl(controlID);
}

void SetMouseTooltip(const uint16_t* text, int32_t length)
{
    GetGUIState().SetMouseTooltip(text, length);
}

float Internal_GetCursorFlashOffset()
{
    GUIManager* manager = GetGUIManagerPtr();
    // The manager can be absent, and the flash offset is then 0.
    if (manager == nullptr)
        return 0.0f;
    const int32_t top = GetCurrentDisplayStackTop();
    return manager->GetLastInputTime(top < 0 ? 0 : GetGUIState().GetDisplayIndex());
}

float GetCursorFlashSpeed()
{
    return 2.0f;
}

ScriptingObjectPtr Internal_GetDefaultSkin(int32_t)
{
    Object* skin = GetDefaultSkin();
    if (skin == nullptr)
    {
        DebugStringToFile("Failed to find default skin in editor resources!", "./Modules/IMGUI/GUIUtility", 76,
                          kLogModeError | kLogModeFatal);
        return nullptr;
    }
    // A MonoBehaviour is represented by its own script instance; any other object goes through the
    // general wrapper.
    if (IsObjectMonoBehaviour(skin))
        return static_cast<MonoBehaviour*>(skin)->GetInstance();
    return GetOrCreateScriptingWrapper(skin);
}

void Internal_ExitGUI() {}
} // namespace GUIUtility
