/*
 * Stores a material's fields and adds none, so the base class alone decides the layout; on
 * awaking, the base's work comes first and the removal error follows it.
 */
#include "Modules/Substance/ProceduralMaterial.h"

#include "Modules/Substance/SubstanceModule.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(ProceduralMaterial, 185, kTypeNoFlags)

void ProceduralMaterial::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    ReportSubstanceSupportRemoved("./Modules/Substance/ProceduralMaterial", __LINE__, GetInstanceID());
}

template <class TransferFunction> void ProceduralMaterial::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ProceduralMaterial)
