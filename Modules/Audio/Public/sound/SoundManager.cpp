/*
 * Opens kit sounds, follows their loading, shares them through counted handles and destroys them
 * once nothing needs them. OpenSound creates an instance and picks one of three ways to feed the
 * kit; IntegrateFMODSound then gives it its state and puts it on the loading or loaded list.
 * Update, on the main thread, moves instances between lists, starts the playbacks that waited and
 * deletes disposed sounds. The read thread meets this code in BackgroundReadDone and hands over
 * through the atomic m_FSB and m_LoadState. Disposal is always two steps, queue then delete,
 * because a load in progress still points at its instance.
 */
#include "Modules/Audio/Public/sound/SoundManager.h"

#include "Modules/Audio/Public/AudioClip.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/FileAccessor.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <unistd.h>

const char* const SoundHandle::Instance::kTypeName = "SoundHandle::Instance";

namespace
{
std::atomic<uint32_t> s_NextIdentifier{0};

// The size of the file a resource names, or false when it cannot be opened.
bool FileSizeOf(const char* path, uint64_t& size)
{
    FileAccessor file;
    if (!file.Open(path, kFileOpenRead))
        return false;
    size = file.Size();
    file.Close();
    return true;
}

bool RangeLiesInFile(const char* path, uint64_t offset, uint64_t size)
{
    uint64_t fileSize = 0;
    // Comparing against the remainder avoids computing offset + size, which could wrap. For a file
    // of 100 bytes, offset 90 and size 20 fail because 20 > 10. The offset test has to come first,
    // or the subtraction itself would wrap.
    return FileSizeOf(path, fileSize) && offset <= fileSize && size <= fileSize - offset;
}

// Null while there is no audio manager. The opening and playing code turns that into
// FMOD_ERR_UNINITIALIZED.
FMOD::System* KitSystem()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetFMODSystem() : nullptr;
}

int ClipContext(const WeakPtr<SampleClip>& clip)
{
    SampleClip* target = clip.Get();
    return target != nullptr ? target->GetInstanceID() : 0;
}

// Reports a play the kit did not start: a warning while the kit is not ready or out of voices, else an error.
void ReportPlayFailure(FMOD_RESULT result, int context)
{
    if (result == FMOD_ERR_NOTREADY)
        WarningStringObject(
            Format("Streaming system overload -- deferring playback. FMOD Error: %s", FMOD_ErrorString(result)).c_str(),
            context);
    else if (result == FMOD_ERR_CHANNEL_ALLOC)
        WarningStringObject("Ran out of virtual channels. Sound will not be played.", context);
    else
        ErrorStringObject(Format("Sound could not be played. FMOD Error: %s", FMOD_ErrorString(result)).c_str(),
                          context);
}
} // namespace

// Logs the violation and returns false; it does not stop the caller by itself.
bool CheckSoundMainThread(const char* function)
{
    if (Thread::CurrentThreadIsMainThread())
        return true;
    ErrorStringMsg("Function %s may only be called from main thread!", function);
    return false;
}

// Zero is skipped because it is the value of an ID not yet assigned. When the counter holds
// 0xFFFFFFFF the first attempt yields 0, so the loop draws again and returns 1. IDs can repeat
// after such a wrap.
uint32_t NextSoundIdentifier()
{
    uint32_t id = s_NextIdentifier.fetch_add(1) + 1;
    while (id == 0)
        id = s_NextIdentifier.fetch_add(1) + 1;
    return id;
}

// The next ID handed out is value + 1, so storing 41 gives 42.
void SetNextSoundIdentifierForTest(uint32_t value)
{
    s_NextIdentifier.store(value);
}

// The list is built on first use, which makes it available regardless of the order in which other
// statics are initialised. Each instance's destructor invokes it with its ID.
CallbackArray<uint32_t>& SoundInstanceDestroyedCallbacks()
{
    static CallbackArray<uint32_t> callbacks;
    return callbacks;
}

SoundManager* GetSoundManager()
{
    AudioManager* manager = GetAudioManagerPtr();
    return manager != nullptr ? manager->GetSoundManager() : nullptr;
}

// ---- handles ----

SoundHandle::SoundHandle(Instance* instance)
{
    // An instance that went through Dispose has no control block any more, so a handle made from
    // it is empty.
    if (instance != nullptr && instance->m_Weak != nullptr)
    {
        m_Data = instance->m_Weak;
        m_Data->AddRef();
    }
}

SoundHandle::SoundHandle(const SoundHandle& other) : m_Data(other.m_Data)
{
    if (m_Data != nullptr)
        m_Data->AddRef();
}

// The new reference is taken before the old one is dropped, which makes self-assignment harmless:
// with one handle the count goes 2, 3, 2 and never touches the 1 that would dispose the sound. The
// target is read before Release, since the block may be gone afterwards.
SoundHandle& SoundHandle::operator=(const SoundHandle& other)
{
    if (other.m_Data != nullptr)
        other.m_Data->AddRef();
    WeakPtr<Instance>::SharedData* previous = m_Data;
    m_Data = other.m_Data;
    if (previous != nullptr)
    {
        Instance* instance = previous->GetTarget();
        previous->Release();
        if (instance != nullptr)
            instance->ReleaseIfNotReferenced();
    }
    return *this;
}

// Dropping the last handle to a sound that has finished loading or failed queues it for disposal.
SoundHandle::~SoundHandle()
{
    if (m_Data == nullptr)
        return;
    Instance* instance = m_Data->GetTarget();
    m_Data->Release();
    m_Data = nullptr;
    if (instance != nullptr)
        instance->ReleaseIfNotReferenced();
}

