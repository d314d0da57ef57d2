/*
 * Registers the three abstract manager classes and gives each a transfer that passes straight on
 * to its base. Destroying a manager runs the base preparation first and then takes the manager out
 * of the manager context by its own pointer, so derived managers need no slot cleanup themselves.
 */
#include "Runtime/BaseClasses/GameManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(GameManager, 9, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(GlobalGameManager, 6, kTypeIsAbstract)
ZORVA_IMPLEMENT_OBJECT(LevelGameManager, 3, kTypeIsAbstract)

// The three manager bases add no fields; derived managers run these before their own.
template <class TransferFunction> void GameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction> void GlobalGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
template <class TransferFunction> void LevelGameManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_INSTANTIATE_TRANSFER(GameManager)
ZORVA_INSTANTIATE_TRANSFER(GlobalGameManager)
ZORVA_INSTANTIATE_TRANSFER(LevelGameManager)

void GameManager::PrepareDestroy()
{
    Super::PrepareDestroy();
    RemoveFromManagerContext(this);
}
