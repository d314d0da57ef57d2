#pragma once
// The operating system's general pasteboard text as the engine reaches it: the platform layer installs its
// reader and writer at start-up; without them the text is empty and writes go nowhere.

#include "Runtime/Core/Containers/String.h"

typedef core::string (*SystemClipboardReader)();
typedef void (*SystemClipboardWriter)(const char* text);
void SetSystemClipboard(SystemClipboardReader reader, SystemClipboardWriter writer);

core::string GetSystemClipboardText();
void SetSystemClipboardText(const char* text);
