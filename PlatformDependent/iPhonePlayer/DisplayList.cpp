#include "PlatformDependent/iPhonePlayer/DisplayList.h"

#include "Runtime/Export/ShellEvents.h"

namespace
{
DisplayRecord s_Records[kMaxDisplayRecords];
bool s_Activated[kMaxDisplayRecords];
int32_t s_Count = 0;
DisplayActivation s_Activation = nullptr;

int32_t FindScreen(const void* screen)
{
    for (int32_t i = 0; i < s_Count; ++i)
        if (s_Records[i].screen == screen)
            return i;
    return -1;
}
} // namespace

void SetDisplayActivation(DisplayActivation activation)
{
    s_Activation = activation;
}

void ZorvaUpdateDisplayList(const void* const* screens, int32_t count)
{
    for (int32_t i = 0; i < s_Count; ++i)
    {
        bool connected = false;
        for (int32_t j = 0; j < count && !connected; ++j)
            connected = screens[j] == s_Records[i].screen;
        if (!connected)
            s_Records[i] = DisplayRecord();
    }
    for (int32_t j = 0; j < count; ++j)
    {
        if (screens[j] == nullptr || FindScreen(screens[j]) >= 0)
            continue;
        int32_t slot = FindScreen(nullptr);
        if (slot < 0 && s_Count < kMaxDisplayRecords)
            slot = s_Count++;
        if (slot < 0)
            break; // further screens are not entered
        s_Records[slot] = DisplayRecord();
        s_Records[slot].screen = screens[j];
    }
    for (bool& activated : s_Activated)
        activated = false;
    QueueDisplaysChangedEvent();
}

void ZorvaMarkDisplayInactive(const void* screen)
{
    const int32_t index = screen != nullptr ? FindScreen(screen) : -1;
    if (index >= 0)
        s_Activated[index] = false;
}

DisplayRecord* GetDisplayRecord(int32_t index)
{
    if (index < 0 || index >= s_Count || s_Records[index].screen == nullptr)
        return nullptr;
    if (!s_Activated[index] && s_Activation != nullptr)
    {
        s_Activation(s_Records[index].screen, s_Records[index].targetW, s_Records[index].targetH);
        s_Activated[index] = true;
    }
    return &s_Records[index];
}

bool ZorvaIsMainDisplayIndex(int32_t index)
{
    return index == 0;
}

int32_t GetDisplayRecordCount()
{
    return s_Count;
}

void ResetDisplayList()
{
    for (int32_t i = 0; i < kMaxDisplayRecords; ++i)
    {
        s_Records[i] = DisplayRecord();
        s_Activated[i] = false;
    }
    s_Count = 0;
}
