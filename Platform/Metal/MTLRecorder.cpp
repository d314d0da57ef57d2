/*
 * Keeps a process-wide log of messages sent to the layer's objects and turns its entries into
 * text. Start installs a filter and empties the log, Record appends the calls the filter accepts,
 * and Stop ends recording but leaves the log readable. One mutex guards the filter, the log and
 * the serial counter, while the atomic flag says whether recording is on. Arguments are stored as
 * plain values, so the log holds no references to the objects it mentions.
 */
#include "Metal/MTLRecorder.h"

#include "Metal/NSObject.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

std::atomic<bool> MTLRecorder::s_Recording{false};

namespace
{
struct Recording
{
    std::mutex mutex;
    MTLRecordingFilter filter;
    std::vector<MTLRecordedCall> calls;
    // Neither Start nor Clear resets it, so serials keep rising across recordings and tell calls
    // of different recordings apart.
    uint64_t nextSerial = 1;
};

// A local static is built on first use, and the language makes that thread-safe, so recording
// works even from constructors of other static objects.
Recording& TheRecording()
{
    static Recording s_Recording;
    return s_Recording;
}

// %g keeps six significant digits, so 1234567 prints as 1.23457e+06. Compare the stored numbers,
// not this text, where large sizes or offsets matter.
std::string FormatNumber(double value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

// Structures are flattened to doubles in the order of the list; integers are exact up to 2^53.
MTLRecordedValue Numbers(std::initializer_list<double> numbers)
{
    MTLRecordedValue value;
    value.kind = MTLRecordedValue::kNumbers;
    value.numbers.assign(numbers);
    return value;
}
} // namespace

// Stores number and class name in place of the pointer, so the value can still be read after the
// object is gone. Null leaves the defaults in place.
MTLRecordedValue::MTLRecordedValue(const NSObject* object)
{
    if (object == nullptr)
        return;
    kind = kObject;
    integer = static_cast<int64_t>(object->objectNumber());
    text = object->className();
}

MTLRecordedValue::MTLRecordedValue(const char* value)
{
    if (value == nullptr)
        return;
    kind = kText;
    text = value;
}

MTLRecordedValue::MTLRecordedValue(const MTLOrigin& v)
    : MTLRecordedValue(Numbers({double(v.x), double(v.y), double(v.z)}))
{
}
MTLRecordedValue::MTLRecordedValue(const MTLSize& v)
    : MTLRecordedValue(Numbers({double(v.width), double(v.height), double(v.depth)}))
{
}
// Six numbers, origin first and then size.
MTLRecordedValue::MTLRecordedValue(const MTLRegion& v)
    : MTLRecordedValue(Numbers({double(v.origin.x), double(v.origin.y), double(v.origin.z), double(v.size.width),
                                double(v.size.height), double(v.size.depth)}))
{
}
MTLRecordedValue::MTLRecordedValue(const MTLClearColor& v)
    : MTLRecordedValue(Numbers({v.red, v.green, v.blue, v.alpha}))
{
}
MTLRecordedValue::MTLRecordedValue(const MTLViewport& v)
    : MTLRecordedValue(Numbers({v.originX, v.originY, v.width, v.height, v.znear, v.zfar}))
{
}
MTLRecordedValue::MTLRecordedValue(const MTLScissorRect& v)
    : MTLRecordedValue(Numbers({double(v.x), double(v.y), double(v.width), double(v.height)}))
{
}
MTLRecordedValue::MTLRecordedValue(const NSRange& v) : MTLRecordedValue(Numbers({double(v.location), double(v.length)}))
{
}

std::string MTLRecordedValue::ToString() const
{
    switch (kind)
    {
    case kNil:
        return "nil";
    case kInteger:
        return std::to_string(integer);
    case kNumber:
        return FormatNumber(number);
    case kObject:
        return text + "#" + std::to_string(integer);
    case kText:
        return "\"" + text + "\"";
    case kBytes:
        return "<bytes>";
    case kNumbers:
    {
        std::string result = "{";
        for (size_t i = 0; i < numbers.size(); ++i)
            result += (i != 0 ? ", " : "") + FormatNumber(numbers[i]);
        return result + "}";
    }
    }
    return std::string();
}

// A receiver of class A with number 3, sent setWidth: with integer 4, reads "A#3 setWidth: (4)";
// without arguments the parentheses are left out.
std::string MTLRecordedCall::ToString() const
{
    std::string result = receiverClass + "#" + std::to_string(receiver) + " " + selector;
    if (!arguments.empty())
    {
        result += " (";
        for (size_t i = 0; i < arguments.size(); ++i)
            result += (i != 0 ? ", " : "") + arguments[i].ToString();
        result += ")";
    }
    return result;
}

void MTLRecorder::Start(MTLRecordingFilter filter)
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.filter = std::move(filter);
    recording.calls.clear();
    // Set last and under the lock, so that a Record that sees the flag there also finds the new
    // filter and an empty log.
    s_Recording.store(true, std::memory_order_release);
}

