/*
 * Every entry point here turns a script call into work on a native object and hands back plain
 * values. Calls on a text generator resolve `self` with CheckedNativeRecord inside
 * RunInternalCall; calls on a text mesh or font leave that check to RunCheckedInternalCall, apart
 * from font creation, where there is no native font yet. A generator is created, populated, read
 * through its counts and list copies, and destroyed by its address. The Register functions at the
 * end bind these functions to the names the scripts call.
 */
#include "Modules/TextRendering/TextRenderingBindings.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Modules/TextRendering/Public/TextMesh.h"
#include "Modules/TextRendering/TextGenerator.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingList.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Shaders/Material.h"

#include <cstring>

using TextRendering::Font;
using TextRendering::NativeTextGenerator;
using TextRenderingPrivate::TextMesh;

namespace
{
// The records into the list by the list rule; a new array takes the element class of the list's present one.
template <class T>
void CopyIntoList(ScriptingObjectPtr list, const dynamic_array<T>& records, ScriptingExceptionPtr& exception)
{
    // The element class is taken from the array the list holds now, because the native record type
    // T carries no script class. Without an array it stays null, and WriteScriptingList decides
    // whether it can still write.
    ScriptingArrayPtr items = ScriptingListFieldsOf(list).items;
    ScriptingClassPtr elementClass = nullptr;
    if (items != nullptr)
        elementClass = ScriptingTypeGetClass(
            ScriptingClassGetElementType(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(items))));
    // A write that reports failure becomes an ArgumentException for the script, so the caller
    // learns that the list was not filled.
    if (!WriteScriptingList(list, elementClass, records.data(), int32_t(records.size())))
        exception = CreateArgumentException("Cannot unmarshal. No scripting class type for element!");
}

// One body for the three list getters: `member` is a pointer to the generator's array and
// `message` the text for a null list. T does not appear among the parameters, so it cannot be
// deduced and each caller has to name it.
template <class T, class Member>
void CopyList(ScriptingObjectPtr self_, ScriptingObjectPtr list_, Member member, const char* message)
{
    RunInternalCall(
        [&](ScriptingExceptionPtr& exception)
        {
            // Both references go into slots before the first check and are read back through them
            // from there on, as in list.Get(), not through the raw parameters.
            ScriptingReferenceSlot self(self_);
            ScriptingReferenceSlot list(list_);
            NativeTextGenerator* generator = CheckedNativeRecord<NativeTextGenerator>(self, exception);
            // The generator is tested before the list, so when both are null the script sees the
            // exception about the generator.
            if (generator == nullptr)
                return;
            if (list.IsNull())
            {
                // The message is an argument of "%s" and not the format itself, so a percent sign
                // in it would be printed as it stands.
                exception = CreateArgumentException("%s", message);
                return;
            }
            CopyIntoList<T>(list.Get(), generator->*member, exception);
        });
}

// Resolves the generator and runs `body` on it. When the check fails the body does not run and the
// result is a value-initialised Result, such as 0 for the counts, with the exception already set
// by CheckedNativeRecord.
template <class Result, class Body> Result WithGenerator(ScriptingObjectPtr self_, Body&& body)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> Result
        {
            ScriptingReferenceSlot self(self_);
            NativeTextGenerator* generator = CheckedNativeRecord<NativeTextGenerator>(self, exception);
            if (generator == nullptr)
                return Result();
            return body(*generator);
        });
}
} // namespace

// The new generator belongs to the caller, which has to give the same address back to
// Internal_Destroy. It is allocated under kMemDynamicArray, and the delete there has to name the
// same label.
void* TextGenerator_CUSTOM_Internal_Create()
{
    return ZORVA_NEW(NativeTextGenerator, kMemDynamicArray)();
}

void TextGenerator_CUSTOM_Internal_Destroy(void* pointer)
{
    // A null pointer is accepted and does nothing. Any other value has to come from
    // Internal_Create and be passed here once, since it is cast and deleted without a further
    // check.
    if (pointer != nullptr)
        ZORVA_DELETE(static_cast<NativeTextGenerator*>(pointer), kMemDynamicArray);
}

