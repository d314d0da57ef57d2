#pragma once
// Plays animations on a skeleton: each track holds one entry at a time, higher tracks applied over lower
// ones. Setting an animation on a track that plays another one crossfades from the old entry over the mix
// time of the pair (the default mix unless set for the pair). An entry's completion event runs each time its
// animation completes: once for a one-shot, once per loop (at most once a frame) for a looping entry. Bone
// and slot values that an animation on the state keyed go back to the setup pose when no playing animation
// keys them any more, so a finished pose does not linger into the next animation.

#include "Platform/Kits/Skeleton/Skeleton.h"

#include "Tarvik/Delegate.h"

namespace Zorva::Kits::Skeletons
{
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
    TrackEntry* get_MixingFrom() { return mixingFrom; }
    void add_Complete(CompleteHandler* handler);
    void remove_Complete(CompleteHandler* handler);
    // The time within the animation that is shown: wrapped for a loop, held at the end for a one-shot.
    float AnimationTime() const;

    Animation* animation = nullptr;
    int32_t trackIndex = 0;
    bool loop = false;
    bool completed = false;
    float trackTime = 0, timeScale = 1;
    float mixTime = 0, mixDuration = 0;
    TrackEntry* mixingFrom = nullptr;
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
    // Queues the animation after the last entry queued on the track (at once on an empty track); the new
    // entry. An argument error names an animation the data does not hold.
    TrackEntry* AddAnimation(int32_t trackIndex, Tarvik::String* animationName, bool loop, float delay);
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

private:
    struct Mix
    {
        const Animation* from;
        const Animation* to;
        float duration;
    };
    float MixDuration(const Animation* from, const Animation* to) const;
    void ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha, bool attachments);

    GcVector<Mix> m_Mixes;
    // Per bone and slot, the properties some animation applied here has set (bits of the Keyed flags).
    GcVector<uint8_t> m_BoneTouched, m_SlotTouched;
};
} // namespace Zorva::Kits::Skeletons
