// The audio of the platform player: each track either plays inside the player at a volume and mute of the
// engine's (an audio mix), or is tapped: the tap copies the decoded samples into the track's sample provider
// and silences the player's own output for it.

#include "Modules/Video/Public/Media/AVFoundation/AVFoundationMediaLoader.h"

#include "Modules/Video/Public/Base/VideoPlayback.h"
#include "Modules/Video/Public/Media/AVFoundation/PlayerPriv.h"
#include "Runtime/Allocator/MemoryMacros.h"

#include <algorithm>

using namespace ios;

namespace
{
// State of one tap, shared by the audio thread and the main thread. TapInit allocates it and
// TapFinalize deletes it, so it lives exactly as long as the tap; ConfigureAudioOutput fills in
// the track and the loader, TapPrepared the provider and the buffer.
struct AudioTapStorage
{
    PlayerPriv* player = nullptr;
    // Interleaved scratch buffer for one process call. It stays empty until TapPrepared has sized
    // it, and TapProcess takes its frame limit from that size.
    dynamic_array<float> samples{kMemVideo};
    uint16_t trackIndex = 0;
    bool stopped = false;
    AudioSampleProvider::Ref provider;
    // The stand-in's addition: the loader, for the prepare step (the record may be gone by then).
    std::weak_ptr<AVFoundationMediaLoader> loader;
    // Held by the audio thread for a whole process call, and by the main thread while it prepares or stops
    // the tap: once stopped, no process call reaches the playback any more.
    ReadWriteSpinLock lock;
};

AudioTapStorage* StorageOf(MTAudioProcessingTap* tap)
{
    return static_cast<AudioTapStorage*>(MTAudioProcessingTapGetStorage(tap));
}

// Runs inside MTAudioProcessingTapCreate, with the clientInfo that ConfigureAudioOutput put into
// the callbacks. The track index and the loader are still unset when it returns.
void TapInit(MTAudioProcessingTap*, void* clientInfo, void** storageOut)
{
    AudioTapStorage* storage = ZORVA_NEW(AudioTapStorage, kMemVideo)();
    storage->player = static_cast<PlayerPriv*>(clientInfo);
    *storageOut = storage;
}

void TapFinalize(MTAudioProcessingTap* tap)
{
    AudioTapStorage* storage = StorageOf(tap);
    if (storage != nullptr)
        ZORVA_DELETE(storage, kMemVideo);
}

// Does no setup itself: it copies the numbers out of the format and posts TapPrepared to the
// loader's update queue, because connecting the track belongs to the main thread.
void TapPrepare(MTAudioProcessingTap* tap, long maxFrames, const AudioStreamBasicDescription* format)
{
    AudioTapStorage* storage = StorageOf(tap);
    std::shared_ptr<AVFoundationMediaLoader> loader = storage != nullptr ? storage->loader.lock() : nullptr;
    if (loader == nullptr || format == nullptr)
        return;
    const uint32_t channels = format->mChannelsPerFrame;
    const uint32_t rate = uint32_t(format->mSampleRate);
    // The tap reference keeps the storage alive until the block has run.
    MTAudioProcessingTapRef keep;
    // The callback gets a bare pointer, so the owning reference is looked up among the loader's
    // taps. A tap the loader has already dropped is not found, and nothing is queued for it.
    for (const MTAudioProcessingTapRef& candidate : loader->GetAudioTaps())
        if (candidate.get() == tap)
            keep = candidate;
    if (keep == nullptr)
        return;
    std::weak_ptr<AVFoundationMediaLoader> weak = loader;
    // The block holds the loader weakly, so a queued block does not keep it alive, and holds the
    // tap strongly, because the raw storage pointer is valid just as long as the tap is.
    loader->UpdateQueueAdd([weak, keep, storage, maxFrames, channels, rate] {
        if (std::shared_ptr<AVFoundationMediaLoader> self = weak.lock())
            self->TapPrepared(storage, maxFrames, channels, rate);
    });
}

// Pulls the track's decoded audio, interleaves it into the storage, empties the player's buffers
// and then queues the samples with the provider. The frame count handed back stays 0 on every
// path.
void TapProcess(MTAudioProcessingTap* tap, long numberFrames, MTAudioProcessingTapFlags, AudioBufferList* list,
                long* framesOut, MTAudioProcessingTapFlags* flagsOut)
{
    *framesOut = 0;
    CMTimeRange range;
    long read = 0;
    if (MTAudioProcessingTapGetSourceAudio(tap, numberFrames, list, flagsOut, &range, &read) != 0 ||
        list->mNumberBuffers == 0)
        return;
    AudioTapStorage* storage = StorageOf(tap);
    ReadWriteSpinLock::AutoWriteLock lock(storage->lock);
    const uint32_t buffers = list->mNumberBuffers;
    // Bounds the copy by the prepared buffer: with 2 buffers and 2048 floats at most 1024 frames
    // are taken, even if 4096 were read. Before TapPrepared has run the limit is 0 and nothing is
    // copied.
    const long frames = std::min<long>(read, long(storage->samples.size() / buffers));
    for (uint32_t c = 0; c < buffers; ++c)
    {
        const float* source = static_cast<const float*>(list->mBuffers[c].mData);
        // Each buffer is read as one channel. With 2 buffers, frame 3 of channel 1 lands at 3 * 2
        // + 1 = 7.
        for (long j = 0; j < frames; ++j)
            storage->samples[size_t(j) * buffers + c] = source[j];
        // An empty buffer silences the player's own output. This comes before the checks below, so
        // a stopped tap or a disabled track stays silent too.
        list->mBuffers[c].mDataByteSize = 0;
    }
    // Stopped first: the record may be gone once the loader is stopped.
    if (storage->stopped)
        return;
    VideoPlayback* playback = storage->player != nullptr ? storage->player->playback : nullptr;
    if (playback == nullptr || !playback->IsAudioTrackEnabled(storage->trackIndex))
        return;
    // Samples are passed on just for a valid range with a positive duration in epoch 0; otherwise
    // the playback's audio buffers are cleared instead.
    const bool timed = CMTimeIsValid(range.start) && CMTimeIsValid(range.duration) && range.duration.epoch == 0 &&
                       CMTimeCompare(range.duration, kCMTimeZero) > 0;
    if (timed)
    {
        if (storage->provider)
            storage->provider->QueueSampleFrames(storage->samples.data(), uint32_t(frames));
    }
    else
        playback->ClearAudioBuffers();
}
} // namespace

