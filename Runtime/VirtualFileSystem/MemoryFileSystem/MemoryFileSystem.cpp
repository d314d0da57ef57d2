/*
 * Keeps files and folders as nodes in one flat, sorted map and answers path calls by lookup in it.
 * MakeKey turns a path into its key, and the node found is read or changed while m_Mutex is held.
 * A node without contents is a folder, and the items below it are found by walking the keys that
 * sort after its own. Open gives the entry a MemoryFile with its own reference on the contents, so
 * transfers run without the lock, and Close reads the reference count to see whether the node is
 * still in use. Copy only shares contents; Open for writing separates them again.
 */
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFileSystem.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEnumeration.h"
#include "Runtime/VirtualFileSystem/FilePathEntry.h"
#include "Runtime/VirtualFileSystem/IFileAdapter.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/MultiBlocksMemoryFileData.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem/SingleBlockMemoryFileData.h"

#include <cstring>

namespace
{
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// A slash anywhere wins over a backslash, which is tried only when there is no slash: "a/b\c"
// gives "b\c", while "a\b" gives "b". Without a separator the whole path is the name, and a path
// that ends in a slash gives an empty one. The result points into the given path.
const char* LastComponent(const char* path, size_t length)
{
    for (size_t i = length; i-- > 0;)
    {
        if (path[i] == '/')
            return path + i + 1;
    }
    for (size_t i = length; i-- > 0;)
    {
        if (path[i] == '\\')
            return path + i + 1;
    }
    return path;
}
} // namespace

// The root is stored under the empty key, which is what MakeKey gives for the bare prefix with or
// without a slash. That key sorts before all others, so a walk from the root reaches every node.
MemoryFileSystem::MemoryFileSystem(const char* prefix) : m_Prefix(prefix, kMemFile)
{
    if (!m_Prefix.empty() && m_Prefix.back() == '/')
        m_Prefix.resize(m_Prefix.size() - 1);
    // The root folder.
    m_Nodes.insert(NodeMapValue(core::string(kMemFile), ZORVA_NEW(MemoryFileNode, kMemFile)()));
}

MemoryFileSystem::~MemoryFileSystem()
{
    // Erasing invalidates the iterator, so each round starts again from the beginning.
    while (!m_Nodes.empty())
        DestroyNode(m_Nodes.begin());
}

core::string MemoryFileSystem::StripPath(const char* path) const
{
    if (path == nullptr)
        path = "";
    // Only a leading prefix counts: a path that holds the prefix further in is not a memory path.
    if (std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0)
        path += m_Prefix.size();
    while (*path == '/')
        ++path;
    size_t length = std::strlen(path);
    if (length > 0 && path[length - 1] == '/')
        --length;
    return core::string(path, length, kMemFile);
}

core::string MemoryFileSystem::MakeKey(const char* path) const
{
    core::string key = StripPath(path);
    char* chars = key.data_mutable();
    // Only the letters A to Z are folded, byte for byte, so a key is as long as the path from
    // StripPath. Move depends on this when it cuts a child's path at the length of its folder's
    // path.
    for (size_t i = 0; i < key.size(); ++i)
    {
        if (chars[i] >= 'A' && chars[i] <= 'Z')
            chars[i] += 'a' - 'A';
    }
    return key;
}

// Returns null for an unknown key. The caller holds m_Mutex, and the pointer is good until
// DestroyNode runs for that node.
MemoryFileNode* MemoryFileSystem::FindNode(const core::string& key)
{
    NodeMap::iterator it = m_Nodes.find(key);
    return it != m_Nodes.end() ? it->second : nullptr;
}

// Returns an existing node whatever its kind, so a caller that asks for a file must still check
// for a folder. Parent folders are not created. The caller holds m_Mutex.
MemoryFileNode* MemoryFileSystem::GetOrCreateNode(const char* path, bool folder)
{
    core::string key = MakeKey(path);
    if (MemoryFileNode* node = FindNode(key))
        return node;

    MemoryFileNode* node = ZORVA_NEW(MemoryFileNode, kMemFile)();
    // A folder is marked by null contents alone. Copy and Move ask for a folder too, because they
    // put contents into the node themselves.
    if (!folder)
        node->contents = ZORVA_NEW(MultiBlocksMemoryFileData, kMemFile)(kMemFile);
    core::string given = StripPath(path);
    // For "mem:/Data/A.bin" the key is "data/a.bin" and givenPath keeps "Data/A.bin", so that
    // Enumerate can report the original letters.
    if (!(given == key))
        node->givenPath = given;
    m_Nodes.insert(NodeMapValue(key, node));
    return node;
}

