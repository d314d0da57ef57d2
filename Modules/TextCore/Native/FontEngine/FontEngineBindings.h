/*
 * Declares the C++ function type of each glyph engine call and pairs the call's name with its
 * script signature in one macro list. The shared name holds the pieces together: a list entry Name
 * needs a typedef FontEngine_Name_Function here and an adapter called Name in the source file.
 * Registration expands the list with its own CALL macro, so a new call is added by supplying those
 * three pieces, with no change to the registering function.
 */
#pragma once
// Native ends of the glyph engine's internal calls (ZorvaEngine.TextCore.LowLevel.FontEngine), registered under
// their full names with signatures. Each unwraps its arguments (a Font or Texture2D as its native object,
// script arrays as temporary native arrays copied back after the call, records and counts by reference) and
// returns what the glyph engine returns.

#include "Modules/TextCore/Native/FontEngine/FontEngineMarshalling.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

namespace TextCore
{
// Results of type int32_t in these typedefs are the engine's own codes, passed on unchanged, while
// uint8_t results are a yes or no given as 1 or 0.
typedef int32_t FontEngine_InitializeFontEngine_Internal_Function();
// The font arrives as an untyped script object; the adapter checks at run time that it really is a
// Font.
typedef int32_t FontEngine_LoadFontFace_With_Size_FromFont_Internal_Function(ScriptingObjectPtr font,
                                                                             int32_t pointSize);
// A pointer here stands for a by-reference parameter, written with & in the script signature.
// ScriptFaceInfo is the script's layout of the face data, distinct from the engine's FaceInfo.
typedef int32_t FontEngine_GetFaceInfo_Internal_Function(ScriptFaceInfo* faceInfo);
// This name has no _Internal suffix, and neither has ResetAtlasTexture. The typedef, the adapter
// and the list entry must all agree on that spelling, because the macros paste it as it stands.
typedef uint32_t FontEngine_GetGlyphIndex_Function(uint32_t unicode);
// The flags are the script enum GlyphLoadFlags passed as a 32-bit integer; the adapter converts
// them to unsigned with the bits unchanged, so -1 arrives as 0xFFFFFFFF.
typedef uint8_t FontEngine_TryGetGlyphWithUnicodeValue_Internal_Function(uint32_t unicode, int32_t flags,
                                                                         GlyphMarshallingStruct* glyph);
// Has the same shape as the call above, but the first number is already a glyph index rather than
// a Unicode value. Both are uint32_t, so the compiler can't catch one passed for the other.
typedef uint8_t FontEngine_TryGetGlyphWithIndexValue_Internal_Function(uint32_t glyphIndex, int32_t flags,
                                                                       GlyphMarshallingStruct* glyph);
// Each rectangle array travels with a count of the entries in use, which is read before packing
// and replaced afterwards. The array may therefore be longer than its live part.
typedef uint8_t FontEngine_TryPackGlyphInAtlas_Internal_Function(GlyphMarshallingStruct* glyph, int32_t padding,
                                                                 int32_t packingMode, int32_t renderMode, int32_t width,
                                                                 int32_t height, ScriptingArrayPtr freeGlyphRects,
                                                                 int32_t* freeCount, ScriptingArrayPtr usedGlyphRects,
                                                                 int32_t* usedCount);
// The count lets a script render the first few records of a larger array; values outside the
// array's range are clamped by the adapter.
typedef int32_t FontEngine_RenderGlyphsToTexture_Internal_Function(ScriptingArrayPtr glyphs, int32_t count,
                                                                   int32_t padding, int32_t renderMode,
                                                                   ScriptingObjectPtr texture);
// The render mode comes after the rectangle lists here, but before the atlas size in the packing
// call. Modes and padding are all int32_t, so a mix-up in their order still compiles.
typedef uint8_t FontEngine_TryAddGlyphToTexture_Internal_Function(uint32_t glyphIndex, int32_t padding,
                                                                  int32_t packingMode, ScriptingArrayPtr freeGlyphRects,
                                                                  int32_t* freeCount, ScriptingArrayPtr usedGlyphRects,
                                                                  int32_t* usedCount, int32_t renderMode,
                                                                  ScriptingObjectPtr texture,
                                                                  GlyphMarshallingStruct* glyph);
// glyphCount works both ways: the number of indices to read goes in and the engine's count for the
// glyphs array comes out. A negative or too large input means the whole index array.
typedef uint8_t FontEngine_TryAddGlyphsToTexture_Internal_Function(ScriptingArrayPtr glyphIndices, int32_t padding,
                                                                   int32_t packingMode,
                                                                   ScriptingArrayPtr freeGlyphRects, int32_t* freeCount,
                                                                   ScriptingArrayPtr usedGlyphRects, int32_t* usedCount,
                                                                   int32_t renderMode, ScriptingObjectPtr texture,
                                                                   ScriptingArrayPtr glyphs, int32_t* glyphCount);
// recordCount is also read on entry and passed to the engine, so the script should set it before
// the call rather than treat it as output only.
typedef int32_t FontEngine_GetGlyphPairAdjustmentTable_Internal_Function(ScriptingArrayPtr glyphIndices,
                                                                         ScriptingArrayPtr records,
                                                                         int32_t* recordCount);
// Returns nothing, so a script gets no sign of it when the object passed is not a Texture2D and
// the engine receives null.
typedef void FontEngine_ResetAtlasTexture_Function(ScriptingObjectPtr texture);

// Each call's name and script parameter list, for its registration and for the script side that resolves it.
#define ZORVA_FONT_ENGINE_CALL_PREFIX "ZorvaEngine.TextCore.LowLevel.FontEngine::"
// Each parameter list must match its typedef in number, order and kind, which the compiler can't
// check inside a string. An int32_t is System.Int32 or one of the enums, a pointer is a type with
// &, and a ScriptingArrayPtr is a type with []. TryPackGlyphInAtlas_Internal, for example, has ten
// parameters in both places, with its two mode enums third and fourth.
#define ZORVA_FONT_ENGINE_INTERNAL_CALLS(CALL)                                                                         \
    CALL(InitializeFontEngine_Internal, "()")                                                                          \
    CALL(LoadFontFace_With_Size_FromFont_Internal, "(ZorvaEngine.Font,System.Int32)")                                  \
    CALL(GetFaceInfo_Internal, "(ZorvaEngine.TextCore.FaceInfo&)")                                                     \
    CALL(GetGlyphIndex, "(System.UInt32)")                                                                             \
    CALL(TryGetGlyphWithUnicodeValue_Internal, "(System.UInt32,ZorvaEngine.TextCore.LowLevel.GlyphLoadFlags,"          \
                                               "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)")               \
    CALL(TryGetGlyphWithIndexValue_Internal, "(System.UInt32,ZorvaEngine.TextCore.LowLevel.GlyphLoadFlags,"            \
                                             "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)")                 \
    CALL(TryPackGlyphInAtlas_Internal,                                                                                 \
         "(ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&,System.Int32,"                                        \
         "ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,"               \
         "System.Int32,System.Int32,ZorvaEngine.TextCore.GlyphRect[],System.Int32&,"                                   \
         "ZorvaEngine.TextCore.GlyphRect[],System.Int32&)")                                                            \
    CALL(RenderGlyphsToTexture_Internal,                                                                               \
         "(ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32,System.Int32,"                          \
         "ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D)")                                       \
    CALL(TryAddGlyphToTexture_Internal,                                                                                \
         "(System.UInt32,System.Int32,ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,"                                 \
         "ZorvaEngine.TextCore.GlyphRect[],System.Int32&,ZorvaEngine.TextCore.GlyphRect[],"                            \
         "System.Int32&,ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D,"                          \
         "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct&)")                                                     \
    CALL(TryAddGlyphsToTexture_Internal,                                                                               \
         "(System.UInt32[],System.Int32,ZorvaEngine.TextCore.LowLevel.GlyphPackingMode,"                               \
         "ZorvaEngine.TextCore.GlyphRect[],System.Int32&,ZorvaEngine.TextCore.GlyphRect[],"                            \
         "System.Int32&,ZorvaEngine.TextCore.LowLevel.GlyphRenderMode,ZorvaEngine.Texture2D,"                          \
         "ZorvaEngine.TextCore.LowLevel.GlyphMarshallingStruct[],System.Int32&)")                                      \
    CALL(GetGlyphPairAdjustmentTable_Internal,                                                                         \
         "(System.UInt32[],ZorvaEngine.TextCore.LowLevel.GlyphPairAdjustmentRecord[],System.Int32&)")                  \
    CALL(ResetAtlasTexture, "(ZorvaEngine.Texture2D)")

// Must run before script code makes its first call into the glyph engine, since this is where the
// names above are bound to native functions. It only registers: the FreeType library is started by
// the separate InitializeFontEngine_Internal call.
void RegisterFontEngineInternalCalls();
} // namespace TextCore
