// The kit's own effect units: resonant low- and high-pass, echo, distortion, chorus and the SFX reverb. Each is
// a unit with a description of the kit's own, so the parameter calls clamp to the ranges below and a unit's
// state lives in its plug-in data from create to release. They run under the kit's lock on the mixer thread.

#include "FMOD/FMODInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace FMOD
{
namespace detail
{
namespace
{
constexpr double kPiDouble = 3.14159265358979323846;
// Sized for the largest unit, the reverb with indexes 0 to 13. Set and Get index the array
// directly, so a unit with more parameters needs this raised.
constexpr int kMaxParameters = 14;


// Base of the units. The channel count and rate are unknown at creation, so parameters can be set
// at once, while buffers wait for the first Run, which calls Prepare before Process.
class Effect
{
public:
    // Virtual because EffectRelease destroys units through an Effect pointer, and the derived
    // delay lines must go with them.
    virtual ~Effect() = default;
    // Parameters arrive clamped to the unit's ranges.
    void Set(int index, float value)
    {
        // Stored before the call, as Changed overrides read the new value from the array.
        m_Parameters[index] = value;
        Changed(index);
    }
    float Get(int index) const { return m_Parameters[index]; }
    void Run(const float* in, float* out, unsigned frames, int channels, int rate)
    {
        // m_Channels starts at 0, so the first block gets here too. A later format change drops
        // the old signal state, whose size and layout depend on both values.
        if (channels != m_Channels || rate != m_Rate)
        {
            m_Channels = channels;
            m_Rate = rate;
            Prepare();
        }
        Process(in, out, frames, channels);
    }
    void Clear()
    {
        // Before the first Run there is no state to clear and no channel count to size it by; that
        // Run prepares the unit anyway.
        if (m_Channels > 0)
            Prepare();
    }

protected:
    // Runs on each Set, also while creation loads the defaults and m_Channels is still 0, so an
    // override must cope with an unprepared unit.
    virtual void Changed(int) {}
    // Sizes and clears the state for m_Channels at m_Rate.
    virtual void Prepare() = 0;
    virtual void Process(const float* in, float* out, unsigned frames, int channels) = 0;

    float m_Parameters[kMaxParameters] = {};
    int m_Channels = 0;
    // A non-zero start value: ResonantFilter designs itself on the first Set, before any Run, and
    // divides by the rate.
    int m_Rate = 48000;
};

// A second-order section per channel (the cookbook low- and high-pass; resonance 1 is the flat Butterworth Q).
class ResonantFilter : public Effect
{
public:
    explicit ResonantFilter(bool highPass) : m_HighPass(highPass) {}

protected:
    // Only the coefficients are recomputed. The history stays, so the signal carries on through a
    // cutoff sweep.
    void Changed(int) override { Design(); }
    void Prepare() override
    {
        // Four values per channel, in the order Process uses them: the last input, the one before
        // it, the last output, the one before it.
        m_History.assign(size_t(m_Channels) * 4u, 0.0);
        Design();
    }
    void Design()
    {
        // The cutoff must stay below half the rate, where sin(w) reaches zero and then turns
        // negative, which would make the filter unstable. At a rate of 32000, a cutoff of 22000 Hz
        // becomes 15680 Hz.
        const double nyquistSafe = 0.49 * double(m_Rate);
        const double cutoff = std::min(double(m_Parameters[0]), nyquistSafe);
        // While defaults load, the cutoff arrives first and resonance is still 0; the floor of 1
        // keeps q, a divisor below, away from zero.
        const double q = 0.70710678118654752 * double(std::max(m_Parameters[1], 1.0f));
        const double w = 2.0 * kPiDouble * cutoff / double(m_Rate);
        const double cosw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        const double a0 = 1.0 + alpha;
        // The low-pass numerator sums to 4 * side = 2 * (1 - cosw), the same as the denominator's
        // sum, so a constant signal passes at gain 1. The high-pass numerator sums to 0 and
        // removes it.
        const double side = m_HighPass ? (1.0 + cosw) / 2.0 : (1.0 - cosw) / 2.0;
        m_B0 = side / a0;
        m_B1 = (m_HighPass ? -2.0 * side : 2.0 * side) / a0;
        m_B2 = side / a0;
        m_A1 = -2.0 * cosw / a0;
        m_A2 = (1.0 - alpha) / a0;
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        for (int c = 0; c < channels; ++c)
        {
            // Samples are interleaved, but each channel is filtered through the whole block in
            // turn, so one history stays in use for the inner loop.
            double* h = &m_History[size_t(c) * 4u];
            for (unsigned f = 0; f < frames; ++f)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                // Read into a local before out[i] is written, so the filter also works with in and
                // out as the same buffer.
                const double x = in[i];
                const double y = m_B0 * x + m_B1 * h[0] + m_B2 * h[1] - m_A1 * h[2] - m_A2 * h[3];
                // The older slot is filled first; the other way round, both would hold the newest
                // sample.
                h[1] = h[0];
                h[0] = x;
                h[3] = h[2];
                h[2] = y;
                out[i] = float(y);
            }
        }
    }

private:
    bool m_HighPass;
    double m_B0 = 1, m_B1 = 0, m_B2 = 0, m_A1 = 0, m_A2 = 0;
    KitVector<double> m_History;
};

// Parameters: 0 delay (ms), 1 decay ratio, 2 channel limit (kept), 3 dry mix, 4 wet mix. A delay change starts
// the lines empty.
class Echo : public Effect
{
protected:
    void Changed(int index) override
    {
        // Only the delay sets the line's length; the other values are read afresh for each block.
        // An unprepared unit has no channel count to size the line with.
        if (index == 0 && m_Channels > 0)
            Prepare();
    }
    void Prepare() override
    {
        // At least one frame, because Process takes the position modulo this length. 500 ms at
        // 48000 gives 24000 frames.
        m_Length = std::max<size_t>(1, size_t(std::lround(double(m_Parameters[0]) * double(m_Rate) / 1000.0)));
        m_Line.assign(m_Length * size_t(m_Channels), 0.0f);
        m_Position = 0;
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        const float decay = m_Parameters[1], dry = m_Parameters[3], wet = m_Parameters[4];
        for (unsigned f = 0; f < frames; ++f)
        {
            float* line = &m_Line[m_Position * size_t(channels)];
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                // The slot still holds what was written m_Length frames ago, so it must be read
                // before the next line replaces it.
                const float delayed = line[c];
                // The repeat is fed back into the line. With decay 0.5 and wet mix 1, a single
                // sample of 1 returns as 1, 0.5 and 0.25 after one, two and three delays; with
                // decay 1 the repeats do not fade.
                line[c] = in[i] + decay * delayed;
                out[i] = dry * in[i] + wet * delayed;
            }
            m_Position = (m_Position + 1) % m_Length;
        }
    }

private:
    KitVector<float> m_Line;
    size_t m_Length = 1;
    size_t m_Position = 0;
};

// Parameter 0, the level: 0 passes the signal unchanged, towards 1 it is driven into a soft clip.
class Distortion : public Effect
{
protected:
    // The curve depends on the current sample alone, so there is no state to size or clear.
    void Prepare() override {}
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        // Level 1 would divide by zero on the next line; the cap limits k to about 1998.
        const float level = std::min(m_Parameters[0], 0.999f);
        // Level 0.5 gives k = 2, which lifts an input of 0.5 to 3 * 0.5 / 2 = 0.75. An input of 1
        // stays at 1 for every k.
        const float k = 2.0f * level / (1.0f - level);
        const size_t count = size_t(frames) * size_t(channels);
        for (size_t i = 0; i < count; ++i)
            out[i] = (1.0f + k) * in[i] / (1.0f + k * std::fabs(in[i]));
    }
};