void MemoryFileSystem::DestroyNode(NodeMap::iterator it)
{
    MemoryFileNode* node = it->second;
    // This gives up only the node's reference; a file still open on the contents keeps them alive.
    if (node->contents)
        node->contents->Release();
    ZORVA_DELETE(node, kMemFile);
    m_Nodes.erase(it);
}

// Inside means equal to the folder key or continuing it with a separator; every key is inside the root.
bool MemoryFileSystem::IsInsideFolder(const core::string& key, const core::string& folderKey) const
{
    if (folderKey.empty())
        return true;
    // The length is tested first so that memcmp stays within the key.
    if (key.size() < folderKey.size() || std::memcmp(key.c_str(), folderKey.c_str(), folderKey.size()) != 0)
        return false;
    // For the folder "data", the key "data/a" passes, while "data.bin" fails because a dot follows
    // the shared start.
    return key.size() == folderKey.size() || IsSeparator(key[folderKey.size()]);
}

bool MemoryFileSystem::Open(FilePathEntry& entry, FileOpenMode mode)
{
    if (mode < kFileOpenRead || mode > kFileOpenAppend)
        return false;

    MemoryFile* file = nullptr;
    {
        // The lock covers finding the node, changing its state and taking the file's reference, so
        // no other call can destroy the node or start a writer in between.
        Mutex::AutoLock lock(m_Mutex);
        if (mode == kFileOpenRead)
        {
            MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
            if (node == nullptr || (node->contents && node->state == MemoryFileNode::kWriting))
                return false;
            node->state = MemoryFileNode::kReading;
            file = ZORVA_NEW(MemoryFile, kMemFile)(kMemFile, node->contents, kFileOpenRead);
        }
        else
        {
            // Opening for anything but reading creates a missing file. The node may also be an
            // existing folder, which the next test refuses along with a file that already has a
            // writer.
            MemoryFileNode* node = GetOrCreateNode(entry.GetPath(), false);
            if (node->contents == nullptr || node->state == MemoryFileNode::kWriting)
                return false;
            // Contents shared by Copy must be replaced before the writer gets them, or its writes
            // would show in the other node. Clone returns a reference count of 1, which the node
            // takes over in exchange for its reference on the old contents. If cloning fails, the
            // node is left as it was.
            if (node->shared)
            {
                MemoryFileData* own = node->contents->Clone();
                if (own == nullptr)
                    return false;
                node->contents->Release();
                node->contents = own;
                node->shared = false;
            }
            node->state = MemoryFileNode::kWriting;
            file = ZORVA_NEW(MemoryFile, kMemFile)(kMemFile, node->contents, mode);
            // Write mode starts from an empty file, append mode from the end of the existing
            // bytes. A failed seek closes the file, which the validity test below turns into an
            // error.
            if (mode == kFileOpenWrite)
                file->SetLength(0);
            else if (mode == kFileOpenAppend && !file->Seek(0, kFileSeekEnd))
                file->Close();
        }
    }

    if (!file->IsValid())
    {
        ZORVA_DELETE(file, kMemFile);
        entry.SetStatus(kFileSystemErrorFailed);
        return false;
    }
    entry.SetFile(static_cast<IFile*>(file));
    entry.SetHandler(this, this);
    return true;
}

bool MemoryFileSystem::Close(FilePathEntry& entry)
{
    IFile* file = GetIFile(entry);
    if (file == nullptr)
        return true;
    // The file must go first: its destructor drops the reference that the count below would
    // otherwise include.
    ZORVA_DELETE(file, kMemFile);
    entry.SetFile(nullptr);
    entry.SetStatus(kFileSystemErrorNone);

    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    // A count of 1 means that only the node still holds the contents. With another reader open the
    // count is 2 and the state stays until a later Close. The node can be gone by now if the path
    // was deleted while open.
    if (node && (node->contents == nullptr || node->contents->GetRefCount() == 1))
        node->state = MemoryFileNode::kClosed;
    return true;
}