// Lays the text out in the generator and returns 1 when the result is valid, 0 when not. If `self`
// has no native generator the call also returns 0, but with an exception set and *error left as it
// was.
uint8_t TextGenerator_CUSTOM_Populate_Internal_Injected(
    ScriptingObjectPtr self_, ScriptingStringPtr text_, ScriptingObjectPtr font_, const ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, uint8_t richText, uint8_t bestFit,
    int32_t minSize, int32_t maxSize, int32_t heightMode, int32_t widthMode, uint8_t fitRectToText, int32_t anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, uint8_t keepOverflowingLines, uint8_t alignToGlyphs,
    uint32_t* error)
{
    return RunInternalCall(
        [&](ScriptingExceptionPtr& exception) -> uint8_t
        {
            ScriptingReferenceSlot self(self_);
            ScriptingReferenceSlot text(reinterpret_cast<ScriptingObjectPtr>(text_));
            ScriptingReferenceSlot font(font_);
            NativeTextGenerator* generator = CheckedNativeRecord<NativeTextGenerator>(self, exception);
            if (generator == nullptr)
                return 0;
            // The pointer is read as an Object and then cast down to Font without a run-time type
            // check, so the script side has to pass a Font here.
            Font* native = static_cast<Font*>(static_cast<Object*>(font.GetCachedPtr()));
            const ScriptingStringPtr string = reinterpret_cast<ScriptingStringPtr>(text.Get());
            // The characters are read in place from the script string, with the length in UTF-16
            // units. A null string reaches Populate as a null pointer with length 0.
            const uint16_t* units = string != nullptr ? ScriptingStringGetChars(string) : nullptr;
            const int32_t length = string != nullptr ? ScriptingStringGetLength(string) : 0;
            uint32_t errors = 0;
            // A missing colour means opaque white; a given one is reduced from floats to 8 bits
            // per channel before the layout sees it.
            const ColorRGBA32 rgba = color != nullptr ? color->ToRGBA32() : ColorRGBA32(255, 255, 255, 255);
            // The flags arrive as bytes and any non-zero value counts as true. The four loose
            // floats are paired up again here, extents first and then pivot; as they share one
            // type, a swapped pair would still compile.
            const bool valid =
                generator->Populate(units, length, native, rgba, fontSize, uint32_t(style), richText != 0, bestFit != 0,
                                    scaleFactor, lineSpacing, minSize, maxSize, heightMode, widthMode,
                                    fitRectToText != 0, anchor, Vector2f(extentsX, extentsY), Vector2f(pivotX, pivotY),
                                    keepOverflowingLines != 0, alignToGlyphs != 0, errors);
            // Written after a successful layout too, so a value left over from an earlier call is
            // replaced by 0 when there was no error.
            if (error != nullptr)
                *error = errors;
            return valid ? 1 : 0;
        });
}

void TextGenerator_CUSTOM_get_rectExtents_Injected(ScriptingObjectPtr self, Rectf* ret)
{
    // The int result is a dummy that gives WithGenerator something to return; the real result goes
    // through `ret`. The rectangle starts at the origin: a generator 200 wide and 50 high gives
    // (0, 0, 200, 50). When the check of `self` fails, *ret is not touched.
    WithGenerator<int>(self,
                       [&](NativeTextGenerator& generator)
                       {
                           if (ret != nullptr)
                               *ret = Rectf(0, 0, generator.GetWidth(), generator.GetHeight());
                           return 0;
                       });
}

int32_t TextGenerator_CUSTOM_get_characterCount(ScriptingObjectPtr self)
{
    // An invalid generator reports 0 even if its array still holds records. The list getters below
    // copy the arrays without asking IsValid.
    return WithGenerator<int32_t>(self, [](NativeTextGenerator& generator)
                                  { return generator.IsValid() ? int32_t(generator.m_Characters.size()) : 0; });
}

