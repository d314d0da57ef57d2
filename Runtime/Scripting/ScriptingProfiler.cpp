/*
 * Keeps one heap-allocated profiler record behind a file-level pointer, from Initialize to
 * Shutdown. The garbage collection marker is a static object beside it, so it can be had without
 * the record.
 */
#include "Runtime/Scripting/ScriptingProfiler.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Profiler/ProfilerMarker.h"

namespace
{
ScriptingProfiler* s_Profiler = nullptr;
constexpr uint16_t kGCCategory = 17;
constexpr uint16_t kGCMarkerFlags = 8;
ProfilerMarker s_GCMarker(kGCCategory, "GC.Collect", kGCMarkerFlags);
} // namespace

void ScriptingProfiler::Initialize()
{
    if (s_Profiler == nullptr)
        s_Profiler = ZORVA_NEW_ALIGNED(ScriptingProfiler, kMemProfiler, 4)();
}

void ScriptingProfiler::Shutdown()
{
    DeleteObjectWithLabel(s_Profiler, kMemProfiler);
    // Null again, so that a later Initialize makes a new record.
    s_Profiler = nullptr;
}

ScriptingProfiler* ScriptingProfiler::Get()
{
    return s_Profiler;
}

ProfilerMarker& ScriptingProfiler::GetGCMarker()
{
    return s_GCMarker;
}
