// The "Input" module: publishes IInput and runs the input updates from module start-up to module clean-up.

#include "Modules/Input/Private/InputModuleInterfaceImpl.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"

namespace
{
InputModuleInterfaceImpl* s_InputInterface = nullptr;

void UpdateInputDynamic()
{
    GetInputModuleState().UpdateInput(kInputUpdateDynamic);
}

void UpdateInputFixed()
{
    GetInputModuleState().UpdateInput(kInputUpdateFixed);
}

void UpdateInputBeforeRender(int)
{
    GetInputModuleState().UpdateInput(kInputUpdateBeforeRender);
}
} // namespace

void RecordInputFrameTime()
{
    GetInputModuleState().SetFrameTime(GetElapsedRealtime());
}

void InitializeInputModule()
{
    // A second start-up without a shut-down between keeps the first interface instead of losing it.
    if (s_InputInterface == nullptr)
        s_InputInterface = ZORVA_NEW(InputModuleInterfaceImpl, kMemInput)(GetInputModuleState());
    SetIInput(s_InputInterface);
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_FixedUpdate_NewInputFixedUpdate] = &UpdateInputFixed;
    loop.systems[kPlayerLoop_PreUpdate_NewInputUpdate] = &UpdateInputDynamic;
    loop.hooks[kFrameHookInputBeforeRender] = &UpdateInputBeforeRender;
    CallbackArray<>& timeReset = GetModuleCallbackRecord().didResetTime;
    if (!timeReset.IsRegistered(&RecordInputFrameTime))
        timeReset.Register(&RecordInputFrameTime);
    // The script side's four calls arrive with scripting and leave with it.
    RegisterInputScriptCalls();
}

void CleanupInputModule()
{
    PlayerLoopCallbacks& loop = GetPlayerLoopCallbacks();
    loop.systems[kPlayerLoop_FixedUpdate_NewInputFixedUpdate] = nullptr;
    loop.systems[kPlayerLoop_PreUpdate_NewInputUpdate] = nullptr;
    loop.hooks[kFrameHookInputBeforeRender] = nullptr;
    SetIInput(nullptr);
    ZORVA_DELETE(s_InputInterface, kMemInput);
    s_InputInterface = nullptr;
}
