#pragma once
// The environment hash: a Hash128 over every setting the environment cube is made from (ambient mode and colours,
// or the skybox material's properties, the sun's direction and the ambient intensity), so that the GI manager
// renders and sends the cube again only when it changes. Main thread: it reads the scene's settings.

#include "Runtime/Utilities/Hash128.h"

class Material;

// From the active scene's render settings; (0, 0) without them.
Hash128 ComputeEnvironmentHash();
// The skybox material's hash, then the ambient intensity.
Hash128 ComputeSkyboxEnvironmentHash();
// The material's hash combined with the quantised direction towards the sun; while the sun's transform is not
// initialised the direction is (0, 0, -1), as without a sun.
Hash128 ComputeSkyboxHash(const Material* material);
// The material's saved properties, whatever order they were added in, with its lightmap flags, keywords, the
// active colour space and the GI albedo boost; (0, 0) for null.
Hash128 ComputeMaterialHash(const Material* material);
