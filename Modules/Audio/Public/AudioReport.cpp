/*
 * Passes FMOD_OK through as true; any other result is logged with the caller's file and line and
 * gives false.
 */
#include "Modules/Audio/Public/AudioReport.h"

#include "Runtime/Utilities/LogAssert.h"

bool ReportFMODResult(FMOD_RESULT result, const char* file, int line, const char* callText)
{
    if (result == FMOD_OK)
        return true;
    DebugStringToFilePrintf(__FILE__, __LINE__, kLogModeError, "%s(%d) : Error executing %s (%s)", file, line,
                            callText, FMOD_ErrorString(result));
    return false;
}
