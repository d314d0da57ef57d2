#pragma once
// The core script methods the engine calls ("ZorvaEngine.Application", "ZorvaEngine.Display" and
// "ZorvaEngine.RectTransform"). The script
// bridge installs them once scripting is up and removes them when it shuts down; while none are installed the
// scripting manager is not up and the player skips these calls.

#include <cstdint>

class Object;

struct CoreScriptingCalls
{
    void (*invokeFocusChanged)(bool focused) = nullptr; // Application.InvokeFocusChanged
    void (*callLowMemory)() = nullptr;                  // Application.CallLowMemory
    // Display.RecreateDisplayList with a script array of the native display handles.
    void (*recreateDisplayList)(const void* const* displays, int32_t count) = nullptr;
    void (*fireDisplaysUpdated)() = nullptr; // Display.FireDisplaysUpdated
    // RectTransform.SendReapplyDrivenProperties with the rect transform's script object.
    void (*sendReapplyDrivenProperties)(Object* rectTransform) = nullptr;
};

// Null while scripting is not up.
const CoreScriptingCalls* GetCoreScriptingCalls();
// Not owned; null uninstalls.
void SetCoreScriptingCalls(const CoreScriptingCalls* calls);
