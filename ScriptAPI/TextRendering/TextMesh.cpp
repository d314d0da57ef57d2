/*
 * Forwards text and alignment calls from the TextMesh wrapper to the native engine through
 * InternalCall handles, then registers the class and its alignment enum by name. The wrapper adds
 * no fields, so get_alignment asks the engine on each call.
 */
#include "ScriptAPI/TextRendering/TextMesh.h"

#include "Modules/TextRendering/TextRenderingBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"

#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
InternalCall<TextMesh_set_text_Function> s_SetText("ZorvaEngine.TextMesh::set_text(System.String)");
InternalCall<TextMesh_get_alignment_Function> s_GetAlignment("ZorvaEngine.TextMesh::get_alignment()");
InternalCall<TextMesh_set_alignment_Function>
    s_SetAlignment("ZorvaEngine.TextMesh::set_alignment(ZorvaEngine.TextAlignment)");
} // namespace

void TextMesh::set_text(Tarvik::String* value)
{
    // The string is passed as the same pointer under the engine's type, with no copy and no null
    // check here.
    s_SetText(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(value));
}

TextAlignment TextMesh::get_alignment()
{
    // The cast does no range check; a 2 from the engine becomes Right.
    return static_cast<TextAlignment>(s_GetAlignment(ToScriptingObject(this)));
}

void TextMesh::set_alignment(TextAlignment value)
{
    s_SetAlignment(ToScriptingObject(this), static_cast<int32_t>(value));
}
} // namespace ZorvaEngine

TARVIK_REGISTER_ENUM(ZorvaEngine::TextAlignment, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine",
                     "TextAlignment");

TARVIK_REGISTER(ZorvaEngine::TextMesh, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "TextMesh")
{
    using ZorvaEngine::TextMesh;
    r.Method("set_text", &TextMesh::set_text);
    r.Method("get_alignment", &TextMesh::get_alignment);
    r.Method("set_alignment", &TextMesh::set_alignment);
}