SoundHandleAPI* SoundHandle::operator->() const
{
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

SoundHandle::Instance* SoundHandle::GetInstance() const
{
    return m_Data != nullptr ? m_Data->GetTarget() : nullptr;
}

SoundChannel SoundHandle::CreateChannel(bool paused)
{
    Instance* instance = GetInstance();
    if (instance == nullptr || instance->GetLoadState() == kLoadStateFailed)
        return SoundChannel();
    return instance->CreateChannel(*this, paused);
}

size_t SoundHandleAPI::GetChannelCount() const
{
    // Wrappers still waiting to play are counted too, because they join this list as well as the
    // pending one. The count is taken by walking the list.
    return m_Channels.size_slow();
}

// ---- instances ----

struct SoundHandle::Instance::BackgroundRead
{
    // Everything the completion needs on the read thread, kept in one heap block that
    // BackgroundReadDone deletes. The open info is held by value because the opener's copy may
    // live on its stack.
    AsyncReadRequest request;
    FMOD_CREATESOUNDEXINFO exinfo;
    FMOD_MODE mode;
    FMOD::System* system;
    Instance* instance;
};

// An instance starts as a sibling ring of one, pointing at itself in both directions, so linking
// and unlinking need no null checks. The control block created here carries the instance's own
// reference, which ReleaseIfNotReferenced counts on.
SoundHandle::Instance::Instance(WeakPtr<SampleClip>::SharedData* clip)
    : m_ListNode(this), m_PrevSibling(this), m_NextSibling(this)
{
    m_ID = NextSoundIdentifier();
    m_UserData.Set(this, kTypeName);
    m_Clip = WeakPtr<SampleClip>(clip);
    m_Weak = WeakPtr<Instance>::CreateSharedData(kMemAudio, this);
}

// Playbacks are stopped while the kit sound still exists. Handles are then cut off, the kit sound
// is released and its memory is freed, in that order.
SoundHandle::Instance::~Instance()
{
    while (!m_Channels.empty())
    {
        // Stop may delete the wrapper, so afterwards its address is only compared with the list's
        // new front and is followed only if it is still there.
        SoundChannelInstance* wrapper = m_Channels.front()->GetData();
        wrapper->Stop();
        // A wrapper the kit did not end while stopping leaves the list here, so the walk ends.
        if (!m_Channels.empty() && m_Channels.front()->GetData() == wrapper)
            wrapper->m_SoundNode.RemoveFromList();
    }
    SoundInstanceDestroyedCallbacks().Invoke(m_ID);
    if (m_Weak != nullptr)
    {
        m_Weak->ClearTarget();
        m_Weak->Release();
        m_Weak = nullptr;
    }
    LeaveSiblings();
    FMOD::Sound* container = m_FSB.load();
    FMOD::Sound* sound = m_Sound.load();
    // A subsound belongs to its container and goes with it, so only the container is released when
    // there is one. Without a container, m_Sound is the opened sound itself and is released
    // directly.
    if (container != nullptr)
        ZORVA_FMOD_REPORT(container->release(), "m_FSB->release()");
    else if (sound != nullptr)
        ZORVA_FMOD_REPORT(sound->release(), "m_Sound->release()");
    m_FSB = nullptr;
    m_Sound = nullptr;
    // A sound opened with FMOD_OPENMEMORY_POINT uses this block in place, so it may be freed only
    // after the release above.
    if (m_Memory != nullptr)
        ZORVA_FREE(kMemAudio, m_Memory);
    m_Memory = nullptr;
    m_ListNode.RemoveFromList();
    while (!m_Pending.empty())
        m_Pending.front()->RemoveFromList();
    while (!m_Channels.empty())
        m_Channels.front()->RemoveFromList();
    m_Clip.Reset();
}

int SoundHandle::Instance::ContextID() const
{
    return ClipContext(m_Clip);
}

// Inserts other directly after this instance in the ring, taking it out of its former ring first.
// Starting from A alone, joining B gives A, B and back to A. The old neighbour's back link must be
// set before m_NextSibling is overwritten, or that neighbour could no longer be found.
void SoundHandle::Instance::JoinSiblings(Instance& other)
{
    other.LeaveSiblings();
    other.m_NextSibling = m_NextSibling;
    other.m_PrevSibling = this;
    m_NextSibling->m_PrevSibling = &other;
    m_NextSibling = &other;
}

// Ends as a ring of one again, so calling it on an instance that is already alone, as the
// destructor does after Dispose, changes nothing.
void SoundHandle::Instance::LeaveSiblings()
{
    m_PrevSibling->m_NextSibling = m_NextSibling;
    m_NextSibling->m_PrevSibling = m_PrevSibling;
    m_PrevSibling = m_NextSibling = this;
}

// Null covers a missing container, one without subsounds and a failed lookup alike. Callers
// holding a valid container then use the container itself as the sound.
FMOD::Sound* SoundHandle::Instance::TakeSubsound(FMOD::Sound* container) const
{
    int count = 0;
    if (container == nullptr || container->getNumSubSounds(&count) != FMOD_OK || count < 1)
        return nullptr;
    FMOD::Sound* subsound = nullptr;
    if (container->getSubSound(m_SubsoundIndex, &subsound) != FMOD_OK)
        return nullptr;
    return subsound;
}

// Polled from the main thread until the state settles at loaded or failed. A container that has
// just opened falls through to the subsound check in the same call, so a subsound that is ready at
// once needs no second poll.
void SoundHandle::Instance::UpdateLoadState()
{
    if (m_LoadState.load() == kLoadStateLoadingContainer)
    {
        // Still null while the background read has not yet published a sound.
        FMOD::Sound* container = m_FSB.load();
        if (container == nullptr)
            return;
        int openState = 0;
        if (container->getOpenState(&openState, nullptr, nullptr, nullptr) != FMOD_OK)
        {
            ErrorStringObject("Failed getting load state of FSB.", ContextID());
            return;
        }
        if (openState == FMOD_OPENSTATE_ERROR)
        {
            m_LoadState = kLoadStateFailed;
            ErrorStringObject("Loading FSB failed.", ContextID());
            return;
        }
        if (openState != FMOD_OPENSTATE_READY)
            return;
        if (FMOD::Sound* subsound = TakeSubsound(container))
        {
            m_Sound = subsound;
            m_LoadState = kLoadStateLoadingSubsound;
        }
        else
        {
            // The container is itself the sound. Emptying m_FSB records that, and the destructor
            // then releases m_Sound directly.
            m_Sound = container;
            m_FSB = nullptr;
            m_LoadState = kLoadStateLoaded;
            return;
        }
    }
    if (m_LoadState.load() == kLoadStateLoadingSubsound)
    {
        int openState = 0;
        if (m_Sound.load()->getOpenState(&openState, nullptr, nullptr, nullptr) != FMOD_OK)
        {
            ErrorStringObject("Failed getting load state of subsound.", ContextID());
            return;
        }
        if (openState == FMOD_OPENSTATE_READY)
            FinishLoading();
        else if (openState == FMOD_OPENSTATE_ERROR)
            m_LoadState = kLoadStateFailed;
    }
}

void SoundHandle::Instance::FinishLoading()
{
    FMOD::Sound* sound = m_Sound.load();
    if (sound != nullptr)
    {
        ZORVA_FMOD_REPORT(sound->setUserData(&m_UserData), "m_Sound->setUserData(&m_UserData)");
        int type = 0, channels = 0, bits = 0;
        ZORVA_FMOD_REPORT(sound->getFormat(&type, &m_SampleFormat, &channels, &bits),
                          "m_Sound->getFormat(&type, &m_SampleFormat, &channels, &bits)");
        if ((m_Mode & (FMOD_CREATESTREAM | FMOD_CREATECOMPRESSEDSAMPLE)) == 0)
        {
            unsigned int samples = 0;
            ZORVA_FMOD_REPORT(sound->getLength(&samples, FMOD_TIMEUNIT_PCM),
                              "m_Sound->getLength(&length, FMOD_TIMEUNIT_PCM)");
            // Widened to 64 bits before multiplying so that the product cannot wrap on the way.
            // Two channels, 44100 samples and 16 bits give 176400 bytes, the whole length that is
            // then locked and unlocked without changing it.
            const uint64_t bytes = uint64_t(channels) * samples * unsigned(bits) / 8u;
            void* ptr1 = nullptr;
            void* ptr2 = nullptr;
            unsigned int len1 = 0, len2 = 0;
            if (ZORVA_FMOD_REPORT(sound->lock(0, unsigned(bytes), &ptr1, &ptr2, &len1, &len2),
                                  "m_Sound->lock(0, length, &ptr1, &ptr2, &len1, &len2)"))
                ZORVA_FMOD_REPORT(sound->unlock(ptr1, ptr2, len1, len2), "m_Sound->unlock(ptr1, ptr2, len1, len2)");
        }
    }
    // Set after the kit calls, and also when there is no kit sound. Failures of those calls are
    // reported but do not turn the sound into a failed one.
    m_LoadState = kLoadStateLoaded;
}

// Starts a playback that was created before its sound had loaded. The kit channel begins paused,
// so that SetFMODChannel can send volume, pitch and the buffered values before the wrapper's own
// pause state lets it run. On failure the wrapper keeps its place in the pending list.
bool SoundHandle::Instance::PlayPending(SoundChannelInstance& wrapper)
{
    FMOD::System* system = KitSystem();
    FMOD::Channel* channel = nullptr;
    const FMOD_RESULT result = system != nullptr ? system->playSound(FMOD_CHANNEL_FREE, m_Sound.load(), true, &channel)
                                                 : FMOD_ERR_UNINITIALIZED;
    if (result == FMOD_OK && channel != nullptr)
    {
        wrapper.SetFMODChannel(channel);
        wrapper.UpdateVolume();
        wrapper.UpdatePauseState();
        wrapper.m_PendingNode.RemoveFromList();
        return true;
    }
    ReportPlayFailure(result, ContextID());
    return false;
}

// Ends in one of three ways: a playback bound at once, one that waits on m_Pending until Update
// starts it, or an empty channel. A waiting wrapper is put on m_Channels as well, so that stopping
// the sound's channels also reaches playbacks that have not begun.
SoundChannel SoundHandle::Instance::CreateChannel(SoundHandle& handle, bool paused)
{
    ZORVA_SOUND_MAIN_THREAD();
    SoundManager* manager = GetSoundManager();
    const int32_t state = m_LoadState.load();
    if (state == kLoadStateFailed || manager == nullptr)
        return SoundChannel();
    if (m_Disposed)
    {
        ErrorStringObject("Error: Trying to play disposed sound!\n", ContextID());
        return SoundChannel();
    }
    // A sound limited to one channel serves its first playback itself. A further one gets a
    // freshly opened sibling; the final true makes GetHandle open a new sound instead of searching
    // the loaded ones.
    if ((m_Flags & kFlagOneSoundPerChannel) != 0 && !m_Channels.empty())
    {
        SoundHandle sibling = manager->GetHandle(m_Resource, m_SubsoundIndex, m_Mode, m_Flags, m_Clip.Get(), true);
        Instance* other = sibling.GetInstance();
        if (other == nullptr)
            return SoundChannel();
        JoinSiblings(*other);
        if (other->GetLoadState() == kLoadStateFailed)
        {
            manager->DisposeSound(other);
            return SoundChannel();
        }
        // From here the caller's handle names the sibling, and the wrapper created below copies
        // that handle, so it keeps the right sound referenced. This instance stays alive through
        // the playbacks it already has.
        handle = sibling;
        // The recursion goes one level deep: the new sibling has no channels yet, so it does not
        // enter this branch again.
        if (other->GetLoadState() == kLoadStateLoaded)
            return other->CreateChannel(handle, paused);
        SoundChannel channel = SoundChannel::Create(handle, paused);
        other->m_Pending.push_back(channel->m_PendingNode);
        other->m_Channels.push_back(channel->m_SoundNode);
        return channel;
    }
    SoundChannel channel = SoundChannel::Create(handle, paused);
    SoundChannelInstance* wrapper = channel.Get();
    if (state != kLoadStateLoaded)
    {
        m_Pending.push_back(wrapper->m_PendingNode);
        m_Channels.push_back(wrapper->m_SoundNode);
        return channel;
    }
    FMOD::System* system = KitSystem();
    FMOD::Channel* kitChannel = nullptr;
    const FMOD_RESULT result = system != nullptr
                                   ? system->playSound(FMOD_CHANNEL_FREE, m_Sound.load(), true, &kitChannel)
                                   : FMOD_ERR_UNINITIALIZED;
    if (result == FMOD_OK && kitChannel != nullptr)
    {
        wrapper->SetFMODChannel(kitChannel);
        m_Channels.push_back(wrapper->m_SoundNode);
        return channel;
    }
    ReportPlayFailure(result, ContextID());
    if (result == FMOD_ERR_NOTREADY)
    {
        m_Pending.push_back(wrapper->m_PendingNode);
        m_Channels.push_back(wrapper->m_SoundNode);
        return channel;
    }
    // The wrapper is on neither of the sound's lists here, so it has to be destroyed directly; the
    // local channel then reads null.
    wrapper->Destroy();
    return SoundChannel();
}

// Stops the playbacks, cuts off existing handles and queues the instance; the deletion itself
// happens in SoundManager::Update. DisposeSound alone only queues, leaving handles working until
// the destructor runs.
void SoundHandle::Instance::Dispose()
{
    while (!m_Channels.empty())
    {
        SoundChannelInstance* wrapper = m_Channels.front()->GetData();
        wrapper->Stop();
        if (!m_Channels.empty() && m_Channels.front()->GetData() == wrapper)
            wrapper->m_SoundNode.RemoveFromList();
    }
    if (m_Weak != nullptr)
    {
        m_Weak->ClearTarget();
        m_Weak->Release();
        m_Weak = nullptr;
    }
    LeaveSiblings();
    // Stopping the last playback may already have queued the sound through its handle.
    // DisposeSound checks m_Disposed, so a second request has no effect.
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// A count of 1 means that only the instance's own reference is left. A null block means Dispose
// has already run. Sounds still loading are not queued from here.
void SoundHandle::Instance::ReleaseIfNotReferenced()
{
    if (m_Weak == nullptr || m_Weak->GetRefCount() != 1)
        return;
    const int32_t state = m_LoadState.load();
    if (state != kLoadStateLoaded && state != kLoadStateFailed)
        return;
    if (SoundManager* manager = GetSoundManager())
        manager->DisposeSound(this);
}

// ---- the manager ----

SoundManager::SoundManager()
{
    // The callbacks are static and look the manager up when they fire, so no pointer to this
    // object is registered.
    GetModuleCallbackRecord().exitPlayMode.Register(&SoundManager::OnExitPlayModeStatic);
    GetModuleCallbackRecord().beforeDomainUnload.Register(&SoundManager::OnBeforeDomainUnloadStatic);
}

SoundManager::~SoundManager()
{
    GetModuleCallbackRecord().exitPlayMode.Unregister(&SoundManager::OnExitPlayModeStatic);
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&SoundManager::OnBeforeDomainUnloadStatic);
    FMOD::System* system = KitSystem();
    // Loads have to settle before the lists are torn down, because a background read holds a raw
    // pointer to its instance. Each round polls the states and lets the kit work, with a pause of
    // 1 ms while anything is left.
    while (!m_Loading.empty())
    {
        Update();
        if (system != nullptr)
            system->update();
        if (!m_Loading.empty())
            usleep(1000);
    }
    // Relies on DisposeSound moving the front instance over to the disposal list, which is what
    // empties this one.
    while (!m_Loaded.empty())
        DisposeSound(m_Loaded.front()->GetData());
    FlushDisposedSounds();
    m_Channels.clear();
    m_ModifiedClips.clear();
}

// Creates an instance and has its data opened in one of three ways: read into memory here, read in
// the background, or opened by the kit from the name. On success the instance is on no list yet
// and the caller must integrate it; on failure out is null and the instance has been deleted. With
// a background read, success means only that the read was started.
FMOD_RESULT SoundManager::OpenSound(const char* name, FMOD_MODE mode, SampleClip* clip, uint64_t size, uint64_t offset,
                                    SoundHandle::Instance*& out, FMOD_CREATESOUNDEXINFO* given)
{
    out = nullptr;
    FMOD::System* system = KitSystem();
    if (system == nullptr)
        return FMOD_ERR_UNINITIALIZED;
    SoundHandle::Instance* instance =
        ZORVA_NEW(SoundHandle::Instance, kMemAudio)(clip != nullptr ? clip->GetWeakData() : nullptr);
    instance->m_LoadState = (mode & FMOD_NONBLOCKING) != 0 ? SoundHandle::kLoadStateLoadingContainer
                                                           : SoundHandle::kLoadStateLoadingSubsound;
    instance->m_Mode = mode;
    FMOD_CREATESOUNDEXINFO built;
    std::memset(&built, 0, sizeof(built));
    built.cbsize = sizeof(built);
    built.length = unsigned(size);
    built.fileoffset = unsigned(offset);
    built.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
    // An info block supplied by the caller is used in place, so its user data, and depending on
    // the path its file offset and suggested type, are changed for the caller too.
    FMOD_CREATESOUNDEXINFO& exinfo = given != nullptr ? *given : built;
    exinfo.userdata = &instance->m_UserData;
    const int context = clip != nullptr ? clip->GetInstanceID() : 0;

    const bool legacy = clip != nullptr && clip->IsLegacyFed();
    const bool blocks = (mode & FMOD_NONBLOCKING) == 0;
    void* block = nullptr;
    FMOD_MODE openMode = mode;
    const char* openName = name;
    // Blocking opens of compressed samples are read in full here and given to the kit as memory.
    // Streams and legacy-fed clips skip both reading paths and go to createSound under their own
    // name.
    if (!legacy && (mode & FMOD_CREATESTREAM) == 0 && blocks && (mode & FMOD_CREATECOMPRESSEDSAMPLE) != 0)
    {
        // The range is checked against the file before its bytes are allocated.
        if (!RangeLiesInFile(name, offset, size) || GetAsyncReadManager() == nullptr)
        {
            ErrorStringObject("Failed reading FSB data for for AudioClip.", context);
            ZORVA_DELETE(instance, kMemAudio);
            return FMOD_ERR_FILE_BAD;
        }
        block = ZORVA_MALLOC_ALIGNED(kMemAudio, size_t(size), 16);
        AsyncReadRequest request;
        request.path = name;
        request.offset = offset;
        request.size = size;
        request.buffer = block;
        GetAsyncReadManager()->SyncRequest(&request);
        if (request.status.load() != AsyncReadRequest::kStatusDone)
        {
            ErrorStringObject("Failed reading FSB data for for AudioClip.", context);
            // The instance does not own the block yet, so it is freed separately. Once m_Memory is
            // set below, deleting the instance frees it.
            ZORVA_FREE(kMemAudio, block);
            ZORVA_DELETE(instance, kMemAudio);
            return FMOD_ERR_FILE_BAD;
        }
        instance->m_Memory = block;
        instance->m_MemorySize = uint32_t(size);
        // The block starts at the requested range, so a sound at file offset 4096 begins at byte 0
        // of the memory. Keeping the file offset would make the kit skip into the data.
        exinfo.fileoffset = 0;
        openMode = mode | FMOD_OPENMEMORY_POINT;
        openName = static_cast<const char*>(block);
    }
    else if (!legacy && (mode & FMOD_CREATESTREAM) == 0 && !blocks && (mode & FMOD_CREATESAMPLE) == 0)
    {
        if (!RangeLiesInFile(name, offset, size) || GetAsyncReadManager() == nullptr)
        {
            ErrorStringObject("Failed loading FSB data for AudioClip.", context);
            ZORVA_DELETE(instance, kMemAudio);
            return FMOD_ERR_FILE_BAD;
        }
        StartBackgroundRead(instance, name, mode, exinfo);
        // Later failures of the read or of the kit reach the main thread through the instance's
        // load state, not through this return value.
        out = instance;
        return FMOD_OK;
    }

    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = system->createSound(openName, openMode, &exinfo, &sound);
    // The first attempt suggests a type; if the kit rejects the format, a second one lets it
    // detect the type itself. Other errors are not retried.
    if (result == FMOD_ERR_FORMAT)
    {
        exinfo.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
        result = system->createSound(openName, openMode, &exinfo, &sound);
    }
    if (result != FMOD_OK)
    {
        ErrorStringObject(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s)",
                                 legacy || name == nullptr ? "" : name, FMOD_ErrorString(result))
                              .c_str(),
                          context);
        ZORVA_DELETE(instance, kMemAudio);
        return result;
    }
    // The opened sound is stored as a container even when it has no subsounds. The callers decide
    // afterwards whether it moves to m_Sound.
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    if (block == nullptr && instance->m_Memory != nullptr)
    {
        ZORVA_FREE(kMemAudio, instance->m_Memory);
        instance->m_Memory = nullptr;
    }
    out = instance;
    return FMOD_OK;
}