// Parameters: 0 dry mix, 1 to 3 the three taps' mixes, 4 delay (ms), 5 rate (Hz), 6 depth (share of the
// delay). The taps swing a third of a cycle apart around the delay.
class Chorus : public Effect
{
protected:
    void Prepare() override
    {
        // The longest delay, 100 ms, at depth 1 swings up to 200 ms, and the spare frames leave
        // room for interpolation. Sized for that extreme, the line needs no new allocation when
        // delay or depth changes.
        m_Length = size_t(std::ceil(0.2 * double(m_Rate))) + 4;
        m_Line.assign(m_Length * size_t(m_Channels), 0.0f);
        m_Position = 0;
        m_Phase = 0.0;
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        const double delay = double(m_Parameters[4]) * double(m_Rate) / 1000.0;
        const double depth = double(m_Parameters[6]);
        const double step = 2.0 * kPiDouble * double(m_Parameters[5]) / double(m_Rate);
        for (unsigned f = 0; f < frames; ++f)
        {
            // The input goes in before the taps are read, so a tap with no delay finds the current
            // frame.
            float* line = &m_Line[m_Position * size_t(channels)];
            for (int c = 0; c < channels; ++c)
                line[c] = in[size_t(f) * size_t(channels) + size_t(c)];
            double taps[3];
            // Computed once per frame so that all channels swing together. The cap of m_Length - 2
            // leaves the next older frame, which interpolation also reads, inside the line.
            for (int t = 0; t < 3; ++t)
                taps[t] = std::min(delay * (1.0 + depth * std::sin(m_Phase + 2.0 * kPiDouble * t / 3.0)),
                                   double(m_Length - 2));
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                float sum = m_Parameters[0] * in[i];
                for (int t = 0; t < 3; ++t)
                {
                    const double back = std::max(taps[t], 0.0);
                    const size_t whole = size_t(back);
                    // Linear interpolation between two stored frames: 10.25 frames back takes 0.75
                    // of the frame 10 back and 0.25 of the one 11 back. Without it the moving taps
                    // would jump from frame to frame.
                    const float part = float(back - double(whole));
                    // m_Length is added first because the values are unsigned and the subtraction
                    // could otherwise wrap below zero.
                    const size_t a = (m_Position + m_Length - whole) % m_Length;
                    const size_t b = (a + m_Length - 1) % m_Length;
                    const float value = m_Line[a * size_t(channels) + size_t(c)] * (1.0f - part) +
                                        m_Line[b * size_t(channels) + size_t(c)] * part;
                    sum += m_Parameters[1 + t] * value;
                }
                out[i] = sum;
            }
            m_Position = (m_Position + 1) % m_Length;
            // Wrapped to one cycle, so the phase does not grow and lose precision over a long run.
            m_Phase = std::fmod(m_Phase + step, 2.0 * kPiDouble);
        }
    }