// Taking the write lock waits for a process call that is under way, so on return the audio thread
// is no longer inside the playback, and the caller may let the player record go.
void AVFoundationMediaLoader::MarkTapStopped(MTAudioProcessingTap* tap)
{
    AudioTapStorage* storage = StorageOf(tap);
    if (storage == nullptr)
        return;
    ReadWriteSpinLock::AutoWriteLock lock(storage->lock);
    storage->stopped = true;
}

// Main-thread half of TapPrepare, run from the update queue. It connects the track to the
// playback, gives the tap its provider and buffer, and then counts the tap as prepared.
void AVFoundationMediaLoader::TapPrepared(void* storagePointer, long maxFrames, uint32_t channels, uint32_t sampleRate)
{
    AudioTapStorage* storage = static_cast<AudioTapStorage*>(storagePointer);
    PlayerPriv* player = m_PlayerPriv.load();
    VideoPlayback* playback = player != nullptr ? player->playback : nullptr;
    if (playback == nullptr)
        return;
    const uint16_t track = storage->trackIndex;
    if (!playback->ConnectAudioTrack(track, uint16_t(channels), sampleRate))
        return;
    {
        // The audio thread may already be processing, so the provider and the buffer change
        // together under the lock it holds for a whole call.
        ReadWriteSpinLock::AutoWriteLock lock(storage->lock);
        AudioSampleProvider::Ref provider;
        AudioSampleProvider::Acquire(playback->GetAudioTrackProviderId(track), provider);
        storage->provider = provider;
        // Room for the largest call: 4096 frames of 2 channels need 8192 floats. A negative frame
        // count becomes 0.
        const size_t size = size_t(std::max<long>(maxFrames, 0)) * channels;
        if (storage->samples.capacity() < size)
            storage->samples.reserve(size);
        storage->samples.resize_uninitialized(size);
    }
    // Counted down after the storage is complete, because IsReady turns true once no tap is
    // pending. A Play that came earlier was stored as kPlayRequested and is carried out here.
    m_PendingAudioTaps.fetch_sub(1);
    if (m_PlayState.load() == kPlayRequested)
        playback->PlayImpl();
}

