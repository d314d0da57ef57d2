#pragma once
// The vertex half of a mesh generation, run once the layout pass has completed the records: the block is
// anchored in the component's rectangle, each line aligned or justified, every visible glyph given its packed
// mapping coordinate and scale, characters past the visible limits collapsed, quads copied into their
// material's buffer, words recorded, underline, strikethrough and highlight runs turned into quads, the counts
// filled, the meshes uploaded and the text-changed event raised. The components differ only through the
// text's hooks.

#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Zorva::Text
{
class RGX_TextBase;
class RGX_TextInfo;
struct RGX_CharacterInfo;
struct RGX_LineInfo;

// The alignment flags: one horizontal and one vertical flag make a recognised alignment.
enum RGX_AlignmentFlags : int32_t
{
    kAlignLeft = 1,
    kAlignCenter = 2,
    kAlignRight = 4,
    kAlignJustified = 8,
    kAlignFlush = 16,
    kAlignCenterGeometry = 32,
    kAlignTop = 256,
    kAlignMiddle = 512,
    kAlignBottom = 1024,
    kAlignBaseline = 2048,
    kAlignGeometry = 4096,
    kAlignCapline = 8192,
};

class RGX_VertexPass
{
public:
    explicit RGX_VertexPass(RGX_TextBase& text) : t(text) {}
    void Run();

    // The block's place from the alignment, the rectangle's corners, the margins and the block's metrics;
    // zero for an alignment that is not one horizontal plus one vertical flag.
    static ZorvaEngine::Vector3 AnchorOffset(RGX_TextBase& text);

private:
    void LineOffset(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line);
    void SecondCoordinates(RGX_CharacterInfo& r, const RGX_LineInfo& line);
    bool WithinLimits(int32_t i, const RGX_CharacterInfo& r) const;
    void MoveRecord(RGX_CharacterInfo& r, ZorvaEngine::Vector3 offset);
    void FinishLine(int32_t lineIndex, ZorvaEngine::Vector3 offset);
    void Words(int32_t i, const RGX_CharacterInfo& r);
    void AddWord(int32_t first, int32_t last, int32_t lineIndex);
    bool DecorationVisible(int32_t i, const RGX_CharacterInfo& r) const;
    bool BeginAllowed(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line) const;
    void Underline(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line);
    void Strikethrough(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line);
    void Highlight(int32_t i, const RGX_CharacterInfo& r, const RGX_LineInfo& line);
    void CloseUnderline(int32_t k);
    void CloseStrikethrough(int32_t k, float strikeOffset);
    void Upload();
    RGX_CharacterInfo& Record(int32_t i);

    RGX_TextBase& t;
    RGX_TextInfo* info = nullptr;
    int32_t count = 0;

    ZorvaEngine::Vector3 lineOffset{};
    ZorvaEngine::Vector3 offset{};
    int32_t previousLine = 0;
    bool firstSeparator = false;
    int32_t wordCounter = 0;
    bool inWord = false;
    int32_t wordStart = 0;
    int32_t lastVertexIndex = 0;
    int32_t spriteCount = 0;
    float scaleFactor = 1.0f;
    float xScale = 0.0f;

    struct
    {
        bool active = false;
        ZorvaEngine::Vector3 start{};
        float startScale = 0.0f;
        float maxScale = 0.0f;
        float xScaleMax = 0.0f;
        float baselineY = 32767.0f;
        int32_t lastPage = 0;
        ZorvaEngine::Color32 color{};
    } underline;
    struct
    {
        bool active = false;
        ZorvaEngine::Vector3 start{};
        float pointSize = 0.0f;
        float scale = 0.0f;
        float baseline = 0.0f;
        ZorvaEngine::Color32 color{};
    } strike;
    struct
    {
        bool active = false;
        ZorvaEngine::Vector3 start{};
        ZorvaEngine::Vector3 end{};
        ZorvaEngine::Color32 color{};
    } highlight;
};
} // namespace Zorva::Text
