#pragma once
// ZorvaEngine.CrashReportHandler.CrashReportHandler: how many recent log messages the crash reporter keeps
// for its reports (0 to 50; the game sets 30 at boot).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace ZorvaEngine
{
constexpr const char* kCrashReportingModuleImage = "ZorvaEngine.CrashReportingModule.dll";

namespace CrashReportHandler
{
class CrashReportHandler final : public Tarvik::Object
{
    TARVIK_CLASS(CrashReportHandler, Tarvik::Object)

public:
    // Above 50: System.ArgumentException from the engine, and the size stays.
    static void set_logBufferSize(uint32_t value);
};
} // namespace CrashReportHandler
} // namespace ZorvaEngine