int32_t TextGenerator_CUSTOM_get_lineCount(ScriptingObjectPtr self)
{
    return WithGenerator<int32_t>(self, [](NativeTextGenerator& generator)
                                  { return generator.IsValid() ? int32_t(generator.m_Lines.size()) : 0; });
}

void TextGenerator_CUSTOM_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr vertices)
{
    // The list is filled in place, so the script can pass the same list again for the next layout.
    CopyList<TextRendering::UIVertex>(self, vertices, &NativeTextGenerator::m_Vertices,
                                      "The vertices list cannot be null");
}

void TextGenerator_CUSTOM_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr characters)
{
    CopyList<TextRendering::UICharInfo>(self, characters, &NativeTextGenerator::m_Characters,
                                        "The characters list cannot be null");
}

void TextGenerator_CUSTOM_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr lines)
{
    CopyList<TextRendering::UILineInfo>(self, lines, &NativeTextGenerator::m_Lines, "The lines list cannot be null");
}

void TextMesh_CUSTOM_set_text(ScriptingObjectPtr self, ScriptingStringPtr value_)
{
    RunCheckedInternalCall<TextMesh>(self,
                                     [&](TextMesh& text, ScriptingExceptionPtr&)
                                     {
                                         // The string is wrapped inside the body, after the text
                                         // mesh has been checked, and converted from the script's
                                         // UTF-16 to the UTF-8 that SetText is given.
                                         ScriptingStringArgument value(value_);
                                         text.SetText(value.ToUtf8());
                                     });
}

int32_t TextMesh_CUSTOM_get_alignment(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<TextMesh, int32_t>(
        self, [](TextMesh& text, ScriptingExceptionPtr&) -> int32_t { return text.GetAlignment(); });
}

void TextMesh_CUSTOM_set_alignment(ScriptingObjectPtr self, int32_t value)
{
    // Alignment is handed on as 16 bits although the script passes 32, so a value beyond that
    // range loses its upper half: 65537 arrives as 1.
    RunCheckedInternalCall<TextMesh>(self, [&](TextMesh& text, ScriptingExceptionPtr&)
                                     { text.SetAlignment(int16_t(value)); });
}

ScriptingObjectPtr Font_CUSTOM_get_material(ScriptingObjectPtr self)
{
    // Scripts work with wrapper objects, so the material goes back as its wrapper and not as the
    // native pointer.
    return RunCheckedInternalCall<Font, ScriptingObjectPtr>(self,
                                                            [](Font& font, ScriptingExceptionPtr&) -> ScriptingObjectPtr
                                                            { return ScriptingWrapperFor(font.GetDefaultMaterial()); });
}

uint8_t Font_CUSTOM_get_dynamic(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Font, uint8_t>(
        self, [](Font& font, ScriptingExceptionPtr&) -> uint8_t { return font.IsDynamic() ? 1 : 0; });
}

int32_t Font_CUSTOM_get_fontSize(ScriptingObjectPtr self)
{
    return RunCheckedInternalCall<Font, int32_t>(
        self, [](Font& font, ScriptingExceptionPtr&) -> int32_t { return font.m_FontSize; });
}

uint8_t Font_CUSTOM_HasCharacter(ScriptingObjectPtr self, int32_t c)
{
    // The character comes as a full 32-bit number and is passed on without narrowing.
    return RunCheckedInternalCall<Font, uint8_t>(
        self, [&](Font& font, ScriptingExceptionPtr&) -> uint8_t { return font.HasCharacter(c) ? 1 : 0; });
}

void Font_CUSTOM_Internal_CreateFont(ScriptingObjectPtr self_, ScriptingStringPtr name_)
{
    // Runs without the check for a native object, since this call is what creates it: a new script
    // font would fail that check.
    RunInternalCall(
        [&](ScriptingExceptionPtr&)
        {
            ScriptingReferenceSlot self(self_);
            ScriptingStringArgument name(name_);
            // The UTF-8 copy of the name is a temporary that lives until this call returns, so
            // CreateFontForScript may read the pointer but must not keep it.
            CreateFontForScript(self.Get(), name.ToUtf8().c_str());
        });
}

