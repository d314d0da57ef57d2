#pragma once
// What a script host needs of the scripting bridge beyond the script asset and its cache: creating and
// linking its instance, the class's status and type name. The script-field transfer is the one link
// installed at start-up (InstallScriptFieldTransfer), since script-field serialization fills it.

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class MonoScript;

// The script asset published or being read under the ID, or null when it is not a script asset.
MonoScript* FindScriptAsset(InstanceID scriptID);
// A new instance with its constructor run; a constructor exception is logged with the host's ID.
ScriptingObjectPtr NewScriptInstanceForHost(ScriptingClassPtr klass, Object& host);
// The host whose new instance this is while its constructor runs (the peer is written after it); null
// otherwise. A scriptable object's constructor asks, so that it does not make a second host.
Object* FindHostConstructingInstance(ScriptingObjectPtr instance);
// Links the instance to the host as its script wrapper.
void AttachScriptWrapper(ScriptingObjectPtr instance, Object& host);
// The script-cache status of a class (see MonoScriptCache::scriptStatus).
int32_t GetScriptClassStatus(ScriptingClassPtr klass);
// The runtime's assembly-qualified type name of the class; lives until the next call (main thread).
const char* GetScriptClassAssemblyQualifiedName(ScriptingClassPtr klass);

void InstallScriptFieldTransfer();
