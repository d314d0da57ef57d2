/*
 * Maps a command identifier to its name and to the step that follows its record, by binary search
 * in a constant table expanded from ZORVA_GFX_COMMANDS. Unknown identifiers yield kGfxAfterNone
 * and a null name.
 */
#include "Runtime/GfxDevice/threaded/GfxCommands.h"

namespace
{
struct CommandInfo
{
    int32_t command;
    const char* name;
    GfxCommandAfter after;
};

const CommandInfo kCommands[] = {
#define ZORVA_GFX_COMMAND_INFO(id, name, after) {id, #name, after},
    ZORVA_GFX_COMMANDS(ZORVA_GFX_COMMAND_INFO)
#undef ZORVA_GFX_COMMAND_INFO
};

const CommandInfo* FindCommand(int32_t command)
{
    // The table is in identifier order.
    size_t low = 0, high = sizeof(kCommands) / sizeof(kCommands[0]);
    while (low < high)
    {
        const size_t middle = (low + high) / 2;
        if (kCommands[middle].command < command)
            low = middle + 1;
        else
            high = middle;
    }
    // low stops at the first row not below command. 10050 stops at the row of 10051, which
    // differs; 10218 runs past the end, so the bound is tested before the row is read.
    return low < sizeof(kCommands) / sizeof(kCommands[0]) && kCommands[low].command == command ? &kCommands[low]
                                                                                               : nullptr;
}
} // namespace

GfxCommandAfter GetGfxCommandAfter(int32_t command)
{
    const CommandInfo* info = FindCommand(command);
    return info != nullptr ? info->after : kGfxAfterNone;
}

const char* GetGfxCommandName(int32_t command)
{
    const CommandInfo* info = FindCommand(command);
    return info != nullptr ? info->name : nullptr;
}
