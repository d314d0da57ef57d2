/*
 * Translates the platform's font descriptors into the engine's font records. Both the full listing
 * and the search for one face end in ReadSystemFontInfo, so a face is described the same way
 * whichever route found it. Nothing is cached; each call queries the platform again.
 */
#include "PlatformDependent/iPhonePlayer/SystemFonts.h"

#include <string>

namespace
{
// The path buffer the font module reads is 256 bytes with its terminator.
const size_t kMaxFontPathBytes = 255;
} // namespace

core::string CopyFontDescriptorText(const ios::FontDescriptor& descriptor, ios::FontAttribute attribute)
{
    std::string text;
    if (!descriptor.CopyAttribute(attribute, text))
        return core::string();
    return core::string(text.c_str(), text.size());
}

SystemFontInfo ReadSystemFontInfo(const ios::FontDescriptor& descriptor)
{
    SystemFontInfo info;
    info.fontName = CopyFontDescriptorText(descriptor, ios::kFontNameAttribute);
    info.familyName = CopyFontDescriptorText(descriptor, ios::kFontFamilyNameAttribute);
    info.styleName = CopyFontDescriptorText(descriptor, ios::kFontStyleNameAttribute);
    std::string path;
    // A path of 255 bytes still fits; a longer one is left out instead of being cut, since a
    // shortened path would name another file. The rest of the record is still filled.
    if (descriptor.CopyURLPath(path) && path.size() <= kMaxFontPathBytes)
        info.path = core::string(path.c_str(), path.size());
    uint32_t traits = 0;
    // Without traits, bold and italic keep the values a new record starts with.
    if (descriptor.CopySymbolicTraits(traits))
    {
        info.bold = (traits & ios::kFontTraitBold) != 0;
        info.italic = (traits & ios::kFontTraitItalic) != 0;
    }
    return info;
}

dynamic_array<SystemFontInfo> ZorvaGetSystemFonts()
{
    dynamic_array<SystemFontInfo> fonts;
    for (const std::string& family : ios::FontFamilyNames())
    {
        for (const std::string& name : ios::FontNamesForFamilyName(family))
        {
            std::unique_ptr<ios::FontDescriptor> descriptor = ios::FontDescriptor::CreateWithNameAndSize(name, 0.0);
            // A name that yields no descriptor is skipped, so the list can be shorter than the
            // platform's list of names.
            if (descriptor != nullptr)
                fonts.push_back(ReadSystemFontInfo(*descriptor));
        }
    }
    return fonts;
}

SystemFontInfo ZorvaFindSystemFont(const core::string& familyName, bool bold, bool italic)
{
    ios::FontDescriptor::Attributes attributes;
    attributes.familyName = std::string(familyName.c_str(), familyName.size());
    // Set even when neither style is wanted, so that zero traits are passed on as a request for a
    // plain face. The record returned describes the face that was matched, so its bold and italic
    // can differ from what was asked.
    attributes.hasTraits = true;
    attributes.symbolicTraits = (italic ? ios::kFontTraitItalic : 0u) | (bold ? ios::kFontTraitBold : 0u);
    std::unique_ptr<ios::FontDescriptor> request = ios::FontDescriptor::CreateWithAttributes(attributes);
    if (request == nullptr)
        return SystemFontInfo();
    std::unique_ptr<ios::FontDescriptor> match = request->CreateMatchingFontDescriptorWithMandatoryFamily();
    if (match == nullptr)
        return SystemFontInfo();
    return ReadSystemFontInfo(*match);
}
