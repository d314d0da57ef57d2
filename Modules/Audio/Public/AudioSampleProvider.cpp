/*
 * Streams interleaved float samples from one producer thread to one consumer thread through a
 * ring. A registry guarded by one lock hands out counted references by ID. The producer queues
 * blocks, which may raise the low-water and overflow notices on its own thread. The consumer asks
 * for blocks, and each request settles pending skips, reads at the current speed, fades the edges
 * next to silence and pads with zeros if asked. The two sides share the ring indices and a few
 * atomics, while the fader, the stretch history and the random seed belong to the consumer.
 */
#include "Modules/Audio/Public/AudioSampleProvider.h"

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Scripting/ModuleScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/AudioScriptingClasses.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

namespace
{
typedef std::map<AudioSampleProvider::ProviderId, AudioSampleProvider::Ref,
                 std::less<AudioSampleProvider::ProviderId>,
                 stl_allocator<std::pair<const AudioSampleProvider::ProviderId, AudioSampleProvider::Ref>, kMemAudioId>>
    ProviderMap;

RuntimeStatic<ProviderMap> s_Providers(kMemAudio, alignof(ProviderMap), "Audio", "AudioSampleProviders");
// Create and Remove take this lock for writing, Acquire and Exists for reading. The ID counter is
// atomic because SetLastId stores to it without the lock.
ReadWriteSpinLock s_ProvidersLock;
std::atomic<uint32_t> s_LastId{0};

// The grain of the time stretch, in frames.
constexpr size_t kGrainFrames = 64;

// The registry's reference for an ID, null when none; under the caller's lock.
AudioSampleProvider::Ref* FindRegistered(AudioSampleProvider::ProviderId id)
{
    // A lookup before the first Create finds no map and answers null, so asking for an ID does not
    // build the registry.
    ProviderMap* providers = s_Providers.GetIfExists();
    if (providers == nullptr)
        return nullptr;
    auto found = providers->find(id);
    return found != providers->end() ? &found->second : nullptr;
}

// Fades the last min(frames, 64) frames of buffer[0, samples) in place.
void FadeOutInPlace(csas::FadeState& fader, float* buffer, size_t samples)
{
    const size_t channels = fader.channels;
    // A trailing partial frame stays out of the fade, so the channels keep in step. For stereo and
    // 300 samples the 64-frame window is 128 samples, and the fade covers samples 172 to 299. With
    // fewer frames than the window, the fade runs over all of them.
    const size_t whole = channels != 0 ? samples / channels * channels : 0;
    const size_t tail = std::min(whole, csas::FadeLengthSamples(fader));
    csas::FadeOutTail(fader, buffer, whole, buffer + (whole - tail));
}
} // namespace

// ---- Registry ----

AudioSampleProvider::ProviderId AudioSampleProvider::Create(uint16_t channelCount, uint32_t sampleRate)
{
    // Held from choosing the ID to inserting it; otherwise two threads could settle on the same ID
    // after the counter wraps.
    ReadWriteSpinLock::AutoWriteLock lock(s_ProvidersLock);
    ProviderMap& providers = *s_Providers;
    // 0 names no provider; after the counter wraps, an ID still in use is skipped as well.
    ProviderId id = 0;
    // With the counter at 4294967295 the sum wraps to 0, which is refused, and the next pass tries
    // 1. If 1 is still registered, the loop goes on to 2.
    do
        id = s_LastId.fetch_add(1, std::memory_order_relaxed) + 1;
    while (id == 0 || providers.count(id) != 0);
    AudioSampleProvider* provider = SharedObjectFactory<AudioSampleProvider>::Create<AudioSampleProvider>(
        kMemAudio, id, channelCount, sampleRate);
    // The map takes a reference of its own, and the creation reference goes.
    providers.emplace(id, Ref(provider));
    provider->Release();
    return id;
}

bool AudioSampleProvider::Remove(ProviderId id)
{
    Ref dropped;
    {
        ReadWriteSpinLock::AutoWriteLock lock(s_ProvidersLock);
        Ref* registered = FindRegistered(id);
        if (registered == nullptr)
            return false;
        // The move empties the map's entry, so the erase below releases nothing and the registry's
        // reference now lives in the local.
        dropped = std::move(*registered);
        s_Providers->erase(id);
    }
    // A last reference destroys the provider here, outside the lock: its destroyed notice may reach the registry.
    return true;
}

