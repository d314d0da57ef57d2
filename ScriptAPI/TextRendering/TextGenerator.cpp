/*
 * Turns a text and its layout settings into glyph data by calling a native generator through named
 * internal calls, and skips that call when the request matches the last one. Populate,
 * PopulateAndReport and both measuring methods go through PopulateCached, which returns the
 * remembered error or hands over to PopulateNow. PopulateNow records the request, clears the three
 * fetched flags and runs the native layout with sanitised settings. The list getters copy from the
 * native generator on first read after that; the extents and counts are read from it each time.
 * Those reads describe the latest native layout, so a population has to come first.
 */
#include "ScriptAPI/TextRendering/TextGenerator.h"

#include "Modules/TextRendering/TextRenderingBindings.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/InternalCallHandles.h"
#include "ScriptAPI/Core/ModuleWrapperHelpers.h"
#include "ScriptAPI/TextRendering/Font.h"

#include "Tarvik/Array.h"
#include "Tarvik/Exception.h"
#include "Tarvik/InternalCalls.h"
#include "Tarvik/Registration.h"

#include <cstdint>

// PopulateNow and get_rectExtents hand script colours and rectangles to the engine by casting the
// pointer, without conversion. The check catches a change in size, not a change in field order.
static_assert(sizeof(ZorvaEngine::Color) == sizeof(ColorRGBAf) && sizeof(ZorvaEngine::Rect) == sizeof(Rectf),
              "the script values are the engine's in place");

