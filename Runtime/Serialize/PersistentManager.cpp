/*
 * Opens serialized files by path, maps their stored objects to instance IDs and back, and reads
 * those objects into memory. An ID goes through the remapper to a file index and local identifier,
 * the file's slot is opened on first use, and the object is produced and read as an entry of
 * m_Integration. References met during a read add entries that later passes read, after which the
 * batch is published and awakened. m_Mutex guards the slots, name spaces and active file indices
 * and is taken before m_IntegrationMutex, which guards the table; a thread may lock either one
 * again while holding it.
 */
#include "Runtime/Serialize/PersistentManager.h"

#include <algorithm>

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/ScriptHostServices.h"
#include "Runtime/Mono/SerializationBackend_DirectMemoryAccess/DeferredScriptReferences.h"
#include "Runtime/Scripting/ManagedReference/ManagedObjectHost.h"
#include "Runtime/Scripting/ManagedReference/SerializableManagedRef.h"
#include "Runtime/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/Serialize/SerializationCaching/FileCacherRead.h"
#include "Runtime/Serialize/SerializedFileFormat.h"
#include "Runtime/Serialize/SerializedObjectIdentifier.h"
#include "Runtime/Serialize/TransferFunctions/SerializeConversions.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_ringbuffer.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

namespace
{
const size_t kStreamBlockSize = 7168;
// Null before CreatePersistentManager and again after DestroyPersistentManager; the conversion
// callbacks below reach the manager through it.
PersistentManager* s_Manager = nullptr;

// Makes the key under which PathToFileIndex stores a path, so two spellings that differ only in
// case share one file index.
core::string ToLowerASCII(const core::string& text)
{
    core::string lower(text);
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = ToLower(lower[i]);
    return lower;
}

// Orders two strings without regard to case. When neither is less than the other they count as
// equal, which is how the redirect lookups recognise a match: "Level1" and "level1" name the same
// redirect.
bool LessFolded(const core::string& a, const core::string& b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i)
    {
        // Compared as unsigned so that bytes above 127 sort after ASCII whether or not plain char
        // is signed.
        const unsigned char x = static_cast<unsigned char>(ToLower(a[i]));
        const unsigned char y = static_cast<unsigned char>(ToLower(b[i]));
        if (x != y)
            return x < y;
    }
    // With a shared prefix the shorter string comes first, so "data" sorts before "Data2".
    return a.size() < b.size();
}

// Takes the locks the flags do not say are held, and gives back only those.
class ScopedLock
{
public:
    // flags is the caller's own variable and is updated here, so calls that are passed it
    // afterwards know what is held. With flags = kMutexLock and both locks wanted, only
    // kIntegrationMutexLock is taken and later given back.
    ScopedLock(PersistentManager& manager, uint32_t& flags, uint32_t wanted) : m_Manager(manager), m_Taken(wanted & ~flags)
    {
        m_Manager.Lock(m_Taken);
        flags |= m_Taken;
        m_Flags = &flags;
    }
    ~ScopedLock() { Release(); }
    // Can be called before the scope ends. Clearing m_Taken makes the destructor's second call do
    // nothing, and clearing the bits in the flags lets later callees take the locks themselves.
    void Release()
    {
        if (m_Taken == 0)
            return;
        m_Manager.Unlock(m_Taken);
        *m_Flags &= ~m_Taken;
        m_Taken = 0;
    }

private:
    PersistentManager& m_Manager;
    uint32_t m_Taken;
    uint32_t* m_Flags;
};

// Write direction of a reference. File number 0 with identifier 0 stands for no object, and is
// also the answer when there is no manager.
void ConvertInstanceIDToLocal(InstanceID instanceID, LocalSerializedObjectIdentifier& identifier)
{
    int32_t fileNumber = 0;
    int64_t localIdentifier = 0;
    if (s_Manager != nullptr)
        s_Manager->InstanceIDToLocalIdentifier(instanceID, fileNumber, localIdentifier);
    identifier.localSerializedFileIndex = fileNumber;
    identifier.localIdentifierInFile = localIdentifier;
}

InstanceID ConvertLocalToInstanceID(const LocalSerializedObjectIdentifier& identifier, TransferInstructionFlags)
{
    return s_Manager != nullptr ? s_Manager->LocalIdentifierToInstanceID(identifier.localSerializedFileIndex,
                                                                         identifier.localIdentifierInFile)
                                : kInstanceIDNone;
}

// On a loading thread the manager's thread-safe resolution; otherwise the registry, then a load.
Object* ResolveReference(InstanceID instanceID, TransferInstructionFlags flags)
{
    // kLockFlagNone makes the manager take both locks itself, even when this thread already holds
    // them further up the stack. The object returned may be produced but not yet read; its data
    // follows in ReadRequestedReferences.
    if (flags & TransferThreadedLoad)
        return s_Manager->ProduceForReference(instanceID, kLockFlagNone);
    if (Object* object = Object::IDToPointer(instanceID))
        return object;
    // LoadByInstanceID refuses to run while this thread is in the middle of an object read, so
    // this path serves references followed outside one.
    return s_Manager->LoadByInstanceID(instanceID);
}

// Installed by CreatePersistentManager; reference transfers reach the manager through these three
// functions.
const PersistentReferenceConversion kReferenceConversion = {&ConvertInstanceIDToLocal, &ConvertLocalToInstanceID,
                                                            &ResolveReference};
} // namespace

// LoadProgress ----------------------------------------------------------------------------------------------

void LoadProgress::AddLoaded(float count)
{
    // Capped at total, so extra counts cannot push the bar past maxProgress. With total 200,
    // loaded 50 and maxProgress 0.9 the reported value is 0.9 * 50 / 200 = 0.225; a total of 0
    // reports 1 instead of dividing by it.
    loaded = std::min(loaded + count, total);
    if (progressOut != nullptr)
    {
        // Polled by the main thread while a loading thread advances it.
        float progress = total == 0.0f ? 1.0f : maxProgress * loaded / total;
        __atomic_store(progressOut, &progress, __ATOMIC_RELAXED);
    }
}

void LoadProgress::ObjectLoaded(Object* object) const
{
    // Callbacks run in list order on the thread that reads, while m_Mutex is held and before the
    // object is awakened.
    for (const Callback& callback : objectLoadedCallbacks)
        callback.function(object, callback.userData);
}

// A node of the integration table: the next link beside the ID and its entry.
constexpr size_t kIntegrationNodeSize = 48;

// Creation --------------------------------------------------------------------------------------------------

void CreatePersistentManager()
{
    // The manager must exist before the conversion table is installed, because the table's
    // functions go through s_Manager.
    s_Manager = ZORVA_NEW(PathNamePersistentManager, kMemManager)(kMemManager);
    SetPersistentReferenceConversion(&kReferenceConversion);
    RegisterBasicConversions();
}

void DestroyPersistentManager()
{
    if (s_Manager == nullptr)
        return;
    // Removed before the manager is deleted, so that no reference conversion is directed at an
    // object being torn down.
    SetPersistentReferenceConversion(nullptr);
    ZORVA_DELETE(s_Manager, kMemManager);
    s_Manager = nullptr;
}

