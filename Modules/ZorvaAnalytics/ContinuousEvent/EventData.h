/*
 * Update drives everything: it advances two timers, takes a sample from the collector when the
 * interval is due and feeds it to AddSample, and calls Report when the period is due. Report turns
 * the running sums into final figures, hands the event to the dispatcher and then resets the
 * statistics, so a dispatcher has to call WriteFields before Dispatch returns. Configure sets the
 * timing and the histogram bounds beforehand. Only the reference count is atomic; timers and
 * statistics have no lock and need a single caller at a time.
 */
#pragma once
// Continuous events: values sampled from a collector every interval, folded into running statistics (min, max,
// Welford's mean and variance, the collector's own cost) and an optional histogram, and handed to a dispatcher
// every period, which writes them into an analytics event. One template serves every sample type; the traits
// hold what differs (reset values, lowest bound, threshold parsing, the key format, the written type).

#include "Modules/ZorvaAnalytics/ContinuousEvent/EventDataConfig.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <map>
#include <type_traits>

namespace ZorvaEngine
{
namespace Analytics
{
namespace ContinuousEvent
{
// Shared objects start with one reference, the creator's; the last release destroys them.
class RefCount
{
public:
    RefCount() = default;
    RefCount(const RefCount&) = delete;
    RefCount& operator=(const RefCount&) = delete;
    // Virtual because Release deletes through a RefCount pointer, whatever the derived type.
    virtual ~RefCount() = default;

    void AddRef() { m_Count.fetch_add(1, std::memory_order_seq_cst); }
    // True when this released the last reference and the object is gone.
    bool Release()
    {
        // fetch_sub answers the count before the subtraction, so exactly one caller sees 1 and
        // does the deletion.
        if (m_Count.fetch_sub(1, std::memory_order_seq_cst) != 1)
            return false;
        RefCount* self = this;
        ZORVA_DELETE(self, kMemDefault);
        return true;
    }
    int32_t GetRefCount() const { return m_Count.load(); }

private:
    std::atomic<int32_t> m_Count{1};
};

class Collector : public RefCount
{
};

template <class T> class CollectorT : public Collector
{
public:
    // Called from Update at most once per call, with its duration measured and added to the
    // reported cost.
    virtual T Collect() = 0;
};

class EventData;

class IEventDataDispatcher
{
public:
    virtual ~IEventDataDispatcher() = default;
    virtual void Dispatch(EventData& eventData) = 0;
};

class TemplateTypeSafety
{
};

// The face of an event that hides its sample type, so a dispatcher can handle every kind alike.
// Timing and flags live here; statistics and histogram belong to the typed part.
class EventData : public RefCount, public TemplateTypeSafety
{
public:
    virtual void Update(IEventDataDispatcher& dispatcher, float dt) = 0;
    virtual void Reset(bool resetTimers) = 0;
    virtual void Refresh() {}
    virtual void Report(IEventDataDispatcher& dispatcher) = 0;
    virtual void WriteFields(JSONWrite& params) = 0;
    // Name, flags, interval and period; the typed part adds the thresholds.
    virtual void Configure(const core::string& fullName, bool enabled, const EventDataConfig& config)
    {
        // The timers are left alone, so a new interval or period is measured against the time
        // already gathered.
        m_Name = fullName;
        m_Enabled = enabled;
        m_Interval = config.interval;
        m_Period = config.period;
        m_Custom = config.custom;
    }

