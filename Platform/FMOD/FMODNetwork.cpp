// The DSP network: units and their connections, channel groups, and the pull that mixes a block from the
// output unit down.

#include "FMOD/FMODInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace FMOD
{
namespace detail
{
namespace
{
// Builds and runs a graph of DSP units, where each connection carries sound from its input unit to
// its output unit at a mix level. A block is made by pulling: a unit asks its inputs for their
// samples, which ask theirs, and the results are summed on the way back up. A channel group is a
// pair of units, a mixer that collects and a head that applies the group's volume, and group trees
// are mirrored as connections between those units. The public methods below check their arguments
// and mostly work under the system's lock, which keeps the lists of connections, groups and voices
// steady.
template <class T> void EraseValue(KitVector<T>& values, T value)
{
    values.erase(std::remove(values.begin(), values.end(), value), values.end());
}

// Adds `source` (srcChannels) into `target` (dstChannels), each frame times a gain that goes from `from` to
// `to` over the frames. Mono reaches both front speakers, a mix folds down by averaging into mono, other
// counts keep their channels in order and fold the rest onto them.
void AddConverted(float* target, int dstChannels, const float* source, int srcChannels, unsigned int frames,
                  float from, float to)
{
    if (from == to && srcChannels == dstChannels)
    {
        // A steady level between units of one layout: a plain scaled sum.
        const size_t count = size_t(frames) * size_t(dstChannels);
        if (to == 1.0f)
            for (size_t i = 0; i < count; ++i)
                target[i] += source[i];
        else
            for (size_t i = 0; i < count; ++i)
                target[i] += source[i] * to;
        return;
    }
    // The gain moves a little on each frame, so a change of level does not click. From 0 to 1 over
    // 4 frames the gains are 0.25, 0.5, 0.75 and 1: the last frame lands on `to`, where the next
    // block starts.
    const float step = frames > 0 ? (to - from) / float(frames) : 0.0f;
    for (unsigned int f = 0; f < frames; ++f)
    {
        const float gain = from + step * float(f + 1);
        float* out = target + size_t(f) * size_t(dstChannels);
        const float* in = source + size_t(f) * size_t(srcChannels);
        if (srcChannels == dstChannels)
            for (int c = 0; c < dstChannels; ++c)
                out[c] += in[c] * gain;
        else if (srcChannels == 1)
        {
            // With a target of more than two channels, mono goes to the first two and leaves the
            // others as they are. Each one gets the full gain, not half.
            const int reached = dstChannels <= 2 ? dstChannels : 2;
            for (int c = 0; c < reached; ++c)
                out[c] += in[0] * gain;
        }
        else if (dstChannels == 1)
        {
            float sum = 0.0f;
            for (int c = 0; c < srcChannels; ++c)
                sum += in[c];
            // Dividing by the channel count keeps the fold at the level of one channel: stereo
            // samples 0.6 and 0.2 give 0.4 at gain 1.
            out[0] += sum * gain / float(srcChannels);
        }
        else
            for (int c = 0; c < srcChannels; ++c)
                out[c % dstChannels] += in[c] * gain;
    }
}

const float* Silence(size_t count)
{
    // One buffer per thread, which only grows. A pointer handed out earlier on the same thread
    // ends when a larger count makes it grow.
    static thread_local SampleBuffer zeros;
    if (zeros.size() < count)
        zeros.assign(count, 0.0f);
    return zeros.data();
}
} // namespace

UnitImpl* SystemImpl::NewUnit(UnitKind kind, const char* name)
{
    UnitImpl* unit = KitNew<UnitImpl>();
    if (unit == nullptr)
        return nullptr;
    unit->system = this;
    unit->kind = kind;
    unit->type = kind == UnitKind::Mixer ? FMOD_DSP_TYPE_MIXER : FMOD_DSP_TYPE_UNKNOWN;
    std::snprintf(unit->description.name, sizeof(unit->description.name), "%s", name != nullptr ? name : "");
    // The callbacks are given only the state, so this must be set before the first of them,
    // create, is called.
    unit->state.instance = unit;
    // Only units that the program can create itself are listed. Those of channels, groups, the
    // output and the reverb belong to what made them, and CloseNetwork relies on this when it
    // walks the list.
    if (kind == UnitKind::Custom || kind == UnitKind::Mixer)
        units.push_back(unit);
    return unit;
}

void SystemImpl::DeleteUnit(UnitImpl* unit)
{
    if (unit == nullptr)
        return;
    // The links go first, since each one is also held by the unit at its other end, which would
    // keep a pointer to a deleted unit. Erasing from `units` does nothing for a unit that was not
    // listed there.
    DisconnectAll(unit, true, true);
    EraseValue(units, unit);
    KitDelete(unit);
}

ConnectionImpl* SystemImpl::Connect(UnitImpl* output, UnitImpl* input)
{
    ConnectionImpl* connection = KitNew<ConnectionImpl>();
    if (connection == nullptr)
        return nullptr;
    connection->output = output;
    connection->input = input;
    // Each connection stands in two lists, the inputs of its output unit and the outputs of its
    // input unit. Disconnect takes it out of both before deleting it. Neither looks for loops or
    // for a second link between the same units: that is left to callers such as addInput.
    output->inputs.push_back(connection);
    input->outputs.push_back(connection);
    return connection;
}

void SystemImpl::Disconnect(ConnectionImpl* connection)
{
    EraseValue(connection->output->inputs, connection);
    EraseValue(connection->input->outputs, connection);
    KitDelete(connection);
}

void SystemImpl::DisconnectAll(UnitImpl* unit, bool inputs, bool outputs)
{
    // Disconnect shortens the list it is working from, so the loop takes the last link until none
    // is left instead of iterating.
    while (inputs && !unit->inputs.empty())
        Disconnect(unit->inputs.back());
    while (outputs && !unit->outputs.empty())
        Disconnect(unit->outputs.back());
}

// Walks down the inputs, depth first, and also answers true when both are the same unit. Nothing
// marks visited units, so it ends only because the graph has no loops, which addInput uses it to
// ensure.
bool SystemImpl::Reaches(UnitImpl* from, UnitImpl* to) const
{
    if (from == to)
        return true;
    for (const ConnectionImpl* connection : from->inputs)
        if (Reaches(connection->input, to))
            return true;
    return false;
}

GroupImpl* SystemImpl::NewGroup(const char* name)
{
    GroupImpl* group = KitNew<GroupImpl>();
    if (group == nullptr)
        return nullptr;
    group->system = this;
    group->name = name != nullptr ? name : "";
    group->head = NewUnit(UnitKind::GroupHead, "ChannelGroup");
    group->mixer = NewUnit(UnitKind::GroupMixer, "ChannelGroup Mix");
    group->head->group = group;
    group->mixer->group = group;
    // Sound enters a group at its mixer and leaves at its head. Units added by addDSP go between
    // the two, so they hear the sum of the group before its volume is applied.
    Connect(group->head, group->mixer);
    groups.push_back(group);
    // The first group made while there is no master becomes the master and feeds the output unit
    // directly. This method leaves masterGroup unset, so the caller has to store the result there
    // before making another group, or that one would become a master too.
    if (masterGroup == nullptr)
    {
        group->master = true;
        Connect(outputUnit, group->head);
    }
    else
        SetParent(group, masterGroup);
    return group;
}

void SystemImpl::SetParent(GroupImpl* group, GroupImpl* parent)
{
    // Moves a group in both structures at once: the list of children and the link from the group's
    // head to the parent's mixer. A null parent leaves the group detached, so its sound reaches no
    // mixer.
    if (group->parent != nullptr)
    {
        EraseValue(group->parent->children, group);
        // Only the link to the old parent's mixer is cut; links from the head to other units stay.
        // Disconnect changes the list being walked, so the loop must end right after it.
        for (ConnectionImpl* connection : group->head->outputs)
            if (connection->output == group->parent->mixer)
            {
                Disconnect(connection);
                break;
            }
    }
    group->parent = parent;
    if (parent == nullptr)
        return;
    parent->children.push_back(group);
    Connect(parent->mixer, group->head);
}

void SystemImpl::FreeGroup(GroupImpl* group)
{
    SetParent(group, nullptr);
    // SetParent removes the child from this list, so the loop ends. The children live on without a
    // parent; ChannelGroup::release moves them to the master group before it gets here.
    while (!group->children.empty())
        SetParent(group->children.back(), nullptr);
    EraseValue(groups, group);
    DeleteUnit(group->head);
    DeleteUnit(group->mixer);
    if (masterGroup == group)
        masterGroup = nullptr;
    KitDelete(group);
}

// Puts `dsp` between a head and its first input. With head <- mixer, inserting first and then
// second gives head <- second <- first <- mixer, so the newest unit works last.
ConnectionImpl* SystemImpl::InsertBelow(UnitImpl* head, UnitImpl* dsp)
{
    UnitImpl* below = nullptr;
    float mix = 1.0f;
    if (!head->inputs.empty())
    {
        below = head->inputs.front()->input;
        // Both values must be read before Disconnect, which deletes the connection that holds
        // them. The old mix moves to the lower link, from `below` into `dsp`, and the returned
        // link above starts at the default mix.
        mix = head->inputs.front()->mix;
        Disconnect(head->inputs.front());
    }
    ConnectionImpl* connection = Connect(head, dsp);
    if (below != nullptr)
        Connect(dsp, below)->mix = mix;
    return connection;
}

void SystemImpl::ReleaseCustomUnit(UnitImpl* unit)
{
    // The voice playing this unit is stopped first, so it no longer needs the unit. The release
    // callback then runs while the state still exists, and the unit is deleted last.
    if (unit->playedBy >= 0 && size_t(unit->playedBy) < voices.size())
        StopVoice(unit->playedBy, true);
    if (unit->description.release != nullptr)
        unit->description.release(&unit->state);
    DeleteUnit(unit);
}

void SystemImpl::CloseNetwork()
{
    // Voices stop before the groups and the output unit they feed are deleted.
    for (size_t slot = 0; slot < voices.size(); ++slot)
        if (voices[slot].used)
            StopVoice(int(slot), false);
    voices.clear();
    // Freeing the master detaches its child groups but does not delete them. They stay valid for
    // the program, which can still release them with masterGroup null.
    if (masterGroup != nullptr)
        FreeGroup(masterGroup);
    DeleteUnit(reverbUnit);
    DeleteUnit(outputUnit);
    reverbUnit = nullptr;
    outputUnit = nullptr;
    // Listed units outlive the network, as the program still holds them. They are only unlinked
    // and marked as played by no voice, since the slots that playedBy refers to have been cleared.
    for (UnitImpl* unit : units)
    {
        DisconnectAll(unit, true, true);
        unit->playedBy = -1;
    }
}

float SystemImpl::GroupAudibility(const GroupImpl* group) const
{
    float audibility = 1.0f;
    // Multiplies up to the top of the tree. A group at volume 0.5 and factor 1, under a parent at
    // volume 0.8 and factor 0.5, gives 0.5 * 0.4 = 0.2. One muted group on the way makes the whole
    // result 0, and a null group gives 1.
    for (; group != nullptr; group = group->parent)
        audibility *= group->mute ? 0.0f : group->volume * group->audibilityFactor;
    return audibility;
}

bool SystemImpl::GroupPaused(const GroupImpl* group) const
{
    // One paused group anywhere above pauses all below it, while their own flags stay as they
    // were.
    for (; group != nullptr; group = group->parent)
        if (group->paused)
            return true;
    return false;
}

float SystemImpl::GroupPitch(const GroupImpl* group) const
{
    float pitch = 1.0f;
    // Pitches multiply up the tree: 2 under a parent at 0.5 plays at 1.
    for (; group != nullptr; group = group->parent)
        pitch *= group->pitch;
    return pitch;
}

int SystemImpl::UnitChannels(const UnitImpl* unit) const
{
    // A custom or sound source unit may name its own channel count, capped at kMaxChannelsPerUnit.
    // All others, and those that name none, use the system's mix layout.
    if ((unit->kind == UnitKind::Custom || unit->kind == UnitKind::SoundSource) && unit->description.channels > 0)
        return std::min(unit->description.channels, kMaxChannelsPerUnit);
    return m_MixChannels;
}

void SystemImpl::MixInputs(UnitImpl* unit)
{
    const unsigned int frames = bufferLength;
    struct Pulled
    {
        const float* samples;
        int channels;
        ConnectionImpl* connection;
    };
    // All inputs are pulled before any is summed, because the first one may decide the channel
    // count of the buffer they are summed into. The sample pointers stay good meanwhile, as a unit
    // fills its output once per block. Up to 64 inputs fit on the stack, and only those beyond
    // that take memory from the heap.
    Pulled pulled[64];
    size_t count = 0;
    KitVector<Pulled> more;
    for (ConnectionImpl* connection : unit->inputs)
    {
        UnitImpl* input = connection->input;
        // A channel that does not sound this block is skipped without touching its units.
        if (input->kind == UnitKind::ChannelHead && !VoiceSounds(voices[size_t(input->voice)]))
            continue;
        const Pulled entry = {Pull(input), input->outChannels, connection};
        if (count < 64)
            pulled[count++] = entry;
        else
            more.push_back(entry);
    }
    int channels = UnitChannels(unit);
    // A custom unit without a count of its own follows its first sounding input, so a unit fed by
    // mono works in mono. With no input it keeps the mix layout from UnitChannels.
    if (unit->kind == UnitKind::Custom && unit->description.channels <= 0 && count > 0)
        channels = pulled[0].channels;
    unit->outChannels = channels;
    const size_t samples = size_t(frames) * size_t(channels);
    unit->in.assign(samples, 0.0f);
    auto add = [&](const Pulled& entry)
    {
        ConnectionImpl* connection = entry.connection;
        // A negative lastMix means the link has not been heard yet, so it starts at its present
        // mix rather than fading in. Otherwise the block glides from the last mix to the new one.
        float from = connection->lastMix < 0.0f ? connection->mix : connection->lastMix;
        float to = connection->mix;
        connection->lastMix = connection->mix;
        // A channel's dry sound enters its group at its direct level; its room send (taken from the head
        // itself) does not.
        if (connection->input->kind == UnitKind::ChannelHead)
        {
            Voice& voice = voices[size_t(connection->input->voice)];
            const float direct = MillibelGain(float(voice.reverb.Direct));
            // The direct level multiplies both ends of the ramp. With a steady mix of 0.5 and a
            // direct gain going from 1 to 0.5, the ramp runs from 0.5 to 0.25.
            from *= voice.lastDirect < 0.0f ? direct : voice.lastDirect;
            to *= direct;
            voice.lastDirect = direct;
        }
        AddConverted(unit->in.data(), channels, entry.samples, entry.channels, frames, from, to);
    };
    for (size_t i = 0; i < count; ++i)
        add(pulled[i]);
    for (const Pulled& entry : more)
        add(entry);
}

const float* SystemImpl::Pull(UnitImpl* unit)
{
    const unsigned int frames = bufferLength;
    // Reached again while still working on this block, the unit gives silence, which ends the
    // recursion. This test must come before the one on producedBlock, which is already set by then
    // and would hand out a buffer that is not finished. The silence is sized for the widest unit,
    // as the caller reads it with the unit's own channel count.
    if (unit->visiting)
        return Silence(size_t(frames) * size_t(kMaxChannelsPerUnit));
    // A unit that feeds several others works once per block, and the later ones read the same
    // samples. Running it twice would push its effect's state ahead by two blocks.
    if (unit->producedBlock == block)
        return unit->out.data();
    unit->producedBlock = block;
    unit->visiting = true;
    if (unit->kind == UnitKind::ChannelHead)
        ProcessChannelHead(unit);
    else if (unit->kind == UnitKind::ChannelSource)
        ProcessChannelSource(unit);
    else if (!unit->active)
    {
        // An inactive unit gives silence without pulling its inputs, so what hangs only below it
        // does not run either. Bypass differs: the inputs are still pulled and pass through
        // unchanged.
        unit->outChannels = UnitChannels(unit);
        unit->out.assign(size_t(frames) * size_t(unit->outChannels), 0.0f);
    }
    else
    {
        MixInputs(unit);
        const int channels = unit->outChannels;
        unit->out.resize(unit->in.size());
        if (unit->kind == UnitKind::Custom && !unit->bypass && unit->description.read != nullptr)
        {
            // The output is cleared because it still holds the previous block, which would be
            // heard wherever the callback writes nothing.
            std::fill(unit->out.begin(), unit->out.end(), 0.0f);
            unit->description.read(&unit->state, unit->in.data(), unit->out.data(), frames, channels, channels);
        }
        else
            std::copy(unit->in.begin(), unit->in.end(), unit->out.begin());
        if (unit->kind == UnitKind::Reverb && !unit->bypass)
            ProcessReverbs(unit);
        if (unit->kind == UnitKind::GroupHead)
        {
            const GroupImpl* group = unit->group;
            // Mute counts as gain 0, so muting and unmuting glide over a block too. The
            // audibilityFactor has no part in this gain; it enters in GroupAudibility.
            const float gain = group->mute ? 0.0f : group->volume;
            // A negative lastGain means the head has made no block yet, so it starts at full
            // target level. The multiplication is left out only if both ends are 1.
            const float from = unit->lastGain < 0.0f ? gain : unit->lastGain;
            if (from != 1.0f || gain != 1.0f)
            {
                const float step = (gain - from) / float(frames);
                for (unsigned int f = 0; f < frames; ++f)
                {
                    // Going from 1 to 0 over 4 frames multiplies by 0.75, 0.5, 0.25 and 0, and the
                    // next block carries on from 0.
                    const float g = from + step * float(f + 1);
                    for (int c = 0; c < channels; ++c)
                        unit->out[size_t(f) * size_t(channels) + size_t(c)] *= g;
                }
            }
            unit->lastGain = gain;
        }
    }
    unit->visiting = false;
    return unit->out.data();
}
} // namespace detail

using detail::ConnectionImpl;
using detail::KitVector;
using detail::GroupImpl;
using detail::KitLock;
using detail::SystemImpl;
using detail::UnitImpl;
using detail::UnitKind;
// The lock must allow the same thread to take it again: addDSP holds it while it calls remove,
// which locks once more.
typedef std::lock_guard<KitLock> Locked;

namespace
{
UnitImpl* Unit(DSP* dsp)
{
    return static_cast<UnitImpl*>(dsp);
}
GroupImpl* Group(ChannelGroup* group)
{
    return static_cast<GroupImpl*>(group);
}
ConnectionImpl* Link(DSPConnection* connection)
{
    return static_cast<ConnectionImpl*>(connection);
}
void CopyText(char* target, int length, const char* text)
{
    // Cuts the text to fit and always ends it with a zero. A null target or a length of 0 or less
    // writes nothing.
    if (target != nullptr && length > 0)
        std::snprintf(target, size_t(length), "%s", text);
}

// A field of a unit or group read or written under its system's lock.
template <class Owner, class T> FMOD_RESULT ReadField(Owner* owner, T* out, T Owner::*field)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    Locked guard(owner->system->lock);
    *out = owner->*field;
    return FMOD_OK;
}
template <class Owner, class T> FMOD_RESULT WriteField(Owner* owner, T Owner::*field, T value)
{
    Locked guard(owner->system->lock);
    owner->*field = value;
    return FMOD_OK;
}
// A level of a group: finite, and not below 0.
FMOD_RESULT WriteLevel(GroupImpl* group, float GroupImpl::*field, float value)
{
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_FLOAT;
    // Negative levels become 0 instead of failing, unlike setPitch, which refuses them.
    return WriteField(group, field, std::max(value, 0.0f));
}
} // namespace