// The length and file offset in exinfo name the range to read, which OpenSound has already checked
// against the file. The buffer belongs to the instance from the start, while the read record
// belongs to the completion callback.
void SoundManager::StartBackgroundRead(SoundHandle::Instance* instance, const char* path, FMOD_MODE mode,
                                       FMOD_CREATESOUNDEXINFO& exinfo)
{
    instance->m_LoadState = SoundHandle::kLoadStateLoadingContainer;
    const uint64_t size = exinfo.length;
    instance->m_Memory = ZORVA_MALLOC_ALIGNED(kMemAudio, size_t(size), 16);
    instance->m_MemorySize = uint32_t(size);
    // Saved before the field is cleared: the request needs the position in the file, while the kit
    // will see the data starting at 0.
    const uint64_t offset = exinfo.fileoffset;
    exinfo.fileoffset = 0;
    SoundHandle::Instance::BackgroundRead* read = ZORVA_NEW(SoundHandle::Instance::BackgroundRead, kMemAudio)();
    read->exinfo = exinfo;
    read->mode = mode;
    read->system = KitSystem();
    read->instance = instance;
    read->request.path = path;
    read->request.offset = offset;
    read->request.size = size;
    read->request.buffer = instance->m_Memory;
    read->request.userData = read;
    read->request.callback = &SoundManager::BackgroundReadDone;
    read->request.status = AsyncReadRequest::kStatusQueued;
    instance->m_Read = read;
    // Must be the last step. The completion can run on the read thread straight away and deletes
    // the record, so nothing may be set in it or read from it after this call.
    GetAsyncReadManager()->Request(&read->request);
}

