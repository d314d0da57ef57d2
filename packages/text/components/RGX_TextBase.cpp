#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Registration.h"

namespace Zorva::Text
{
void RGX_TextBase::set_text(Tarvik::String* value)
{
    if (Tarvik::String::Equals(text, value))
        return;
    text = value;
    propertiesChanged = true;
    isInputParsingRequired = true;
}
} // namespace Zorva::Text

TARVIK_REGISTER(Zorva::Text::RGX_TextBase, Zorva::Text::kTextImage, "Zorva.Text", "RGX_TextBase")
{
    r.Field("text", &Zorva::Text::RGX_TextBase::text);
    r.Method("get_text", &Zorva::Text::RGX_TextBase::get_text);
    r.Method("set_text", &Zorva::Text::RGX_TextBase::set_text);
}
