/*
 * Plays skeletal animations on numbered tracks and writes the resulting pose into a skeleton.
 * SetAnimation replaces a track's entry at once, while AddAnimation links entries behind it
 * through next. Update advances the times, collects events, completions and ends, moves queued
 * entries up, and only then calls handlers. Apply reads those times without advancing them, so a
 * frame calls Update first and Apply after it; it restores what is no longer keyed, then blends
 * the tracks in index order. A crossfade is an entry whose mixingFrom points at the entry it took
 * over from, and the shared m_Empty animation serves to fade a track out.
 */
#include "Platform/Kits/Skeleton/AnimationState.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

namespace Zorva::Kits::Skeletons
{
namespace
{
// Bits telling which properties of a bone or slot are keyed. The bone and slot groups reuse the
// values 1 and 2, so a mask means something only together with the array it came from: boneKeyed
// and m_BoneTouched, or slotKeyed and m_SlotTouched.
enum Keyed : uint8_t
{
    kRotate = 1,
    kTranslate = 2,
    kScale = 4,
    kAttachment = 1,
    kColor = 2,
};

uint8_t KeyedFlag(TimelineType type)
{
    switch (type)
    {
    case TimelineType::Rotate:
        return kRotate;
    case TimelineType::Translate:
        return kTranslate;
    case TimelineType::Scale:
        return kScale;
    case TimelineType::Attachment:
        return kAttachment;
    case TimelineType::Color:
        return kColor;
    default:
        return 0;
    }
}

// Decides whether a timeline's target is an index into the bones or into the slots. Event
// timelines answer false too, so callers must sort them out first.
bool IsBoneTimeline(TimelineType type)
{
    return type == TimelineType::Rotate || type == TimelineType::Translate || type == TimelineType::Scale;
}

// The key at or before the time (the first key before it), and the eased fraction towards the next key.
size_t KeyAt(const Timeline& timeline, float time, float& fraction)
{
    const auto& times = timeline.times;
    // Needs times in ascending order. With keys at 0, 0.5 and 1 and a time of 0.75, next is 2, key
    // is 1, and the curve eases (0.75 - 0.5) / 0.5 = 0.5. From the last key on, next equals the
    // size and the fraction stays 0, which holds that key's value.
    const size_t next = size_t(std::upper_bound(times.begin(), times.end(), time) - times.begin());
    fraction = 0;
    if (next == 0)
        return 0;
    const size_t key = next - 1;
    if (next < times.size() && times[next] > times[key])
        fraction = timeline.curves[key].Apply((time - times[key]) / (times[next] - times[key]));
    return key;
}

float Sample(const Timeline& timeline, size_t key, float fraction, int32_t channel)
{
    // Values lie key after key, stride floats each: with a stride of 2, channel 1 of key 3 is at
    // index 7. The last key has no successor, so its value is returned before the next one is
    // read. Between 10 and 20, a fraction of 0.25 gives 12.5.
    const int32_t stride = timeline.Stride();
    const float from = timeline.values[key * size_t(stride) + size_t(channel)];
    if (fraction == 0 || key + 1 >= timeline.times.size())
        return from;
    const float to = timeline.values[(key + 1) * size_t(stride) + size_t(channel)];
    return from + (to - from) * fraction;
}

// The parameter name is the public caller's, so that the exception names the argument that caller
// was given.
Animation* FindAnimationOrThrow(SkeletonData* data, Tarvik::String* name, const char* parameter)
{
    if (name == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>(parameter);
    Tarvik::Utf8Text text(name);
    Animation* animation = data->FindAnimation(text.View());
    if (animation == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(("Animation not found: " + std::string(text.View())).c_str(),
                                                 parameter);
    return animation;
}
} // namespace

Tarvik::String* Event::ToString()
{
    return data == nullptr ? Tarvik::String::New("") : Tarvik::String::New(std::string_view(data->name.data(), data->name.size()));
}

void TrackEntry::add_Complete(CompleteHandler* handler)
{
    Complete = Tarvik::Cast<CompleteHandler>(Tarvik::DelegateBase::Combine(Complete, handler));
}

void TrackEntry::remove_Complete(CompleteHandler* handler)
{
    Complete = Tarvik::Cast<CompleteHandler>(Tarvik::DelegateBase::Remove(Complete, handler));
}

// Once the entry has moved, only the number changes: a running crossfade keeps its source and goes
// on against the new length.
void TrackEntry::set_MixDuration(float value)
{
    mixDuration = value;
    // Set before the entry's first step, a duration starts or cancels the crossfade from what it replaced.
    if (mixTime > 0 || trackTime > 0)
        return;
    if (value <= 0)
        mixingFrom = nullptr;
    else if (mixingFrom == nullptr && replaced != nullptr)
    {
        // The replaced entry gives up its own fade source, so the chain stays one entry deep.
        replaced->mixingFrom = nullptr;
        mixingFrom = replaced;
    }
}

// Maps the track time, which keeps growing, to a time within the animation. With a duration of 1,
// a track time of 2.5 gives 0.5 when looping and 1 otherwise, so a one-shot holds its last pose.
// The early return also keeps fmod from dividing by zero.
float TrackEntry::AnimationTime() const
{
    const float duration = animation->duration;
    if (duration <= 0)
        return 0;
    if (loop)
        return std::fmod(trackTime, duration);
    return std::min(trackTime, duration);
}

// Made on first use and then shared by the whole state, because Apply recognises a fade-out by
// comparing an entry's animation with this very pointer.
Animation* AnimationState::EmptyAnimation()
{
    if (m_Empty == nullptr)
    {
        m_Empty = Tarvik::New<Animation>();
        m_Empty->name = "<empty>";
    }
    return m_Empty;
}

void AnimationState::add_Event(EventHandler* handler)
{
    eventHandlers = Tarvik::Cast<EventHandler>(Tarvik::DelegateBase::Combine(eventHandlers, handler));
}

void AnimationState::remove_Event(EventHandler* handler)
{
    eventHandlers = Tarvik::Cast<EventHandler>(Tarvik::DelegateBase::Remove(eventHandlers, handler));
}

void AnimationState::add_End(EndHandler* handler)
{
    endHandlers = Tarvik::Cast<EndHandler>(Tarvik::DelegateBase::Combine(endHandlers, handler));
}

void AnimationState::remove_End(EndHandler* handler)
{
    endHandlers = Tarvik::Cast<EndHandler>(Tarvik::DelegateBase::Remove(endHandlers, handler));
}

// Marks and collects entries without calling anyone; callers pass the list to RaiseEnded once the
// tracks hold their new contents. A null entry adds nothing. With withQueue the entries queued
// behind are reported as well, although they never played.
void AnimationState::Ended(TrackEntry* entry, bool withQueue, GcVector<TrackEntry*>& ended)
{
    for (TrackEntry* e = entry; e != nullptr; e = withQueue ? e->next : nullptr)
    {
        e->ended = true;
        ended.push_back(e);
    }
}

void AnimationState::RaiseEnded(const GcVector<TrackEntry*>& ended)
{
    if (endHandlers == nullptr)
        return;
    for (TrackEntry* entry : ended)
        endHandlers->Invoke(entry);
}

TrackEntry* AnimationState::NewEntry(int32_t trackIndex, Animation* animation, bool loop)
{
    TrackEntry* entry = Tarvik::New<TrackEntry>();
    entry->animation = animation;
    entry->trackIndex = trackIndex;
    entry->loop = loop;
    return entry;
}

AnimationState::AnimationState(SkeletonData* skeletonData) : data(skeletonData)
{
    if (skeletonData == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skeletonData");
}

// A mix holds for one direction only: setting walk to run leaves run to walk at defaultMix.
// Setting the same pair again overwrites its duration. Both names are resolved before anything is
// stored, so an unknown one changes nothing.
void AnimationState::SetMix(Tarvik::String* fromName, Tarvik::String* toName, float duration)
{
    const Animation* from = FindAnimationOrThrow(data, fromName, "fromName");
    const Animation* to = FindAnimationOrThrow(data, toName, "toName");
    for (Mix& mix : m_Mixes)
        if (mix.from == from && mix.to == to)
        {
            mix.duration = duration;
            return;
        }
    m_Mixes.push_back({from, to, duration});
}

float AnimationState::MixDuration(const Animation* from, const Animation* to) const
{
    for (const Mix& mix : m_Mixes)
        if (mix.from == from && mix.to == to)
            return mix.duration;
    return defaultMix;
}

TrackEntry* AnimationState::SetAnimation(int32_t trackIndex, Tarvik::String* animationName, bool loop)
{
    return SetAnimation(trackIndex, FindAnimationOrThrow(data, animationName, "animationName"), loop);
}

TrackEntry* AnimationState::SetAnimation(int32_t trackIndex, Animation* animation, bool loop)
{
    if (trackIndex < 0)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("trackIndex");
    if (animation == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("animation");
    // Tracks below the new index come into being as null, so every walk over tracks has to allow
    // for empty ones.
    if (size_t(trackIndex) >= tracks.size())
        tracks.resize(size_t(trackIndex) + 1, nullptr);
    TrackEntry* entry = NewEntry(trackIndex, animation, loop);
    GcVector<TrackEntry*> ended;
    if (TrackEntry* previous = tracks[size_t(trackIndex)])
    {
        // What was queued behind the old entry goes with it.
        Ended(previous, true, ended);
        previous->next = nullptr;
        // Remembered even when no mix is configured, so that set_MixDuration can still start a
        // crossfade before the first Update.
        entry->replaced = previous;
        entry->mixDuration = MixDuration(previous->animation, animation);
        if (entry->mixDuration > 0)
        {
            // Only one entry fades out at a time: the one that was showing.
            previous->mixingFrom = nullptr;
            entry->mixingFrom = previous;
        }
    }
    // The new entry takes the track before the End handlers run, so a handler calling GetCurrent
    // finds it and not the one that ended.
    tracks[size_t(trackIndex)] = entry;
    RaiseEnded(ended);
    return entry;
}

TrackEntry* AnimationState::AddAnimation(int32_t trackIndex, Tarvik::String* animationName, bool loop, float delay)
{
    return AddAnimation(trackIndex, FindAnimationOrThrow(data, animationName, "animationName"), loop, delay);
}

TrackEntry* AnimationState::AddAnimation(int32_t trackIndex, Animation* animation, bool loop, float delay)
{
    if (animation == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("animation");
    // A negative index also gives null here and is then rejected by SetAnimation. On an empty
    // track there is nothing to queue behind, so the entry becomes current at once and waits out
    // the delay itself; a negative delay counts as 0.
    TrackEntry* last = GetCurrent(trackIndex);
    if (last == nullptr)
    {
        TrackEntry* entry = SetAnimation(trackIndex, animation, loop);
        entry->startDelay = std::max(0.0f, delay);
        return entry;
    }
    while (last->next != nullptr)
        last = last->next;
    TrackEntry* entry = NewEntry(trackIndex, animation, loop);
    entry->mixDuration = MixDuration(last->animation, animation);
    last->next = entry;
    // The delay is kept on the entry in front, since it is measured on that entry's track time;
    // Update reads it there when deciding on the takeover.
    last->delay = delay;
    return entry;
}

TrackEntry* AnimationState::SetEmptyAnimation(int32_t trackIndex, float mixDuration)
{
    TrackEntry* entry = SetAnimation(trackIndex, EmptyAnimation(), false);
    // Goes through the setter because the entry has not stepped yet: the duration given here
    // starts or cancels the crossfade that SetAnimation chose from the mixes. With trackEnd set to
    // the same length, the entry leaves the track when the fade is over.
    entry->set_MixDuration(mixDuration);
    entry->trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState::AddEmptyAnimation(int32_t trackIndex, float mixDuration, float delay)
{
    TrackEntry* entry = AddAnimation(trackIndex, EmptyAnimation(), false, delay);
    // Written directly, as a queued entry has nothing to fade from until Update moves it up and
    // sets mixingFrom.
    entry->mixDuration = mixDuration;
    entry->trackEnd = mixDuration;
    return entry;
}

TrackEntry* AnimationState::GetCurrent(int32_t trackIndex)
{
    if (trackIndex < 0 || size_t(trackIndex) >= tracks.size())
        return nullptr;
    return tracks[size_t(trackIndex)];
}

void AnimationState::ClearTrack(int32_t trackIndex)
{
    if (trackIndex < 0 || size_t(trackIndex) >= tracks.size())
        return;
    GcVector<TrackEntry*> ended;
    Ended(tracks[size_t(trackIndex)], true, ended);
    // Emptied before the handlers run, so that an animation set by an End handler is not wiped
    // afterwards.
    tracks[size_t(trackIndex)] = nullptr;
    RaiseEnded(ended);
}

void AnimationState::ClearTracks()
{
    GcVector<TrackEntry*> ended;
    for (TrackEntry* entry : tracks)
        Ended(entry, true, ended);
    tracks.clear();
    RaiseEnded(ended);
}

void AnimationState::CollectEvents(TrackEntry* entry, float from, float to, GcVector<std::pair<TrackEntry*, Event*>>& out)
{
    const float duration = entry->animation->duration;
    for (const Timeline& timeline : entry->animation->timelines)
    {
        if (timeline.type != TimelineType::Event)
            continue;
        // Loops passed within the step, each once; a one-shot's keys only up to its end.
        float base = 0;
        float end = to;
        if (entry->loop && duration > 0)
            base = std::floor(std::max(0.0f, from) / duration) * duration;
        else
            end = std::min(to, duration);
        // The cap bounds the work of a huge step or a tiny duration; events of loops beyond the
        // 64th are dropped.
        for (int32_t loops = 0; base <= end && loops < 64; base += duration, ++loops)
        {
            for (size_t i = 0; i < timeline.times.size(); ++i)
            {
                const float at = base + timeline.times[i];
                if (at <= from || at > end)
                    continue;
                const EventData& eventData = data->events[size_t(timeline.events[i])];
                Event* fired = Tarvik::New<Event>();
                fired->data = &eventData;
                fired->time = timeline.times[i];
                // Event timelines hold two values per key, the integer and then the float.
                fired->intValue = int32_t(timeline.values[i * 2]);
                fired->floatValue = timeline.values[i * 2 + 1];
                out.emplace_back(entry, fired);
            }
            if (!entry->loop || duration <= 0)
                break;
        }
    }
}

void AnimationState::Update(float deltaTime)
{
    GcVector<TrackEntry*> completed, ended;
    GcVector<std::pair<TrackEntry*, Event*>> fired;
    for (TrackEntry* entry : tracks)
    {
        if (entry == nullptr)
            continue;
        float step = deltaTime * timeScale * entry->timeScale;
        // The link lasts only until the first Update, even one spent waiting, so a later
        // set_MixDuration can no longer start a crossfade from the old entry.
        entry->replaced = nullptr;
        if (entry->startDelay > 0)
        {
            // Waiting to start; what the step has past the wait plays.
            entry->startDelay -= step;
            if (entry->startDelay > 0)
                continue;
            // With 0.3 left to wait and a step of 0.5, the delay falls to -0.2 and the entry plays
            // 0.2 of this step.
            step = -entry->startDelay;
            entry->startDelay = 0;
        }
        if (TrackEntry* from = entry->mixingFrom)
        {
            // The outgoing entry keeps moving at its own speed while it fades, but its events and
            // completions are no longer collected.
            from->trackTime += deltaTime * timeScale * from->timeScale;
            entry->mixTime += step;
            if (entry->mixTime >= entry->mixDuration)
                entry->mixingFrom = nullptr;
        }
        const float before = entry->trackTime;
        entry->trackTime += step;
        // While lastTrackTime is negative the range starts at -1, so a key at time 0 is included,
        // and so are keys within time carried over from a takeover.
        CollectEvents(entry, entry->lastTrackTime < 0 ? -1.0f : before, entry->trackTime, fired);
        entry->lastTrackTime = entry->trackTime;
        const float duration = entry->animation->duration;
        if (entry->loop)
        {
            // Each loop completes once; several loops in one step complete once.
            if (duration > 0 ? std::floor(entry->trackTime / duration) > std::floor(before / duration)
                             : !entry->completed)
            {
                // With a duration of 2, a step from 1.5 to 6.1 raises the loop count from 0 to 3
                // and is still reported once. A loop without duration has no count to compare, so
                // this flag limits it to a single completion.
                entry->completed = true;
                completed.push_back(entry);
            }
        }
        else if (!entry->completed && entry->trackTime >= duration)
        {
            entry->completed = true;
            completed.push_back(entry);
        }
    }
    // Queued entries take over their track once their start has come; the time past it carries over.
    for (TrackEntry*& entry : tracks)
    {
        // A while, as one long step can run through several short queued entries. The loop
        // variable is a reference into tracks, so assigning it changes the track itself.
        while (entry != nullptr && entry->next != nullptr && entry->startDelay <= 0)
        {
            // A positive delay is a track time of the current entry; zero or less counts from the
            // end of its animation. With a duration of 2 and a delay of -0.5 the next entry starts
            // at 1.5, and at a track time of 1.7 it begins with 0.2 already played.
            const float start = entry->delay > 0 ? entry->delay : std::max(0.0f, entry->animation->duration + entry->delay);
            if (entry->trackTime < start)
                break;
            TrackEntry* next = entry->next;
            next->trackTime = entry->trackTime - start;
            if (next->mixDuration > 0)
            {
                entry->mixingFrom = nullptr;
                next->mixingFrom = entry;
                // The fade also starts with the carried-over time, and is dropped at once if that
                // already covers the whole mix.
                next->mixTime = next->trackTime;
                if (next->mixTime >= next->mixDuration)
                    next->mixingFrom = nullptr;
            }
            Ended(entry, false, ended);
            entry->next = nullptr;
            entry = next;
        }
        // An entry at its track end leaves the track (with nothing queued behind it).
        if (entry != nullptr && entry->next == nullptr && entry->trackTime >= entry->trackEnd)
        {
            Ended(entry, false, ended);
            entry = nullptr;
        }
    }
    // After the step, so that a handler setting a new animation sees the state settled.
    if (eventHandlers != nullptr)
        for (const auto& [entry, event] : fired)
            eventHandlers->Invoke(entry, event);
    // Events come first, then completions, then ends. The collected lists keep the entries, so one
    // that has just left its track still gets its Complete call.
    for (TrackEntry* entry : completed)
        if (entry->Complete != nullptr)
            entry->Complete->Invoke(entry);
    RaiseEnded(ended);
}

// Moves the skeleton's current pose towards the entry's by alpha, so the result depends on what
// was applied before. Rotation and translation are offsets added to the setup pose, scale is a
// factor on it, and colour is taken as it is. With a setup rotation of 10, a key of 30 and a
// current rotation of 0, an alpha of 0.5 aims at 40 and gives 20.
void AnimationState::ApplyEntry(const TrackEntry& entry, Skeleton& skeleton, float alpha, bool attachments)
{
    const float time = entry.AnimationTime();
    for (const Timeline& timeline : entry.animation->timelines)
    {
        if (timeline.times.empty() || timeline.type == TimelineType::Event)
            continue;
        float fraction = 0;
        const size_t key = KeyAt(timeline, time, fraction);
        if (IsBoneTimeline(timeline.type))
        {
            Bone& bone = *skeleton.bones[size_t(timeline.target)];
            const BoneData& setup = *bone.data;
            if (timeline.type == TimelineType::Rotate)
            {
                const float target = setup.rotation + Sample(timeline, key, fraction, 0);
                bone.rotation += (target - bone.rotation) * alpha;
            }
            else if (timeline.type == TimelineType::Translate)
            {
                bone.x += (setup.x + Sample(timeline, key, fraction, 0) - bone.x) * alpha;
                bone.y += (setup.y + Sample(timeline, key, fraction, 1) - bone.y) * alpha;
            }
            else
            {
                bone.scaleX += (setup.scaleX * Sample(timeline, key, fraction, 0) - bone.scaleX) * alpha;
                bone.scaleY += (setup.scaleY * Sample(timeline, key, fraction, 1) - bone.scaleY) * alpha;
            }
            continue;
        }
        Slot& slot = *skeleton.slots[size_t(timeline.target)];
        if (timeline.type == TimelineType::Color)
        {
            float* channels[4] = {&slot.color.r, &slot.color.g, &slot.color.b, &slot.color.a};
            for (int32_t i = 0; i < 4; ++i)
                *channels[i] += (Sample(timeline, key, fraction, i) - *channels[i]) * alpha;
        }
        else if (attachments && time >= timeline.times[0])
        {
            const GcString& name = timeline.names[key];
            skeleton.SetAttachment(&slot, std::string_view(name.data(), name.size()));
        }
    }
}

bool AnimationState::Apply(Skeleton* skeleton)
{
    if (skeleton == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("skeleton");
    // Timelines address bones and slots by index, which fits only a skeleton built from the same
    // data.
    if (skeleton->data != data)
        Tarvik::Throw<Tarvik::ArgumentException>("The skeleton is not of this state's skeleton data.", "skeleton");
    m_BoneTouched.resize(skeleton->bones.size(), 0);
    m_SlotTouched.resize(skeleton->slots.size(), 0);

    // What the playing entries key; what was keyed before and is not any more returns to the setup pose.
    GcVector<uint8_t> boneKeyed(skeleton->bones.size(), 0), slotKeyed(skeleton->slots.size(), 0);
    bool any = false;
    for (const TrackEntry* entry : tracks)
        for (const TrackEntry* e = entry; e != nullptr && e->startDelay <= 0; e = e->mixingFrom)
        {
            any = true;
            for (const Timeline& timeline : e->animation->timelines)
                if (timeline.type != TimelineType::Event)
                    (IsBoneTimeline(timeline.type) ? boneKeyed : slotKeyed)[size_t(timeline.target)] |=
                        KeyedFlag(timeline.type);
        }
    for (size_t i = 0; i < skeleton->bones.size(); ++i)
    {
        // With rotate and translate touched last time (3) and only rotate keyed now (1), 3 & ~1
        // leaves 2, so just the translation is restored. Without this a bone would keep the last
        // value of an animation that is gone.
        const uint8_t stale = m_BoneTouched[i] & ~boneKeyed[i];
        Bone& bone = *skeleton->bones[i];
        if (stale & kRotate)
            bone.rotation = bone.data->rotation;
        if (stale & kTranslate)
            bone.x = bone.data->x, bone.y = bone.data->y;
        if (stale & kScale)
            bone.scaleX = bone.data->scaleX, bone.scaleY = bone.data->scaleY;
        m_BoneTouched[i] = boneKeyed[i];
    }
    for (size_t i = 0; i < skeleton->slots.size(); ++i)
    {
        const uint8_t stale = m_SlotTouched[i] & ~slotKeyed[i];
        Slot& slot = *skeleton->slots[i];
        if (stale & kColor)
            slot.color = slot.data->color;
        if (stale & kAttachment)
            skeleton->SetAttachment(&slot, std::string_view(slot.data->attachment.data(), slot.data->attachment.size()));
        m_SlotTouched[i] = slotKeyed[i];
    }

    // What fades out under the empty animation fades towards the setup pose (or what lower tracks set on it),
    // not towards the pose it left last frame.
    for (const TrackEntry* entry : tracks)
    {
        if (entry == nullptr || entry->startDelay > 0 || entry->animation != m_Empty || entry->mixingFrom == nullptr)
            continue;
        // ApplyEntry blends from the current pose, so without this reset the fading pose would be
        // blended onto itself and stay. From a setup rotation of 0, a key of 40 at a quarter of
        // the fade gives 40 * 0.75 = 30. Attachments are left out, as they do not fade.
        for (const Timeline& timeline : entry->mixingFrom->animation->timelines)
        {
            if (timeline.type == TimelineType::Rotate)
                skeleton->bones[size_t(timeline.target)]->rotation = skeleton->bones[size_t(timeline.target)]->data->rotation;
            else if (timeline.type == TimelineType::Translate)
            {
                Bone& bone = *skeleton->bones[size_t(timeline.target)];
                bone.x = bone.data->x, bone.y = bone.data->y;
            }
            else if (timeline.type == TimelineType::Scale)
            {
                Bone& bone = *skeleton->bones[size_t(timeline.target)];
                bone.scaleX = bone.data->scaleX, bone.scaleY = bone.data->scaleY;
            }
            else if (timeline.type == TimelineType::Color)
                skeleton->slots[size_t(timeline.target)]->color = skeleton->slots[size_t(timeline.target)]->data->color;
        }
    }
    // Ascending order matters: a higher track is blended over what the lower ones have written.
    for (const TrackEntry* entry : tracks)
    {
        if (entry == nullptr || entry->startDelay > 0)
            continue;
        float alpha = 1;
        const float threshold = entry->attachmentThreshold;
        if (const TrackEntry* from = entry->mixingFrom)
        {
            // A mixTime of 0.1 in a mix of 0.4 gives an alpha of 0.25. The two threshold tests are
            // opposites, so exactly one of the two entries may switch attachments: the outgoing
            // one below the threshold, the incoming one from it on.
            alpha = entry->mixDuration > 0 ? std::min(1.0f, entry->mixTime / entry->mixDuration) : 1.0f;
            // The outgoing pose stays under an animation, which blends from it; under the empty animation,
            // which keys nothing, it fades out itself.
            ApplyEntry(*from, *skeleton, entry->animation == m_Empty ? 1 - alpha : 1, alpha < threshold);
        }
        ApplyEntry(*entry, *skeleton, alpha, alpha >= threshold);
    }
    // False means no entry is playing; the skeleton may still have been changed, by the return to
    // the setup pose above.
    return any;
}
} // namespace Zorva::Kits::Skeletons

TARVIK_REGISTER(Zorva::Kits::Skeletons::TrackEntry, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "TrackEntry")
{
    using Zorva::Kits::Skeletons::TrackEntry;
    r.Method("get_Animation", &TrackEntry::get_Animation);
    r.Method("get_TrackIndex", &TrackEntry::get_TrackIndex);
    r.Method("get_Loop", &TrackEntry::get_Loop);
    r.Method("set_MixDuration", &TrackEntry::set_MixDuration);
    r.Method("set_AttachmentThreshold", &TrackEntry::set_AttachmentThreshold);
    r.Method("set_DrawOrderThreshold", &TrackEntry::set_DrawOrderThreshold);
    r.Method("set_TrackEnd", &TrackEntry::set_TrackEnd);
    r.Method("add_Complete", &TrackEntry::add_Complete);
    r.Method("remove_Complete", &TrackEntry::remove_Complete);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::AnimationState, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "AnimationState")
{
    using Zorva::Kits::Skeletons::AnimationState;
    // These methods can be named without a cast because each has one overload; SetAnimation or
    // AddAnimation would need one to pick between theirs.
    r.Method("GetCurrent", &AnimationState::GetCurrent);
    r.Method("Update", &AnimationState::Update);
    r.Method("Apply", &AnimationState::Apply);
    r.Method("add_Event", &AnimationState::add_Event);
    r.Method("remove_Event", &AnimationState::remove_Event);
    r.Method("add_End", &AnimationState::add_End);
    r.Method("remove_End", &AnimationState::remove_End);
}
TARVIK_REGISTER(Zorva::Kits::Skeletons::Event, Zorva::Kits::kImage, "Zorva.Kits.Skeletons", "Event")
{
    using Zorva::Kits::Skeletons::Event;
    r.Method("get_Int", &Event::get_Int);
    r.Method("get_Float", &Event::get_Float);
    r.Method("ToString", &Event::ToString);
}
