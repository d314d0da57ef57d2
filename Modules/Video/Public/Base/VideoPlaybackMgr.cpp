/*
 * Keeps playbacks alive from creation to teardown and hands out decode work. A new playback goes
 * into one owning list, clip or native, and, when self-updated, also into a list that just borrows
 * the pointer. In a frame, PreUpdate syncs playbacks to their time source; PostUpdate schedules
 * decodes, runs the self-updates and destroys what finished tearing down. A clip that can be
 * destroyed leaves the lists on release, but its memory goes later: Begin counts it, its teardown
 * ends in Add, and Drain deletes it.
 */
#include "Modules/Video/Public/Base/VideoPlaybackMgr.h"

#include "Modules/Video/Public/Base/VideoMedia.h"
#include "Modules/Video/Public/Base/VideoMediaOutput.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Jobs/BatchedJobs.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace
{
VideoPlatformPlaybackFactory s_PlatformFactory = nullptr;

// Compares addresses, so a VideoPlayback pointer can be looked up in a list of a derived type. A
// cast from void* adjusts nothing, so a match needs the base to sit at the start of the derived
// object.
template <class T> void EraseAll(dynamic_array<T*>& list, const void* item)
{
    list.erase(std::remove(list.begin(), list.end(), static_cast<T*>(const_cast<void*>(item))), list.end());
}

template <class T> bool Contains(const dynamic_array<T*>& list, const void* item)
{
    return std::find(list.begin(), list.end(), static_cast<T*>(const_cast<void*>(item))) != list.end();
}
} // namespace

void SetVideoPlatformPlaybackFactory(VideoPlatformPlaybackFactory factory)
{
    s_PlatformFactory = factory;
}

// ---- deferred deletion

void DeferredPlaybackDeletion::Begin()
{
    m_Lock.Lock();
    // Counts the teardown before its job exists, so Drain cannot report completion while one is on
    // its way.
    ++m_Pending;
    m_Lock.Unlock();
}

void DeferredPlaybackDeletion::Add(VideoClipPlayback* playback)
{
    m_Lock.Lock();
    // The count falls and the playback is queued under one lock hold; otherwise Drain could see
    // zero pending while this playback was not yet in m_Ready.
    --m_Pending;
    m_Ready.push_back(playback);
    m_Lock.Unlock();
}

int32_t DeferredPlaybackDeletion::GetPendingCount()
{
    m_Lock.Lock();
    const int32_t pending = m_Pending;
    m_Lock.Unlock();
    return pending;
}

// Deletes with the lock held, so a job calling Add meanwhile waits. With two teardowns begun and
// one added, it deletes that one, finds m_Pending at 1 and returns false.
bool DeferredPlaybackDeletion::Drain()
{
    m_Lock.Lock();
    for (VideoClipPlayback* playback : m_Ready)
        ZORVA_DELETE(playback, kMemVideo);
    m_Ready.clear_dealloc();
    const bool done = m_Pending == 0;
    m_Lock.Unlock();
    return done;
}

// ---- manager

VideoPlaybackMgr::VideoPlaybackMgr() : m_DeferredDeletion(ZORVA_NEW(DeferredPlaybackDeletion, kMemVideo)()) {}

