#pragma once
// The recorder of our Metal layer: while a recording runs, every message that asks the layer to change
// something or to do work (setters, creations, encodes, commits; not property reads) is kept as its receiver,
// its selector as Metal spells it ("setVertexBuffer:offset:atIndex:") and its arguments. Receivers and object
// arguments are kept by their object number and class name, never by address, so a recording outlives them.
// A filter chooses which calls are kept. Any thread.

#include "Metal/MTLTypes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <type_traits>
#include <vector>

class NSObject;

struct MTLRecordedValue
{
    enum Kind : uint8_t
    {
        kNil,     // a nil object or a null pointer
        kInteger, // integers, booleans and enumerations
        kNumber,  // floating point
        kObject,  // object number in `integer`, class name in `text`
        kText,
        kNumbers, // a structure: its members in declaration order
        kBytes,   // a non-null pointer to bytes; their content is not kept
    };
    Kind kind = kNil;
    int64_t integer = 0;
    double number = 0.0;
    std::string text;
    std::vector<double> numbers;

    MTLRecordedValue() = default;
    template <class T, std::enable_if_t<std::is_integral_v<T> || std::is_enum_v<T>, int> = 0>
    MTLRecordedValue(T value) : kind(kInteger), integer(static_cast<int64_t>(value))
    {
    }
    MTLRecordedValue(double value) : kind(kNumber), number(value) {}
    MTLRecordedValue(float value) : kind(kNumber), number(value) {}
    MTLRecordedValue(const NSObject* object);
    MTLRecordedValue(const char* text);
    MTLRecordedValue(const std::string& text) : kind(kText), text(text) {}
    MTLRecordedValue(const void* bytes) : kind(bytes != nullptr ? kBytes : kNil) {}
    MTLRecordedValue(const MTLOrigin& value);
    MTLRecordedValue(const MTLSize& value);
    MTLRecordedValue(const MTLRegion& value);
    MTLRecordedValue(const MTLClearColor& value);
    MTLRecordedValue(const MTLViewport& value);
    MTLRecordedValue(const MTLScissorRect& value);
    MTLRecordedValue(const NSRange& value);

    std::string ToString() const;
};

struct MTLRecordedCall
{
    uint64_t serial = 0;   // order of recording, over every thread
    uint64_t receiver = 0; // object number
    std::string receiverClass;
    std::string receiverLabel;
    std::string selector;
    std::vector<MTLRecordedValue> arguments;

    // "MTLRenderCommandEncoder#12 setVertexBuffer:offset:atIndex: (MTLBuffer#9, 256, 1)".
    std::string ToString() const;
};

typedef std::function<bool(const MTLRecordedCall& call)> MTLRecordingFilter;

class MTLRecorder
{
public:
    // Starts a recording (dropping what an earlier one kept); only calls the filter keeps are kept (all without one).
    static void Start(MTLRecordingFilter filter = MTLRecordingFilter());
    static void Stop();
    static bool IsRecording() { return s_Recording.load(std::memory_order_acquire); }
    static void Clear();

    static std::vector<MTLRecordedCall> Calls();
    static std::vector<MTLRecordedCall> CallsTo(const std::string& selector);
    // The selectors of the kept calls, in order.
    static std::vector<std::string> Selectors();

    static void Record(const NSObject& receiver, const char* selector, std::vector<MTLRecordedValue> arguments);

    // Filters tests use.
    static MTLRecordingFilter Selectors(std::vector<std::string> selectors);
    static MTLRecordingFilter ReceiverClasses(std::vector<std::string> classNames);

private:
    static std::atomic<bool> s_Recording;
};
