// 3D reverbs and the channels' sends to them. The global "SFX Reverb" unit sums, each block, every sounding
// voice's output times its room send (and its groups' volumes), runs that through every active room weighted
// by the listener's distance to it, and passes the wet mix on beside whatever its own inputs bring.

#include "FMOD/FMODInternal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace detail
{
namespace
{
// The listener's weight for a room: whole inside the minimum distance, none beyond the maximum.
float RoomWeight(const ReverbImpl& room, const FMOD_VECTOR& listener)
{
    // Straight-line distance in world units, with no regard to the listener's facing.
    const float dx = listener.x - room.position.x, dy = listener.y - room.position.y,
                dz = listener.z - room.position.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    // A room whose two distances are both zero has no extent, so it stays silent even for a
    // listener exactly at its position.
    if (distance <= room.minDistance)
        return room.maxDistance > 0.0f || room.minDistance > 0.0f ? 1.0f : 0.0f;
    if (distance >= room.maxDistance)
        return 0.0f;
    // Falls linearly between the distances: with minimum 10, maximum 50 and distance 20 the weight
    // is 30 / 40 = 0.75. The divisor cannot be zero, because getting here means the distance lies
    // strictly between the two.
    return (room.maxDistance - distance) / (room.maxDistance - room.minDistance);
}
} // namespace

// Adds the wet signal onto unit->out without clearing it, so what the unit already holds is
// preserved. All rooms are fed the same send mix, and each scales its own result by its weight.
void SystemImpl::ProcessReverbs(UnitImpl* unit)
{
    const unsigned int frames = bufferLength;
    const int channels = unit->outChannels;
    const size_t samples = size_t(frames) * size_t(channels);
    bool anyRoom = false;
    for (const ReverbImpl* room : reverbs)
        anyRoom = anyRoom || (room->active && room->processor != nullptr);
    // With no room to run, the voices are not pulled from here and the unit's output stays
    // untouched.
    if (!anyRoom)
        return;
    // Zeroed for each block because the voices are accumulated into it; leftovers would repeat the
    // previous block.
    reverbSend.assign(samples, 0.0f);
    for (Voice& voice : voices)
    {
        if (voice.head == nullptr || !VoiceSounds(voice))
            continue;
        float send = MillibelGain(float(voice.reverb.Room));
        bool heard = false;
        // Multiplies the volumes up the parent chain: a send of 0.5 through groups at 0.8 and 0.5
        // ends at 0.2. A muted group makes it zero and stops the walk. The voice counts only if
        // the chain reaches the master group.
        for (const GroupImpl* group = voice.group; group != nullptr && send > 0.0f; group = group->parent)
        {
            send *= group->mute ? 0.0f : group->volume;
            heard = heard || group == masterGroup;
        }
        if (!heard || send <= 0.0f)
            continue;
        const float* out = Pull(voice.head);
        // Both buffers are indexed sample by sample, so a different channel count would mix up
        // channels or read past the voice's block. Such a voice is left out of the send.
        if (voice.head->outChannels != channels)
            continue;
        for (size_t i = 0; i < samples; ++i)
            reverbSend[i] += out[i] * send;
    }
    // One scratch buffer serves the rooms in turn, so each room's output must be mixed in before
    // the next one runs.
    reverbWet.resize(samples);
    for (ReverbImpl* room : reverbs)
    {
        if (!room->active || room->processor == nullptr)
            continue;
        // Every active room runs each block, so its tail goes on after the sounds and the listener leave.
        RunRoom(room->processor, reverbSend.data(), reverbWet.data(), frames, channels, sampleRate);
        const float weight = RoomWeight(*room, listenerPosition);
        if (weight <= 0.0f)
            continue;
        // Overlapping rooms add up: weights of 0.75 and 0.5 are both applied in full, with no
        // normalising.
        for (size_t i = 0; i < samples; ++i)
            unit->out[i] += reverbWet[i] * weight;
    }
}

// Destroys the rooms together with their processors, so Reverb pointers the application still
// holds are invalid afterwards.
void SystemImpl::FreeReverbs()
{
    for (ReverbImpl* room : reverbs)
    {
        DeleteRoomProcessor(room->processor);
        KitDelete(room);
    }
    reverbs.clear();
}
} // namespace detail

using detail::KitLock;
using detail::ReverbImpl;
using detail::SystemImpl;
typedef std::lock_guard<KitLock> Locked;

