#include "Tarvik/Format.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/String.h"

#include <cstdio>
#include <string>

namespace Tarvik
{

const NumberFormat& InvariantNumberFormat()
{
    static const NumberFormat invariant{".", "-", "NaN", "Infinity", "-Infinity"};
    return invariant;
}

bool FormatPrimitive(const NumberFormat&, Object* boxed, std::string_view, std::string& out)
{
    if (boxed == nullptr)
        return false;
    Class* klass = boxed->GetClass();
    const void* value = Unbox(boxed);
    char text[64];
    switch (klass->Code())
    {
    case TypeCode::I4:
        std::snprintf(text, sizeof(text), "%d", *static_cast<const int32_t*>(value));
        break;
    case TypeCode::I8:
        std::snprintf(text, sizeof(text), "%lld", static_cast<long long>(*static_cast<const int64_t*>(value)));
        break;
    case TypeCode::R4:
        std::snprintf(text, sizeof(text), "%.9g", static_cast<double>(*static_cast<const float*>(value)));
        break;
    case TypeCode::R8:
        std::snprintf(text, sizeof(text), "%.17g", *static_cast<const double*>(value));
        break;
    case TypeCode::Boolean:
        std::snprintf(text, sizeof(text), "%s", *static_cast<const uint8_t*>(value) != 0 ? "True" : "False");
        break;
    default:
        return false;
    }
    out = text;
    return true;
}

String* FormatComposite(const NumberFormat& culture, std::string_view format, Object* const* args, int32_t count)
{
    std::string out;
    for (std::size_t i = 0; i < format.size(); ++i)
    {
        char c = format[i];
        if ((c == '{' || c == '}') && i + 1 < format.size() && format[i + 1] == c)
        {
            out += c;
            ++i;
            continue;
        }
        if (c != '{')
        {
            out += c;
            continue;
        }
        std::size_t close = format.find('}', i);
        if (close == std::string_view::npos)
            Throw<ArgumentException>("Input string was not in a correct format.");
        int index = std::atoi(std::string(format.substr(i + 1, close - i - 1)).c_str());
        if (index < 0 || index >= count)
            Throw<ArgumentException>("Index (zero based) must be greater than or equal to zero and less than the size of the argument list.");
        Object* arg = args[index];
        std::string text;
        if (arg != nullptr && !FormatPrimitive(culture, arg, "", text))
            text = arg->ToString()->ToUtf8();
        out += text;
        i = close;
    }
    return String::New(out);
}

String* FormatComposite(const NumberFormat& culture, const String* format, const Array<Object*>* args)
{
    if (format == nullptr)
        Throw<ArgumentNullException>("format");
    const std::string utf8 = format->ToUtf8();
    return FormatComposite(culture, utf8, args != nullptr ? args->Items() : nullptr, args != nullptr ? args->Length() : 0);
}

} // namespace Tarvik