private:
    KitVector<float> m_Line;
    size_t m_Length = 1;
    size_t m_Position = 0;
    double m_Phase = 0.0;
};

// The room reverb on the environmental record's terms. Parameters: 0 dry level, 1 room, 2 room HF (mB),
// 3 decay time (s), 4 decay HF ratio, 5 reflections level (mB), 6 reflections delay (s), 7 reverb level (mB),
// 8 reverb delay (s), 9 diffusion, 10 density (%), 11 HF reference (Hz), 12 room LF (mB), 13 LF reference (Hz).
// The room levels shape what enters the room; early reflections tap a pre-delay line, the late tail is four
// damped feedback combs (lengths by density) through two all-passes (strength by diffusion).
class SfxReverb : public Effect
{
public:
    static constexpr int kCombs = 4;

protected:
    void Changed(int) override
    {
        // Until Prepare has made the lanes and the delay line there is nothing to design for;
        // Prepare ends with Design, which picks up what was set earlier. Afterwards a change
        // recomputes gains and lengths but keeps the line contents, so the tail rings on.
        if (m_Channels > 0)
            Design();
    }
    void Prepare() override
    {
        // Holds the largest sum of the two delays in kSfxReverb, 0.3 s + 0.1 s, with a margin.
        // Raising either limit means raising this.
        m_DelayLength = size_t(std::ceil(0.41 * double(m_Rate))) + 2;
        m_Delay.assign(m_DelayLength * size_t(m_Channels), 0.0f);
        m_DelayPosition = 0;
        m_Lanes.assign(size_t(m_Channels), Lane());
        for (size_t c = 0; c < m_Lanes.size(); ++c)
        {
            Lane& lane = m_Lanes[c];
            for (int k = 0; k < kCombs; ++k)
            {
                // Allocated for the longest comb, 0.0437 s at full density plus the channel
                // offset, so a density change only moves `length` within the line.
                lane.combs[k].line.assign(size_t(std::ceil(0.05 * double(m_Rate))) + 32, 0.0f);
                lane.combs[k].position = 0;
                lane.combs[k].state = 0.0f;
            }
            for (int k = 0; k < 2; ++k)
            {
                lane.passes[k].line.assign(size_t(std::ceil(0.006 * double(m_Rate))) + 32, 0.0f);
                lane.passes[k].position = 0;
            }
        }
        Design();
    }
    void Design()
    {
        static const double kCombSeconds[kCombs] = {0.0297, 0.0371, 0.0411, 0.0437};
        static const double kPassSeconds[2] = {0.005, 0.0017};
        // Density 100 uses the full comb lengths and density 0 halves them.
        const double density = 0.5 + 0.5 * double(m_Parameters[10]) / 100.0;
        const double decay = double(m_Parameters[3]);
        const double decayHF = decay * double(m_Parameters[4]);
        for (size_t c = 0; c < m_Lanes.size(); ++c)
        {
            Lane& lane = m_Lanes[c];
            for (int k = 0; k < kCombs; ++k)
            {
                Comb& comb = lane.combs[k];
                // Channels get slightly different rooms so that stereo stays wide.
                const size_t length = size_t(kCombSeconds[k] * density * double(m_Rate)) + 7u * c + 1u;
                comb.length = std::min(length, comb.line.size());
                // A shorter length can leave the position past the end, and Process wraps only
                // when the position exactly meets the length.
                comb.position %= comb.length;
                const double seconds = double(comb.length) / double(m_Rate);
                // Chosen so that the loop falls by 60 dB (a factor of 10^-3) in the decay time,
                // whatever the comb's length. A 0.0437 s comb with a decay of 1 s gets 10^-0.131,
                // about 0.74.
                comb.feedback = float(std::pow(10.0, -3.0 * seconds / decay));
                const double high = std::pow(10.0, -3.0 * seconds / decayHF);
                // Capped at 1, so a decay HF ratio above 1 leaves the loop undamped instead of
                // letting high frequencies outlast the rest.
                const double ratio = std::min(1.0, high / double(comb.feedback));
                // The one-pole filter in the loop has gain damping / (2 - damping) at half the
                // rate; solved for `ratio`, that gives this formula. A ratio of 0.74 becomes a
                // damping of about 0.85.
                comb.damping = float(2.0 * ratio / (1.0 + ratio));
            }
            for (int k = 0; k < 2; ++k)
            {
                AllPass& pass = lane.passes[k];
                pass.length = std::min(size_t(kPassSeconds[k] * double(m_Rate)) + 3u * c + 1u, pass.line.size());
                pass.position %= pass.length;
            }
        }
        // At most 0.7: the all-passes feed back by this gain, which has to stay below 1 for them
        // to die away.
        m_PassGain = 0.7f * m_Parameters[9] / 100.0f;
        m_Dry = MillibelGain(m_Parameters[0]);
        m_Room = MillibelGain(m_Parameters[1]);
        m_RoomHF = MillibelGain(m_Parameters[2]);
        m_RoomLF = MillibelGain(m_Parameters[12]);
        m_Reflections = MillibelGain(m_Parameters[5]);
        // Process sums the four combs, so the level is shared among them.
        m_Reverb = MillibelGain(m_Parameters[7]) / float(kCombs);
        m_HFCoefficient = OnePole(m_Parameters[11]);
        m_LFCoefficient = OnePole(m_Parameters[13]);
        m_ReflectionsTap = std::min(size_t(double(m_Parameters[6]) * double(m_Rate)), m_DelayLength - 2);
        // The reverb delay counts from the first reflection, so the two are added: 0.02 s and 0.04
        // s put the tail about 2880 frames back at 48000. The bound keeps the tap inside the line.
        m_LateTap = std::min(size_t(double(m_Parameters[6] + m_Parameters[8]) * double(m_Rate)), m_DelayLength - 2);
    }
    float OnePole(float frequency) const
    {
        const double limited = std::min(double(frequency), 0.45 * double(m_Rate));
        // Step size of a one-pole low-pass: 250 Hz at 48000 gives about 0.032, and higher
        // frequencies bring it nearer to 1.
        return float(1.0 - std::exp(-2.0 * kPiDouble * limited / double(m_Rate)));
    }
    void Process(const float* in, float* out, unsigned frames, int channels) override
    {
        for (unsigned f = 0; f < frames; ++f)
        {
            float* slot = &m_Delay[m_DelayPosition * size_t(channels)];
            const size_t early = (m_DelayPosition + m_DelayLength - m_ReflectionsTap) % m_DelayLength;
            const size_t late = (m_DelayPosition + m_DelayLength - m_LateTap) % m_DelayLength;
            for (int c = 0; c < channels; ++c)
            {
                const size_t i = size_t(f) * size_t(channels) + size_t(c);
                Lane& lane = m_Lanes[size_t(c)];
                // Split into low, middle and high bands to apply the room's LF and HF levels.
                const float x = in[i];
                // Two running low-passes split the signal: `low` follows the LF reference and
                // `belowHigh` the HF reference.
                lane.low += m_LFCoefficient * (x - lane.low);
                lane.belowHigh += m_HFCoefficient * (x - lane.belowHigh);
                const float high = x - lane.belowHigh;
                // Taken as the remainder, so the three bands add up to x again; with both band
                // levels at 0 mB the split changes nothing.
                const float middle = x - lane.low - high;
                slot[c] = m_Room * (lane.low * m_RoomLF + middle + high * m_RoomHF);

                // Read after the slot is written, so a reflections delay of 0 returns the current
                // sample.
                const float reflections = m_Delay[early * size_t(channels) + size_t(c)];
                const float feed = m_Delay[late * size_t(channels) + size_t(c)];
                float tail = 0.0f;
                for (Comb& comb : lane.combs)
                {
                    float& stored = comb.line[comb.position];
                    // Copied because `stored` is a reference and is overwritten below. The
                    // undamped value goes to the output; the damped one goes round the loop.
                    const float value = stored;
                    comb.state += comb.damping * (value - comb.state);
                    stored = feed + comb.feedback * comb.state;
                    comb.position = comb.position + 1 == comb.length ? 0 : comb.position + 1;
                    tail += value;
                }
                for (AllPass& pass : lane.passes)
                {
                    float& stored = pass.line[pass.position];
                    const float delayed = stored;
                    // A gain of 0 (diffusion 0) turns this into a plain delay; a larger gain
                    // smears each comb echo into a denser series.
                    const float v = tail + m_PassGain * delayed;
                    stored = v;
                    tail = delayed - m_PassGain * v;
                    pass.position = pass.position + 1 == pass.length ? 0 : pass.position + 1;
                }
                out[i] = m_Dry * x + m_Reflections * reflections + m_Reverb * tail;
            }
            m_DelayPosition = m_DelayPosition + 1 == m_DelayLength ? 0 : m_DelayPosition + 1;
        }
    }

private:
    struct Comb
    {
        KitVector<float> line;
        size_t length = 1;
        size_t position = 0;
        float feedback = 0.0f;
        float damping = 1.0f;
        float state = 0.0f;
    };
    struct AllPass
    {
        KitVector<float> line;
        size_t length = 1;
        size_t position = 0;
    };
    // One channel's whole room. Lanes share no signal, so a sound in one channel does not
    // reverberate in another.
    struct Lane
    {
        Comb combs[kCombs];
        AllPass passes[2];
        float low = 0.0f;
        float belowHigh = 0.0f;
    };
    KitVector<Lane> m_Lanes;
    KitVector<float> m_Delay;
    size_t m_DelayLength = 2;
    size_t m_DelayPosition = 0;
    size_t m_ReflectionsTap = 0;
    size_t m_LateTap = 0;
    float m_PassGain = 0.0f, m_Dry = 1.0f, m_Room = 1.0f, m_RoomHF = 1.0f, m_RoomLF = 1.0f;
    float m_Reflections = 0.0f, m_Reverb = 0.0f, m_HFCoefficient = 1.0f, m_LFCoefficient = 0.0f;
};

