#pragma once
// The queue of input events for the immediate-mode GUI and the script event loop: the legacy input's
// mouse emulation and the shell's key handling append, the GUI reads and removes, and the player loop
// empties it once per frame. Main thread only, no lock.

#include <cstdint>
#include <deque>

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Math/Vector2.h"

// One input event, 64 bytes.
struct EventRecord
{
    enum Type : int32_t
    {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kKeyDown = 4,
        kKeyUp = 5,
        kScrollWheel = 6,
        kRepaint = 7,
        kLayout = 8,
        kDragUpdated = 9,
        kDragPerform = 10,
        kIgnore = 11, // a new record
        kUsed = 12,
    };
    // Modifier bits.
    enum : int32_t
    {
        kShift = 1,
    };

    explicit EventRecord(int32_t display = 0);
    EventRecord(const EventRecord& other);
    EventRecord& operator=(const EventRecord& other);
    ~EventRecord();
    // Takes a copy of the text (null clears it).
    void SetCommandName(const char* name);

    int32_t type;
    Vector2f mousePosition; // pixels from the top left
    Vector2f delta;
    int32_t button;
    int32_t modifiers;
    float pressure;
    int32_t clickCount;
    uint16_t character;
    uint16_t keyCode;
    int32_t displayIndex;
    char* commandName;
    uint8_t flags;
};
static_assert(sizeof(EventRecord) == 64, "the GUI reads events as 64-byte records");

class GUIEventManager
{
public:
    // Appends a copy; types 9, 10, 11, 15, 16, 20 and 21 are dropped.
    void QueueEvent(const EventRecord& event);
    // False when empty; otherwise the front event moves to `out`.
    bool PopEvent(EventRecord& out);
    int GetEventCount() const { return static_cast<int>(m_Events.size()); }
    // The caller keeps i below the count.
    const EventRecord& GetEventAtIndex(int i) const { return m_Events[static_cast<size_t>(i)]; }
    void ClearEvents() { m_Events.clear(); }
    // The caller keeps i below the count.
    void RemoveEvent(int i) { m_Events.erase(m_Events.begin() + i); }
    // The last event queued for the display (it stays after the queue empties); null before the first.
    const EventRecord* GetCurrentEventForDisplay(int display) const;

    static constexpr int kDisplayCount = 8;

private:
    std::deque<EventRecord, stl_allocator<EventRecord, kMemInputId>> m_Events;
    EventRecord m_Current[kDisplayCount];
    bool m_HasCurrent[kDisplayCount] = {};
};

// The GUI's name for the record.
typedef EventRecord GUIEvent;

GUIEventManager& GetEventQueue();
