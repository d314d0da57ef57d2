#pragma once
// The process-wide cache from script class to the class's serialization command lists. Any thread reads it
// without a lock; a miss builds the class's lists outside any lock and inserts them, the loser of a race
// dropping its own. A clear (before the script domain unloads) retires the table and its entries to the
// end of the next frame, as growth does, and forgets what the script caches memoized.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

namespace SerializationCache
{
typedef void (*EntryBuilder)(ScriptingClassPtr klass, ClassSerializationCommands& entry, bool& depthLimitReached);

// The class's lists, built on a miss; null for a null class.
ClassSerializationCommands* Get(ScriptingClassPtr klass);
// The list whose key equals the given one in both bytes; null when the entry (or the list) is missing.
const SerializationCommandList* FindCommandList(const ClassSerializationCommands* entry, CommandListKey key);
// Builds one list into the entry's next slot; a tenth list is refused with an error.
void BuildCommandList(CommandListKey key, ScriptingClassPtr klass, ClassSerializationCommands& entry,
                      bool& depthLimitReached);
// Builds a list that no entry keeps (a pass whose list the entry lacks).
void BuildStandaloneCommandList(CommandListKey key, ScriptingClassPtr klass, SerializationCommandList& list);

void RegisterEntryBuilder(EntryBuilder builder);
void UnregisterEntryBuilder(EntryBuilder builder);

void Initialize();
void Cleanup();
void Clear();
// Entries in the live table (tests).
size_t GetEntryCount();
} // namespace SerializationCache
