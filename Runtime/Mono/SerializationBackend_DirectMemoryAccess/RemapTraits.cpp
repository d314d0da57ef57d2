// The routines of the ReferenceRemapTransfer pass over script fields.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryTraitsTable.h"

void BuildRemapTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillTransferFunctionScriptingTraits<ReferenceRemapTransfer>(traits);
}
