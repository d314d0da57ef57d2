/*
 * Implements the graphics device interface by writing down the calls it gets, so that tests can
 * check what was asked and in which order. The operation lists expand into one method per entry:
 * the arguments are turned into text and stored under a lock, and then the base class or a neutral
 * value gives the answer. The query methods read the stored calls back. The nested stereo recorder
 * keeps its own list of finished text instead.
 */
#include "Tests/Support/RecordingGfxDevice.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"

#include <cstdio>
#include <type_traits>

namespace
{
void Append(std::string& out, const char* format, double value)
{
    char text[64];
    // %g keeps six significant digits, so 0.1f prints as 0.1, without the digits that widening to
    // double brings out.
    snprintf(text, sizeof(text), format, value);
    out += text;
}

void FormatArgument(std::string& out, const Matrix4x4f& m)
{
    out += "[";
    for (int i = 0; i < 16; ++i)
    {
        if (i != 0)
            out += " ";
        Append(out, "%g", m.m_Data[i]);
    }
    out += "]";
}

void FormatArgument(std::string& out, const RectInt& r)
{
    out += "{" + std::to_string(r.x) + " " + std::to_string(r.y) + " " + std::to_string(r.width) + " " +
           std::to_string(r.height) + "}";
}

void FormatArgument(std::string& out, const ColorRGBAf& c)
{
    out += "(";
    Append(out, "%g", c.r);
    out += " ";
    Append(out, "%g", c.g);
    out += " ";
    Append(out, "%g", c.b);
    out += " ";
    Append(out, "%g", c.a);
    out += ")";
}

// Catches the types without an overload of their own. bool is tested before the integral types,
// which include it, and character pointers before pointers in general, so that text shows up as
// text; enums print as their number.
template <class T> void FormatArgument(std::string& out, const T& value)
{
    if constexpr (std::is_same_v<T, bool>)
        out += value ? "true" : "false";
    else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>)
        out += std::to_string((long long)value);
    else if constexpr (std::is_floating_point_v<T>)
        Append(out, "%g", (double)value);
    else if constexpr (std::is_same_v<T, const char*> || std::is_same_v<T, char*>)
        out += value != nullptr ? "\"" + std::string(value) + "\"" : "null";
    else if constexpr (std::is_pointer_v<T>)
        out += value == nullptr ? "null" : "ptr"; // addresses differ between runs
    else
        out += "{...}";
}

// Zero, null or an empty value by type, and false for bool; only the readiness question is
// answered with true.
template <class R> R NeutralAnswer(GfxDeviceOperation operation)
{
    if constexpr (std::is_void_v<R>)
        return;
    else if constexpr (std::is_same_v<R, bool>)
        return operation == kGfxOpIsReadyForFrame;
    else
        return R{};
}
} // namespace

class RecordingGfxDevice::Recorder
{
public:
    Recorder(RecordingGfxDevice& device, GfxDeviceOperation operation) : m_Device(device), m_Operation(operation) {}

    // The text is built during the call, while what the arguments point to can still be read, and
    // before the lock is taken, so the lock covers only the append.
    template <class... Args> void operator()(const Args&... args)
    {
        Call call{m_Operation, std::string()};
        bool first = true;
        auto add = [&](const auto& argument)
        {
            if (!first)
                call.arguments += ", ";
            first = false;
            FormatArgument(call.arguments, argument);
        };
        (add(args), ...);
        (void)add;
        std::lock_guard<std::mutex> lock(m_Device.m_CallsMutex);
        m_Device.m_Calls.push_back(std::move(call));
    }

private:
    RecordingGfxDevice& m_Device;
    GfxDeviceOperation m_Operation;
};

RecordingGfxDevice::RecordingGfxDevice(GfxDeviceRenderer renderer) : GfxThreadableDevice(kMemGfxDevice)
{
    m_Renderer = renderer;
}

RecordingGfxDevice::~RecordingGfxDevice()
{
    // Virtual calls made during this destructor still reach the overrides of this class; in a base
    // destructor they no longer would.
    ReleaseBaseResources();
}

