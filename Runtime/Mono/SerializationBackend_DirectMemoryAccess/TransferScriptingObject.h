#pragma once
// The entries through which a host's transfer serializes its script object: one per pass. Each finds the
// class's command list of the pass (memoized in the script cache when one is given), runs it over the
// object, then transfers the registry of objects serialized by reference when any was met.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"
#include "Runtime/Scripting/ScriptingTypes.h"

class FastBinaryRead;
class FastBinaryWrite;
class SafeBinaryRead;
class TypeTreeBuilder;
class ReferenceRemapTransfer;
class Object;
struct MonoScriptCache;

void TransferScriptingObject(FastBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache = nullptr);
void TransferScriptingObject(FastBinaryWrite& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache = nullptr);
void TransferScriptingObject(SafeBinaryRead& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache = nullptr);
void TransferScriptingObject(TypeTreeBuilder& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache = nullptr);
void TransferScriptingObject(ReferenceRemapTransfer& transfer, ScriptingObjectPtr object, ScriptingClassPtr klass,
                             MonoScriptCache* cache = nullptr);

// The script-field transfer of script hosts (the ScriptFieldTransfer link).
void TransferScriptFieldsOfHost(Object& host, ScriptingObjectPtr instance, MonoScriptCache* cache, int pass,
                                void* transfer);

// The class's command lists: memoized in the script cache when one is given.
ClassSerializationCommands* GetClassSerializationCommands(ScriptingClassPtr klass, MonoScriptCache* cache);
// Runs the class's list of one pass over a script object; a list the entry lacks is built for this call.
void RunClassSerializationCommands(CommandListKey key, void* pass, ClassSerializationCommands* entry,
                                   ScriptingObjectPtr object, ScriptingClassPtr klass);
