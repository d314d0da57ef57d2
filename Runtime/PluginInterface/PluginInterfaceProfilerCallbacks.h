#pragma once
// The profiler-callbacks interface plug-ins find in the registry (two versions: the second adds two
// functions that do nothing). Plug-ins hear categories, marker creation, marker samples, frames and threads
// through the profiler manager. Every function answers 0 on success and -1 on failure; all fail while the
// profiler manager (for threads: the thread registry) does not exist. Any thread may call them.

#include <cstdint>

struct ProfilerMarker;

// What a category callback receives.
struct PluginProfilerCategoryDesc
{
    uint16_t id;
    uint16_t reserved;
    uint32_t color;
    const char* name;
};

typedef void (*PluginProfilerCategoryCallback)(const PluginProfilerCategoryDesc* category, void* userData);
typedef void (*PluginProfilerMarkerCreatedCallback)(const ProfilerMarker* marker, void* userData);
typedef void (*PluginProfilerMarkerEventCallback)(const ProfilerMarker* marker, int event, const void* data,
                                                  int dataCount, void* userData);
typedef void (*PluginProfilerFrameCallback)(void* userData);
typedef void (*PluginProfilerThreadCallback)(const void* thread, void* userData);

struct PluginProfilerCallbacks
{
    int32_t (*AddCategoryCallback)(PluginProfilerCategoryCallback callback, void* userData);
    int32_t (*RemoveCategoryCallback)(PluginProfilerCategoryCallback callback, void* userData);
    int32_t (*AddMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    int32_t (*RemoveMarkerCreatedCallback)(PluginProfilerMarkerCreatedCallback callback, void* userData);
    int32_t (*AddMarkerEventCallback)(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback,
                                      void* userData);
    // A null marker removes the callback from every marker; user data 0 matches any.
    int32_t (*RemoveMarkerEventCallback)(const ProfilerMarker* marker, PluginProfilerMarkerEventCallback callback,
                                         void* userData);
    int32_t (*AddFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*RemoveFrameCallback)(PluginProfilerFrameCallback callback, void* userData);
    int32_t (*AddThreadCallback)(PluginProfilerThreadCallback callback, void* userData);
    int32_t (*RemoveThreadCallback)(PluginProfilerThreadCallback callback, void* userData);
};

struct PluginProfilerCallbacksV2
{
    PluginProfilerCallbacks first;
    int32_t (*Reserved11)();
    int32_t (*Reserved12)();
};
