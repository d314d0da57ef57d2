#include "Tarvik/StackTrace.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Internal.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <backtrace.h>

#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Tarvik
{
namespace
{
void IgnoreError(void*, const char*, int) {}

backtrace_state* State()
{
    // Threaded: walks run on every thread that runs script code. The state lives for the process.
    static backtrace_state* const state = backtrace_create_state(nullptr, 1, &IgnoreError, nullptr);
    return state;
}

// Machine code of registered script methods, by linkage name, and the script frames of each return address
// seen so far. Both grow only; a class registered after a walk is indexed on the next one.
class MethodIndex
{
public:
    static MethodIndex& Get()
    {
        static MethodIndex* const index = new MethodIndex();
        return *index;
    }

    // The script frames at one return address: the inlined ones first, then the function's own.
    const std::vector<StackFrame>& Resolve(uintptr_t address)
    {
        std::lock_guard lock(m_mutex);
        auto found = m_byAddress.find(address);
        if (found != m_byAddress.end())
            return found->second;
        IndexNewClasses();
        std::vector<StackFrame>& frames = m_byAddress[address];
        // The line tables report the inlined functions first, then the function itself.
        std::vector<LineInfo> lines;
        backtrace_pcinfo(State(), address, &OnLineInfo, &IgnoreError, &lines);
        for (std::size_t i = 0; i < lines.size(); ++i)
        {
            const Method* method = FindByName(lines[i].function);
            // Functions of internal linkage carry no linkage name in the line tables; the symbol table
            // names the outermost one.
            if (method == nullptr && i + 1 == lines.size())
                method = FindBySymbol(address);
            if (method != nullptr)
                frames.push_back({method, lines[i].file, lines[i].line});
        }
        if (lines.empty())
            if (const Method* method = FindBySymbol(address))
                frames.push_back({method, nullptr, 0});
        return frames;
    }

private:
    struct LineInfo
    {
        const char* function;
        const char* file;
        int32_t line;
    };

    static int OnLineInfo(void* data, uintptr_t, const char* file, int line, const char* function)
    {
        static_cast<std::vector<LineInfo>*>(data)->push_back({function, file, line});
        return 0;
    }

    const Method* FindByName(const char* name) const
    {
        if (name == nullptr)
            return nullptr;
        auto found = m_byName.find(name);
        return found != m_byName.end() ? found->second : nullptr;
    }

    static void OnSymbolOfFrame(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
    {
        *static_cast<const char**>(data) = symbol;
    }

    const Method* FindBySymbol(uintptr_t address) const
    {
        const char* symbol = nullptr;
        backtrace_syminfo(State(), address, &OnSymbolOfFrame, &IgnoreError, &symbol);
        return FindByName(symbol);
    }

    struct Naming
    {
        MethodIndex* index;
        const Method* method;
    };

    static void OnSymbolOfMethod(void* data, uintptr_t, const char* symbol, uintptr_t, uintptr_t)
    {
        auto* naming = static_cast<Naming*>(data);
        if (symbol == nullptr)
            return;
        const Method*& slot = naming->index->m_byName[symbol];
        // A base-class function registered again by a derived class names the class that declares it.
        if (slot == nullptr || slot->GetClass()->DerivesFrom(naming->method->GetClass()))
            slot = naming->method;
    }

    // The machine address of a method's C++ function; 0 when it has none of its own here (constructors,
    // open generic methods, virtual functions of classes that cannot be instantiated).
    static uintptr_t CodeAddress(const Method* method)
    {
        if (method->IsGenericDefinition() || method->IsConstructor())
            return 0;
        // Itanium C++ ABI: a function pointer, or a member function pointer {ptr, this adjustment} whose
        // ptr is the address, or one plus the vtable offset for a virtual function.
        uintptr_t words[2];
        std::memcpy(words, method->FunctionStorage(), sizeof(words));
        const uintptr_t ptr = words[0];
        if (ptr == 0 || method->IsStatic() || (ptr & 1) == 0)
            return ptr;
        Class* klass = method->GetClass();
        Object* (*construct)(void*) = klass->Constructor();
        if (construct == nullptr || klass->IsValueType() || klass->IsAbstract())
            return 0;
        // The class's own vtable, from an object built in scratch memory the collector never sees.
        std::vector<std::max_align_t> scratch(static_cast<std::size_t>(klass->InstanceSize()) /
                                                  sizeof(std::max_align_t) +
                                              1);
        construct(scratch.data());
        const char* object = reinterpret_cast<const char*>(scratch.data()) + static_cast<ptrdiff_t>(words[1]);
        const char* vtable = *reinterpret_cast<const char* const*>(object);
        return *reinterpret_cast<const uintptr_t*>(vtable + (ptr - 1));
    }

    void IndexNewClasses()
    {
        std::vector<Class*> classes;
        {
            std::lock_guard registry(Registry::Mutex());
            const std::vector<Class*>& all = Registry::AllClasses();
            classes.assign(all.begin() + static_cast<ptrdiff_t>(m_indexedClasses), all.end());
            m_indexedClasses = all.size();
        }
        for (Class* klass : classes)
        {
            if (klass->IsGenericDefinition() || klass->IsArray())
                continue;
            klass->EnsureDescribed();
            for (const Method* method : klass->Methods())
            {
                uintptr_t address = CodeAddress(method);
                if (address == 0)
                    continue;
                Naming naming{this, method};
                backtrace_syminfo(State(), address, &OnSymbolOfMethod, &IgnoreError, &naming);
            }
        }
    }

    std::mutex m_mutex;
    std::size_t m_indexedClasses = 0;
    std::unordered_map<std::string, const Method*> m_byName;
    std::unordered_map<uintptr_t, std::vector<StackFrame>> m_byAddress;
};

struct Capture
{
    uintptr_t* addresses;
    int32_t capacity;
    int32_t count;
};

int OnMachineFrame(void* data, uintptr_t address)
{
    auto* capture = static_cast<Capture*>(data);
    // The walk ends in a frame without a return address (all ones on x86-64).
    if (address == 0 || address == ~uintptr_t(0))
        return 1;
    capture->addresses[capture->count++] = address;
    return capture->count == capture->capacity ? 1 : 0;
}
} // namespace

int32_t CaptureMachineFrames(uintptr_t* addresses, int32_t capacity, int32_t skip)
{
    if (capacity <= 0)
        return 0;
    Capture capture{addresses, capacity, 0};
    // One more for this function's own frame.
    backtrace_simple(State(), skip + 1, &OnMachineFrame, &IgnoreError, &capture);
    return capture.count;
}

StackTrace::StackTrace(int32_t skipFrames, bool needFileInfo)
{
    uintptr_t addresses[kMaxMachineFrames];
    int32_t count = CaptureMachineFrames(addresses, kMaxMachineFrames, 0);
    Fill(addresses, count, skipFrames, needFileInfo);
}

StackTrace* StackTrace::FromMachineFrames(const uintptr_t* addresses, int32_t count, bool needFileInfo)
{
    auto* trace = New<StackTrace>(UninitTag{});
    trace->Fill(addresses, count, 0, needFileInfo);
    return trace;
}

void StackTrace::Fill(const uintptr_t* addresses, int32_t count, int32_t skipFrames, bool needFileInfo)
{
    std::vector<StackFrame> frames;
    MethodIndex& index = MethodIndex::Get();
    for (int32_t i = 0; i < count; ++i)
    {
        for (StackFrame frame : index.Resolve(addresses[i]))
        {
            if (skipFrames > 0)
            {
                --skipFrames;
                continue;
            }
            if (!needFileInfo)
                frame = {frame.method, nullptr, 0};
            frames.push_back(frame);
        }
    }
    m_frames = Array<uint8_t>::New(static_cast<int64_t>(frames.size() * sizeof(StackFrame)));
    if (!frames.empty())
        std::memcpy(m_frames->Items(), frames.data(), frames.size() * sizeof(StackFrame));
}

int32_t StackTrace::FrameCount() const
{
    return m_frames == nullptr ? 0 : static_cast<int32_t>(m_frames->Length() / sizeof(StackFrame));
}

StackFrame StackTrace::GetFrame(int32_t index) const
{
    if (index < 0 || index >= FrameCount())
        detail::ThrowIndexOutOfRange();
    StackFrame frame;
    std::memcpy(&frame, m_frames->Items() + static_cast<std::size_t>(index) * sizeof(StackFrame), sizeof(frame));
    return frame;
}

std::string RuntimeFrameText(const StackFrame& frame)
{
    std::string text = "  at ";
    const Class* klass = frame.method->GetClass();
    text += klass->FullName();
    text += ':';
    text += frame.method->Name();
    text += " (";
    for (int32_t i = 0; i < frame.method->ParamCount(); ++i)
    {
        if (i > 0)
            text += ',';
        text += frame.method->ParamType(i)->Name();
    }
    text += ')';
    if (frame.file != nullptr)
    {
        text += " [0x00000] in ";
        text += frame.file;
        text += ':';
        text += std::to_string(frame.line);
    }
    return text;
}

String* StackTrace::ToString()
{
    std::string text;
    for (int32_t i = 0; i < FrameCount(); ++i)
    {
        text += RuntimeFrameText(GetFrame(i));
        text += '\n';
    }
    return String::New(text);
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::StackTrace, "mscorlib.dll", "System.Diagnostics", "StackTrace")
{
    r.Method("get_FrameCount", &Tarvik::StackTrace::FrameCount);
}
