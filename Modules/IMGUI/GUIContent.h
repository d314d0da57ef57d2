#pragma once
// What a GUI control shows: text, tooltip and image. Script contents convert into a small ring of native
// ones that views the script strings for the length of the calling internal call; windows keep an owning
// copy as their title. Also the lookup of the built-in default skin.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// UTF-16 text, owned or viewed.
struct UTF16String
{
    uint16_t* text = nullptr;
    int32_t length = 0;
    uint8_t owns = 0;
    int32_t label = 0;

    UTF16String() = default;
    UTF16String(const uint16_t* units, int32_t count) { CopyFrom(units, count); }
    UTF16String(const UTF16String& other) { CopyFrom(other.text, other.length); }
    UTF16String& operator=(const UTF16String& other);
    ~UTF16String() { Free(); }

    bool IsEmpty() const { return length == 0; }
    // An owned copy.
    void CopyFrom(const uint16_t* units, int32_t count);
    // A view of units the caller keeps alive.
    void BorrowFrom(const uint16_t* units, int32_t count);
    void Free();
};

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
