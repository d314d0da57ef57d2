// The share sheet: the items it offers in order (text, then each path as an image when it loads as one,
// else as a file URL), its subject, and how it is shown on a phone and on a tablet.

#include "Classes/ShareSheet.h"
#include "Classes/ZorvaAppController.h"
#include "PlatformDependent/iPhonePlayer/EngineEntry.h"
#include "Runtime/Export/ShellEvents.h"
#include "Tests/Support/TemporaryFolder.h"
#include "iOS/ActivityViewController.h"
#include "iOS/Device.h"
#include "iOS/Image.h"
#include "iOS/View.h"

#include <gtest/gtest.h>

#include <jpeglib.h>
#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Makes the given controller the root that sheets are presented from. Tests hold it as a local, so
// the fixture's m_Root outlives it.
class ShareRootController : public ZorvaAppController
{
public:
    explicit ShareRootController(ios::ViewController* root) { setRootController(root); }
    ~ShareRootController() override
    {
        // These handlers are registered outside the object and would outlive it, so they are reset
        // before the controller is gone.
        ZorvaSetShellHandlers(ZorvaShellHandlers());
        SetShellRequestHandler(kShellRequestHomeIndicator, nullptr);
        SetShellRequestHandler(kShellRequestSystemGestures, nullptr);
    }
};

// Returns void because ASSERT_TRUE leaves the function with a plain return; the same holds for the
// JPEG writer.
void WriteSharePNG(const std::string& path, int width, int height)
{
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 200);
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    // A row stride of 0 tells libpng that the rows are tightly packed, which matches the buffer of
    // width * height * 4 bytes.
    ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr));
}

void WriteShareJPEG(const std::string& path, int width, int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, file);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error manager must be in place before jpeg_create_compress, which already reports its
    // failures through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = width;
    info.image_height = height;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    // One row of 3 bytes per pixel is written again for every line. jpeg_write_scanlines advances
    // next_scanline, so the loop ends after height rows.
    std::vector<uint8_t> row(static_cast<size_t>(width) * 3, 90);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    // Finishing flushes the remaining output to the file, so it has to come before fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

class ShareSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // View and controller are linked both ways, so the root's view can be found from the
        // controller and the controller from the view.
        m_RootView.setViewController(&m_Root);
        m_Root.setView(&m_RootView);
        // The two images differ in size, 4x3 and 5x2, so the "i:WxH" strings tell which file an
        // item came from.
        WriteSharePNG(m_Folder.Path("picture.png"), 4, 3);
        WriteShareJPEG(m_Folder.Path("photo.jpg"), 5, 2);
        m_Folder.WriteFile("report.pdf", "%PDF-1.4\n%%EOF\n");
        // Named like an image, but none.
        m_Folder.WriteFile("broken.png", "\x89PNG\r\n\x1a\n not really");
    }
    // SetIdiom changes facts that outlive the test, so the host's own are read again and put back.
    void TearDown() override { ios::SetDeviceFacts(ios::ReadHostDeviceFacts()); }
    void SetIdiom(int idiom)
    {
        // The current facts are copied and only the idiom is replaced, because SetDeviceFacts
        // takes the whole set.
        ios::DeviceFacts facts = ios::GetDeviceFacts();
        facts.userInterfaceIdiom = idiom;
        ios::SetDeviceFacts(facts);
    }
    // "s:text", "i:WxH", "f:path" per item.
    static std::vector<std::string> Items()
    {
        std::vector<std::string> items;
        // Dereferences the current sheet controller, so a caller must first make sure that a sheet
        // exists, as the item test does with ASSERT_NE.
        for (const ios::ActivityItem& item : ZorvaGetShareSheetController()->activityItems())
        {
            if (item.kind == ios::ActivityItem::kString)
                items.push_back("s:" + item.text);
            else if (item.kind == ios::ActivityItem::kImage)
                items.push_back("i:" + std::to_string(item.image->pixelWidth()) + "x" +
                                std::to_string(item.image->pixelHeight()));
            else
                items.push_back("f:" + item.text);
        }
        return items;
    }

    TemporaryFolder m_Folder;
    ios::ViewController m_Root;
    ios::View m_RootView{ios::Rect{0.0, 0.0, 1024.0, 768.0}};
};
} // namespace