// Each name is the full class name, two colons and the method, and has to match the script
// declaration letter for letter. The template argument is the function type from the header, which
// ties the registered function to the declared signature.
void RegisterFontInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<Font_get_material_Function>("ZorvaEngine.Font::get_material", &Font_CUSTOM_get_material);
    AddInternalCall<Font_get_dynamic_Function>("ZorvaEngine.Font::get_dynamic", &Font_CUSTOM_get_dynamic);
    AddInternalCall<Font_get_fontSize_Function>("ZorvaEngine.Font::get_fontSize", &Font_CUSTOM_get_fontSize);
    AddInternalCall<Font_HasCharacter_Function>("ZorvaEngine.Font::HasCharacter", &Font_CUSTOM_HasCharacter);
    AddInternalCall<Font_Internal_CreateFont_Function>("ZorvaEngine.Font::Internal_CreateFont",
                                                       &Font_CUSTOM_Internal_CreateFont);
}

void RegisterTextGeneratorInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    AddInternalCall<TextGenerator_Internal_Create_Function>("ZorvaEngine.TextGenerator::Internal_Create",
                                                            &TextGenerator_CUSTOM_Internal_Create);
    AddInternalCall<TextGenerator_Internal_Destroy_Function>("ZorvaEngine.TextGenerator::Internal_Destroy",
                                                             &TextGenerator_CUSTOM_Internal_Destroy);
    // The calls that pass structures by pointer or as separate floats carry the suffix _Injected,
    // and it is part of the registered name.
    AddInternalCall<TextGenerator_Populate_Internal_Injected_Function>(
        "ZorvaEngine.TextGenerator::Populate_Internal_Injected", &TextGenerator_CUSTOM_Populate_Internal_Injected);
    AddInternalCall<TextGenerator_get_rectExtents_Injected_Function>(
        "ZorvaEngine.TextGenerator::get_rectExtents_Injected", &TextGenerator_CUSTOM_get_rectExtents_Injected);
    AddInternalCall<TextGenerator_get_characterCount_Function>("ZorvaEngine.TextGenerator::get_characterCount",
                                                               &TextGenerator_CUSTOM_get_characterCount);
    AddInternalCall<TextGenerator_get_lineCount_Function>("ZorvaEngine.TextGenerator::get_lineCount",
                                                          &TextGenerator_CUSTOM_get_lineCount);
    AddInternalCall<TextGenerator_GetVerticesInternal_Function>("ZorvaEngine.TextGenerator::GetVerticesInternal",
                                                                &TextGenerator_CUSTOM_GetVerticesInternal);
    AddInternalCall<TextGenerator_GetCharactersInternal_Function>("ZorvaEngine.TextGenerator::GetCharactersInternal",
                                                                  &TextGenerator_CUSTOM_GetCharactersInternal);
    AddInternalCall<TextGenerator_GetLinesInternal_Function>("ZorvaEngine.TextGenerator::GetLinesInternal",
                                                             &TextGenerator_CUSTOM_GetLinesInternal);
}

void RegisterTextMeshInternalCalls()
{
    using ScriptingApi::AddInternalCall;
    // A property is bound through its accessors, so reading and writing are separate calls with
    // the prefixes get_ and set_.
    AddInternalCall<TextMesh_set_text_Function>("ZorvaEngine.TextMesh::set_text", &TextMesh_CUSTOM_set_text);
    AddInternalCall<TextMesh_get_alignment_Function>("ZorvaEngine.TextMesh::get_alignment",
                                                     &TextMesh_CUSTOM_get_alignment);
    AddInternalCall<TextMesh_set_alignment_Function>("ZorvaEngine.TextMesh::set_alignment",
                                                     &TextMesh_CUSTOM_set_alignment);
}