// The low- and high-pass units share their parameters.
DSP_PARAMETERDESC kResonant[] = {
    {10.0f, 22000.0f, 5000.0f, "Cutoff freq", "hz", "Cutoff frequency"},
    {1.0f, 10.0f, 1.0f, "Resonance", "", "Resonance"},
};
// In these tables a row's position is the parameter index that Process reads, so rows cannot be
// reordered alone. The first three numbers are minimum, maximum and default.
DSP_PARAMETERDESC kEcho[] = {
    {10.0f, 5000.0f, 500.0f, "Delay", "ms", "Echo delay"},
    {0.0f, 1.0f, 0.5f, "Decay", "", "Share of each repeat kept for the next"},
    {0.0f, 16.0f, 0.0f, "Max channels", "", "Channels the unit is prepared for (0: any)"},
    {0.0f, 1.0f, 1.0f, "Drymix", "", "Level of the original signal"},
    {0.0f, 1.0f, 1.0f, "Wetmix", "", "Level of the echo"},
};
DSP_PARAMETERDESC kDistortion[] = {
    {0.0f, 1.0f, 0.5f, "Level", "", "Distortion level"},
};
// Chorus::Prepare sizes its line by the 100 ms limit on the delay; the two must change together.
DSP_PARAMETERDESC kChorus[] = {
    {0.0f, 1.0f, 0.5f, "Dry mix", "", "Level of the original signal"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 1", "", "Level of the first tap"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 2", "", "Level of the second tap"},
    {0.0f, 1.0f, 0.5f, "Wet mix tap 3", "", "Level of the third tap"},
    {0.1f, 100.0f, 40.0f, "Delay", "ms", "Delay around which the taps move"},
    {0.0f, 20.0f, 0.8f, "Rate", "hz", "Modulation rate"},
    {0.0f, 1.0f, 0.03f, "Depth", "", "Modulation depth"},
};
// SetRoom fills its values in this row order. The minimum decay times keep Design from dividing by
// zero. With the default Room at its floor nothing enters the room, so a new unit passes just the
// dry signal.
DSP_PARAMETERDESC kSfxReverb[] = {
    {-10000.0f, 0.0f, 0.0f, "Dry Level", "mB", "Level of the original signal"},
    {-10000.0f, 0.0f, -10000.0f, "Room", "mB", "Room effect level at middle frequencies"},
    {-10000.0f, 0.0f, 0.0f, "Room HF", "mB", "Room effect level at high frequencies"},
    {0.1f, 20.0f, 1.0f, "Decay Time", "s", "Reverberation decay time at middle frequencies"},
    {0.1f, 2.0f, 0.5f, "Decay HF Ratio", "", "High-frequency to middle-frequency decay time ratio"},
    {-10000.0f, 1000.0f, -10000.0f, "Reflections", "mB", "Early reflections level"},
    {0.0f, 0.3f, 0.02f, "Reflect Delay", "s", "Delay of the first reflection"},
    {-10000.0f, 2000.0f, 0.0f, "Reverb", "mB", "Late reverberation level"},
    {0.0f, 0.1f, 0.04f, "Reverb Delay", "s", "Late reverberation delay after the first reflection"},
    {0.0f, 100.0f, 100.0f, "Diffusion", "%", "Echo density of the late reverberation"},
    {0.0f, 100.0f, 100.0f, "Density", "%", "Modal density of the late reverberation"},
    {20.0f, 20000.0f, 5000.0f, "HF Reference", "hz", "Reference high frequency"},
    {-10000.0f, 0.0f, 0.0f, "Room LF", "mB", "Room effect level at low frequencies"},
    {20.0f, 1000.0f, 250.0f, "LF Reference", "hz", "Reference low frequency"},
};