uint64_t MemoryFileSystem::Size(FilePathEntry& entry)
{
    // An open file answers from its own contents without the lock. Otherwise the node is asked,
    // and a folder or an unknown path gives 0.
    if (IFile* file = GetIFile(entry))
        return file->Size();
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node && node->contents ? node->contents->Size() : 0;
}

bool MemoryFileSystem::IsHandled(const char* path)
{
    return IsAbsolutePath(path);
}

core::string MemoryFileSystem::ToAbsolutePath(const char* path)
{
    return AppendPathName(m_Prefix, core::string(path ? path : ""));
}

bool MemoryFileSystem::IsAbsolutePath(const char* path)
{
    // The prefix is compared with exact letter case, although keys ignore case.
    return path != nullptr && std::strncmp(path, m_Prefix.c_str(), m_Prefix.size()) == 0;
}

void MemoryFileSystem::Bind(FilePathEntry& entry)
{
    entry.SetHandler(this, this);
}

bool MemoryFileSystem::GetParentPath(const char* path, core::string& parent)
{
    // The parent path is filled in even when the result is false; the result only tells whether a
    // node exists for it.
    parent = DeleteLastPathNameComponent(core::string(path ? path : ""));
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(MakeKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetLastPathComponent(const char* path)
{
    return LastComponent(path, std::strlen(path));
}

bool MemoryFileSystem::IsDirectory(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node && node->contents == nullptr;
}

bool MemoryFileSystem::HasMarkAttribute(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node && (node->attributes & kFileAttributeMark);
}

DateTime MemoryFileSystem::GetLastModificationTime(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    return node ? node->modificationTime : DateTime();
}

bool MemoryFileSystem::IsLocked(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    // Locked means open for writing; open readers do not count.
    return node && node->contents && node->state == MemoryFileNode::kWriting;
}

bool MemoryFileSystem::SetAttributes(FilePathEntry& entry, uint32_t mask, uint32_t value)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* node = FindNode(MakeKey(entry.GetPath()));
    if (node == nullptr)
        return false;
    // Bits outside the mask are kept. With attributes 5, mask 3 and value 2, the kept part is 4
    // and the result is 6.
    node->attributes = value | (node->attributes & ~mask);
    return true;
}

bool MemoryFileSystem::CreateAsFile(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    // The lookup and the creation share one lock, so the node made below is certain to be new.
    if (FindNode(MakeKey(entry.GetPath())))
        return false;
    GetOrCreateNode(entry.GetPath(), false);
    return true;
}

bool MemoryFileSystem::CreateAsDirectory(FilePathEntry& entry)
{
    const char* path = entry.GetPath();
    // StripPath looks for the prefix before it drops slashes, so "/mem:/data" would otherwise keep
    // "mem:" as part of its key.
    if (path[0] == '/')
        ++path;
    Mutex::AutoLock lock(m_Mutex);
    if (FindNode(MakeKey(path)))
    {
        entry.SetStatus(kFileSystemErrorAlreadyExists);
        return false;
    }
    GetOrCreateNode(path, true);
    entry.SetStatus(kFileSystemErrorNone);
    return true;
}

bool MemoryFileSystem::Delete(FilePathEntry& entry, bool recursive)
{
    core::string key = MakeKey(entry.GetPath());
    // The empty key is the root, which must stay for as long as the file system lives.
    if (key.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it = m_Nodes.find(key);
    if (it == m_Nodes.end())
        return false;
    if (it->second->contents)
    {
        DestroyNode(it);
        return true;
    }

    // A folder: its children are the keys that continue its key with "/"; keys such as data.bin beside
    // the folder data sort among them and are passed over.
    NodeMap::iterator child = std::next(it);
    while (child != m_Nodes.end() && child->first.size() >= key.size() &&
           std::memcmp(child->first.c_str(), key.c_str(), key.size()) == 0)
    {
        if (child->first.size() == key.size() || child->first[key.size()] != '/')
        {
            // A dot sorts before a slash, so "data.bin" comes between "data" and "data/a";
            // stopping here would miss the children.
            ++child;
            continue;
        }
        // The first child ends a plain delete before anything has been destroyed, so a folder that
        // is not empty stays whole.
        if (!recursive)
            return false;
        // The successor is taken first because DestroyNode invalidates only the iterator it
        // erases.
        NodeMap::iterator next = std::next(child);
        DestroyNode(child);
        child = next;
    }
    DestroyNode(m_Nodes.find(key));
    return true;
}

// Explicit locks are not supported; a file counts as locked only through an open writer.
bool MemoryFileSystem::Lock(FilePathEntry&, FileLockMode)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Touch(FilePathEntry&)
{
    Mutex::AutoLock lock(m_Mutex);
    return false;
}

bool MemoryFileSystem::Copy(FilePathEntry& source, FilePathEntry& destination)
{
    Mutex::AutoLock lock(m_Mutex);
    MemoryFileNode* from = FindNode(MakeKey(source.GetPath()));
    // Only a file without an open writer can be copied. A writer would go on changing contents
    // that both nodes then share.
    if (from == nullptr || from->contents == nullptr || from->state == MemoryFileNode::kWriting)
        return false;
    MemoryFileNode* existing = FindNode(MakeKey(destination.GetPath()));
    // An open writer would keep the replaced contents and the node would never close again.
    if (existing == from || (existing && existing->contents && existing->state == MemoryFileNode::kWriting))
        return false;

    MemoryFileNode* to = GetOrCreateNode(destination.GetPath(), true);
    // When both nodes already share the same contents, this Release cannot free them, because the
    // source node still holds a reference.
    if (to->contents)
        to->contents->Release();
    from->contents->AddRef();
    to->contents = from->contents;
    // Both sides take their own copy when first opened for writing, so neither sees the other's writes.
    to->shared = true;
    from->shared = true;
    return true;
}

bool MemoryFileSystem::Move(FilePathEntry& source, FilePathEntry& destination)
{
    core::string sourceKey = MakeKey(source.GetPath());
    if (sourceKey.empty())
        return false;
    Mutex::AutoLock lock(m_Mutex);
    // IsDirectory locks m_Mutex again, as Enumerate does further down, which works only because
    // the mutex is recursive.
    if (IsDirectory(destination))
        return false;
    MemoryFileNode* from = FindNode(sourceKey);
    if (from == nullptr)
        return false;
    MemoryFileNode* existing = FindNode(MakeKey(destination.GetPath()));
    if (existing == from || (existing && existing->contents && existing->state == MemoryFileNode::kWriting))
        return false;

    // The source first, then everything below a folder, listed by the path that made each node.
    const core::string sourcePath = from->givenPath.empty() ? sourceKey : from->givenPath;
    dynamic_array<core::string> items(kMemFile);
    items.push_back(sourcePath);
    if (from->contents == nullptr)
    {
        FileEnumerationList below(kMemFile);
        // The path has no prefix, so the records come back without one and line up with
        // sourcePath. Flags of 0 leave nothing out.
        if (!Enumerate(sourcePath.c_str(), below, true, nullptr, 0))
            return false;
        for (size_t i = 0; i < below.size(); ++i)
        {
            MemoryFileNode* node = FindNode(MakeKey(below[i].path));
            // All items are checked for open writers before the first one moves, so a refusal here
            // leaves the whole folder in place.
            if (node && node->contents && node->state == MemoryFileNode::kWriting)
                return false;
            items.push_back(core::string(below[i].path, kMemFile));
        }
    }

    core::string destinationPath(destination.GetPath(), kMemFile);
    for (size_t i = 0; i < items.size(); ++i)
    {
        NodeMap::iterator moved = m_Nodes.find(MakeKey(items[i].c_str()));
        if (moved == m_Nodes.end())
            continue;
        // With sourcePath "Data", the item "Data/A.bin" leaves "/A.bin" to be joined to the
        // destination, and the source itself leaves an empty rest. Cutting by length also works
        // for a child given as "data/A.bin", since letter case does not change the length.
        core::string rest(items[i].c_str() + sourcePath.size(), kMemFile);
        core::string newPath = rest.empty() ? destinationPath : AppendPathName(destinationPath, rest);

        MemoryFileNode* target = FindNode(MakeKey(newPath.c_str()));
        if (target)
        {
            if (target->contents)
                target->contents->Release();
            target->contents = nullptr;
            target->shared = false;
        }
        else
        {
            // Inserting into the map leaves the iterator to the source node valid.
            target = GetOrCreateNode(newPath.c_str(), true);
        }
        MemoryFileNode* node = moved->second;
        target->contents = node->contents;
        target->modificationTime = node->modificationTime;
        target->attributes = node->attributes;
        target->shared = node->shared;
        // The target has taken over the node's reference without AddRef, so the pointer is cleared
        // to keep DestroyNode from releasing it.
        node->contents = nullptr;
        DestroyNode(moved);
    }
    return true;
}

bool MemoryFileSystem::Enumerate(const char* path, FileEnumerationList& records, bool recursive, uint64_t*,
                                 uint32_t flags)
{
    core::string folderKey = MakeKey(path);
    // Records repeat the caller's style: they carry the prefix only if the given path had it.
    bool withPrefix = IsAbsolutePath(path);
    Mutex::AutoLock lock(m_Mutex);
    NodeMap::iterator it = m_Nodes.find(folderKey);
    if (it == m_Nodes.end())
        return false;

    core::string recordPath(kMemFile);
    for (++it; it != m_Nodes.end(); ++it)
    {
        const core::string& key = it->first;
        // Keys beside the folder that share its start (data.bin beside data) sort among its items.
        if (!folderKey.empty() &&
            (key.size() < folderKey.size() || std::memcmp(key.c_str(), folderKey.c_str(), folderKey.size()) != 0))
            break;
        if (!IsInsideFolder(key, folderKey))
            continue;

        // Below "data" the child part starts at index 5, after the slash; the root has no slash to
        // skip. In "data/x/y" that part is "x/y", and its slash shows an item too deep for a plain
        // listing.
        size_t childStart = folderKey.empty() ? 0 : folderKey.size() + 1;
        if (!recursive && std::strchr(key.c_str() + childStart, '/') != nullptr)
            continue;

        const MemoryFileNode* node = it->second;
        bool isDirectory = node->contents == nullptr;
        if (flags != 0)
        {
            // The name filters look at the folded key, so they see lower-case names whatever
            // letters were given.
            const char* name = LastComponent(key.c_str(), key.size());
            size_t nameLength = key.size() - (name - key.c_str());
            if (isDirectory && (flags & kEnumerateSkipDirectories))
                continue;
            if (!isDirectory && (flags & kEnumerateSkipFiles))
                continue;
            if ((flags & kEnumerateSkipClutter) && IsClutterName(name, nameLength))
                continue;
            if ((flags & kEnumerateSkipTemporaryFiles) && !isDirectory && IsTemporaryFileName(name, nameLength))
                continue;
        }

        const core::string& itemPath = node->givenPath.empty() ? key : node->givenPath;
        recordPath.clear();
        if (withPrefix)
        {
            recordPath.append(m_Prefix);
            recordPath.append("/");
        }
        recordPath.append(itemPath);
        // A cut path would name another item.
        if (!records.Add(recordPath.c_str(), recordPath.size(), node->modificationTime, isDirectory, false, false))
            return false;
    }
    return true;
}

bool MemoryFileSystem::Exists(FilePathEntry& entry)
{
    Mutex::AutoLock lock(m_Mutex);
    return FindNode(MakeKey(entry.GetPath())) != nullptr;
}

FilePathEntry CreateMemoryFileEntry(MemLabelId label, FileOpenMode mode, void* buffer, uint64_t length,
                                    bool takeOwnership)
{
    SingleBlockMemoryFileData* contents =
        ZORVA_NEW(SingleBlockMemoryFileData, label)(label, buffer, length, takeOwnership);
    MemoryFile* file = ZORVA_NEW(MemoryFile, label)(label, contents, mode);
    // The contents start with a count of 1 and the file adds its own reference. Dropping the first
    // one leaves the file as sole holder, so closing it frees the contents.
    contents->Release();
    return CreateFileEntryForIFile(label, file, true);
}
