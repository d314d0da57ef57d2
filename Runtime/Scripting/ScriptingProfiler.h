#pragma once
// The scripting layer's profiler record and the marker that brackets garbage collections. This runtime
// reports no collector events, so nothing begins or ends the marker yet; it carries the recorder that
// scripting start-up attaches.

#include "Runtime/Allocator/MemoryLabels.h"

struct ProfilerMarker;

class ScriptingProfiler
{
public:
    // Creates the record once; a second call does nothing.
    static void Initialize();
    static void Shutdown();
    static ScriptingProfiler* Get();

    // Asks the runtime for collector events (none on this runtime).
    void EnableGCEvents() {}
    static ProfilerMarker& GetGCMarker();

private:
    MemLabelId m_Label = kMemProfiler;
};
