/*
 * Runs a script's audio method as a DSP in the kit's mixer. An `AudioCustomFilter` makes the DSP
 * with a small link object as its user data, and the read callback goes through that link to the
 * filter, its owner component and the script method, moving the samples through an array borrowed
 * from the audio manager. `Cleanup` clears the link under its mutex before it releases the DSP, so
 * a later block passes through unchanged. Once a DSP exists, its link is freed through the release
 * callback and not by the filter.
 */
#include "Modules/Audio/Public/AudioCustomFilter.h"

#include "FMOD/FMODKit.h"
#include "Modules/Audio/Public/AudioListener.h"
#include "Modules/Audio/Public/AudioManager.h"
#include "Modules/Audio/Public/AudioReport.h"
#include "Modules/Audio/Public/AudioScriptBuffers.h"
#include "Modules/Audio/Public/AudioSource.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <cstdio>
#include <cstring>

namespace
{
AudioCustomFilterLink* LinkOf(FMOD::DSP_STATE* state)
{
    void* user = nullptr;
    if (state->instance->getUserData(&user) != FMOD_OK)
        return nullptr;
    return static_cast<AudioCustomFilterLink*>(user);
}

void PassThrough(const float* in, float* out, unsigned int length, int channels)
{
    std::memcpy(out, in, size_t(length) * size_t(channels) * sizeof(float));
}

// Whether the script processed the block into `out`.
bool RunScript(AudioCustomFilter& filter, const float* in, float* out, unsigned int length, int channels)
{
    MonoBehaviour* owner = filter.GetOwner();
    if (owner == nullptr || !owner->IsActiveAndEnabled())
        return false;
    ScriptingObjectPtr instance = owner->GetInstance();
    ScriptingMethodPtr method = owner->GetManagedMonoReference().GetMethod(kSlotOnAudioFilterRead);
    if (instance == nullptr || method == nullptr)
        return false;
    // The kit may call from a thread the scripting runtime has not seen, so that thread is
    // attached before the managed array is filled and the method invoked.
    if (!ScriptingIsThreadAttached() && filter.GetDomain() != nullptr)
        ScriptingThreadAttach(filter.GetDomain());
    AudioManager* manager = GetAudioManagerPtr();
    AudioScriptBuffers* buffers = manager != nullptr ? manager->GetScriptBuffers() : nullptr;
    // A block of 1024 frames in 2 channels takes 2048 floats. A block beyond the buffers' capacity
    // is not given to the script.
    const size_t floats = size_t(length) * size_t(channels);
    if (buffers == nullptr || floats > buffers->GetFilterCapacity())
        return false;
    // Held until the function returns: the samples stay in the lent array from the copy in,
    // through the script call, to the copy out, and another filter taking the array in between
    // would overwrite them.
    Mutex::AutoLock lock(buffers->FilterMutex());
    ScriptingArrayPtr array = buffers->TakeFilterArray(floats);
    if (array == nullptr)
        return false;
    float* samples = static_cast<float*>(ScriptingArrayElementPtr(array, sizeof(float), 0));
    std::memcpy(samples, in, floats * sizeof(float));
    ScriptingInvocation invocation(instance, method);
    invocation.AddArray(array);
    invocation.AddInt(channels);
    invocation.objectInstanceIDContextForException = owner->GetInstanceID();
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // Nothing has been written to `out` at this point, so the caller can still pass the whole
    // input through.
    if (exception != nullptr)
        return false;
    std::memcpy(out, samples, floats * sizeof(float));
    return true;
}

FMOD_RESULT ReadCallback(FMOD::DSP_STATE* state, float* in, float* out, unsigned int length, int inchannels,
                         int outchannels)
{
    AudioCustomFilterLink* link = LinkOf(state);
    if (link == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Kept through the script call, so the filter cannot go away in the middle of a block:
    // `Cleanup` needs the same mutex to clear the pointer and waits until the block is done.
    Mutex::AutoLock lock(link->mutex);
    const int channels = inchannels < outchannels ? inchannels : outchannels;
    if (link->filter == nullptr || !RunScript(*link->filter, in, out, length, channels))
        PassThrough(in, out, length, channels);
    return FMOD_OK;
}

void DeleteLink(void* link)
{
    ZORVA_DELETE(static_cast<AudioCustomFilterLink*>(link), kMemAudio);
}

FMOD_RESULT ReleaseCallback(FMOD::DSP_STATE* state)
{
    AudioCustomFilterLink* link = LinkOf(state);
    if (link == nullptr)
        return FMOD_OK;
    // The kit may still hold the link's mutex on its way out of this call: it goes later, off this thread.
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ScheduleJob(&DeleteLink, link);
    else
        DeleteLink(link);
    return FMOD_OK;
}
} // namespace

namespace
{
int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}
// Gives null for ID 0, for an object that is gone and, through the cast, for an object of another
// type.
template <class T> T* Resolve(int32_t id)
{
    return id != 0 ? dynamic_cast<T*>(Object::IDToPointer(id)) : nullptr;
}
} // namespace

