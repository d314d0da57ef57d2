// Channels: voice slots and their handles, real and virtual voices, a voice's source at the mix rate (its
// DSP-clock delays, its rate through libsamplerate) and its gains (volume, 2D pan, listener-relative 3D pan,
// spread, 3D pan level, distance).

#include "FMOD/FMODInternal.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace FMOD
{
namespace detail
{
namespace
{
constexpr float kPi = 3.14159265358979f;

// Packs a channel handle: slot in bits 4 to 15, generation in bits 16 to 35, system id from bit 36
// up, with the low four bits zero. System 1, generation 2, slot 3 gives 0x1000020030. VoiceOf and
// WithVoice take it apart with the same shifts and masks, so the three must change together. The
// 12 slot bits have room for 4096 slots.
uint64_t EncodeHandle(uint32_t systemId, uint32_t generation, int slot)
{
    return (uint64_t(systemId & 0xFFFFFFu) << 36) | (uint64_t(generation & 0xFFFFFu) << 16) |
           (uint64_t(uint32_t(slot) & 0xFFFu) << 4);
}

float Dot(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Gives a unit vector, or `fallback` when the vector has almost no length and thus no direction.
// The test is written as a negated "greater than" so that a NaN length also ends in the fallback.
FMOD_VECTOR Normalised(const FMOD_VECTOR& v, const FMOD_VECTOR& fallback)
{
    const float length = std::sqrt(Dot(v, v));
    if (!(length > 1e-12f))
        return fallback;
    return {v.x / length, v.y / length, v.z / length};
}

// Left-handed: x right, y up, z forward; right = up x forward.
FMOD_VECTOR Cross(const FMOD_VECTOR& a, const FMOD_VECTOR& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Translates the system's resampler setting into a libsamplerate converter type; a setting with no
// case of its own becomes linear. It is asked when a voice's converter is created, so a later
// change of the setting does not reach a converter that already exists.
int ConverterType(int resampler)
{
    switch (resampler)
    {
    case FMOD_DSP_RESAMPLER_NOINTERP:
        return SRC_ZERO_ORDER_HOLD;
    case FMOD_DSP_RESAMPLER_CUBIC:
        return SRC_SINC_FASTEST;
    case FMOD_DSP_RESAMPLER_SPLINE:
        return SRC_SINC_MEDIUM_QUALITY;
    default:
        return SRC_LINEAR;
    }
}

// Speaker azimuths in degrees (0 ahead, positive to the right) of the layouts with more than two speakers;
// the low-frequency channel has none.
bool SpeakerAzimuths(int channels, float* azimuths, bool* placed)
{
    // Entries follow the channel order of each layout. In the 6 and 8 channel tables the 0 at
    // index 3 merely fills the low-frequency channel's place: `placed` is false there, so it is
    // not mistaken for a second speaker straight ahead.
    static const float kQuad[] = {-45, 45, -135, 135};
    static const float kSurround[] = {-30, 30, 0, -110, 110};
    static const float kFivePointOne[] = {-30, 30, 0, 0, -110, 110};
    static const float kSevenPointOne[] = {-30, 30, 0, 0, -150, 150, -90, 90};
    const float* table = nullptr;
    int lfe = -1;
    switch (channels)
    {
    case 4:
        table = kQuad;
        break;
    case 5:
        table = kSurround;
        break;
    case 6:
        table = kFivePointOne;
        lfe = 3;
        break;
    case 8:
        table = kSevenPointOne;
        lfe = 3;
        break;
    default:
        // Both arrays stay unwritten here, so the caller must not read them after a false result;
        // SpeakerGains then falls back to its stereo formula.
        return false;
    }
    for (int i = 0; i < channels; ++i)
    {
        azimuths[i] = table[i];
        placed[i] = i != lfe;
    }
    return true;
}

// The pan is a balance: it lowers the far side and leaves the near side at full gain. Pan 0 gives
// 1 and 1, pan 0.5 gives left 0.5 and right 1. The result stays within 0 to 1 as long as pan is
// within -1 to 1.
float BalanceLeft(float pan)
{
    return pan <= 0.0f ? 1.0f : 1.0f - pan;
}
float BalanceRight(float pan)
{
    return pan >= 0.0f ? 1.0f : 1.0f + pan;
}

// Gains of one source direction over the speakers: `directivity` 1 points at the azimuth, 0 spreads evenly,
// -1 points the other way.
void SpeakerGains(float azimuth, float directivity, int channels, float* column)
{
    // Cleared first because the paths below write or add to just some of the entries; the
    // low-frequency channel and speakers away from the direction keep this zero or get the even
    // share alone.
    std::fill(column, column + channels, 0.0f);
    if (channels == 1)
    {
        column[0] = 1.0f;
        return;
    }
    float azimuths[kMaxChannelsPerUnit];
    bool placed[kMaxChannelsPerUnit];
    if (channels == 2 || !SpeakerAzimuths(channels, azimuths, placed))
    {
        // Two speakers, or a count without a table, use the sine of the azimuth as a balance on
        // the first two channels. A source at 90 degrees gives pan 1, so left 0 and right 1.
        // Directly ahead and directly behind both give pan 0, since two front speakers cannot tell
        // them apart.
        const float pan = std::sin(azimuth) * directivity;
        column[0] = BalanceLeft(pan);
        column[1] = BalanceRight(pan);
        return;
    }
    // A negative directivity is turned into the opposite azimuth with a positive weight, so the
    // code below deals with a weight from 0 to 1 alone.
    const float pointing = directivity < 0.0f ? azimuth + kPi : azimuth;
    const float weight = std::fabs(directivity);
    // Brings the angle into -180 to 180, the range of the speaker tables. fmod keeps the sign of
    // its input, so both corrections are needed: 270 becomes -90 and -270 becomes 90.
    float degrees = std::fmod(pointing * 180.0f / kPi, 360.0f);
    if (degrees > 180.0f)
        degrees -= 360.0f;
    if (degrees < -180.0f)
        degrees += 360.0f;
    // The pair of neighbouring speakers around the direction, going round the circle.
    int count = 0;
    for (int i = 0; i < channels; ++i)
        count += placed[i] ? 1 : 0;
    // `left` is the nearest speaker going anticlockwise from the direction and `right` the nearest
    // going clockwise. Gaps are wrapped to 0 to 360, so the starting 400 loses to the first placed
    // speaker. With four speakers and a direction of 180, the pair is 135 and -135 with gaps of 45
    // each, so the search also works across the back.
    int left = -1, right = -1;
    float leftGap = 400.0f, rightGap = 400.0f;
    for (int i = 0; i < channels; ++i)
    {
        if (!placed[i])
            continue;
        float gap = degrees - azimuths[i];
        if (gap < 0.0f)
            gap += 360.0f;
        if (gap < leftGap)
        {
            leftGap = gap;
            left = i;
        }
        float ahead = azimuths[i] - degrees;
        if (ahead < 0.0f)
            ahead += 360.0f;
        if (ahead < rightGap)
        {
            rightGap = ahead;
            right = i;
        }
    }
    // `t` tells how far the direction lies from the left speaker towards the right one, and cosine
    // and sine turn it into gains of constant power. Halfway, t is 0.5 and both get about 0.707. A
    // direction exactly on a speaker makes both gaps 0 and both indices equal; t is then 0 and
    // that speaker gets the full weight once.
    const float span = leftGap + rightGap;
    const float t = span > 0.0f ? leftGap / span : 0.0f;
    // The even part has a total power of 1 over the placed speakers: five of them get about 0.447
    // each. Directivity 0 leaves just this part, directivity 1 removes it.
    const float even = 1.0f / std::sqrt(float(count));
    for (int i = 0; i < channels; ++i)
        if (placed[i])
            column[i] = (1.0f - weight) * even;
    if (left >= 0)
        column[left] += weight * std::cos(t * kPi * 0.5f);
    if (right >= 0 && right != left)
        column[right] += weight * std::sin(t * kPi * 0.5f);
}

// libsamplerate calls this from src_callback_read whenever it needs more input. It delivers one
// block at the source's own rate, padded with silence by RunSource, so the converter is not told
// of an end of stream. The samples live in voice.chunk because libsamplerate goes on reading them
// after the return, until it asks for the next block.
long PullSourceChunk(void* data, float** samples)
{
    Voice* voice = static_cast<Voice*>(data);
    SystemImpl* system = voice->system;
    const int channels = system->UnitChannels(voice->played);
    voice->chunk.resize(size_t(system->bufferLength) * size_t(channels));
    system->RunSource(voice->played, *voice, system->bufferLength, voice->chunk.data());
    *samples = voice->chunk.data();
    return long(system->bufferLength);
}
} // namespace

// The result is a number dressed as a pointer, with no Channel object behind it. It must not be
// dereferenced; the Channel methods use `this` just as a value to decode.
Channel* SystemImpl::HandleOf(int slot) const
{
    return reinterpret_cast<Channel*>(uintptr_t(EncodeHandle(id, voices[size_t(slot)].generation, slot)));
}

// Turns a handle back into its voice, or null if the handle belongs to another system, names a
// slot out of range, or is stale. `slot` is written on success only. Call it with the system's
// lock held and do not keep the pointer beyond the lock, since the slot can be reused.
Voice* SystemImpl::VoiceOf(const Channel* channel, int* slot)
{
    const uint64_t value = uint64_t(reinterpret_cast<uintptr_t>(channel));
    const int index = int((value >> 4) & 0xFFFu);
    if (uint32_t(value >> 36) != (id & 0xFFFFFFu) || size_t(index) >= voices.size())
        return nullptr;
    Voice& voice = voices[size_t(index)];
    // The generation is compared in the 20 bits a handle can carry, so the stored counter is
    // masked as well. Without the mask, a slot reused more than 1,048,575 times would refuse its
    // own valid handle.
    if (!voice.used || (voice.generation & 0xFFFFFu) != uint32_t((value >> 16) & 0xFFFFFu))
        return nullptr;
    if (slot != nullptr)
        *slot = index;
    return &voice;
}

// Ends a voice and returns its slot to the free state. A slot that is free or already being
// stopped is left alone, so calling it for an unused slot does nothing.
void SystemImpl::StopVoice(int slot, bool callbackToo)
{
    Voice& voice = voices[size_t(slot)];
    if (!voice.used || voice.stopping)
        return;
    // Set before the callback runs, so that a callback which stops the same channel again returns
    // at once and does not tear the voice down twice.
    voice.stopping = true;
    // The callback comes before any teardown: the slot is still in use with its old generation, so
    // the handle passed here still resolves inside the callback.
    if (callbackToo && voice.callback != nullptr)
        voice.callback(HandleOf(slot), FMOD_CHANNEL_CALLBACKTYPE_END, nullptr, nullptr);
    // The played unit belongs to the caller or to a sound and outlives the voice. Clearing
    // `playedBy` lets playDSP accept it again.
    if (voice.played != nullptr)
        voice.played->playedBy = -1;
    if (voice.played != nullptr && voice.played->kind == UnitKind::SoundSource)
        EndSoundPlay(voice.played);
    // Head and source were made by playDSP for this voice alone, so they go with it. The converter
    // must go before the voice is reset below, because the reset would lose its pointer and the
    // converter holds this voice's address.
    DeleteUnit(voice.head);
    DeleteUnit(voice.source);
    if (voice.converter != nullptr)
        src_delete(voice.converter);
    // The reset wipes every field, so the generation is carried over and raised by one. Handles
    // made with generation 4 no longer match once the slot holds 5, even after a new voice has
    // moved in.
    const uint32_t generation = voice.generation + 1;
    voice = Voice();
    voice.system = this;
    voice.generation = generation;
}

// Works out distance gain, Doppler factor, direction and audibility of each live voice, then ranks
// the voices and marks those beyond softwareChannels as virtual. Gains and rates used while mixing
// come from the latest call, so changes to positions or priorities take effect with the next one.
void SystemImpl::AssignVoices()
{
    voiceOrder.clear();
    const FMOD_VECTOR forward = Normalised(listenerForward, {0, 0, 1});
    const FMOD_VECTOR up = Normalised(listenerUp, {0, 1, 0});
    // Builds the listener's right axis from up and forward. When the two are parallel the cross
    // product vanishes, and the fallback keeps a usable axis pointing along +x.
    const FMOD_VECTOR right = Normalised(Cross(up, forward), {1, 0, 0});
    for (size_t slot = 0; slot < voices.size(); ++slot)
    {
        Voice& voice = voices[slot];
        // An ended voice still occupies its slot but is left out of the ranking, so it takes no
        // real voice from others. Paused voices are ranked as usual.
        if (!voice.used || voice.ended)
            continue;
        // Neutral values for 2D voices, also needed to drop old 3D results when setMode has turned
        // a voice from 3D to 2D.
        voice.distanceGain = 1.0f;
        voice.rateFactor = 1.0f;
        voice.direction = {0, 0, 1};
        if ((voice.mode & FMOD_3D) != 0)
        {
            // A head-relative position is already given in the listener's axes. It is therefore
            // neither shifted by the listener's position nor projected on the listener's axes
            // below.
            const bool headRelative = (voice.mode & FMOD_3D_HEADRELATIVE) != 0;
            const FMOD_VECTOR relative =
                headRelative ? voice.position
                             : FMOD_VECTOR{voice.position.x - listenerPosition.x, voice.position.y - listenerPosition.y,
                                           voice.position.z - listenerPosition.z};
            const float distance = std::sqrt(Dot(relative, relative));
            const FMOD_VECTOR local = headRelative ? relative
                                                   : FMOD_VECTOR{Dot(relative, right), Dot(relative, up),
                                                                 Dot(relative, forward)};
            // A source exactly at the listener has no direction and is treated as straight ahead.
            voice.direction = Normalised(local, {0, 0, 1});
            if (rolloffCallback != nullptr)
                voice.distanceGain = rolloffCallback(HandleOf(int(slot)), distance);
            else
            {
                // The small floor keeps the inverse rolloff from dividing zero by zero when the
                // minimum distance is 0. The maximum is raised to the minimum if needed, so the
                // clamp below has a valid range; past the maximum the gain stops falling.
                const float minimum = std::max(voice.minDistance, 1e-6f);
                const float maximum = std::max(voice.maxDistance, minimum);
                const float d = std::min(std::max(distance, minimum), maximum);
                // Linear rolloff runs from 1 at the minimum to 0 at the maximum: with 1 and 5,
                // distance 2 gives 0.75. The default is inverse: with minimum 1 and scale 1,
                // distance 4 gives 1 / (1 + 3) = 0.25. Custom rolloff without a callback stays at
                // full gain. Linear is tested first, so it wins if both bits are set.
                if ((voice.mode & FMOD_3D_LINEARROLLOFF) != 0)
                    voice.distanceGain = maximum > minimum ? 1.0f - (d - minimum) / (maximum - minimum) : 1.0f;
                else if ((voice.mode & FMOD_3D_CUSTOMROLLOFF) != 0)
                    voice.distanceGain = 1.0f;
                else
                    voice.distanceGain = minimum / (minimum + rolloffScale * (d - minimum));
            }
            // Doppler along the line between listener and source.
            if (dopplerScale > 0.0f && distance > 1e-6f)
            {
                // `along` points from the listener to the source. A positive source speed means
                // moving away and lowers the pitch; a positive listener speed means moving closer
                // and raises it. With both scales at 1, a source coming closer at 34 gives 340 /
                // 306, about 1.11.
                const FMOD_VECTOR along = {relative.x / distance, relative.y / distance, relative.z / distance};
                const float sound = 340.0f * distanceFactor;
                const float listener = headRelative ? 0.0f : Dot(listenerVelocity, along);
                const float source = Dot(voice.velocity, along);
                // A source approaching at the speed of sound or faster makes this zero or
                // negative, where the formula has no useful meaning; the factor then takes its
                // upper limit of 100.
                const float below = sound + dopplerScale * source;
                voice.rateFactor =
                    below > 0.0f ? std::min(std::max((sound + dopplerScale * listener) / below, 0.01f), 100.0f)
                                 : 100.0f;
            }
        }
        // Used for ranking and for getAudibility, not as a mixing gain. The group's share is
        // included here, whereas ComputeGains leaves it out. A muted voice counts as 0 and thus
        // ranks last within its priority.
        voice.audibility = (voice.mute ? 0.0f : voice.volume) * voice.distanceGain * GroupAudibility(voice.group);
        voiceOrder.push_back(int(slot));
    }
    // Lower priority numbers come first, then louder voices, then lower slots. The slot comparison
    // settles ties, so equal voices do not swap between real and virtual from one call to the
    // next.
    std::sort(voiceOrder.begin(), voiceOrder.end(),
              [&](int a, int b)
              {
                  const Voice& first = voices[size_t(a)];
                  const Voice& second = voices[size_t(b)];
                  if (first.priority != second.priority)
                      return first.priority < second.priority;
                  if (first.audibility != second.audibility)
                      return first.audibility > second.audibility;
                  return a < b;
              });
    for (size_t i = 0; i < voiceOrder.size(); ++i)
        voices[size_t(voiceOrder[i])].isVirtual = int(i) >= softwareChannels;
}

// Tells whether the voice contributes to the current block. A start delay counts as reached when
// it falls anywhere inside the block: at clock 1000 with 512 frames, a start of 1511 sounds now
// and 1512 waits for the next block. ProcessChannelSource then places the start on the exact
// frame.
bool SystemImpl::VoiceSounds(const Voice& voice) const
{
    if (!voice.used || voice.ended || voice.isVirtual || voice.paused || GroupPaused(voice.group))
        return false;
    return !voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_START] ||
           voice.delay[FMOD_DELAYTYPE_DSPCLOCK_START] < dspClock + bufferLength;
}

// Fills `out` with `frames` interleaved frames from the played unit at the unit's own rate. The
// buffer is cleared first, so the early returns for an inactive, bypassed or read-less unit leave
// silence. Both the direct path and the converter's callback come through here.
void SystemImpl::RunSource(UnitImpl* dsp, Voice& voice, unsigned int frames, float* out)
{
    const int channels = UnitChannels(dsp);
    const size_t count = size_t(frames) * size_t(channels);
    std::memset(out, 0, count * sizeof(float));
    if (dsp->kind == UnitKind::SoundSource)
    {
        ReadSound(dsp, voice, frames, out);
        return;
    }
    if (!dsp->active || dsp->bypass || dsp->description.read == nullptr)
        return;
    // A played unit is a generator: what it reads is silence.
    dsp->in.assign(count, 0.0f);
    dsp->description.read(&dsp->state, dsp->in.data(), out, frames, channels, channels);
}

// Produces one block of the played unit at the mix rate, placing its start, end and pause on exact
// frames. Frames outside the active part stay at the zeros written at the start.
void SystemImpl::ProcessChannelSource(UnitImpl* unit)
{
    const unsigned int frames = bufferLength;
    Voice& voice = voices[size_t(unit->voice)];
    UnitImpl* played = voice.played;
    // With nothing played the unit still reports one channel of silence, so a reader gets a buffer
    // that fits its channel count.
    const int channels = played != nullptr ? UnitChannels(played) : 1;
    unit->outChannels = channels;
    unit->out.assign(size_t(frames) * size_t(channels), 0.0f);
    if (played == nullptr)
        return;
    // The block's part between the start delay and an end or pause delay.
    const uint64_t first = dspClock;
    const uint64_t last = dspClock + frames;
    // `begin` and `end` bound the frames to be produced. At clock 1000 with 512 frames, a start of
    // 1100 and an end of 1300 give 100 and 300, so 200 frames are written from frame 100 on. A
    // delay at exactly 1512 belongs to the next block, which then produces nothing for it.
    unsigned int begin = 0;
    unsigned int end = frames;
    bool ends = false;
    bool pauses = false;
    if (voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_START] && voice.delay[FMOD_DELAYTYPE_DSPCLOCK_START] > first)
        begin = unsigned(std::min<uint64_t>(frames, voice.delay[FMOD_DELAYTYPE_DSPCLOCK_START] - first));
    if (voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_END] && voice.delay[FMOD_DELAYTYPE_DSPCLOCK_END] < last)
    {
        const uint64_t at = voice.delay[FMOD_DELAYTYPE_DSPCLOCK_END];
        end = at > first ? unsigned(at - first) : 0;
        ends = true;
    }
    if (voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] && voice.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] < last)
    {
        const uint64_t at = voice.delay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE];
        // The earlier of end and pause limits the block, and a clock already in the past gives 0.
        end = std::min(end, at > first ? unsigned(at - first) : 0u);
        pauses = true;
    }
    // Also guards the unsigned subtraction below, which would wrap if the end lay before the
    // start.
    if (end > begin)
    {
        float* target = unit->out.data() + size_t(begin) * size_t(channels);
        const unsigned int wanted = end - begin;
        // The source's rate in Hz after group pitch and Doppler. libsamplerate wants output rate
        // over input rate: a 24000 Hz source in a 48000 Hz mix gives 2. A rate of 0 leaves the
        // block silent and the source where it is.
        const double rate = double(voice.frequency) * double(GroupPitch(voice.group)) * double(voice.rateFactor);
        const double ratio = rate > 0.0 ? double(sampleRate) / rate : 0.0;
        if (ratio <= 0.0)
        {
            // No rate: nothing moves.
        }
        else if (voice.converter == nullptr && std::fabs(ratio - 1.0) < 1e-12)
            RunSource(played, voice, wanted, target);
        else
        {
            // Once made, a converter stays in use even when the ratio returns to 1. It holds
            // source frames pulled ahead of the output, and reading the source directly would skip
            // them. A changed channel count forces a new one, since libsamplerate fixes the count
            // at creation. It is given the voice's address, so the voice array must not move while
            // converters exist.
            if (voice.converter == nullptr || voice.converterChannels != channels)
            {
                if (voice.converter != nullptr)
                    src_delete(voice.converter);
                int error = 0;
                voice.converter = src_callback_new(&PullSourceChunk, ConverterType(resampler), channels, &error, &voice);
                voice.converterChannels = channels;
            }
            // The ratio is kept within 1/256 to 256, the range libsamplerate accepts. Frames it
            // does not deliver stay silent, because the output was cleared above.
            if (voice.converter != nullptr)
                src_callback_read(voice.converter, std::min(std::max(ratio, 1.0 / 256.0), 256.0), long(wanted), target);
        }
    }
    // Set after the samples are made, so the part of the block before the end is still heard. The
    // slot is not released here; that takes StopVoice.
    if (ends)
        voice.ended = true;
    if (pauses)
    {
        voice.paused = true;
        // The pause delay fires once. If it stayed set, its clock would lie in the past and the
        // channel would pause again as soon as it was resumed.
        voice.hasDelay[FMOD_DELAYTYPE_DSPCLOCK_PAUSE] = false;
    }
}

