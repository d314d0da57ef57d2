#pragma once
// Console callbacks of the command-line tools: one that drops the engine's bring-up chatter and one that
// writes every line to standard error. Header-only, like EngineBringUp.h.

#include "Runtime/Utilities/LogAssert.h"

#include <cstdarg>
#include <cstdio>

inline bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

inline bool ConsoleToStandardError(LogType, const char* format, va_list args)
{
    std::vfprintf(stderr, format, args);
    std::fputc('\n', stderr);
    return false;
}