TEST_F(ShareSheetTest, ItemsComeTextFirstThenEachPathAsAnImageOrAFileURL)
{
    ShareRootController app(&m_Root);
    const std::string png = m_Folder.Path("picture.png"), pdf = m_Folder.Path("report.pdf"),
                      jpg = m_Folder.Path("photo.jpg"), broken = m_Folder.Path("broken.png"),
                      missing = m_Folder.Path("missing.gif");
    // The strings above own the characters and must live as long as this array. The count in each
    // case picks a prefix of it: 2 offers picture.png and report.pdf, 5 offers them all.
    const char* paths[] = {png.c_str(), pdf.c_str(), jpg.c_str(), broken.c_str(), missing.c_str()};
    struct Case
    {
        const char* name;
        int32_t count;
        const char* text;
        std::vector<std::string> items;
    };
    // Empty or null text adds no item. An image is recognised by loading it, not by its name, so
    // broken.png is expected as a file URL, as is a path with no file behind it.
    const Case cases[] = {
        {"text alone", 0, "Beat level 3!", {"s:Beat level 3!"}},
        {"a count below zero is none", -2, "hi", {"s:hi"}},
        {"a PNG then a PDF after the text", 2, "look", {"s:look", "i:4x3", "f:" + pdf}},
        {"a JPEG, a broken image and a missing file without text",
         5,
         "",
         {"i:4x3", "f:" + pdf, "i:5x2", "f:" + broken, "f:" + missing}},
        {"nothing at all", 0, nullptr, {}},
    };
    for (const Case& c : cases)
    {
        // Each call replaces the previous sheet, so Items() sees only the items of the current
        // case.
        _ShowShareSheet(paths, c.count, nullptr, c.text);
        ASSERT_NE(nullptr, ZorvaGetShareSheetController()) << c.name;
        EXPECT_EQ(c.items, Items()) << c.name;
    }
}

TEST_F(ShareSheetTest, ASubjectIsSetOnlyWhenGiven)
{
    ShareRootController app(&m_Root);
    const struct
    {
        const char* subject;
        const char* expected;
    } cases[] = {{"My score", "My score"}, {"", nullptr}, {nullptr, nullptr}};
    for (const auto& c : cases)
    {
        _ShowShareSheet(nullptr, 0, c.subject, "text");
        const std::string* subject = ZorvaGetShareSheetController()->valueForKey("subject");
        EXPECT_EQ(c.expected != nullptr ? c.expected : "<none>", subject != nullptr ? *subject : "<none>");
    }
}

TEST_F(ShareSheetTest, APhonePresentsModallyATabletInAPopoverAtHalfWidthAndAQuarterHeight)
{
    ShareRootController app(&m_Root);
    SetIdiom(0);
    _ShowShareSheet(nullptr, 0, nullptr, "phone");
    EXPECT_EQ(ZorvaGetShareSheetController(), m_Root.presentedViewController());
    EXPECT_EQ(nullptr, ZorvaGetShareSheetPopover());

    // The tablet's sheet is shown while the phone's is still up, so this also checks that a new
    // sheet takes down a modal one.
    SetIdiom(1);
    _ShowShareSheet(nullptr, 0, nullptr, "tablet");
    // The phone's sheet is gone; the tablet's is in a popover, not presented modally.
    EXPECT_EQ(nullptr, m_Root.presentedViewController());
    ios::PopoverController* popover = ZorvaGetShareSheetPopover();
    ASSERT_NE(nullptr, popover);
    EXPECT_EQ(ZorvaGetShareSheetController(), popover->contentViewController());
    EXPECT_TRUE(popover->isPopoverVisible());
    EXPECT_EQ(&m_RootView, popover->anchorView());
    // The root view is 1024 by 768, so the anchor lies at 1024 / 2 = 512 and 768 / 4 = 192. The
    // rectangle has no size and marks a point.
    EXPECT_EQ(512.0, popover->anchorRect().x);
    EXPECT_EQ(192.0, popover->anchorRect().y);
    EXPECT_EQ(0.0, popover->anchorRect().width);
    EXPECT_EQ(0.0, popover->anchorRect().height);
    EXPECT_EQ(15u, popover->arrowDirections());
    EXPECT_TRUE(popover->presentedAnimated());

    // The popover keeps the sheet until it is dismissed.
    popover->dismissPopoverAnimated(true);
    // The getters are asked again instead of popover, which should not be relied on once it has
    // been dismissed.
    EXPECT_EQ(nullptr, ZorvaGetShareSheetPopover());
    EXPECT_EQ(nullptr, ZorvaGetShareSheetController());
}
