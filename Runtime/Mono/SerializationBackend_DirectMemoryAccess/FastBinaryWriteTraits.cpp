// The routines of the FastBinaryWrite pass over script fields.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryTraitsTable.h"

void BuildFastBinaryWriteTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillTransferFunctionScriptingTraits<FastBinaryWrite>(traits);
}
