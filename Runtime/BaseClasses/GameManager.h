#pragma once
// Engine-wide settings and services stored in the player data are singleton managers. Global managers
// live for the whole run, level managers belong to the loaded scene; all are reached by fixed slot
// through the manager context.

#include "Runtime/BaseClasses/Object.h"

class GameManager : public Object
{
    ZORVA_DECLARE_OBJECT(GameManager, Object)
public:
    GameManager(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}

    // A destroyed manager is never reached through the slot table.
    void PrepareDestroy() override;
};

class GlobalGameManager : public GameManager
{
    ZORVA_DECLARE_OBJECT(GlobalGameManager, GameManager)
public:
    GlobalGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    // Managers have no name of their own: the class name.
    const char* GetName() const override { return GetClassName(); }

    // Physics scene handles of the manager in the 3D physics slot, which scene loading reaches through the
    // slot; every other manager has no scenes (-1 is no scene).
    virtual int32_t CreatePhysicsScene() { return -1; }
    virtual void DestroyPhysicsScene(int32_t handle) { (void)handle; }
    virtual bool IsDefaultPhysicsScene(int32_t handle) const
    {
        (void)handle;
        return false;
    }
    virtual int32_t GetDefaultPhysicsSceneHandle() const { return -1; }
};

class LevelGameManager : public GameManager
{
    ZORVA_DECLARE_OBJECT(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    const char* GetName() const override { return GetClassName(); }
};