// Fills voice.gains with the target gain from each source channel to each output, blending a 2D
// and a 3D matrix by the 3D pan level. Entry [o * stride + k] is output o from source k; the
// stride is fixed, so an entry keeps its place when channel counts change. Smoothing towards these
// targets is left to ProcessChannelHead.
void SystemImpl::ComputeGains(Voice& voice, int sourceChannels)
{
    const int outputs = m_MixChannels;
    const int stride = kMaxChannelsPerUnit;
    float flat[kMaxChannelsPerUnit * kMaxChannelsPerUnit] = {};
    // 2D: the pan balances the front pair; other channels keep their places.
    if (outputs == 1)
        for (int k = 0; k < sourceChannels; ++k)
            flat[k] = 1.0f / float(sourceChannels);
    else if (sourceChannels == 1)
    {
        flat[0] = BalanceLeft(voice.pan);
        flat[stride] = BalanceRight(voice.pan);
    }
    else
    {
        // Source channels map to the output of the same number and wrap round when there are more
        // of them. Six channels into two outputs put 0, 2 and 4 on the left and 1, 3 and 5 on the
        // right, hence the addition instead of an assignment.
        for (int k = 0; k < sourceChannels; ++k)
            flat[(k % outputs) * stride + k] += 1.0f;
        for (int k = 0; k < sourceChannels; ++k)
        {
            flat[k] *= BalanceLeft(voice.pan);
            flat[stride + k] *= BalanceRight(voice.pan);
        }
    }
    const bool threeD = (voice.mode & FMOD_3D) != 0;
    const float level = threeD ? std::min(std::max(voice.panLevel3D, 0.0f), 1.0f) : 0.0f;
    // Mute, volume and distance are common to the 2D and the 3D part. A 3D voice with pan level 0
    // is therefore panned like a 2D one but still fades with distance.
    float gain = voice.mute ? 0.0f : voice.volume;
    if (threeD)
        gain *= voice.distanceGain;
    std::fill(voice.gains, voice.gains + stride * stride, 0.0f);
    for (int o = 0; o < outputs; ++o)
        for (int k = 0; k < sourceChannels; ++k)
            voice.gains[o * stride + k] = gain * (1.0f - level) * flat[o * stride + k];
    if (level <= 0.0f)
        return;
    // 3D: each source channel from its direction, a mono one widened by the spread.
    const float azimuth = std::atan2(voice.direction.x, voice.direction.z);
    const float spread = voice.spread * kPi / 180.0f;
    float column[kMaxChannelsPerUnit];
    for (int k = 0; k < sourceChannels; ++k)
    {
        float direction = azimuth;
        float directivity = 1.0f;
        // A mono source widens through its directivity: spread 0 gives 1, a point; 180 gives 0,
        // all speakers evenly; 360 gives -1, the opposite side. Several channels are fanned out
        // round the azimuth instead: stereo with spread 60 sits at -30 and +30 degrees. The
        // division by the count minus one is reached with two or more channels.
        if (sourceChannels == 1)
            directivity = std::cos(spread * 0.5f);
        else
            direction += spread * (float(k) / float(sourceChannels - 1) - 0.5f);
        SpeakerGains(direction, directivity, outputs, column);
        // Divides the level among the source channels, so that a file with more channels does not
        // get louder when they land on the same speakers.
        const float share = sourceChannels > 1 ? 1.0f / float(sourceChannels) : 1.0f;
        for (int o = 0; o < outputs; ++o)
            voice.gains[o * stride + k] += gain * level * share * column[o];
    }
}