// Builds one audio mix for the item: an enabled track with an audio target gets a tap, an enabled
// track without one plays directly. ConfigureOutput calls it before it reports the loader as
// ready. Having no item or no audio tracks counts as success; a tap that cannot be created gives
// false and leaves the item's mix unchanged.
bool AVFoundationMediaLoader::ConfigureAudioOutput()
{
    const std::shared_ptr<AVPlayerItem> item = GetPlayerItem();
    if (item == nullptr)
        return true;
    std::shared_ptr<const AVURLAsset> asset = item->GetAsset()->GetSourceAsset();
    const std::vector<AVAssetTrackRef> tracks =
        asset != nullptr ? asset->TracksWithMediaType(AVMediaTypeAudio) : std::vector<AVAssetTrackRef>();
    if (tracks.empty())
        return true;
    m_AudioTaps.clear();
    // One slot per audio track of the source asset, null where the track has no tap, so that a
    // track number indexes the list directly.
    m_AudioTaps.resize_initialized(tracks.size(), MTAudioProcessingTapRef());
    m_PendingAudioTaps.store(0);
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    bool direct = false;
    PlayerPriv* player = m_PlayerPriv.load();
    VideoPlayback* playback = player != nullptr ? player->playback : nullptr;
    for (size_t i = 0; i < tracks.size(); ++i)
    {
        const uint16_t index = uint16_t(i);
        const bool enable = tracks[i]->playable && GetAudioFormat(index) != nullptr && playback != nullptr &&
                            playback->IsAudioTrackEnabled(index);
        for (const std::shared_ptr<AVPlayerItemTrack>& itemTrack : item->GetTracks())
            if (itemTrack->assetTrack == tracks[i] && itemTrack->assetTrack->mediaType == AVMediaTypeAudio)
                itemTrack->enabled.store(enable);
        // A true enable implies that playback is not null, which makes the call here valid.
        if (enable && playback->HasAudioTarget(index))
        {
            MTAudioProcessingTapCallbacks callbacks;
            callbacks.version = 0;
            callbacks.clientInfo = player;
            callbacks.init = TapInit;
            callbacks.finalize = TapFinalize;
            callbacks.prepare = TapPrepare;
            callbacks.unprepare = nullptr;
            callbacks.process = TapProcess;
            MTAudioProcessingTapRef tap;
            if (MTAudioProcessingTapCreate(callbacks, kMTAudioProcessingTapCreationFlag_PostEffects, &tap) != 0 ||
                tap == nullptr)
                return false;
            // Counted before the mix reaches the item, so that IsReady holds back until
            // TapPrepared has handled this tap.
            m_PendingAudioTaps.fetch_add(1);
            // TapInit ran during the creation, so the storage exists. Its remaining fields are set
            // before SetAudioMix attaches the tap, and TapPrepare can rely on the loader being
            // there.
            AudioTapStorage* storage = StorageOf(tap.get());
            storage->trackIndex = index;
            storage->loader = weak_from_this();
            m_AudioTaps[i] = tap;
            std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
            parameters->trackID = tracks[i]->trackID;
            parameters->audioTapProcessor = tap;
            mix->inputParameters.push_back(parameters);
        }
        else if (enable)
            direct = true;
    }
    // Sized for all the tracks, not just the direct ones, because the volume and mute methods
    // index it by track number. While it is empty the setters do nothing, and the getters return 0
    // and false.
    if (direct)
        m_DirectAudioInfos.resize_initialized(tracks.size(), DirectAudioInfo());
    item->SetAudioMix(mix);
    return true;
}

core::string AVFoundationMediaLoader::GetAudioLanguageCode(uint16_t track) const
{
    const std::shared_ptr<AVPlayerItem> item = GetPlayerItem();
    std::shared_ptr<const AVURLAsset> asset = item != nullptr ? item->GetAsset()->GetSourceAsset() : nullptr;
    const std::vector<AVAssetTrackRef> tracks =
        asset != nullptr ? asset->TracksWithMediaType(AVMediaTypeAudio) : std::vector<AVAssetTrackRef>();
    if (track >= tracks.size())
        return core::string(kMemVideo);
    return core::string(tracks[track]->languageCode.c_str(), kMemVideo);
}

const AudioFormatListItem* AVFoundationMediaLoader::GetAudioFormat(uint16_t track) const
{
    const std::shared_ptr<AVPlayerItem> item = GetPlayerItem();
    std::shared_ptr<const AVURLAsset> asset = item != nullptr ? item->GetAsset()->GetSourceAsset() : nullptr;
    const std::vector<AVAssetTrackRef> tracks =
        asset != nullptr ? asset->TracksWithMediaType(AVMediaTypeAudio) : std::vector<AVAssetTrackRef>();
    if (track >= tracks.size() || tracks[track]->formatDescriptions.empty())
        return nullptr;
    // The tracks outlive this answer: the asset holds them as long as the loader holds the asset.
    return CMAudioFormatDescriptionGetRichestDecodableFormat(tracks[track]->formatDescriptions.front());
}

