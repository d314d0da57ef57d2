// The tables of routines of every transfer pass, indexed by TransferKind: written at scripting start-up
// (and by the modules that bring their own passes), read without locks afterwards.

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
dynamic_array<TransferFunctionScriptingTraits*>* s_TraitsCache = nullptr;

void CreateCache(void*)
{
    if (s_TraitsCache == nullptr)
        s_TraitsCache =
            ZORVA_NEW(dynamic_array<TransferFunctionScriptingTraits*>, kMemSerialization)(kMemSerialization);
}

void DestroyCache(void*)
{
    DestroyTransferFunctionScriptingTraits();
    ZORVA_DELETE(s_TraitsCache, kMemSerialization);
    s_TraitsCache = nullptr;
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
    return s_TraitsCache != nullptr && kind < s_TraitsCache->size() ? (*s_TraitsCache)[kind] : nullptr;
}

void RegisterTransferFunctionScriptingTraits(TransferKind kind, TransferFunctionScriptingTraits* traits)
{
    CreateCache(nullptr);
    if (s_TraitsCache->size() <= kind)
        s_TraitsCache->resize_initialized(static_cast<size_t>(kind) + 1, nullptr);
    if ((*s_TraitsCache)[kind] != nullptr && (*s_TraitsCache)[kind] != traits)
    {
        SerializationCache::BuildListsBeforeTraitsChange(kind);
        ZORVA_DELETE((*s_TraitsCache)[kind], kMemSerialization);
    }
    (*s_TraitsCache)[kind] = traits;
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
    if (s_TraitsCache == nullptr)
        return;
    for (size_t kind = 0; kind < s_TraitsCache->size(); ++kind)
    {
        TransferFunctionScriptingTraits*& traits = (*s_TraitsCache)[kind];
        if (traits == nullptr)
            continue;
        SerializationCache::BuildListsBeforeTraitsChange(static_cast<TransferKind>(kind));
        ZORVA_DELETE(traits, kMemSerialization);
        traits = nullptr;
    }
}
