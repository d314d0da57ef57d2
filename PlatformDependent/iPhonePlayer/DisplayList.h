#pragma once
// The table of connected displays that the engine's display API reads: at most eight records, each holding a
// platform screen (null for an empty record) and, once activated, the size the engine renders to. A display
// keeps its record while it stays connected, so the indices of the others never move. Main thread only.

#include <cstdint>

struct DisplayRecord
{
    const void* screen = nullptr;
    int32_t targetW = 0;
    int32_t targetH = 0;
};

enum
{
    kMaxDisplayRecords = 8
};

// Activates a screen's display (its connection creates the rendering surface) and answers the surface's
// target size; installed by the display manager.
typedef void (*DisplayActivation)(const void* screen, int32_t& targetW, int32_t& targetH);
void SetDisplayActivation(DisplayActivation activation);

// Empties the records of screens no longer connected, enters new screens in the first empty record (or a
// new one while fewer than eight are used), clears every activated flag and queues the displays-changed event.
void ZorvaUpdateDisplayList(const void* const* screens, int32_t count);
void ZorvaMarkDisplayInactive(const void* screen);
// Null for an index outside the used records or an empty record; the first request after activation was
// cleared activates the display.
DisplayRecord* GetDisplayRecord(int32_t index);
bool ZorvaIsMainDisplayIndex(int32_t index);
// The used records, empty ones included.
int32_t GetDisplayRecordCount();
// Empties the table (start-up).
void ResetDisplayList();
