/*
 * Combines, removes, compares and converts delegates, and keeps the table of wrappers through
 * which delegates made from native functions are called. A delegate without an invocation list is
 * its own single entry; Combine and Remove flatten their operands into entries and build a new
 * delegate through FromEntries, leaving the operands unchanged. A combined delegate also mirrors
 * the fields of its last entry, so code that reads those fields must check for a list first.
 */
#include "Tarvik/Delegate.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Invoke.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace Tarvik
{

namespace
{
// The entries of a delegate, on the caller's stack (seen by the collector).
std::vector<DelegateBase*> Entries(const DelegateBase* d)
{
    std::vector<DelegateBase*> entries;
    for (int32_t i = 0; i < d->EntryCount(); ++i)
        entries.push_back(d->EntryAt(i));
    return entries;
}

// The classes must be identical; a base and a class derived from it are refused too.
void CheckSameClass(const DelegateBase* a, const DelegateBase* b)
{
    if (a->GetClass() != b->GetClass())
        Throw<ArgumentException>("Delegates must be of the same type.");
}
} // namespace

void* detail::AllocateClosure(std::size_t bytes)
{
    return GC::Alloc(bytes);
}

namespace
{
// Shared by all threads, so both registration and lookup hold the mutex while they touch the map.
struct NativeCallWrappers
{
    std::mutex mutex;
    std::unordered_map<const Class*, void*> byClass;
};
NativeCallWrappers& Wrappers()
{
    // Built on first use, so a class registered during static initialisation finds the table
    // ready.
    static NativeCallWrappers wrappers;
    return wrappers;
}
} // namespace

void detail::SetNativeCallWrapper(Class* delegateClass, void* wrapper)
{
    NativeCallWrappers& wrappers = Wrappers();
    std::lock_guard<std::mutex> lock(wrappers.mutex);
    // A class that already has a wrapper keeps it, since emplace does not overwrite.
    wrappers.byClass.emplace(delegateClass, wrapper);
}

void* detail::NativeCallWrapperOf(const Class* delegateClass)
{
    NativeCallWrappers& wrappers = Wrappers();
    std::lock_guard<std::mutex> lock(wrappers.mutex);
    // Walking up the bases lets a named delegate type find the wrapper registered for the
    // signature class it derives from.
    for (const Class* k = delegateClass; k != nullptr; k = k->GetParent())
    {
        auto found = wrappers.byClass.find(k);
        if (found != wrappers.byClass.end())
            return found->second;
    }
    return nullptr;
}

DelegateBase* DelegateBase::FromNativeFunction(Class* delegateClass, void* wrapper, void* function)
{
    auto* d = As<DelegateBase>(NewObject(delegateClass));
    if (d == nullptr)
        Throw<ArgumentException>("The type cannot hold a delegate.");
    d->m_thunk = wrapper;
    d->m_isStatic = true; // its function pointer is the native function itself
    // Copies the bytes of the pointer itself, not what it points to; the wrapper and
    // ToFunctionPointer read them back the same way.
    std::memcpy(d->m_function, static_cast<const void*>(&function), sizeof(function));
    return d;
}

DelegateBase* DelegateBase::EntryAt(int32_t index) const
{
    if (m_invocationList == nullptr)
    {
        if (index != 0)
            detail::ThrowIndexOutOfRange();
        return const_cast<DelegateBase*>(this);
    }
    return (*m_invocationList)[index];
}

DelegateBase* DelegateBase::FromEntries(const DelegateBase* model, std::span<DelegateBase* const> entries)
{
    if (entries.empty())
        return nullptr;
    // A lone entry is returned as the same object, so removing down to one handler gives back the
    // original delegate without a list.
    if (entries.size() == 1)
        return entries.front();
    auto* combined = static_cast<DelegateBase*>(NewObject(model->GetClass()));
    if (combined == nullptr)
        Throw<InvalidOperationException>("delegate class cannot be instantiated");
    Array<DelegateBase*>* list = Array<DelegateBase*>::New(static_cast<int64_t>(entries.size()));
    for (std::size_t i = 0; i < entries.size(); ++i)
        (*list)[static_cast<int64_t>(i)] = entries[i];
    combined->SetInvocationList(list);
    return combined;
}

void DelegateBase::SetInvocationList(Array<DelegateBase*>* list)
{
    m_invocationList = list;
    // The list must not be empty. FromEntries ensures this by getting here with two or more
    // entries.
    DelegateBase* last = (*list)[list->Length() - 1];
    // Fields of the last entry, as script code sees them through Target.
    m_thunk = last->m_thunk;
    m_target = last->m_target;
    // A small closure lives in the function slot of the last entry. The copied address still
    // points into that entry, not into this delegate's own slot.
    m_closure = last->m_closure;
    m_isStatic = last->m_isStatic;
    std::memcpy(m_function, last->m_function, sizeof(m_function));
}

DelegateBase* DelegateBase::Combine(DelegateBase* a, DelegateBase* b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    CheckSameClass(a, b);
    std::vector<DelegateBase*> entries = Entries(a);
    std::vector<DelegateBase*> more = Entries(b);
    entries.insert(entries.end(), more.begin(), more.end());
    return FromEntries(a, entries);
}

DelegateBase* DelegateBase::Remove(DelegateBase* source, DelegateBase* value)
{
    if (source == nullptr)
        return nullptr;
    if (value == nullptr)
        return source;
    CheckSameClass(source, value);
    std::vector<DelegateBase*> entries = Entries(source);
    std::vector<DelegateBase*> remove = Entries(value);
    if (remove.size() > entries.size())
        return source;
    // Tries the latest position first; the decrement in the condition lets the unsigned index
    // reach 0 and stop. With entries A, B, A, B and A, B to remove, start begins at 3, the first
    // try is at 2, and the first A, B remains.
    for (std::size_t start = entries.size() - remove.size() + 1; start-- > 0;)
    {
        bool match = true;
        for (std::size_t i = 0; i < remove.size() && match; ++i)
            match = entries[start + i]->SameEntry(remove[i]);
        if (match)
        {
            entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(start),
                          entries.begin() + static_cast<std::ptrdiff_t>(start + remove.size()));
            return FromEntries(source, entries);
        }
    }
    return source;
}

