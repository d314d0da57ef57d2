#pragma once
// Native end of the internal call of ZorvaEngine.Coroutine: its finalizer hands the coroutine record back.

void Coroutine_CUSTOM_ReleaseCoroutine(void* record);
