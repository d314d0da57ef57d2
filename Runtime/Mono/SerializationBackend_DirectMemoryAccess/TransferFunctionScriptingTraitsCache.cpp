// The tables of routines of every transfer pass, indexed by TransferKind: written at scripting start-up
// (and by the modules that bring their own passes), read without locks afterwards.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
dynamic_array<TransferFunctionScriptingTraits*>* s_Cache = nullptr;

void CreateCache(void*)
{
    if (s_Cache == nullptr)
        s_Cache = ZORVA_NEW(dynamic_array<TransferFunctionScriptingTraits*>, kMemSerialization)(kMemSerialization);
}

void DestroyCache(void*)
{
    DestroyTransferFunctionScriptingTraits();
    ZORVA_DELETE(s_Cache, kMemSerialization);
    s_Cache = nullptr;
}

RuntimeInitCallbackRegistration s_CacheCallbacks(&CreateCache, &DestroyCache, 0);

void Build(TransferKind kind, void (*builder)(TransferFunctionScriptingTraits&))
{
    TransferFunctionScriptingTraits* traits = ZORVA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    builder(*traits);
    RegisterTransferFunctionScriptingTraits(kind, traits);
}
} // namespace

TransferFunctionScriptingTraits::TransferFunctionScriptingTraits()
    : types(kMemSerialization), invokeCallbackMethod(nullptr), transferArrayField(nullptr), nestedObjectTraits(),
      managedReferenceTraits(), engineObjectTraits()
{
}

const TransferFunctionScriptingTraits* GetTransferFunctionScriptingTraits(TransferKind kind)
{
    return s_Cache != nullptr && kind < s_Cache->size() ? (*s_Cache)[kind] : nullptr;
}

void RegisterTransferFunctionScriptingTraits(TransferKind kind, TransferFunctionScriptingTraits* traits)
{
    CreateCache(nullptr);
    if (s_Cache->size() <= kind)
        s_Cache->resize_initialized(static_cast<size_t>(kind) + 1, nullptr);
    if ((*s_Cache)[kind] != nullptr && (*s_Cache)[kind] != traits)
        ZORVA_DELETE((*s_Cache)[kind], kMemSerialization);
    (*s_Cache)[kind] = traits;
}

void CreateTransferFunctionScriptingTraits()
{
    Build(kTransferFastBinaryRead, &BuildFastBinaryReadTraits);
    Build(kTransferFastBinaryWrite, &BuildFastBinaryWriteTraits);
    Build(kTransferTypeTreeBuilder, &BuildTypeTreeTraits);
    Build(kTransferReferenceRemap, &BuildRemapTraits);
    Build(kTransferSafeBinaryRead, &BuildSafeBinaryReadTraits);
}

void DestroyTransferFunctionScriptingTraits()
{
    if (s_Cache == nullptr)
        return;
    for (TransferFunctionScriptingTraits*& traits : *s_Cache)
    {
        if (traits != nullptr)
            ZORVA_DELETE(traits, kMemSerialization);
        traits = nullptr;
    }
}
