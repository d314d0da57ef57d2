#pragma once
// What the game's screens do to their objects again and again: show or hide them, set a label's text. The
// screens' sources build several to a unit in the test build, so these live here once rather than in each.

#include "ScriptAPI/Core/GameObject.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <string>

namespace Game
{
namespace UiObjects
{
// A missing object fails as a script's access would.
inline void SetActive(ZorvaEngine::GameObject* object, bool active)
{
    Tarvik::Ref<ZorvaEngine::GameObject>(object)->SetActive(active);
}

// A missing or destroyed object is left alone.
inline void SetActiveIfAlive(ZorvaEngine::GameObject* object, bool active)
{
    if (ZorvaEngine::Object::op_Implicit(object))
        object->SetActive(active);
}

inline void SetText(Zorva::Text::RGX_TextBase* text, Tarvik::String* value)
{
    Tarvik::Ref<Zorva::Text::RGX_TextBase>(text)->set_text(value);
}

inline void SetText(Zorva::Text::RGX_TextBase* text, const std::string& value)
{
    SetText(text, Tarvik::String::New(value));
}
} // namespace UiObjects
} // namespace Game