// Valid only between creation and destruction, since the pointer is not checked. Code that may run
// outside that span uses GetPersistentManagerPtr and tests for null.
PersistentManager& GetPersistentManager()
{
    return *s_Manager;
}

PersistentManager* GetPersistentManagerPtr()
{
    return s_Manager;
}

// An active file index of -1 means no object is being read or written. The integration table
// allocates its nodes from m_IntegrationNodePool, so the pool has to be constructed before the
// table and outlive it.
PersistentManager::PersistentManager(MemLabelId label)
    : m_Remapper(ZORVA_NEW(Remapper, kMemSerialization)()),
      m_ActiveReadFileIndex(-1),
      m_ActiveWriteFileIndex(-1),
      m_IntegrationNodePool(kMemSerialization, kIntegrationNodeSize, 64 * 1024),
      m_Integration(0, std::hash<InstanceID>(), std::equal_to<InstanceID>(),
                    PooledNodeAllocator<IntegrationPair>(&m_IntegrationNodePool)),
      m_LoadReferencedObjects(false),
      m_Abort(false),
      m_Label(label)
{
}

PersistentManager::~PersistentManager()
{
    Mutex::AutoLock lock(m_Mutex);
    // Passing true also frees the lists of destroyed identifiers, which the slots own through
    // plain pointers.
    for (StreamEntry& entry : m_Streams)
        CloseStream(entry, true);
    ZORVA_DELETE(m_Remapper, kMemSerialization);
    m_Remapper = nullptr;
}

// Level 1 is m_Mutex and level 2 is m_IntegrationMutex. Taking them in this one order keeps two
// threads that need both from waiting on each other, so a caller must not ask for level 1 first
// while it holds only level 2.
void PersistentManager::Lock(uint32_t flags)
{
    if (flags & kMutexLock)
        m_Mutex.Lock();
    if (flags & kIntegrationMutexLock)
        m_IntegrationMutex.Lock();
}

// Gives the locks back in the reverse order of Lock.
void PersistentManager::Unlock(uint32_t flags)
{
    if (flags & kIntegrationMutexLock)
        m_IntegrationMutex.Unlock();
    if (flags & kMutexLock)
        m_Mutex.Unlock();
}

// Streams ---------------------------------------------------------------------------------------------------

void PersistentManager::AddStreamSlot()
{
    // PathToFileIndex can get here with m_Mutex already held or not, so the lock is taken again.
    // The three containers grow together because one file index addresses all of them.
    Mutex::AutoLock lock(m_Mutex);
    m_Streams.push_back(StreamEntry());
    m_GlobalToLocal.emplace_back();
    m_LocalToGlobal.emplace_back();
}

// Returns the slot, opening its file on first use. When the path is unknown, the file does not
// exist or opening fails, the slot comes back with a null file, so callers test entry.file. A
// failure is not final: the next call tries again. Needs m_Mutex held and an index within
// m_Streams.
PersistentManager::StreamEntry& PersistentManager::StreamAt(int32_t fileIndex)
{
    StreamEntry& entry = m_Streams[fileIndex];
    if (entry.file != nullptr)
        return entry;
    const core::string name = FileIndexToPath(fileIndex);
    if (name.empty())
        return entry;
    // The slot keeps the name it was registered under; redirects apply only here, so one set
    // before the file is opened takes effect and a later one waits until it is closed and
    // reopened.
    const core::string path = ResolvePath(name);
    if (!IsFileCreated(path))
        return entry;
    const uint32_t options = IsBuiltinResourcesPath(name.c_str()) ? static_cast<uint32_t>(TransferBuiltinResources) : 0u;

    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // Up to two resource images are looked for beside the file. One that does not exist stays
    // null, as does the third element.
    ResourceImage* images[3] = {nullptr, nullptr, nullptr};
    for (int i = 0; i < 2; ++i)
    {
        const core::string resourcePath = GetResourceImagePath(path, i);
        if (IsFileCreated(resourcePath))
            images[i] = ZORVA_NEW(ResourceImage, kMemFile)(resourcePath);
    }
    entry.openResult = file->Open(path, images, kStreamBlockSize, false, options, 0, SerializedFile::kWholeStream);
    // The entry of a later slot may have moved while the file was opened (a new slot): look it up again.
    StreamEntry& current = m_Streams[fileIndex];
    if (current.openResult != SerializedFile::kOpenSucceeded)
    {
        file->Release();
        return current;
    }
    // Stored only after a successful open, so a non-null file always means a usable one to the
    // test at the top.
    current.file = file;
    BuildNameSpaces(m_Streams[fileIndex], fileIndex);
    // Indexed afresh because building the name spaces can register new files, and adding their
    // slots may move the entries.
    return m_Streams[fileIndex];
}

// Fills both directions between the file numbers stored inside one file and the manager's global
// indices. Stored number 0 is the file itself and n is its nth external. For file 5 whose
// externals have indices 2 and 7, local to global becomes 0 to 5, 1 to 2 and 2 to 7.
void PersistentManager::BuildNameSpaces(StreamEntry& entry, int32_t fileIndex)
{
    // Copied out first: RegisterFileRecord below can add slots, after which the entry reference
    // may no longer be valid.
    SerializedFile* file = entry.file;
    const dynamic_array<ExternalFileReference>& externals = file->GetExternals();
    for (size_t n = 1; n <= externals.size(); ++n)
    {
        FileIdentifier record;
        record.pathName = externals[n - 1].pathName;
        for (int i = 0; i < 4; ++i)
            record.guid[i] = externals[n - 1].guid[i];
        record.type = externals[n - 1].type;
        // Bit 1 of the options asks for an unknown path to be registered, so externals receive an
        // index, though not an open file, as soon as the file naming them opens.
        const int32_t global = RegisterFileRecord(record, 3);
        // An external without an index leaves its number unmapped, and references through that
        // number resolve to kInstanceIDNone.
        if (global < 0)
            continue;
        m_GlobalToLocal[fileIndex][global] = static_cast<int32_t>(n);
        m_LocalToGlobal[fileIndex][static_cast<int32_t>(n)] = global;
    }
    // Written after the externals, so a file that lists itself as an external still maps back to
    // 0.
    m_GlobalToLocal[fileIndex][fileIndex] = 0;
    m_LocalToGlobal[fileIndex][0] = fileIndex;
}

// Opens the file if need be. A negative index, one past the slots and a file that cannot be opened
// all give null.
SerializedFile* PersistentManager::FileAtIndex(int32_t fileIndex, uint32_t lockFlags)
{
    if (fileIndex < 0)
        return nullptr;
    ScopedLock lock(*this, lockFlags, kMutexLock);
    if (static_cast<size_t>(fileIndex) >= m_Streams.size())
        return nullptr;
    return StreamAt(fileIndex).file;
}

SerializedFile* PersistentManager::FileAtPath(const core::string& path, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kMutexLock);
    // lockFlags includes kMutexLock by now, so the nested call does not lock again. An unknown
    // path is registered and gets a slot even if no file is there.
    return FileAtIndex(PathToFileIndex(path, true), lockFlags);
}