bool AudioSampleProvider::Acquire(ProviderId id, Ref& reference)
{
    // Declared outside the locked block so that the caller's old reference is released after the
    // lock. Released inside, it could destroy a provider whose destroyed handler calls Create or
    // Remove, which would then wait for a lock this thread holds.
    Ref previous;
    {
        ReadWriteSpinLock::AutoReadLock lock(s_ProvidersLock);
        const Ref* registered = FindRegistered(id);
        if (registered == nullptr)
            return false;
        previous = std::move(reference);
        // The count is raised under the lock, so a concurrent Remove cannot drop the last
        // reference between the lookup and the copy.
        reference = *registered;
    }
    return true;
}

bool AudioSampleProvider::Exists(ProviderId id)
{
    ReadWriteSpinLock::AutoReadLock lock(s_ProvidersLock);
    return FindRegistered(id) != nullptr;
}

void AudioSampleProvider::SetLastId(ProviderId id)
{
    s_LastId.store(id, std::memory_order_relaxed);
}

// ---- Provider ----

AudioSampleProvider::AudioSampleProvider(MemLabelId label, ProviderId id, uint16_t channelCount, uint32_t sampleRate)
    : ThreadSharedObject<AudioSampleProvider>(label), m_Id(id), m_ChannelCount(channelCount),
      m_SampleRate(sampleRate), m_History(channelCount), m_Spare(kMemAudio)
{
    m_Ring.channels = channelCount;
    // Room for one second: 2 channels at 48000 Hz give 96000 samples. The size is a multiple of
    // the channel count, which lets both sides move whole frames across the wrap.
    m_Ring.size = size_t(channelCount) * size_t(sampleRate);
    if (m_Ring.size != 0)
        m_Ring.storage = static_cast<float*>(ZORVA_MALLOC_ALIGNED(kMemAudio, m_Ring.size * sizeof(float), 64));
    m_Fader.channels = channelCount;
    // A new stream counts as silent, so its first audio gets the lead-in of zeros and the fade-in.
    m_Fader.faded = true;
}

AudioSampleProvider::~AudioSampleProvider()
{
    // Called before anything is torn down, so the handler still sees the provider's ring, history
    // and script link.
    if (m_Destroyed != nullptr)
        m_Destroyed(m_DestroyedUserData, this);
    m_ScriptObject.Release();
    m_History.Clear();
    if (m_Ring.storage != nullptr)
        ZORVA_FREE(kMemAudio, m_Ring.storage);
    m_Ring.storage = nullptr;
}

size_t AudioSampleProvider::Ring::Queued() const
{
    // The indices are not reduced to the ring size, so a difference of 0 means empty and a
    // difference equal to the size means full, with no slot wasted to tell them apart.
    return size_t(writeIndex.load(std::memory_order_acquire) - readIndex.load(std::memory_order_acquire));
}

size_t AudioSampleProvider::Ring::Write(const float* samples, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        const uint64_t write = writeIndex.load(std::memory_order_relaxed);
        const uint64_t read = readIndex.load(std::memory_order_acquire);
        // Each pass copies up to the end of the storage at most. With size 96000, write index
        // 95900, read index 50000 and 300 samples offered, the first pass copies 100 and the
        // second 200 from the start. A full ring gives 0 and ends the loop with a short count.
        const size_t untilWrap = size - size_t(write % size);
        const size_t room = size_t(size + read - write);
        const size_t n = std::min({untilWrap, room, count - done});
        if (n == 0)
            break;
        std::memcpy(storage + write % size, samples + done, n * sizeof(float));
        // Published after the copy with release ordering: a consumer that sees the new index also
        // sees the samples behind it.
        writeIndex.fetch_add(n, std::memory_order_release);
        done += n;
    }
    return done;
}

size_t AudioSampleProvider::Ring::Read(float* destination, size_t count)
{
    size_t done = 0;
    while (done < count)
    {
        const uint64_t read = readIndex.load(std::memory_order_relaxed);
        const uint64_t write = writeIndex.load(std::memory_order_acquire);
        const size_t untilWrap = size - size_t(read % size);
        const size_t n = std::min({untilWrap, size_t(write - read), count - done});
        if (n == 0)
            break;
        if (destination != nullptr)
            std::memcpy(destination + done, storage + read % size, n * sizeof(float));
        // Advancing the index gives the space back to the producer, so it must follow the copy, or
        // the samples could be overwritten while they are read.
        readIndex.fetch_add(n, std::memory_order_release);
        done += n;
    }
    return done;
}

