// Fuzzes the bundle files the launch reads: the information property list "Info.plist" (the text before
// the first 0xFF byte) and the launch image (the bytes after it), written into a bundle folder and read the
// way the splash screen and the view controllers read them. An empty corpus is seeded with the sample player's
// "Info.plist", alone and with its launch image.

#include "Classes/UI/SplashScreen.h"
#include "Classes/UI/ZorvaViewControllerBase+iOS.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "iOS/Bundle.h"
#include "iOS/Screen.h"
#include "iOS/View.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
const std::string& BundleFolder()
{
    static std::string s_Folder;
    if (s_Folder.empty())
    {
        s_Folder = fuzzsandbox::Make("zorva-fuzz-bundle");
        HostFolders folders;
        folders.bundle = s_Folder.c_str();
        SetHostFolders(folders);
    }
    return s_Folder;
}

void WriteSeeds(const std::string& folder)
{
    const std::string plist = fuzzcorpus::SourceFile("content/player/Info.plist");
    fuzzcorpus::WriteSeed(folder, "info-plist", plist);
    fuzzcorpus::WriteSeed(folder, "info-plist-and-launch-image",
                          plist + '\xFF' + fuzzcorpus::SourceFile("content/player/LaunchImage-800-667h@2x.png"));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\xFF');
    const std::string& folder = BundleFolder();
    std::ofstream(folder + "/Info.plist", std::ios::binary | std::ios::trunc) << input.substr(0, split);
    std::ofstream(folder + "/LaunchImage@2x.png", std::ios::binary | std::ios::trunc)
        << (split != std::string::npos ? input.substr(split + 1) : std::string());
    ios::Bundle::Main().forgetInfoDictionary();
    ZorvaForgetStatusBarSettings();

    const ios::ScreenSize screen = ios::Screen::mainScreen()->bounds();
    ios::Window window(ios::Rect{0.0, 0.0, screen.width, screen.height});
    ShowSplashScreen(&window);
    if (SplashScreen* splash = SplashScreen::Instance())
        splash->layoutIfNeeded();
    ZorvaPortraitOnlyViewController controller;
    (void)controller.prefersStatusBarHidden();
    (void)controller.preferredStatusBarStyle();
    HideSplashScreen();
    return 0;
}
