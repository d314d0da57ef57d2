// The routines of the SafeBinaryRead pass over script fields.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryTraitsTable.h"

void BuildSafeBinaryReadTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillTransferFunctionScriptingTraits<SafeBinaryRead>(traits);
}
