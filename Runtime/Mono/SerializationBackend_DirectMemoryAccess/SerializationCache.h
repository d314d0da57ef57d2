#pragma once
// The process-wide cache from script class to the class's serialization command lists. Any thread reads it
// without a lock; a miss makes the class's entry outside any lock and inserts it, the loser of a race
// dropping its own. An entry names its lists at once and builds each on its first find. A clear (before the script
// domain unloads) retires the table and its entries to the end of the next frame, as growth does, and forgets what the
// script caches memoized.

#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/SerializationCommands.h"

namespace SerializationCache
{
typedef void (*EntryBuilder)(ScriptingClassPtr klass, ClassSerializationCommands& entry, bool& depthLimitReached);

// The class's lists, built on a miss; null for a null class.
ClassSerializationCommands* Get(ScriptingClassPtr klass);
// The list whose key equals the given one in both bytes, built now when this is its first find; null when
// the entry (or the list) is missing. Any thread may ask.
const SerializationCommandList* FindCommandList(ClassSerializationCommands* entry, CommandListKey key);
// Enters one list into the entry's next slot, to be built from the pass's current table on its first find;
// a tenth list is refused with an error. The depth flag is the entry's own: the argument is added to it.
void BuildCommandList(CommandListKey key, ScriptingClassPtr klass, ClassSerializationCommands& entry,
                      bool& depthLimitReached);
// Builds a list that no entry keeps (a pass whose list the entry lacks).
void BuildStandaloneCommandList(CommandListKey key, ScriptingClassPtr klass, SerializationCommandList& list);

// Builds the lists of that pass that live entries still lack: called before the pass's table is replaced
// or destroyed, so that no list is built from a table other than the one it was entered under.
void BuildListsBeforeTraitsChange(TransferKind kind);

void RegisterEntryBuilder(EntryBuilder builder);
void UnregisterEntryBuilder(EntryBuilder builder);

void Initialize();
void Cleanup();
void Clear();
// Entries in the live table (tests).
size_t GetEntryCount();
} // namespace SerializationCache
