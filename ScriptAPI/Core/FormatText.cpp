#include "ScriptAPI/Core/FormatText.h"

#include "Tarvik/Format.h"

namespace ZorvaEngine
{
Tarvik::String* FormatText(Tarvik::String* format, Tarvik::Array<Tarvik::Object*>* args)
{
    return Tarvik::FormatComposite(Tarvik::InvariantNumberFormat(), format, args);
}
} // namespace ZorvaEngine
