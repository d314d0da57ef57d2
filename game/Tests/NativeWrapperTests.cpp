// The script side of the shell's share sheet, settings page and zip functions.

#include "game/Tests/GameTestFixture.h"

#include "game/boot/content/NativeWrappers.h"

#include "Classes/ShareSheet.h"
#include "Platform/iOS/ActivityViewController.h"
#include "Platform/iOS/Application.h"
#include "Tests/Support/TemporaryFolder.h"

#include <string>

namespace
{
using namespace Game;

// Googletest builds a new fixture object for every test, so the folder member below is not shared
// between tests.
class NativeWrapperTest : public gametest::GameTest
{
protected:
    static Tarvik::String* Text(const std::string& text) { return Tarvik::String::New(text); }
    TemporaryFolder m_Folder;
};

TEST_F(NativeWrapperTest, ShareSettersKeepValuesForNullAndRefuseMissingFilesAndEmptyShares)
{
    auto* share = Tarvik::New<NativeShare>();
    // The setters return the share they were called on. Comparing the result of the whole chain
    // with share checks that, while the null in the middle must leave "Level 3" in place.
    EXPECT_EQ(share, share->SetSubject(Text("Level 3"))->SetSubject(nullptr)->SetText(Text("Beat me")));
    EXPECT_EQ("Level 3", share->subject->ToUtf8());
    share->SetSubject(Text(""));
    EXPECT_EQ("", share->subject->ToUtf8()) << "the empty text clears it";
    // The target treats an empty package differently from an empty subject: it is ignored, and the
    // class passed with it is dropped too, so package and class change as a pair.
    share->SetTarget(Text("com.other.app"), Text("Main"))->SetTarget(Text(""), Text("Ignored"));
    share->SetTarget(nullptr, nullptr);
    EXPECT_EQ("com.other.app", share->targetPackage->ToUtf8());
    EXPECT_EQ("Main", share->targetClass->ToUtf8());

    m_Folder.WriteFile("shot.png", "png");
    // Empties the log so that the count checked below covers the AddFile calls alone.
    ClearLog();
    // Three adds, one kept: shot.png was written just above, while gone.png does not exist and the
    // empty path names no file. The null type of the kept file is stored as an empty text, so
    // fileTypes has an entry at the same index as files.
    share->AddFile(Text(m_Folder.Path("shot.png")), nullptr)->AddFile(Text(m_Folder.Path("gone.png")), Text("image/png"));
    share->AddFile(Text(""), nullptr);
    ASSERT_EQ(1, share->files->Count());
    EXPECT_EQ("", (*share->fileTypes)[0]->ToUtf8());
    EXPECT_EQ(2u, Logged().size()) << "one error per refused file";

    // The text first, then the file; the subject as the sheet's subject.
    share->Share();
    // Two items are expected, the text at index 0 and the one accepted file after it. The asserts
    // stop the test before a null sheet or a short list is used.
    ios::ActivityViewController* sheet = ZorvaGetShareSheetController();
    ASSERT_NE(nullptr, sheet);
    ASSERT_EQ(2u, sheet->activityItems().size());
    EXPECT_EQ("Beat me", sheet->activityItems()[0].text);
    EXPECT_EQ(nullptr, sheet->valueForKey("subject")) << "the empty subject sets none";

    auto* empty = Tarvik::New<NativeShare>();
    // A title does not count as content, so a share holding nothing else logs one error.
    empty->SetTitle(Text("only a title"));
    ClearLog();
    empty->Share();
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(Logged()[0].find("nothing to share"), std::string::npos) << Logged()[0];
}

TEST_F(NativeWrapperTest, TheSettingsLinkAnswersAndOpensTheSettingsAddress)
{
    // The application object is shared, so its list is emptied first to leave this one opening in
    // it, and again at the end so that later tests do not see the address.
    ios::Application::Shared().ClearOpenedURLs();
    EXPECT_EQ(ios::kOpenSettingsURLString, AppSettingsLink::GetUrl()->ToUtf8());
    AppSettingsLink::Open();
    EXPECT_EQ((std::vector<std::string>{ios::kOpenSettingsURLString}), ios::Application::Shared().OpenedURLs());
    ios::Application::Shared().ClearOpenedURLs();
}

TEST_F(NativeWrapperTest, ZipPacksFilesByNameAndUnzipRestoresThem)
{
    m_Folder.MakeFolder("logs");
    m_Folder.WriteFile("logs/errors.json", "[1,2]");
    m_Folder.WriteFile("state.json", "{}");
    auto* files = Tarvik::Array<Tarvik::String*>::New(2);
    (*files)[0] = Text(m_Folder.Path("logs/errors.json"));
    (*files)[1] = Text(m_Folder.Path("state.json"));
    // The entry keeps the file name alone: errors.json goes in from the logs folder and comes out
    // directly under unpacked.
    ZipArchiveBridge::Zip(Text(m_Folder.Path("out.zip")), files);
    ZipArchiveBridge::Unzip(Text(m_Folder.Path("out.zip")), Text(m_Folder.Path("unpacked")));
    EXPECT_EQ("[1,2]", m_Folder.ReadFile("unpacked/errors.json"));
    EXPECT_EQ("{}", m_Folder.ReadFile("unpacked/state.json"));
    // A null array must raise, and the check after it makes sure that the failed call leaves no
    // archive behind.
    EXPECT_NE(RaisedBy([&] { ZipArchiveBridge::Zip(Text(m_Folder.Path("none.zip")), nullptr); })
                  .find("NullReferenceException:"),
              std::string::npos);
    EXPECT_FALSE(m_Folder.Exists("none.zip"));
}
} // namespace