size_t AudioSampleProvider::Ring::Skip(size_t count)
{
    return Read(nullptr, count);
}

uint32_t AudioSampleProvider::QueuedFrames() const
{
    return m_ChannelCount != 0 ? uint32_t(m_Ring.Queued() / m_ChannelCount) : 0;
}

uint32_t AudioSampleProvider::GetFreeSampleFrameCount() const
{
    if (m_ChannelCount == 0)
        return 0;
    // On the producer's thread this is a lower bound: the consumer can free more meanwhile, but
    // nobody else fills the ring.
    return uint32_t((m_Ring.size - m_Ring.Queued()) / m_ChannelCount);
}

uint32_t AudioSampleProvider::GetAvailableSampleFrameCount() const
{
    return QueuedFrames();
}

uint32_t AudioSampleProvider::GetMaxSampleFrameCount() const
{
    return m_ChannelCount != 0 ? uint32_t(m_Ring.size / m_ChannelCount) : 0;
}

void AudioSampleProvider::AddFramesToDiscard(int32_t frames)
{
    m_FramesToDiscard.fetch_add(frames, std::memory_order_acq_rel);
}

void AudioSampleProvider::DiscardQueuedFrames()
{
    int32_t expected = m_FramesToDiscard.load(std::memory_order_acquire);
    // Replaces the pending count instead of adding to it: with 500 pending and 2000 queued the
    // result is 2000, since the 500 are among those queued. A failed exchange reloads the expected
    // value and counts the queue again, so a concurrent change is not overlooked.
    while (!m_FramesToDiscard.compare_exchange_weak(expected, int32_t(QueuedFrames()), std::memory_order_acq_rel))
    {
    }
}

void AudioSampleProvider::SetPlaybackSpeed(float speed)
{
    // Not-a-number is no speed either.
    if (!(speed >= 0.0f))
        return;
    m_PlaybackSpeed.store(speed, std::memory_order_relaxed);
}

void AudioSampleProvider::SetSilencePadding(bool enabled)
{
    // Setting the value already in force asks for no fade-in.
    if (m_SilencePadding.load(std::memory_order_relaxed) != enabled)
        m_FadeInRequested.store(true, std::memory_order_release);
    m_SilencePadding.store(enabled, std::memory_order_relaxed);
}

void AudioSampleProvider::SetSampleFramesAvailableHandler(SampleFramesHandler handler, void* userData)
{
    m_Available = {handler, userData};
}

void AudioSampleProvider::SetFreeSpaceHandler(SampleFramesHandler handler, void* userData)
{
    m_FreeSpace = {handler, userData};
}

void AudioSampleProvider::SetSampleFramesOverflowHandler(SampleFramesHandler handler, void* userData)
{
    m_Overflow = {handler, userData};
}

void AudioSampleProvider::SetDestroyedHandler(DestroyedHandler handler, void* userData)
{
    m_Destroyed = handler;
    m_DestroyedUserData = userData;
}

void AudioSampleProvider::SetScriptingObject(ScriptingObjectPtr object)
{
    m_ScriptObject.Release();
    m_ScriptDomain = nullptr;
    if (object == nullptr)
        return;
    // The weak handle does not keep the script object alive, so InvokeScript has to resolve it for
    // each call and drops the notice when the object is gone.
    m_ScriptObject.AcquireWeak(object);
    m_ScriptDomain = GetScriptingDomain();
    // The table is built here, on the main thread; the producer's thread only reads it.
    AudioScriptingClasses::Get();
}

void AudioSampleProvider::InvokeScript(ScriptingMethodPtr method, uint32_t frameCount)
{
    if (m_ScriptObject.IsEmpty() || m_ScriptDomain == nullptr || method == nullptr)
        return;
    // The producer's thread joins the script domain for the call (and stays joined until it ends).
    if (!ScriptingIsThreadAttached())
        ScriptingThreadAttach(m_ScriptDomain);
    ScriptingObjectPtr target = m_ScriptObject.Resolve();
    if (target == nullptr)
        return;
    ScriptingInvocation invocation(target, method);
    invocation.AddInt(int32_t(frameCount));
    RunManagedCallback(invocation, nullptr);
}