// Ties a unit type to its parameter table and factory. `count` must match the table's rows, since
// EffectCreate loops over it and the description reports it.
struct Kind
{
    int type;
    const char* name;
    DSP_PARAMETERDESC* parameters;
    int count;
    Effect* (*make)();
};

template <class T> Effect* Make()
{
    return KitNew<T>();
}
// `make` takes no arguments, so each filter needs its own function to fix the high-pass flag.
Effect* MakeLowPass()
{
    return KitNew<ResonantFilter>(false);
}
Effect* MakeHighPass()
{
    return KitNew<ResonantFilter>(true);
}

const Kind kKinds[] = {
    {FMOD_DSP_TYPE_LOWPASS, "Lowpass", kResonant, 2, &MakeLowPass},
    {FMOD_DSP_TYPE_HIGHPASS, "Highpass", kResonant, 2, &MakeHighPass},
    {FMOD_DSP_TYPE_ECHO, "Echo", kEcho, 5, &Make<Echo>},
    {FMOD_DSP_TYPE_DISTORTION, "Distortion", kDistortion, 1, &Make<Distortion>},
    {FMOD_DSP_TYPE_CHORUS, "Chorus", kChorus, 7, &Make<Chorus>},
    {FMOD_DSP_TYPE_SFXREVERB, "SFX Reverb", kSfxReverb, 14, &Make<SfxReverb>},
};