// Mixes the voice's signal into the output layout with the gains of ComputeGains. A voice that
// does not sound returns silence without pulling its input, so its source does not advance from
// here, and lastGains keeps the values of its last sounding block.
void SystemImpl::ProcessChannelHead(UnitImpl* unit)
{
    const unsigned int frames = bufferLength;
    Voice& voice = voices[size_t(unit->voice)];
    const int outputs = m_MixChannels;
    unit->outChannels = outputs;
    unit->out.assign(size_t(frames) * size_t(outputs), 0.0f);
    if (!VoiceSounds(voice) || unit->inputs.empty())
        return;
    ConnectionImpl* connection = unit->inputs.front();
    // The pull must come before `outChannels` is read, because a unit sets its channel count while
    // it runs. The input is the channel source or a unit that addDSP has put in between.
    const float* source = Pull(connection->input);
    const int channels = connection->input->outChannels;
    ComputeGains(voice, channels);
    const int stride = kMaxChannelsPerUnit;
    const float mix = connection->mix;
    // A ramp is needed when any gain differs from the previous block's. On a voice's first block
    // there is nothing to ramp from, so it starts at its full gain without a fade in.
    bool ramp = false;
    for (int o = 0; o < outputs && voice.hasLastGains; ++o)
        for (int k = 0; k < channels; ++k)
            ramp = ramp || voice.gains[o * stride + k] != voice.lastGains[o * stride + k];
    float* target = unit->out.data();
    if (!ramp)
    {
        // Steady gains: one pass per source and output channel.
        for (int o = 0; o < outputs; ++o)
            for (int k = 0; k < channels; ++k)
            {
                const float g = voice.gains[o * stride + k] * mix;
                if (g == 0.0f)
                    continue;
                for (unsigned int f = 0; f < frames; ++f)
                    target[size_t(f) * size_t(outputs) + size_t(o)] += source[size_t(f) * size_t(channels) + size_t(k)] * g;
            }
        std::memcpy(voice.lastGains, voice.gains, sizeof(voice.gains));
        voice.hasLastGains = true;
        return;
    }
    for (unsigned int f = 0; f < frames; ++f)
    {
        // Moves each gain linearly over the block to avoid clicks. `t` ends at exactly 1, so the
        // last frame has the new gain and the next block carries on without a step: over 4 frames,
        // 0 to 1 runs 0.25, 0.5, 0.75, 1.
        const float t = float(f + 1) / float(frames);
        const float* in = source + size_t(f) * size_t(channels);
        float* out = target + size_t(f) * size_t(outputs);
        for (int o = 0; o < outputs; ++o)
        {
            float sum = 0.0f;
            for (int k = 0; k < channels; ++k)
            {
                const float last = voice.lastGains[o * stride + k];
                sum += in[k] * (last + (voice.gains[o * stride + k] - last) * t);
            }
            out[o] = sum * mix;
        }
    }
    std::memcpy(voice.lastGains, voice.gains, sizeof(voice.gains));
    voice.hasLastGains = true;
}
} // namespace detail

