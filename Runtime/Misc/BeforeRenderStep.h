#pragma once
// The frame's before-render step: the script side's before-render callbacks, each frame before rendering,
// once scripting runs and the core module has the method.

// The player loop's before-render frame hook (the display index is not used).
void InvokeOnBeforeRenderHook(int displayIndex);
