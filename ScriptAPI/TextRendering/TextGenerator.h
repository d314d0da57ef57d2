#pragma once
// ZorvaEngine.TextGenerator: lays a text out through a native generator it owns (its address is the first
// field; zero after Dispose) and keeps the last text and settings, so that a population with the same text
// and equal settings costs no native layout (the UI text elements populate on every rebuild). The vertex,
// character and line lists are allocated once and fetched from the native generator at most once per
// population, on first read.

#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/TextRendering/TextLayoutSettings.h"

#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace ZorvaEngine
{
class Object;

class TextGenerator final : public Tarvik::Object
{
    TARVIK_CLASS(TextGenerator, Tarvik::Object)

public:
    TextGenerator() : TextGenerator(50) {}
    // Room for (capacity + 1) * 4 vertices, capacity + 1 characters and 20 lines.
    explicit TextGenerator(int32_t initialCapacity);
    void Finalize() override;
    // Gives the native generator back once; later calls do nothing.
    void Dispose();

    int32_t get_visibleCharacterCount() { return get_characterCount() - 1; }
    // The settings a font that is not dynamic can honour: its own size and style, no best fit (each
    // override dropped with a warning naming the font).
    TextLayoutSettings SanitizeSettings(TextLayoutSettings settings);
    void MarkStale() { hasResult = false; }

    void GetCharacters(Tarvik::List<UICharInfo>* characters);
    void GetLines(Tarvik::List<UILineInfo>* lines);
    void GetVertices(Tarvik::List<UIVertex>* vertices);

    // Lay out unbounded (width: both axes, height: vertically) with bounds; the result stays current.
    float MeasureWidth(Tarvik::String* text, TextLayoutSettings settings);
    float MeasureHeight(Tarvik::String* text, TextLayoutSettings settings);
    // True without error; the two override errors are logged with `context`, a missing font is not.
    bool PopulateAndReport(Tarvik::String* text, TextLayoutSettings settings, ZorvaEngine::Object* context);
    bool Populate(Tarvik::String* text, TextLayoutSettings settings)
    {
        return PopulateCached(text, settings) == TextLayoutError::None;
    }
    TextLayoutError PopulateCached(Tarvik::String* text, TextLayoutSettings settings);
    TextLayoutError PopulateNow(Tarvik::String* text, TextLayoutSettings settings);

    Tarvik::List<UIVertex>* get_vertices();
    Tarvik::List<UICharInfo>* get_characters();
    Tarvik::List<UILineInfo>* get_lines();
    Rect get_rectExtents();
    int32_t get_characterCount();
    int32_t get_lineCount();

    void* nativeGenerator = nullptr;
    Tarvik::String* lastText = nullptr;
    TextLayoutSettings lastSettings{};
    bool hasResult = false;
    TextLayoutError lastError = TextLayoutError::None;
    Tarvik::List<UIVertex>* vertexList = nullptr;
    Tarvik::List<UICharInfo>* characterList = nullptr;
    Tarvik::List<UILineInfo>* lineList = nullptr;
    bool verticesFetched = false;
    bool charactersFetched = false;
    bool linesFetched = false;
};
} // namespace ZorvaEngine