const Kind* FindKind(int type)
{
    for (const Kind& kind : kKinds)
        if (kind.type == type)
            return &kind;
    return nullptr;
}

// Valid between EffectCreate and EffectRelease, and only because create stores the pointer as an
// Effect, the type it is cast back to here.
Effect* Of(DSP_STATE* state)
{
    return static_cast<Effect*>(state->plugindata);
}

FMOD_RESULT EffectCreate(DSP_STATE* state)
{
    // The built-in units share this callback, so the unit itself is asked which kind it is.
    int type = FMOD_DSP_TYPE_UNKNOWN;
    state->instance->getType(&type);
    const Kind* kind = FindKind(type);
    if (kind == nullptr)
        return FMOD_ERR_UNSUPPORTED;
    Effect* effect = kind->make();
    if (effect == nullptr)
        return FMOD_ERR_MEMORY;
    // Defaults go through Set so that Changed runs as for later values. No channel count is known
    // yet, so delay lines are not allocated here.
    for (int i = 0; i < kind->count; ++i)
        effect->Set(i, kind->parameters[i].defaultval);
    state->plugindata = effect;
    return FMOD_OK;
}

FMOD_RESULT EffectRelease(DSP_STATE* state)
{
    KitDelete(Of(state));
    state->plugindata = nullptr;
    return FMOD_OK;
}

