#pragma once
// Diagnostics for crash reporting: a crash on purpose, of a chosen kind, and the runtime permission names
// of the cross-platform permission interface (no reader on this platform).

#include "Runtime/Core/Containers/String.h"

#include <cstdint>

typedef void DiagnosticsUtils_ForceCrash_Function(int32_t crashCategory);

namespace DiagnosticsUtils
{
// 0 a null dereference (a trap), 1 a fatal error entry, 2 an abort, 3 a pure virtual call: each ends the
// process. Any other kind raises System.ArgumentException "Invalid crash type: %d".
DiagnosticsUtils_ForceCrash_Function ForceCrash;
} // namespace DiagnosticsUtils

void Register_ZorvaEngine_Diagnostics_Utils_ForceCrash();

namespace Permission
{
const core::string& Camera();
const core::string& Microphone();
const core::string& FineLocation();
const core::string& CoarseLocation();
const core::string& ExternalStorageRead();
const core::string& ExternalStorageWrite();
} // namespace Permission