bool DelegateBase::SameEntry(const DelegateBase* other) const
{
    // The whole slot is compared, which works for shorter pointers because its unused bytes start
    // as zero. Two delegates made separately from the same lambda have different closure
    // addresses, so they differ here.
    return m_thunk == other->m_thunk && m_target == other->m_target && m_closure == other->m_closure &&
           std::memcmp(m_function, other->m_function, sizeof(m_function)) == 0;
}

bool DelegateBase::Equals(Object* other)
{
    auto* d = As<DelegateBase>(other);
    if (d == nullptr || d->GetClass() != GetClass() || d->EntryCount() != EntryCount())
        return false;
    // Entries are compared pairwise, so order counts: A, B does not equal B, A.
    for (int32_t i = 0; i < EntryCount(); ++i)
    {
        if (!EntryAt(i)->SameEntry(d->EntryAt(i)))
            return false;
    }
    return true;
}

int32_t DelegateBase::GetHashCode()
{
    // Equal delegates agree on these two fields, even combined ones, whose fields come from their
    // last entry. The closure and function slot are left out, which can only add collisions.
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(m_thunk) >> 4) ^
           (m_target != nullptr ? m_target->GetHashCode() : 0);
}

void* DelegateBase::ToFunctionPointer() const
{
    // The list needs its own test: a combined delegate copies m_isStatic from its last entry and
    // would otherwise pass, yielding only that entry's function.
    if (m_invocationList != nullptr || !m_isStatic)
        Throw<ArgumentException>("Only a delegate of a static function can become a function pointer.");
    void* fn;
    std::memcpy(&fn, m_function, sizeof(fn));
    return fn;
}

} // namespace Tarvik