// Runs on the read thread when the read ends and opens the kit sound from the loaded block.
// Success is announced by m_FSB becoming non-null, which UpdateLoadState waits for; failure by the
// failed state.
void SoundManager::BackgroundReadDone(AsyncReadRequest& request, int status)
{
    if (status == AsyncReadRequest::kStatusQueued)
        return;
    SoundHandle::Instance::BackgroundRead* read = static_cast<SoundHandle::Instance::BackgroundRead*>(request.userData);
    SoundHandle::Instance* instance = read->instance;
    // Fetched while the instance is certain to exist, before its outcome is published.
    const int context = instance->ContextID();
    if (status == AsyncReadRequest::kStatusDone)
    {
        instance->m_Sound = nullptr;
        FMOD::Sound* sound = nullptr;
        const char* block = static_cast<const char*>(instance->m_Memory);
        FMOD_RESULT result =
            read->system->createSound(block, read->mode | FMOD_OPENMEMORY_POINT, &read->exinfo, &sound);
        if (result == FMOD_ERR_FORMAT)
        {
            read->exinfo.suggestedsoundtype = FMOD_SOUND_TYPE_UNKNOWN;
            result = read->system->createSound(block, read->mode | FMOD_OPENMEMORY_POINT, &read->exinfo, &sound);
        }
        instance->m_Read = nullptr;
        // Published last: the main thread may destroy the instance as soon as it sees either.
        if (result == FMOD_OK)
            instance->m_FSB = sound;
        else
        {
            ErrorStringObject(Format("Error: Cannot create FMOD::Sound instance for resource %s, (%s).",
                                     request.path.c_str(), FMOD_ErrorString(result))
                                  .c_str(),
                              context);
            instance->m_LoadState = SoundHandle::kLoadStateFailed;
        }
    }
    else
    {
        ErrorStringObject("Failed loading FSB data for AudioClip.", context);
        instance->m_Read = nullptr;
        instance->m_LoadState = SoundHandle::kLoadStateFailed;
    }
    // Frees the request as well, since it is a member of the record, so the request reference is
    // dead from here on.
    ZORVA_DELETE(read, kMemAudio);
}

