// A text object's layout result: line growth and reset, clearing that keeps storage, the vertex snapshot, the
// laid-out text and word text; the layout state saved at a break and restored; the markup stacks.

#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/ScriptableObject.h"
#include "packages/text/Tests/TextObjectTestSupport.h"
#include "packages/text/assets/RGX_SpriteAsset.h"
#include "packages/text/components/WordWrapState.h"
#include "packages/text/core/RGX_TagStack.h"
#include "packages/text/core/RGX_TextInfo.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace layoutrecordstest
{
using namespace Zorva::Text;
using ZorvaEngine::Color32;
using ZorvaEngine::Vector2;
using ZorvaEngine::Vector3;

// Plants recognisable values in a text object's records, runs one layout operation, and checks
// which values changed and which stayed. NewInfo attaches the RGX_TextInfo that most of these
// operations work on, so it comes before Scramble, Describe or a save. The wrap-state fixture
// derives from this one because saving and restoring touch both the text object and the records
// behind its m_textInfo. Array pointers are compared as well as contents, since reusing storage is
// part of the expected behaviour. The tag stack tests at the end work on bare stacks and need no
// text object.
class TextInfoTest : public texttest::TextObjectTest
{
protected:
    // Stores the new info in the object and returns the same pointer, so a test and the code it
    // calls see one set of records. A second call replaces the first info.
    RGX_TextInfo* NewInfo(RGX_TextBase* text) { return text->m_textInfo = Tarvik::New<RGX_TextInfo>(text); }
    // The array gets exactly one record per unit, with no spare at the end, so an index past the
    // text is out of range. characterCount is left alone and the caller sets it.
    static void SetCharacters(RGX_TextInfo* info, const char16_t* characters)
    {
        const std::u16string_view units(characters);
        info->characterInfo = Tarvik::Array<RGX_CharacterInfo>::New(int32_t(units.size()));
        for (size_t i = 0; i < units.size(); ++i)
            (*info->characterInfo)[int32_t(i)].character = units[i];
    }
};

TEST_F(TextInfoTest, GrowLineInfoTakesTheNextPowerOfTwoOrAddsABlockAndKeepsTheOldRecords)
{
    struct Case
    {
        int32_t required;
        int32_t length;
    };
    RGX_TextBase* text = NewText();
    // Up to 1024 the new length is the power of two strictly above the request, so 1024 itself
    // gives 2048. Beyond that a block of 256 is added: 1025 + 256 = 1281.
    for (const Case& c : {Case{3, 4}, Case{7, 8}, Case{1024, 2048}, Case{1025, 1281}})
    {
        // A fresh info for each case makes growth start from two line records again. Index 1 is
        // the last old record, the one a short copy would lose.
        RGX_TextInfo* info = NewInfo(text);
        (*info->lineInfo)[1].firstCharacterIndex = 41;
        (*info->lineInfo)[1].ascender = 5.0f;
        text->GrowLineInfo(c.required);
        ASSERT_EQ(c.length, info->lineInfo->Length()) << c.required;
        EXPECT_EQ(41, (*info->lineInfo)[1].firstCharacterIndex);
        EXPECT_EQ(5.0f, (*info->lineInfo)[1].ascender);
        // Index 2 is the first record added by growing and c.length - 1 the last. For a request of
        // 3 these are 2 and 3.
        for (int32_t i : {2, c.length - 1})
        {
            const RGX_LineInfo& line = (*info->lineInfo)[i];
            EXPECT_EQ(-32767.0f, line.ascender) << i;
            EXPECT_EQ(32767.0f, line.descender) << i;
            // The extents start inverted, min above max, at 2 to the power 31. ClearLineInfo
            // writes 32767 there instead, so the two resets are not interchangeable.
            EXPECT_EQ(2147483648.0f, line.extents.min.x);
            EXPECT_EQ(2147483648.0f, line.extents.min.y);
            EXPECT_EQ(-2147483648.0f, line.extents.max.x);
            EXPECT_EQ(-2147483648.0f, line.extents.max.y);
            EXPECT_EQ(0, line.characterCount);
            EXPECT_EQ(0.0f, line.baseline);
            EXPECT_EQ(0.0f, line.width);
        }
    }
}

TEST_F(TextInfoTest, ConstructorsSizeTheArraysAndTheComponentsMeshGoesIntoBufferZero)
{
    RGX_TextBase* text = NewText();
    RGX_MeshInfo made(nullptr, 1);
    Kept(made.mesh);
    // Must be set before the constructor below runs, which takes the mesh for buffer 0 from the
    // component.
    text->m_mesh = made.mesh;

    auto* owned = Tarvik::New<RGX_TextInfo>(text);
    EXPECT_EQ(text, owned->textComponent);
    EXPECT_EQ(made.mesh, (*owned->meshInfo)[0].mesh);
    EXPECT_EQ(1, owned->materialCount);
    // Without a component there is still one mesh buffer, but it has no mesh and the material
    // count stays 0.
    auto* plain = Tarvik::New<RGX_TextInfo>();
    EXPECT_EQ(0, plain->materialCount);
    EXPECT_EQ(nullptr, (*plain->meshInfo)[0].mesh);
    struct Lengths
    {
        RGX_TextInfo* info;
        int32_t words;
    };
    // Only the word array depends on the constructor used: 4 records with a component, 16 without.
    for (const Lengths& l : {Lengths{owned, 4}, Lengths{plain, 16}})
    {
        EXPECT_EQ(8, l.info->characterInfo->Length());
        EXPECT_EQ(l.words, l.info->wordInfo->Length());
        EXPECT_EQ(0, l.info->linkInfo->Length());
        EXPECT_EQ(2, l.info->lineInfo->Length());
        EXPECT_EQ(4, l.info->pageInfo->Length());
        EXPECT_EQ(1, l.info->meshInfo->Length());
    }
}

TEST_F(TextInfoTest, ClearDropsOnlyCountsAndUsedVerticesAndClearLineInfoResetsEveryRecord)
{
    RGX_TextBase* text = NewText();
    RGX_TextInfo* info = NewInfo(text);
    // Two buffers, so that a clear that reached only the first would fail the vertex count check
    // below.
    info->meshInfo = Tarvik::Array<RGX_MeshInfo>::New(2);
    for (RGX_MeshInfo& buffer : *info->meshInfo)
    {
        // Size 2 means two quads of four vertices, which is why the positions are expected to have
        // length 8.
        buffer = RGX_MeshInfo(nullptr, 2);
        Kept(buffer.mesh);
        buffer.usedVertexCount = 8;
    }
    info->characterCount = info->spriteCount = info->spaceCount = info->wordCount = 3;
    info->linkCount = info->lineCount = info->pageCount = 3;
    // Set apart from the counts above because Clear keeps it.
    info->materialCount = 2;
    // These pointers are kept to show that Clear leaves the arrays themselves in place instead of
    // allocating new ones.
    auto* characters = info->characterInfo;
    auto* lines = info->lineInfo;
    auto* positions = (*info->meshInfo)[1].positions;

    info->Clear();
    for (int32_t count : {info->characterCount, info->spriteCount, info->spaceCount, info->wordCount, info->linkCount,
                          info->lineCount, info->pageCount})
        EXPECT_EQ(0, count);
    EXPECT_EQ(2, info->materialCount);
    EXPECT_EQ(characters, info->characterInfo);
    EXPECT_EQ(lines, info->lineInfo);
    EXPECT_EQ(positions, (*info->meshInfo)[1].positions);
    EXPECT_EQ(8, positions->Length());
    for (const RGX_MeshInfo& buffer : *info->meshInfo)
        EXPECT_EQ(0, buffer.usedVertexCount);

    // The last of the two records, so a reset that stopped after record 0 would be noticed.
    RGX_LineInfo& line = (*info->lineInfo)[1];
    line.characterCount = line.controlCharacterCount = line.spaceCount = line.wordCount = 4;
    line.firstCharacterIndex = 9;
    // All three get the same value, yet only width and maxAdvance go to zero; lineHeight has to
    // survive as 7.
    line.width = line.maxAdvance = line.lineHeight = 7.0f;
    info->ClearLineInfo();
    EXPECT_EQ(lines, info->lineInfo);
    EXPECT_EQ(0, line.characterCount + line.controlCharacterCount + line.spaceCount + line.wordCount);
    EXPECT_EQ(0.0f, line.width + line.maxAdvance);
    EXPECT_EQ(9, line.firstCharacterIndex) << "only the counts, metrics and extents are reset";
    EXPECT_EQ(7.0f, line.lineHeight);
    EXPECT_EQ(-32767.0f, line.ascender);
    EXPECT_EQ(32767.0f, line.descender);
    EXPECT_EQ(32767.0f, line.extents.min.x);
    EXPECT_EQ(-32767.0f, line.extents.max.y);

    // A missing array is not an error: ClearLineInfo creates one with two records and gives them
    // the same reset values.
    info->lineInfo = nullptr;
    info->ClearLineInfo();
    ASSERT_NE(nullptr, info->lineInfo);
    EXPECT_EQ(2, info->lineInfo->Length());
    EXPECT_EQ(-32767.0f, (*info->lineInfo)[1].ascender);
}

TEST_F(TextInfoTest, CopyMeshVertexDataReusesTheSnapshotUntilABufferChangesLength)
{
    RGX_TextBase* text = NewText();
    RGX_TextInfo* info = NewInfo(text);
    RGX_MeshInfo& buffer = (*info->meshInfo)[0];
    buffer = RGX_MeshInfo(nullptr, 2);
    Kept(buffer.mesh);
    (*buffer.positions)[7] = Vector3(1, 2, 3);
    (*buffer.texCoords1)[7] = Vector2(4, 5);
    (*buffer.colors)[7] = Color32(9, 8, 7, 6);
    // Vertex 7 was filled above but lies outside the four used vertices, so its presence in the
    // snapshot shows how much is copied.
    buffer.usedVertexCount = 4;

    Tarvik::Array<RGX_MeshInfo>* first = info->CopyMeshVertexData();
    auto* positions = (*first)[0].positions;
    auto* colors = (*first)[0].colors;
    EXPECT_EQ(8, positions->Length());
    EXPECT_EQ(3.0f, (*positions)[7].z) << "whole arrays are copied, not just the used vertices";
    EXPECT_EQ(5.0f, (*(*first)[0].texCoords1)[7].y);
    // The snapshot has arrays of its own, so later edits to the buffer do not reach it until the
    // next call.
    EXPECT_NE(buffer.positions, positions);

    (*buffer.positions)[7] = Vector3(6, 6, 6);
    (*buffer.colors)[0] = Color32(1, 1, 1, 1);
    // Lengths still match, so this call writes into the arrays of the first snapshot. A caller
    // holding the earlier result sees its values change.
    Tarvik::Array<RGX_MeshInfo>* second = info->CopyMeshVertexData();
    EXPECT_EQ(first, second);
    EXPECT_EQ(positions, (*second)[0].positions);
    EXPECT_EQ(colors, (*second)[0].colors);
    EXPECT_EQ(6.0f, (*positions)[7].x) << "the second call copies again";
    EXPECT_EQ(1, (*colors)[0].r);

    // Three quads make 12 vertices, which no longer fits the snapshot's 8. The outer array stays
    // the same object while the vertex arrays in it get the new length.
    buffer.Resize(3);
    Tarvik::Array<RGX_MeshInfo>* third = info->CopyMeshVertexData();
    EXPECT_EQ(first, third);
    EXPECT_EQ(12, (*third)[0].positions->Length());
    EXPECT_EQ(12, (*third)[0].colors->Length());
    // Vertex 7 was written before the resize, so this value has survived both the resize and the
    // copy.
    EXPECT_EQ(6.0f, (*(*third)[0].positions)[7].x);
}

TEST_F(TextInfoTest, ParsedTextWordTextAndLinkedTextReadTheCharacterRecords)
{
    RGX_TextBase* text = NewText();
    // Called before NewInfo on purpose: an object with no info yields an empty string and does not
    // raise.
    EXPECT_EQ(u"", text->ParsedText()->View()) << "no text info";
    RGX_TextInfo* info = NewInfo(text);
    SetCharacters(info, u"hello!");
    // Six records exist but only five count, so the '!' at index 5 must not appear in the parsed
    // text.
    info->characterCount = 5;
    EXPECT_EQ(u"hello", text->ParsedText()->View()) << "records past the count are stale";

    RGX_WordInfo word{text, 1, 3, 3};
    EXPECT_EQ(u"ell", word.WordText()->View()) << "both ends included";
    // The records run from 0 to 5, so a word that ends at index 6 reads one past the array.
    word = RGX_WordInfo{text, 4, 6, 3};
    EXPECT_EQ("IndexOutOfRangeException", Raised([&] { word.WordText(); }).first);

    RGX_LinkInfo link;
    link.textComponent = text;
    // A link is given by start and count, unlike a word's two end indexes: start 2 and count 3
    // read records 2, 3 and 4. With count 5 the range would reach index 6, which does not exist.
    link.firstCharacterIndex = 2;
    link.characterCount = 3;
    EXPECT_EQ(u"llo", link.LinkedText()->View());
    link.characterCount = 5;
    EXPECT_EQ("IndexOutOfRangeException", Raised([&] { link.LinkedText(); }).first);
}

// Scramble and Describe belong together. A field added to the saved state should be set in the
// first and printed in the second, otherwise the round trip says nothing about it.
class WordWrapStateTest : public TextInfoTest
{
protected:
    // Every field the state copies, as text: two objects in the same state describe alike.
    static std::string Describe(RGX_TextBase* t)
    {
        std::ostringstream o;
        // Prints the address of the item array, the depth and the capacity, but not the item
        // values, because a saved stack shares its items with the live one.
        auto stack = [&o](const auto& s) { o << s.items << '/' << s.index << '/' << s.capacity << ' '; };
        auto color = [&o](Color32 c) { o << int(c.r) << ',' << int(c.g) << ',' << int(c.b) << ',' << int(c.a) << ' '; };
        // Assets and materials are printed as addresses, so a restore must bring back the very
        // same objects. The link count is read through m_textInfo, which therefore must not be
        // null.
        o << t->m_activeFontAsset << t->m_activeSpriteAsset << t->m_activeMaterial << ' ' << t->m_activeMaterialIndex
          << ' ' << t->m_lineVisibleCount << ' ' << t->m_lineFirstChar << ' ' << t->m_lineFirstVisibleChar << ' '
          << t->m_lineLastVisibleChar << ' ' << t->m_currentLine << ' ' << t->m_largestCapHeight << ' '
          << t->m_textAscender << ' ' << t->m_textDescender << ' ' << t->m_lineAscender << ' ' << t->m_lineDescender
          << ' ' << t->m_lineStartAscender << ' ' << t->m_penX << ' ' << t->m_preferredWidth << ' '
          << t->m_preferredHeight << ' ' << t->m_activeFontStyle << ' ' << t->m_fontScale << ' ' << t->m_scriptScale
          << ' ' << t->m_activeFontSize << ' ' << t->m_baselineShift << ' ' << t->m_baselineDrop << ' '
          << int(t->m_styleNesting.bold) << int(t->m_styleNesting.smallcaps) << ' ' << t->m_textExtents.min.x << ' '
          << t->m_textExtents.max.y << ' ' << t->m_markupSuspended << t->m_noBreak << ' ' << t->m_textInfo->linkCount
          << ' ';
        color(t->m_markupColor);
        color(t->m_underlineColor);
        color(t->m_strikethroughColor);
        color(t->m_highlightColor);
        stack(t->m_markupColorStack);
        stack(t->m_underlineColors);
        stack(t->m_strikethroughColors);
        stack(t->m_highlightColors);
        stack(t->m_gradientStack);
        stack(t->m_pointSizeStack);
        stack(t->m_blockIndentStack);
        stack(t->m_weightStack);
        stack(t->m_styleStack);
        stack(t->m_baselineShiftStack);
        stack(t->m_actionIdStack);
        stack(t->m_materialReferenceStack);
        stack(t->m_alignmentStack);
        return o.str();
    }
    // Distinct values from a seed; the stacks get depths from it and the sprite asset a fresh object.
    void Scramble(RGX_TextBase* t, int32_t seed)
    {
        const float f = float(seed);
        // An even seed gives a new sprite asset and an odd one gives null, so going from seed 4 to
        // seed 7 changes the pointer.
        t->m_activeSpriteAsset =
            seed % 2 ? nullptr : Kept(ZorvaEngine::ScriptableObject::CreateInstance<RGX_SpriteAsset>());
        t->m_activeMaterialIndex = seed + 1;
        t->m_lineVisibleCount = seed + 2;
        t->m_lineFirstChar = seed + 3;
        t->m_lineFirstVisibleChar = seed + 4;
        t->m_lineLastVisibleChar = seed + 5;
        t->m_currentLine = seed % 2;
        t->m_largestCapHeight = f + 0.5f;
        t->m_textAscender = f + 1.5f;
        t->m_textDescender = f + 2.5f;
        t->m_lineAscender = f + 3.5f;
        t->m_lineDescender = f + 4.5f;
        t->m_lineStartAscender = f + 5.5f;
        t->m_penX = f + 6.5f;
        t->m_preferredWidth = f + 7.5f;
        t->m_preferredHeight = f + 8.5f;
        t->m_activeFontStyle = seed + 9;
        t->m_fontScale = f + 10.5f;
        t->m_scriptScale = f + 11.5f;
        t->m_activeFontSize = f + 12.5f;
        t->m_baselineShift = f + 13.5f;
        t->m_baselineDrop = f + 14.5f;
        t->m_styleNesting.bold = uint8_t(seed);
        t->m_styleNesting.smallcaps = uint8_t(seed + 1);
        t->m_textExtents = RGX_Extents(Vector2(f, f), Vector2(-f, -f - 1));
        t->m_markupSuspended = seed % 2;
        t->m_noBreak = !(seed % 2);
        t->m_textInfo->linkCount = seed + 15;
        t->m_markupColor = Color32(uint8_t(seed), 1, 2, 3);
        t->m_underlineColor = Color32(uint8_t(seed), 4, 5, 6);
        t->m_strikethroughColor = Color32(uint8_t(seed), 7, 8, 9);
        t->m_highlightColor = Color32(uint8_t(seed), 10, 11, 12);
        // The depth lies between 1 and 5 for seeds that are not negative: seed 4 gives 5, seed 7
        // gives 3. It is written straight into index, leaving the items as they were.
        const int32_t depth = 1 + seed % 5;
        t->m_markupColorStack.index = t->m_underlineColors.index = t->m_strikethroughColors.index = depth;
        t->m_highlightColors.index = t->m_gradientStack.index = t->m_pointSizeStack.index = depth;
        t->m_blockIndentStack.index = t->m_weightStack.index = t->m_styleStack.index = depth;
        t->m_actionIdStack.index = t->m_materialReferenceStack.index = t->m_alignmentStack.index = depth;
        // This stack is built by real pushes because it may grow, so its array is long enough for
        // the depth. Seed 4 gives 15 items and seed 7 gives 9.
        t->m_baselineShiftStack.Clear();
        for (int32_t i = 0; i < depth * 3; ++i)
            t->m_baselineShiftStack.PushGrowing(f);
    }
};

TEST_F(WordWrapStateTest, RestoreAfterSaveGivesTheSavedStateBackWithTheResumeIndex)
{
    RGX_TextBase* text = NewText();
    RGX_TextInfo* info = NewInfo(text);
    Scramble(text, 4);
    (*info->lineInfo)[0].width = 33.0f;
    const std::string saved = Describe(text);
    WordWrapState state;
    text->SaveWrapState(state, 17, 5);
    EXPECT_EQ(17, state.resumeIndex);
    EXPECT_EQ(5, state.characterIndex);
    EXPECT_EQ(33.0f, state.lineRecord.width);

    Scramble(text, 7);
    (*info->lineInfo)[0].width = 44.0f;
    // Guards the test itself: if both seeds described alike, the comparison after the restore
    // would prove nothing.
    ASSERT_NE(saved, Describe(text));
    EXPECT_EQ(17, text->RestoreWrapState(state));
    EXPECT_EQ(saved, Describe(text));
    // The count is the saved character index plus one, 5 + 1, as that character is already laid
    // out. Describe leaves this field out, so it is checked here.
    EXPECT_EQ(6, text->m_laidOutCount);
    // Scramble set 4 + 15 = 19 before the save and 7 + 15 = 22 after it.
    EXPECT_EQ(19, info->linkCount) << "the link count comes back";
    EXPECT_EQ(33.0f, (*info->lineInfo)[0].width) << "the line record goes back to its line";
    EXPECT_EQ(nullptr, state.textInfo);

    // Save then restore with nothing between changes nothing.
    text->SaveWrapState(state, 3, 2);
    text->RestoreWrapState(state);
    EXPECT_EQ(saved, Describe(text));
    EXPECT_EQ(3, text->m_laidOutCount);
}

TEST_F(WordWrapStateTest, ALineWithoutARecordIsNeitherSavedNorRestored)
{
    RGX_TextBase* text = NewText();
    RGX_TextInfo* info = NewInfo(text);
    Scramble(text, 2);
    // With two records, index 2 is the first line that has none.
    text->m_currentLine = info->lineInfo->Length();
    WordWrapState state;
    // A marker value: it would be overwritten if the save copied some other line's record.
    state.lineRecord.width = 99.0f;
    text->SaveWrapState(state, 1, 1);
    EXPECT_EQ(99.0f, state.lineRecord.width);
    // The line index is saved even though there is no record to go with it.
    EXPECT_EQ(2, state.lineIndex);

    (*info->lineInfo)[0].width = 11.0f;
    (*info->lineInfo)[1].width = 12.0f;
    auto* lines = info->lineInfo;
    text->m_currentLine = 0;
    text->RestoreWrapState(state);
    EXPECT_EQ(2, text->m_currentLine);
    EXPECT_EQ(lines, info->lineInfo);
    EXPECT_EQ(11.0f, (*info->lineInfo)[0].width);
    EXPECT_EQ(12.0f, (*info->lineInfo)[1].width);
}

TEST_F(WordWrapStateTest, RestoreBringsStackDepthsBackWhileItemsStayShared)
{
    RGX_TextBase* text = NewText();
    NewInfo(text);
    RGX_TagStack<float>& sizes = text->m_pointSizeStack;
    // The default takes the bottom slot, so the depth is 1 here and 2 after the push of 12. That 2
    // is what the save records.
    sizes.SetDefault(10.0f);
    sizes.Push(12.0f);
    WordWrapState state;
    text->SaveWrapState(state, 0, 0);

    sizes.Push(14.0f);
    text->RestoreWrapState(state);
    EXPECT_EQ(2, sizes.index);
    EXPECT_EQ(12.0f, sizes.Current());

    // The pop frees slot 1 and the push writes 20 over the 12 there. Restoring depth 2 then finds
    // 20, since the state holds the depth and not a copy of the items.
    sizes.Pop();
    sizes.Push(20.0f);
    text->RestoreWrapState(state);
    EXPECT_EQ(2, sizes.index);
    EXPECT_EQ(20.0f, sizes.Current()) << "a value popped and pushed again after the save keeps its newer value";
}

class TagStackTest : public texttest::TextAssetTest
{
};

TEST_F(TagStackTest, PopGivesTheValueBelowAndNeverRemovesTheBottomItem)
{
    RGX_TagStack<int32_t> stack(4);
    stack.SetDefault(7);
    EXPECT_EQ(7, stack.Pop()) << "at depth 1";
    EXPECT_EQ(1, stack.index);
    // Clear drops the depth to 0 but leaves the bottom item in its slot, which is how the next Pop
    // can still return 7 and bring the depth back to 1.
    stack.Clear();
    EXPECT_EQ(7, stack.Pop()) << "at depth 0";
    EXPECT_EQ(1, stack.index);
    EXPECT_EQ(7, stack.Current());

    stack.Push(8);
    stack.Push(9);
    EXPECT_EQ(9, stack.Current());
    EXPECT_EQ(8, stack.Pop());
    EXPECT_EQ(7, stack.Pop());
    EXPECT_EQ(7, stack.Pop());

    // The stack is at depth 1 with the 7 at the bottom, so 1, 2 and 3 fill the four slots and the
    // 4 finds no room.
    stack.Push(1);
    stack.Push(2);
    stack.Push(3);
    stack.Push(4);
    EXPECT_EQ(4, stack.index) << "a push on a full stack is dropped";
    EXPECT_EQ(3, stack.Current());

    RGX_TagStack<int32_t> empty(2);
    // With nothing pushed, CurrentOrDefault falls back to this field; after one push it gives the
    // pushed item.
    empty.defaultItem = 5;
    EXPECT_EQ(5, empty.CurrentOrDefault());
    empty.Push(6);
    EXPECT_EQ(6, empty.CurrentOrDefault());
}

TEST_F(TagStackTest, PopSavedGivesThePushedValueAndPushGrowingDoublesFromFour)
{
    RGX_TagStack<float> shifts(Tarvik::Array<float>::New(0));
    EXPECT_EQ(0, shifts.capacity);
    EXPECT_EQ(0.0f, shifts.PopSaved()) << "empty";
    shifts.PushGrowing(1.0f);
    EXPECT_EQ(4, shifts.capacity);
    EXPECT_EQ(4, shifts.items->Length());
    // One item is already in, so the push of 5 is the fifth. It finds four slots full and doubles
    // the capacity to 8.
    for (float v : {2.0f, 3.0f, 4.0f, 5.0f})
        shifts.PushGrowing(v);
    EXPECT_EQ(8, shifts.capacity);
    EXPECT_EQ(1.0f, (*shifts.items)[0]) << "growing keeps the items";
    EXPECT_EQ(5, shifts.index);

    // A default other than zero makes the reset of a popped slot visible.
    shifts.defaultItem = -1.0f;
    EXPECT_EQ(5.0f, shifts.PopSaved()) << "the value pushed last, not the one below";
    EXPECT_EQ(-1.0f, (*shifts.items)[4]) << "its slot is reset";
    EXPECT_EQ(4.0f, shifts.PopSaved());
    EXPECT_EQ(3, shifts.index);
}
} // namespace layoutrecordstest
