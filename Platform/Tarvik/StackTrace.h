// Stack traces of script code: the script frames of the calling thread (System.Diagnostics.StackTrace),
// and the text the runtime gives an exception's stack trace.
//
// Script methods are C++ functions, so a stack walk is a machine stack walk (GCC's libbacktrace) whose
// frames are mapped to registered script methods by their linkage names; frames of anything else (the
// engine, the runtime, the standard library) are dropped. File and line come from the line tables; a
// build without them gives frames without a location.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/Object.h"

#include <cstdint>
#include <string>

namespace Tarvik
{

class Method;

struct StackFrame
{
    const Method* method = nullptr;
    const char* file = nullptr; // null without file information
    int32_t line = 0;
};

class StackTrace final : public Object
{
    TARVIK_CLASS(StackTrace, Object)

public:
    static constexpr int32_t kMaxMachineFrames = 128;

    StackTrace() : StackTrace(0, false) {}
    // The script frames of the calling thread, innermost first, without the first `skipFrames` of them.
    StackTrace(int32_t skipFrames, bool needFileInfo);

    // The script frames among machine return addresses (innermost first).
    static StackTrace* FromMachineFrames(const uintptr_t* addresses, int32_t count, bool needFileInfo);

    int32_t FrameCount() const;
    // Bounds-checked: IndexOutOfRangeException.
    StackFrame GetFrame(int32_t index) const;
    // The runtime's text: one line per frame, as RuntimeFrameText writes it, each ending in a line feed.
    String* ToString() override;

private:
    void Fill(const uintptr_t* addresses, int32_t count, int32_t skipFrames, bool needFileInfo);
    Array<uint8_t>* m_frames = nullptr; // packed StackFrame records; they hold no script references
};

// Return addresses of the calling thread, innermost first, without this function's own frame and `skip`
// more; at most `capacity` of them. Returns the count.
int32_t CaptureMachineFrames(uintptr_t* addresses, int32_t capacity, int32_t skip);

// The runtime's frame line: "  at Namespace.Type:Method (ParamType,ParamType) [0x00000] in file:line",
// without the part from " [0x00000]" when the frame has no file.
std::string RuntimeFrameText(const StackFrame& frame);

} // namespace Tarvik