VideoPlaybackMgr::~VideoPlaybackMgr()
{
    // Takes the front each time because releasing erases the entry; an iterator would not survive
    // that.
    while (!m_ClipPlaybacks.empty())
    {
        VideoClipPlayback* playback = m_ClipPlaybacks.front();
        if (!playback->CanDestroyNow())
        {
            // A playback still opening: updated until its open job ends; its update then releases it.
            playback->AbortPrepare();
            while (!playback->CanDestroyNow() && Contains(m_ClipPlaybacks, playback))
            {
                // May release the playback. The pointer stays valid afterwards, because a released
                // clip is deleted by Drain, which runs further down.
                playback->Update();
                if (!playback->CanDestroyNow())
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        // Skipped when the update has already released it: a second release would count and
        // schedule a second teardown.
        if (Contains(m_ClipPlaybacks, playback))
            ReleasePlayback(playback);
    }
    while (!m_NativePlaybacks.empty())
        ReleasePlayback(m_NativePlaybacks.front());
    // Playbacks are destroyed here, on the main thread, as their teardowns end: their textures and audio outputs
    // may not go on the background queue.
    while (!m_DeferredDeletion->Drain())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    // Freed after the pending count reaches zero, since a teardown still running would call Add on
    // it.
    ZORVA_DELETE(m_DeferredDeletion, kMemVideo);
    m_DeferredDeletion = nullptr;
}

VideoPlayback* VideoPlaybackMgr::CreatePlayback(const char* url, const char* secondUrl, uint64_t offset, uint64_t size,
                                                int32_t type, bool textureOutput, bool splitAlpha, void* errorCallback,
                                                JobFunc readyJob, VideoClipPlayback::ReachedEndCallback reachedEnd,
                                                void* userData, bool selfUpdated)
{
    if (url == nullptr || url[0] == '\0')
        return nullptr;
    VideoPlayback* made = nullptr;
    // Once the platform route is chosen its answer is final: a null player or a nonzero status
    // gives null, without trying a clip playback. errorCallback is passed on this route alone,
    // secondUrl on the clip route alone.
    if (s_PlatformFactory != nullptr && type < 2 && textureOutput)
    {
        const VideoPlatformPlaybackArgs args{url, offset, size, m_MaximumFrames, type, textureOutput, splitAlpha,
                                             errorCallback, readyJob, reachedEnd, userData};
        VideoNativePlayback* native = s_PlatformFactory(args);
        if (native == nullptr)
            return nullptr;
        if (native->GetStatus() != 0)
        {
            ZORVA_DELETE(native, kMemVideo);
            return nullptr;
        }
        m_NativePlaybacks.push_back(native);
        made = native;
    }
    else
    {
        VideoClipPlayback::CreateParams params;
        params.url = url;
        params.secondUrl = secondUrl != nullptr ? secondUrl : "";
        params.dataOffset = offset;
        params.dataSize = size;
        params.maximumFrames = m_MaximumFrames;
        params.mediaType = type;
        params.yuvOutput = textureOutput;
        params.splitAlpha = splitAlpha;
        params.readyJob = readyJob;
        params.reachedEnd = reachedEnd;
        params.userData = userData;
        VideoClipPlayback* clip = ZORVA_NEW(VideoClipPlayback, kMemVideo)(params, this);
        // The clip is in no list yet, so it can be deleted directly instead of going through
        // ReleasePlayback.
        if (clip->GetMedia() == nullptr || clip->GetStatus() != 0)
        {
            ZORVA_DELETE(clip, kMemVideo);
            return nullptr;
        }
        if (m_SourceClock != nullptr)
            clip->SetSourceClock(m_SourceClock);
        m_ClipPlaybacks.push_back(clip);
        made = clip;
    }
    if (selfUpdated)
        m_SelfUpdated.push_back(made);
    return made;
}

// Takes a playback out of use, at once or in steps. One that cannot be destroyed yet stays in its
// owning list and is released again later; callers must treat the pointer as gone in either case.
void VideoPlaybackMgr::ReleasePlayback(VideoPlayback* playback)
{
    if (playback == nullptr)
        return;
    if (!playback->CanDestroyNow())
    {
        playback->AbortPrepare();
        // Being in this list makes PostUpdate keep updating the playback until its opening ends.
        // The check avoids a duplicate entry when it was self-updated already or is released
        // twice.
        if (!Contains(m_SelfUpdated, playback))
            m_SelfUpdated.push_back(playback);
        return;
    }
    playback->Stop();
    EraseAll(m_SelfUpdated, playback);
    // Membership of the clip list tells the concrete type, which makes the downcast below valid.
    if (Contains(m_ClipPlaybacks, playback))
    {
        VideoClipPlayback* clip = static_cast<VideoClipPlayback*>(playback);
        EraseAll(m_ClipPlaybacks, clip);
        // The history holds bare pointers that PickPlaybackToDecode later dereferences to lower
        // their counts, so none may outlive the clip.
        EraseAll(m_PickHistory, clip);
        // Must come before scheduling: the job may reach Add on another thread straight away, and
        // the count would drop below zero.
        m_DeferredDeletion->Begin();
        clip->ScheduleTeardown();
        return;
    }
    EraseAll(m_NativePlaybacks, playback);
    ZORVA_DELETE(playback, kMemVideo);
}

void VideoPlaybackMgr::PreUpdate()
{
    for (VideoNativePlayback* playback : m_NativePlaybacks)
        playback->SyncToTimeSource();
    for (VideoClipPlayback* playback : m_ClipPlaybacks)
        playback->SyncToTimeSource();
}

void VideoPlaybackMgr::PostUpdate()
{
    JobKickBatch batch;
    // Ends when no candidate is left, so a scheduled decode has to use up what made its playback
    // eligible: a free frame slot, a pending seek or a restart request.
    while (VideoClipPlayback* playback = PickPlaybackToDecode())
        ScheduleDecode(*playback, batch);
    // A copy: an update may release its playback.
    dynamic_array<VideoPlayback*> updated(kMemVideo);
    for (VideoPlayback* playback : m_SelfUpdated)
        updated.push_back(playback);
    // Checks the live list again, as an earlier update may have released a later entry. The check
    // compares addresses without touching the object.
    for (VideoPlayback* playback : updated)
        if (Contains(m_SelfUpdated, playback))
            playback->Update();
    m_DeferredDeletion->Drain();
    batch.Kick();
}

bool VideoPlaybackMgr::IsCandidate(VideoClipPlayback& playback, bool needPlaying)
{
    if (!playback.IsPrepared() || playback.GetOutput() == nullptr)
        return false;
    // A seek or restart qualifies even when the output has no free slot; plain decoding needs at
    // least one.
    if (!playback.HasPendingSeek() && !playback.IsRestartRequested() && playback.GetOutput()->GetFreeFrameSlots() < 1)
        return false;
    return !needPlaying || playback.IsPlaying();
}

VideoClipPlayback* VideoPlaybackMgr::PickPlaybackToDecode()
{
    dynamic_array<VideoClipPlayback*> candidates(kMemVideo);
    // Playing clips come first; the second round, which also admits clips that are not playing,
    // runs if the first found none.
    for (bool needPlaying : {true, false})
    {
        for (VideoClipPlayback* playback : m_ClipPlaybacks)
            if (IsCandidate(*playback, needPlaying))
                candidates.push_back(playback);
        if (!candidates.empty())
            break;
    }
    if (candidates.empty())
        return nullptr;
    dynamic_array<double> fills(kMemVideo);
    double largestFill = 0.0;
    double picks = 0.0;
    for (VideoClipPlayback* playback : candidates)
    {
        double fill = 0.0;
        // Fill is buffered time in seconds: 12 ready frames at 24 per second give 0.5. A clip that
        // is seeking counts as empty, which raises its urgency.
        if (!playback->HasPendingSeek() && !playback->HasSeekInFlight())
            fill = double(playback->GetOutput()->GetReadyFrameCount());
        fill /= double(playback->GetFrameRate());
        fills.push_back(fill);
        largestFill = std::max(largestFill, fill);
        picks += double(playback->PickCount());
    }
    // Twice the largest fill, and at least 2, keeps the factor (span - fill) / span between 0.5
    // and 1, so a full clip still gets a share. Fills of 0.5 and 0 give factors 0.75 and 1.
    const double span = 2.0 * std::max(largestFill, 1.0);
    const double totalPicks = std::max(picks, 1.0);
    dynamic_array<double> weights(kMemVideo);
    double totalWeight = 0.0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        weights.push_back(double(candidates[i]->GetDecodeWeight()) * (span - fills[i]) / span);
        totalWeight += weights.back();
    }
    VideoClipPlayback* winner = nullptr;
    double best = -1.0;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        const double share = double(candidates[i]->PickCount()) / totalPicks;
        // Deserved share minus recent share. Weights 0.75 and 1 with 3 and 1 past picks score
        // about 0.43 - 0.75 = -0.32 and 0.57 - 0.25 = 0.32, so the second wins. On a tie the
        // earlier clip stays.
        const double score = (totalWeight > 0.0 ? weights[i] / totalWeight : 0.0) - share;
        if (score > best)
        {
            best = score;
            winner = candidates[i];
        }
    }
    // A single clip has nobody to share with, so its picks are not recorded.
    if (winner != nullptr && m_ClipPlaybacks.size() >= 2)
    {
        m_PickHistory.insert(m_PickHistory.begin(), winner);
        ++winner->PickCount();
        // Sliding window with the newest pick in front: two clips keep 120 picks. Lowering the
        // count with each dropped entry keeps PickCount equal to the clip's entries in the
        // history.
        while (m_PickHistory.size() > size_t(kPickHistoryPerPlayback) * m_ClipPlaybacks.size())
        {
            --m_PickHistory.back()->PickCount();
            m_PickHistory.pop_back();
        }
    }
    return winner;
}