FMOD_RESULT EffectReset(DSP_STATE* state)
{
    // Empties histories and lines; the parameters keep their values.
    Of(state)->Clear();
    return FMOD_OK;
}

FMOD_RESULT EffectRead(DSP_STATE* state, float* in, float* out, unsigned int length, int channels, int)
{
    const UnitImpl* unit = static_cast<const UnitImpl*>(state->instance);
    // The rate is looked up on each read, so Run notices a change and prepares the unit again.
    Of(state)->Run(in, out, length, channels, unit->system->sampleRate);
    return FMOD_OK;
}

FMOD_RESULT EffectSetParameter(DSP_STATE* state, int index, float value)
{
    Of(state)->Set(index, value);
    return FMOD_OK;
}

FMOD_RESULT EffectGetParameter(DSP_STATE* state, int index, float* value, char* text)
{
    const float read = Of(state)->Get(index);
    *value = read;
    // Writes up to 32 bytes with the terminator, so the caller's buffer must hold that many. 0.8
    // reads as "0.80".
    std::snprintf(text, 32, "%.2f", double(read));
    return FMOD_OK;
}
} // namespace

float MillibelGain(float level)
{
    // 2000 mB are 20 dB, a factor of ten: -2000 gives 0.1 and 1000 about 3.16. The floor of -10000
    // counts as silence, so it gives exactly 0 instead of 0.00001.
    return level <= -10000.0f ? 0.0f : float(std::pow(10.0, double(level) / 2000.0));
}

