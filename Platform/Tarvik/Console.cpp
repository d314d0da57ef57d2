/*
 * Sends script text to the one writer held in Console::s_out and drops it while none is installed.
 * The TextWriter overloads for strings and buffers, and WriteLine, all end in the single-unit
 * Write that a concrete writer supplies. The registrations at the end expose both classes to
 * script by name.
 */
#include "Tarvik/Console.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Tarvik
{

void TextWriter::Write(String* value)
{
    if (value == nullptr)
        return;
    for (char16_t unit : value->View())
        Write(unit);
}

void TextWriter::Write(Array<char16_t>* buffer, int32_t index, int32_t count)
{
    if (buffer == nullptr)
        Throw<ArgumentNullException>("buffer");
    // Comparing count with Length() - index avoids the overflow that index + count could have.
    // With length 5, index 3 and count 3, 3 > 2 throws for "count"; index 5 with count 0 passes
    // and writes nothing.
    if (index < 0 || count < 0 || count > buffer->Length() - index)
        Throw<ArgumentOutOfRangeException>(index < 0 ? "index" : "count");
    for (int32_t i = 0; i < count; ++i)
        Write((*buffer)[index + i]);
}

void TextWriter::WriteLine(String* value)
{
    // A null value writes nothing here, so the line end still goes out alone.
    Write(value);
    Write(u'\n');
}

TextWriter* Console::s_out = nullptr;

void Console::SetOut(TextWriter* writer)
{
    if (writer == nullptr)
        Throw<ArgumentNullException>("newOut");
    s_out = writer;
}

void Console::Write(String* value)
{
    if (s_out != nullptr)
        s_out->Write(value);
}

void Console::WriteLine(String* value)
{
    if (s_out != nullptr)
        s_out->WriteLine(value);
}

} // namespace Tarvik

TARVIK_REGISTER(Tarvik::TextWriter, "mscorlib.dll", "System.IO", "TextWriter")
{
    // Write is overloaded, so each cast picks the one overload to register.
    r.Method("Write", static_cast<void (Tarvik::TextWriter::*)(char16_t)>(&Tarvik::TextWriter::Write));
    r.Method("Write", static_cast<void (Tarvik::TextWriter::*)(Tarvik::String*)>(&Tarvik::TextWriter::Write));
    r.Method("Write", static_cast<void (Tarvik::TextWriter::*)(Tarvik::Array<char16_t>*, int32_t, int32_t)>(
                          &Tarvik::TextWriter::Write));
    r.Method("WriteLine", &Tarvik::TextWriter::WriteLine);
    r.Method("get_Encoding", &Tarvik::TextWriter::GetEncoding);
}
TARVIK_REGISTER(Tarvik::Console, "mscorlib.dll", "System", "Console")
{
    r.StaticField("s_out", &Tarvik::Console::s_out).Flags(Tarvik::FieldAttributes::Private | Tarvik::FieldAttributes::Static);
    r.Method("SetOut", &Tarvik::Console::SetOut);
    r.Method("Write", &Tarvik::Console::Write);
    r.Method("WriteLine", &Tarvik::Console::WriteLine);
}
