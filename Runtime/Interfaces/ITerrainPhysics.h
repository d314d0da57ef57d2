#pragma once
// The terrain physics module's service to the terrain side: a new terrain object gets its collider. The slot
// (GetITerrainPhysics) is null without the module.

class GameObject;
class Object;

class ITerrainPhysics
{
public:
    virtual ~ITerrainPhysics() = default;
    // Adds a terrain collider to the game object; with terrain data that the collider does not hold yet, the
    // collider takes it and builds its shape.
    virtual void AddTerrainCollider(GameObject& gameObject, Object* terrainData) = 0;
};
