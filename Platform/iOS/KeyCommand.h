#pragma once
// Stand-in for the platform's key commands: a key (its input text) with modifier flags that a responder
// offers a hardware keyboard. The special keys' inputs are platform constants, recognised by identity.

#include <cstdint>
#include <string>

namespace ios
{
enum KeyModifierFlags : int64_t
{
    kKeyModifierAlphaShift = 0x10000, // caps lock
    kKeyModifierShift = 0x20000,
    kKeyModifierControl = 0x40000,
    kKeyModifierAlternate = 0x80000,
    kKeyModifierCommand = 0x100000,
    kKeyModifierNumericPad = 0x200000,
};

extern const char16_t* const kKeyInputUpArrow;
extern const char16_t* const kKeyInputDownArrow;
extern const char16_t* const kKeyInputLeftArrow;
extern const char16_t* const kKeyInputRightArrow;
extern const char16_t* const kKeyInputEscape;

struct KeyCommand
{
    // `input` is one of the constants above (kept as it is) or a text that is copied.
    KeyCommand(const char16_t* input, int64_t modifierFlags);
    KeyCommand(const KeyCommand& other);
    KeyCommand& operator=(const KeyCommand& other);

    const char16_t* input() const { return m_Input; }
    int64_t modifierFlags() const { return m_Flags; }

private:
    void Assign(const char16_t* input);

    std::u16string m_Text;
    const char16_t* m_Input;
    int64_t m_Flags;
};
} // namespace ios
