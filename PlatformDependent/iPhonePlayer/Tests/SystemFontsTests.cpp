// The device's fonts on a font configuration of the test's own: four faces of one family copied from the
// installed DejaVu fonts, and one face of another family whose file path is too long for the font module.

#include "PlatformDependent/iPhonePlayer/SystemFonts.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/FontDescriptor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace
{
// File names are appended directly, so the closing slash is needed.
const char* const kInstalledFonts = "/usr/share/fonts/truetype/dejavu/";

// Puts a face on one line so that a failed comparison shows all its fields together. The path is
// reduced to present or absent, because the temporary folder is not a fixed place.
std::string Describe(const SystemFontInfo& info)
{
    return std::string(info.fontName.c_str()) + "|" + info.familyName.c_str() + "|" + info.styleName.c_str() + "|" +
           (info.bold ? "bold" : "-") + "|" + (info.italic ? "italic" : "-") + "|" +
           (info.path.empty() ? "no path" : "path");
}

// Builds a closed font world on disk, fonts, cache folder and configuration file, and then
// switches the font library to it.
class SystemFontsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Folder.MakeFolder("fonts");
        for (const char* face : {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
                                 "DejaVuSansMono-BoldOblique.ttf"})
            CopyFont(face, "fonts/" + std::string(face));
        // Each folder name fits the file system; the whole path does not fit 255 bytes.
        m_DeepFolder = "fonts/" + std::string(120, 'd') + "/" + std::string(120, 'e');
        // The outer folder is made before the one inside it.
        m_Folder.MakeFolder("fonts/" + std::string(120, 'd'));
        m_Folder.MakeFolder(m_DeepFolder);
        CopyFont("DejaVuSerif.ttf", m_DeepFolder + "/DejaVuSerif.ttf");
        // The part below the temporary folder alone has 6 + 120 + 1 + 120 + 16 = 263 characters,
        // so the limit is passed wherever that folder lies.
        ASSERT_GT(m_Folder.Path(m_DeepFolder + "/DejaVuSerif.ttf").size(), 255u);
        m_Folder.MakeFolder("cache");
        // The configuration lists a single font folder, so the machine's other fonts stay out of
        // the results, and the cache is written inside the temporary folder.
        m_Folder.WriteFile("fonts.conf", "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                         "<fontconfig><dir>" +
                                             m_Folder.Path("fonts") + "</dir><cachedir>" + m_Folder.Path("cache") +
                                             "</cachedir></fontconfig>\n");
        // The switch comes last, when the fonts and the configuration are already on disk.
        ASSERT_TRUE(ios::UseFontConfigurationFile(m_Folder.Path("fonts.conf")));
    }
    // The configuration is not tied to the fixture, so the default is restored before m_Folder and
    // its files go out of use.
    void TearDown() override { ios::UseDefaultFontConfiguration(); }
    void CopyFont(const std::string& face, const std::string& to)
    {
        std::ifstream in(kInstalledFonts + face, std::ios::binary);
        // A failed ASSERT returns from this helper only, and SetUp carries on. The failure is
        // still recorded as fatal, so googletest does not run the test body.
        ASSERT_TRUE(in.good()) << "the DejaVu fonts are installed by ./zorva deps: " << face;
        std::ofstream(m_Folder.Path(to), std::ios::binary) << in.rdbuf();
    }

    TemporaryFolder m_Folder;
    std::string m_DeepFolder;
};
} // namespace

