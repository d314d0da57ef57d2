/*
 * Sends the class library's console text to the engine through one internal call.
 * ClassLibraryInitializer::Init installs a writer as the console output, and each Write overload
 * then turns its input into one string and passes it to WriteStringToZorvaLogImpl.
 */
#include "ScriptAPI/Core/ZorvaLogWriter.h"

#include "Runtime/Export/Debug/DebugBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Object.h"
#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
Tarvik::InternalCall<ZorvaLogWriter_WriteStringToZorvaLogImpl_Function>
    s_WriteStringToZorvaLogImpl("ZorvaEngine.ZorvaLogWriter::WriteStringToZorvaLogImpl(System.String)");
} // namespace

void ZorvaLogWriter::Init()
{
    Tarvik::Console::SetOut(Tarvik::New<ZorvaLogWriter>());
}

void ZorvaLogWriter::WriteStringToZorvaLog(Tarvik::String* s)
{
    // The null check sits here and in Write, because WriteStringToZorvaLogImpl makes none; a null
    // string writes nothing.
    if (s != nullptr)
        WriteStringToZorvaLogImpl(s);
}

void ZorvaLogWriter::WriteStringToZorvaLogImpl(Tarvik::String* s)
{
    s_WriteStringToZorvaLogImpl(ToScriptingObject(s));
}

void ZorvaLogWriter::Write(char16_t value)
{
    // One UTF-16 unit per call, so a surrogate pair written char by char goes out as two strings.
    WriteStringToZorvaLogImpl(Tarvik::String::NewUtf16(&value, 1));
}

void ZorvaLogWriter::Write(Tarvik::String* s)
{
    if (s != nullptr)
        WriteStringToZorvaLogImpl(s);
}

void ZorvaLogWriter::Write(Tarvik::Array<char16_t>* buffer, int32_t index, int32_t count)
{
    if (buffer == nullptr)
        Tarvik::Throw<Tarvik::ArgumentNullException>("buffer");
    // Subtracting avoids the overflow that index + count could have. With length 5, index 3 and
    // count 3, 3 > 2 throws for "count"; index 6 leaves -1, so even count 0 throws, also naming
    // "count".
    if (index < 0 || count < 0 || count > buffer->Length() - index)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>(index < 0 ? "index" : "count");
    WriteStringToZorvaLogImpl(Tarvik::String::NewUtf16(buffer->Items() + index, count));
}

void ClassLibraryInitializer::Init()
{
    ZorvaLogWriter::Init();
}
} // namespace ZorvaEngine

using ZorvaEngine::ZorvaLogWriter;

TARVIK_REGISTER(ZorvaLogWriter, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ZorvaLogWriter")
{
    r.Method("Init", &ZorvaLogWriter::Init);
    r.Method("WriteStringToZorvaLog", &ZorvaLogWriter::WriteStringToZorvaLog);
    r.Method("WriteStringToZorvaLogImpl", &ZorvaLogWriter::WriteStringToZorvaLogImpl);
    // The casts pick one overload each, since the bare name Write is ambiguous.
    r.Method("Write", static_cast<void (ZorvaLogWriter::*)(char16_t)>(&ZorvaLogWriter::Write));
    r.Method("Write", static_cast<void (ZorvaLogWriter::*)(Tarvik::String*)>(&ZorvaLogWriter::Write));
    r.Method("Write", static_cast<void (ZorvaLogWriter::*)(Tarvik::Array<char16_t>*, int32_t, int32_t)>(
                          &ZorvaLogWriter::Write));
    r.Method("get_Encoding", &ZorvaLogWriter::GetEncoding);
}

TARVIK_REGISTER(ZorvaEngine::ClassLibraryInitializer, ZorvaEngine::kCoreModuleImage, "ZorvaEngine", "ClassLibraryInitializer")
{
    r.Method("Init", &ZorvaEngine::ClassLibraryInitializer::Init);
}