void AudioCustomFilter::SetPlayingSource(AudioSource* source)
{
    m_PlayingSource = IDOf(source);
}
AudioSource* AudioCustomFilter::GetPlayingSource() const
{
    return Resolve<AudioSource>(m_PlayingSource);
}
void AudioCustomFilter::SetSource(AudioSource* source)
{
    m_Source = IDOf(source);
}
AudioSource* AudioCustomFilter::GetSource() const
{
    return Resolve<AudioSource>(m_Source);
}
void AudioCustomFilter::SetListener(AudioListener* listener)
{
    m_Listener = IDOf(listener);
}
AudioListener* AudioCustomFilter::GetListener() const
{
    return Resolve<AudioListener>(m_Listener);
}

AudioCustomFilter::AudioCustomFilter(MonoBehaviour* owner) : m_Owner(owner)
{
    CreateDSP();
}

AudioCustomFilter::~AudioCustomFilter()
{
    Cleanup();
}

void AudioCustomFilter::CreateDSP()
{
    AudioManager* manager = GetAudioManagerPtr();
    // An existing DSP is kept, so a repeated call does no harm. After an early return `m_DSP` may
    // still be null, and `GetOrCreateDSP` tries again at its next call.
    if (manager == nullptr || manager->IsAudioDisabled() || manager->GetFMODSystem() == nullptr || m_DSP != nullptr)
        return;
    FMOD::DSP_DESCRIPTION description = {};
    std::snprintf(description.name, sizeof(description.name), "%s", "Script Filter");
    description.read = &ReadCallback;
    description.release = &ReleaseCallback;
    AudioCustomFilterLink* link = ZORVA_NEW(AudioCustomFilterLink, kMemAudio)();
    link->filter = this;
    description.userdata = link;
    if (!ZORVA_FMOD_REPORT(manager->GetFMODSystem()->createDSP(&description, &m_DSP),
                           "GetAudioManager().GetFMODSystem()->createDSP(&dspdesc, &m_DSP)"))
    {
        // Without a DSP there will be no release callback to free the link, so it is deleted here.
        m_DSP = nullptr;
        ZORVA_DELETE(link, kMemAudio);
        return;
    }
    m_DSP->setBypass(true);
    // `RunScript` attaches the mixer's thread to this domain.
    m_Domain = GetScriptingDomain();
    // The array the callback lends the script is made here, on the main thread.
    manager->GetScriptBuffers();
}

FMOD::DSP* AudioCustomFilter::GetOrCreateDSP()
{
    if (m_DSP == nullptr)
        CreateDSP();
    return m_DSP;
}

void AudioCustomFilter::Cleanup()
{
    if (m_DSP == nullptr)
        return;
    if (AudioSource* source = GetPlayingSource())
    {
        // Cleared before the stop, so `GetPlayingSource` already answers null to whatever `Stop`
        // calls.
        m_PlayingSource = 0;
        source->Stop(true);
    }
    void* user = nullptr;
    m_DSP->getUserData(&user);
    if (AudioCustomFilterLink* link = static_cast<AudioCustomFilterLink*>(user))
    {
        // Waits for a block in progress. Once the lock ends, no read callback can reach the
        // filter, and the destructor may go on.
        Mutex::AutoLock lock(link->mutex);
        link->filter = nullptr;
    }
    // Out of the chain first, so that what fed it reaches what it fed.
    m_DSP->remove();
    // The link's mutex must be free by now, because the release callback hands the link over for
    // deletion.
    ZORVA_FMOD_REPORT(m_DSP->release(), "m_DSP->release()");
    m_DSP = nullptr;
    m_Domain = nullptr;
    m_Source = 0;
    m_PlayingSource = 0;
    m_Listener = 0;
}
