#include "Runtime/Graphics/Mesh/DynamicGeometryPool.h"

// Nothing reserves from the pool before dynamic geometry exists, so a frame step and the shutdown have no
// buffers to retire.
void DynamicGeometryPoolFrameStep() {}

void ShutdownDynamicGeometryPool() {}