namespace
{
ReverbImpl* Room(Reverb* reverb)
{
    // Valid because createReverb hands out ReverbImpl objects as Reverb pointers.
    return static_cast<ReverbImpl*>(reverb);
}

// Guards the distance maths: a NaN coordinate would fail both range tests in RoomWeight and spread
// NaN into the mix.
bool Finite(const FMOD_VECTOR& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
} // namespace

FMOD_RESULT System::createReverb(Reverb** reverb)
{
    if (reverb == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *reverb = nullptr;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    ReverbImpl* room = detail::KitNew<ReverbImpl>();
    if (room == nullptr)
        return FMOD_ERR_MEMORY;
    room->processor = detail::NewRoomProcessor();
    if (room->processor == nullptr)
    {
        // The room is not in the list yet, so FreeReverbs would not find it and it has to be
        // deleted here.
        detail::KitDelete(room);
        return FMOD_ERR_MEMORY;
    }
    room->system = self;
    room->properties.Room = -10000;
    room->properties.DecayTime = 1.0f;
    room->properties.DecayHFRatio = 0.5f;
    room->properties.Reflections = -10000;
    room->properties.HFReference = 5000.0f;
    room->properties.LFReference = 250.0f;
    room->properties.Diffusion = 100.0f;
    room->properties.Density = 100.0f;
    // Filling in the properties does not reach the processor by itself; SetRoom passes them on.
    detail::SetRoom(room->processor, room->properties);
    // Listed last, when the processor and properties are complete, so ProcessReverbs does not meet
    // a half-built room.
    self->reverbs.push_back(room);
    *reverb = room;
    return FMOD_OK;
}

FMOD_RESULT Reverb::release()
{
    ReverbImpl* self = Room(this);
    // Read out first because the room is deleted while the guard is still held; the lock belongs
    // to the system and outlives it.
    SystemImpl* system = self->system;
    Locked guard(system->lock);
    // Taken off the list before deletion, so the mixer is not left with a dangling pointer.
    system->reverbs.erase(std::remove(system->reverbs.begin(), system->reverbs.end(), self), system->reverbs.end());
    detail::DeleteRoomProcessor(self->processor);
    detail::KitDelete(self);
    return FMOD_OK;
}

FMOD_RESULT Reverb::set3DAttributes(const FMOD_VECTOR* position, float mindistance, float maxdistance)
{
    ReverbImpl* self = Room(this);
    // Tested before the range check, since comparisons with NaN are false and would let it pass
    // there. Nothing is stored until the arguments have passed, so a failed call changes nothing.
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance) || (position != nullptr && !Finite(*position)))
        return FMOD_ERR_INVALID_FLOAT;
    // Equal distances are allowed and give a hard edge: full weight up to the distance, none
    // beyond.
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    Locked guard(self->system->lock);
    // A null position keeps the old one while the distances are still updated.
    if (position != nullptr)
        self->position = *position;
    self->minDistance = mindistance;
    self->maxDistance = maxdistance;
    return FMOD_OK;
}

// Each pointer may be null when that value is not wanted.
FMOD_RESULT Reverb::get3DAttributes(FMOD_VECTOR* position, float* mindistance, float* maxdistance)
{
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    if (position != nullptr)
        *position = self->position;
    if (mindistance != nullptr)
        *mindistance = self->minDistance;
    if (maxdistance != nullptr)
        *maxdistance = self->maxDistance;
    return FMOD_OK;
}

// Stores the copy getProperties returns and updates the processor under the same lock, so the two
// stay in step.
FMOD_RESULT Reverb::setProperties(const FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    self->properties = *properties;
    detail::SetRoom(self->processor, self->properties);
    return FMOD_OK;
}

FMOD_RESULT Reverb::getProperties(FMOD_REVERB_PROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    *properties = self->properties;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setActive(bool active)
{
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    // An inactive room is not run, so its processor still holds the tail from when it was switched
    // off. Clearing it on the change to active stops that old tail from sounding; activating an
    // active room leaves its tail alone.
    if (active && !self->active)
        detail::ClearRoom(self->processor);
    self->active = active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getActive(bool* active)
{
    if (active == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    *active = self->active;
    return FMOD_OK;
}

FMOD_RESULT Reverb::setUserData(void* userdata)
{
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    // The pointer is stored as is; release and FreeReverbs do not free what it points to.
    self->userData = userdata;
    return FMOD_OK;
}

FMOD_RESULT Reverb::getUserData(void** userdata)
{
    if (userdata == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ReverbImpl* self = Room(this);
    Locked guard(self->system->lock);
    *userdata = self->userData;
    return FMOD_OK;
}
} // namespace FMOD
