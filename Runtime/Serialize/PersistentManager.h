#pragma once
// The single owner of everything that ties objects to the serialized files they come from: the known
// files (streams) by file index, each file's name spaces for its external references, the remapper
// between (file, local identifier) and instance IDs, and the loading of objects on demand. Objects read
// here stay unpublished in the integration map until they are integrated: published and awakened.
//
// Locks, in the order they may be taken: level 1 (streams, name spaces, remapper, every object read),
// level 2 (the integration map), then the object registry. Level 1 is never requested while level 2 is
// held. Operations take a lock-flags word: bit 0 says the caller holds level 1, bit 1 level 2.

#include <atomic>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Serialize/Remapper.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;
class TypeTree;
template <class T> class dynamic_ringbuffer;

enum PersistentManagerLockFlags : uint32_t
{
    kLockFlagNone = 0,
    kMutexLock = 1,
    kIntegrationMutexLock = 2,
};

struct FileIdentifier
{
    core::string pathName;
    uint32_t guid[4] = {0, 0, 0, 0};
    int32_t type = 0;
};

// Progress of a loading operation; each routine that reads objects advances it.
struct LoadProgress
{
    typedef void (*ObjectLoadedCallback)(Object* object, void* userData);
    struct Callback
    {
        ObjectLoadedCallback function;
        void* userData;
    };

    float* progressOut = nullptr;
    float maxProgress = 0.9f;
    float total = 0.0f;
    float loaded = 0.0f;
    std::vector<Callback> objectLoadedCallbacks;

    void AddLoaded(float count);
    void ObjectLoaded(Object* object) const;
};

struct IntegrationEntry
{
    Object* object = nullptr;
    TypeTree* tree = nullptr;
    bool tolerantRead = false;
    bool readCompleted = false;
    bool readRequested = false;
};

class PersistentManager
{
public:
    struct StreamEntry
    {
        SerializedFile* file = nullptr;
        dynamic_array<int64_t>* destroyedLocalIDs = nullptr;
        int32_t openResult = 0;
    };

    explicit PersistentManager(MemLabelId label);
    virtual ~PersistentManager();
    PersistentManager(const PersistentManager&) = delete;
    PersistentManager& operator=(const PersistentManager&) = delete;

    virtual int32_t RegisterFileRecord(const FileIdentifier& record, uint32_t options) = 0;
    virtual int32_t PathToFileIndex(const core::string& path, bool create) = 0;
    virtual core::string FileIndexToPath(int32_t fileIndex) = 0;
    virtual FileIdentifier FileIndexToFileRecord(int32_t fileIndex) = 0;

    // Locking.
    void Lock(uint32_t flags);
    void Unlock(uint32_t flags);
    bool TryLockIntegration() { return m_IntegrationMutex.TryLock(); }
    void UnlockIntegration() { m_IntegrationMutex.Unlock(); }

    // Streams and paths.
    StreamEntry& StreamAt(int32_t fileIndex);
    SerializedFile* FileAtIndex(int32_t fileIndex, uint32_t lockFlags = kLockFlagNone);
    SerializedFile* FileAtPath(const core::string& path, uint32_t lockFlags = kLockFlagNone);
    core::string ResolvePath(const core::string& path);
    void SetPathRedirect(const core::string& path, const core::string& target);
    bool OpenExternalStream(const core::string& path, const core::string& actualPath, uint32_t options,
                            uint32_t startOffset, uint32_t length);
    void CloseStreamAtPath(const core::string& path, bool freeDestroyedMarks);
    void CloseIdleStreams();
    bool IsStreamOpen(const core::string& path);
    bool IsExternalStreamPath(const core::string& path);
    size_t GetStreamCount() const { return m_Streams.size(); }

    // Identifiers.
    InstanceID LocalIdentifierToInstanceID(int32_t fileIndex, int32_t localFileNumber, int64_t localIdentifier,
                                           uint32_t lockFlags = kLockFlagNone);
    InstanceID LocalIdentifierToInstanceID(int32_t localFileNumber, int64_t localIdentifier,
                                           uint32_t lockFlags = kLockFlagNone)
    {
        return LocalIdentifierToInstanceID(-1, localFileNumber, localIdentifier, lockFlags);
    }
    void InstanceIDToLocalIdentifier(InstanceID instanceID, int32_t& localFileNumber, int64_t& localIdentifier);
    InstanceID InstanceIDForPathAndLocalID(const core::string& path, int64_t localIdentifier);
    bool InstanceIDToSerializedObjectIdentifier(InstanceID instanceID, SerializedObjectIdentifier& identifier);
    const RuntimeType* GetStoredClass(InstanceID instanceID);
    const RuntimeType* GetStoredClassAtPath(const core::string& path, int64_t localIdentifier);
    void ListLocalIDs(const core::string& path, dynamic_array<int64_t>& localIdentifiers,
                      uint32_t lockFlags = kLockFlagNone);
    bool CanLoadObject(InstanceID instanceID);
    void CollectLoadedIDsAtPath(const core::string& path, std::set<InstanceID>& loaded);
    bool ForgetFileInstanceIDs(const core::string& path);
    void DetachObject(InstanceID instanceID, int mode);
    void MarkLocalIDDestroyed(InstanceID instanceID);