// A redirect is followed once: its target is returned as it stands and not looked up again. Other
// paths go to the file system, or come back unchanged when there is none.
core::string PersistentManager::ResolvePath(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    auto found = std::lower_bound(m_Redirects.begin(), m_Redirects.end(), path,
                                  [](const std::pair<core::string, core::string>& entry, const core::string& key)
                                  { return LessFolded(entry.first, key); });
    // lower_bound yields the first entry not less than the path, which may be a different one.
    // With redirects for "a" and "c", looking up "B" stops at "c", and since "B" is less than "c"
    // there is no match.
    if (found != m_Redirects.end() && !LessFolded(path, found->first))
        return found->second;
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    return fileSystem != nullptr ? fileSystem->ToAbsolutePath(path.c_str()) : path;
}

// Adds or replaces a redirect, or removes it when target is empty. An already open stream is not
// touched.
void PersistentManager::SetPathRedirect(const core::string& path, const core::string& target)
{
    Mutex::AutoLock lock(m_Mutex);
    // The insertion below uses this position, which keeps m_Redirects sorted for the binary search
    // in ResolvePath.
    auto found = std::lower_bound(m_Redirects.begin(), m_Redirects.end(), path,
                                  [](const std::pair<core::string, core::string>& entry, const core::string& key)
                                  { return LessFolded(entry.first, key); });
    const bool exists = found != m_Redirects.end() && !LessFolded(path, found->first);
    if (target.empty())
    {
        if (exists)
            m_Redirects.erase(found);
    }
    else if (exists)
        found->second = target;
    else
        m_Redirects.insert(found, std::make_pair(path, target));
}

bool PersistentManager::OpenExternalStream(const core::string& path, const core::string& actualPath, uint32_t options,
                                           uint32_t startOffset, uint32_t length)
{
    // Held from the check for an open stream until the file is stored, so two threads cannot both
    // fill the slot.
    Mutex::AutoLock lock(m_Mutex);
    // Callers go on using path as the name, while the bytes come from actualPath. The slot is
    // created here if the path is new.
    const int32_t fileIndex = PathToFileIndex(path, true);
    if (m_Streams[fileIndex].file != nullptr)
    {
        ErrorString("Trying to load a stream which is already loaded.");
        return false;
    }
    if (!IsFileCreated(actualPath))
        return false;
    SerializedFile* file = ZORVA_NEW(SerializedFile, kMemSerialization)(kMemSerialization);
    // Only the part given by startOffset and length is opened, and no resource images are
    // attached. The file reaches the slot only on success, so a failure leaves the slot closed.
    if (file->Open(actualPath, nullptr, kStreamBlockSize, false, options, startOffset, length) !=
        SerializedFile::kOpenSucceeded)
    {
        file->Release();
        return false;
    }
    // The mark keeps CloseIdleStreams from closing a stream that StreamAt might not be able to
    // reopen from its path alone.
    file->SetIsExternalStream(true);
    m_Streams[fileIndex].file = file;
    m_Streams[fileIndex].openResult = 0;
    BuildNameSpaces(m_Streams[fileIndex], fileIndex);
    // The set of paths has its own mutex so that IsExternalStreamPath can answer without waiting
    // for a load that holds m_Mutex.
    Mutex::AutoLock pathLock(m_PathSetMutex);
    m_ExternalStreamPaths.insert(path);
    return true;
}

// Releases the file but keeps the slot and its index. With freeDestroyedMarks false the list of
// destroyed identifiers survives, so those objects stay hidden when the file is opened again.
// Clearing the name spaces is left to the caller.
void PersistentManager::CloseStream(StreamEntry& entry, bool freeDestroyedMarks)
{
    if (freeDestroyedMarks && entry.destroyedLocalIDs != nullptr)
    {
        ZORVA_DELETE(entry.destroyedLocalIDs, kMemSerialization);
        entry.destroyedLocalIDs = nullptr;
    }
    if (entry.file != nullptr)
        entry.file->Release();
    // Null makes StreamAt open the file again on the next request.
    entry.file = nullptr;
}

void PersistentManager::CloseStreamAtPath(const core::string& path, bool freeDestroyedMarks)
{
    Mutex::AutoLock lock(m_Mutex);
    // Looked up without creating, so closing an unknown path does not register it.
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex < 0 || m_Streams[fileIndex].file == nullptr)
        return;
    CloseStream(m_Streams[fileIndex], freeDestroyedMarks);
    // The name spaces belong to the open file and are rebuilt by BuildNameSpaces when it reopens.
    // The remapper is left alone, so instance IDs already given out for the file remain valid.
    m_GlobalToLocal[fileIndex].clear();
    m_LocalToGlobal[fileIndex].clear();
    Mutex::AutoLock pathLock(m_PathSetMutex);
    m_ExternalStreamPaths.erase(path);
}

void PersistentManager::CloseIdleStreams()
{
    Mutex::AutoLock lock(m_Mutex);
    int closed = 0;
    int kept = 0;
    for (size_t i = 0; i < m_Streams.size(); ++i)
    {
        StreamEntry& entry = m_Streams[i];
        if (entry.file == nullptr)
            continue;
        // External streams, files carrying the manager's mark and files with destroyed identifiers
        // stay open. Closing the last kind here would also drop its marks and bring the destroyed
        // objects back.
        if (entry.file->IsExternalStream() || entry.file->HasPersistentManagerMark() ||
            entry.destroyedLocalIDs != nullptr)
        {
            ++kept;
            continue;
        }
        CloseStream(entry, true);
        m_GlobalToLocal[i].clear();
        m_LocalToGlobal[i].clear();
        ++closed;
    }
    PrintConsole("Unloading %d Unused Serialized files (Serialized files now loaded: %d)\n", closed, kept);
}

bool PersistentManager::IsStreamOpen(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    // Asks only about the present state: it neither registers the path nor opens the file.
    const int32_t fileIndex = PathToFileIndex(path, false);
    return fileIndex >= 0 && m_Streams[fileIndex].file != nullptr;
}

bool PersistentManager::IsExternalStreamPath(const core::string& path)
{
    // Takes only the set's own mutex, never m_Mutex.
    Mutex::AutoLock lock(m_PathSetMutex);
    return m_ExternalStreamPaths.count(path) != 0;
}

// Identifiers -----------------------------------------------------------------------------------------------

InstanceID PersistentManager::LocalIdentifierToInstanceID(int32_t fileIndex, int32_t localFileNumber,
                                                          int64_t localIdentifier, uint32_t lockFlags)
{
    // A stored identifier of 0 is a null reference, whatever file number accompanies it.
    if (localIdentifier == 0)
        return kInstanceIDNone;
    InstanceID id;
    {
        ScopedLock lock(*this, lockFlags, kMutexLock);
        // -1 stands for the file whose object is being read, as set by ReadObjectForIntegration
        // and ReloadObject.
        if (fileIndex == -1)
            fileIndex = m_ActiveReadFileIndex;
        if (fileIndex < 0 || static_cast<size_t>(fileIndex) >= m_LocalToGlobal.size())
        {
            // Outside an object read only the file itself could be meant, and there is none.
            return kInstanceIDNone;
        }
        // 0 means the file itself. Any other number goes through the name space: with file 5
        // active and its number 2 mapped to 7, the pair (2, 40) becomes object 40 of file 7.
        if (localFileNumber != 0)
        {
            auto found = m_LocalToGlobal[fileIndex].find(localFileNumber);
            if (found == m_LocalToGlobal[fileIndex].end())
                return kInstanceIDNone;
            fileIndex = found->second;
        }
        // The same file and identifier get the same ID each time; a new one is made on first
        // sight, without checking that the object is stored.
        id = m_Remapper->GetOrCreateInstanceID({fileIndex, localIdentifier});
        // The switch is turned on by ReadWholeFile with option 2. The referenced object is then
        // produced as well, instead of only being given an ID.
        if (id == kInstanceIDNone || !m_LoadReferencedObjects)
            return id;
        // Gives m_Mutex back if this call took it and clears the bit in lockFlags, so that
        // ProduceForReference locks what it needs in the proper order.
        lock.Release();
    }
    // The result is ignored because the ID stands even when the object cannot be produced.
    ProduceForReference(id, lockFlags);
    return id;
}

