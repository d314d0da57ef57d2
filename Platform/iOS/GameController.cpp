#include "Platform/iOS/GameController.h"

#include <cstring>

namespace ios
{
namespace
{
std::vector<std::shared_ptr<GameController>> s_Controllers;
bool s_FrameworkLoaded = false;
const char kFrameworkPath[] = "/System/Library/Frameworks/GameController.framework";
} // namespace

void GameController::pressPause()
{
    if (controllerPausedHandler)
        controllerPausedHandler(*this);
}

const std::vector<std::shared_ptr<GameController>>& GameController::controllers()
{
    return s_Controllers;
}

void GameController::Connect(std::shared_ptr<GameController> controller)
{
    s_Controllers.push_back(std::move(controller));
}

void GameController::DisconnectAll()
{
    s_Controllers.clear();
}

bool LoadFrameworkBundle(const char* path)
{
    if (path != nullptr && std::strcmp(path, kFrameworkPath) == 0)
        s_FrameworkLoaded = true;
    return s_FrameworkLoaded;
}

bool IsClassAvailable(const char* name)
{
    return s_FrameworkLoaded && name != nullptr && std::strcmp(name, "GCController") == 0;
}
} // namespace ios
