/*
 * Routes clipboard text through two replaceable function pointers, which stay null until
 * SetSystemClipboard is called.
 */
#include "Runtime/Misc/SystemClipboard.h"

namespace
{
SystemClipboardReader s_Reader = nullptr;
SystemClipboardWriter s_Writer = nullptr;
} // namespace

void SetSystemClipboard(SystemClipboardReader reader, SystemClipboardWriter writer)
{
    s_Reader = reader;
    s_Writer = writer;
}

core::string GetSystemClipboardText()
{
    return s_Reader != nullptr ? s_Reader() : core::string();
}

void SetSystemClipboardText(const char* text)
{
    // The writer never receives null: a null text reaches it as an empty string.
    if (s_Writer != nullptr)
        s_Writer(text != nullptr ? text : "");
}