namespace ZorvaEngine
{
namespace
{
using Tarvik::InternalCall;
// The strings below are lookup keys and must match the registered names exactly, parameter types
// included. A function registered under the same string is the one that gets called.
InternalCall<TextGenerator_Internal_Create_Function> s_Create("ZorvaEngine.TextGenerator::Internal_Create()");
InternalCall<TextGenerator_Internal_Destroy_Function>
    s_Destroy("ZorvaEngine.TextGenerator::Internal_Destroy(System.IntPtr)");
InternalCall<TextGenerator_Populate_Internal_Injected_Function> s_Populate(
    "ZorvaEngine.TextGenerator::Populate_Internal_Injected(System.String,ZorvaEngine.Font,ZorvaEngine.Color&,"
    "System.Int32,System.Single,System.Single,ZorvaEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,"
    "System.Int32,System.Int32,System.Int32,System.Boolean,ZorvaEngine.TextAnchor,System.Single,System.Single,"
    "System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)");
InternalCall<TextGenerator_get_rectExtents_Injected_Function>
    s_GetRectExtents("ZorvaEngine.TextGenerator::get_rectExtents_Injected(ZorvaEngine.Rect&)");
InternalCall<TextGenerator_get_characterCount_Function>
    s_GetCharacterCount("ZorvaEngine.TextGenerator::get_characterCount()");
InternalCall<TextGenerator_get_lineCount_Function> s_GetLineCount("ZorvaEngine.TextGenerator::get_lineCount()");
InternalCall<TextGenerator_GetVerticesInternal_Function>
    s_GetVertices("ZorvaEngine.TextGenerator::GetVerticesInternal(System.Object)");
InternalCall<TextGenerator_GetCharactersInternal_Function>
    s_GetCharacters("ZorvaEngine.TextGenerator::GetCharactersInternal(System.Object)");
InternalCall<TextGenerator_GetLinesInternal_Function>
    s_GetLines("ZorvaEngine.TextGenerator::GetLinesInternal(System.Object)");

// False for null and also for a wrapper whose engine object has been destroyed, which a pointer
// comparison would miss.
bool Exists(Font* font)
{
    return Object::op_Implicit(font);
}

// Wraps one value as the argument array that fills {0} in a log format. It accepts any object: the
// warnings pass the font's name, the errors the font itself.
Tarvik::Array<Tarvik::Object*>* Naming(Tarvik::Object* what)
{
    auto* args = Tarvik::Array<Tarvik::Object*>::New(1);
    (*args)[0] = what;
    return args;
}

// Reads the name from the font, so the caller must have checked Exists first. The font is also
// passed as the log context.
void WarnAboutFont(Font* font, const char* format)
{
    Debug::LogWarningFormat(font, Tarvik::String::New(format), Naming(font->get_name()));
}

} // namespace

TextGenerator::TextGenerator(int32_t initialCapacity)
{
    // Sized in 64 bits: a negative capacity, or one past the 32-bit range, raises as a list of that capacity does,
    // before the native generator is made.
    const int64_t characters = int64_t(initialCapacity) + 1;
    // For 50 this gives 51 characters and 204 vertices. The largest capacity that passes is
    // 536870910: 536870911 characters and 2147483644 vertices, which still fits in 32 bits.
    if (characters < 0 || characters * 4 > INT32_MAX)
        Tarvik::Throw<Tarvik::ArgumentOutOfRangeException>("capacity");
    nativeGenerator = s_Create();
    vertexList = Tarvik::New<Tarvik::List<UIVertex>>(int32_t(characters * 4));
    characterList = Tarvik::New<Tarvik::List<UICharInfo>>(int32_t(characters));
    // The line count does not follow from the character capacity, so it gets a fixed starting
    // size.
    lineList = Tarvik::New<Tarvik::List<UILineInfo>>(20);
}

void TextGenerator::Finalize()
{
    // Stands in for a finally block: the base finaliser runs whether Dispose returns or throws,
    // and an exception still travels on afterwards.
    try
    {
        Dispose();
    }
    catch (...)
    {
        Tarvik::Object::Finalize();
        throw;
    }
    Tarvik::Object::Finalize();
}

void TextGenerator::Dispose()
{
    // The destroy call takes the raw native record, not this object. The helper is given the field
    // itself and leaves it null, which makes a repeated Dispose, or Finalize after Dispose,
    // harmless.
    ReleaseNativeHandle(nativeGenerator, [](void* record) { s_Destroy(record); });
}

// Works on its own copy, so the caller's settings keep their overrides and each call with them
// warns again.
TextLayoutSettings TextGenerator::SanitizeSettings(TextLayoutSettings settings)
{
    Font* font = settings.font;
    const bool exists = Exists(font);
    // A missing font goes on below as well: its overrides are dropped too, but without a warning,
    // since there is no name to report.
    if (exists && font->get_dynamic())
        return settings;
    // Size and style share one warning, so size 20 together with bold logs once. Best fit is
    // tested separately and can add a second.
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
    {
        if (exists)
            WarnAboutFont(font, "Font size and style overrides are only supported for dynamic fonts. Font '{0}' is "
                                "not dynamic.");
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.bestFit)
    {
        if (exists)
            WarnAboutFont(font, "Best fit is only supported for dynamic fonts. Font '{0}' is not dynamic.");
        settings.bestFit = false;
    }
    return settings;
}

// Fills the caller's list on each call and leaves charactersFetched alone; get_characters is the
// cached way to the same data.
void TextGenerator::GetCharacters(Tarvik::List<UICharInfo>* characters)
{
    s_GetCharacters(ToScriptingObject(this), ToScriptingObject(characters));
}

void TextGenerator::GetLines(Tarvik::List<UILineInfo>* lines)
{
    s_GetLines(ToScriptingObject(this), ToScriptingObject(lines));
}

// A null list or a disposed generator is not caught here; the native call raises for it.
void TextGenerator::GetVertices(Tarvik::List<UIVertex>* vertices)
{
    s_GetVertices(ToScriptingObject(this), ToScriptingObject(vertices));
}

// The measuring layout replaces the remembered one. A following Populate costs nothing only if its
// settings also have both overflows at 1 and computeBounds on; otherwise the text is laid out
// again.
float TextGenerator::MeasureWidth(Tarvik::String* text, TextLayoutSettings settings)
{
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.computeBounds = true;
    PopulateCached(text, settings);
    return get_rectExtents().get_width();
}

float TextGenerator::MeasureHeight(Tarvik::String* text, TextLayoutSettings settings)
{
    // Horizontal overflow stays as passed, because the height depends on where lines wrap at
    // extents.x.
    settings.verticalOverflow = 1;
    settings.computeBounds = true;
    PopulateCached(text, settings);
    return get_rectExtents().get_height();
}

bool TextGenerator::PopulateAndReport(Tarvik::String* text, TextLayoutSettings settings, ZorvaEngine::Object* context)
{
    // The error is a set of bits, so it is tested bit by bit and a single population can log both
    // messages.
    const int32_t error = static_cast<int32_t>(PopulateCached(text, settings));
    if (error == 0)
        return true;
    if ((error & static_cast<int32_t>(TextLayoutError::CustomSizeOnNonDynamicFont)) != 0)
        Debug::LogErrorFormat(context, Tarvik::String::New("Font '{0}' is not dynamic, which is required to override its size"),
                              Naming(settings.font));
    if ((error & static_cast<int32_t>(TextLayoutError::CustomStyleOnNonDynamicFont)) != 0)
        Debug::LogErrorFormat(context, Tarvik::String::New("Font '{0}' is not dynamic, which is required to override its style"),
                              Naming(settings.font));
    return false;
}

TextLayoutError TextGenerator::PopulateCached(Tarvik::String* text, TextLayoutSettings settings)
{
    // hasResult comes first because lastText starts as null: without it, a null text with default
    // settings could match before anything was laid out. Errors are cached too, so a failed
    // request is not tried again until the text or settings change or MarkStale is called.
    if (hasResult && Tarvik::String::Equals(text, lastText) && settings.Equals(lastSettings))
        return lastError;
    lastError = PopulateNow(text, settings);
    return lastError;
}

// Lays out unconditionally; PopulateCached is the way in that checks first.
TextLayoutError TextGenerator::PopulateNow(Tarvik::String* text, TextLayoutSettings settings)
{
    lastText = text;
    hasResult = true;
    // The lists keep their old contents for now; clearing the flags makes the next read of each
    // one refill it.
    verticesFetched = charactersFetched = linesFetched = false;
    // Stores the settings as passed. With the sanitised ones, a caller repeating size 20 on a font
    // that is not dynamic would compare 20 with 0 and miss the cache every time, with a new
    // warning.
    lastSettings = settings;
    const TextLayoutSettings s = SanitizeSettings(settings);
    // Stays NoFont if the native call is skipped. Otherwise it is set to 0 first and the native
    // side reports through it.
    uint32_t error = static_cast<uint32_t>(TextLayoutError::NoFont);
    if (Exists(s.font))
    {
        error = 0;
        Color color = s.color;
        // Vertical overflow goes before horizontal here, the reverse of what one might expect.
        // Both are plain integers, so swapping them would compile and wrap the text wrongly.
        s_Populate(ToScriptingObject(this), reinterpret_cast<ScriptingStringPtr>(text), ToScriptingObject(s.font),
                   reinterpret_cast<const ColorRGBAf*>(&color), s.fontSize, s.scaleFactor, s.lineSpacing,
                   static_cast<int32_t>(s.fontStyle), s.richText, s.bestFit, s.bestFitMinSize, s.bestFitMaxSize,
                   s.verticalOverflow, s.horizontalOverflow, s.computeBounds, static_cast<int32_t>(s.anchor),
                   s.extents.x, s.extents.y, s.pivot.x, s.pivot.y, s.allowOutOfBounds, s.alignToGlyphGeometry, &error);
    }
    lastError = static_cast<TextLayoutError>(error);
    return lastError;
}

Tarvik::List<UIVertex>* TextGenerator::get_vertices()
{
    // The flag is set only after the fetch returns, so a fetch that raises is tried again on the
    // next read. The list is the same object each time; a caller who needs the data past the next
    // population must copy it.
    if (!verticesFetched)
    {
        GetVertices(vertexList);
        verticesFetched = true;
    }
    return vertexList;
}

Tarvik::List<UICharInfo>* TextGenerator::get_characters()
{
    if (!charactersFetched)
    {
        GetCharacters(characterList);
        charactersFetched = true;
    }
    return characterList;
}

Tarvik::List<UILineInfo>* TextGenerator::get_lines()
{
    if (!linesFetched)
    {
        GetLines(lineList);
        linesFetched = true;
    }
    return lineList;
}

Rect TextGenerator::get_rectExtents()
{
    // The native call returns nothing and writes the rectangle through the pointer, hence the cast
    // covered by the size check at the top.
    return OutStructureResult<Rect>([&](Rect* result)
                                    { s_GetRectExtents(ToScriptingObject(this), reinterpret_cast<Rectf*>(result)); });
}

int32_t TextGenerator::get_characterCount()
{
    // Includes the end position, so a laid out "ab" gives 3 and an empty text 1.
    return s_GetCharacterCount(ToScriptingObject(this));
}

int32_t TextGenerator::get_lineCount()
{
    return s_GetLineCount(ToScriptingObject(this));
}
} // namespace ZorvaEngine

