/*
 * Ends the process in one of four chosen ways, or answers an unknown kind with an exception, and
 * separately hands out permission names. A crash request goes from the internal call through
 * RunInternalCall to a switch whose four valid branches do not return. The permission accessors
 * index one shared table that is built on the first request.
 */
#include "Runtime/Export/Diagnostics/DiagnosticsUtils.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Utilities/LogAssert.h"

#include <cstdlib>

namespace
{
// Base construction dispatches to the base's own Crash, which has no body, even though the object
// being made is a PureVirtualDerived.
struct PureVirtualBase
{
    PureVirtualBase() { CallFromConstructor(); }
    virtual ~PureVirtualBase() = default;
    // Called while only the base part exists, so the call reaches the pure function.
    void CallFromConstructor() { Crash(); }
    virtual void Crash() = 0;
};

struct PureVirtualDerived final : PureVirtualBase
{
    // Gives the type a body for Crash so that it can be instantiated; the crash comes before this
    // override can be selected.
    void Crash() override {}
};

void CrashThroughPureVirtualCall()
{
    PureVirtualDerived derived;
}

void ForceCrashOrRefuse(int32_t crashCategory, ScriptingExceptionPtr& exception);
} // namespace

void DiagnosticsUtils::ForceCrash(int32_t crashCategory)
{
    RunInternalCall([&](ScriptingExceptionPtr& exception) { ForceCrashOrRefuse(crashCategory, exception); });
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_Diagnostics_Utils_ForceCrash, DiagnosticsUtils_ForceCrash_Function,
                                  "ZorvaEngine.Diagnostics.Utils::ForceCrash", DiagnosticsUtils::ForceCrash)

namespace
{
void ForceCrashOrRefuse(int32_t crashCategory, ScriptingExceptionPtr& exception)
{
    switch (crashCategory)
    {
    case 0:
        PrintConsole("Forcing a crash -- Intentionally Dereferencing NULL pointer\n");
        // Does not return, so control cannot run on into the fatal-error case.
        __builtin_trap();
    case 1:
        DebugStringToFile("Intentionally caused fatal error", "Runtime/Export/Diagnostics/DiagnosticsUtils.bindings", 0,
                          kLogModeFatal | kLogModeError | kLogModeReportBug);
        // A fatal entry ends the run.
        std::abort();
    case 2:
        std::abort();
    case 3:
        CrashThroughPureVirtualCall();
        std::abort(); // not reached: the runtime ends the process in the pure call
    default:
        // A value such as 4 or -1 lands here: the exception is stored and the process goes on.
        exception = CreateArgumentException("Invalid crash type: %d", crashCategory);
    }
}
} // namespace

namespace Permission
{
namespace
{
// Callers must pass 0 to 5, and the accessors below rely on this order, so 2 is fine location. The
// returned reference stays valid because the array is static.
const core::string& Name(int index)
{
    // Made on first use: engine strings need the memory manager, which static initialisers may precede.
    static const core::string names[] = {
        core::string("android.permission.CAMERA"),
        core::string("android.permission.RECORD_AUDIO"),
        core::string("android.permission.ACCESS_FINE_LOCATION"),
        core::string("android.permission.ACCESS_COARSE_LOCATION"),
        core::string("android.permission.READ_EXTERNAL_STORAGE"),
        core::string("android.permission.WRITE_EXTERNAL_STORAGE"),
    };
    return names[index];
}
} // namespace

const core::string& Camera()
{
    return Name(0);
}
const core::string& Microphone()
{
    return Name(1);
}
const core::string& FineLocation()
{
    return Name(2);
}
const core::string& CoarseLocation()
{
    return Name(3);
}
const core::string& ExternalStorageRead()
{
    return Name(4);
}
const core::string& ExternalStorageWrite()
{
    return Name(5);
}
} // namespace Permission
