/*
 * Adapts script calls to the static FontEngine functions and binds each adapter to its script
 * name. Script objects become typed native pointers or null, while arrays, records and counts are
 * copied into locals that the engine works on. After the engine returns, changed values go back to
 * the caller whether or not it reported success, so script code must look at the result before
 * using them. A null by-reference argument is tolerated: a default takes its place on the way in
 * and its output is dropped.
 */
#include "Modules/TextCore/Native/FontEngine/FontEngineBindings.h"

#include "Modules/TextRendering/Public/Font.h"
#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"

namespace TextCore
{
namespace
{
// Gives null both when the script object has no native object behind it and when that object is of
// another type, so the engine gets a T or null.
template <class T> T* NativeOf(ScriptingObjectPtr object)
{
    Object* native = static_cast<Object*>(ScriptingObjectGetCachedPtr(object));
    // The null test has to come first because Is<T>() is called through the pointer, and
    // static_cast does no check of its own.
    return native != nullptr && native->Is<T>() ? static_cast<T*>(native) : nullptr;
}

int32_t InitializeFontEngine_Internal()
{
    return FontEngine::InitializeFontEngine();
}

int32_t LoadFontFace_With_Size_FromFont_Internal(ScriptingObjectPtr font, int32_t pointSize)
{
    return FontEngine::LoadFontFace(NativeOf<TextRendering::Font>(font), pointSize);
}

int32_t GetFaceInfo_Internal(ScriptFaceInfo* out)
{
    // FaceInfo holds core::string members, so it is filled natively and then converted to the
    // script layout, even when the result is an error code.
    FaceInfo info;
    const int32_t result = FontEngine::GetFaceInfo(info);
    if (out != nullptr)
        MarshalFaceInfo(info, *out);
    return result;
}

uint32_t GetGlyphIndex(uint32_t unicode)
{
    return FontEngine::GetGlyphIndex(unicode);
}

uint8_t TryGetGlyphWithUnicodeValue_Internal(uint32_t unicode, int32_t flags, GlyphMarshallingStruct* glyph)
{
    // Starting from the caller's record keeps the values of fields the engine leaves alone, since
    // the whole record is written back below.
    GlyphMarshallingStruct record = glyph != nullptr ? *glyph : GlyphMarshallingStruct{};
    const bool found = FontEngine::TryGetGlyphWithUnicodeValue(unicode, uint32_t(flags), record);
    if (glyph != nullptr)
        *glyph = record;
    return found ? 1 : 0;
}

uint8_t TryGetGlyphWithIndexValue_Internal(uint32_t glyphIndex, int32_t flags, GlyphMarshallingStruct* glyph)
{
    GlyphMarshallingStruct record = glyph != nullptr ? *glyph : GlyphMarshallingStruct{};
    const bool found = FontEngine::TryGetGlyphWithIndexValue(glyphIndex, uint32_t(flags), record);
    if (glyph != nullptr)
        *glyph = record;
    return found ? 1 : 0;
}

uint8_t TryPackGlyphInAtlas_Internal(GlyphMarshallingStruct* glyph, int32_t padding, int32_t packingMode,
                                     int32_t renderMode, int32_t width, int32_t height, ScriptingArrayPtr freeRects,
                                     int32_t* freeCount, ScriptingArrayPtr usedRects, int32_t* usedCount)
{
    MarshalledArray<GlyphRect> free(freeRects), used(usedRects);
    GlyphMarshallingStruct record = glyph != nullptr ? *glyph : GlyphMarshallingStruct{};
    // A null count reads as 0, which tells the engine that the list has no entries in use,
    // whatever the array's length.
    int32_t freeN = freeCount != nullptr ? *freeCount : 0, usedN = usedCount != nullptr ? *usedCount : 0;
    const bool packed = FontEngine::TryPackGlyphInAtlas(record, padding, packingMode, renderMode, width, height,
                                                        free.Native(), freeN, used.Native(), usedN);
    // Lists and counts go back together, also when packing fails; writing only one of them would
    // leave the script's counts out of step with its rectangles.
    free.CopyBack();
    used.CopyBack();
    if (glyph != nullptr)
        *glyph = record;
    if (freeCount != nullptr)
        *freeCount = freeN;
    if (usedCount != nullptr)
        *usedCount = usedN;
    return packed ? 1 : 0;
}

int32_t RenderGlyphsToTexture_Internal(ScriptingArrayPtr glyphs, int32_t count, int32_t padding, int32_t renderMode,
                                       ScriptingObjectPtr texture)
{
    MarshalledArray<GlyphMarshallingStruct> records(glyphs);
    // Keeps the engine inside the array: with 4 records a count of 10 becomes 4, and a count of -3
    // becomes 0 in the call below. The records are const to the engine, so nothing is copied back.
    const int32_t n = std::min<int32_t>(count, int32_t(records.Native().size()));
    return FontEngine::RenderGlyphsToTexture(records.Native().data(), std::max(n, 0), padding, renderMode,
                                             NativeOf<Texture2D>(texture));
}

uint8_t TryAddGlyphToTexture_Internal(uint32_t glyphIndex, int32_t padding, int32_t packingMode,
                                      ScriptingArrayPtr freeRects, int32_t* freeCount, ScriptingArrayPtr usedRects,
                                      int32_t* usedCount, int32_t renderMode, ScriptingObjectPtr texture,
                                      GlyphMarshallingStruct* glyph)
{
    MarshalledArray<GlyphRect> free(freeRects), used(usedRects);
    // Seeded from the caller for the same reason as in the single glyph lookups; the engine
    // receives it as its output record.
    GlyphMarshallingStruct record = glyph != nullptr ? *glyph : GlyphMarshallingStruct{};
    int32_t freeN = freeCount != nullptr ? *freeCount : 0, usedN = usedCount != nullptr ? *usedCount : 0;
    const bool added =
        FontEngine::TryAddGlyphToTexture(glyphIndex, padding, packingMode, free.Native(), freeN, used.Native(), usedN,
                                         renderMode, NativeOf<Texture2D>(texture), record);
    free.CopyBack();
    used.CopyBack();
    if (glyph != nullptr)
        *glyph = record;
    if (freeCount != nullptr)
        *freeCount = freeN;
    if (usedCount != nullptr)
        *usedCount = usedN;
    return added ? 1 : 0;
}

uint8_t TryAddGlyphsToTexture_Internal(ScriptingArrayPtr glyphIndices, int32_t padding, int32_t packingMode,
                                       ScriptingArrayPtr freeRects, int32_t* freeCount, ScriptingArrayPtr usedRects,
                                       int32_t* usedCount, int32_t renderMode, ScriptingObjectPtr texture,
                                       ScriptingArrayPtr glyphs, int32_t* glyphCount)
{
    MarshalledArray<uint32_t> indices(glyphIndices);
    MarshalledArray<GlyphRect> free(freeRects), used(usedRects);
    MarshalledArray<GlyphMarshallingStruct> records(glyphs);
    int32_t freeN = freeCount != nullptr ? *freeCount : 0, usedN = usedCount != nullptr ? *usedCount : 0;
    // On input this is the number of indices to read, on output the engine's glyph count. With 5
    // indices, 3 stays 3 while -1 and 9 both become 5; a null pointer gives 0 and so an empty
    // request.
    int32_t glyphN = glyphCount != nullptr ? *glyphCount : 0;
    // The index array may be a longer scratch array: only the requested count is read.
    if (glyphN < 0 || size_t(glyphN) > indices.Native().size())
        glyphN = int32_t(indices.Native().size());
    // The engine takes the request's length from the array itself. The count is at most the
    // current size here, so this only shrinks and exposes no uninitialised elements.
    indices.Native().resize_uninitialized(size_t(glyphN));
    const bool added =
        FontEngine::TryAddGlyphsToTexture(indices.Native(), padding, packingMode, free.Native(), freeN, used.Native(),
                                          usedN, renderMode, NativeOf<Texture2D>(texture), records.Native(), glyphN);
    // The index array is left out of the copying back: it is input only, and its native copy may
    // have been cut short above.
    free.CopyBack();
    used.CopyBack();
    records.CopyBack();
    if (freeCount != nullptr)
        *freeCount = freeN;
    if (usedCount != nullptr)
        *usedCount = usedN;
    if (glyphCount != nullptr)
        *glyphCount = glyphN;
    return added ? 1 : 0;
}

int32_t GetGlyphPairAdjustmentTable_Internal(ScriptingArrayPtr glyphIndices, ScriptingArrayPtr pairs,
                                             int32_t* recordCount)
{
    MarshalledArray<uint32_t> indices(glyphIndices);
    MarshalledArray<GlyphPairAdjustmentRecord> records(pairs);
    int32_t count = recordCount != nullptr ? *recordCount : 0;
    // The whole index array is used, with no separate count, so the script must pass one of exact
    // length; leftover entries would be looked up too.
    const int32_t result = FontEngine::GetGlyphPairAdjustmentTable(
        indices.Native().data(), int32_t(indices.Native().size()), records.Native(), count);
    records.CopyBack();
    if (recordCount != nullptr)
        *recordCount = count;
    return result;
}

void ResetAtlasTexture(ScriptingObjectPtr texture)
{
    FontEngine::ResetAtlasTexture(NativeOf<Texture2D>(texture));
}
} // namespace

void RegisterFontEngineInternalCalls()
{
    using ScriptingApi::AddInternalCall;
// Builds one registration from a list entry. GetGlyphIndex, for example, pastes to the type
// FontEngine_GetGlyphIndex_Function, the string
// "ZorvaEngine.TextCore.LowLevel.FontEngine::GetGlyphIndex(System.UInt32)" and the address of the
// adapter above.
#define ZORVA_FONT_ENGINE_CALL(Name, Signature)                                                                        \
    AddInternalCall<FontEngine_##Name##_Function>(ZORVA_FONT_ENGINE_CALL_PREFIX #Name Signature, &Name);
    ZORVA_FONT_ENGINE_INTERNAL_CALLS(ZORVA_FONT_ENGINE_CALL)
#undef ZORVA_FONT_ENGINE_CALL
}
} // namespace TextCore