// The names are strings written by hand: renaming a C++ member leaves its registered name as it
// was, and a new member stays out of the registration until it is listed here.
TARVIK_REGISTER(ZorvaEngine::TextGenerator, ZorvaEngine::kTextRenderingModuleImage, "ZorvaEngine", "TextGenerator")
{
    using ZorvaEngine::TextGenerator;
    r.Field("nativeGenerator", &TextGenerator::nativeGenerator);
    r.Field("lastText", &TextGenerator::lastText);
    r.Field("lastSettings", &TextGenerator::lastSettings);
    r.Field("hasResult", &TextGenerator::hasResult);
    r.Field("lastError", &TextGenerator::lastError);
    r.Field("vertexList", &TextGenerator::vertexList);
    r.Field("characterList", &TextGenerator::characterList);
    r.Field("lineList", &TextGenerator::lineList);
    r.Field("verticesFetched", &TextGenerator::verticesFetched);
    r.Field("charactersFetched", &TextGenerator::charactersFetched);
    r.Field("linesFetched", &TextGenerator::linesFetched);
    r.Constructor<int32_t>();
    r.Method("Dispose", &TextGenerator::Dispose);
    r.Method("get_visibleCharacterCount", &TextGenerator::get_visibleCharacterCount);
    r.Method("SanitizeSettings", &TextGenerator::SanitizeSettings);
    r.Method("MarkStale", &TextGenerator::MarkStale);
    r.Method("GetCharacters", &TextGenerator::GetCharacters);
    r.Method("GetLines", &TextGenerator::GetLines);
    r.Method("GetVertices", &TextGenerator::GetVertices);
    r.Method("MeasureWidth", &TextGenerator::MeasureWidth);
    r.Method("MeasureHeight", &TextGenerator::MeasureHeight);
    r.Method("PopulateAndReport", &TextGenerator::PopulateAndReport);
    r.Method("Populate", &TextGenerator::Populate);
    r.Method("PopulateCached", &TextGenerator::PopulateCached);
    r.Method("PopulateNow", &TextGenerator::PopulateNow);
    r.Method("get_vertices", &TextGenerator::get_vertices);
    r.Method("get_characters", &TextGenerator::get_characters);
    r.Method("get_lines", &TextGenerator::get_lines);
    r.Method("get_rectExtents", &TextGenerator::get_rectExtents);
    r.Method("get_characterCount", &TextGenerator::get_characterCount);
    r.Method("get_lineCount", &TextGenerator::get_lineCount);
}