// Reuses a loaded sound when resource, subsound and mode all match, and otherwise opens a new one.
// The clip is not compared, so a shared sound keeps the clip it was opened with. Sounds limited to
// one channel are left out of the search, and sounds still loading are not on the list it walks.
SoundHandle SoundManager::GetHandle(const StreamedResource& resource, int subsoundIndex, FMOD_MODE mode, uint32_t flags,
                                    SampleClip* clip, bool forceNew)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (!forceNew)
    {
        for (const IntrusiveListNode<SoundHandle::Instance>* node = m_Loaded.front();
             node != nullptr && node != m_Loaded.end(); node = node->GetNext())
        {
            SoundHandle::Instance* instance = node->GetData();
            if (instance->m_Resource == resource && instance->m_SubsoundIndex == subsoundIndex &&
                instance->m_Mode == mode && (instance->m_Flags & SoundHandle::kFlagOneSoundPerChannel) == 0)
                return SoundHandle(instance);
        }
    }
    SoundHandle::Instance* instance = nullptr;
    // A resource names its file relative to the data folder, as the player data stores it.
    VirtualFileSystem* fileSystem = GetVirtualFileSystem();
    const core::string path =
        fileSystem != nullptr ? fileSystem->ToAbsolutePath(resource.m_Source.c_str()) : resource.m_Source;
    if (OpenSound(path.c_str(), mode, clip, resource.m_Size, resource.m_Offset, instance) != FMOD_OK)
        return SoundHandle();
    // The container state passed here is a starting point; for a blocking open IntegrateFMODSound
    // picks the subsound and turns it into loaded at once.
    return IntegrateFMODSound(instance, resource, flags, subsoundIndex, SoundHandle::kLoadStateLoadingContainer);
}

