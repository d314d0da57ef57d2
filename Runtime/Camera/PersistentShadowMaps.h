#pragma once
// The shadow maps a camera's render loops drew for its lights in this camera frame, by light, so that a light's
// map is drawn once however many passes the camera renders. Entries are never updated in place; clearing
// hands every map back to the temporary-texture pool.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

#include <cstdint>

class RenderTexture;

struct PersistentShadowMap
{
    RenderTexture* shadowMap = nullptr;
    Matrix4x4f worldToShadow[4];
    float splitDistances[5] = {};
    // Centre and radius squared.
    Vector4f splitSpheres[4];
    int32_t cascadeCount = 1;
};

class PersistentShadowMaps;

PersistentShadowMaps* CreatePersistentShadowMaps();
// Frees the cache without releasing its textures; null is accepted.
void DestroyPersistentShadowMaps(PersistentShadowMaps* cache);
// The entry of the light (its shared data's owner instance ID), or null.
PersistentShadowMap* FindPersistentShadowMap(PersistentShadowMaps* cache, int32_t lightInstanceID);
// A copy of the entry under the light unless the light has one: the first entry and its texture stay.
void AddPersistentShadowMap(PersistentShadowMaps* cache, const PersistentShadowMap& entry, int32_t lightInstanceID);
// Returns every entry's texture to the pool (entries without one are skipped) and removes all entries.
void ClearPersistentShadowMaps(PersistentShadowMaps* cache);
