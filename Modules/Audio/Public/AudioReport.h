#pragma once
// How the audio code reports a failed kit call that it survives: an error naming the source location and
// the call, with the kit's text for the result. True when the call succeeded.

#include "FMOD/FMODKit.h"

bool ReportFMODResult(FMOD_RESULT result, const char* file, int line, const char* callText);

#define ZORVA_FMOD_REPORT(result, callText) ReportFMODResult((result), __FILE__, __LINE__, (callText))