// Turns an ID into the numbers to store in the file being written, adding that file's external
// reference when needed. Both results stay 0, a null reference, if the ID is none or unknown or no
// file is being written.
void PersistentManager::InstanceIDToLocalIdentifier(InstanceID instanceID, int32_t& localFileNumber,
                                                    int64_t& localIdentifier)
{
    localFileNumber = 0;
    localIdentifier = 0;
    if (instanceID == kInstanceIDNone)
        return;
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    // Without a file being written there is no name space to answer in.
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier) || m_ActiveWriteFileIndex < 0)
        return;
    std::map<int32_t, int32_t>& globalToLocal = m_GlobalToLocal[m_ActiveWriteFileIndex];
    auto found = globalToLocal.find(identifier.serializedFileIndex);
    // First reference from the written file to this other file, so it needs an external entry
    // before it has a number.
    if (found == globalToLocal.end())
    {
        SerializedFile* file = m_Streams[m_ActiveWriteFileIndex].file;
        if (file == nullptr)
            return;
        const FileIdentifier record = FileIndexToFileRecord(identifier.serializedFileIndex);
        ExternalFileReference external;
        external.pathName = record.pathName;
        external.type = record.type;
        for (int i = 0; i < 4; ++i)
            external.guid[i] = record.guid[i];
        file->AddExternal(external);
        // Externals are numbered from 1, so the count after adding is the new number: a third
        // external gets 3.
        const int32_t number = static_cast<int32_t>(file->GetExternals().size());
        found = globalToLocal.emplace(identifier.serializedFileIndex, number).first;
        // Both directions are kept in step, as BuildNameSpaces leaves them, so the number also
        // resolves when read back.
        m_LocalToGlobal[m_ActiveWriteFileIndex][number] = identifier.serializedFileIndex;
    }
    localFileNumber = found->second;
    localIdentifier = identifier.localIdentifierInFile;
}

InstanceID PersistentManager::InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_Mutex);
    // The path is registered even when the identifier is 0 and no ID is returned.
    const int32_t fileIndex = PathToFileIndex(path, true);
    return localIdentifier == 0 ? kInstanceIDNone : m_Remapper->GetOrCreateInstanceID({fileIndex, localIdentifier});
}

bool PersistentManager::InstanceIDToSerializedObjectIdentifier(InstanceID instanceID,
                                                               SerializedObjectIdentifier& identifier)
{
    Mutex::AutoLock lock(m_Mutex);
    return m_Remapper->InstanceIDToIdentifier(instanceID, identifier);
}

// A linear search, meant for short lists; a null list means nothing in the file was destroyed.
bool PersistentManager::IsDestroyed(const StreamEntry& entry, int64_t localIdentifier) const
{
    if (entry.destroyedLocalIDs == nullptr)
        return false;
    for (int64_t destroyed : *entry.destroyedLocalIDs)
        if (destroyed == localIdentifier)
            return true;
    return false;
}

// Finds the open file that can supply an object, opening it if necessary. Null covers an index out
// of range, a file that cannot be opened, an identifier the file does not hold and an object
// marked destroyed. Callers hold m_Mutex.
SerializedFile* PersistentManager::AvailableFile(const SerializedObjectIdentifier& identifier)
{
    if (identifier.serializedFileIndex < 0 || static_cast<size_t>(identifier.serializedFileIndex) >= m_Streams.size())
        return nullptr;
    StreamEntry& entry = StreamAt(identifier.serializedFileIndex);
    if (entry.file == nullptr || !entry.file->HasObject(identifier.localIdentifierInFile) ||
        IsDestroyed(entry, identifier.localIdentifierInFile))
        return nullptr;
    return entry.file;
}

// Answers from the file's own tables without producing or reading the object, though the file may
// be opened for it.
const RuntimeType* PersistentManager::GetStoredClass(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = AvailableFile(identifier);
    return file != nullptr ? file->GetObjectType(identifier.localIdentifierInFile) : nullptr;
}

const RuntimeType* PersistentManager::GetStoredClassAtPath(const core::string& path, int64_t localIdentifier)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedFile* file = FileAtIndex(PathToFileIndex(path, true), kMutexLock);
    return file != nullptr ? file->GetObjectType(localIdentifier) : nullptr;
}

// Appends to localIdentifiers without clearing it first, and leaves out objects marked destroyed.
// A file that cannot be opened adds nothing.
void PersistentManager::ListLocalIDs(const core::string& path, dynamic_array<int64_t>& localIdentifiers,
                                     uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kMutexLock);
    const int32_t fileIndex = PathToFileIndex(path, true);
    StreamEntry& entry = StreamAt(fileIndex);
    if (entry.file == nullptr)
        return;
    dynamic_array<int64_t> creatable(kMemTempAlloc);
    entry.file->CollectCreatableObjects(creatable);
    for (int64_t id : creatable)
        if (!IsDestroyed(entry, id))
            localIdentifiers.push_back(id);
}

// True only when the ID is known, its file holds the object undestroyed, and the class can be
// instantiated, that is, has a factory and is not abstract. Nothing is read, so a later load can
// still fail.
bool PersistentManager::CanLoadObject(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return false;
    SerializedFile* file = AvailableFile(identifier);
    const RuntimeType* type = file != nullptr ? file->GetObjectType(identifier.localIdentifierInFile) : nullptr;
    return type != nullptr && type->factory != nullptr && !type->isAbstract;
}

void PersistentManager::CollectLoadedIDsAtPath(const core::string& path, std::set<InstanceID>& loaded)
{
    Mutex::AutoLock lock(m_Mutex);
    // An unregistered path has no IDs to report, so loaded is left as it was.
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex >= 0)
        m_Remapper->CollectLoadedInstanceIDs(fileIndex, loaded);
}

// Drops the remapper's IDs for a file while its index and slot remain. The result says whether the
// path was known, not whether any ID was removed.
bool PersistentManager::ForgetFileInstanceIDs(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    const int32_t fileIndex = PathToFileIndex(path, false);
    if (fileIndex < 0)
        return false;
    dynamic_array<InstanceID> removed(kMemTempAlloc);
    m_Remapper->RemoveFile(fileIndex, removed);
    return true;
}

