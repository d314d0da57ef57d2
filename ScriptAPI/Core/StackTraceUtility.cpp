#include "ScriptAPI/Core/StackTraceUtility.h"

#include "ScriptAPI/Core/LogTexts.h"
#include "ScriptAPI/Core/Object.h"
#include "Tarvik/Metadata.h"
#include "Tarvik/Registration.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace ZorvaEngine
{
namespace T = LogTexts;

Tarvik::String* StackTraceUtility::projectFolder = nullptr;

namespace
{
void InitializeClass()
{
    StackTraceUtility::projectFolder = Tarvik::String::Empty();
}

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool EndsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to)
{
    if (from.empty())
        return;
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

std::string NormalisedPath(std::string path)
{
    ReplaceAll(path, T::kPathReplaceFrom, T::kPathReplaceTo);
    return path;
}

std::string Trim(std::string_view text)
{
    const char* const kBlank = " \t\r\n\v\f";
    std::size_t first = text.find_first_not_of(kBlank);
    if (first == std::string_view::npos)
        return std::string();
    std::size_t last = text.find_last_not_of(kBlank);
    return std::string(text.substr(first, last - first + 1));
}

std::string Utf8(const Tarvik::String* text)
{
    return text == nullptr ? std::string() : text->ToUtf8();
}

bool IsSystemFrameText(std::string_view line)
{
    for (const char* prefix : T::kSystemFramePrefixes)
        if (StartsWith(line, prefix))
            return true;
    return false;
}

// Frames of the logging path itself: their location would only point at the logger.
bool IsLoggingFrame(const Tarvik::Method* method)
{
    const Tarvik::Class* klass = method->GetClass();
    std::string_view nameSpace = klass->Namespace();
    std::string_view name = klass->Name();
    if (nameSpace == T::kEngineNamespace)
    {
        for (const char* type : T::kLoggingTypes)
            if (name == type)
                return true;
        if (name == T::kPrintType && std::strcmp(method->Name(), T::kPrintMethod) == 0)
            return true;
    }
    return nameSpace == T::kAssertionsNamespace && name == T::kAssertionType;
}

void AppendFrame(std::string& out, const Tarvik::StackFrame& frame, const std::string& folder)
{
    const Tarvik::Class* klass = frame.method->GetClass();
    if (klass->Namespace()[0] != '\0')
    {
        out += klass->Namespace();
        out += T::kNamespaceSeparator;
    }
    // A nested class writes its outer classes first.
    std::string typeName = klass->FullName();
    if (klass->Namespace()[0] != '\0')
        typeName = typeName.substr(std::strlen(klass->Namespace()) + 1);
    out += typeName;
    out += T::kMemberSeparator;
    out += frame.method->Name();
    out += T::kParametersOpen;
    for (int32_t i = 0; i < frame.method->ParamCount(); ++i)
    {
        if (i > 0)
            out += T::kParameterSeparator;
        out += frame.method->ParamType(i)->GetClass()->Name();
    }
    out += T::kClose;
    if (frame.file != nullptr && !IsLoggingFrame(frame.method))
    {
        std::string_view file = frame.file;
        if (!folder.empty() && StartsWith(NormalisedPath(frame.file), folder))
            file.remove_prefix(std::min(folder.size(), file.size()));
        out += T::kLocationPrefix;
        out += file;
        out += T::kMemberSeparator;
        out += std::to_string(frame.line);
        out += T::kClose;
    }
    out += T::kLineEnd;
}

// Returns false when the line stops the whole trace.
bool PostprocessLine(std::vector<std::string>& lines, std::size_t i, bool strip, const std::string& folder,
                     std::string& out)
{
    std::string line = lines[i];
    if (line.empty() || line[0] == '\n' || StartsWith(line, T::kSkippedLinePrefix))
        return true;
    if (strip && StartsWith(line, T::kStopLinePrefix))
        return false;
    if (strip && i + 1 < lines.size() && IsSystemFrameText(line))
    {
        if (IsSystemFrameText(lines[i + 1]))
            return true;
        std::size_t cut = line.find(T::kSystemFrameCut);
        if (cut != std::string::npos)
            line.resize(cut);
    }
    for (const char* marker : T::kSkippedLineMarkers)
        if (line.find(marker) != std::string::npos)
            return true;
    if (strip && StartsWith(line, T::kBracketLineOpen) && EndsWith(line, T::kBracketClose))
        return true;
    if (StartsWith(line, T::kRuntimeFramePrefix))
        line.erase(0, 3);
    std::size_t open = line.find(T::kOffsetOpen);
    if (open != std::string::npos)
    {
        std::size_t close = line.find(T::kBracketClose, open);
        if (close != std::string::npos && close > open)
            line.erase(open, close - open + std::strlen(T::kBracketClose));
    }
    ReplaceAll(line, T::kRemovedText, "");
    // The path replacement is the backslash-to-slash rewrite that frame lines need as well.
    ReplaceAll(line, T::kPathReplaceFrom, T::kPathReplaceTo);
    if (!folder.empty())
        ReplaceAll(line, folder, "");
    std::size_t location = line.rfind(T::kRuntimeLocation);
    if (location != std::string::npos)
    {
        line.replace(location, 5, T::kLocationPrefix);
        line += T::kClose;
    }
    out += line;
    out += T::kLineEnd;
    return true;
}
} // namespace

void StackTraceUtility::SetProjectFolder(Tarvik::String* folder)
{
    projectFolder = Tarvik::String::IsNullOrEmpty(folder) ? folder : Tarvik::String::New(NormalisedPath(Utf8(folder)));
}

Tarvik::String* StackTraceUtility::ExtractStackTrace()
{
    // Skips this method's own frame.
    return FormatManagedStackTrace(Tarvik::New<Tarvik::StackTrace>(1, true));
}

Tarvik::String* StackTraceUtility::FormatManagedStackTrace(Tarvik::StackTrace* trace)
{
    std::string text;
    text.reserve(255);
    const std::string folder = Utf8(projectFolder);
    for (int32_t i = 0; i < Tarvik::Ref<Tarvik::StackTrace>(trace)->FrameCount(); ++i)
    {
        Tarvik::StackFrame frame = trace->GetFrame(i);
        if (frame.method == nullptr || frame.method->GetClass() == nullptr)
            continue;
        AppendFrame(text, frame, folder);
    }
    return Tarvik::String::New(text);
}

bool StackTraceUtility::IsSystemFrameLine(Tarvik::Object* line)
{
    return IsSystemFrameText(Utf8(Tarvik::Cast<Tarvik::String>(line)));
}

Tarvik::String* StackTraceUtility::PostprocessStacktrace(Tarvik::String* oldString, bool stripEngineInternalInformation)
{
    if (oldString == nullptr)
        return Tarvik::String::Empty();
    const std::string input = oldString->ToUtf8();
    std::vector<std::string> lines;
    for (std::size_t start = 0;;)
    {
        std::size_t end = input.find('\n', start);
        lines.push_back(Trim(std::string_view(input).substr(start, end == std::string::npos ? end : end - start)));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    std::string out;
    out.reserve(input.size());
    const std::string folder = Utf8(projectFolder);
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (!PostprocessLine(lines, i, stripEngineInternalInformation, folder, out))
            break;
    return Tarvik::String::New(out);
}

void StackTraceUtility::ExtractStringFromExceptionInternal(Tarvik::Object* exceptionObject, Tarvik::String*& message,
                                                           Tarvik::String*& stackTrace)
{
    if (exceptionObject == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(T::kNullExceptionObject);
    auto* exception = Tarvik::As<Tarvik::Exception>(exceptionObject);
    if (exception == nullptr)
        Tarvik::Throw<Tarvik::ArgumentException>(T::kNotAnException);

    std::string text;
    std::string trace;
    std::string lastMessage;
    for (Tarvik::Exception* e = exception; e != nullptr; e = e->GetInnerException())
    {
        std::string own = Utf8(e->GetStackTrace());
        trace = trace.empty() ? own : own + T::kLineEnd + trace;
        std::string entry = e->GetClass()->Name();
        std::string inner = Utf8(e->GetMessage());
        if (!Trim(inner).empty())
            entry += T::kExceptionMessageSeparator + inner;
        lastMessage = entry;
        if (e->GetInnerException() != nullptr)
            trace = T::kRethrowPrefix + entry + T::kLineEnd + trace;
    }
    text.reserve(trace.empty() ? 512 : trace.size() * 2);
    text += trace;
    text += T::kLineEnd;
    text += Utf8(FormatManagedStackTrace(Tarvik::New<Tarvik::StackTrace>(1, true)));
    message = Tarvik::String::New(lastMessage);
    stackTrace = Tarvik::String::New(text);
}
} // namespace ZorvaEngine

using ZorvaEngine::StackTraceUtility;

TARVIK_REGISTER(StackTraceUtility, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "StackTraceUtility")
{
    r.Flags(Tarvik::TypeAttributes::Abstract | Tarvik::TypeAttributes::Sealed);
    r.StaticConstructor(&ZorvaEngine::InitializeClass);
    r.StaticField("projectFolder", &StackTraceUtility::projectFolder)
        .Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("SetProjectFolder", &StackTraceUtility::SetProjectFolder);
    r.Method("ExtractStackTrace", &StackTraceUtility::ExtractStackTrace);
    r.Method("FormatManagedStackTrace", &StackTraceUtility::FormatManagedStackTrace);
    r.Method("IsSystemFrameLine", &StackTraceUtility::IsSystemFrameLine);
    r.Method("PostprocessStacktrace", &StackTraceUtility::PostprocessStacktrace);
    r.Method("ExtractStringFromExceptionInternal", &StackTraceUtility::ExtractStringFromExceptionInternal)
        .Out(1)
        .Out(2);
}
