#pragma once
// Lets an asynchronous flow wait until every activity it started (a tween, an open window, a download
// consent) has ended: owners acquire once per activity and release when it ends; the first fall from one to
// zero fulfils the counter for good. A counter never acquired never fulfils. Main thread only: the count is
// a plain integer.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Object.h"
#include "Tarvik/Task.h"

#include <cstdint>

namespace Game
{
class LockCounter : public Tarvik::Object
{
    TARVIK_CLASS(LockCounter, Tarvik::Object)

public:
    LockCounter();

    LockCounter* Acquire()
    {
        ++count;
        return this;
    }
    // Fulfils the counter when the count was exactly 1; a counter already fulfilled stays as it is.
    void Release();
    // What a flow awaits: completes with true once the counter is fulfilled, at once when it already is.
    Tarvik::TaskOf<bool>* get_Notifier() { return completion->get_Task(); }

    int32_t count = 0;
    Tarvik::TaskCompletionSource<bool>* completion = nullptr;
};
} // namespace Game