// SfxReverb is local to this source file; this wrapper gives other code a type whose pointer it
// can hold.
class RoomProcessor
{
public:
    SfxReverb reverb;
};

// Returns null when allocation fails. With the defaults the dry signal still passes; SetRoom is
// what makes the processor wet only.
RoomProcessor* NewRoomProcessor()
{
    RoomProcessor* processor = KitNew<RoomProcessor>();
    if (processor != nullptr)
        for (int i = 0; i < 14; ++i)
            processor->reverb.Set(i, kSfxReverb[i].defaultval);
    return processor;
}

void DeleteRoomProcessor(RoomProcessor* processor)
{
    KitDelete(processor);
}

void SetRoom(RoomProcessor* processor, const FMOD_REVERB_PROPERTIES& room)
{
    // The record's fields in the unit's parameter order; the rooms play wet only (dry level at its floor),
    // as the channels' own output is mixed already.
    const float values[14] = {-10000.0f,
                              float(room.Room),
                              float(room.RoomHF),
                              room.DecayTime,
                              room.DecayHFRatio,
                              float(room.Reflections),
                              room.ReflectionsDelay,
                              float(room.Reverb),
                              room.ReverbDelay,
                              room.Diffusion,
                              room.Density,
                              room.HFReference,
                              float(room.RoomLF),
                              room.LFReference};
    for (int i = 0; i < 14; ++i)
    {
        const DSP_PARAMETERDESC& range = kSfxReverb[i];
        // Tested first because a NaN compares false with both limits and would come through the
        // clamp unchanged.
        const float value = std::isfinite(values[i]) ? values[i] : range.defaultval;
        // These values do not pass through the unit's parameter calls, so they are clamped here: a
        // decay time of 0 becomes 0.1 s.
        processor->reverb.Set(i, std::min(std::max(value, range.min), range.max));
    }
}

void ClearRoom(RoomProcessor* processor)
{
    // Drops the ringing tail but keeps the room's settings.
    processor->reverb.Clear();
}

void RunRoom(RoomProcessor* processor, const float* in, float* out, unsigned int frames, int channels, int rate)
{
    processor->reverb.Run(in, out, frames, channels, rate);
}

// Fills in the callbacks shared by the built-in units; EffectCreate later finds the kind again
// from the unit's type. An unknown type returns false and leaves the description as it was.
bool DescribeBuiltInUnit(int type, DSP_DESCRIPTION& description)
{
    const Kind* kind = FindKind(type);
    if (kind == nullptr)
        return false;
    // Reset first, so fields not assigned below do not keep values from earlier use.
    description = DSP_DESCRIPTION();
    std::snprintf(description.name, sizeof(description.name), "%s", kind->name);
    description.create = &EffectCreate;
    description.release = &EffectRelease;
    description.reset = &EffectReset;
    description.read = &EffectRead;
    description.numparameters = kind->count;
    // Points at the static table itself, so it stays valid as long as the program runs.
    description.paramdesc = kind->parameters;
    description.setparameter = &EffectSetParameter;
    description.getparameter = &EffectGetParameter;
    return true;
}
} // namespace detail
} // namespace FMOD