// Hides a stored object from AvailableFile and ListLocalIDs without changing the file. The list is
// allocated with the first mark and freed when the stream is closed with freeDestroyedMarks.
void PersistentManager::MarkLocalIDDestroyed(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier) || identifier.serializedFileIndex < 0 ||
        static_cast<size_t>(identifier.serializedFileIndex) >= m_Streams.size())
        return;
    StreamEntry& entry = StreamAt(identifier.serializedFileIndex);
    if (entry.destroyedLocalIDs == nullptr)
        entry.destroyedLocalIDs = ZORVA_NEW(dynamic_array<int64_t>, kMemSerialization)(kMemSerialization);
    entry.destroyedLocalIDs->push_back(identifier.localIdentifierInFile);
}

// Cuts the link between an ID and its stored object, and with mode 1 also marks the stored object
// destroyed. An object in memory that is not persistent is left untouched, while an ID with no
// object in memory is still unlinked.
void PersistentManager::DetachObject(InstanceID instanceID, int mode)
{
    Mutex::AutoLock lock(m_Mutex);
    Object* object = Object::IDToPointerLocked(instanceID);
    if (object != nullptr && !object->IsPersistent())
        return;
    // Must come before the remapper forgets the ID, because marking looks up the file and
    // identifier through it.
    if (mode == 1)
        MarkLocalIDDestroyed(instanceID);
    m_Remapper->Remove(instanceID);
    if (object != nullptr)
        object->SetIsPersistent(false);
}

// Producing and reading -------------------------------------------------------------------------------------

Object* PersistentManager::ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                         InstanceID instanceID, uint32_t lockFlags)
{
    // Creates the object but reads none of its data. Callers hold both locks, since the script
    // lookup below searches m_Integration.
    const RuntimeType* type = nullptr;
    ScriptTypeReference script{-1, 0};
    MemLabelId label = kMemBaseObject;
    // The file cannot describe this object, so null is returned without a message; the errors
    // below are for objects whose class is the problem.
    if (!file.GetObjectCreationInfo(localIdentifier, type, script, label))
        return nullptr;
    Object* object =
        type != nullptr ? Object::Produce(type, type, instanceID, label, kCreateObjectFromNonMainThread) : nullptr;
    if (object == nullptr)
    {
        if (type != nullptr)
            ErrorStringMsg("Could not produce class with ID %d.\nThis could be caused by a class being stripped from "
                           "the build even though it is needed. Try disabling 'Strip Engine Code' in Player Settings.",
                           type->persistentTypeID);
        else
            ErrorString("Could not produce class with NULL type.");
        return nullptr;
    }
    // An object with a script has its managed instance set up now, before its data is read into
    // it.
    if (script.localIdentifier != 0 && HasManagedReferenceHost(*object))
    {
        // The script is named by the numbers of the object's own file, so it resolves through that
        // file's name space.
        const InstanceID scriptID =
            LocalIdentifierToInstanceID(fileIndex, script.localFileIndex, script.localIdentifier, lockFlags);
        MonoScript* scriptAsset = nullptr;
        if (scriptID != kInstanceIDNone)
        {
            auto found = m_Integration.find(scriptID);
            scriptAsset = FindScriptAsset(scriptID);
            if (found != m_Integration.end() && found->second.object != nullptr)
                scriptAsset = FindScriptAsset(found->second.object->GetInstanceID());
        }
        if (SerializableManagedRef* reference = GetManagedReference(*object))
        {
            // The ID is recorded even if the script asset is not found; the instance base is then
            // built with a null class.
            reference->SetScriptInstanceIDInternal(scriptID);
            reference->RebuildInstanceBase(*object,
                                           scriptAsset != nullptr ? scriptAsset->GetScriptClass() : nullptr,
                                           nullptr);
        }
    }
    return object;
}

// Returns the table's entry for an ID, producing the object on first request, so everything naming
// the ID in this batch gets the same object. Null means it could not be produced.
IntegrationEntry* PersistentManager::GetOrProduceEntry(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                                       InstanceID instanceID, bool readRequested, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kIntegrationMutexLock);
    auto found = m_Integration.find(instanceID);
    if (found != m_Integration.end())
    {
        // The flag is only ever raised: a mere reference does not take back a read that was
        // already requested.
        if (readRequested)
            found->second.readRequested = true;
        return &found->second;
    }
    Object* object = ProduceObject(file, fileIndex, localIdentifier, instanceID, lockFlags);
    if (object == nullptr)
        return nullptr;
    // Created only once the object exists, so a failed production leaves no empty entry for later
    // passes to find.
    IntegrationEntry& entry = m_Integration[instanceID];
    entry.object = object;
    entry.readRequested = readRequested;
    return &entry;
}

void PersistentManager::MarkEntryRead(InstanceID instanceID, TypeTree* tree, bool tolerant, uint32_t lockFlags)
{
    // PostRead and the field updates happen under one lock, so other threads see the entry either
    // unread or complete.
    ScopedLock lock(*this, lockFlags, kIntegrationMutexLock);
    auto found = m_Integration.find(instanceID);
    if (found == m_Integration.end())
        return;
    found->second.object->PostRead();
    found->second.tree = tree;
    found->second.tolerantRead = tolerant;
    // TakeReadObject and FindReadObject hand out only entries with this flag set.
    found->second.readCompleted = true;
}

// Produces the object if need be, reads its data and leaves it in the table; publishing and
// awakening come later. A null file means it is looked up from the identifier. Null is returned
// when the file lacks the object or it cannot be produced.
Object* PersistentManager::ReadObjectForIntegration(InstanceID instanceID, const SerializedObjectIdentifier& identifier,
                                                    SerializedFile* file, bool persistent, uint32_t lockFlags)
{
    if (file == nullptr)
    {
        ScopedLock lock(*this, lockFlags, kMutexLock);
        file = AvailableFile(identifier);
        if (file == nullptr)
            return nullptr;
    }
    // Level 1 is taken before level 2 inside: an object read runs under level 1 throughout.
    ScopedLock lock(*this, lockFlags, kMutexLock);
    // The entry is in the table before any data is read. If A refers to B and B refers back to A,
    // the second reference finds A's entry instead of producing another A.
    IntegrationEntry* entry = GetOrProduceEntry(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                                instanceID, true, lockFlags);
    if (entry == nullptr)
        return nullptr;
    Object* object = entry->object;
    // References inside the object's data are resolved against this index. The old value is put
    // back afterwards instead of -1, so an enclosing read keeps its own name space.
    const int32_t previous = m_ActiveReadFileIndex;
    m_ActiveReadFileIndex = identifier.serializedFileIndex;
    TypeTree* tree = nullptr;
    bool tolerant = false;
    file->ReadObjectData(identifier.localIdentifierInFile, 1, persistent, tree, tolerant, *object);
    m_ActiveReadFileIndex = previous;
    MarkEntryRead(instanceID, tree, tolerant, lockFlags);
    return object;
}

// Finds or creates the object behind a reference, without reading its data. The entry is added
// with readRequested false, and that is what ReadRequestedReferences collects. An ID the remapper
// does not know, or an object its file cannot supply, gives null.
Object* PersistentManager::ProduceForReference(InstanceID instanceID, uint32_t lockFlags)
{
    if (instanceID == kInstanceIDNone)
        return nullptr;
    // An object already published is returned before either manager lock is taken.
    if (Object* published = Object::IDToPointerLocked(instanceID))
        return published;
    // Both locks are needed from here on: the table is searched, and a miss leads to opening a
    // file and producing an object.
    ScopedLock lock(*this, lockFlags, kMutexLock | kIntegrationMutexLock);
    auto found = m_Integration.find(instanceID);
    if (found != m_Integration.end())
        return found->second.object;
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    SerializedFile* file = AvailableFile(identifier);
    if (file == nullptr)
        return nullptr;
    IntegrationEntry* entry = GetOrProduceEntry(*file, identifier.serializedFileIndex, identifier.localIdentifierInFile,
                                                instanceID, false, lockFlags);
    return entry != nullptr ? entry->object : nullptr;
}