uint32_t AudioSampleProvider::QueueSampleFrames(const dynamic_array<float>& samples)
{
    if (m_ChannelCount == 0)
        return 0;
    return QueueSampleFrames(samples.data(), uint32_t(samples.size() / m_ChannelCount));
}

uint32_t AudioSampleProvider::QueueSampleFrames(const float* samples, uint32_t frameCount)
{
    const size_t channels = m_ChannelCount;
    const size_t offered = size_t(frameCount) * channels;
    // A refused block returns 0 without any notice; it is not reported as an overflow.
    if (samples == nullptr || !m_QueueingEnabled.load(std::memory_order_relaxed) || offered == 0)
        return 0;
    const uint32_t freeBefore = GetFreeSampleFrameCount();
    const size_t writtenSamples = m_Ring.Write(samples, offered);
    const uint32_t written = uint32_t(writtenSamples / channels);
    // Worked out from the first reading, so room freed during the write does not hide that the
    // mark was crossed. That same room can make the written count exceed the first reading, and
    // the minimum then gives 0 instead of wrapping below it.
    const uint32_t freeAfter = freeBefore - std::min(freeBefore, written);

    const uint32_t threshold = m_FreeFrameThreshold.load(std::memory_order_relaxed);
    // Fires on the way down through the mark, not on each block below it. With a mark of 1000,
    // going from 1500 free to 900 notifies, and the next block stays quiet unless the consumer has
    // brought the free count above 1000 again. Raising the mark above the last one notified also
    // fires once.
    if (freeAfter <= threshold && (freeBefore > threshold || threshold > m_LastNotifiedThreshold))
    {
        m_LastNotifiedThreshold = threshold;
        const int64_t queued = int64_t(QueuedFrames());
        // Frames waiting to be skipped will not be heard, so they do not count. With 5000 queued,
        // 1000 to discard and audio playing, the handler gets 4000 - 64 = 3936.
        int64_t available = queued - int64_t(m_FramesToDiscard.load(std::memory_order_acquire));
        available = std::max<int64_t>(available, 0);
        // The consumer will fade out its last 64 frames before it runs dry: they are not for the producer to
        // count on.
        if (!m_FadedOutSeen.load(std::memory_order_acquire))
            available = available > int64_t(kFadeFrames) ? available - int64_t(kFadeFrames) : 0;
        if (m_Available.handler != nullptr)
            m_Available.handler(m_Available.userData, m_Id, uint32_t(available));
        // The switch governs the script call alone; the native handler above runs regardless. The
        // built check keeps this thread from building the class table.
        if (m_AvailableEventsEnabled.load(std::memory_order_relaxed) && AudioScriptingClasses::IsBuilt())
            InvokeScript(AudioScriptingClasses::Get().audioSampleProvider_InvokeSampleFramesAvailable,
                         uint32_t(available));
    }

    if (writtenSamples < offered)
    {
        const uint32_t dropped = uint32_t((offered - writtenSamples) / channels);
        if (m_Overflow.handler != nullptr)
            m_Overflow.handler(m_Overflow.userData, m_Id, dropped);
        if (AudioScriptingClasses::IsBuilt())
            InvokeScript(AudioScriptingClasses::Get().audioSampleProvider_InvokeSampleFramesOverflow, dropped);
        WarningStringMsg("AudioSampleProvider buffer overflow. %u sample frames discarded.", dropped);
    }
    return written;
}

// ---- Consumer ----

void AudioSampleProvider::NotifyFreeSpace()
{
    if (m_FreeSpace.handler == nullptr)
        return;
    const uint32_t free = GetFreeSampleFrameCount();
    if (free != 0)
        m_FreeSpace.handler(m_FreeSpace.userData, m_Id, free);
}

uint64_t AudioSampleProvider::NextRandom()
{
    // The seed keeps the low 32 bits, while the whole 64-bit value is returned. A 32-bit seed
    // times this factor fits in 64 bits, so the sum cannot overflow. From seed 0 the first value
    // is 12345, and the same sequence follows after each reset.
    const int64_t value = int64_t(m_RandomSeed) * 1103515245 + 12345;
    m_RandomSeed = int32_t(uint32_t(uint64_t(value)));
    // Taken unsigned, so that the positions chosen from it never fall before the history.
    return uint64_t(value);
}

