/*
 * Passes a stored font's fields to a transfer object in a fixed order, with the field list
 * depending on `version`. The caller sets the members first and then runs Transfer. Versions 5 and
 * up add the descent, versions up to 3 add the grid fields, and version 4 has neither.
 */
#pragma once
// A font as older builds stored it: the layout's own transfer writes the type tree and the bytes of one class
// version, for the stored-form tests and the serialized-file fuzz seeds.

#include "Modules/TextRendering/Public/FontImpl.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

// The fields of a stored font up to m_FontRenderingMode, of one class version.
struct StoredFont
{
    int version = 5;
    core::string name = core::string("Stored");
    float lineSpacing = 10;
    PPtr<Object> material;
    float fontSize = 12.7f;
    PPtr<Object> texture;
    int32_t asciiStartOffset = 0, characterSpacing = 0, characterPadding = 1, convertCase = 0;
    float tracking = 1;
    std::vector<TextRendering::CharacterInfo> rects;
    std::map<std::pair<uint16_t, uint16_t>, float> kerning;
    float pixelScale = 0.1f;
    std::vector<char> fontData;
    float ascent = 14, descent = -3;
    uint32_t defaultStyle = 0;
    std::vector<core::string> names;
    std::vector<PPtr<Object>> fallbacks;
    int32_t renderingMode = 0;
    bool gridFont = false;
    int32_t countX = 0, countY = 0;
    std::vector<std::pair<int32_t, float>> perCharacterKerning;

    // The order of these calls is the stored order, which differs from the order of the members:
    // tracking goes out before the character spacing, for example. Moving a call changes the
    // bytes.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(lineSpacing, "m_LineSpacing");
        transfer.Transfer(material, "m_DefaultMaterial");
        transfer.Transfer(fontSize, "m_FontSize");
        transfer.Transfer(texture, "m_Texture");
        transfer.Transfer(asciiStartOffset, "m_AsciiStartOffset");
        transfer.Transfer(tracking, "m_Tracking");
        transfer.Transfer(characterSpacing, "m_CharacterSpacing");
        transfer.Transfer(characterPadding, "m_CharacterPadding");
        transfer.Transfer(convertCase, "m_ConvertCase");
        transfer.Transfer(rects, "m_CharacterRects");
        transfer.Transfer(kerning, "m_KerningValues");
        transfer.Transfer(pixelScale, "m_PixelScale");
        transfer.Transfer(fontData, "m_FontData");
        // The font data is a run of single bytes of any length, so the stream is realigned before
        // the ascent.
        transfer.Align();
        transfer.Transfer(ascent, "m_Ascent");
        if (version >= 5)
            transfer.Transfer(descent, "m_Descent");
        transfer.Transfer(defaultStyle, "m_DefaultStyle");
        transfer.Transfer(names, "m_FontNames");
        transfer.Transfer(fallbacks, "m_FallbackFonts");
        transfer.Transfer(renderingMode, "m_FontRenderingMode");
        // At version 3 the descent above is skipped and this block runs; at version 5 it is the
        // other way round.
        if (version <= 3)
        {
            transfer.Transfer(gridFont, "m_GridFont");
            transfer.Align();
            // The counts and the per-character kerning follow only when the flag is set, so the
            // flag also decides the length of the record.
            if (gridFont)
            {
                transfer.Transfer(countX, "m_FontCountX");
                transfer.Transfer(countY, "m_FontCountY");
                transfer.Transfer(perCharacterKerning, "m_PerCharacterKerning");
            }
        }
    }
};
