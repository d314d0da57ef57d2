/*
 * Gives each internal call a named function type, then declares the function that implements it
 * through that type. The registration code uses the same types as template arguments, so
 * declaration and registration share one signature. The three Register functions at the end make
 * the calls known by name, one function per script class.
 */
#pragma once
// Native ends of the internal calls of ZorvaEngine.TextGenerator, ZorvaEngine.TextMesh and ZorvaEngine.Font.
// A script TextGenerator keeps its NativeTextGenerator's address in its first field: a null one raises
// System.ArgumentNullException ("_zorva_self"). A TextMesh or Font without its native object raises
// System.NullReferenceException. The list copies write the script list's items, count and version directly.

#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

// Forward declarations are enough, because the signatures below use these types through pointers
// alone.
class ColorRGBAf;
template <class T> struct RectT;

// These are function types, not pointers to functions, which is what allows the declarations
// further down to be written with them.
typedef void* TextGenerator_Internal_Create_Function();
typedef void TextGenerator_Internal_Destroy_Function(void* pointer);
// Booleans travel as single bytes, in the result as well. The vertical overflow mode comes before
// the horizontal one; both are int32_t, so exchanging them would compile without a warning.
typedef uint8_t TextGenerator_Populate_Internal_Injected_Function(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBAf* color,
    int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style, uint8_t richText,
    uint8_t resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize, int32_t verticalOverFlow,
    int32_t horizontalOverflow, uint8_t generateOutOfBounds, int32_t anchor, float extentsX, float extentsY,
    float pivotX, float pivotY, uint8_t generateOutOfBoundsLines, uint8_t alignByGeometry, uint32_t* error);
// The rectangle comes back through `ret`, so the function itself returns nothing.
typedef void TextGenerator_get_rectExtents_Injected_Function(ScriptingObjectPtr self, RectT<float>* ret);
typedef int32_t TextGenerator_get_characterCount_Function(ScriptingObjectPtr self);
typedef int32_t TextGenerator_get_lineCount_Function(ScriptingObjectPtr self);
// The three list calls fill a list that the caller provides; a null list raises an
// ArgumentException.
typedef void TextGenerator_GetVerticesInternal_Function(ScriptingObjectPtr self, ScriptingObjectPtr vertices);
typedef void TextGenerator_GetCharactersInternal_Function(ScriptingObjectPtr self, ScriptingObjectPtr characters);
typedef void TextGenerator_GetLinesInternal_Function(ScriptingObjectPtr self, ScriptingObjectPtr lines);
typedef void TextMesh_set_text_Function(ScriptingObjectPtr self, ScriptingStringPtr value);
typedef int32_t TextMesh_get_alignment_Function(ScriptingObjectPtr self);
typedef void TextMesh_set_alignment_Function(ScriptingObjectPtr self, int32_t value);
typedef ScriptingObjectPtr Font_get_material_Function(ScriptingObjectPtr self);
typedef uint8_t Font_get_dynamic_Function(ScriptingObjectPtr self);
typedef int32_t Font_get_fontSize_Function(ScriptingObjectPtr self);
typedef uint8_t Font_HasCharacter_Function(ScriptingObjectPtr self, int32_t c);
// Here `self` is a script font that has no native object yet, so the call does not raise the
// NullReferenceException of the other font calls.
typedef void Font_Internal_CreateFont_Function(ScriptingObjectPtr self, ScriptingStringPtr name);

// A definition cannot be written through a typedef, so the source file repeats each parameter
// list. If one differs from its type here, it defines an overload and the function declared here
// stays undefined when linking.
TextGenerator_Internal_Create_Function TextGenerator_CUSTOM_Internal_Create;
TextGenerator_Internal_Destroy_Function TextGenerator_CUSTOM_Internal_Destroy;
TextGenerator_Populate_Internal_Injected_Function TextGenerator_CUSTOM_Populate_Internal_Injected;
TextGenerator_get_rectExtents_Injected_Function TextGenerator_CUSTOM_get_rectExtents_Injected;
TextGenerator_get_characterCount_Function TextGenerator_CUSTOM_get_characterCount;
TextGenerator_get_lineCount_Function TextGenerator_CUSTOM_get_lineCount;
TextGenerator_GetVerticesInternal_Function TextGenerator_CUSTOM_GetVerticesInternal;
TextGenerator_GetCharactersInternal_Function TextGenerator_CUSTOM_GetCharactersInternal;
TextGenerator_GetLinesInternal_Function TextGenerator_CUSTOM_GetLinesInternal;
TextMesh_set_text_Function TextMesh_CUSTOM_set_text;
TextMesh_get_alignment_Function TextMesh_CUSTOM_get_alignment;
TextMesh_set_alignment_Function TextMesh_CUSTOM_set_alignment;
Font_get_material_Function Font_CUSTOM_get_material;
Font_get_dynamic_Function Font_CUSTOM_get_dynamic;
Font_get_fontSize_Function Font_CUSTOM_get_fontSize;
Font_HasCharacter_Function Font_CUSTOM_HasCharacter;
Font_Internal_CreateFont_Function Font_CUSTOM_Internal_CreateFont;

// The calls of each class under their full names.
void RegisterFontInternalCalls();
void RegisterTextGeneratorInternalCalls();
void RegisterTextMeshInternalCalls();
