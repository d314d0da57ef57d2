/*
 * Presents several file system handlers as one, asking the most recently added first. Most
 * operations stop at the first handler that answers true; queries where false or 0 is a real
 * answer first look for the handler in which the entry exists. Bind points an entry at the chain
 * itself, and Open passes it to a member handler, which by the interface's contract binds the
 * entry to itself on success. Later reads and writes then go to that handler, so the chain's own
 * versions only refuse.
 */
#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/VirtualFileSystem/FilePathEntry.h"

#include <cstring>

HandlerChain::HandlerChain() : m_Handlers(kMemDynamicArray) {}

// Only the pointer is stored, unchecked, and later walks call through it: it must not be null and
// must stay valid while the chain is in use.
void HandlerChain::AddHandler(FileSystemHandler* handler)
{
    m_Handlers.push_back(handler);
}

// Walks the handlers newest first and stops at the first that answers true.
template <class Function> static bool AnyNewestFirst(dynamic_array<FileSystemHandler*>& handlers, Function function)
{
    // The index is lowered after the test, so three handlers are visited as 2, 1, 0 and an empty
    // list ends at once without the unsigned index wrapping into use.
    for (size_t i = handlers.size(); i-- > 0;)
    {
        if (function(handlers[i]))
            return true;
    }
    return false;
}

// Picks the newest handler that has the path, so its answer hides older ones. If the newest holds
// "x" as a file and an older one as a folder, IsDirectory answers false; asking for the first true
// would wrongly give the folder.
FileSystemHandler* HandlerChain::FindExisting(FilePathEntry& entry)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (m_Handlers[i]->Exists(entry))
            return m_Handlers[i];
    }
    return nullptr;
}

// A handler that fails may leave its status on the entry; the walk does not clear it before asking
// the next.
bool HandlerChain::Open(FilePathEntry& entry, FileOpenMode mode)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Open(entry, mode); });
}

bool HandlerChain::ReadAt(FilePathEntry&, uint64_t, uint64_t, void*, uint64_t&)
{
    return false;
}

bool HandlerChain::Read(FilePathEntry&, uint64_t, void*, uint64_t&)
{
    return false;
}

bool HandlerChain::WriteAt(FilePathEntry&, uint64_t, uint64_t, const void*, uint64_t&)
{
    return false;
}

bool HandlerChain::Write(FilePathEntry&, uint64_t, const void*, uint64_t&)
{
    return false;
}

// An entry still bound to the chain has no file opened by it, so there is nothing to close and
// this counts as success.
bool HandlerChain::Close(FilePathEntry&)
{
    return true;
}

bool HandlerChain::Seek(FilePathEntry&, int64_t, FileSeekOrigin)
{
    return false;
}

int64_t HandlerChain::Position(FilePathEntry&)
{
    return 0;
}

bool HandlerChain::SetLength(FilePathEntry&, uint64_t)
{
    return false;
}

// 0 stands both for an empty file and for a path that no handler has.
uint64_t HandlerChain::Size(FilePathEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler ? handler->Size(entry) : 0;
}

bool HandlerChain::IsHandled(const char* path)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->IsHandled(path); });
}

// A result that differs from the input is taken as resolved by that handler. One that returns the
// text unchanged is passed over, and if all do, the path comes back as it was given.
core::string HandlerChain::ToAbsolutePath(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        core::string absolute = m_Handlers[i]->ToAbsolutePath(path);
        if (!absolute.EqualsCString(path))
            return absolute;
    }
    return core::string(path);
}

bool HandlerChain::IsAbsolutePath(const char* path)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->IsAbsolutePath(path); });
}

void HandlerChain::Bind(FilePathEntry& entry)
{
    entry.SetHandler(this, this);
}

// Bind stores nothing in the chain, so there is nothing to undo.
void HandlerChain::Release(FilePathEntry&) {}

bool HandlerChain::GetParentPath(const char* path, core::string& parent)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->GetParentPath(path, parent); });
}

const char* HandlerChain::GetLastPathComponent(const char* path)
{
    for (size_t i = m_Handlers.size(); i-- > 0;)
    {
        if (const char* component = m_Handlers[i]->GetLastPathComponent(path))
            return component;
    }
    return nullptr;
}

bool HandlerChain::IsDirectory(FilePathEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler && handler->IsDirectory(entry);
}

bool HandlerChain::HasMarkAttribute(FilePathEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler && handler->HasMarkAttribute(entry);
}

bool HandlerChain::IsSymbolicLink(FilePathEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler && handler->IsSymbolicLink(entry);
}

// The empty time means that no handler has the entry, or that the one found could not tell.
DateTime HandlerChain::GetLastModificationTime(FilePathEntry& entry)
{
    FileSystemHandler* handler = FindExisting(entry);
    return handler ? handler->GetLastModificationTime(entry) : DateTime();
}

bool HandlerChain::IsLocked(FilePathEntry& entry)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->IsLocked(entry); });
}

bool HandlerChain::SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->SetAttributes(entry, mask, value); });
}

bool HandlerChain::CreateAsFile(FilePathEntry& entry)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->CreateAsFile(entry); });
}

// The item is created in the newest handler that accepts it; one that refuses passes the request
// on to older ones.
bool HandlerChain::CreateAsDirectory(FilePathEntry& entry)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->CreateAsDirectory(entry); });
}

// Stops after one successful delete, so the same path in an older handler remains and Exists can
// still answer true afterwards.
bool HandlerChain::Delete(FilePathEntry& entry, bool recursive)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Delete(entry, recursive); });
}

bool HandlerChain::DeleteRecursively(FilePathEntry& entry)
{
    return Delete(entry, true);
}

bool HandlerChain::ResolveRealPath(FilePathEntry& entry, FilePathEntry& resolved)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->ResolveRealPath(entry, resolved); });
}

bool HandlerChain::Lock(FilePathEntry& entry, FileLockMode mode)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Lock(entry, mode); });
}

bool HandlerChain::Copy(FilePathEntry& source, FilePathEntry& destination)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Copy(source, destination); });
}

// Both entries go to the same handler in each step; the chain does not move data from one member
// to another.
bool HandlerChain::Move(FilePathEntry& source, FilePathEntry& destination)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Move(source, destination); });
}

bool HandlerChain::IsPresent(FilePathEntry& entry, uint32_t options)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->IsPresent(entry, options); });
}

bool HandlerChain::GetFileLocation(FilePathEntry& entry, core::string& path, uint64_t& offset, uint64_t& size)
{
    return AnyNewestFirst(m_Handlers,
                          [&](FileSystemHandler* h) { return h->GetFileLocation(entry, path, offset, size); });
}

bool HandlerChain::Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t* totalSize,
                             uint32_t flags)
{
    // Unlike the other walks this one asks every handler, because a folder's contents may be
    // spread over several. The |= keeps calling after a success, where || would stop. A name
    // present in two handlers can be listed twice, and totalSize adds up across them.
    bool any = false;
    for (size_t i = m_Handlers.size(); i-- > 0;)
        any |= m_Handlers[i]->Enumerate(path, records, recursive, totalSize, flags);
    return any;
}

// Uses the same order and test as FindExisting, so true here means that the lookup finds a handler
// too, as long as the files do not change in between.
bool HandlerChain::Exists(FilePathEntry& entry)
{
    return AnyNewestFirst(m_Handlers, [&](FileSystemHandler* h) { return h->Exists(entry); });
}
