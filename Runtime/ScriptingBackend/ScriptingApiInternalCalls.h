#pragma once
// Registration of internal calls: every (name, native function) pair is shown to the observers first, in
// the order they were added, then entered into the script runtime's table. Registration runs once, on the
// main thread, during scripting start; nothing here is locked.

namespace ScriptingApi
{

typedef void (*NativeFunction)();
typedef void (*InternalCallObserver)(const char* name, NativeFunction function);

void AddInternalCall(const char* name, NativeFunction function);
template <class F> void AddInternalCall(const char* name, F* function)
{
    AddInternalCall(name, reinterpret_cast<NativeFunction>(function));
}

// Sees only registrations made after it was added; there is no removal.
void AddInternalCallObserver(InternalCallObserver observer);

} // namespace ScriptingApi

// The generated list of every internal call the engine has, in a fixed order (the order shows only to
// observers: the table keys on names).
void RegisterAllInternalCalls();