Object* PersistentManager::FindReadObject(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Integration.find(instanceID);
    // An object produced but not yet read is reported as absent.
    return found != m_Integration.end() && found->second.readCompleted ? found->second.object : nullptr;
}

void PersistentManager::ReadRequestedReferences(uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kMutexLock);
    // Each pass can uncover more references. If A, already read, names B and B names C, the first
    // pass reads B and produces C, the second reads C, and the third finds nothing pending.
    // Cancelling takes effect between objects, never inside one.
    while (!m_Abort.load(std::memory_order_relaxed))
    {
        std::vector<std::pair<SerializedObjectIdentifier, InstanceID>> pending;
        {
            // The pending IDs are copied out because reading inserts entries, which could
            // invalidate an iteration over the table.
            ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
            for (const auto& entry : m_Integration)
                if (!entry.second.readRequested)
                    pending.push_back({SerializedObjectIdentifier{-1, 0}, entry.first});
        }
        if (pending.empty())
            break;
        for (auto& item : pending)
            if (!m_Remapper->InstanceIDToIdentifier(item.second, item.first))
                item.second = kInstanceIDNone;
        // Sorting by identifier makes the read order independent of the hash table's order.
        std::sort(pending.begin(), pending.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& item : pending)
        {
            if (m_Abort.load(std::memory_order_relaxed))
                break;
            if (item.second == kInstanceIDNone)
                continue;
            if (ReadObjectForIntegration(item.second, item.first, nullptr, true, lockFlags) == nullptr)
            {
                // An object that cannot be read is never requested again: it would be collected forever.
                ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
                auto found = m_Integration.find(item.second);
                if (found != m_Integration.end())
                    found->second.readRequested = true;
            }
        }
        // Entries whose ID the remapper forgot cannot be read either.
        ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
        SerializedObjectIdentifier unused;
        for (auto& entry : m_Integration)
            if (!entry.second.readRequested && !m_Remapper->InstanceIDToIdentifier(entry.first, unused))
                entry.second.readRequested = true;
    }
}

void PersistentManager::ReadReferencesAndIntegrate(uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kMutexLock);
    // Awakening can start loads that leave new entries in the table, so reading and integrating
    // repeat until it is empty.
    while (GetIntegrationCount() != 0)
    {
        ReadRequestedReferences(lockFlags);
        IntegrateAll();
    }
}

size_t PersistentManager::GetIntegrationCount()
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    return m_Integration.size();
}

// Takes every object, whether or not its read has completed, and empties the table; from here on
// the queue is what leads to them.
void PersistentManager::MoveAllToQueue(AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    for (auto& entry : m_Integration)
        if (entry.second.object != nullptr)
            queue.Add(*entry.second.object);
    m_Integration.clear();
}

void PersistentManager::IntegrateAll()
{
    AwakeFromLoadQueue queue(kMemTempAlloc);
    // The table's lock is released when this returns, so objects are awakened without it.
    MoveAllToQueue(queue);
    // Every object of the batch can be found by its ID before the first one awakes, whatever the
    // order in which they refer to each other.
    queue.PublishInstanceIDs();
    // Script fields that named a script asset read later in the batch get it now, before anything awakes.
    ResolveDeferredScriptReferences();
    // Repairs see every object of the batch published, before any of them is awakened.
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll(kDidLoadFromDisk);
}

// Removes one fully read object from the table and registers it under its ID. It is not awakened
// here, so the caller must pass it to RepairAndAwakeOne. An unread entry stays in the table for
// the reading thread.
Object* PersistentManager::TakeReadObject(InstanceID instanceID)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    auto found = m_Integration.find(instanceID);
    if (found == m_Integration.end() || !found->second.readCompleted)
        return nullptr;
    Object* object = found->second.object;
    m_Integration.erase(found);
    LockObjectRegistry();
    Object::RegisterInstanceIDNoLock(object);
    UnlockObjectRegistry();
    return object;
}

