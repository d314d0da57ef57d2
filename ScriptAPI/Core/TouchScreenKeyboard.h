#pragma once
// ZorvaEngine.TouchScreenKeyboard: the script object that owns the application's on-screen keyboard. Its
// first field is the address of the engine's keyboard object, made by the constructor and freed by Destroy
// or the finalizer; every instance member that reaches the engine after Destroy raises
// System.ArgumentNullException ("_zorva_self"). There is one keyboard: text, status and selection are the
// shell's single keyboard's.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
// Indices into the shell's table of platform keyboard types (8 has no keyboard of its own and opens the
// default one).
enum class TouchScreenKeyboardType : int32_t
{
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
    Social = 9,
    Search = 10,
};

// A selection of the keyboard's text: the first character and the number of characters.
struct SelectionRange
{
    TARVIK_STRUCT(SelectionRange)

    int32_t start;
    int32_t length;

    SelectionRange() = default;
    constexpr SelectionRange(int32_t inStart, int32_t inLength) : start(inStart), length(inLength) {}
};

// What the constructor hands the engine: six 32-bit fields, the flags as 1 or 0.
struct TouchScreenKeyboard_InternalConstructorHelperArguments
{
    TARVIK_STRUCT(TouchScreenKeyboard_InternalConstructorHelperArguments)

    int32_t keyboardType;
    int32_t autocorrection;
    int32_t multiline;
    int32_t secure;
    int32_t alert;
    int32_t characterLimit;
};

class TouchScreenKeyboard final : public Tarvik::Object
{
    TARVIK_CLASS(TouchScreenKeyboard, Tarvik::Object)

public:
    TouchScreenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                        bool secure, bool alert, Tarvik::String* textPlaceholder, int32_t characterLimit);

    static TouchScreenKeyboard* OpenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline, bool secure, bool alert,
                                             Tarvik::String* textPlaceholder, int32_t characterLimit);
    // Alert off, no placeholder, no character limit.
    static TouchScreenKeyboard* OpenKeyboard(Tarvik::String* text, TouchScreenKeyboardType keyboardType,
                                             bool autocorrection, bool multiline, bool secure);

    // Frees the engine's keyboard object and leaves finalization; a second call does nothing.
    void Destroy();
    // Destroy, then the base finalizer even when Destroy raised; the exception goes on afterwards.
    void Finalize() override;

    // True for the platforms that have an on-screen keyboard; this one does.
    static bool get_keyboardSupported();
    static bool get_inPlaceEditing() { return false; }
    static void set_hideInput(bool value);

    Tarvik::String* get_text();
    void set_text(Tarvik::String* value);
    bool get_active();
    void set_active(bool value);
    // 0 editing, 1 done, 2 cancelled, 3 focus lost.
    int32_t get_status();
    void set_characterLimit(int32_t value);
    bool get_canGetSelection() const { return canGetSelection; }
    bool get_canSetSelection() const { return canSetSelection; }
    SelectionRange get_selection();
    // Only a range inside the text: System.ArgumentOutOfRangeException otherwise, nothing changed.
    void set_selection(SelectionRange value);

    void* m_Ptr = nullptr;
    // Nothing in this player sets them.
    bool canGetSelection = false;
    bool canSetSelection = false;
};
} // namespace ZorvaEngine

TARVIK_DECLARE_ENUM(ZorvaEngine::TouchScreenKeyboardType)