    // Loading (main thread unless said otherwise).
    Object* LoadByInstanceID(InstanceID instanceID);
    Object* ReadByInstanceID(InstanceID instanceID, uint32_t lockFlags);
    // Loading thread: the object published or being loaded under the ID, produced when needed.
    Object* ProduceForReference(InstanceID instanceID, uint32_t lockFlags);
    Object* FindReadObject(InstanceID instanceID);
    int32_t ReadWholeFile(const core::string& path, const int64_t* localIdentifiers, InstanceID* instanceIDs,
                          int32_t count, uint32_t options, LoadProgress& progress, uint32_t lockFlags);
    int32_t LoadWholeFile(const core::string& path);
    // Reads the listed objects (IDs already loaded or unknown are skipped); sorted by file and local
    // identifier when asked, so that reads run forward through each file.
    void ReadObjectList(const InstanceID* instanceIDs, size_t count, LoadProgress& progress, bool sort,
                        uint32_t lockFlags);
    void LoadObjectList(const InstanceID* instanceIDs, size_t count);
    // Reads a live persistent object again from its file.
    bool ReloadObject(Object& object);
    void ReadRequestedReferences(uint32_t lockFlags);
    // The caller holds level 1.
    void ReadReferencesAndIntegrate(uint32_t lockFlags);
    void IntegrateAll();
    void MoveAllToQueue(AwakeFromLoadQueue& queue);
    Object* TakeReadObject(InstanceID instanceID);
    void DropLoadedIDs(InstanceID* instanceIDs, size_t count, uint32_t lockFlags);
    size_t GetIntegrationCount();

    // Time-sliced integration by the preload manager.
    void MoveToQueue(const InstanceID* instanceIDs, size_t count, AwakeFromLoadQueue& queue, uint32_t lockFlags);
    void CopyAllToQueue(AwakeFromLoadQueue& queue);
    void QueueForTimeSlicedIntegration(dynamic_ringbuffer<InstanceID>& queue, uint32_t lockFlags);
    // Called with the integration lock held (TryLockIntegration); releases it before the object awakes.
    void IntegrateOneAndUnlock(InstanceID instanceID);
    Object* FindEntryObject(InstanceID instanceID, uint32_t lockFlags);

    void SetAbort(bool abort) { m_Abort.store(abort, std::memory_order_relaxed); }
    int32_t GetActiveReadFileIndex() const { return m_ActiveReadFileIndex; }

protected:
    void AddStreamSlot();

private:
    void BuildNameSpaces(StreamEntry& entry, int32_t fileIndex);
    void CloseStream(StreamEntry& entry, bool freeDestroyedMarks);
    bool IsDestroyed(const StreamEntry& entry, int64_t localIdentifier) const;
    SerializedFile* AvailableFile(const SerializedObjectIdentifier& identifier);
    Object* ProduceObject(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier, InstanceID instanceID,
                          uint32_t lockFlags);
    IntegrationEntry* GetOrProduceEntry(SerializedFile& file, int32_t fileIndex, int64_t localIdentifier,
                                        InstanceID instanceID, bool readRequested, uint32_t lockFlags);
    Object* ReadObjectForIntegration(InstanceID instanceID, const SerializedObjectIdentifier& identifier,
                                     SerializedFile* file, bool persistent, uint32_t lockFlags);
    void MarkEntryRead(InstanceID instanceID, TypeTree* tree, bool tolerant, uint32_t lockFlags);

    std::vector<StreamEntry> m_Streams;
    std::vector<std::map<int32_t, int32_t>> m_GlobalToLocal;
    std::vector<std::map<int32_t, int32_t>> m_LocalToGlobal;
    Remapper* m_Remapper;
    std::vector<std::pair<core::string, core::string>> m_Redirects;
    int32_t m_ActiveReadFileIndex;
    int32_t m_ActiveWriteFileIndex;
    std::set<core::string> m_ExternalStreamPaths;
    // Declared before the table: it outlives it. Its blocks are kept for the next load.
    MemoryPool m_IntegrationNodePool;
    typedef std::pair<const InstanceID, IntegrationEntry> IntegrationPair;
    std::unordered_map<InstanceID, IntegrationEntry, std::hash<InstanceID>, std::equal_to<InstanceID>,
                       PooledNodeAllocator<IntegrationPair>>
        m_Integration;
    Mutex m_Mutex;
    Mutex m_IntegrationMutex;
    Mutex m_PathSetMutex;
    bool m_LoadReferencedObjects;
    std::atomic<bool> m_Abort;
    MemLabelId m_Label;
};

// Names streams by path; paths are compared with ASCII letters folded to lower case.
class PathNamePersistentManager : public PersistentManager
{
public:
    explicit PathNamePersistentManager(MemLabelId label) : PersistentManager(label) {}

    int32_t RegisterFileRecord(const FileIdentifier& record, uint32_t options) override;
    int32_t PathToFileIndex(const core::string& path, bool create) override;
    core::string FileIndexToPath(int32_t fileIndex) override;
    FileIdentifier FileIndexToFileRecord(int32_t fileIndex) override;

private:
    std::map<core::string, int32_t> m_PathToIndex;
    std::vector<core::string> m_Paths;
};

void CreatePersistentManager();
void DestroyPersistentManager();
PersistentManager& GetPersistentManager();
PersistentManager* GetPersistentManagerPtr();
