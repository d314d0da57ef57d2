/*
 * Keeps the linked plug-ins in a fixed array searched by name. Registering overwrites or appends
 * and removing closes the gap, so the entries in use stay packed from 0 to s_EntryCount - 1 and
 * can be walked by index.
 */
#include "Runtime/Misc/NativePluginTable.h"

#include "Runtime/Utilities/LogAssert.h"

#include <cstring>

namespace
{
// Few plug-ins are ever linked into one application; the table needs no allocation.
constexpr int32_t kMaxNativePlugins = 64;
NativePluginEntry s_Entries[kMaxNativePlugins];
int32_t s_EntryCount = 0;
} // namespace

void RegisterNativePlugin(const NativePluginEntry& entry)
{
    if (entry.name == nullptr)
        return;
    for (int32_t i = 0; i < s_EntryCount; ++i)
        if (std::strcmp(s_Entries[i].name, entry.name) == 0)
        {
            s_Entries[i] = entry;
            return;
        }
    if (s_EntryCount < kMaxNativePlugins)
        s_Entries[s_EntryCount++] = entry;
    else
        ErrorStringMsg("The native plug-in table is full: the plug-in %s is not registered", entry.name);
}

void UnregisterNativePlugin(const char* name)
{
    for (int32_t i = 0; name != nullptr && i < s_EntryCount; ++i)
        if (std::strcmp(s_Entries[i].name, name) == 0)
        {
            // Moving the later entries down keeps their order but lowers their indices: removing
            // entry 1 of 4 copies 2 to 1 and 3 to 2, and the count becomes 3.
            for (int32_t j = i + 1; j < s_EntryCount; ++j)
                s_Entries[j - 1] = s_Entries[j];
            --s_EntryCount;
            return;
        }
}

int32_t GetNativePluginCount()
{
    return s_EntryCount;
}

int32_t GetNativePluginAudioEffectDefinitions(int32_t index, AudioEffectDefinition*** definitions)
{
    if (definitions != nullptr)
        *definitions = nullptr;
    if (index < 0 || index >= s_EntryCount || definitions == nullptr)
        return 0;
    if (s_Entries[index].getAudioEffectDefinitions == nullptr)
        return 0;
    const int32_t count = s_Entries[index].getAudioEffectDefinitions(definitions);
    // A count without an array, or a negative count, is answered as 0, so a positive result comes
    // with an array.
    return count > 0 && *definitions != nullptr ? count : 0;
}
