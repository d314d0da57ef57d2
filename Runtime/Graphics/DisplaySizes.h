#pragma once
// The sizes of one connected display as the display manager knows them: the display's own pixel size and
// the size rendered into. Asking creates the display connection's view and rendering surface when it has
// none; the display manager installs the query. Main thread only.

#include <cstdint>

struct DisplaySizes
{
    int32_t systemWidth = 0;
    int32_t systemHeight = 0;
    int32_t renderingWidth = 0;
    int32_t renderingHeight = 0;
};

// False for a display the manager does not know.
typedef bool (*DisplaySizeQuery)(const void* screen, DisplaySizes& sizes);
void SetDisplaySizeQuery(DisplaySizeQuery query);

// False (sizes untouched) for a null screen or while no query is installed.
bool ZorvaGetDisplaySizes(const void* screen, DisplaySizes& sizes);