#define ZORVA_RECORDING_ANSWER_BASE(ret, name, args) return GfxThreadableDevice::name args;
#define ZORVA_RECORDING_ANSWER_ABSTRACT(ret, name, args) return NeutralAnswer<ret>(kGfxOp##name);
// The args entry carries its own parentheses, so Recorder(...) args calls operator() on a
// temporary, and name args forms the base call. The kind, BASE or ABSTRACT, picks the answer
// macro.
#define ZORVA_RECORDING_DEFINE(kind, ret, name, params, args)                                                          \
    ret RecordingGfxDevice::name params                                                                                \
    {                                                                                                                  \
        Recorder(*this, kGfxOp##name) args;                                                                            \
        ZORVA_RECORDING_ANSWER_##kind(ret, name, args)                                                                 \
    }
ZORVA_GFX_DEVICE_OPERATIONS(ZORVA_RECORDING_DEFINE)
ZORVA_GFX_THREADABLE_DEVICE_OPERATIONS(ZORVA_RECORDING_DEFINE)
#undef ZORVA_RECORDING_DEFINE

size_t RecordingGfxDevice::CountCalls(GfxDeviceOperation operation) const
{
    size_t count = 0;
    for (const Call& call : m_Calls)
        count += call.operation == operation ? 1 : 0;
    return count;
}

// Searches from the newest call back. An empty string means no such call or a call without
// arguments; CountCalls tells the two apart.
std::string RecordingGfxDevice::LastArguments(GfxDeviceOperation operation) const
{
    for (size_t i = m_Calls.size(); i-- > 0;)
    {
        if (m_Calls[i].operation == operation)
            return m_Calls[i].arguments;
    }
    return std::string();
}

// Like the two queries above, takes no lock, so it belongs after the threads that use the device
// are done.
std::string RecordingGfxDevice::Describe() const
{
    std::string text;
    for (const Call& call : m_Calls)
        text += std::string(GetGfxDeviceOperationName(call.operation)) + "(" + call.arguments + ")\n";
    return text;
}

namespace
{
// Serves the stereo calls: a string goes in without quotes, unlike a const char*, and without this
// overload it would print as {...}.
void FormatArgument(std::string& out, const std::string& text)
{
    out += text;
}

template <class... Args> void RecordStereo(std::vector<std::string>& calls, const char* name, const Args&... args)
{
    std::string text = std::string(name) + "(";
    bool first = true;
    auto add = [&](const auto& argument)
    {
        if (!first)
            text += ", ";
        first = false;
        FormatArgument(text, argument);
    };
    (add(args), ...);
    (void)add;
    calls.push_back(text + ")");
}
} // namespace

void RecordingGfxDevice::StereoRecorder::SetViewport(const RectInt& rect)
{
    RecordStereo(calls, "SetViewport", rect);
}

void RecordingGfxDevice::StereoRecorder::EnableScissor()
{
    RecordStereo(calls, "EnableScissor");
}

void RecordingGfxDevice::StereoRecorder::SetScissorRect(const RectInt& rect)
{
    RecordStereo(calls, "SetScissorRect", rect);
}

void RecordingGfxDevice::StereoRecorder::SetStereoEye(int eye, bool indexOnly)
{
    RecordStereo(calls, "SetStereoEye", eye, indexOnly);
}

void RecordingGfxDevice::StereoRecorder::CreateConstantBuffer(int slot, const StereoBufferKey& key, int size,
                                                              const void*)
{
    // The contents pointer is not recorded, here or in UploadBuffer, so tests can check only slot,
    // key and size.
    RecordStereo(calls, "CreateConstantBuffer", slot, key.text, size);
}

void RecordingGfxDevice::StereoRecorder::UploadBuffer(int slot, const void*)
{
    RecordStereo(calls, "UploadBuffer", slot);
}

void RecordingGfxDevice::StereoRecorder::UploadMatrix(int slot, int offset, const Matrix4x4f& matrix)
{
    RecordStereo(calls, "UploadMatrix", slot, offset, matrix);
}

void RecordingGfxDevice::StereoRecorder::UploadVector(int slot, int offset, const float* vector)
{
    std::string values = "(";
    for (int i = 0; i < 4; ++i)
    {
        if (i != 0)
            values += " ";
        Append(values, "%g", vector[i]);
    }
    // The vector passes as one ready-made string: slot 1, offset 16 and the values 1, 0, 0, 0.5
    // give UploadVector(1, 16, (1 0 0 0.5)).
    RecordStereo(calls, "UploadVector", slot, offset, values + ")");
}

void RecordingGfxDevice::StereoRecorder::DrawStereo(const StereoDrawArguments& arguments, bool doubleInstances)
{
    RecordStereo(calls, "DrawStereo", arguments.rangeCount, doubleInstances);
}
