// The routines of the TypeTreeBuilder pass over script fields.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DirectMemoryTraitsTable.h"

void BuildTypeTreeTraits(TransferFunctionScriptingTraits& traits)
{
    DirectMemory::FillTransferFunctionScriptingTraits<TypeTreeBuilder>(traits);
}
