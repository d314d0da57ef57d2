/*
 * Keeps the shell's function table in one shared instance that the bindings read by reference and
 * module start and clean-up call into.
 */
#include "Runtime/Export/GameCenter/GameCenterLayer.h"

namespace
{
GameCenterLayer& GameCenterLayerTable()
{
    // Starts with empty slots, so calls before SetGameCenterLayer find nothing to run.
    static GameCenterLayer s_Layer;
    return s_Layer;
}
} // namespace

void SetGameCenterLayer(const GameCenterLayer& layer)
{
    GameCenterLayerTable() = layer;
}

const GameCenterLayer& GetGameCenterLayer()
{
    return GameCenterLayerTable();
}

void InitializeGameCenterModule()
{
    if (GameCenterLayerTable().initializeModule != nullptr)
        GameCenterLayerTable().initializeModule();
}

void CleanupGameCenterModule()
{
    if (GameCenterLayerTable().cleanupModule != nullptr)
        GameCenterLayerTable().cleanupModule();
}
