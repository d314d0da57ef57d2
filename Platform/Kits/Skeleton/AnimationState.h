#pragma once
// Plays animations on a skeleton: each track holds one entry at a time, higher tracks applied over lower
// ones. Setting an animation on a track that plays another one crossfades from the old entry over the mix
// time of the pair (the default mix unless set for the pair). An entry's completion event runs each time its
// animation completes: once for a one-shot, once per loop (at most once a frame) for a looping entry. Bone
// and slot values that an animation on the state keyed go back to the setup pose when no playing animation
// keys them any more, so a finished pose does not linger into the next animation. Event keys that the step
// passes are reported to the state's event handlers with the entry that played them; an entry that leaves its
// track (replaced, taken over by the entry queued after it, cleared or at its track end) is reported to the
// end handlers. The empty animation keys nothing: an entry of it fades out what the track showed over its mix
// duration and then leaves the track.

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "Tarvik/Delegate.h"

#include <limits>
#include <utility>

namespace Zorva::Kits::Skeletons
{
// One event key as it fired: the event of the data (compared by identity), its time and the key's values.
class Event : public Tarvik::Object
{
    TARVIK_CLASS(Event, Tarvik::Object)

public:
    Event() = default;

    const EventData* get_Data() { return data; }
    float get_Time() { return time; }
    int32_t get_Int() { return intValue; }
    float get_Float() { return floatValue; }
    // The event's name, as its text form.
    Tarvik::String* ToString();

    const EventData* data = nullptr;
    float time = 0;
    int32_t intValue = 0;
    float floatValue = 0;
};

class TrackEntry : public Tarvik::Object
{
    TARVIK_CLASS(TrackEntry, Tarvik::Object)

public:
    using CompleteHandler = Tarvik::Action<TrackEntry*>;

    TrackEntry() = default;

    Animation* get_Animation() { return animation; }
    int32_t get_TrackIndex() { return trackIndex; }
    bool get_Loop() { return loop; }
    void set_Loop(bool value) { loop = value; }
    float get_TrackTime() { return trackTime; }
    float get_TimeScale() { return timeScale; }
    void set_TimeScale(float value) { timeScale = value; }
    float get_MixDuration() { return mixDuration; }
    void set_MixDuration(float value);
    // While mixing, the attachments of the entry mixed from show until the mix has come this far (0..1).
    float get_AttachmentThreshold() { return attachmentThreshold; }
    void set_AttachmentThreshold(float value) { attachmentThreshold = value; }
    float get_DrawOrderThreshold() { return drawOrderThreshold; }
    void set_DrawOrderThreshold(float value) { drawOrderThreshold = value; }
    // The track time at which the entry leaves its track; +infinity holds its last pose for good.
    float get_TrackEnd() { return trackEnd; }
    void set_TrackEnd(float value) { trackEnd = value; }
    float get_Delay() { return delay; }
    // Seconds an entry queued on an empty track still waits before it plays (it is not applied meanwhile).
    float get_StartDelay() { return startDelay; }
    TrackEntry* get_Next() { return next; }
    bool get_IsComplete() { return completed; }
    TrackEntry* get_MixingFrom() { return mixingFrom; }
    void add_Complete(CompleteHandler* handler);
    void remove_Complete(CompleteHandler* handler);
    // The time within the animation that is shown: wrapped for a loop, held at the end for a one-shot.
    float AnimationTime() const;

    Animation* animation = nullptr;
    int32_t trackIndex = 0;
    bool loop = false;
    bool completed = false;
    bool ended = false; // left its track
    float trackTime = 0, timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    float attachmentThreshold = 0.5f, drawOrderThreshold = 0.5f;
    float trackEnd = std::numeric_limits<float>::infinity();
    // Track time of the last step, for the event keys the next step passes; below 0 before the first step.
    float lastTrackTime = -1;
    float startDelay = 0;
    TrackEntry* mixingFrom = nullptr;
    TrackEntry* replaced = nullptr; // the entry this one replaced on its track, for a mix set afterwards
    // The entry queued to follow this one, and when it starts: that many seconds into this one, or for 0
    // and below that many seconds before this one's end.
    TrackEntry* next = nullptr;
    float delay = 0;
    CompleteHandler* Complete = nullptr;
};

class AnimationState : public Tarvik::Object
{
    TARVIK_CLASS(AnimationState, Tarvik::Object)

public:
    using EventHandler = Tarvik::Action<TrackEntry*, Event*>;
    using EndHandler = Tarvik::Action<TrackEntry*>;

