/*
 * Holds a key's input as a pointer that either is one of the five constants defined here or points
 * into the command's own copy of the text. Both constructors and the assignment go through Assign,
 * which makes that choice.
 */
#include "Platform/iOS/KeyCommand.h"

namespace ios
{
const char16_t* const kKeyInputUpArrow = u"UIKeyInputUpArrow";
const char16_t* const kKeyInputDownArrow = u"UIKeyInputDownArrow";
const char16_t* const kKeyInputLeftArrow = u"UIKeyInputLeftArrow";
const char16_t* const kKeyInputRightArrow = u"UIKeyInputRightArrow";
const char16_t* const kKeyInputEscape = u"UIKeyInputEscape";

namespace
{
bool IsSpecial(const char16_t* input)
{
    return input == kKeyInputUpArrow || input == kKeyInputDownArrow || input == kKeyInputLeftArrow ||
           input == kKeyInputRightArrow || input == kKeyInputEscape;
}
} // namespace

KeyCommand::KeyCommand(const char16_t* input, int64_t modifierFlags) : m_Input(nullptr), m_Flags(modifierFlags)
{
    Assign(input);
}

KeyCommand::KeyCommand(const KeyCommand& other) : m_Input(nullptr), m_Flags(other.m_Flags)
{
    Assign(other.m_Input);
}

KeyCommand& KeyCommand::operator=(const KeyCommand& other)
{
    if (this != &other)
    {
        m_Flags = other.m_Flags;
        Assign(other.m_Input);
    }
    return *this;
}

void KeyCommand::Assign(const char16_t* input)
{
    if (IsSpecial(input))
    {
        m_Input = input;
        return;
    }
    // Taking over the pointer alone would tie this command to text it does not own. Null input
    // becomes an empty text.
    m_Text = input != nullptr ? std::u16string(input) : std::u16string();
    m_Input = m_Text.c_str();
}
} // namespace ios
