// System.IO.TextWriter and System.Console's output: what script code
// writes to the console goes to the writer installed with Console.SetOut, nowhere before one is.
#pragma once

#include "Tarvik/Array.h"
#include "Tarvik/Encoding.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Tarvik
{


class TextWriter : public Object
{
    TARVIK_CLASS(TextWriter, Object)

public:
    TextWriter() = default;
    virtual void Write(char16_t value) = 0;
    virtual void Write(String* value);
    virtual void Write(Array<char16_t>* buffer, int32_t index, int32_t count);
    virtual void WriteLine(String* value);
    virtual Encoding* GetEncoding() = 0;
};

class Console final : public Object
{
    TARVIK_CLASS(Console, Object)

public:
    static void SetOut(TextWriter* writer); // ArgumentNullException for null
    static TextWriter* GetOut() { return s_out; }
    static void Write(String* value);
    static void WriteLine(String* value);

    static TextWriter* s_out;
};

} // namespace Tarvik