// Tells tapped tracks from the others for the two format getters below: those ask the provider if
// this is true and the asset's own format otherwise.
bool AVFoundationMediaLoader::HasEnabledAudioSource(uint16_t track) const
{
    PlayerPriv* player = m_PlayerPriv.load();
    VideoPlayback* playback = player != nullptr ? player->playback : nullptr;
    return playback != nullptr && playback->IsAudioTrackEnabled(track) && playback->HasAudioTarget(track);
}

// Returns a reference taken under the tap's lock, since TapPrepared may be replacing it. It is
// empty for a track without a tap and for a tap that is not yet prepared.
AudioSampleProvider::Ref AVFoundationMediaLoader::GetSampleProvider(uint16_t track) const
{
    if (track >= m_AudioTaps.size() || m_AudioTaps[track] == nullptr)
        return AudioSampleProvider::Ref();
    AudioTapStorage* storage = StorageOf(m_AudioTaps[track].get());
    ReadWriteSpinLock::AutoWriteLock lock(storage->lock);
    return storage->provider;
}

// Zero stands for unknown: the loader is not ready, or the track has neither a decodable format
// nor a provider.
uint16_t AVFoundationMediaLoader::GetAudioChannelCount(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (!HasEnabledAudioSource(track))
    {
        const AudioFormatListItem* format = GetAudioFormat(track);
        return format != nullptr ? uint16_t(format->mASBD.mChannelsPerFrame) : 0;
    }
    const AudioSampleProvider::Ref provider = GetSampleProvider(track);
    return provider ? provider->GetChannelCount() : 0;
}

uint32_t AVFoundationMediaLoader::GetAudioSampleRate(uint16_t track) const
{
    if (!IsReady())
        return 0;
    if (!HasEnabledAudioSource(track))
    {
        const AudioFormatListItem* format = GetAudioFormat(track);
        return format != nullptr ? uint32_t(format->mASBD.mSampleRate) : 0;
    }
    const AudioSampleProvider::Ref provider = GetSampleProvider(track);
    return provider ? provider->GetSampleRate() : 0;
}

namespace
{
// A mix that holds only one track's volume at time zero.
AVAudioMixRef SingleTrackVolumeMix(const std::shared_ptr<AVPlayerItem>& item, uint16_t track, float volume)
{
    std::shared_ptr<const AVURLAsset> asset = item->GetAsset()->GetSourceAsset();
    const std::vector<AVAssetTrackRef> tracks =
        asset != nullptr ? asset->TracksWithMediaType(AVMediaTypeAudio) : std::vector<AVAssetTrackRef>();
    std::shared_ptr<AVAudioMix> mix = std::make_shared<AVAudioMix>();
    // A track number past the end leaves the mix without parameters.
    if (track < tracks.size())
    {
        std::shared_ptr<AVAudioMixInputParameters> parameters = std::make_shared<AVAudioMixInputParameters>();
        parameters->trackID = tracks[track]->trackID;
        parameters->hasVolume = true;
        parameters->volume = volume;
        mix->inputParameters.push_back(parameters);
    }
    return mix;
}
} // namespace

// The volume is remembered even while the track is muted, but reaches the player just when it is
// not: set to 0.3 during a mute, it is applied by the later unmute in SetDirectAudioMute.
void AVFoundationMediaLoader::SetDirectAudioVolume(float volume, uint16_t track)
{
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].volume == volume)
        return;
    m_DirectAudioInfos[track].volume = volume;
    if (m_DirectAudioInfos[track].mute != 0.0f)
        return;
    if (const std::shared_ptr<AVPlayerItem> item = GetPlayerItem())
        item->SetAudioMix(SingleTrackVolumeMix(item, track, volume));
}

float AVFoundationMediaLoader::GetDirectAudioVolume(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() ? m_DirectAudioInfos[track].volume : 0.0f;
}

// Muting sends volume 0 to the player and leaves the stored volume alone, so that unmuting can
// restore it.
void AVFoundationMediaLoader::SetDirectAudioMute(bool mute, uint16_t track)
{
    const float value = mute ? 1.0f : 0.0f;
    if (track >= m_DirectAudioInfos.size() || m_DirectAudioInfos[track].mute == value)
        return;
    m_DirectAudioInfos[track].mute = value;
    if (const std::shared_ptr<AVPlayerItem> item = GetPlayerItem())
        item->SetAudioMix(SingleTrackVolumeMix(item, track, mute ? 0.0f : m_DirectAudioInfos[track].volume));
}

bool AVFoundationMediaLoader::GetDirectAudioMute(uint16_t track) const
{
    return track < m_DirectAudioInfos.size() && m_DirectAudioInfos[track].mute != 0.0f;
}