FMOD_RESULT SoundManager::CreateSoundInternal(const char* name, FMOD_MODE mode, FMOD_CREATESOUNDEXINFO* exinfo,
                                              SoundHandle& out, uint32_t flags, SampleClip* clip)
{
    ZORVA_SOUND_MAIN_THREAD();
    out = SoundHandle();
    SoundHandle::Instance* instance = nullptr;
    const FMOD_RESULT result = OpenSound(name, mode, clip, exinfo != nullptr ? exinfo->length : 0,
                                         exinfo != nullptr ? exinfo->fileoffset : 0, instance, exinfo);
    if (result != FMOD_OK)
        return result;
    // Used directly: no subsound.
    instance->m_Sound = instance->m_FSB.load();
    // With the sound moved to m_Sound and the loaded state passed below, IntegrateFMODSound does
    // not look for a subsound.
    instance->m_FSB = nullptr;
    out = IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoaded);
    return FMOD_OK;
}

SoundHandle SoundManager::GetHandleFromFMODSound(SoundHandle::Instance* instance, uint32_t flags, SampleClip*)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (instance == nullptr)
        return SoundHandle();
    FMOD::Sound* sound = instance->m_FSB.load() != nullptr ? instance->m_FSB.load() : instance->m_Sound.load();
    if (sound == nullptr)
        return SoundHandle();
    // If a loaded instance already stands for the same kit sound, a handle to that instance is
    // returned and the one passed in is not integrated.
    for (const IntrusiveListNode<SoundHandle::Instance>* node = m_Loaded.front();
         node != nullptr && node != m_Loaded.end(); node = node->GetNext())
        if (node->GetData()->m_Sound.load() == sound)
            return SoundHandle(node->GetData());
    instance->m_FSB = sound;
    instance->m_Sound = nullptr;
    return IntegrateFMODSound(instance, StreamedResource(), flags, -1, SoundHandle::kLoadStateLoadingContainer);
}

