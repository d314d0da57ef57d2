#pragma once
// What a terrain data asks of the terrains that draw it: to react to change flags, the game object whose
// components hear "OnTerrainChanged", and which terrain data the terrain refers to. The terrain component
// implements it; the enabled ones stand in the active list, which loading consults.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GameObject;

class TerrainDataUser
{
public:
    virtual void HandleTerrainChanged(uint32_t flags) = 0;
    virtual GameObject* GetTerrainGameObject() = 0;
    virtual InstanceID GetTerrainDataInstanceID() const = 0;

protected:
    ~TerrainDataUser() = default;
};

// The enabled terrains, in the order they were enabled.
dynamic_array<TerrainDataUser*>& GetActiveTerrainList();
