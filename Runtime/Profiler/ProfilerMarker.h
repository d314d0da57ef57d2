#pragma once
// Named sample markers, declared as statics by the code they measure. Begin and End cost one test while
// nobody listens; observers link callback nodes into a marker's chain through the profiler manager.

#include <atomic>
#include <cstdint>

struct ProfilerMarker;

enum ProfilerMarkerEvent
{
    kProfilerMarkerBegin = 0,
    kProfilerMarkerEnd = 1,
};

struct ProfilerMarkerCallbackNode
{
    typedef void (*Callback)(const ProfilerMarker* marker, int event, const void* data, int dataCount, void* userData);
    Callback callback;
    void* userData;
    std::atomic<ProfilerMarkerCallbackNode*> next;
};

struct ProfilerMarkerMetadata
{
    ProfilerMarkerMetadata* next;
};

struct ProfilerMarker
{
    // Links the marker into the list of declared markers; registers it at once when the manager exists.
    ProfilerMarker(uint16_t category, const char* name, uint16_t flags = 0);
    // For markers the manager creates itself: not linked into the declared list.
    ProfilerMarker() = default;
    ProfilerMarker(const ProfilerMarker&) = delete;
    ProfilerMarker& operator=(const ProfilerMarker&) = delete;

    static void Init(ProfilerMarker& marker, uint16_t category, const char* name, uint16_t flags);

    void Begin() const
    {
        if (callbacks.load(std::memory_order_acquire))
            Emit(kProfilerMarkerBegin);
    }
    void End() const
    {
        if (callbacks.load(std::memory_order_acquire))
            Emit(kProfilerMarkerEnd);
    }
    void Emit(int event) const;

    std::atomic<ProfilerMarkerCallbackNode*> callbacks{nullptr};
    int32_t identifier = -1;
    uint16_t flags = 0;
    uint16_t category = 0;
    const char* name = "";
    ProfilerMarkerMetadata* metadata = nullptr;
    ProfilerMarker* next = nullptr;
};

// The declared markers, newest first.
ProfilerMarker* GetDeclaredProfilerMarkers();

// Begins on construction, ends on destruction.
class ProfilerMarkerScope
{
public:
    explicit ProfilerMarkerScope(const ProfilerMarker& marker) : m_Marker(marker) { m_Marker.Begin(); }
    ~ProfilerMarkerScope() { m_Marker.End(); }
    ProfilerMarkerScope(const ProfilerMarkerScope&) = delete;
    ProfilerMarkerScope& operator=(const ProfilerMarkerScope&) = delete;

private:
    const ProfilerMarker& m_Marker;
};

enum ProfilerCategory : uint16_t
{
    kProfilerCategoryRender = 0,
    kProfilerCategoryScripts = 1,
    kProfilerCategoryLoading = 15,
    kProfilerCategoryOther = 16,
    kProfilerCategoryPlayerLoop = 20,
    kProfilerCategoryInternal = 24,
    kProfilerCategoryCount = 31,
};

const char* GetProfilerCategoryName(int index);
// 0xRRGGBBAA.
uint32_t GetProfilerCategoryColor(int index);
