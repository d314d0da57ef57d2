#pragma once
// ZorvaEngine.LogType and ZorvaEngine.LogOption: a script message's severity and how it is posted.

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace ZorvaEngine
{
// Lower is more severe; Exception stands outside that order.
enum class LogType : int32_t
{
    Error = 0,
    Assert = 1,
    Warning = 2,
    Log = 3,
    Exception = 4,
};

enum class LogOption : int32_t
{
    None = 0,
    NoStacktrace = 1,
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::LogType)
TARVIK_DECLARE_ENUM(ZorvaEngine::LogOption)