void MTLRecorder::Stop()
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    s_Recording.store(false, std::memory_order_release);
    // Releases whatever the filter captured.
    recording.filter = MTLRecordingFilter();
}

void MTLRecorder::Clear()
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    recording.calls.clear();
}

// Returns a copy, so the caller can walk it while other threads go on recording.
std::vector<MTLRecordedCall> MTLRecorder::Calls()
{
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    return recording.calls;
}

// Filters its own copy after the lock is released; the remaining calls keep their order.
std::vector<MTLRecordedCall> MTLRecorder::CallsTo(const std::string& selector)
{
    std::vector<MTLRecordedCall> calls = Calls();
    calls.erase(std::remove_if(calls.begin(), calls.end(),
                               [&selector](const MTLRecordedCall& call) { return call.selector != selector; }),
                calls.end());
    return calls;
}

std::vector<std::string> MTLRecorder::Selectors()
{
    std::vector<std::string> selectors;
    for (const MTLRecordedCall& call : Calls())
        selectors.push_back(call.selector);
    return selectors;
}

// Builds the entry before taking the lock, which keeps the locked part short and asks the receiver
// for its names outside it.
void MTLRecorder::Record(const NSObject& receiver, const char* selector, std::vector<MTLRecordedValue> arguments)
{
    MTLRecordedCall call;
    call.receiver = receiver.objectNumber();
    call.receiverClass = receiver.className();
    call.receiverLabel = receiver.label();
    call.selector = selector;
    call.arguments = std::move(arguments);
    Recording& recording = TheRecording();
    std::lock_guard<std::mutex> lock(recording.mutex);
    // Checked again under the lock because Stop may have run since the caller looked; the mutex
    // gives the ordering, so a relaxed load is enough. An empty filter accepts everything. The
    // filter runs with the mutex held, so it must not call back into the recorder, and it sees the
    // call before its serial is set.
    if (!s_Recording.load(std::memory_order_relaxed) || (recording.filter && !recording.filter(call)))
        return;
    // Rejected calls use up no serial, so the numbers within a recording have no gaps.
    call.serial = recording.nextSerial++;
    recording.calls.push_back(std::move(call));
}

// Unlike the overload without arguments, this builds a filter for Start. The list moves into the
// closure, so it lives as long as the filter; an empty list accepts nothing.
MTLRecordingFilter MTLRecorder::Selectors(std::vector<std::string> selectors)
{
    return [selectors = std::move(selectors)](const MTLRecordedCall& call)
    { return std::find(selectors.begin(), selectors.end(), call.selector) != selectors.end(); };
}

// Compares whole class names, so a subclass with a name of its own must be listed too.
MTLRecordingFilter MTLRecorder::ReceiverClasses(std::vector<std::string> classNames)
{
    return [classNames = std::move(classNames)](const MTLRecordedCall& call)
    { return std::find(classNames.begin(), classNames.end(), call.receiverClass) != classNames.end(); };
}
