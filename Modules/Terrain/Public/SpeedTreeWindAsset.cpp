/*
 * Ties the life of a stored wind to its registration with the wind manager, which holds the wind's
 * address rather than a copy.
 */
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"

#include "Modules/Terrain/Public/SpeedTreeWindManager.h"
#include "Modules/Terrain/Public/SpeedTreeWindTransfer.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(SpeedTreeWindAsset, 228, kTypeNoFlags)

template <class TransferFunction> void SpeedTreeWindAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Wind, "m_Wind");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(SpeedTreeWindAsset)

SpeedTreeWindAsset::SpeedTreeWindAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

SpeedTreeWindAsset::~SpeedTreeWindAsset()
{
    // Every way out of the engine passes here; the manager must not keep a freed wind.
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->UnregisterWind(m_Wind);
}

// Loading the same asset again is fine, because a wind already registered is ignored.
void SpeedTreeWindAsset::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->RegisterWind(m_Wind);
}

// The destructor unregisters once more; the second call finds no entry and does nothing. A missing
// manager is skipped.
void SpeedTreeWindAsset::PrepareDestroy()
{
    Super::PrepareDestroy();
    if (SpeedTreeWindManager* manager = GetSpeedTreeWindManager())
        manager->UnregisterWind(m_Wind);
}
