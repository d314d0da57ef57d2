/*
 * Carries script calls for loading, packing and rendering glyphs to the native font engine and
 * turns its answers into Glyph objects, lists and arrays. Single glyphs cross as one record on the
 * stack that the engine fills in place. Lists are copied into static scratch arrays, passed with
 * their counts by address, and rebuilt from the counts the engine wrote back. The scratch contents
 * mean something only between the fill and the copy back of one call, since the next call
 * overwrites them. Face and glyph queries name no font, so LoadFontFace has to come before them.
 */
#include "ScriptAPI/TextCore/FontEngine.h"

#include "Modules/TextCore/Native/FontEngine/FontEngineBindings.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/ModuleWrapperHelpers.h"
#include "ScriptAPI/Core/Texture.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <algorithm>

namespace ZorvaEngine::TextCore::LowLevel
{
// Records and arrays of them are handed over by pointer cast, without conversion. Only the sizes
// are compared here, so a field added, moved or retyped on one side has to be matched by hand on
// the other.
static_assert(sizeof(GlyphMarshallingStruct) == sizeof(::TextCore::GlyphMarshallingStruct) &&
                  sizeof(GlyphRect) == sizeof(::TextCore::GlyphRect) &&
                  sizeof(GlyphPairAdjustmentRecord) == sizeof(::TextCore::GlyphPairAdjustmentRecord),
              "the script records are the engine's in place");

namespace
{
using Tarvik::InternalCall;
// Makes one static call slot for each entry of the list, bound by a string joined from prefix,
// name and signature. For example, the entry GetGlyphIndex gives s_GetGlyphIndex, typed by
// FontEngine_GetGlyphIndex_Function.
#define ZORVA_FONT_ENGINE_SLOT(Name, Signature)                                                                        \
    InternalCall<::TextCore::FontEngine_##Name##_Function> s_##Name(ZORVA_FONT_ENGINE_CALL_PREFIX #Name Signature);
ZORVA_FONT_ENGINE_INTERNAL_CALLS(ZORVA_FONT_ENGINE_SLOT)
#undef ZORVA_FONT_ENGINE_SLOT

ScriptingArrayPtr ToScriptingArray(Tarvik::ArrayBase* array)
{
    // Changes the pointer type only: the engine gets the very array the script side holds, so what
    // it writes there is read back without a copy.
    return reinterpret_cast<ScriptingArrayPtr>(array);
}

::TextCore::GlyphMarshallingStruct* Native(GlyphMarshallingStruct* record)
{
    // Relies on the size check at the top of the namespace; the engine writes straight into the
    // caller's record.
    return reinterpret_cast<::TextCore::GlyphMarshallingStruct*>(record);
}

// The + 1 makes the result larger than what was asked for, even for an exact power of two: 15
// gives 16, but 16 becomes 17 and gives 32.
int32_t GrownLength(int32_t needed)
{
    return Mathf::NextPowerOfTwo(needed + 1);
}

// Replaced (contents dropped) by an array of the grown length when shorter than `needed`.
template <class T> void Grow(Tarvik::Array<T>*& scratch, int32_t needed)
{
    // An exact fit is kept: 16 slots still serve a need of 16. The array must exist already, and
    // it must be grown before it is filled, as nothing is carried over.
    if (scratch->Length() < needed)
        scratch = Tarvik::Array<T>::New(GrownLength(needed));
}

// Both rectangle arrays get the one grown length when either is too short.
void GrowRectangles(int32_t needed)
{
    // The two arrays start at one length and are replaced only together, so they stay equally
    // long. With 16 slots each and a need of 20, both become 32.
    if (FontEngine::freeRectScratch->Length() >= needed && FontEngine::usedRectScratch->Length() >= needed)
        return;
    const int32_t length = GrownLength(needed);
    FontEngine::freeRectScratch = Tarvik::Array<GlyphRect>::New(length);
    FontEngine::usedRectScratch = Tarvik::Array<GlyphRect>::New(length);
}

// Turns a null list into a script exception. The callers count both lists before they grow or fill
// anything.
template <class T> int32_t CountOf(Tarvik::List<T>* list)
{
    if (list == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    return list->Count();
}

void CopyRectanglesIn(Tarvik::List<GlyphRect>* freeRects, int32_t freeCount, Tarvik::List<GlyphRect>* usedRects,
                      int32_t usedCount)
{
    // One pass up to the longer list, each side guarded by its own count: with 3 free and 5 used
    // rectangles, steps 3 and 4 copy only used ones. The callers must have grown the scratch
    // arrays first.
    for (int32_t i = 0; i < std::max(freeCount, usedCount); ++i)
    {
        if (i < freeCount)
            (*FontEngine::freeRectScratch)[i] = (*freeRects)[i];
        if (i < usedCount)
            (*FontEngine::usedRectScratch)[i] = (*usedRects)[i];
    }
}

// Counts come from the engine: never read past the scratch arrays.
void CopyRectanglesBack(Tarvik::List<GlyphRect>* freeRects, int32_t freeCount, Tarvik::List<GlyphRect>* usedRects,
                        int32_t usedCount)
{
    // With 16 slots, a returned count of 40 is cut to 16 and one of -1 becomes 0.
    freeCount = std::clamp(freeCount, 0, FontEngine::freeRectScratch->Length());
    usedCount = std::clamp(usedCount, 0, FontEngine::usedRectScratch->Length());
    // The caller's own list objects are emptied and refilled, so references held to them elsewhere
    // see the new rectangles.
    freeRects->Clear();
    usedRects->Clear();
    for (int32_t i = 0; i < std::max(freeCount, usedCount); ++i)
    {
        if (i < freeCount)
            freeRects->Add((*FontEngine::freeRectScratch)[i]);
        if (i < usedCount)
            usedRects->Add((*FontEngine::usedRectScratch)[i]);
    }
}

void EnsureScratch()
{
    // Runs the registered static constructor, InitializeClass, if it has not run yet. Until then
    // the scratch pointers are null, and the length checks in Grow and GrowRectangles would read
    // through them.
    Tarvik::EnsureClassInitialized<FontEngine>();
}
} // namespace

Tarvik::Array<uint32_t>* FontEngine::glyphIndexScratch = nullptr;
Tarvik::Array<GlyphMarshallingStruct>* FontEngine::glyphInScratch = nullptr;
Tarvik::Array<GlyphMarshallingStruct>* FontEngine::glyphOutScratch = nullptr;
Tarvik::Array<GlyphRect>* FontEngine::freeRectScratch = nullptr;
Tarvik::Array<GlyphRect>* FontEngine::usedRectScratch = nullptr;
Tarvik::Array<GlyphPairAdjustmentRecord>* FontEngine::pairRecordScratch = nullptr;

void FontEngine::InitializeClass()
{
    // The two arrays left null here are made by the methods that use them, once the number of
    // glyphs is known; those methods therefore test for null first.
    glyphIndexScratch = nullptr;
    glyphInScratch = Tarvik::Array<GlyphMarshallingStruct>::New(16);
    glyphOutScratch = Tarvik::Array<GlyphMarshallingStruct>::New(16);
    freeRectScratch = Tarvik::Array<GlyphRect>::New(16);
    usedRectScratch = Tarvik::Array<GlyphRect>::New(16);
    pairRecordScratch = nullptr;
}

int32_t FontEngine::InitializeFontEngine()
{
    return s_InitializeFontEngine_Internal();
}

int32_t FontEngine::LoadFontFace(Font* font, int32_t pointSize)
{
    return s_LoadFontFace_With_Size_FromFont_Internal(ToScriptingObject(font), pointSize);
}

FaceInfo FontEngine::GetFaceInfo()
{
    static_assert(sizeof(FaceInfo) == sizeof(::TextCore::ScriptFaceInfo), "face records are filled in place");
    // The engine fills the result through the pointer it is given, which is why the two sizes must
    // agree.
    return OutStructureResult<FaceInfo>(
        [](FaceInfo* info) { s_GetFaceInfo_Internal(reinterpret_cast<::TextCore::ScriptFaceInfo*>(info)); });
}

uint32_t FontEngine::GetGlyphIndex(uint32_t unicode)
{
    return s_GetGlyphIndex(unicode);
}

bool FontEngine::TryGetGlyphWithUnicodeValue(uint32_t unicode, GlyphLoadFlags flags, Glyph*& glyph)
{
    // Zeroed on the stack; a Glyph object is allocated only once the engine reports success. On
    // failure the out parameter is set to null, so no earlier glyph lingers in it.
    GlyphMarshallingStruct record{};
    if (s_TryGetGlyphWithUnicodeValue_Internal(unicode, static_cast<int32_t>(flags), Native(&record)) != 0)
    {
        glyph = Tarvik::New<Glyph>(record);
        return true;
    }
    glyph = nullptr;
    return false;
}

// Same path as the lookup by Unicode value, but starting from a glyph index such as GetGlyphIndex
// returns.
bool FontEngine::TryGetGlyphWithIndexValue(uint32_t glyphIndex, GlyphLoadFlags flags, Glyph*& glyph)
{
    GlyphMarshallingStruct record{};
    if (s_TryGetGlyphWithIndexValue_Internal(glyphIndex, static_cast<int32_t>(flags), Native(&record)) != 0)
    {
        glyph = Tarvik::New<Glyph>(record);
        return true;
    }
    glyph = nullptr;
    return false;
}

bool FontEngine::TryPackGlyphInAtlas(Glyph* glyph, int32_t padding, GlyphPackingMode packingMode,
                                     GlyphRenderMode renderMode, int32_t width, int32_t height,
                                     Tarvik::List<GlyphRect>* freeGlyphRects, Tarvik::List<GlyphRect>* usedGlyphRects)
{
    EnsureScratch();
    // Copies the glyph into a record first, which raises the exception for a null glyph before the
    // lists are looked at.
    GlyphMarshallingStruct record(glyph);
    int32_t freeCount = CountOf(freeGlyphRects);
    int32_t usedCount = CountOf(usedGlyphRects);
    // Each array gets room for both lists together, so rectangles can move from one to the other.
    // With 10 free and 6 used, 16 slots are enough; with 10 and 7 the need is 17 and both arrays
    // become 32.
    GrowRectangles(freeCount + usedCount);
    CopyRectanglesIn(freeGlyphRects, freeCount, usedGlyphRects, usedCount);
    // The counts go in as the lists' lengths and come back as the engine's. On a zero result the
    // method leaves at once, so whatever happened to the scratch arrays never reaches the caller's
    // lists.
    if (s_TryPackGlyphInAtlas_Internal(Native(&record), padding, static_cast<int32_t>(packingMode),
                                       static_cast<int32_t>(renderMode), width, height,
                                       ToScriptingArray(freeRectScratch), &freeCount, ToScriptingArray(usedRectScratch),
                                       &usedCount) == 0)
        return false;
    glyph->m_GlyphRect = record.glyphRect;
    CopyRectanglesBack(freeGlyphRects, freeCount, usedGlyphRects, usedCount);
    return true;
}

int32_t FontEngine::RenderGlyphsToTexture(Tarvik::List<Glyph*>* glyphs, int32_t padding, GlyphRenderMode renderMode,
                                          Texture2D* texture)
{
    EnsureScratch();
    const int32_t count = CountOf(glyphs);
    Grow(glyphInScratch, count);
    // A null entry in the list raises an exception in the record's constructor, before the engine
    // is called.
    for (int32_t i = 0; i < count; ++i)
        (*glyphInScratch)[i] = GlyphMarshallingStruct((*glyphs)[i]);
    // The count is passed separately because the scratch array is usually longer than the list,
    // and the slots past it may hold records from an earlier call.
    return s_RenderGlyphsToTexture_Internal(ToScriptingArray(glyphInScratch), count, padding,
                                            static_cast<int32_t>(renderMode), ToScriptingObject(texture));
}

bool FontEngine::TryAddGlyphToTexture(uint32_t glyphIndex, int32_t padding, GlyphPackingMode packingMode,
                                      Tarvik::List<GlyphRect>* freeGlyphRects, Tarvik::List<GlyphRect>* usedGlyphRects,
                                      GlyphRenderMode renderMode, Texture2D* texture, Glyph*& glyph)
{
    EnsureScratch();
    int32_t freeCount = CountOf(freeGlyphRects);
    int32_t usedCount = CountOf(usedGlyphRects);
    GrowRectangles(freeCount + usedCount);
    CopyRectanglesIn(freeGlyphRects, freeCount, usedGlyphRects, usedCount);
    // Filled by the engine on success and turned into a new Glyph; on failure it is dropped and
    // the lists stay as they were.
    GlyphMarshallingStruct record{};
    if (s_TryAddGlyphToTexture_Internal(glyphIndex, padding, static_cast<int32_t>(packingMode),
                                        ToScriptingArray(freeRectScratch), &freeCount, ToScriptingArray(usedRectScratch),
                                        &usedCount, static_cast<int32_t>(renderMode), ToScriptingObject(texture),
                                        Native(&record)) == 0)
    {
        glyph = nullptr;
        return false;
    }
    glyph = Tarvik::New<Glyph>(record);
    CopyRectanglesBack(freeGlyphRects, freeCount, usedGlyphRects, usedCount);
    return true;
}

bool FontEngine::TryAddGlyphsToTexture(Tarvik::List<uint32_t>* glyphIndexes, int32_t padding,
                                       GlyphPackingMode packingMode, Tarvik::List<GlyphRect>* freeGlyphRects,
                                       Tarvik::List<GlyphRect>* usedGlyphRects, GlyphRenderMode renderMode,
                                       Texture2D* texture, Tarvik::Array<Glyph*>*& glyphs)
{
    EnsureScratch();
    // Set before the first exit, so a call without indexes does not leave an old array in the
    // caller's variable.
    glyphs = nullptr;
    // A null index list counts as an empty one here, whereas a null rectangle list raises an
    // exception further down.
    if (glyphIndexes == nullptr || glyphIndexes->Count() == 0)
        return false;
    int32_t glyphCount = glyphIndexes->Count();
    // The first call allocates exactly what it needs, say 5 slots for 5 glyphs; a later call with
    // 6 goes through Grow and gets 8.
    if (glyphIndexScratch == nullptr)
        glyphIndexScratch = Tarvik::Array<uint32_t>::New(glyphCount);
    else
        Grow(glyphIndexScratch, glyphCount);
    int32_t freeCount = CountOf(freeGlyphRects);
    int32_t usedCount = CountOf(usedGlyphRects);
    // Room for the rectangles the new glyphs split off.
    GrowRectangles(freeCount + usedCount + glyphCount);
    Grow(glyphOutScratch, glyphCount);
    // Fills all three inputs in one pass up to the longest, each guarded by its own count.
    for (int32_t i = 0; i < std::max({glyphCount, freeCount, usedCount}); ++i)
    {
        if (i < glyphCount)
            (*glyphIndexScratch)[i] = (*glyphIndexes)[i];
        if (i < freeCount)
            (*freeRectScratch)[i] = (*freeGlyphRects)[i];
        if (i < usedCount)
            (*usedRectScratch)[i] = (*usedGlyphRects)[i];
    }
    // The result is kept rather than acted on: glyphs the engine counted and the changed
    // rectangles are handed over even when it answers false. glyphCount goes in as the number
    // asked for and comes back as the number to read.
    const bool added =
        s_TryAddGlyphsToTexture_Internal(ToScriptingArray(glyphIndexScratch), padding, static_cast<int32_t>(packingMode),
                                         ToScriptingArray(freeRectScratch), &freeCount,
                                         ToScriptingArray(usedRectScratch), &usedCount,
                                         static_cast<int32_t>(renderMode), ToScriptingObject(texture),
                                         ToScriptingArray(glyphOutScratch), &glyphCount) != 0;
    glyphCount = std::clamp(glyphCount, 0, glyphOutScratch->Length());
    glyphs = Tarvik::Array<Glyph*>::New(glyphCount);
    for (int32_t i = 0; i < glyphCount; ++i)
        (*glyphs)[i] = Tarvik::New<Glyph>((*glyphOutScratch)[i]);
    CopyRectanglesBack(freeGlyphRects, freeCount, usedGlyphRects, usedCount);
    return added;
}

Tarvik::Array<GlyphPairAdjustmentRecord>* FontEngine::GetGlyphPairAdjustmentTable(Tarvik::Array<uint32_t>* glyphIndexes)
{
    EnsureScratch();
    if (glyphIndexes == nullptr)
        Tarvik::Throw<Tarvik::NullReferenceException>();
    // Held in 64 bits so that the square does not overflow the 32-bit range: 50,000 glyphs would
    // give 2,500,000,000.
    const int64_t n = glyphIndexes->Length();
    // Room for each ordered pair, a glyph with itself included: 3 indexes need 9 records. This
    // array is sized exactly, not to a power of two.
    if (pairRecordScratch == nullptr || pairRecordScratch->Length() < n * n)
        pairRecordScratch = Tarvik::Array<GlyphPairAdjustmentRecord>::New(n * n);
    int32_t count = 0;
    // Here a nonzero result means an error, the reverse of the Try calls, where zero means
    // failure.
    if (s_GetGlyphPairAdjustmentTable_Internal(ToScriptingArray(glyphIndexes), ToScriptingArray(pairRecordScratch),
                                               &count) != 0)
        return nullptr;
    count = std::clamp(count, 0, pairRecordScratch->Length());
    // The pairs are copied into an array of their own length, so the caller's result is not
    // overwritten by the next call.
    auto* pairs = Tarvik::Array<GlyphPairAdjustmentRecord>::New(count);
    for (int32_t i = 0; i < count; ++i)
        (*pairs)[i] = (*pairRecordScratch)[i];
    return pairs;
}

void FontEngine::ResetAtlasTexture(Texture2D* texture)
{
    s_ResetAtlasTexture(ToScriptingObject(texture));
}
} // namespace ZorvaEngine::TextCore::LowLevel

TARVIK_REGISTER(ZorvaEngine::TextCore::LowLevel::FontEngine, ZorvaEngine::kTextCoreModuleImage,
                "ZorvaEngine.TextCore.LowLevel", "FontEngine")
{
    using ZorvaEngine::TextCore::LowLevel::FontEngine;
    // The scratch arrays are registered under their own names as static fields of the script
    // class.
    r.StaticField("glyphIndexScratch", &FontEngine::glyphIndexScratch);
    r.StaticField("glyphInScratch", &FontEngine::glyphInScratch);
    r.StaticField("glyphOutScratch", &FontEngine::glyphOutScratch);
    r.StaticField("freeRectScratch", &FontEngine::freeRectScratch);
    r.StaticField("usedRectScratch", &FontEngine::usedRectScratch);
    r.StaticField("pairRecordScratch", &FontEngine::pairRecordScratch);
    // This is the function EnsureScratch causes to run, so the scratch arrays depend on this
    // registration.
    r.StaticConstructor(&FontEngine::InitializeClass);
    r.Method("InitializeFontEngine", &FontEngine::InitializeFontEngine);
    r.Method("LoadFontFace", &FontEngine::LoadFontFace);
    r.Method("GetFaceInfo", &FontEngine::GetFaceInfo);
    r.Method("GetGlyphIndex", &FontEngine::GetGlyphIndex);
    r.Method("TryGetGlyphWithUnicodeValue", &FontEngine::TryGetGlyphWithUnicodeValue);
    r.Method("TryGetGlyphWithIndexValue", &FontEngine::TryGetGlyphWithIndexValue);
    r.Method("TryPackGlyphInAtlas", &FontEngine::TryPackGlyphInAtlas);
    r.Method("RenderGlyphsToTexture", &FontEngine::RenderGlyphsToTexture);
    r.Method("TryAddGlyphToTexture", &FontEngine::TryAddGlyphToTexture);
    r.Method("TryAddGlyphsToTexture", &FontEngine::TryAddGlyphsToTexture);
    r.Method("GetGlyphPairAdjustmentTable", &FontEngine::GetGlyphPairAdjustmentTable);
    r.Method("ResetAtlasTexture", &FontEngine::ResetAtlasTexture);
}
