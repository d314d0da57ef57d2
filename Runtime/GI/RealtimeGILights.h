#pragma once
// The lights that real-time GI gives its kit, and the hash of what the kit sees of each (type, placement, range,
// cone, colour, bounce, shadows, colour temperature and the graphics settings that change how the colour is
// read). A light's key is made from this hash, so a change of any of these shows as a removal and an addition.
// Main thread.

#include "Runtime/Utilities/Hash128.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>

class Light;
struct SharedLightData;

// Moving a directional light keeps its hash: only its rotation reaches the kit. Matrices enter quantised to
// thousandths.
Hash128 ComputeLightPropertyHash(const SharedLightData& light);

// Appends the light manager's lights, in its list order, that are enabled on an active game object, have an
// intensity above 0 and are not baked; answers how many it appended.
size_t GatherRealtimeGILights(dynamic_array<Light*>& out);
