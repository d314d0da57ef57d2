#include "Runtime/Misc/DebuggerWait.h"

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Bootstrap/BootConfigData.h"

#include <cstdlib>

namespace
{
const BootConfigParameter<bool> s_WaitForNativeDebugger("wait-for-native-debugger", false);
const BootConfigParameter<bool> s_WaitForManagedDebugger("wait-for-managed-debugger", false);

bool s_NativeWaitDone = false;
bool s_ManagedWaitDone = false;

void PumpNothing() {}
} // namespace

void WaitForNativeDebugger()
{
    if (s_NativeWaitDone || !s_WaitForNativeDebugger.Get())
        return;
    ShellShowDebugAlert("You can attach a native debugger now if you want", &PumpNothing);
    s_NativeWaitDone = true;
}

void WaitForManagedDebugger()
{
    if (s_ManagedWaitDone)
        return;
    if (std::getenv("ZORVA_GIVE_CHANCE_TO_ATTACH_DEBUGGER") == nullptr && !s_WaitForManagedDebugger.Get())
        return;
    ShellShowDebugAlert("You can attach a managed debugger now if you want", &PumpNothing);
    s_ManagedWaitDone = true;
}

void ResetDebuggerWaits()
{
    s_NativeWaitDone = false;
    s_ManagedWaitDone = false;
}