size_t AudioSampleProvider::TakeIntoHistory(size_t count)
{
    m_Spare.resize_uninitialized(count);
    const size_t taken = m_Ring.Read(m_Spare.data(), count);
    // The ring may hold less than asked, so the chunk is cut to what was read; an empty read adds
    // no chunk to the history.
    m_Spare.resize_uninitialized(taken);
    if (taken != 0)
        m_History.Push(m_Spare);
    return taken;
}

size_t AudioSampleProvider::ReadAtSpeed(float* out, size_t count)
{
    // Loaded once per block, so that all sizes below agree even if another thread changes the
    // speed meanwhile.
    const float speed = m_PlaybackSpeed.load(std::memory_order_relaxed);
    if (!(speed > 0.0f))
        return 0;
    size_t written;
    if (speed == 1.0f)
    {
        // Normal speed forgets the stretch state, so a later change of speed does not replay audio
        // from before this block.
        m_History.Clear();
        m_StretchPosition = 0;
        m_RandomSeed = 0;
        written = m_Ring.Read(out, count);
    }
    else
    {
        const size_t channels = m_ChannelCount;
        const size_t frames = count / channels;
        // For 512 frames, speed 1.5 takes 768 frames from the ring and 0.5 takes 256. A speed so
        // close to 1 that the rounded count is equal, such as 1.001, is read straight through.
        const size_t taken = channels * size_t(std::floor(double(speed) * double(frames)));
        if (taken == count)
            written = m_Ring.Read(out, count);
        else if (speed > 1.0f)
            written = ReadFaster(out, count, taken, speed);
        else
            written = ReadSlower(out, count, taken, speed);
    }
    NotifyFreeSpace();
    return written;
}

// Faster: more frames are taken than played. The block keeps its start and its end and leaves out a stretch at a
// random place between, joined by a crossfade, so that every tone keeps its pitch.
size_t AudioSampleProvider::ReadFaster(float* out, size_t count, size_t taken, float speed)
{
    const size_t channels = m_ChannelCount;
    m_History.Clear();
    const size_t held = TakeIntoHistory(taken);
    const size_t played = std::min(count, held);
    // Mono at speed 2 with 512 frames to play: 1024 are taken, the overlap is 1.5 * 64 = 96, and
    // the start falls between 0 and 415. The output follows the block's beginning for start + 96
    // samples, then its last 512 - start samples are laid over from start on, the first 96
    // crossfaded.
    const size_t overlap = channels * size_t(std::floor((double(speed) - 0.5) * double(kGrainFrames)));
    const size_t fade = std::min(played, overlap);
    size_t start = 0;
    // When the ring ran short and all that is played fits in the overlap, the start stays 0; this
    // also keeps the modulo below from dividing by zero.
    if (played > overlap)
        start = channels * size_t(NextRandom() % uint64_t((played - fade) / channels));
    m_History.Read(out, held, start + fade, 0);
    m_History.Read(out + start, played - start, played - start, fade);
    return played;
}

// Slower: fewer frames are taken than played. The output goes on where the last one ended, then repeats pieces
// from random places in the recent history, each joined to what came before by a crossfade.
size_t AudioSampleProvider::ReadSlower(float* out, size_t count, size_t taken, float speed)
{
    const size_t channels = m_ChannelCount;
    const size_t frames = count / channels;
    const size_t jump = channels * size_t(std::floor(double(speed) * double(2 * kGrainFrames)));
    // The furthest a random piece can reach back is one frame less than this, so dropping the
    // oldest chunk while more than this remains takes nothing the loop could choose. Mono, 512
    // frames at speed 0.5: 512 + 512 + 64 = 1088.
    const size_t keep = count + 2 * taken + jump;
    if (m_History.GetTotal() - m_History.OldestSize() > keep)
    {
        csas::SampleHistory::Chunk oldest = m_History.PopOldest();
        m_Spare.swap(oldest);
    }
    // The position counts samples back from the end of the history to where the last output
    // stopped. New samples move the end away, so it grows by what was taken.
    m_StretchPosition += TakeIntoHistory(taken);
    const size_t first = size_t(std::min<uint64_t>(m_StretchPosition, count));
    m_History.Read(out, size_t(m_StretchPosition), first, 0);
    m_StretchPosition -= first;
    const uint64_t choices = uint64_t(frames) + uint64_t(std::floor(double(speed) * double(frames)));
    for (size_t done = first; done < count;)
    {
        const size_t total = m_History.GetTotal();
        // The overlap is bounded by what this block has already written, since the crossfade goes
        // over it, and by the history less one frame. An empty history gives no piece, and the
        // block ends in zeros.
        const size_t overlap = std::min({done, jump, total >= channels ? total - channels : size_t(0)});
        size_t back = channels * size_t(NextRandom() % choices) + jump + taken;
        back = std::min(back, total - overlap);
        const size_t piece = back > overlap ? std::min(back - overlap, count - done) : 0;
        if (piece == 0)
        {
            std::memset(out + done, 0, (count - done) * sizeof(float));
            break;
        }
        m_History.Read(out + done - overlap, back, piece + overlap, overlap);
        done += piece;
        // What the piece left unplayed before the end of the history is where the next block
        // continues: 400 back, with an overlap of 64 and a piece of 256, leaves 80.
        m_StretchPosition = back - piece - overlap;
    }
    return count;
}

