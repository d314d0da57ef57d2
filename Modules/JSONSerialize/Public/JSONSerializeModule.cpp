// The "JSONSerialize" module: its tables are built whenever scripting becomes ready (the script classes
// they bind may have changed), and every new serialization cache entry gets the JSON lists.

#include "Modules/JSONSerialize/Public/JSONScriptingTraits.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCache.h"

namespace
{
void RegisterTable(TransferKind kind, void (*build)(TransferFunctionScriptingTraits&))
{
    TransferFunctionScriptingTraits* traits = ZORVA_NEW(TransferFunctionScriptingTraits, kMemSerialization)();
    build(*traits);
    RegisterTransferFunctionScriptingTraits(kind, traits);
}
} // namespace

void CreateJSONTraitsTables()
{
    RegisterTable(kTransferJSONRead, &BuildJSONReadTraits);
    RegisterTable(kTransferJSONWrite, &BuildJSONWriteTraits);
}

void PrebuildJSONCommands(ScriptingClassPtr klass, ClassSerializationCommands& entry, bool& depthLimitReached)
{
    // Before the tables exist an entry keeps no JSON lists: a transfer then builds its own.
    if (GetTransferFunctionScriptingTraits(kTransferJSONRead) == nullptr ||
        GetTransferFunctionScriptingTraits(kTransferJSONWrite) == nullptr)
        return;
    SerializationCache::BuildCommandList(MakeCommandListKey(kTransferJSONRead, false), klass, entry, depthLimitReached);
    SerializationCache::BuildCommandList(MakeCommandListKey(kTransferJSONWrite, false), klass, entry,
                                         depthLimitReached);
}

void InitializeJSONSerializeModule()
{
    GetScriptingReadyCallbacks().Register(&CreateJSONTraitsTables);
    SerializationCache::RegisterEntryBuilder(&PrebuildJSONCommands);
}

void CleanupJSONSerializeModule()
{
    GetScriptingReadyCallbacks().Unregister(&CreateJSONTraitsTables);
    SerializationCache::UnregisterEntryBuilder(&PrebuildJSONCommands);
}
