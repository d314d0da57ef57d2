#pragma once
// Texture IDs: 32-bit names of textures across the engine, from one process-wide allocator, and the
// engine-wide map from an ID to the device's native texture. 0 is no texture and 1 to 10 are never handed
// out. A freed ID comes back only after more than 1024 other IDs were freed after it, so that work still
// in flight for an old texture never meets a new one of the same ID. Any thread may create and free IDs.

#include <cstdint>

class GfxResourceIDMap;

typedef uint32_t TextureID;

TextureID CreateTextureID();
// ID 0 is ignored.
void FreeTextureID(TextureID id);

// The engine-wide texture map; cleared when the device is destroyed and at shutdown.
GfxResourceIDMap& GetTextureIDMap();