// DSP

FMOD_RESULT DSP::release()
{
    UnitImpl* self = Unit(this);
    // Taken out first, as the unit is deleted while the guard still holds the system's lock.
    SystemImpl* system = self->system;
    Locked guard(system->lock);
    // Internal units and the reverb belong to the system or to a channel or group, which would be
    // left with a pointer to a deleted unit.
    if (self->internal() || self->kind == UnitKind::Reverb)
        return FMOD_ERR_INVALID_PARAM;
    system->ReleaseCustomUnit(self);
    return FMOD_OK;
}

FMOD_RESULT DSP::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Unit(this)->system;
    return FMOD_OK;
}

FMOD_RESULT DSP::addInput(DSP* target, DSPConnection** connection)
{
    UnitImpl* self = Unit(this);
    UnitImpl* input = Unit(target);
    if (target == nullptr || input->system != self->system)
        return FMOD_ERR_INVALID_PARAM;
    Locked guard(self->system->lock);
    // A unit played by a channel or feeding its own input would make a loop.
    if (input->playedBy >= 0 || self->system->Reaches(input, self))
        return FMOD_ERR_DSP_CONNECTION;
    // Two units are linked at most once through this call. Asking again returns the link already
    // there, with its mix unchanged.
    for (ConnectionImpl* existing : self->inputs)
        if (existing->input == input)
        {
            if (connection != nullptr)
                *connection = existing;
            return FMOD_OK;
        }
    ConnectionImpl* made = self->system->Connect(self, input);
    if (made == nullptr)
        return FMOD_ERR_MEMORY;
    if (connection != nullptr)
        *connection = made;
    return FMOD_OK;
}