    // The animation that keys nothing (one per state).
    Animation* EmptyAnimation();
    AnimationState() = default;
    explicit AnimationState(SkeletonData* skeletonData);

    SkeletonData* get_Data() { return data; }
    float get_TimeScale() { return timeScale; }
    void set_TimeScale(float value) { timeScale = value; }
    float get_DefaultMix() { return defaultMix; }
    void set_DefaultMix(float value) { defaultMix = value; }
    // The crossfade from one animation to another; both must be animations of the data.
    void SetMix(Tarvik::String* fromName, Tarvik::String* toName, float duration);

    // The new entry; an argument error names an animation the data does not hold.
    TrackEntry* SetAnimation(int32_t trackIndex, Tarvik::String* animationName, bool loop);
    TrackEntry* SetAnimation(int32_t trackIndex, Animation* animation, bool loop);
    // Queues the animation after the last entry queued on the track; on an empty track it starts at once, or
    // after a positive delay; the new entry. An argument error names an animation the data does not hold.
    TrackEntry* AddAnimation(int32_t trackIndex, Tarvik::String* animationName, bool loop, float delay);
    TrackEntry* AddAnimation(int32_t trackIndex, Animation* animation, bool loop, float delay);
    // The empty animation at once, fading the track out over the mix duration.
    TrackEntry* SetEmptyAnimation(int32_t trackIndex, float mixDuration);
    // The empty animation queued (as AddAnimation), fading the track out over the mix duration once it starts.
    TrackEntry* AddEmptyAnimation(int32_t trackIndex, float mixDuration, float delay);
    void add_Event(EventHandler* handler);
    void remove_Event(EventHandler* handler);
    void add_End(EndHandler* handler);
    void remove_End(EndHandler* handler);
    // The track's entry, or null (also for a track beyond the state's tracks).
    TrackEntry* GetCurrent(int32_t trackIndex);
    void ClearTrack(int32_t trackIndex);
    void ClearTracks();
    // Moves every entry on by the time (times the state's and the entry's time scales), ending finished
    // crossfades, then runs the completion events of this step.
    void Update(float deltaTime);
    // Poses the skeleton's bones and slots from every track; true when any track played.
    bool Apply(Skeleton* skeleton);

    SkeletonData* data = nullptr;
    GcVector<TrackEntry*> tracks;
    float timeScale = 1, defaultMix = 0;
    EventHandler* eventHandlers = nullptr;
    EndHandler* endHandlers = nullptr;

private:
    struct Mix
    {
        const Animation* from;
        const Animation* to;
        float duration;
    };
    float MixDuration(const Animation* from, const Animation* to) const;
    TrackEntry* NewEntry(int32_t trackIndex, Animation* animation, bool loop);
    void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha, bool attachments);
    void CollectEvents(TrackEntry* entry, float from, float to, GcVector<std::pair<TrackEntry*, Event*>>& out);
    // Reports the entry (and the queue behind it when `withQueue`) as leaving its track.
    void Ended(TrackEntry* entry, bool withQueue, GcVector<TrackEntry*>& ended);
    void RaiseEnded(const GcVector<TrackEntry*>& ended);

    GcVector<Mix> m_Mixes;
    Animation* m_Empty = nullptr;
    // Per bone and slot, the properties some animation applied here has set (bits of the Keyed flags).
    GcVector<uint8_t> m_BoneTouched, m_SlotTouched;
};
} // namespace Zorva::Kits::Skeletons
