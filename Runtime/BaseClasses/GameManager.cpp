#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"

ZORVA_IMPLEMENT_OBJECT(GameManager, 9, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(GlobalGameManager, 6, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(LevelGameManager, 3, kTypeIsAbstract)

void GameManager::PrepareDestroy()
{
    Super::PrepareDestroy();
    RemoveFromManagerContext(this);
}