// Synchronous load: returns a published object, else integrates one that a loading thread has
// finished, else reads it from its file together with all it refers to.
Object* PersistentManager::LoadByInstanceID(InstanceID instanceID)
{
    // A published object is never read a second time under the same ID.
    if (Object* published = Object::IDToPointer(instanceID))
        return published;
    if (Object* taken = TakeReadObject(instanceID))
    {
        AwakeFromLoadQueue::RepairAndAwakeOne(*taken, kDidLoadFromDisk);
        // The repair may have destroyed it.
        return Object::IDToPointer(instanceID);
    }
    Mutex::AutoLock lock(m_Mutex);
    // The index is set only while m_Mutex is held, so once this thread has the lock a value other
    // than -1 means that it is itself inside an object read.
    if (m_ActiveReadFileIndex != -1)
    {
        ErrorString("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                    "(Constructors of C# classes may not load objects either. See stacktrace.)");
        return nullptr;
    }
    Object* object = ReadByInstanceID(instanceID, kMutexLock);
    // The object is returned only after its references have been read and the whole batch has been
    // published and awakened.
    if (object != nullptr)
        ReadReferencesAndIntegrate(kMutexLock);
    return object;
}

Object* PersistentManager::ReadByInstanceID(InstanceID instanceID, uint32_t lockFlags)
{
    {
        // Scoped so that this lock is given back before m_Mutex is taken below, which keeps the
        // order of the two locks.
        ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
        auto found = m_Integration.find(instanceID);
        // An entry that is only referenced does not count: its data is still missing, so it is
        // read now.
        if (found != m_Integration.end() && found->second.readRequested)
            return found->second.object;
    }
    ScopedLock lock(*this, lockFlags, kMutexLock);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(instanceID, identifier))
        return nullptr;
    return ReadObjectForIntegration(instanceID, identifier, nullptr, true, lockFlags);
}

// Overwrites with kInstanceIDNone the IDs that need no read, first those in the integration table
// and then, through Object, those already loaded. The array keeps its length, so positions still
// match the caller's other arrays.
void PersistentManager::DropLoadedIDs(InstanceID* instanceIDs, size_t count, uint32_t lockFlags)
{
    {
        ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
        for (size_t i = 0; i < count; ++i)
            if (m_Integration.count(instanceIDs[i]) != 0)
                instanceIDs[i] = kInstanceIDNone;
    }
    Object::ClearLoadedInstanceIDs(instanceIDs, count);
}

int32_t PersistentManager::ReadWholeFile(const core::string& path, const int64_t* localIdentifiers,
                                         InstanceID* instanceIDs, int32_t count, uint32_t options,
                                         LoadProgress& progress, uint32_t lockFlags)
{
    // Reads the listed objects of one file, or all of them when count is -1, and then what they
    // refer to, leaving them in the integration table. Returns 0 on success and 1 when the file
    // cannot be opened. Option 1 asks for a preallocated ID range and option 2 also produces
    // referenced objects.
    ScopedLock lock(*this, lockFlags, kMutexLock);
    // Restored on both ways out, so the switch does not leak into later loads.
    const bool savedSwitch = m_LoadReferencedObjects;
    if (options & 2)
        m_LoadReferencedObjects = true;
    const int32_t fileIndex = PathToFileIndex(path, true);
    SerializedFile* file = FileAtIndex(fileIndex, lockFlags);
    if (file == nullptr)
    {
        m_LoadReferencedObjects = savedSwitch;
        return 1;
    }

    FileCacherRead* wholeFileReader =
        ZORVA_NEW(FileCacherRead, kMemTempAlloc)(kMemTempAlloc, ResolvePath(path), 0x100000, true);
    // Object data now comes through the temporary reader until the previous one is put back at the
    // end.
    CacheReaderBase* previousReader = file->SetReader(wholeFileReader);

    dynamic_array<int64_t> listed(kMemTempAlloc);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // The lists are local in this case, so the caller's arrays are not filled in. The total grows
    // by the number found, since the caller could not know it.
    if (count == -1)
    {
        ListLocalIDs(path, listed, lockFlags);
        localIdentifiers = listed.data();
        count = static_cast<int32_t>(listed.size());
        progress.total += static_cast<float>(count);
        ids.resize_initialized(static_cast<size_t>(count), kInstanceIDNone);
        instanceIDs = ids.data();
    }

    bool preallocated = false;
    if (options & 1)
    {
        int64_t highest = 0;
        for (int32_t i = 0; i < count; ++i)
            highest = std::max(highest, localIdentifiers[i]);
        InstanceID first = 0;
        InstanceID last = 0;
        preallocated = m_Remapper->PreallocateRange(highest, fileIndex, first, last);
        // IDs are computed from the local identifiers without a lookup for each: with first =
        // 1000, object 3 gets 1000 + 2 * 3 = 1006. Negative identifiers have no place in the range
        // and are skipped.
        if (preallocated)
            for (int32_t i = 0; i < count; ++i)
                instanceIDs[i] = localIdentifiers[i] >= 0
                                     ? first + 2 * static_cast<InstanceID>(static_cast<uint32_t>(localIdentifiers[i]))
                                     : kInstanceIDNone;
    }
    if (!preallocated)
    {
        // A range that cannot fit in the ID space falls back to ordinary IDs. Only IDs that existed before
        // can name objects already loaded or being integrated.
        dynamic_array<size_t> known(kMemTempAlloc);
        m_Remapper->GetOrCreateInstanceIDs(fileIndex, localIdentifiers, instanceIDs, static_cast<size_t>(count), known);
        dynamic_array<InstanceID> knownIDs(kMemTempAlloc);
        knownIDs.reserve(known.size());
        // Only the known IDs are checked and then copied back by index. For IDs 10, 12, 14 with
        // known = {1}, just 12 is tested; if it is already loaded, position 1 becomes
        // kInstanceIDNone.
        for (size_t index : known)
            knownIDs.push_back(instanceIDs[index]);
        DropLoadedIDs(knownIDs.data(), knownIDs.size(), lockFlags);
        for (size_t k = 0; k < known.size(); ++k)
            instanceIDs[known[k]] = knownIDs[k];
    }
    {
        ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
        // Room is made in advance so that the table does not rehash again and again while the
        // objects are added.
        m_Integration.reserve(m_Integration.size() + static_cast<size_t>(count));
    }

    // The integration table's lock is taken once for a run of objects, not twice for each; a run is short
    // enough that the main thread's integration never waits long, and the loaded callbacks run after it.
    constexpr int32_t kObjectsPerLock = 32;
    Object* loaded[kObjectsPerLock];
    // 70 objects are read in runs of 32, 32 and 6.
    for (int32_t first = 0; first < count && !m_Abort.load(std::memory_order_relaxed); first += kObjectsPerLock)
    {
        int32_t loadedCount = 0;
        {
            // The lock is noted in lockFlags, so the nested calls for each object do not lock
            // again. m_Mutex is already held, as the lock order requires.
            ScopedLock integration(*this, lockFlags, kIntegrationMutexLock);
            const int32_t end = std::min(count, first + kObjectsPerLock);
            for (int32_t i = first; i < end && !m_Abort.load(std::memory_order_relaxed); ++i)
            {
                // Counted before the checks, so skipped and unreadable objects still move the
                // progress towards its total.
                progress.AddLoaded(1.0f);
                if (instanceIDs[i] == kInstanceIDNone)
                    continue;
                if (Object* object = ReadObjectForIntegration(instanceIDs[i], {fileIndex, localIdentifiers[i]}, file,
                                                              !preallocated, lockFlags))
                    loaded[loadedCount++] = object;
            }
        }
        for (int32_t k = 0; k < loadedCount; ++k)
            progress.ObjectLoaded(loaded[k]);
    }
    ReadRequestedReferences(lockFlags);
    // Cleared only after the pending references have been read, since those may still lead to
    // objects of this file.
    if (preallocated)
        m_Remapper->ClearPreallocatedRange();

    // SetReader hands back the reader it replaces, which here is the temporary one, so this both
    // restores the old reader and frees the new.
    ZORVA_DELETE(file->SetReader(previousReader), kMemTempAlloc);
    m_LoadReferencedObjects = savedSwitch;
    return 0;
}

void PersistentManager::ReadObjectList(const InstanceID* instanceIDs, size_t count, LoadProgress& progress, bool sort,
                                       uint32_t lockFlags)
{
    if (count == 0)
        return;
    // Reads objects that may lie in different files and leaves them in the integration table;
    // integrating them is up to the caller.
    ScopedLock lock(*this, lockFlags, kMutexLock);
    dynamic_array<InstanceID> ids(kMemTempAlloc);
    // A copy, because DropLoadedIDs overwrites entries and the caller's list must not change.
    ids.assign(instanceIDs, instanceIDs + count);
    DropLoadedIDs(ids.data(), ids.size(), lockFlags);
    std::vector<std::pair<SerializedObjectIdentifier, InstanceID>> pairs;
    pairs.reserve(count);
    for (InstanceID id : ids)
    {
        SerializedObjectIdentifier identifier;
        const bool known = id != kInstanceIDNone && m_Remapper->InstanceIDToIdentifier(id, identifier);
        // Unknown and dropped IDs keep their place as kInstanceIDNone, so they still count towards
        // the progress.
        pairs.push_back({identifier, known ? id : kInstanceIDNone});
    }
    // Without sort the objects are read in the caller's order.
    if (sort)
        std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& pair : pairs)
    {
        if (m_Abort.load(std::memory_order_relaxed))
            break;
        progress.AddLoaded(1.0f);
        if (pair.second == kInstanceIDNone)
            continue;
        if (Object* object = ReadObjectForIntegration(pair.second, pair.first, nullptr, true, lockFlags))
            progress.ObjectLoaded(object);
    }
    ReadRequestedReferences(lockFlags);
}

