#pragma once
// What a GUI control shows: text, tooltip and image. Script contents convert into a small ring of native
// ones that views the script strings for the length of the calling internal call; windows keep an owning
// copy as their title. Also the lookup of the built-in default skin.

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Utilities/TextUtil.h"

#include <cstdint>

struct GUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;

    // The next of four ring slots, filled from the script object; null logs and gives an empty content.
    static GUIContent& FromScript(ScriptingObjectPtr content);
};

// The ring slot FromScript fills next (0 to 3).
int32_t GetGUIContentRingIndex();

// The built-in skin object, or null.
class Object;
Object* GetDefaultSkin();
// Shutdown: the remembered skin is forgotten.
void ResetDefaultSkin();
// Tests without built-in resources give the GUI a skin of their own (null forgets it).
void SetDefaultSkinForTests(Object* skin);
