#pragma once
// The body of a camera's culling once its parameters and output are prepared: scene culling of every range
// in jobs, the collection of the visible renderers that asked for "OnWillRenderObject" or whose renderer type
// has will-render callbacks, light and probe culling when asked for, the after-culling callbacks and the
// "OnWillRenderObject" messages. On return the visible lists are final for the render-node queue.

#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Utilities/dynamic_array.h"

class CullResults;

void CullScene(CullResults& results);
// Sends the message to each listed renderer's game object with the renderer scene locked: additions and
// removals made by the handlers wait for the next pending-change point.
void SendWillRenderObject(const dynamic_array<BaseRenderer*>& renderers);