// Gives an opened instance its index, state, flags and list. The handle returned is its first
// outside reference, so a caller that drops the result of a finished load sends the sound to
// disposal.
SoundHandle SoundManager::IntegrateFMODSound(SoundHandle::Instance* instance, const StreamedResource& resource,
                                             uint32_t flags, int subsoundIndex, SoundHandle::LoadState state)
{
    ZORVA_SOUND_MAIN_THREAD();
    if (instance == nullptr)
        return SoundHandle();
    // Has to be set before TakeSubsound, which reads it.
    instance->m_SubsoundIndex = subsoundIndex;
    // A blocking open has finished by now, so the subsound is chosen here instead of by polling,
    // and the instance goes directly to the loaded list.
    if (state == SoundHandle::kLoadStateLoadingContainer && (instance->m_Mode & FMOD_NONBLOCKING) == 0)
    {
        FMOD::Sound* container = instance->m_FSB.load();
        if (FMOD::Sound* subsound = instance->TakeSubsound(container))
            instance->m_Sound = subsound;
        else
        {
            instance->m_Sound = container;
            instance->m_FSB = nullptr;
        }
        state = SoundHandle::kLoadStateLoaded;
    }
    instance->m_Flags = flags;
    // A background read may already have failed on its thread: that outcome stands, or the sound would wait for
    // ever.
    int32_t current = instance->m_LoadState.load();
    // A failed exchange reloads current. If the read thread stores failed (4) after current was
    // read as loading (1), the exchange fails, current becomes 4 and the loop stops without
    // overwriting it.
    while (current != SoundHandle::kLoadStateFailed && !instance->m_LoadState.compare_exchange_weak(current, state))
    {
    }
    instance->m_Resource = resource;
    if (FMOD::Sound* sound = instance->m_Sound.load())
        ZORVA_FMOD_REPORT(sound->setUserData(&instance->m_UserData), "m_Sound->setUserData(&m_UserData)");
    // An instance whose read has already failed still joins the loading list, because state holds
    // the requested value. Update finds it there, sees the failure and disposes of it.
    if (state == SoundHandle::kLoadStateLoaded)
        m_Loaded.push_back(instance->m_ListNode);
    else
        m_Loading.push_back(instance->m_ListNode);
    SampleClip* clip = instance->m_Clip.Get();
    FMOD::Sound* target = instance->m_FSB.load() != nullptr ? instance->m_FSB.load() : instance->m_Sound.load();
    if (target != nullptr && clip != nullptr && clip->GetCompressionFormat() == 7)
    {
        // Start and end are shifted by the same 2112 samples, so the loop keeps the clip's own
        // length. A clip of 2 seconds at 44100 Hz loops from 2112 to 88200 + 2112 = 90312.
        const float end = clip->GetLength() * float(clip->GetFrequency()) + 2112.0f;
        ZORVA_FMOD_REPORT(target->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, unsigned(end), FMOD_TIMEUNIT_PCM),
                          "sound->setLoopPoints(2112, FMOD_TIMEUNIT_PCM, end, FMOD_TIMEUNIT_PCM)");
    }
    if ((instance->m_Mode & FMOD_NONBLOCKING) == 0 && state == SoundHandle::kLoadStateLoaded)
        instance->FinishLoading();
    return SoundHandle(instance);
}

// Walks the manager's list of wrappers across all sounds, not the channel list of one sound, to
// repeat seeks the kit was not ready for.
void SoundManager::UpdateChannels()
{
    for (IntrusiveListNode<SoundChannelInstance>* node = m_Channels.front();
         node != nullptr && node != m_Channels.end();)
    {
        IntrusiveListNode<SoundChannelInstance>* next = node->GetNext();
        node->GetData()->Update();
        node = next;
    }
}