    const core::string& GetName() const { return m_Name; }
    bool IsEnabled() const { return m_Enabled; }
    bool IsCustom() const { return m_Custom; }
    float GetInterval() const { return m_Interval; }
    float GetPeriod() const { return m_Period; }
    float GetIntervalTimer() const { return m_IntervalTimer; }
    float GetPeriodTimer() const { return m_PeriodTimer; }

protected:
    core::string m_Name{kMemString};
    float m_IntervalTimer = 0.0f;
    float m_PeriodTimer = 0.0f;
    float m_Interval = 0.0f;
    float m_Period = 0.0f;
    bool m_Enabled = true;
    bool m_Custom = false;
};

// Splits a thresholds text at commas (empty parts dropped) and trims blanks and tabs off each part.
void SplitThresholds(const core::string& text, dynamic_array<core::string>& parts);
// An object named `name` with one member per key text, in byte order of the keys (the histograms of analytics
// events).
void WriteCountsObject(JSONWrite& params, const char* name, const std::map<core::string, int32_t>& counts);

// Stat is the type the statistics are accumulated in and Written the type that goes into the JSON.
// The integer kinds accumulate in double so that the mean keeps its fraction between samples.
template <class T> struct EventDataTraits;

template <> struct EventDataTraits<float>
{
    typedef float Stat;
    typedef float Written;
    // The reset values sit at the opposite ends of the range, so the first ordinary sample
    // replaces both minimum and maximum.
    static Stat MinReset() { return FLT_MAX; }
    static Stat MaxReset() { return -FLT_MAX; }
    static float Lowest() { return -FLT_MAX; }
    static float Parse(const core::string& text) { return StringToFloat(text.c_str()); }
    static float Bucketed(Stat sample) { return sample; }
    static void Key(char* out, size_t size, float bound) { std::snprintf(out, size, "%6.6f", static_cast<double>(bound)); }
};

template <> struct EventDataTraits<double>
{
    typedef double Stat;
    typedef double Written;
    static Stat MinReset() { return DBL_MAX; }
    static Stat MaxReset() { return -DBL_MAX; }
    static double Lowest() { return -DBL_MAX; }
    static double Parse(const core::string& text) { return static_cast<double>(StringToFloat(text.c_str())); }
    static double Bucketed(Stat sample) { return sample; }
    static void Key(char* out, size_t size, double bound) { std::snprintf(out, size, "%6.6f", bound); }
};

template <> struct EventDataTraits<int>
{
    typedef double Stat;
    typedef int32_t Written;
    static Stat MinReset() { return 2147483647.0; }
    static Stat MaxReset() { return -2147483647.0; }
    static int Lowest() { return -2147483647; }
    static int Parse(const core::string& text) { return StringToInt(text.c_str(), text.size()); }
    // Brings a sample back from the statistics type to the type of the bounds, which it is
    // compared with.
    static int Bucketed(Stat sample) { return static_cast<int>(sample); }
    static void Key(char* out, size_t size, int bound) { std::snprintf(out, size, "%d", bound); }
};

template <> struct EventDataTraits<unsigned long long>
{
    typedef double Stat;
    typedef uint64_t Written;
    // This is 2 to the power 64, one above the largest value of the type; WrittenValue would
    // saturate it to that largest value.
    static Stat MinReset() { return 18446744073709551616.0; }
    static Stat MaxReset() { return 0.0; }
    static unsigned long long Lowest() { return 0; }
    static unsigned long long Parse(const core::string& text) { return StringToUInt64(text.c_str(), text.size()); }
    static unsigned long long Bucketed(Stat sample) { return static_cast<unsigned long long>(sample); }
    static void Key(char* out, size_t size, unsigned long long bound) { std::snprintf(out, size, "%llu", bound); }
};

template <> struct EventDataTraits<long long>
{
    typedef double Stat;
    typedef int64_t Written;
    static Stat MinReset() { return 9223372036854775808.0; }
    static Stat MaxReset() { return -9223372036854775808.0; }
    static long long Lowest() { return -9223372036854775807LL; }
    static long long Parse(const core::string& text) { return StringToInt64(text.c_str(), text.size()); }
    static long long Bucketed(Stat sample) { return static_cast<long long>(sample); }
    static void Key(char* out, size_t size, long long bound) { std::snprintf(out, size, "%lld", bound); }
};

// A statistic in its written type, truncated toward zero; integer types saturate where a value lies beyond them.
template <class W, class S> W WrittenValue(S value)
{
    if constexpr (std::is_floating_point_v<W>)
        return static_cast<W>(value);
    else
    {
        // The range is checked before the cast because converting an out-of-range double to an
        // integer is undefined.
        const double v = static_cast<double>(value);
        // Written as a negated comparison so that NaN, which fails every comparison, also ends
        // here and gives the lowest value.
        if (!(v >= static_cast<double>(std::numeric_limits<W>::lowest())))
            return std::numeric_limits<W>::lowest();
        // The largest 64-bit values round up when converted to double, int64's to 2 to the power
        // 63. Testing for strictly less keeps that rounded bound itself out of the cast.
        if (!(v < static_cast<double>(std::numeric_limits<W>::max())))
            return std::numeric_limits<W>::max();
        return static_cast<W>(v);
    }
}

template <class T> class EventDataT : public EventData
{
public:
    typedef EventDataTraits<T> Traits;
    typedef typename Traits::Stat Stat;

    // Takes a reference of its own, given back in the destructor; the creator still has to release
    // the one it started with. A null collector is allowed.
    explicit EventDataT(CollectorT<T>* collector) : m_Collector(collector)
    {
        if (m_Collector != nullptr)
            m_Collector->AddRef();
        // The members start at 0, which would be a wrong minimum for positive samples; this puts
        // the proper reset values in.
        Reset(false);
    }
    ~EventDataT() override
    {
        if (m_Collector != nullptr)
            m_Collector->Release();
    }

    // Folds one sample into the statistics without storing it. Samples 2, 4 and 6 move the mean
    // through 2, 3 and 4 and the squared sum through 0, 2 and 8; Report then divides 8 by 2 for a
    // variance of 4.
    void AddSample(Stat x)
    {
        if (x < m_Min)
            m_Min = x;
        if (x > m_Max)
            m_Max = x;
        ++m_Count;
        const Stat d = x - m_Mean;
        m_Mean += d / static_cast<Stat>(m_Count);
        // Uses the old distance d times the distance from the updated mean, so the mean has to be
        // changed before this line.
        m_M2 += d * (x - m_Mean);
        if (m_Thresholds.empty())
            return;
        // The largest bound is never compared: everything above the one below it goes to the last counter.
        const T value = Traits::Bucketed(x);
        // With bounds lowest, 10 and 20, a value of 5 or 10 goes to counter 1, and both 15 and 25
        // go to counter 2. Counter 0 takes only values at or below the lowest bound.
        const size_t last = m_Thresholds.size() - 1;
        size_t bucket = last;
        for (size_t i = 0; i < last; ++i)
            if (value <= m_Thresholds[i])
            {
                bucket = i;
                break;
            }
        ++m_BucketCounts[bucket];
    }

    // Replaces the histogram and loses its counts; a count of 0 or a null pointer removes it
    // altogether. The values may come in any order.
    void SetThresholds(size_t count, const T* values)
    {
        m_Thresholds.clear_dealloc();
        m_BucketCounts.clear_dealloc();
        if (count == 0 || values == nullptr)
            return;
        m_Thresholds.reserve(count + 1);
        // The extra lowest bound sorts to the front, so two given thresholds make three bounds and
        // three counters.
        m_Thresholds.push_back(Traits::Lowest());
        for (size_t i = 0; i < count; ++i)
            m_Thresholds.push_back(values[i]);
        // AddSample stops at the first bound that is not below the value, which works only on
        // sorted bounds.
        std::sort(m_Thresholds.begin(), m_Thresholds.end());
        m_BucketCounts.resize_initialized(count + 1, 0);
    }

    // Takes at most one sample and sends at most one report per call. While the event is disabled,
    // the timers stand still as well.
    void Update(IEventDataDispatcher& dispatcher, float dt) override
    {
        if (!m_Enabled)
            return;
        m_IntervalTimer += dt;
        m_PeriodTimer += dt;
        if (m_IntervalTimer >= m_Interval)
        {
            if (m_Collector != nullptr)
            {
                const uint64_t start = ReadTimerTicks();
                const T value = m_Collector->Collect();
                const uint64_t ticks = ReadTimerTicks() - start;
                // Converts the ticks to the unit of the cost total; adding 0.5 rounds to the
                // nearest whole number instead of down.
                m_CollectorNs += static_cast<uint64_t>(static_cast<double>(ticks) * GetTimebaseRatio() + 0.5);
                AddSample(static_cast<Stat>(value));
            }
            // Subtracting keeps the overshoot: with an interval of 1, a step of 2.5 takes one
            // sample and leaves 1.5, so the next call samples again.
            m_IntervalTimer -= m_Interval;
        }
        if (m_PeriodTimer >= m_Period)
        {
            // Has to come before the subtraction, because WriteFields reads the elapsed time from
            // the period timer.
            Report(dispatcher);
            m_PeriodTimer -= m_Period;
        }
    }

    // Clears the statistics and counters but keeps the histogram bounds. Report passes false so
    // that the running timers are not disturbed.
    void Reset(bool resetTimers) override
    {
        m_Min = Traits::MinReset();
        m_Max = Traits::MaxReset();
        m_Mean = 0;
        m_M2 = 0;
        m_Count = 0;
        m_CollectorNs = 0;
        for (int32_t& bucket : m_BucketCounts)
            bucket = 0;
        if (resetTimers)
        {
            m_IntervalTimer = 0.0f;
            m_PeriodTimer = 0.0f;
        }
    }

    // With no sample nothing goes out, but the statistics start again all the same.
    void Report(IEventDataDispatcher& dispatcher) override
    {
        if (m_Count != 0)
        {
            // Turns the total cost into an average per sample, in place; the reset below clears it
            // again.
            m_CollectorNs /= static_cast<uint64_t>(m_Count);
            // Two samples would divide by 1, and a single one leaves the sum at 0, so neither
            // needs the division.
            if (m_Count > 2)
                m_M2 /= static_cast<Stat>(m_Count - 1);
            dispatcher.Dispatch(*this);
        }
        Reset(false);
    }

    // Expects the figures as Report prepares them. Called at another time, it would write the
    // undivided squared sum as the variance and the total collector cost instead of the average.
    void WriteFields(JSONWrite& params) override
    {
        typedef typename Traits::Written W;
        W min = WrittenValue<W>(m_Min);
        W max = WrittenValue<W>(m_Max);
        W mean = WrittenValue<W>(m_Mean);
        W variance = WrittenValue<W>(m_M2);
        params.Transfer(min, "min");
        params.Transfer(max, "max");
        params.Transfer(mean, "mean");
        params.Transfer(variance, "variance");
        int32_t count = m_Count;
        params.Transfer(count, "count");
        // Seconds to whole milliseconds: a timer at 60.5 gives 60500.
        uint64_t elapsed = static_cast<uint64_t>(m_PeriodTimer * 1000.0f);
        params.Transfer(elapsed, "elapsed_time_ms");
        if (m_Collector != nullptr)
        {
            uint64_t cost = m_CollectorNs;
            params.Transfer(cost, "collector_perf_ns");
        }
        if (m_Thresholds.empty())
            return;
        std::map<core::string, int32_t> counts;
        for (size_t i = 0; i < m_Thresholds.size(); ++i)
        {
            // Counters at zero are left out, so a reader must take a missing key as no samples.
            if (m_BucketCounts[i] == 0)
                continue;
            // Large enough for the longest key: the lowest double printed with %6.6f takes 317
            // characters and the terminator.
            char key[400];
            Traits::Key(key, sizeof(key), m_Thresholds[i]);
            counts.emplace(core::string(key), m_BucketCounts[i]); // a key met twice keeps its first count
        }
        WriteCountsObject(params, "histogram", counts);
    }

    void Configure(const core::string& fullName, bool enabled, const EventDataConfig& config) override
    {
        EventData::Configure(fullName, enabled, config);
        // An empty text keeps the bounds already set. A text of commas alone gives no parts and so
        // removes the histogram.
        if (config.histogram_thresholds.empty())
            return;
        dynamic_array<core::string> parts(kMemTempAlloc);
        SplitThresholds(config.histogram_thresholds, parts);
        dynamic_array<T> values(kMemTempAlloc);
        values.reserve(parts.size());
        for (const core::string& part : parts)
            values.push_back(Traits::Parse(part));
        SetThresholds(values.size(), values.data());
    }

    int32_t GetCount() const { return m_Count; }
    Stat GetMin() const { return m_Min; }
    Stat GetMax() const { return m_Max; }
    Stat GetMean() const { return m_Mean; }
    Stat GetM2() const { return m_M2; }
    const dynamic_array<T>& GetThresholds() const { return m_Thresholds; }
    const dynamic_array<int32_t>& GetBucketCounts() const { return m_BucketCounts; }
    CollectorT<T>* GetCollector() const { return m_Collector; }

private:
    int32_t m_Count = 0;
    Stat m_Min = 0;
    Stat m_Max = 0;
    Stat m_Mean = 0;
    // The sum of squared distances from the mean while samples come in; Report divides it into the
    // variance just before dispatch.
    Stat m_M2 = 0;
    uint64_t m_CollectorNs = 0;
    // May be null: then Update takes no samples and no cost is written, but samples can still be
    // given through AddSample.
    CollectorT<T>* m_Collector;
    // Sorted, with the traits' lowest value included, and always as long as m_BucketCounts; both
    // are empty when there is no histogram.
    dynamic_array<T> m_Thresholds{kMemDefault};
    dynamic_array<int32_t> m_BucketCounts{kMemDefault};
};
} // namespace ContinuousEvent
} // namespace Analytics
} // namespace ZorvaEngine
