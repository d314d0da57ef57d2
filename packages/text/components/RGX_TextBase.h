#pragma once
// The base of the text package's components as the game's scripts use it so far: the text. Setting an
// equal text changes nothing; another text is stored and marks the component for a rebuild.

#include "ScriptAPI/Core/MonoBehaviour.h"
#include "packages/text/core/TextImage.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/String.h"

namespace Zorva::Text
{
class RGX_TextBase : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(RGX_TextBase, ZorvaEngine::MonoBehaviour)

public:
    RGX_TextBase() = default;

    Tarvik::String* get_text() const { return text; }
    void set_text(Tarvik::String* value);
    // What the rebuild manager runs for a text registered for internal updates, once a pass.
    virtual void InternalUpdate() {}

    Tarvik::String* text = nullptr;
    bool propertiesChanged = false;
    bool isInputParsingRequired = false;
};
} // namespace Zorva::Text
