/*
 * Stores just the base texture's fields; on awaking it posts the removal error and deliberately
 * leaves out the base's after-load, unlike the material class does.
 */
#include "Modules/Substance/ProceduralTexture.h"

#include "Modules/Substance/SubstanceModule.h"
#include "Runtime/Serialize/SerializeTransfer.h"

ZORVA_IMPLEMENT_OBJECT(ProceduralTexture, 186, kTypeNoFlags)

void ProceduralTexture::AwakeFromLoad(AwakeFromLoadMode mode)
{
    (void)mode;
    ReportSubstanceSupportRemoved("./Modules/Substance/ProceduralTexture", __LINE__, GetInstanceID());
}

template <class TransferFunction> void ProceduralTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ProceduralTexture)
