#pragma once
// Keeps the active scene's lightmap settings in step with the scenes loaded and unloaded at run time: an
// added scene's lightmaps, light probes and GI mapping join the active settings and its renderers' lightmap
// indices move to the appended entries; an unloaded scene's entries are cut out and the indices above them
// move down; a newly active scene takes over the accumulated settings. No state of its own: three handlers
// on the engine's scene callbacks. Main thread only.

#include "Runtime/Graphics/EnlightenSceneMapping.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class AwakeFromLoadQueue;
class BaseRenderer;
class Terrain;
class Renderer;
class ZorvaScene;

namespace LightmapSettingsManager
{
void Initialize();
void Cleanup();

void OnSceneLoaded(ZorvaScene* scene, AwakeFromLoadQueue* loaded, int32_t loadMode);
void OnSceneUnloaded(ZorvaScene* scene);
void OnActiveSceneChanged(ZorvaScene* previous, ZorvaScene* next);
} // namespace LightmapSettingsManager

// Both remaps on every renderer's index pair: the baked half by the first, the realtime half by the second;
// the special values 0xFFFE and 0xFFFF never move.
void ApplyLightmapIndexRemap(const dynamic_array<BaseRenderer*>& renderers, LightmapIndexRemap baked,
                             LightmapIndexRemap realtime);
// Every live renderer that belongs to a scene (not to a stored asset), in registry order.
void CollectSceneRenderers(dynamic_array<BaseRenderer*>& out);
// The same for terrain components; none without the terrain module.
void CollectSceneTerrains(dynamic_array<Terrain*>& out);
