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
};

class LevelGameManager : public GameManager
{
    ZORVA_DECLARE_OBJECT(LevelGameManager, GameManager)
public:
    LevelGameManager(MemLabelId label, ObjectCreationMode mode) : GameManager(label, mode) {}

    const char* GetName() const override { return GetClassName(); }
};