FMOD_RESULT DSP::disconnectFrom(DSP* target)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    // Looks both ways, inputs first, and cuts the first link found. Returning at once matters,
    // because Disconnect changes the list being walked.
    for (ConnectionImpl* connection : self->inputs)
        if (connection->input == Unit(target))
        {
            self->system->Disconnect(connection);
            return FMOD_OK;
        }
    for (ConnectionImpl* connection : self->outputs)
        if (connection->output == Unit(target))
        {
            self->system->Disconnect(connection);
            return FMOD_OK;
        }
    return FMOD_ERR_DSP_NOTFOUND;
}

FMOD_RESULT DSP::disconnectAll(bool inputs, bool outputs)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    if (self->internal())
        return FMOD_ERR_INVALID_PARAM;
    self->system->DisconnectAll(self, inputs, outputs);
    return FMOD_OK;
}

FMOD_RESULT DSP::remove()
{
    UnitImpl* self = Unit(this);
    SystemImpl* system = self->system;
    Locked guard(system->lock);
    if (self->internal())
        return FMOD_ERR_INVALID_PARAM;
    // Whatever fed the unit now feeds what it fed, at the levels it fed it with.
    KitVector<std::pair<UnitImpl*, float>> inputs;
    for (ConnectionImpl* connection : self->inputs)
        inputs.emplace_back(connection->input, connection->mix);
    KitVector<UnitImpl*> outputs;
    for (ConnectionImpl* connection : self->outputs)
        outputs.push_back(connection->output);
    // The lists above were copied because this deletes the connections they came from. Each input
    // is then linked to each output: two inputs at 0.5 and 1 with one output make two links into
    // that output, at 0.5 and 1.
    system->DisconnectAll(self, true, true);
    for (UnitImpl* output : outputs)
        for (const auto& input : inputs)
            system->Connect(output, input.first)->mix = input.second;
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumInputs(int* numinputs)
{
    if (numinputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    *numinputs = int(self->inputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getNumOutputs(int* numoutputs)
{
    if (numoutputs == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    *numoutputs = int(self->outputs.size());
    return FMOD_OK;
}

FMOD_RESULT DSP::getInput(int index, DSP** input, DSPConnection** inputconnection)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    if (index < 0 || size_t(index) >= self->inputs.size())
        return FMOD_ERR_INVALID_PARAM;
    if (input != nullptr)
        *input = self->inputs[size_t(index)]->input;
    if (inputconnection != nullptr)
        *inputconnection = self->inputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::getOutput(int index, DSP** output, DSPConnection** outputconnection)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    if (index < 0 || size_t(index) >= self->outputs.size())
        return FMOD_ERR_INVALID_PARAM;
    if (output != nullptr)
        *output = self->outputs[size_t(index)]->output;
    if (outputconnection != nullptr)
        *outputconnection = self->outputs[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT DSP::setActive(bool active)
{
    return WriteField(Unit(this), &UnitImpl::active, active);
}

FMOD_RESULT DSP::getActive(bool* active)
{
    return ReadField(Unit(this), active, &UnitImpl::active);
}

FMOD_RESULT DSP::setBypass(bool bypass)
{
    return WriteField(Unit(this), &UnitImpl::bypass, bypass);
}

FMOD_RESULT DSP::getBypass(bool* bypass)
{
    return ReadField(Unit(this), bypass, &UnitImpl::bypass);
}

FMOD_RESULT DSP::setParameter(int index, float value)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    const DSP_DESCRIPTION& description = self->description;
    if (index < 0 || index >= description.numparameters || description.paramdesc == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    // Checked before the clamp, since comparisons with a NaN are false and would not bring it into
    // range.
    if (!std::isfinite(value))
        return FMOD_ERR_INVALID_FLOAT;
    if (description.setparameter == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    const DSP_PARAMETERDESC& parameter = description.paramdesc[index];
    // A value out of range is brought to the nearest end rather than refused: with a range of 0 to
    // 1, the callback gets 1 for 1.5.
    value = std::min(std::max(value, parameter.min), parameter.max);
    return description.setparameter(&self->state, index, value);
}

FMOD_RESULT DSP::getParameter(int index, float* value, char* valuestr, int valuestrlen)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    const DSP_DESCRIPTION& description = self->description;
    if (index < 0 || index >= description.numparameters)
        return FMOD_ERR_INVALID_PARAM;
    if (description.getparameter == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    float read = 0.0f;
    // The callback writes into this buffer of 32 bytes and not into the caller's, whose length it
    // is not told. The last byte is then forced to zero, and CopyText cuts the text to the
    // caller's length.
    char text[32] = "";
    const FMOD_RESULT result = description.getparameter(&self->state, index, &read, text);
    text[sizeof(text) - 1] = 0;
    if (value != nullptr)
        *value = read;
    CopyText(valuestr, valuestrlen, text);
    return result;
}

FMOD_RESULT DSP::getNumParameters(int* numparams)
{
    if (numparams == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *numparams = Unit(this)->description.numparameters;
    return FMOD_OK;
}

FMOD_RESULT DSP::getParameterInfo(int index, char* name, char* label, char* description, int descriptionlen,
                                  float* min, float* max)
{
    UnitImpl* self = Unit(this);
    const DSP_DESCRIPTION& made = self->description;
    if (index < 0 || index >= made.numparameters || made.paramdesc == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    const DSP_PARAMETERDESC& parameter = made.paramdesc[index];
    // The 16-byte fields need not end in themselves: the caller's 16 bytes take 15 and the end.
    char shortName[16] = {};
    std::memcpy(shortName, parameter.name, 15);
    char shortLabel[16] = {};
    std::memcpy(shortLabel, parameter.label, 15);
    CopyText(name, 16, shortName);
    CopyText(label, 16, shortLabel);
    CopyText(description, descriptionlen, parameter.description != nullptr ? parameter.description : "");
    if (min != nullptr)
        *min = parameter.min;
    if (max != nullptr)
        *max = parameter.max;
    return FMOD_OK;
}

FMOD_RESULT DSP::reset()
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    if (self->description.reset != nullptr)
        return self->description.reset(&self->state);
    return FMOD_OK;
}

FMOD_RESULT DSP::getInfo(char* name, unsigned int* version, int* channels, int* configwidth, int* configheight)
{
    UnitImpl* self = Unit(this);
    Locked guard(self->system->lock);
    if (name != nullptr)
    {
        // The whole field is copied, so the caller's buffer must be at least as large as
        // description.name, however short the name is.
        std::memcpy(name, self->description.name, sizeof(self->description.name));
        name[sizeof(self->description.name) - 1] = 0;
    }
    if (version != nullptr)
        *version = self->description.version;
    if (channels != nullptr)
        *channels = self->description.channels;
    if (configwidth != nullptr)
        *configwidth = self->description.configwidth;
    if (configheight != nullptr)
        *configheight = self->description.configheight;
    return FMOD_OK;
}

FMOD_RESULT DSP::getType(int* type)
{
    return ReadField(Unit(this), type, &UnitImpl::type);
}

FMOD_RESULT DSP::setUserData(void* userdata)
{
    return WriteField(Unit(this), &UnitImpl::userData, userdata);
}

FMOD_RESULT DSP::getUserData(void** userdata)
{
    return ReadField(Unit(this), userdata, &UnitImpl::userData);
}

// DSPConnection

FMOD_RESULT DSPConnection::getInput(DSP** input)
{
    if (input == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *input = Link(this)->input;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getOutput(DSP** output)
{
    if (output == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *output = Link(this)->output;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::setMix(float volume)
{
    // Keeps infinities and NaN out of the mix, where they would spread into every sample summed
    // above this link.
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    ConnectionImpl* self = Link(this);
    Locked guard(self->output->system->lock);
    self->mix = volume;
    return FMOD_OK;
}

FMOD_RESULT DSPConnection::getMix(float* volume)
{
    if (volume == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    ConnectionImpl* self = Link(this);
    Locked guard(self->output->system->lock);
    *volume = self->mix;
    return FMOD_OK;
}

// ChannelGroup

FMOD_RESULT ChannelGroup::release()
{
    GroupImpl* self = Group(this);
    SystemImpl* system = self->system;
    Locked guard(system->lock);
    // The master is the default parent for new and orphaned groups, so it goes only when the
    // network closes.
    if (self->master)
        return FMOD_ERR_INVALID_PARAM;
    // What was below goes to the master group (or nowhere after close).
    while (!self->children.empty())
        system->SetParent(self->children.back(), system->masterGroup);
    // Voices leave before the group is deleted, as each holds a pointer to it. Only voices
    // directly in this group move; those in its child groups stay with them.
    for (size_t slot = 0; slot < system->voices.size(); ++slot)
        if (system->voices[slot].used && system->voices[slot].group == self)
            system->HandleOf(int(slot))->setChannelGroup(system->masterGroup);
    system->FreeGroup(self);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *system = Group(this)->system;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setVolume(float volume)
{
    return WriteLevel(Group(this), &GroupImpl::volume, volume);
}

FMOD_RESULT ChannelGroup::getVolume(float* volume)
{
    return ReadField(Group(this), volume, &GroupImpl::volume);
}

FMOD_RESULT ChannelGroup::setPitch(float pitch)
{
    if (!std::isfinite(pitch))
        return FMOD_ERR_INVALID_FLOAT;
    if (pitch < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    return WriteField(Group(this), &GroupImpl::pitch, pitch);
}

FMOD_RESULT ChannelGroup::getPitch(float* pitch)
{
    return ReadField(Group(this), pitch, &GroupImpl::pitch);
}

FMOD_RESULT ChannelGroup::setMute(bool mute)
{
    return WriteField(Group(this), &GroupImpl::mute, mute);
}

FMOD_RESULT ChannelGroup::getMute(bool* mute)
{
    return ReadField(Group(this), mute, &GroupImpl::mute);
}

FMOD_RESULT ChannelGroup::setPaused(bool paused)
{
    return WriteField(Group(this), &GroupImpl::paused, paused);
}

FMOD_RESULT ChannelGroup::getPaused(bool* paused)
{
    return ReadField(Group(this), paused, &GroupImpl::paused);
}

FMOD_RESULT ChannelGroup::setAudibilityFactor(float factor)
{
    return WriteLevel(Group(this), &GroupImpl::audibilityFactor, factor);
}

FMOD_RESULT ChannelGroup::getAudibilityFactor(float* factor)
{
    return ReadField(Group(this), factor, &GroupImpl::audibilityFactor);
}

FMOD_RESULT ChannelGroup::addGroup(ChannelGroup* group)
{
    GroupImpl* self = Group(this);
    GroupImpl* child = Group(group);
    if (group == nullptr || child->system != self->system || child->master)
        return FMOD_ERR_INVALID_PARAM;
    Locked guard(self->system->lock);
    // Climbs from this group to the top. Finding the child there, or the child being this group
    // itself, would close the tree into a ring, and the walks over `parent` would not end.
    for (const GroupImpl* above = self; above != nullptr; above = above->parent)
        if (above == child)
            return FMOD_ERR_INVALID_PARAM;
    // Adding a child that is already here succeeds and changes nothing, so its place in the list
    // and its link are kept.
    if (child->parent != self)
        self->system->SetParent(child, self);
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumGroups(int* numgroups)
{
    if (numgroups == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupImpl* self = Group(this);
    Locked guard(self->system->lock);
    *numgroups = int(self->children.size());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getGroup(int index, ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupImpl* self = Group(this);
    Locked guard(self->system->lock);
    if (index < 0 || size_t(index) >= self->children.size())
        return FMOD_ERR_INVALID_PARAM;
    *group = self->children[size_t(index)];
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getParentGroup(ChannelGroup** group)
{
    if (group == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupImpl* parent = nullptr;
    // Read into a local of the field's exact type, since ReadField cannot fill a ChannelGroup
    // pointer from a GroupImpl one.
    ReadField(Group(this), &parent, &GroupImpl::parent);
    *group = parent;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = Group(this)->head;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::addDSP(DSP* dsp, DSPConnection** connection)
{
    GroupImpl* self = Group(this);
    UnitImpl* unit = Unit(dsp);
    if (dsp == nullptr || unit->system != self->system || unit->internal() || unit->kind == UnitKind::Reverb)
        return FMOD_ERR_INVALID_PARAM;
    Locked guard(self->system->lock);
    // A unit that a channel is playing serves as that channel's sound, so it cannot stand in a
    // group's chain as well.
    if (unit->playedBy >= 0)
        return FMOD_ERR_DSP_CONNECTION;
    // A unit already in a chain leaves it first.
    if (!unit->inputs.empty() || !unit->outputs.empty())
        dsp->remove();
    ConnectionImpl* made = self->system->InsertBelow(self->head, unit);
    if (connection != nullptr)
        *connection = made;
    return made != nullptr ? FMOD_OK : FMOD_ERR_MEMORY;
}

FMOD_RESULT ChannelGroup::getName(char* name, int namelen)
{
    GroupImpl* self = Group(this);
    Locked guard(self->system->lock);
    CopyText(name, namelen, self->name.c_str());
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getNumChannels(int* numchannels)
{
    if (numchannels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupImpl* self = Group(this);
    Locked guard(self->system->lock);
    int count = 0;
    // Counts voices directly in this group that have not ended; those of child groups are left
    // out. getChannel uses the same test, so indices from 0 to this count - 1 are valid as long as
    // no voice starts, ends or moves between the calls.
    for (const detail::Voice& voice : self->system->voices)
        count += voice.used && !voice.ended && voice.group == self ? 1 : 0;
    *numchannels = count;
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::getChannel(int index, Channel** channel)
{
    if (channel == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    GroupImpl* self = Group(this);
    Locked guard(self->system->lock);
    int seen = 0;
    for (size_t slot = 0; slot < self->system->voices.size(); ++slot)
    {
        const detail::Voice& voice = self->system->voices[slot];
        if (!voice.used || voice.ended || voice.group != self)
            continue;
        // The index counts matching voices, not slots: with matches in slots 2 and 5, index 1
        // gives slot 5. A negative index matches nothing and ends in the error below.
        if (seen++ == index)
        {
            *channel = self->system->HandleOf(int(slot));
            return FMOD_OK;
        }
    }
    return FMOD_ERR_INVALID_PARAM;
}

FMOD_RESULT ChannelGroup::stop()
{
    GroupImpl* self = Group(this);
    SystemImpl* system = self->system;
    Locked guard(system->lock);
    for (size_t slot = 0; slot < system->voices.size(); ++slot)
    {
        const detail::Voice& voice = system->voices[slot];
        if (!voice.used)
            continue;
        // Climbs from the voice's group towards the top, so voices in groups at any depth below
        // this one are stopped too.
        for (const GroupImpl* group = voice.group; group != nullptr; group = group->parent)
            if (group == self)
            {
                system->StopVoice(int(slot), true);
                break;
            }
    }
    return FMOD_OK;
}

FMOD_RESULT ChannelGroup::setUserData(void* userdata)
{
    return WriteField(Group(this), &GroupImpl::userData, userdata);
}

FMOD_RESULT ChannelGroup::getUserData(void** userdata)
{
    return ReadField(Group(this), userdata, &GroupImpl::userData);
}

// System: what makes units and groups.

FMOD_RESULT System::getMasterChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *channelgroup = self->masterGroup;
    return FMOD_OK;
}

FMOD_RESULT System::createChannelGroup(const char* name, ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channelgroup = nullptr;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    GroupImpl* group = self->NewGroup(name);
    if (group == nullptr)
        return FMOD_ERR_MEMORY;
    *channelgroup = group;
    return FMOD_OK;
}

FMOD_RESULT System::createDSP(DSP_DESCRIPTION* description, DSP** dsp)
{
    if (description == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    UnitImpl* unit = self->NewUnit(UnitKind::Custom, nullptr);
    if (unit == nullptr)
        return FMOD_ERR_MEMORY;
    // The description is copied, so the caller may drop its own, but what its pointers refer to,
    // such as paramdesc, is shared and must live as long as the unit.
    unit->description = *description;
    // The caller's name may fill its field without an end, so one is forced here.
    unit->description.name[sizeof(unit->description.name) - 1] = 0;
    unit->userData = description->userdata;
    if (unit->description.create != nullptr)
    {
        const FMOD_RESULT result = unit->description.create(&unit->state);
        if (result != FMOD_OK)
        {
            // After a failed create the unit is deleted without the release callback, so create
            // has to clean up after itself. The caller's pointer stays null.
            self->DeleteUnit(unit);
            return result;
        }
    }
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::createDSPByType(int type, DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    // A mixer needs no description or callbacks: Pull just passes on the sum of its inputs.
    if (type == FMOD_DSP_TYPE_MIXER)
    {
        UnitImpl* unit = self->NewUnit(UnitKind::Mixer, "Mixer");
        if (unit == nullptr)
            return FMOD_ERR_MEMORY;
        *dsp = unit;
        return FMOD_OK;
    }
    DSP_DESCRIPTION description;
    if (!detail::DescribeBuiltInUnit(type, description))
        return FMOD_ERR_UNSUPPORTED;
    UnitImpl* unit = self->NewUnit(UnitKind::Custom, nullptr);
    if (unit == nullptr)
        return FMOD_ERR_MEMORY;
    unit->description = description;
    // NewUnit marks custom units as of unknown type, so the built-in type has to be set here for
    // getType to report it.
    unit->type = type;
    // Called without a null test, unlike in createDSP, so a built-in description must always come
    // with a create callback.
    const FMOD_RESULT result = unit->description.create(&unit->state);
    if (result != FMOD_OK)
    {
        self->DeleteUnit(unit);
        return result;
    }
    *dsp = unit;
    return FMOD_OK;
}

FMOD_RESULT System::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    *dsp = self->outputUnit;
    return FMOD_OK;
}
} // namespace FMOD
