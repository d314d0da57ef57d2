#pragma once
// The JSON passes over script objects: the routine tables of the read pass (kind 9) and the write pass
// (kind 8), bound to the script types the command builder meets, and the module's hooks that build the
// tables once scripting is ready and add the JSON lists to every class's serialization cache entry.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

// Builds both tables and registers them under kinds 9 and 8, replacing earlier ones.
void CreateJSONTraitsTables();
void BuildJSONReadTraits(TransferFunctionScriptingTraits& traits);
void BuildJSONWriteTraits(TransferFunctionScriptingTraits& traits);
// The cache populator: the class's lists of kinds 9 and 8.
void PrebuildJSONCommands(ScriptingClassPtr klass, ClassSerializationCommands& entry, bool& depthLimitReached);

// A reference to an engine object as the JSON passes present it ("PPtr<$>").
struct JSONObjectReference
{
    int32_t instanceID = 0;

    static const char* GetTypeString() { return "PPtr<$>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.TransferPPtr(instanceID); }
};

void InitializeJSONSerializeModule();
void CleanupJSONSerializeModule();
