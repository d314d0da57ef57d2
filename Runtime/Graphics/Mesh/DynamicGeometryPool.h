#pragma once
// The shared per-frame pool that dynamic geometry (immediate mode, batching, UI) reserves space from. The
// device takes it through its frame step at each graphics-jobs sync point and shuts it down with itself.

void DynamicGeometryPoolFrameStep();
void ShutdownDynamicGeometryPool();