// Has to be called regularly for loads to finish and disposed sounds to go. Channels come first,
// then loading sounds, then the disposal list, so a sound found to have failed in the second step
// is deleted by the third in the same call.
void SoundManager::Update()
{
    ZORVA_SOUND_MAIN_THREAD();
    UpdateChannels();
    for (IntrusiveListNode<SoundHandle::Instance>* node = m_Loading.front();
         node != nullptr && node != m_Loading.end();)
    {
        // Taken in advance because the instance may be moved to another list below, after which
        // its own link no longer leads along this one.
        IntrusiveListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetData();
        instance->UpdateLoadState();
        const int32_t state = instance->m_LoadState.load();
        if (state == SoundHandle::kLoadStateLoaded)
        {
            // A wrapper that could not play stays in the pending list and is not tried again.
            dynamic_array<SoundChannelInstance*> pending;
            // Starting a playback takes its node out of m_Pending, so the wrappers are copied to
            // an array first and the list is not walked while it changes.
            for (IntrusiveListNode<SoundChannelInstance>* p = instance->m_Pending.front();
                 p != nullptr && p != instance->m_Pending.end(); p = p->GetNext())
                pending.push_back(p->GetData());
            for (SoundChannelInstance* wrapper : pending)
                instance->PlayPending(*wrapper);
            m_Loaded.push_back(instance->m_ListNode);
        }
        else if (state == SoundHandle::kLoadStateFailed)
            DisposeSound(instance);
        node = next;
    }
    for (IntrusiveListNode<SoundHandle::Instance>* node = m_Disposal.front();
         node != nullptr && node != m_Disposal.end();)
    {
        IntrusiveListNode<SoundHandle::Instance>* next = node->GetNext();
        SoundHandle::Instance* instance = node->GetData();
        const int32_t state = instance->m_LoadState.load();
        // Only a settled sound is deleted, since a running load still refers to it. A disposed
        // sound has left the loading list, so its state must be polled here; once it settles, the
        // next update deletes it.
        if (state == SoundHandle::kLoadStateLoaded || state == SoundHandle::kLoadStateFailed)
            DestroyInstance(instance);
        else
            instance->UpdateLoadState();
        node = next;
    }
}

void SoundManager::DestroyInstance(SoundHandle::Instance* instance)
{
    ZORVA_DELETE(instance, kMemAudio);
}

// Moves the instance to the disposal list without stopping playbacks or clearing handles. The flag
// keeps a repeated request from queueing it twice.
void SoundManager::DisposeSound(SoundHandle::Instance* instance)
{
    if (instance == nullptr || instance->m_Disposed)
        return;
    m_Disposal.push_back(instance->m_ListNode);
    instance->m_Disposed = true;
}

// Blocks until the disposal list is empty, including any loads that still have to settle. Sounds
// already settled go in the first round without a wait; after that it sleeps 10 ms between rounds
// while the kit and the read thread make progress.
void SoundManager::FlushDisposedSounds()
{
    FMOD::System* system = KitSystem();
    while (!m_Disposal.empty())
    {
        Update();
        if (system != nullptr)
            system->update();
        if (!m_Disposal.empty())
            usleep(10000);
    }
}

// The list node is a member of the clip, so a clip has to leave this list before it is destroyed.
void SoundManager::RegisterModifiedClip(SampleClip* clip)
{
    if (clip != nullptr)
        m_ModifiedClips.push_back(clip->m_ModifiedNode);
}

void SoundManager::UnregisterModifiedClip(SampleClip* clip)
{
    if (clip != nullptr)
        clip->m_ModifiedNode.RemoveFromList();
}

// Disposes of the clip's sounds, loading or loaded, and returns only after they have been deleted.
// The flush covers the whole disposal list, so sounds queued for other clips are waited for as
// well.
void SoundManager::UnloadClip(SampleClip* clip)
{
    ZORVA_SOUND_MAIN_THREAD();
    IntrusiveList<SoundHandle::Instance>* lists[] = {&m_Loading, &m_Loaded};
    for (IntrusiveList<SoundHandle::Instance>* list : lists)
    {
        for (IntrusiveListNode<SoundHandle::Instance>* node = list->front(); node != nullptr && node != list->end();)
        {
            IntrusiveListNode<SoundHandle::Instance>* next = node->GetNext();
            SoundHandle::Instance* instance = node->GetData();
            SampleClip* owner = instance->m_Clip.Get();
            // A sound whose clip no longer exists is matched by its resource instead. When clip is
            // null, the first test matches every sound without a live clip.
            if (owner == clip || (owner == nullptr && clip != nullptr && instance->m_Resource == clip->GetResource()))
                instance->Dispose();
            node = next;
        }
    }
    FlushDisposedSounds();
    UnregisterModifiedClip(clip);
}

// Brings each modified clip back to the state its preload setting asks for: loaded if it preloads,
// unloaded if not.
void SoundManager::OnExitPlayModeStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    while (IntrusiveListNode<SampleClip>* node = manager->m_ModifiedClips.front())
    {
        SampleClip* clip = node->GetData();
        // Taken off before the call so that the loop advances to the next clip.
        node->RemoveFromList();
        if (clip->GetPreloadAudioData())
            clip->LoadAudioData();
        else
            clip->UnloadAudioData();
        // Removes the clip again in case loading or unloading registered it as modified, which
        // would otherwise keep the loop running.
        node->RemoveFromList();
    }
}

void SoundManager::OnBeforeDomainUnloadStatic()
{
    SoundManager* manager = GetSoundManager();
    if (manager == nullptr)
        return;
    // The clips are gathered before any of them is called, because a call may dispose of sounds
    // and so change the list being walked. One clip can own several loaded sounds, such as
    // siblings, hence the search for duplicates.
    dynamic_array<SampleClip*> clips;
    for (const IntrusiveListNode<SoundHandle::Instance>* node = manager->m_Loaded.front();
         node != nullptr && node != manager->m_Loaded.end(); node = node->GetNext())
        if (SampleClip* clip = node->GetData()->m_Clip.Get())
            if (std::find(clips.begin(), clips.end(), clip) == clips.end())
                clips.push_back(clip);
    // Once each: a clip may destroy itself here.
    for (SampleClip* clip : clips)
        clip->OnBeforeDomainUnload();
}
