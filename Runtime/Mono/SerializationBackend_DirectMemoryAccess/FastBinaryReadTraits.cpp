// The routines of the FastBinaryRead pass over script fields.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryTraitsTable.h"

void BuildFastBinaryReadTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillTransferFunctionScriptingTraits<FastBinaryRead>(traits);
}
