#pragma once
// The one open link between a script host and the scripting bridge: the transfer of the script
// instance's fields. The bridge's script-field serialization fills it at start-up; without it a host
// transfers only its script reference.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Mono/MonoScriptCache.h"

enum ManagedRefPass
{
    kManagedRefPassTypeTree = 0,
    kManagedRefPassSafeBinaryRead = 1,
    kManagedRefPassFastBinaryRead = 2,
    kManagedRefPassFastBinaryWrite = 3,
    kManagedRefPassRemap = 4,
};

// Describes, reads, writes or remaps the instance's fields through the given pass (ManagedRefPass).
typedef void (*ScriptFieldTransfer)(Object& host, ScriptingObjectPtr instance, MonoScriptCache* cache, int pass,
                                    void* transfer);

void SetScriptFieldTransfer(ScriptFieldTransfer transfer);
ScriptFieldTransfer GetScriptFieldTransfer();