TEST_F(SystemFontsTest, EveryFaceIsListedWithItsNamesTraitsAndAPathThatFits)
{
    const dynamic_array<SystemFontInfo> fonts = ZorvaGetSystemFonts();
    std::vector<std::string> described;
    // A family is added whenever it differs from that of the face before. If the faces of one
    // family were split by another, it would be added twice and the count of 2 below would fail.
    std::vector<std::string> families;
    for (const SystemFontInfo& info : fonts)
    {
        described.push_back(Describe(info));
        // A family's faces come together.
        if (families.empty() || families.back() != info.familyName.c_str())
            families.push_back(info.familyName.c_str());
        if (!info.path.empty())
        {
            // Position 0 means that the path starts with the test's own font folder.
            EXPECT_EQ(0, info.path.find(m_Folder.Path("fonts/").c_str())) << info.path.c_str();
        }
    }
    EXPECT_EQ(2u, families.size());
    // Sorting makes the comparison independent of the order of the faces. As '-' sorts before '|',
    // the plain DejaVuSansMono comes after its styled faces.
    std::sort(described.begin(), described.end());
    EXPECT_EQ((std::vector<std::string>{
                  "DejaVuSansMono-BoldOblique|DejaVu Sans Mono|Bold Oblique|bold|italic|path",
                  "DejaVuSansMono-Bold|DejaVu Sans Mono|Bold|bold|-|path",
                  "DejaVuSansMono-Oblique|DejaVu Sans Mono|Oblique|-|italic|path",
                  "DejaVuSansMono|DejaVu Sans Mono|Book|-|-|path",
                  "DejaVuSerif|DejaVu Serif|Book|-|-|no path",
              }),
              described);
}

TEST_F(SystemFontsTest, FindingChoosesTheFaceOfTheStyleAndOnlyWithinTheFamily)
{
    struct Case
    {
        const char* family;
        bool bold;
        bool italic;
        const char* found;
    };
    // The last text is what Describe gives for the face found. An info with empty names, neither
    // flag and no path, written |||-|-|no path, means that no face matched.
    const Case cases[] = {
        {"DejaVu Sans Mono", false, false, "DejaVuSansMono|DejaVu Sans Mono|Book|-|-|path"},
        {"DejaVu Sans Mono", true, false, "DejaVuSansMono-Bold|DejaVu Sans Mono|Bold|bold|-|path"},
        {"DejaVu Sans Mono", false, true, "DejaVuSansMono-Oblique|DejaVu Sans Mono|Oblique|-|italic|path"},
        {"DejaVu Sans Mono", true, true, "DejaVuSansMono-BoldOblique|DejaVu Sans Mono|Bold Oblique|bold|italic|path"},
        // The traits guide the choice; a family without the style still answers its face.
        {"DejaVu Serif", true, true, "DejaVuSerif|DejaVu Serif|Book|-|-|no path"},
        // fontconfig offers some face for anything; another family's is no match.
        {"Helvetica Neue", false, false, "|||-|-|no path"},
        {"", true, false, "|||-|-|no path"},
    };
    for (const Case& c : cases)
    {
        const SystemFontInfo info = ZorvaFindSystemFont(c.family, c.bold, c.italic);
        EXPECT_EQ(c.found, Describe(info)) << c.family << " " << c.bold << c.italic;
    }
}

// Uses descriptors built by hand from attributes, so it needs neither the fixture nor installed
// fonts.
TEST(SystemFontInfo, AbsentAttributesGiveEmptyTextsAndAbsentTraitsNeitherFlag)
{
    ios::FontDescriptor::Attributes named;
    named.name = "Zorva-BoldItalic";
    named.familyName = "Zorva";
    named.styleName = "Bold Italic";
    named.hasTraits = true;
    named.symbolicTraits = ios::kFontTraitBold | ios::kFontTraitItalic;
    // Only the family is set here, so name and style must read as empty texts and the missing
    // traits as neither bold nor italic.
    ios::FontDescriptor::Attributes bare;
    bare.familyName = "Zorva";
    EXPECT_EQ("Zorva-BoldItalic|Zorva|Bold Italic|bold|italic|no path",
              Describe(ReadSystemFontInfo(*ios::FontDescriptor::CreateWithAttributes(named))));
    EXPECT_EQ("|Zorva||-|-|no path", Describe(ReadSystemFontInfo(*ios::FontDescriptor::CreateWithAttributes(bare))));
    // The text reader is also asked directly for an absent attribute and must give an empty text.
    EXPECT_EQ("", std::string(CopyFontDescriptorText(*ios::FontDescriptor::CreateWithAttributes(bare),
                                                     ios::kFontStyleNameAttribute)
                                  .c_str()));
}
