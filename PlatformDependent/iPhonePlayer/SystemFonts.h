#pragma once
// The fonts installed on the device, for the font module's fall-back to operating-system fonts: the list
// of every installed face, and the best face of a family for a style. Main thread only.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "iOS/FontDescriptor.h"

// One record per installed face: families in the platform's order, faces in their family's order.
dynamic_array<SystemFontInfo> ZorvaGetSystemFonts();
// The installed face of the family closest to the style; the empty record when the family is not
// installed.
SystemFontInfo ZorvaFindSystemFont(const core::string& familyName, bool bold, bool italic);
SystemFontInfo ReadSystemFontInfo(const ios::FontDescriptor& descriptor);
// The attribute's text, empty when the descriptor lacks it.
core::string CopyFontDescriptorText(const ios::FontDescriptor& descriptor, ios::FontAttribute attribute);