using detail::KitLock;
using detail::SystemImpl;
using detail::UnitImpl;
using detail::UnitKind;
using detail::Voice;
typedef std::lock_guard<KitLock> Locked;

namespace
{
// Common path of the Channel methods: finds the system from the handle's top bits, takes its lock,
// resolves the voice and runs `body` with the lock held. A stale or foreign handle gives
// FMOD_ERR_INVALID_HANDLE and `body` does not run, so outputs that need a value in that case must
// be set beforehand.
template <class Body> FMOD_RESULT WithVoice(const Channel* channel, Body&& body)
{
    SystemImpl* system = detail::FindSystem(uint32_t(uint64_t(reinterpret_cast<uintptr_t>(channel)) >> 36));
    if (system == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    Locked guard(system->lock);
    int slot = -1;
    Voice* voice = system->VoiceOf(channel, &slot);
    if (voice == nullptr)
        return FMOD_ERR_INVALID_HANDLE;
    return body(*system, *voice, slot);
}

// A null vector passes, because set3DAttributes takes null as "leave this one as it is".
bool AllFinite(const FMOD_VECTOR* v)
{
    return v == nullptr || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// Getter for a plain Voice field, named by a member pointer. The copy is made under the lock; on
// failure `out` stays unwritten.
template <class T> FMOD_RESULT Read(const Channel* channel, T* out, T Voice::*member)
{
    if (out == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(channel,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *out = voice.*member;
                         return FMOD_OK;
                     });
}
} // namespace

FMOD_RESULT System::playDSP(int channelid, DSP* dsp, bool paused, Channel** channel)
{
    if (channel == nullptr || dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    SystemImpl* self = detail::Impl(this);
    UnitImpl* unit = static_cast<UnitImpl*>(dsp);
    Locked guard(self->lock);
    if (!self->initialized)
        return FMOD_ERR_UNINITIALIZED;
    // Units of another system, the internal ones of the channel and group graph, and reverbs
    // cannot be played.
    if (unit->system != self || unit->internal() || unit->kind == UnitKind::Reverb)
        return FMOD_ERR_INVALID_PARAM;
    // A played unit must have no other reader: it may be neither on another channel nor connected
    // to an output.
    if (unit->playedBy >= 0 || !unit->outputs.empty())
        return FMOD_ERR_DSP_CONNECTION;
    int slot = -1;
    // Takes the lowest slot not in use. A voice that has ended but has not been released still
    // counts as used and is not taken here.
    if (channelid == FMOD_CHANNEL_FREE)
    {
        for (size_t i = 0; i < self->voices.size() && slot < 0; ++i)
            if (!self->voices[i].used)
                slot = int(i);
        if (slot < 0)
            return FMOD_ERR_CHANNEL_ALLOC;
    }
    else if (channelid >= 0 && size_t(channelid) < self->voices.size())
    {
        // Naming a slot replaces its voice: the old one gets its end callback and its handles go
        // stale. The voice reference is fetched after this, from a slot that has been reset.
        self->StopVoice(channelid, true);
        slot = channelid;
    }
    else
        return FMOD_ERR_INVALID_PARAM;
    Voice& voice = self->voices[size_t(slot)];
    voice.used = true;
    // Builds the chain played unit, channel source, channel head, master mixer. Connect takes the
    // receiving unit first. The slot number stored on head and source is how their Process methods
    // find the voice again.
    voice.head = self->NewUnit(UnitKind::ChannelHead, "Channel");
    voice.source = self->NewUnit(UnitKind::ChannelSource, "Channel Source");
    voice.head->voice = slot;
    voice.source->voice = slot;
    self->Connect(voice.head, voice.source);
    self->Connect(voice.source, unit);
    unit->playedBy = slot;
    voice.played = unit;
    voice.group = self->masterGroup;
    self->Connect(self->masterGroup->mixer, voice.head);
    // Starting at the mix rate makes the ratio 1 unless pitch or Doppler changes it, so the unit
    // is read directly without a converter.
    voice.frequency = float(self->sampleRate);
    voice.paused = paused;
    // Ranks the new voice at once, so it has its real or virtual state before the caller receives
    // the handle.
    self->AssignVoices();
    *channel = self->HandleOf(slot);
    return FMOD_OK;
}

FMOD_RESULT System::getChannelsPlaying(int* channels)
{
    if (channels == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    SystemImpl* self = detail::Impl(this);
    Locked guard(self->lock);
    int count = 0;
    // Paused and virtual voices count as playing; ended ones do not, though they still hold a
    // slot.
    for (const Voice& voice : self->voices)
        count += voice.used && !voice.ended ? 1 : 0;
    *channels = count;
    return FMOD_OK;
}

FMOD_RESULT Channel::getSystemObject(System** system)
{
    if (system == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl& owner, Voice&, int)
                     {
                         *system = &owner;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::setPosition(unsigned int position, unsigned int postype)
{
    return WithVoice(this, [&](SystemImpl&, Voice& voice, int) { return detail::SetPlayPosition(voice, position, postype); });
}

FMOD_RESULT Channel::getPosition(unsigned int* position, unsigned int postype)
{
    return WithVoice(this, [&](SystemImpl&, Voice& voice, int) { return detail::GetPlayPosition(voice, position, postype); });
}

FMOD_RESULT Channel::getCurrentSound(Sound** sound)
{
    if (sound == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *sound = detail::SoundOfVoice(voice);
                         return FMOD_OK;
                     });
}

// After this the handle is stale, so a second stop with it returns FMOD_ERR_INVALID_HANDLE.
FMOD_RESULT Channel::stop()
{
    return WithVoice(this,
                     [&](SystemImpl& owner, Voice&, int slot)
                     {
                         owner.StopVoice(slot, true);
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::setPaused(bool paused)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.paused = paused;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getPaused(bool* paused)
{
    return Read(this, paused, &Voice::paused);
}

FMOD_RESULT Channel::setVolume(float volume)
{
    if (!std::isfinite(volume))
        return FMOD_ERR_INVALID_FLOAT;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // Negative volumes become 0; there is no upper limit, so values above 1
                         // amplify.
                         voice.volume = std::max(volume, 0.0f);
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getVolume(float* volume)
{
    return Read(this, volume, &Voice::volume);
}

FMOD_RESULT Channel::setFrequency(float frequency)
{
    if (!std::isfinite(frequency))
        return FMOD_ERR_INVALID_FLOAT;
    // Zero is allowed and holds the source in place; a negative rate, which would mean playing
    // backwards, is refused.
    if (frequency < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.frequency = frequency;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getFrequency(float* frequency)
{
    return Read(this, frequency, &Voice::frequency);
}

FMOD_RESULT Channel::setPan(float pan)
{
    if (!std::isfinite(pan))
        return FMOD_ERR_INVALID_FLOAT;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // Clamped because BalanceLeft and BalanceRight would return negative
                         // gains beyond this range.
                         voice.pan = std::min(std::max(pan, -1.0f), 1.0f);
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getPan(float* pan)
{
    return Read(this, pan, &Voice::pan);
}

FMOD_RESULT Channel::setMute(bool mute)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // Muting zeroes the gains but the head still pulls the source, so a real
                         // voice plays on unheard. Its audibility drops to 0, though, and it may
                         // lose its real voice to others.
                         voice.mute = mute;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::setReverbProperties(const FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    if (properties->Room < -10000 || properties->Room > 1000 || properties->Direct < -10000 || properties->Direct > 1000)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.reverb = *properties;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getReverbProperties(FMOD_REVERB_CHANNELPROPERTIES* properties)
{
    if (properties == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *properties = voice.reverb;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getMute(bool* mute)
{
    return Read(this, mute, &Voice::mute);
}

FMOD_RESULT Channel::setPriority(int priority)
{
    // 0 is the most important and 256 the least, as AssignVoices sorts lower numbers first.
    if (priority < 0 || priority > 256)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.priority = priority;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getPriority(int* priority)
{
    return Read(this, priority, &Voice::priority);
}

// Delays are absolute DSP clock values in output frames, split into two 32-bit halves: hi 1 and lo
// 0 mean clock 4294967296. The end delay in milliseconds is the one type turned down as
// unsupported.
FMOD_RESULT Channel::setDelay(FMOD_DELAYTYPE delaytype, unsigned int delayhi, unsigned int delaylo)
{
    if (delaytype == FMOD_DELAYTYPE_END_MS)
        return FMOD_ERR_UNSUPPORTED;
    // Also keeps the type within the bounds of the voice's delay arrays, which it indexes below.
    if (delaytype < FMOD_DELAYTYPE_DSPCLOCK_START || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // A clock of 0 takes the delay away.
                         voice.delay[delaytype] = uint64_t(delayhi) << 32 | delaylo;
                         voice.hasDelay[delaytype] = voice.delay[delaytype] != 0;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getDelay(FMOD_DELAYTYPE delaytype, unsigned int* delayhi, unsigned int* delaylo)
{
    if (delaytype < FMOD_DELAYTYPE_DSPCLOCK_START || delaytype > FMOD_DELAYTYPE_DSPCLOCK_PAUSE)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         if (delayhi != nullptr)
                             *delayhi = unsigned(voice.delay[delaytype] >> 32);
                         if (delaylo != nullptr)
                             *delaylo = unsigned(voice.delay[delaytype] & 0xFFFFFFFFu);
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::set3DAttributes(const FMOD_VECTOR* pos, const FMOD_VECTOR* vel)
{
    // Both vectors are checked before either is stored, so a bad velocity does not leave a
    // half-made change.
    if (!AllFinite(pos) || !AllFinite(vel))
        return FMOD_ERR_INVALID_FLOAT;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         if (pos != nullptr)
                             voice.position = *pos;
                         if (vel != nullptr)
                             voice.velocity = *vel;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::get3DAttributes(FMOD_VECTOR* pos, FMOD_VECTOR* vel)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         if (pos != nullptr)
                             *pos = voice.position;
                         if (vel != nullptr)
                             *vel = voice.velocity;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::set3DMinMaxDistance(float mindistance, float maxdistance)
{
    if (!std::isfinite(mindistance) || !std::isfinite(maxdistance))
        return FMOD_ERR_INVALID_FLOAT;
    // Equal distances are allowed; AssignVoices then gives linear rolloff a gain of 1 instead of
    // dividing by zero.
    if (mindistance < 0.0f || maxdistance < mindistance)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.minDistance = mindistance;
                         voice.maxDistance = maxdistance;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::get3DMinMaxDistance(float* mindistance, float* maxdistance)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         if (mindistance != nullptr)
                             *mindistance = voice.minDistance;
                         if (maxdistance != nullptr)
                             *maxdistance = voice.maxDistance;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::set3DSpread(float angle)
{
    if (!std::isfinite(angle))
        return FMOD_ERR_INVALID_FLOAT;
    if (angle < 0.0f || angle > 360.0f)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.spread = angle;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::get3DSpread(float* angle)
{
    return Read(this, angle, &Voice::spread);
}

FMOD_RESULT Channel::set3DPanLevel(float level)
{
    if (!std::isfinite(level))
        return FMOD_ERR_INVALID_FLOAT;
    // 0 uses the 2D pan alone, 1 the 3D direction alone, and values between blend the two
    // matrices.
    if (level < 0.0f || level > 1.0f)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.panLevel3D = level;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::get3DPanLevel(float* level)
{
    return Read(this, level, &Voice::panLevel3D);
}

FMOD_RESULT Channel::setMode(FMOD_MODE mode)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // Each group of bits given replaces that group.
                         const FMOD_MODE groups[] = {FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI,
                                                     FMOD_2D | FMOD_3D,
                                                     FMOD_3D_HEADRELATIVE | FMOD_3D_WORLDRELATIVE,
                                                     FMOD_3D_LOGROLLOFF | FMOD_3D_LINEARROLLOFF | FMOD_3D_CUSTOMROLLOFF,
                                                     FMOD_SOFTWARE};
                         // Groups not mentioned in `mode` keep their bits: a 3D channel given
                         // FMOD_LOOP_NORMAL stays 3D and loses its former loop bits. Bits outside
                         // these groups are ignored.
                         for (FMOD_MODE group : groups)
                             if ((mode & group) != 0)
                                 voice.mode = (voice.mode & ~group) | (mode & group);
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getMode(FMOD_MODE* mode)
{
    return Read(this, mode, &Voice::mode);
}

FMOD_RESULT Channel::setChannelGroup(ChannelGroup* channelgroup)
{
    return WithVoice(this,
                     [&](SystemImpl& owner, Voice& voice, int)
                     {
                         detail::GroupImpl* group = channelgroup != nullptr
                                                        ? static_cast<detail::GroupImpl*>(channelgroup)
                                                        : owner.masterGroup;
                         if (group == nullptr || group->system != &owner)
                             return FMOD_ERR_INVALID_PARAM;
                         // Without this early return the same group would be disconnected and
                         // connected again for nothing.
                         if (group == voice.group)
                             return FMOD_OK;
                         // Removes just the link to the old group's mixer and keeps other outputs
                         // of the head. The loop ends right after Disconnect, since the list it
                         // walks may have changed.
                         for (detail::ConnectionImpl* connection : voice.head->outputs)
                             if (voice.group != nullptr && connection->output == voice.group->mixer)
                             {
                                 owner.Disconnect(connection);
                                 break;
                             }
                         owner.Connect(group->mixer, voice.head);
                         voice.group = group;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getChannelGroup(ChannelGroup** channelgroup)
{
    if (channelgroup == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *channelgroup = voice.group;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::setCallback(CHANNEL_CALLBACK callback)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         // Null turns the callback off; StopVoice tests for it.
                         voice.callback = callback;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::setUserData(void* userdata)
{
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         voice.userData = userdata;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getUserData(void** userdata)
{
    return Read(this, userdata, &Voice::userData);
}

// Gives false for a voice that has ended but still holds its slot. Once the slot is released or
// reused the call fails with FMOD_ERR_INVALID_HANDLE and leaves the output unwritten, so callers
// have to check the result too.
FMOD_RESULT Channel::isPlaying(bool* isplaying)
{
    if (isplaying == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *isplaying = !voice.ended;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::isVirtual(bool* isvirtual)
{
    return Read(this, isvirtual, &Voice::isVirtual);
}

FMOD_RESULT Channel::getAudibility(float* audibility)
{
    return Read(this, audibility, &Voice::audibility);
}

// The index names the slot, not the voice: a later voice in the same slot has the same index but a
// different handle.
FMOD_RESULT Channel::getIndex(int* index)
{
    if (index == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice&, int slot)
                     {
                         *index = slot;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getCurrentDSP(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *dsp = voice.played;
                         return FMOD_OK;
                     });
}

FMOD_RESULT Channel::getDSPHead(DSP** dsp)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl&, Voice& voice, int)
                     {
                         *dsp = voice.head;
                         return FMOD_OK;
                     });
}

// Puts an effect unit between the channel's source and its head. The head's volume, pan and
// distance gains are applied after it, so the unit works on the signal before them.
FMOD_RESULT Channel::addDSP(DSP* dsp, DSPConnection** connection)
{
    if (dsp == nullptr)
        return FMOD_ERR_INVALID_PARAM;
    return WithVoice(this,
                     [&](SystemImpl& owner, Voice& voice, int)
                     {
                         UnitImpl* unit = static_cast<UnitImpl*>(dsp);
                         if (unit->system != &owner || unit->internal() || unit->kind == UnitKind::Reverb)
                             return FMOD_ERR_INVALID_PARAM;
                         if (unit->playedBy >= 0)
                             return FMOD_ERR_DSP_CONNECTION;
                         // A unit already linked elsewhere is taken out of that place first, where
                         // playDSP would refuse one with outputs. A unit being played is refused
                         // above, since its link to the channel source must stay.
                         if (!unit->inputs.empty() || !unit->outputs.empty())
                             dsp->remove();
                         detail::ConnectionImpl* made = owner.InsertBelow(voice.head, unit);
                         if (connection != nullptr)
                             *connection = made;
                         return FMOD_OK;
                     });
}
} // namespace FMOD
