#pragma once
// HTML-style colour strings, as rich text writes them.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Math/Color.h"

// One of 23 names (ignoring ASCII case) or '#' with 3, 4, 6 or 8 hex digits. The output starts as
// opaque white and stays so when the text is not a colour (false).
bool ParseHtmlColor(const core::string& text, ColorRGBA32& color);
