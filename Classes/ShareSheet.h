#pragma once
// The share sheet that game scripts open: a text, then images and files, offered to the system's sharing
// services over the root view controller; as a popover on devices that are not phones. Main thread only.

#include <cstdint>

namespace ios
{
class ActivityViewController;
class PopoverController;
} // namespace ios

// paths: `count` UTF-8 file paths (0 or less: none), owned by the caller; subject and text: UTF-8, null or
// empty for none. The text comes first; each path is an image when it loads as one, else a file URL.
extern "C" void _ShowShareSheet(const char** paths, int32_t count, const char* subject, const char* text);

// The sheet shown last and, on a tablet, its popover; null when none is shown. Kept until the popover is
// dismissed or the next sheet replaces it.
ios::ActivityViewController* ZorvaGetShareSheetController();
ios::PopoverController* ZorvaGetShareSheetPopover();
