#pragma once
// Key codes of the legacy input and their names: 670 codes, each with a fixed name or none. The name
// lookup answers from the input manager's class initialisation to its clean-up; its sorted table is made on
// the first look-up.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

enum : int32_t
{
    kKeyCodeCount = 670,
    kFirstMouseButtonKey = 323,
    kFirstJoystickButtonKey = 330,
    kJoystickButtonsPerRow = 20,
    // Row 0 is "any joystick", rows 1..16 the joysticks.
    kJoystickRowCount = 17,
};

// Empty for a code without a name or outside 0..669.
const char* KeyToString(int32_t code);
// 0 for an empty name or one not in the table; 0 as well while the map is not built.
int32_t StringToKey(const char* name);
inline int32_t StringToKey(const core::string& name)
{
    return StringToKey(name.c_str());
}
// 330 + 20 × row + button for row 0..16 and button 0..19, else 0.
int32_t GetJoystickButtonKeyCode(int32_t row, int32_t button);

void BuildKeyNameMap();
void FreeKeyNameMap();