uint32_t AudioSampleProvider::ConsumeSampleFrames(float* buffer, uint32_t sampleCount)
{
    const size_t channels = m_ChannelCount;
    if (channels == 0 || sampleCount / channels == 0)
        return 0;
    if (m_FadeInRequested.exchange(false, std::memory_order_acq_rel))
        csas::MarkFaded(m_Fader);
    const bool padding = m_SilencePadding.load(std::memory_order_relaxed);
    const bool output = m_OutputEnabled.load(std::memory_order_relaxed);
    const size_t whole = sampleCount / channels * channels;

    if (m_Ring.Queued() == 0)
    {
        // The free-space handler runs on this thread and may queue audio at once, so the ring is
        // checked again before the block is given up as empty.
        NotifyFreeSpace();
        if (m_Ring.Queued() == 0)
        {
            if (!padding)
                return 0;
            std::memset(buffer, 0, whole * sizeof(float));
            return uint32_t(whole / channels);
        }
    }

    float* window = buffer;
    size_t left = whole;
    size_t leadIn = 0;
    const int32_t discard = m_FramesToDiscard.load(std::memory_order_acquire);
    if (discard != 0)
    {
        // After a seek: at most the fade window of the old audio is heard, fading out; the rest is skipped.
        size_t readFrames = 0;
        // A negative count skips nothing and stays pending until later additions bring it up.
        if (discard > 0)
        {
            if (!m_Fader.faded)
            {
                const size_t fadeSamples = std::min({size_t(kFadeFrames), size_t(discard)}) * channels;
                const size_t got = ReadAtSpeed(window, std::min(fadeSamples, left));
                FadeOutInPlace(m_Fader, window, got);
                window += got;
                left -= got;
                readFrames = got / channels;
            }
            const size_t skipped = m_Ring.Skip((size_t(discard) - std::min(size_t(discard), readFrames)) * channels);
            // Subtracts what was really passed over. With 1000 to discard at speed 1 and audio
            // playing, 64 frames fade out and up to 936 are skipped; if the ring held fewer, the
            // remainder waits for the next block. Subtracting instead of storing 0 keeps frames
            // added meanwhile.
            m_FramesToDiscard.fetch_sub(int32_t(readFrames + skipped / channels), std::memory_order_acq_rel);
        }
    }
    else if (output && m_Fader.faded)
    {
        // Audio starting from silence begins after one fade window of zeros.
        const size_t silent = std::min(csas::FadeLengthSamples(m_Fader), left);
        std::memset(window, 0, silent * sizeof(float));
        window += silent;
        left -= silent;
        leadIn = silent;
    }

    size_t read = 0;
    bool drained = true;
    if (output)
    {
        read = ReadAtSpeed(window, left);
        // An emptied ring counts as the end of the stream, because the next block may find nothing
        // and it would be too late to fade. With output disabled nothing is read here, and the
        // audio stays queued.
        drained = m_Ring.Queued() == 0;
    }
    if (read != 0 && m_Fader.faded)
        csas::FadeInHead(m_Fader, window, read);
    if (read < left || drained)
        FadeOutInPlace(m_Fader, window, read);
    float* end = window + read;
    if (read < left && padding)
    {
        std::memset(end, 0, (left - read) * sizeof(float));
        end = window + left;
    }
    else if (read == 0 && left != 0)
    {
        // A lead-in that no audio follows is not a block of its own: at speed 0 the consumer gets nothing.
        end -= leadIn;
    }
    m_FadedOutSeen.store(m_Fader.faded, std::memory_order_release);
    return uint32_t(size_t(end - buffer) / channels);
}
