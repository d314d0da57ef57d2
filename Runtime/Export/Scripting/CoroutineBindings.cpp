/*
 * Casts the untyped record address back to Coroutine for cleanup.
 */
#include "Runtime/Export/Scripting/CoroutineBindings.h"

#include "Runtime/Mono/Coroutine.h"

void Coroutine_CUSTOM_ReleaseCoroutine(void* record)
{
    Coroutine::CleanupCoroutineGC(static_cast<Coroutine*>(record));
}