void PersistentManager::LoadObjectList(const InstanceID* instanceIDs, size_t count)
{
    if (count == 0)
        return;
    // Held across both steps, so the objects read here are integrated before another thread can
    // start a load.
    Mutex::AutoLock lock(m_Mutex);
    LoadProgress progress;
    ReadObjectList(instanceIDs, count, progress, false, kMutexLock);
    ReadReferencesAndIntegrate(kMutexLock);
}

// Reads the stored data again into an existing object instead of producing a new one, so pointers
// to it remain valid. The object itself does not pass through the integration table; only
// references it newly brings in do.
bool PersistentManager::ReloadObject(Object& object)
{
    Mutex::AutoLock lock(m_Mutex);
    SerializedObjectIdentifier identifier;
    if (!m_Remapper->InstanceIDToIdentifier(object.GetInstanceID(), identifier))
    {
        ErrorStringObject("Trying to reload asset from disk that is not stored on disk", object.GetInstanceID());
        return false;
    }
    SerializedFile* file = AvailableFile(identifier);
    if (file == nullptr)
    {
        ErrorStringObject("Trying to reload asset but can't find object on disk", object.GetInstanceID());
        return false;
    }
    const int32_t previous = m_ActiveReadFileIndex;
    // Lets the references in the data resolve in this file's name space, and makes
    // LoadByInstanceID refuse a nested load until the index is restored.
    m_ActiveReadFileIndex = identifier.serializedFileIndex;
    TypeTree* tree = nullptr;
    bool tolerant = false;
    file->ReadObjectData(identifier.localIdentifierInFile, 1, true, tree, tolerant, object);
    object.PostRead();
    m_ActiveReadFileIndex = previous;
    object.AwakeFromLoad(kDidLoadFromDisk);
    ReadReferencesAndIntegrate(kMutexLock);
    return true;
}

int32_t PersistentManager::LoadWholeFile(const core::string& path)
{
    Mutex::AutoLock lock(m_Mutex);
    LoadProgress progress;
    const int32_t result = ReadWholeFile(path, nullptr, nullptr, -1, 0, progress, kMutexLock);
    // Integrates the whole table, including entries left there by earlier reads, and runs even
    // when the file could not be opened.
    IntegrateAll();
    return result;
}

// Time-sliced integration ---------------------------------------------------------------------------------

void PersistentManager::MoveToQueue(const InstanceID* instanceIDs, size_t count, AwakeFromLoadQueue& queue,
                                    uint32_t lockFlags)
{
    // Takes only the listed objects out of the table, read or not; IDs without an entry are
    // skipped.
    ScopedLock lock(*this, lockFlags, kIntegrationMutexLock);
    for (size_t i = 0; i < count; ++i)
    {
        auto found = m_Integration.find(instanceIDs[i]);
        if (found == m_Integration.end())
            continue;
        if (found->second.object != nullptr)
            queue.Add(*found->second.object);
        m_Integration.erase(found);
    }
}

// Unlike MoveAllToQueue, leaves the entries in place, so the table still has to be emptied by one
// of the other methods.
void PersistentManager::CopyAllToQueue(AwakeFromLoadQueue& queue)
{
    Mutex::AutoLock lock(m_IntegrationMutex);
    for (auto& entry : m_Integration)
        if (entry.second.object != nullptr)
            queue.Add(*entry.second.object);
}

// Appends the IDs of all entries in awakening order, so they can be integrated one at a time. The
// local queue serves only to group objects by kind; the entries stay in the table until
// IntegrateOneAndUnlock takes them.
void PersistentManager::QueueForTimeSlicedIntegration(dynamic_ringbuffer<InstanceID>& queue, uint32_t lockFlags)
{
    AwakeFromLoadQueue kinds(kMemTempAlloc);
    {
        ScopedLock lock(*this, lockFlags, kIntegrationMutexLock);
        // The map keeps no order of its own: ascending IDs keep each file's objects in file order.
        std::vector<std::pair<InstanceID, Object*>> entries;
        entries.reserve(m_Integration.size());
        for (auto& entry : m_Integration)
            if (entry.second.object != nullptr)
                entries.push_back({entry.first, entry.second.object});
        // IDs are unique in the table, so the pointers in the pairs never decide the order.
        std::sort(entries.begin(), entries.end());
        for (const auto& entry : entries)
            kinds.Add(*entry.second);
    }
    // Lower kinds go first. If 10 and 14 are of kind 1 and 12 is of kind 0, the order is 12, 10,
    // 14.
    for (int kind = 0; kind < AwakeFromLoadQueue::kMaxQueues; ++kind)
        for (const AwakeQueueItem& item : kinds.GetItems(kind))
            queue.push_back(item.instanceID);
}

// The caller must hold m_IntegrationMutex, and this call gives it back. TakeReadObject locks it a
// second time for itself. An object whose read is not complete stays in the table, and only the
// unlock happens.
void PersistentManager::IntegrateOneAndUnlock(InstanceID instanceID)
{
    Object* object = TakeReadObject(instanceID);
    // Released before awakening, so a loading thread can go on adding entries while the object's
    // own code runs.
    m_IntegrationMutex.Unlock();
    if (object != nullptr)
        AwakeFromLoadQueue::RepairAndAwakeOne(*object, kDidLoadFromDisk);
}

// Also returns objects that are produced but not yet read, which FindReadObject does not.
Object* PersistentManager::FindEntryObject(InstanceID instanceID, uint32_t lockFlags)
{
    ScopedLock lock(*this, lockFlags, kIntegrationMutexLock);
    auto found = m_Integration.find(instanceID);
    return found != m_Integration.end() ? found->second.object : nullptr;
}

// Path names ------------------------------------------------------------------------------------------------

int32_t PathNamePersistentManager::PathToFileIndex(const core::string& path, bool create)
{
    // Only the lookup key is folded; m_Paths keeps the spelling first used. After "Data/A" has
    // been given index 0, asking for "data/a" returns 0 as well.
    const core::string lower = ToLowerASCII(path);
    auto found = m_PathToIndex.find(lower);
    if (found != m_PathToIndex.end())
        return found->second;
    if (!create)
        return -1;
    // The new index is the position in m_Paths and must also be that of the new stream slot, so
    // both grow together here and nowhere else. Indices are not reused, even after a stream is
    // closed.
    const int32_t index = static_cast<int32_t>(m_Paths.size());
    m_PathToIndex.emplace(lower, index);
    m_Paths.push_back(path);
    AddStreamSlot();
    return index;
}

int32_t PathNamePersistentManager::RegisterFileRecord(const FileIdentifier& record, uint32_t options)
{
    // Only the path identifies a file in this manager; the record's guid and type play no part in
    // the lookup.
    return PathToFileIndex(record.pathName, (options & 1) != 0);
}

core::string PathNamePersistentManager::FileIndexToPath(int32_t fileIndex)
{
    // An index out of range gives an empty name, which StreamAt takes to mean that there is no
    // file to open.
    return fileIndex >= 0 && static_cast<size_t>(fileIndex) < m_Paths.size() ? m_Paths[fileIndex] : core::string();
}

FileIdentifier PathNamePersistentManager::FileIndexToFileRecord(int32_t fileIndex)
{
    // Only the path is filled in, so an external reference made from this record carries default
    // values for guid and type.
    FileIdentifier record;
    record.pathName = FileIndexToPath(fileIndex);
    return record;
}
