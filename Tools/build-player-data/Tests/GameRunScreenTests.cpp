// Game runs: the chapter map, the first start's gates, the home screen, the shop and the tools.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include "game/ui/windows/MessageBoxArgs.h"

TEST_F(GameRunTest, TheChapterMapShowsTheWonLevelsAndTheMarkerAndItsLevelPopupStartsTheBattle)
{
    using namespace game_map;
    // A first run writes the profile; the player then stands at level 4 with three levels won.
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("0123456789", field);
    profile.replace(value, profile.find_first_not_of("0123456789", value) - value, "4");
    // The avatar chosen is the marker's picture.
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(profile.find_first_of("0123456789", avatar), 1, "1");
    m_Folder.WriteFile("Documents/profile.json", profile);
    m_Folder.WriteFile("Documents/progressData.json",
                       "[{\"Level\": 1, \"Stars\": 3, \"Best\": 900}, {\"Level\": 2, \"Stars\": 2, \"Best\": 700}, "
                       "{\"Level\": 3, \"Stars\": 1, \"Best\": 500}, {\"Level\": 4, \"Stars\": 0, \"Best\": 0}]");

    // Touches count from the bottom of the 750 x 1334 screen; canvas points from its centre.
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale)); };
    const std::string level4 = touch(kLevelPositions[3][0], kLevelPositions[3][1]);
    const std::string play = touch(game_ui::kNextX, game_ui::kResultButtonY);
    const std::string homePlay = touch(game_ui::kHomePlay.x, game_ui::kHomePlay.y);
    // The home screen's play button opens the same popup; the back key closes it before the map's tap.
    // At the level step the home screen stands from frame 24, a battle 30 frames after the popup's play.
    m_Folder.WriteFile("map.txt", "30 screenshot map.png\n31 down " + homePlay + "\n32 up " + homePlay +
                                      "\n40 screenshot launched.png\n41 key 27 down\n42 key 27 up\n"
                                      "50 screenshot closed.png\n51 down " + level4 + "\n52 up " + level4 +
                                      "\n60 screenshot popup.png\n61 down " + play + "\n62 up " + play +
                                      "\n100 screenshot battle.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("map.txt"), "-timestep", kLevelStep}, status, "105", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("Showing the map of chapter 0"));
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto read = [&](const char* name, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0; };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(read("map.png", pixels, width, height));
    const float shot = std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
    const auto at = [&](float x, float y)
    {
        const uint32_t column = uint32_t(float(width) / 2 + x * shot), row = uint32_t(float(height) / 2 - y * shot);
        const uint8_t* p = &pixels[(size_t(std::min(row, height - 1)) * width + std::min(column, width - 1)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The button's face left of its centre (the lock mark sits in its lower right corner).
    const Rgb states[5] = {colour(kOpenColour), colour(kOpenColour), colour(kOpenColour), colour(kCurrentColour),
                           colour(kLockedColour)};
    const int stars[5] = {3, 2, 1, 0, 0};
    for (int n = 0; n < 5; ++n)
    {
        const float x = kLevelPositions[n][0], y = kLevelPositions[n][1];
        EXPECT_TRUE(near(at(x - 40, y + 20), states[n])) << "button " << n + 1;
        int lit = 0;
        for (float starX : kStarXs)
            lit += near(at(x + starX, kStarY + y), colour(kStarColour)) ? 1 : 0;
        EXPECT_EQ(stars[n], lit) << "stars of button " << n + 1;
    }
    // Each button shows its level's number: white while locked, in the playable label colour (which the canvas
    // draws clamped to yellow) once it can be played.
    const DigitReader digits;
    ASSERT_TRUE(digits.Ready());
    const CanvasShot labels(m_Folder.Path("map.png"));
    for (int n = 0; n < 5; ++n)
    {
        const DigitReader::Reading number = digits.Read(labels, kLevelPositions[n][0], kLevelPositions[n][1], 100, 100,
                                                        n < 4 ? Rgb{255, 255, 0} : Rgb{255, 255, 255}, states[n]);
        EXPECT_EQ(std::to_string(n + 1), number.digits) << "button " << n + 1 << ":\n" << number.art;
    }
    EXPECT_TRUE(near(at(kLevelPositions[3][0], kLevelPositions[3][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "the marker above button 4, with the saved avatar's picture";
    EXPECT_FALSE(near(at(kLevelPositions[2][0], kLevelPositions[2][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "and not above button 3";
    EXPECT_TRUE(near(at(-480, 0), colour(kBackgroundColour))) << "the map's background";
    // The path up to level 4 is reached: the nodes after levels 1 to 3 are lit, the one after level 4 is not.
    for (int k = 1; k < 5; ++k)
        EXPECT_TRUE(near(at((kLevelPositions[k - 1][0] + kLevelPositions[k][0]) / 2,
                            (kLevelPositions[k - 1][1] + kLevelPositions[k][1]) / 2),
                         colour(k <= 3 ? kNodeReachedColour : kNodeUnreachedColour)))
            << "the path node after level " << k;

    // The path's sparkles: only along the path ahead of level 3, the last won, and the buttons read over them.
    EXPECT_TRUE(ShowsPathSparklesAhead(labels, 3));

    EXPECT_TRUE(near(at(game_ui::kHomePlay.x - game_ui::kHomePlay.width / 2 + 15, game_ui::kHomePlay.y), colour(game_ui::kHomePlayColour)))
        << "the home screen's play button: level 4 can be played";
    EXPECT_FALSE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)));

    ASSERT_TRUE(read("launched.png", pixels, width, height));
    EXPECT_TRUE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "the play button shows window 4";
    ASSERT_TRUE(read("closed.png", pixels, width, height));
    EXPECT_FALSE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "the back key closed it";
    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "Playing level 4 from the home screen"}));

    ASSERT_TRUE(read("popup.png", pixels, width, height));
    EXPECT_TRUE(near(at(-game_ui::kLevelStartPanel.width / 2 + 20, 0), colour(game_ui::kLevelStartPanelColour)))
        << "window 4's panel";
    EXPECT_TRUE(near(at(game_ui::kNextX, game_ui::kResultButtonY + 40), colour(game_ui::kConfirmColour)))
        << "its play button";

    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "GameFlow.StateChanged: Battle"}))
        << FailureOutput(output);
    ASSERT_TRUE(read("battle.png", pixels, width, height));
    EXPECT_TRUE(near(at(game_ui::kHudTopBar.x + 180, game_ui::kHudTopBar.y + 80), colour(game_ui::kHudBarColour)))
        << "the battle HUD's top bar";
    EXPECT_FALSE(near(at(-480, 0), colour(kBackgroundColour))) << "the map is gone in the battle";
}

// A player who finished chapter 0 taps its second anchor: chapter 1's content is on the device, so the switch
// downloads nothing, and window 21 still comes and goes; chapter 1's map shows its one level current with the
// marker above it, the map aiming at its first level. Its home anchor leads back, aiming at chapter 0's last
// level: its five levels are open, none current, and the marker stands on the home anchor.
TEST_F(GameRunTest, AnAnchorTapSwitchesToTheInstalledNextChapterBehindTheDownloadPopupAndTheHomeAnchorLeadsBack)
{
    using namespace game_map;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("0123456789", field);
    profile.replace(value, profile.find_first_not_of("0123456789", value) - value, "1001");
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(profile.find_first_of("0123456789", avatar), 1, "1");
    m_Folder.WriteFile("Documents/profile.json", profile);
    std::string results = "[";
    for (int level = 1; level <= 5; ++level)
        results += "{\"Level\": " + std::to_string(level) + ", \"Stars\": 3, \"Best\": 900}, ";
    m_Folder.WriteFile("Documents/progressData.json", results + "{\"Level\": 1001, \"Stars\": 0, \"Best\": 0}]");

    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * scale)) + " " + std::to_string(std::lround(667.0f + y * scale)); };
    const std::string second = touch(kSecondAnchor[0], kSecondAnchor[1]);
    const std::string home = touch(kHomeAnchor[0], kHomeAnchor[1]);
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("switch.txt", "30 screenshot chapter0.png\n31 down " + second + "\n32 up " + second +
                                         "\n34 screenshot switching.png\n60 screenshot chapter1.png\n61 down " +
                                         home + "\n62 up " + home + "\n90 screenshot back.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("switch.txt"), "-timestep", kLevelStep}, status, "95", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    EXPECT_TRUE(InOrder(output, {"Showing the map of chapter 0", "Opening chapter 1", "Changing to chapter 1",
                                 "Unloading the map of chapter 0", "Showing the map of chapter 1",
                                 "Chapter 1 shown, focus on level 1001", "Opening chapter 0", "Changing to chapter 0",
                                 "Showing the map of chapter 0", "Chapter 0 shown, focus on level 5"}))
        << [&]
    {
        // The map's lines of the run.
        std::string lines;
        for (size_t at = 0, end; at < output.size(); at = end + 1)
        {
            end = std::min(output.find('\n', at), output.size());
            const std::string line = output.substr(at, end - at);
            if (line.find("hapter") != std::string::npos || line.find("ownload") != std::string::npos)
                lines += line + "\n";
        }
        return lines;
    }();

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    std::vector<uint8_t> pixels;
    uint32_t width = 0, height = 0;
    const auto read = [&](const char* name)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0; };
    const auto at = [&](float x, float y)
    {
        const float shot =
            std::sqrt(float(width) / game_ui::kReferenceWidth * float(height) / game_ui::kReferenceHeight);
        const uint32_t column = uint32_t(float(width) / 2 + x * shot), row = uint32_t(float(height) / 2 - y * shot);
        const uint8_t* p = &pixels[(size_t(std::min(row, height - 1)) * width + std::min(column, width - 1)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb panel = colour(game_ui::kDownloadPanelColour);
    const float panelEdge = -game_ui::kDownloadPanel.width / 2 + 20;

    ASSERT_TRUE(read("chapter0.png"));
    EXPECT_TRUE(near(at(kLevelPositions[4][0] - 40, kLevelPositions[4][1] + 20), colour(kOpenColour)))
        << "chapter 0's last level is won";
    ASSERT_TRUE(read("switching.png"));
    EXPECT_TRUE(near(at(panelEdge, 0), panel)) << "window 21 covers the switch";

    ASSERT_TRUE(read("chapter1.png"));
    EXPECT_FALSE(near(at(panelEdge, 0), panel)) << "and is gone after it";
    EXPECT_TRUE(near(at(kLevelPositions[0][0] - 40, kLevelPositions[0][1] + 20), colour(kCurrentColour)))
        << "chapter 1's first level is the current one";
    // No button stands where chapter 0's others do.
    for (int n = 1; n < 5; ++n)
        for (const float (*button)[3] : {&kOpenColour, &kLockedColour, &kCurrentColour})
            EXPECT_FALSE(near(at(kLevelPositions[n][0] - 40, kLevelPositions[n][1] + 20), colour(*button)))
                << "chapter 1 has no level " << n + 1;
    EXPECT_TRUE(near(at(kLevelPositions[0][0], kLevelPositions[0][1] + kMarkerLift), colour(kAvatarColours[1])))
        << "the marker above chapter 1's level";
    // One level has no path to sparkle along; a finished chapter's path is reached all through.
    EXPECT_EQ(0, PathSparkles(CanvasShot(m_Folder.Path("chapter1.png")), 0).pixels);

    ASSERT_TRUE(read("back.png"));
    EXPECT_FALSE(near(at(panelEdge, 0), panel));
    EXPECT_EQ(0, PathSparkles(CanvasShot(m_Folder.Path("back.png")), 5).pixels);
    for (int n = 0; n < 5; ++n)
        EXPECT_TRUE(near(at(kLevelPositions[n][0] - 40, kLevelPositions[n][1] + 20), colour(kOpenColour)))
            << "button " << n + 1 << " open, none current";
    // On a finished chapter the marker stands on the home anchor, at the anchor's scale.
    int marker = 0;
    for (float y = kHomeAnchor[1] - 200; y <= kHomeAnchor[1] + 200; y += 4)
        for (float x = -200; x <= 200; x += 4)
            marker += near(at(x, y), colour(kAvatarColours[1])) ? 1 : 0;
    EXPECT_GT(marker, 20) << "the marker's picture by the home anchor";
    EXPECT_FALSE(near(at(kLevelPositions[4][0], kLevelPositions[4][1] + kMarkerLift), colour(kAvatarColours[1])));
}

// A first start without the consent: the consent window stands over the loading screen; a tap on its last link
// opens the app's settings page, a tap on the panel beside the text does nothing, and the accept button stores
// the consent, after which the start-up goes on into the menu. The first run finds the text's lines in pixels.
TEST_F(GameRunTest, TheConsentWindowGatesTheFirstStartItsSettingsLinkOpensThePageAndAcceptGoesOnToTheMenu)
{
    using namespace game_ui;
    m_GiveConsent = false;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    {
        return std::to_string(std::lround(375.0f + x * touchScale)) + " " +
               std::to_string(std::lround(667.0f + y * touchScale));
    };
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0) << file;
        return [=](float x, float y)
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const Rgb panel = colour(kConsentPanelColour);
    const float panelX = kConsentPanel.x - kConsentPanel.width / 2 + 20;

    // At the level step the window stands by frame 8 and the menu follows an accept within 14 frames, the same
    // frames on a busy machine as on an idle one.
    m_Folder.WriteFile("look.txt", "10 screenshot shown.png\n");
    int status = -1;
    std::string output = PlayGame({"-input", m_Folder.Path("look.txt"), "-timestep", kLevelStep}, status, "12", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Menu")) << "the start-up waits";
    // The text's lines: runs of rows with dark letters inside the text's box; the last is the settings link.
    const auto shown = read("shown.png");
    ASSERT_TRUE(near(shown(panelX, kConsentPanel.y), panel)) << "the window's panel";
    EXPECT_TRUE(near(shown(kConsentAccept.x - kConsentAccept.width / 2 + 10, kConsentAccept.y),
                     colour(kConsentAcceptColour)))
        << "its accept button";
    // The leftmost dark letter of a row of the text's box, or none.
    const auto leftInk = [&](float y)
    {
        for (float x = -kConsentText.width / 2; x < kConsentText.width / 2; x += 1)
            if (shown(x, y)[0] < 100)
                return std::optional<float>(x);
        return std::optional<float>();
    };
    std::vector<std::pair<float, float>> lines;
    bool inLine = false;
    for (float y = kConsentText.y + kConsentText.height / 2; y > kConsentText.y - kConsentText.height / 2; y -= 1)
    {
        const bool ink = leftInk(y).has_value();
        if (ink && !inLine)
            lines.emplace_back(y, y);
        if (ink)
            lines.back().second = y;
        inLine = ink;
    }
    ASSERT_EQ(5u, lines.size()) << "the notice and its four links, one line each";
    const float linkY = (lines[4].first + lines[4].second) / 2;
    float lastLeft = kConsentText.width;
    for (float y = lines[4].first; y >= lines[4].second; y -= 1)
        if (std::optional<float> left = leftInk(y))
            lastLeft = std::min(lastLeft, *left);
    const std::string link = touch(lastLeft + 12, linkY);
    const std::string beside = touch(panelX, linkY);
    const std::string accept = touch(kConsentAccept.x, kConsentAccept.y);
    m_Folder.WriteFile("consent.txt", "10 down " + link + "\n11 up " + link + "\n13 down " + beside + "\n14 up " +
                                          beside + "\n16 screenshot still.png\n17 down " + accept + "\n18 up " +
                                          accept + "\n36 screenshot menu.png\n");
    output = RunGame({"-input", m_Folder.Path("consent.txt"), "-timestep", kLevelStep}, status, "40", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    size_t opened = 0;
    for (size_t at = output.find("Opening the app settings at app-settings:"); at != std::string::npos;
         at = output.find("Opening the app settings at app-settings:", at + 1))
        ++opened;
    EXPECT_EQ(1u, opened) << "the link, once; the tap beside the text opens nothing";
    EXPECT_TRUE(InOrder(output, {"Opening the app settings at app-settings:", "GameFlow.StateChanged: Menu"}))
        << FailureOutput(output);
    EXPECT_TRUE(near(read("still.png")(panelX, kConsentPanel.y), panel)) << "the window stays until accepted";
    {
        auto at = read("menu.png");
        EXPECT_FALSE(near(at(panelX, kConsentPanel.y), panel)) << "accepted: the window is gone";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), colour(kTabSelectedColour))) << "the home screen";
    }
    const std::string prefs = m_Folder.ReadFile("Library/Preferences/com.zorva.player.prefs");
    EXPECT_NE(std::string::npos, prefs.find("consent.given\t1")) << prefs;
}

// The home screen over the menu with the map tab's selected look; a tap on its settings button shows the
// settings window, a tap on the music switch turns the switch's mark off and mutes the music (stored in the
// preferences), and the back key (Escape) closes the window again.
TEST_F(GameRunTest, TheHomeScreenOpensTheSettingsWhoseMusicSwitchIsStoredAndTheBackKeyClosesThem)
{
    using namespace game_ui;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    {
        return std::to_string(std::lround(375.0f + x * touchScale)) + " " +
               std::to_string(std::lround(667.0f + y * touchScale));
    };
    const std::string settingsAt = touch(kHomeSettings.x, kHomeSettings.y);
    const std::string musicAt = touch(kSettingsPanel.x + kMusicSwitch.x, kSettingsPanel.y + kMusicSwitch.y);
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("home.txt", "30 screenshot home.png\n31 down " + settingsAt + "\n32 up " + settingsAt +
                                       "\n36 screenshot settings.png\n37 down " + musicAt + "\n38 up " + musicAt +
                                       "\n42 screenshot music.png\n43 key 27 down\n44 key 27 up\n"
                                       "48 screenshot closed.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-input", m_Folder.Path("home.txt"), "-timestep", kLevelStep}, status, "60", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    ASSERT_TRUE(InOrder(output, {"Level buttons refreshed: "})) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException")) << FailureOutput(output);

    const auto colour = [](const float (&rgb)[3], float alpha = 1.0f)
    { return Rgb{int(std::lround(rgb[0] * alpha * 255)), int(std::lround(rgb[1] * alpha * 255)),
                 int(std::lround(rgb[2] * alpha * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    // The colour at a canvas point of each screenshot.
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0) << file;
        return [=](float x, float y)
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const Rgb selected = colour(kTabSelectedColour), unselected = colour(kTabUnselectedColour);
    const Rgb lock = colour(kTabLockColour), panel = colour(kSettingsPanelColour);
    const Rgb mark = colour(kSwitchMarkColour), frame = colour(kSwitchFrameColour);
    const float musicX = kSettingsPanel.x + kMusicSwitch.x, musicY = kSettingsPanel.y + kMusicSwitch.y;
    const float soundX = kSettingsPanel.x + kSoundSwitch.x;
    const float panelX = kSettingsPanel.x - kSettingsPanel.width / 2 + 30, panelY = kSettingsPanel.y;
    {
        auto at = read("home.png");
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), selected)) << show(at(kTabXs[1], kTabY)) << ": tab 1 is selected";
        EXPECT_TRUE(near(at(kTabXs[0], kTabY), unselected)) << show(at(kTabXs[0], kTabY));
        EXPECT_TRUE(near(at(kTabXs[2], kTabY), lock)) << show(at(kTabXs[2], kTabY)) << ": tab 2 locked below level 8";
        EXPECT_FALSE(near(at(panelX, panelY), panel)) << "no settings yet";
    }
    {
        // Where the immediate-mode GUI sample drew over the home screen (its red style, scroll area, box, button
        // and text field), the home screen's own background shows: the shipped first scene holds no sample.
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path("home.png"), width, height, pixels) && width == 750 && height == 1334);
        const auto screen = [&](uint32_t x, uint32_t y)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const Rgb background = screen(60, 500);
        const struct
        {
            uint32_t x, y;
            const char* what;
        } spots[] = {{60, 30, "red style"},    {190, 150, "scroll area"}, {20, 1160, "box"},
                     {120, 1230, "button"},    {300, 1170, "text field"}};
        for (const auto& spot : spots)
            EXPECT_EQ(background, screen(spot.x, spot.y)) << spot.what;
    }
    {
        auto at = read("settings.png");
        EXPECT_TRUE(near(at(panelX, panelY), panel)) << show(at(panelX, panelY)) << ": window 22 is shown";
        EXPECT_TRUE(near(at(musicX, musicY), mark)) << show(at(musicX, musicY)) << ": music on";
        EXPECT_TRUE(near(at(soundX, musicY), mark)) << show(at(soundX, musicY)) << ": sound on";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), Blend(selected, {0, 0, 0}, kDimAlpha)))
            << show(at(kTabXs[1], kTabY)) << ": the home screen dimmed under it";
    }
    {
        auto at = read("music.png");
        // The frame, tinted a little while the tapped switch stays selected.
        const Rgb seen = at(musicX, musicY);
        EXPECT_TRUE(std::abs(seen[0] - frame[0]) <= 8 && std::abs(seen[2] - frame[2]) <= 8 && !near(seen, mark))
            << show(seen) << ": the music mark is off";
        EXPECT_TRUE(near(at(soundX, musicY), mark)) << show(at(soundX, musicY)) << ": sound stays on";
    }
    {
        auto at = read("closed.png");
        EXPECT_FALSE(near(at(panelX, panelY), panel)) << show(at(panelX, panelY)) << ": Escape closed it";
        EXPECT_TRUE(near(at(kTabXs[1], kTabY), selected)) << show(at(kTabXs[1], kTabY));
    }
    const std::string prefs = m_Folder.ReadFile("Library/Preferences/com.zorva.player.prefs");
    EXPECT_NE(std::string::npos, prefs.find("audio.muted.1\t1")) << prefs;
}

// The booster panel (window 17) of a player past level 8 with cards collected: a tap on the home screen's third
// tab shows it, and each slot's charge fill, in the colour of its unit, ends at the pixel column its charge puts
// it at: colour 1 half full (5 of 10 cards), colour 2 full and ready (10 of 10), colour 3 at level 2 a quarter
// (5 of 20), colour 6 empty.
TEST_F(GameRunTest, TheThirdTabShowsTheBoosterPanelWithEachChargeFilledToItsColumn)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t field = profile.find("\"LastLevelUnlocked\"");
    ASSERT_NE(std::string::npos, field) << profile;
    const size_t value = profile.find_first_of("-0123456789", field);
    profile.replace(value, profile.find_first_not_of("-0123456789", value) - value, "1001");
    // The whole upgrade record, found by its braces.
    const size_t upgrades = profile.find("\"UnitUpgrades\"");
    ASSERT_NE(std::string::npos, upgrades) << profile;
    const size_t open = profile.find('{', upgrades);
    size_t close = open;
    for (int depth = 0; close < profile.size(); ++close)
        if (profile[close] == '{')
            ++depth;
        else if (profile[close] == '}' && --depth == 0)
            break;
    ASSERT_LT(close, profile.size()) << profile;
    profile.replace(open, close + 1 - open,
                    "{\"Units\": {\"1\": {\"Level\": 1, \"Cards\": 5}, \"2\": {\"Level\": 1, \"Cards\": 10}, "
                    "\"3\": {\"Level\": 2, \"Cards\": 5}, \"6\": {\"Level\": 1, \"Cards\": 0}}}");
    m_Folder.WriteFile("Documents/profile.json", profile);

    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const std::string tab = std::to_string(std::lround(375.0f + kTabXs[2] * touchScale)) + " " +
                            std::to_string(std::lround(667.0f + kTabY * touchScale));
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("tab.txt", "30 down " + tab + "\n31 up " + tab + "\n36 screenshot boosters.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("tab.txt"), "-timestep", kLevelStep}, status, "45", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("boosters.png"), width, height, pixels) && width == 750 && height == 1334);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto screen = [&](int column, float y)
    {
        const size_t row = size_t(float(height) / 2 - y * scale);
        const uint8_t* p = &pixels[(row * width + size_t(column)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const Rgb bar{int(std::lround(kBoosterBarColour[0] * 255)), int(std::lround(kBoosterBarColour[1] * 255)),
                  int(std::lround(kBoosterBarColour[2] * 255))};
    // The bar's left edge and width on the screen.
    const float barLeft = kBoosterPanel.x + kBoosterBar.x - kBoosterBar.width / 2;
    const int left = int(std::lround(float(width) / 2 + barLeft * scale));
    const float barWidth = kBoosterBar.width * scale;
    const struct
    {
        int32_t kind;
        float charge;
    } slots[] = {{1, 0.5f}, {2, 1.0f}, {3, 0.25f}, {6, 0.0f}};
    for (const auto& slot : slots)
    {
        SCOPED_TRACE(slot.kind);
        const float y = kBoosterPanel.y + kBoosterSlotTop - kBoosterSlotStep * float(slot.kind - 1);
        const ZorvaEngine::Color32 unit = Game::UnitColors::ColorOf(slot.kind);
        const Rgb fill{unit.r, unit.g, unit.b};
        // The last column of the unit's colour from the bar's left edge on; -1 for none.
        int last = -1;
        for (int column = left; column < left + int(barWidth); ++column)
            if (near(screen(column, y), fill))
                last = column;
            else if (!near(screen(column, y), bar))
                ADD_FAILURE() << "column " << column << " is neither fill nor bar";
        const int expected = slot.charge == 0.0f ? -1 : left + int(std::lround(barWidth * slot.charge)) - 1;
        EXPECT_NEAR(expected, last, 2) << "charge " << slot.charge;
    }
}

// A named player past level 8 with avatar 1: on the booster panel (third tab) the rename button shows the name
// editor (window 16) with an empty field; its suggest button puts a generated name in, the confirm button stores
// it in place of the old one, keeps the avatar and closes the editor.
TEST_F(GameRunTest, TheBoosterPanelsRenameButtonShowsTheNameEditorWhichStoresASuggestedName)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const auto setNumber = [&](const char* key, const char* number)
    {
        const size_t field = profile.find(std::string("\"") + key + "\"");
        ASSERT_NE(std::string::npos, field) << key << " in " << profile;
        const size_t value = profile.find_first_of("-0123456789", field);
        profile.replace(value, profile.find_first_not_of("-0123456789", value) - value, number);
    };
    setNumber("LastLevelUnlocked", "1001");
    setNumber("AvatarId", "1");
    // The stored name: the text after the key, or "" for none (null or missing).
    const auto storedName = [](const std::string& json)
    {
        const size_t key = json.find("\"PlayerName\"");
        const size_t value = key == std::string::npos ? key : json.find_first_not_of(": ", key + 12);
        if (value == std::string::npos || json[value] != '"')
            return std::string();
        return json.substr(value + 1, json.find('"', value + 1) - value - 1);
    };
    ASSERT_EQ(kPlayerName, storedName(profile)) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * touchScale)) + " " + std::to_string(std::lround(667.0f + y * touchScale)); };
    const std::string tab = touch(kTabXs[2], kTabY);
    const std::string rename = touch(kBoosterPanel.x + kBoosterRename.x, kBoosterPanel.y + kBoosterRename.y);
    const std::string suggest = touch(kProfilePanel.x + kProfileSuggest.x, kProfilePanel.y + kProfileSuggest.y);
    const std::string confirm = touch(kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y);
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("rename.txt", "30 down " + tab + "\n31 up " + tab +
                                         "\n36 down " + rename + "\n37 up " + rename +
                                         "\n42 screenshot editor.png\n43 down " + suggest + "\n44 up " + suggest +
                                         "\n49 screenshot suggested.png\n50 down " + confirm + "\n51 up " + confirm +
                                         "\n56 screenshot renamed.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("rename.txt"), "-timestep", kLevelStep}, status, "62", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(float x, float y) const
        {
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        }
        // Pixels of the colour in the canvas box.
        size_t Count(const Box& box, const std::function<bool(const Rgb&)>& match) const
        {
            size_t count = 0;
            for (float y = box.y - box.height / 2; y < box.y + box.height / 2; y += 1)
                for (float x = box.x - box.width / 2; x < box.x + box.width / 2; x += 1)
                    count += match(At(x, y)) ? 1 : 0;
            return count;
        }
    };
    const auto read = [&](const char* file)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), shot.width, shot.height, shot.pixels) && shot.width == 750) << file;
        return shot;
    };
    const Rgb panel = colour(kProfilePanelColour), field = colour(kProfileFieldColour);
    const float edgeX = kProfilePanel.x - kProfilePanel.width / 2 + 20, edgeY = kProfilePanel.y;
    const Box text = {kProfileNameField.x, kProfileNameField.y, kProfileNameField.width - 40,
                      kProfileNameField.height - 30};
    const auto ink = [&](const Rgb& c) { return c[0] < 120 && c[1] < 120 && c[2] < 120; };
    {
        const Shot editor = read("editor.png");
        EXPECT_TRUE(near(editor.At(edgeX, edgeY), panel)) << show(editor.At(edgeX, edgeY)) << ": window 16 is shown";
        EXPECT_TRUE(near(editor.At(text.x - text.width / 2 + 4, text.y), field)) << "the white name field";
        EXPECT_EQ(0u, editor.Count(text, ink)) << "the field is empty";
    }
    {
        const Shot suggested = read("suggested.png");
        EXPECT_GT(suggested.Count(text, ink), 100u) << "the suggested name is written in the field";
    }
    {
        const Shot renamed = read("renamed.png");
        EXPECT_FALSE(near(renamed.At(edgeX, edgeY), panel)) << show(renamed.At(edgeX, edgeY)) << ": confirmed, it closed";
    }
    // The name is one word of each of the generator's lists.
    profile = m_Folder.ReadFile("Documents/profile.json");
    const std::string stored = storedName(profile);
    const size_t space = stored.find(' ');
    ASSERT_NE(std::string::npos, space) << stored;
    const auto listed = [](const char* const* words, int count, const std::string& word)
    { return std::find_if(words, words + count, [&](const char* w) { return word == w; }) != words + count; };
    EXPECT_TRUE(listed(Game::NameGenerator::kFirstWords, Game::NameGenerator::kFirstCount, stored.substr(0, space)))
        << stored;
    EXPECT_TRUE(listed(Game::NameGenerator::kSecondWords, Game::NameGenerator::kSecondCount, stored.substr(space + 1)))
        << stored;
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar);
    EXPECT_EQ('1', profile[profile.find_first_of("-0123456789", avatar)]) << "the name editor keeps the avatar";
}

// A first start without a name: over the home screen the profile editor (window 15) shows a suggested name with
// avatar 0 marked; a tap on the third avatar moves the mark, confirm stores the name and that avatar, closes the
// window, the map's marker takes that avatar's picture, and the menu goes on to the map's level buttons.
TEST_F(GameRunTest, AFirstStartWithoutANameAsksForNameAndAvatarBeforeTheMenuGoesOn)
{
    using namespace game_ui;
    m_NamePlayer = false;
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto touch = [&](float x, float y)
    { return std::to_string(std::lround(375.0f + x * touchScale)) + " " + std::to_string(std::lround(667.0f + y * touchScale)); };
    const std::string third = touch(kProfilePanel.x + kAvatarOptionXs[2], kProfilePanel.y + kAvatarOptionY);
    const std::string confirm = touch(kProfilePanel.x + kProfileConfirm.x, kProfilePanel.y + kProfileConfirm.y);
    // At the level step the name window stands from frame 16.
    m_Folder.WriteFile("name.txt", "30 screenshot asked.png\n31 down " + third + "\n32 up " + third +
                                       "\n36 screenshot chosen.png\n37 down " + confirm + "\n38 up " + confirm +
                                       "\n44 screenshot named.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-input", m_Folder.Path("name.txt"), "-timestep", kLevelStep}, status, "60", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(InOrder(output, {"Level buttons refreshed: "})) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    { return std::abs(seen[0] - wanted[0]) <= 3 && std::abs(seen[1] - wanted[1]) <= 3 && std::abs(seen[2] - wanted[2]) <= 3; };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    // The colour at a canvas point of a screenshot.
    const auto read = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width == 750) << file;
        return [=](float x, float y)
        {
            if (pixels.empty())
                return Rgb{-1, -1, -1};
            const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
            const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
    };
    const Rgb panel = colour(kProfilePanelColour), mark = colour(kAvatarMarkColour);
    const float edgeX = kProfilePanel.x - kProfilePanel.width / 2 + 20, edgeY = kProfilePanel.y;
    // The middle of option i's check mark, in its top right corner.
    const auto markAt = [](int i)
    {
        const float offset = kAvatarOptionSide / 2 - kAvatarMarkSide / 2;
        return std::pair<float, float>{kProfilePanel.x + kAvatarOptionXs[i] + offset,
                                       kProfilePanel.y + kAvatarOptionY + offset};
    };
    const auto marked = [&](const auto& at, int i) { return near(at(markAt(i).first, markAt(i).second), mark); };
    {
        auto at = read("asked.png");
        EXPECT_TRUE(near(at(edgeX, edgeY), panel)) << show(at(edgeX, edgeY)) << ": window 15 is shown";
        EXPECT_TRUE(marked(at, 0)) << "avatar 0 is chosen at first";
        EXPECT_FALSE(marked(at, 2));
    }
    {
        auto at = read("chosen.png");
        EXPECT_FALSE(marked(at, 0));
        EXPECT_TRUE(marked(at, 2)) << "the tapped avatar is chosen";
    }
    // The marker above button 1, drawing the avatar's picture.
    const float markerX = game_map::kLevelPositions[0][0],
                markerY = game_map::kLevelPositions[0][1] + game_map::kMarkerLift;
    {
        auto at = read("named.png");
        EXPECT_FALSE(near(at(edgeX, edgeY), panel)) << show(at(edgeX, edgeY)) << ": confirmed, it closed";
        EXPECT_TRUE(near(at(markerX, markerY), colour(game_map::kAvatarColours[2])))
            << show(at(markerX, markerY)) << ": the marker takes the chosen avatar";
    }
    const std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t key = profile.find("\"PlayerName\"");
    ASSERT_NE(std::string::npos, key) << profile;
    const size_t value = profile.find_first_not_of(": ", key + 12);
    ASSERT_EQ('"', profile[value]) << profile;
    const std::string stored = profile.substr(value + 1, profile.find('"', value + 1) - value - 1);
    const size_t space = stored.find(' ');
    ASSERT_NE(std::string::npos, space) << stored;
    const auto listed = [](const char* const* words, int count, const std::string& word)
    { return std::find_if(words, words + count, [&](const char* w) { return word == w; }) != words + count; };
    EXPECT_TRUE(listed(Game::NameGenerator::kFirstWords, Game::NameGenerator::kFirstCount, stored.substr(0, space)))
        << "the suggested name is stored: " << stored;
    EXPECT_TRUE(listed(Game::NameGenerator::kSecondWords, Game::NameGenerator::kSecondCount, stored.substr(space + 1)))
        << stored;
    const size_t avatar = profile.find("\"AvatarId\"");
    ASSERT_NE(std::string::npos, avatar);
    EXPECT_EQ('2', profile[profile.find_first_of("-0123456789", avatar)]) << "the chosen avatar is stored";
}

// The first tab opens the shop: the content's two offers and two coin items stand in one column, ordered by
// their sort orders from the top, each card's artwork (its picture from the shop's sprites) in its own colour.
// At the fourth player level the shop's gift timer is ready at once, and its claim shows the day's reward in the
// reward window (20): the frame in the daily colour, a row for the reward's one item, then the claim button; the
// window's claim hides it and adds the reward's energy.
TEST_F(GameRunTest, TheFirstTabShowsTheShopsCardsInSortOrderAndItsGiftOpensTheRewardWindow)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    // The points of the fourth level (the content's fourth threshold), already presented.
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "RewardCycleData", "{\"Previous\": 1000, \"Current\": 1000, \"Next\": 1000}"))
        << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);
    const std::string tab = CanvasTouch(kTabXs[0], kTabY);
    const std::string gift = CanvasTouch(kShopPanel.x + kShopTimer.x + kShopTimerClaim.x, kShopPanel.y + kShopTimer.y + kShopTimerClaim.y);
    const std::string claim = CanvasTouch(0, -400);
    // Frames of 50 ms: the reward's opening (0.5 s) and the claim button's growth (20 frames) end by frame 310.
    m_Folder.WriteFile("taps.txt", "260 down " + tab + "\n261 up " + tab + "\n266 screenshot shop.png\n" +
                                       "270 down " + gift + "\n271 up " + gift + "\n273 screenshot opening.png\n" +
                                       "315 screenshot reward.png\n320 down " + claim + "\n321 up " + claim +
                                       "\n326 screenshot claimed.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", "0.05"}, status, "330", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    const auto read = [&](const char* name) { return CanvasShot(m_Folder.Path(name)); };

    const CanvasShot shop = read("shop.png");
    ASSERT_FALSE(shop.pixels.empty());
    // Sort orders 0 to 3: the unlimited hour (an offer of two contents, so the small background), the small
    // energy item, the refill offer (one content) and the large energy item.
    const Rgb backgrounds[4] = {CanvasRgb(kShopSmallCardColour), CanvasRgb(kShopCoinCardColour), CanvasRgb(kShopSmallCardColour),
                                CanvasRgb(kShopCoinCardColour)};
    const float top = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(kShopArtworks[i].name);
        const float y = top - float(i) * (kShopCardHeight + kShopCardSpacing);
        const float x = kShopPanel.x + kShopArtworkX;
        const Rgb art = CanvasRgb(kShopArtworks[i].colour);
        EXPECT_TRUE(CanvasNear(shop.At(x, y), art)) << "the artwork in the middle of its card";
        // The artwork is its sprite's 96 texels at 100 per unit: 96 canvas units square.
        EXPECT_TRUE(CanvasNear(shop.At(x - 44, y + 44), art));
        EXPECT_FALSE(CanvasNear(shop.At(x - 54, y), art)) << "the artwork ends at its native size";
        EXPECT_TRUE(CanvasNear(shop.At(x + 400, y - 90), backgrounds[i])) << "the card's background";
    }
    // Between two cards the column shows the panel.
    EXPECT_TRUE(CanvasNear(shop.At(kShopPanel.x + kShopArtworkX, top - kShopCardHeight / 2 - kShopCardSpacing / 2),
                     CanvasRgb(kShopPanelColour)));
    // The gift is ready: the timer's ready mark shows.
    EXPECT_TRUE(CanvasNear(shop.At(kShopPanel.x + kShopTimer.x + 330, kShopPanel.y + kShopTimer.y + 50), CanvasRgb(kBoosterMarkColour)));

    // Window 20 over the shop: its frame in the daily reward's colour, row 0 for the day's energy.
    const Rgb daily{51, 115, 89};
    const CanvasShot opening = read("opening.png");
    const CanvasShot reward = read("reward.png");
    ASSERT_FALSE(opening.pixels.empty() || reward.pixels.empty());
    EXPECT_TRUE(CanvasNear(opening.At(350, -300), daily)) << "the frame at once";
    EXPECT_FALSE(CanvasNear(opening.At(0, -400), CanvasRgb(kHomePlayColour))) << "the claim button waits for the opening";
    EXPECT_TRUE(CanvasNear(reward.At(350, -300), daily));
    EXPECT_FALSE(CanvasNear(reward.At(-280, 40), daily)) << "row 0's icon";
    EXPECT_TRUE(CanvasNear(reward.At(-280, -50), daily)) << "row 1 stays hidden with one item";
    EXPECT_TRUE(CanvasNear(reward.At(-150, -400), CanvasRgb(kHomePlayColour))) << "the claim button after the opening";

    const CanvasShot claimed = read("claimed.png");
    ASSERT_FALSE(claimed.pixels.empty());
    EXPECT_FALSE(CanvasNear(claimed.At(350, -300), daily)) << "the claim hid the window";
    EXPECT_TRUE(CanvasNear(claimed.At(kShopPanel.x + kShopTimer.x + 330, kShopPanel.y + kShopTimer.y - 50), CanvasRgb(kBoosterLockColour)))
        << "the claimed gift counts down to the next one";
    EXPECT_TRUE(CanvasNear(claimed.At(kShopPanel.x + kShopArtworkX, top), CanvasRgb(kShopArtworks[0].colour))) << "over the shop";
}

// A coin item tapped in the shop is bought at once (coins enough, energy neither full nor unlimited): window 29
// opens over the shop with the item's energy in its first slot, the icon flies off by 3.5 s and the window hides
// after 4 s; the coins are spent once and the energy granted, as the saved profile shows.
TEST_F(GameRunTest, ACoinItemBoughtInTheShopShowsTheCollectWindowUntilItsTimelineEnds)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Coins", "1000") && ReplaceProfileValue(profile, "Energy", "10")) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    const std::string tab = CanvasTouch(kTabXs[0], kTabY);
    // The second card (sort order 1): the small energy item, 300 coins for 10 energy; tapped below its texts.
    const float top = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    const float second = top - (kShopCardHeight + kShopCardSpacing);
    const std::string card = CanvasTouch(kShopPanel.x + 100, second - 80);
    // Frames of 0.1 s: the home screen stands from frame 120; the shots 1, 3.5 and 4.5 s after the card's tap.
    m_Folder.WriteFile("taps.txt", "130 down " + tab + "\n131 up " + tab + "\n133 down " + card + "\n134 up " + card +
                                       "\n144 screenshot open.png\n169 screenshot flown.png\n" +
                                       "179 screenshot closed.png\n");
    const std::string output =
        RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", kFixedStep}, status, "182", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);

    // Window 29's panel covers the first card's background; slot 0's icon stands at its slot until it flies.
    const Rgb panel = CanvasRgb(kShopPanelColour);
    const Rgb cardBackground = CanvasRgb(kShopSmallCardColour);
    const CanvasShot open = CanvasShot(m_Folder.Path("open.png"));
    const CanvasShot flown = CanvasShot(m_Folder.Path("flown.png"));
    const CanvasShot closed = CanvasShot(m_Folder.Path("closed.png"));
    ASSERT_FALSE(open.pixels.empty() || flown.pixels.empty() || closed.pixels.empty());
    EXPECT_TRUE(CanvasNear(open.At(400, top - 90), panel)) << "the window over the shop at 1 s";
    EXPECT_FALSE(CanvasNear(open.At(-300, -130), panel)) << "slot 0's icon at its slot";
    EXPECT_TRUE(CanvasNear(flown.At(400, top - 90), panel)) << "still open at 3.5 s";
    EXPECT_TRUE(CanvasNear(flown.At(-300, -130), panel)) << "the icon has left its slot";
    EXPECT_TRUE(CanvasNear(closed.At(400, top - 90), cardBackground)) << "hidden after 4 s: the shop again";

    // The counters' numbers (white, 44 units high, in boxes of 200 x 90 whose centres stand 320 above the panel's,
    // the coins' 300 right of it and the energy's 200 left): the coins show the balance after the spend all along;
    // the energy shows its count before the grant until the icon lands at 3 s, then the new total.
    const DigitReader digits;
    ASSERT_TRUE(digits.Ready()) << kBuiltinFontDataPath;
    const auto number = [&](const CanvasShot& shot, float x)
    { return digits.Read(shot, x, 320, 200, 90, Rgb{255, 255, 255}, panel); };
    for (const CanvasShot* shot : {&open, &flown})
    {
        const DigitReader::Reading coins = number(*shot, 300);
        EXPECT_EQ("700", coins.digits) << coins.art;
    }
    const DigitReader::Reading before = number(open, -200), after = number(flown, -200);
    EXPECT_TRUE(before.digits == "10" || before.digits == "11" || before.digits == "12") << before.digits << "\n"
                                                                                         << before.art;
    EXPECT_EQ(std::to_string(std::atoi(before.digits.c_str()) + 10), after.digits) << after.art;

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"Coins\":700")) << saved;
    // 10 granted on the 10 left; the meter's regeneration, timed from the first run, may add a unit or two.
    const size_t energy = saved.find("\"Energy\":");
    ASSERT_NE(std::string::npos, energy) << saved;
    const int left = std::atoi(saved.c_str() + energy + 9);
    EXPECT_GE(left, 20) << saved;
    EXPECT_LE(left, 22) << saved;
}

// The player files of an earlier build hold the shared game data under the version the application still ships,
// built from other data: the start-up installs the application's copy in its place and reaches the menu, whose
// screen no loading backdrop covers.
TEST_F(GameRunTest, GameDataInstalledByAnEarlierBuildOfTheSameVersionIsReplacedByTheShippedCopy)
{
    m_Content = ContentWithOwnEconomy(m_Folder);
    BuildGameData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    ASSERT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));

    // One economy value changes; the package keeps its version.
    std::string economy = m_Folder.ReadFile("content/game/settings/GlobalEconomy.json");
    const std::string capacity = "\"EnergyCapacity\": [30,";
    const size_t at = economy.find(capacity);
    ASSERT_NE(std::string::npos, at);
    economy.replace(at, capacity.size(), "\"EnergyCapacity\": [31,");
    m_Folder.WriteFile("content/game/settings/GlobalEconomy.json", economy);
    BuildGameData();
    const std::string shipped = m_Folder.ReadFile(
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2));
    ASSERT_FALSE(shipped.empty());
    ASSERT_NE(shipped, m_Folder.ReadFile("Documents/gamedata.bundle")) << "the change reaches the package";

    // The menu closes the loading screen well inside these frames (at the level step the home screen stands from
    // frame 24); the fixed step keeps them the same frames on a busy machine.
    output = RunGame({"-screenshot", m_Folder.Path("menu.png"), "-timestep", kLevelStep}, status, "36", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(InOrder(output, {"the installed gamedata is not the application package's copy of its version",
                                 "Content of kind 5 installed from ",
                                 "Content update pass (application package) ended: manifest installed.",
                                 "Level buttons refreshed: "}))
        << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("not the shipped copy")) << "the chapters' packages did not change";
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(std::string::npos, output.find("does not load"));
    EXPECT_EQ(shipped, m_Folder.ReadFile("Documents/gamedata.bundle"));
    const double backdrop = LoadingBackdropShare(m_Folder.Path("menu.png"));
    EXPECT_GE(backdrop, 0.0);
    EXPECT_LT(backdrop, 0.01) << "the loading screen is gone";
}

// An installed package whose bytes do not load (the record's hash matching all the same) is installed again
// from the application package, with one error line, and the start reaches the menu.
TEST_F(GameRunTest, InstalledContentThatDoesNotLoadIsInstalledAgainFromTheApplicationPackage)
{
    BuildGameData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string shippedPath =
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2);
    const std::string shipped = m_Folder.ReadFile(shippedPath);
    // A bundle of another asset in the game data's place.
    const std::string other = m_Folder.ReadFile("Documents/chapters/0/chapterinfo0.bundle");
    ASSERT_FALSE(other.empty());
    m_Folder.WriteFile("Documents/gamedata.bundle", other);
    output = RunGame({}, status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(
        output, {"Content update finished", "Installed content does not load: gamedata (kind 5, version 2)",
                 "Content of kind 5 installed from ", "Installed content repaired", "GameFlow.StateChanged: Menu"}))
        << FailureOutput(output);
    size_t lines = 0;
    for (size_t at = output.find("does not load"); at != std::string::npos; at = output.find("does not load", at + 1))
        ++lines;
    EXPECT_EQ(1u, lines);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(shipped, m_Folder.ReadFile("Documents/gamedata.bundle"));
}

// When the application's own copy of the game data does not load either, the start-up stops at the error popup
// over the loading screen instead of entering a menu without its data.
TEST_F(GameRunTest, ContentThatTheApplicationPackageCannotLoadEitherStopsTheStartAtTheErrorPopup)
{
    BuildGameData();
    int status = -1;
    std::string output = RunGame({}, status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string shippedPath =
        "Bundle/Data/Raw/content/" + Game::ContentUrls::RelativePackagePath(-1, Game::ContentKind::GameData, 2);
    const std::string other = m_Folder.ReadFile("Documents/chapters/0/chapterinfo0.bundle");
    ASSERT_FALSE(other.empty());
    m_Folder.WriteFile(shippedPath, other);
    m_Folder.WriteFile("Documents/gamedata.bundle", other);
    // At the level step the start-up's waits are over by frame 24.
    output = RunGame({"-screenshot", m_Folder.Path("error.png"), "-timestep", kLevelStep}, status, "36", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"Installed content does not load: gamedata (kind 5, version 2)",
                                 "Content does not load from the application package either: gamedata"}))
        << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    // The message box's panel in its layout's place, over the dimmed loading screen.
    using namespace game_ui;
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("error.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto at = [&](float x, float y)
    {
        const size_t column = size_t(float(width) / 2 + x * scale), row = size_t(float(height) / 2 - y * scale);
        const uint8_t* p = &pixels[(row * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const auto near = [](const Rgb& seen, const float(&rgb)[3], float alpha)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - int(std::lround(rgb[c] * alpha * 255))) > 2)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const float left = kPanel.x - kPanel.width / 2, top = kPanel.y + kPanel.height / 2;
    EXPECT_TRUE(near(at(left + 40, top - 30), kPanelColour, 1.0f)) << "the panel";
    EXPECT_TRUE(near(at(left - 40, top - 30), kLoadingBackground, 1.0f - kDimAlpha)) << "the dimmed loading screen";
}

// A circle drawn with one finger opens the log viewer over the game: its 64-pixel toolbar along the top and,
// below it, rows 32 pixels high in alternating backgrounds over an empty lower pane; a tap on the tenth row
// selects it and fills the lower pane with its details, while the list goes on following the lines that arrive
// (the tap's own among them); a tap on the close button at the toolbar's right end hides the viewer again. The
// preferences turn the toolbar's optional buttons off, so that the close button stands on the 750-pixel screen.
TEST_F(GameRunTest, ACircleOpensTheLogViewerWhoseRowsDrawAndItsCloseButtonHidesIt)
{
    for (const char* button :
         {"showClearOnNewSceneLoadedButton", "showTimeButton", "showSceneButton", "showMemButton", "showFpsButton",
          "showSearchText"})
        m_ExtraPrefs += std::string("ni\tLogViewer.") + button + "\t0\n";
    // Touches count from the bottom of the 1334-pixel screen; the circle (radius 150, 36 samples 26 pixels apart)
    // is longer than (750 + 1334) / 4 and ends where it began.
    std::string script = "3 down 525 667\n";
    for (int i = 1; i <= 36; ++i)
    {
        const double angle = 2 * M_PI * i / 36;
        script += std::to_string(3 + i) + " move " + std::to_string(int(375 + 150 * std::cos(angle))) + " " +
                  std::to_string(int(667 + 150 * std::sin(angle))) + "\n";
    }
    script += "40 up 525 667\n46 screenshot open.png\n"
              "50 down 300 966\n51 up 300 966\n52 screenshot tapped.png\n"
              "58 down 718 1302\n59 up 718 1302\n62 screenshot closed.png\n";
    m_Folder.WriteFile("circle.txt", script);
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("circle.txt")}, status, "66", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("OnLogViewer")) << "every message of the viewer finds its receiver";

    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        const uint8_t* At(uint32_t x, uint32_t y) const { return &pixels[(size_t(y) * width + x) * 4]; }
        bool Is(uint32_t x, uint32_t y, const unsigned char (&rgb)[3]) const
        {
            const uint8_t* p = At(x, y);
            return std::abs(p[0] - rgb[0]) <= 3 && std::abs(p[1] - rgb[1]) <= 3 && std::abs(p[2] - rgb[2]) <= 3;
        }
    };
    const auto read = [&](const char* file)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), shot.width, shot.height, shot.pixels)) << file;
        EXPECT_EQ(750u, shot.width);
        EXPECT_EQ(1334u, shot.height);
        return shot;
    };
    const Shot open = read("open.png");
    const Shot tapped = read("tapped.png");
    const Shot closed = read("closed.png");
    ASSERT_FALSE(open.pixels.empty() || tapped.pixels.empty() || closed.pixels.empty());
    using Pictures = Game::LogViewerImages;

    // The toolbar's bar background between its buttons, 64 pixels high.
    size_t bar = 0;
    for (uint32_t y = 4; y < 60; ++y)
        bar += open.Is(250, y, Pictures::kBarColour);
    EXPECT_GT(bar, 50u) << "the toolbar's bar background";
    EXPECT_FALSE(open.Is(250, 70, Pictures::kBarColour)) << "the list starts below the toolbar";

    // Down one column of the list, clear of the texts and of the scroll bar: runs of the even and the odd row
    // background in turn, each a row high.
    std::vector<std::pair<int, int>> runs; // (0 even, 1 odd), length
    for (uint32_t y = 66; y < 990; ++y)
    {
        const int kind = open.Is(640, y, Pictures::kEvenColour) ? 0 : open.Is(640, y, Pictures::kOddColour) ? 1 : -1;
        if (kind < 0)
            continue;
        if (!runs.empty() && runs.back().first == kind)
            ++runs.back().second;
        else
            runs.emplace_back(kind, 1);
    }
    int rows = 0;
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        if (std::abs(runs[i].second - 32) <= 2)
            ++rows;
    EXPECT_GE(rows, 8) << "alternating rows 32 pixels high";

    // Nothing selected: the lower pane is its plain background, no letters in it. (The sample GUI's box and text
    // field, drawn after the viewer, stand from y 1148 on.)
    size_t ink = 0;
    for (uint32_t y = 1004; y < 1140; ++y)
        for (uint32_t x = 0; x < 750; ++x)
            ink += open.At(x, y)[0] < 100 && open.At(x, y)[1] < 100 && open.At(x, y)[2] < 100;
    EXPECT_EQ(0u, ink) << "no details before a row is selected";
    EXPECT_TRUE(open.Is(375, 1100, Pictures::kEvenColour)) << "the lower pane's background";

    // A tap on the tenth row selects it: one row in the selected background (the list goes on following the
    // lines that arrive, so the row moves up), read left of the rows' marks, where no message's text reaches, and
    // the lower pane shows the entry's message and stack trace.
    size_t selected = 0;
    for (uint32_t y = 66; y < 990; ++y)
        selected += tapped.Is(4, y, Pictures::kSelectedColour);
    EXPECT_NEAR(32.0, double(selected), 2.0) << "one selected row";
    size_t details = 0;
    for (uint32_t y = 1004; y < 1140; ++y)
        for (uint32_t x = 0; x < 750; ++x)
            details += tapped.At(x, y)[0] < 100 && tapped.At(x, y)[1] < 100 && tapped.At(x, y)[2] < 100;
    EXPECT_GT(details, 200u) << "the selected entry's texts in the lower pane";

    // Closed: no toolbar any more.
    size_t left = 0;
    for (uint32_t y = 4; y < 60; ++y)
        left += closed.Is(250, y, Pictures::kBarColour);
    EXPECT_EQ(0u, left) << "the close button hid the viewer";
}

// At the viewer's own settings (a row size of 32 and every toolbar button shown) the toolbar's 16 controls of 64
// pixels are wider than the 750-pixel screen: a drag along it scrolls it, and its close button, out of view
// before, comes under the finger at the screen's right edge and hides the viewer.
TEST_F(GameRunTest, TheLogViewersToolbarScrollsUnderADragToItsCloseButtonOnASevenHundredFiftyPixelScreen)
{
    std::string script = "3 down 525 667\n";
    for (int i = 1; i <= 36; ++i)
    {
        const double angle = 2 * M_PI * i / 36;
        script += std::to_string(3 + i) + " move " + std::to_string(int(375 + 150 * std::cos(angle))) + " " +
                  std::to_string(int(667 + 150 * std::sin(angle))) + "\n";
    }
    // The drag starts on the toolbar (touch y above 1334 - 64) and goes 400 pixels left; the tap lands where the
    // close button stands once the toolbar is scrolled to its end.
    script += "40 up 525 667\n46 screenshot open.png\n50 down 700 1300\n";
    for (int k = 1; k <= 10; ++k)
        script += std::to_string(50 + k) + " move " + std::to_string(700 - 40 * k) + " 1300\n";
    script += "61 up 300 1300\n64 screenshot dragged.png\n66 down 722 1302\n67 up 722 1302\n70 screenshot closed.png\n";
    m_Folder.WriteFile("drag.txt", script);
    int status = -1;
    const std::string output = PlayGame({"-input", m_Folder.Path("drag.txt")}, status, "74", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    using Pictures = Game::LogViewerImages;
    const auto barRows = [&](const char* png, uint32_t x)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(png), width, height, pixels) && width == 750) << png;
        size_t rows = 0;
        for (uint32_t y = 4; !pixels.empty() && y < 60; ++y)
        {
            const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            rows += std::abs(p[0] - Pictures::kBarColour[0]) <= 3 && std::abs(p[1] - Pictures::kBarColour[1]) <= 3 &&
                    std::abs(p[2] - Pictures::kBarColour[2]) <= 3;
        }
        return rows;
    };
    EXPECT_GT(barRows("open.png", 250), 50u) << "the toolbar";
    EXPECT_GT(barRows("dragged.png", 250), 50u) << "the toolbar, scrolled";
    EXPECT_EQ(0u, barRows("closed.png", 250)) << "the close button hid the viewer";
}

// The skin samples' scene loaded by name once the player runs, on fixed 1/30 s frames: a second and a half in,
// the left character wears the repacked skin of its mix-and-match clones, drawn with the one repack material,
// and the right one the combined skins (its gun "alt"'s blue region). The drawing itself is proven on Mesa in
// the samples' own tests.
TEST_F(PlayerRunTest, TheSkinSamplesSceneDressesItsCharactersOnceItRuns)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            LoadSceneParameters single;
            LoadSceneOperation* load = GetSceneManager().LoadSceneAsync(skin_sample_scene::kSceneName, -1, single, false);
            Check(load != nullptr, 2, "the skin samples' scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            using namespace Zorva::Kits::Skeletons;
            auto* mix = SkinSampleComponent<Game::MixAndMatchSkin>("MixAndMatch");
            auto* mixed = SkinSampleComponent<SkeletonAnimation>("MixAndMatch");
            auto* combiner = SkinSampleComponent<Game::SkinCombiner>("SkinCombiner");
            auto* combined = SkinSampleComponent<SkeletonAnimation>("SkinCombiner");
            Check(mix != nullptr && mixed != nullptr && combiner != nullptr && combined != nullptr, 3, "the samples");
            for (int frame = 0; frame < 20; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(mix->customSkin == nullptr, 4, "two thirds of a second in, nothing mixed yet");
            Check(combined->get_Skeleton()->get_Skin() == combiner->combinedSkin, 5, "combined at its start");
            const Slot* gun = combined->get_Skeleton()->FindSlot("hand");
            Check(gun->attachment != nullptr && std::string(gun->attachment->region->name.c_str()) == "blue", 6,
                  "the combined gun is alt's");
            for (int frame = 0; frame < 25; ++frame)
                ZorvaRunPlayerLoopStep();
            Skin* worn = mixed->get_Skeleton()->get_Skin();
            Check(worn != nullptr && std::string(worn->name.c_str()) == "repacked" && mix->runtimeAtlas != nullptr, 7,
                  "the repacked skin worn");
            Tarvik::Array<ZorvaEngine::Material*>* materials =
                mixed->get_gameObject()->GetComponent<ZorvaEngine::MeshRenderer>()->get_sharedMaterials();
            Check(materials->Length() == 1 && (*materials)[0] == mix->runtimeMaterial &&
                      mix->runtimeMaterial->get_mainTexture() == mix->runtimeAtlas,
                  8, "one material over the repacked texture");
            for (const char* slot : {"body", "hand", "visor"})
                Check(mixed->get_Skeleton()->FindSlot(slot)->attachment->region->page->material == mix->runtimeMaterial,
                      9, "every part on the repacked page");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The reload key on the developer scene once the player runs: frames without the key leave the scene, and the
// frame key 114 goes down in loads the active scene again in its place, the reload key's own object with it.
TEST_F(PlayerRunTest, TheReloadKeyLoadsTheActiveSceneAgain)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            RuntimeSceneManager& scenes = GetSceneManager();
            LoadSceneParameters single;
            LoadSceneOperation* load = scenes.LoadSceneAsync("Developer", -1, single, false);
            Check(load != nullptr, 2, "the developer scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            ZorvaRunPlayerLoopStep();
            ZorvaScene* developer = scenes.GetActiveScene();
            Check(developer != nullptr && FindRoot(*developer, "DebugWatch") != nullptr, 3, "the developer scene active");
            const int32_t handle = developer->GetHandle();
            const int32_t buildIndex = developer->GetBuildIndex();
            auto* host = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New("Reloader"));
            host->AddComponent<Game::SceneReloadKey>();
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            Check(scenes.GetActiveScene()->GetHandle() == handle &&
                      FindRoot(*scenes.GetActiveScene(), "Reloader") != nullptr,
                  4, "no reload without the key");
            GetInputManager().SetKeyState(114, true);
            ZorvaRunPlayerLoopStep();
            GetInputManager().SetKeyState(114, false);
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            ZorvaRunPlayerLoopStep();
            ZorvaScene* again = scenes.GetActiveScene();
            Check(again != nullptr && again->GetHandle() != handle && again->GetBuildIndex() == buildIndex, 5,
                  "the same scene loaded again");
            Check(FindRoot(*again, "Reloader") == nullptr && FindRoot(*again, "DebugWatch") != nullptr &&
                      scenes.GetSceneByName("Developer") == again,
                  6, "in place of the old one, as it was built");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The equipment scene loaded by name once the player runs: the item buttons' clicks equip one clone each, and
// the "Done" button's stored listener repacks the character into one material over the repacked texture.
TEST_F(PlayerRunTest, TheEquipmentScenesButtonsEquipItsItemsAndDoneRepacksThemIntoOneMaterial)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            LoadSceneParameters single;
            LoadSceneOperation* load =
                GetSceneManager().LoadSceneAsync(equipment_sample_scene::kSceneName, -1, single, false);
            Check(load != nullptr, 2, "the equipment scene is listed");
            GetPreloadManager().WaitForAllAsyncOperationsToComplete();
            load->Release();
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            auto* system = SkinSampleComponent<Game::EquipSystem>("Character");
            auto* visuals = SkinSampleComponent<Game::EquipVisuals>("Character");
            auto* character = SkinSampleComponent<Zorva::Kits::Skeletons::SkeletonAnimation>("Character");
            Check(system != nullptr && visuals != nullptr && character != nullptr, 3, "the equipment sample");
            Check(system->equippables->Count() == 2 && visuals->equipsSkin != nullptr, 4, "hooks read, visuals started");
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "EquipmentUI");
            Check(canvas != nullptr, 5, "the canvas");
            const auto button = [&](const char* name)
            {
                Transform* child = nullptr;
                Transform& root = *canvas->QueryComponent<Transform>();
                for (int32_t i = 0; i < root.GetChildrenCount(); ++i)
                    if (std::string(root.GetChild(i)->GetGameObject().GetName()) == name)
                        child = root.GetChild(i);
                GameObject* go = child != nullptr ? &child->GetGameObject() : nullptr;
                for (int32_t i = 0; go != nullptr && i < go->GetComponentCount(); ++i)
                    if (auto* found = Tarvik::As<ZorvaEngine::UI::Button>(
                            reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&go->GetComponentAtIndex(i)))))
                        return found;
                return static_cast<ZorvaEngine::UI::Button*>(nullptr);
            };
            for (const char* name : {"Weapon", "Visor", "Done"})
                Check(button(name) != nullptr, 6, name);
            button("Weapon")->get_onClick()->Invoke();
            button("Visor")->get_onClick()->Invoke();
            Check(system->cachedAttachments->Count() == 2, 7, "one clone per item");
            Check(character->get_Skeleton()->get_Skin() == visuals->equipsSkin, 8, "the equipment skin worn");
            button("Done")->get_onClick()->Invoke();
            ZorvaRunPlayerLoopStep();
            Tarvik::Array<ZorvaEngine::Material*>* materials =
                character->get_gameObject()->GetComponent<ZorvaEngine::MeshRenderer>()->get_sharedMaterials();
            Check(visuals->runtimeMaterial != nullptr && materials->Length() == 1 &&
                      (*materials)[0] == visuals->runtimeMaterial &&
                      visuals->runtimeMaterial->get_mainTexture() == visuals->runtimeAtlas,
                  9, "one material over the repacked texture");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// The animation samples' scene opened with "-scene" on fixed 1/30 s frames, read from the player's screenshot two
// seconds in: a left-arrow tap has turned the input character left, the A key held a third of a second has
// walked the keyboard hero left and turned it; the fixed-step hero lies in its death pose (gun above), the
// tinted one shows a blue body, the overridden one a yellow gun, the mirrored one its gun on the left and its
// eyes below, the scrubbed one its gun raised, the flashing one's green gun is black under the magenta tint,
// and the hero loaded from the raw files at run time wears the yellow gun of its "base" skin.
TEST_F(GameRunTest, TheAnimationSamplesSceneShowsEachSamplesPoseAndColoursInTheScreenshot)
{
    // Key codes of the legacy input: left arrow 276, A 97.
    m_Folder.WriteFile("keys.txt", "3 key 276 down\n3 key 97 down\n5 key 276 up\n13 key 97 up\n"
                                   "60 screenshot animation.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", animation_sample_scene::kSceneName, "-timestep", "0.0333333333",
                                         "-input", m_Folder.Path("keys.txt")},
                                        status, "62", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("is not in the build"));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("animation.png"), width, height, pixels) && width > 0 && height > 0);
    using namespace animation_sample_scene;
    const float perUnit = float(height) / (2 * kCameraSize);
    const auto at = [&](float x, float y)
    {
        const uint32_t column = uint32_t(float(width) / 2 + x * perUnit), row = uint32_t(float(height) / 2 - y * perUnit);
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, black{0, 0, 0};
    const Rgb background{int(kBackground[0] * 255), int(kBackground[1] * 255), int(kBackground[2] * 255)};
    const struct
    {
        const char* what;
        float x, y;
        Rgb colour;
    } expected[] = {
        {"the turned character's body", kLeftX, kRowY[0] - 0.1f, red},
        {"the turned character's gun, left", kLeftX - 0.55f, kRowY[0], green},
        {"nothing right of the turned character", kLeftX + 0.55f, kRowY[0], background},
        {"the fixed-step hero's gun above its body", kRightX, kRowY[0] + 0.55f, green},
        {"nothing where the fixed-step hero's gun stood", kRightX + 0.55f, kRowY[0], background},
        {"the tinted body", kLeftX, kRowY[1] - 0.1f, blue},
        {"the tinted hero's gun", kLeftX + 0.55f, kRowY[1], green},
        {"the overridden hero's gun", kRightX + 0.55f, kRowY[1], yellow},
        {"the overridden hero's body", kRightX, kRowY[1] - 0.1f, red},
        {"the mirrored gun, left", kLeftX - 0.55f, kRowY[2], green},
        {"the mirrored eyes, below", kLeftX, kRowY[2] - 0.3f, blue},
        {"nothing right of the mirrored hero", kLeftX + 0.55f, kRowY[2], background},
        {"the scrubbed gun, raised", kRightX + 0.4f, kRowY[2] + 0.2f, green},
        {"nothing where the scrubbed gun lay", kRightX + 0.65f, kRowY[2], background},
        {"the flashing hero's gun under the magenta tint", kLeftX + 0.55f, kRowY[3], black},
        {"the flashing hero's body", kLeftX, kRowY[3] - 0.1f, red},
        {"the walker's gun, left of its body", kRightX - 1.0f / 6 - 0.55f, kRowY[3], green},
        {"nothing where the walker's gun stood", kRightX + 0.55f, kRowY[3], background},
        {"the run-time loaded hero's base gun", kLoadedX + 0.55f, kLoadedY, yellow},
        {"the run-time loaded hero's body", kLoadedX, kLoadedY - 0.1f, red},
    };
    for (const auto& e : expected)
    {
        const Rgb seen = at(e.x, e.y);
        EXPECT_TRUE(std::abs(seen[0] - e.colour[0]) <= 3 && std::abs(seen[1] - e.colour[1]) <= 3 &&
                    std::abs(seen[2] - e.colour[2]) <= 3)
            << e.what << ": (" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
    }

    // A name the build does not list ends the run at launch with one line; without a name the build's scenes are
    // listed, this one among them.
    const std::string unknown = RunGame({"-scene", "Nowhere"}, status, "2");
    EXPECT_EQ(2, status) << unknown;
    EXPECT_NE(std::string::npos,
              unknown.find("The build has no scene 'Nowhere' (-scene without a name lists the build's scenes)\n"))
        << FailureOutput(unknown);
    EXPECT_EQ(std::string::npos, unknown.find("Probe: active scene"));
    const std::string missing = RunGame({"-scene"}, status, "2");
    EXPECT_EQ(2, status);
    EXPECT_NE(std::string::npos, missing.find(std::string("-scene takes the name or path of a scene of the build: Board, ")))
        << missing;
    EXPECT_NE(std::string::npos, missing.find(", Animation")) << missing;
}

// The equipment sample's scene opened with "-scene" and dressed by taps on its buttons, read from the player's
// screenshots: the template gun before; after the weapon and visor buttons the yellow item on the hand in its
// own half-unit size and the cyan visor; after "Done" the character's part of the picture exactly as it was
// (the repacked skin draws what the character wore).
TEST_F(GameRunTest, TheEquipmentSceneDressesItsCharacterOnTapsAndDoneKeepsWhatItShows)
{
    using namespace equipment_sample_scene;
    // Canvas units to screen pixels (bottom-left origin) on the 750 x 1334 screen.
    const float scale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const auto tap = [&](int frame, float x)
    {
        const std::string at = std::to_string(int(std::lround(375 + x * scale))) + " " +
                               std::to_string(int(std::lround(667 + kButtonY * scale)));
        return std::to_string(frame) + " down " + at + "\n" + std::to_string(frame + 1) + " up " + at + "\n";
    };
    m_Folder.WriteFile("taps.txt", "2 screenshot plain.png\n" + tap(3, kWeaponButtonX) + tap(6, kVisorButtonX) +
                                       "10 screenshot dressed.png\n" + tap(12, kDoneButtonX) +
                                       "16 screenshot repacked.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", kSceneName, "-timestep", "0.0333333333", "-input",
                                         m_Folder.Path("taps.txt")},
                                        status, "18", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << FailureOutput(output);
    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(float x, float y) const
        {
            const float perUnit = float(height) / (2 * kCameraSize);
            const size_t column = size_t(float(width) / 2 + x * perUnit), row = size_t(float(height) / 2 - y * perUnit);
            const uint8_t* p = &pixels[(row * width + column) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    Shot shots[3];
    const char* files[3] = {"plain.png", "dressed.png", "repacked.png"};
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(ReadPNG(m_Folder.Path(files[i]), shots[i].width, shots[i].height, shots[i].pixels) &&
                    shots[i].width == 750 && shots[i].height == 1334)
            << files[i];
    const Rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, yellow{255, 255, 0}, cyan{0, 255, 255};
    const Rgb background{int(kBackground[0] * 255), int(kBackground[1] * 255), int(kBackground[2] * 255)};
    const auto near = [](const Rgb& seen, const Rgb& colour)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - colour[c]) > 2)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << ")";
        return ::testing::AssertionSuccess();
    };
    EXPECT_TRUE(near(shots[0].At(kX - 0.5f, kY), red));
    EXPECT_TRUE(near(shots[0].At(kX + 0.5f, kY), green)) << "the template gun";
    EXPECT_TRUE(near(shots[0].At(kX + 0.5f, kY + 0.2f), background)) << "a quarter unit high";
    EXPECT_TRUE(near(shots[0].At(kX, kY + 0.625f), blue));
    EXPECT_TRUE(near(shots[1].At(kX - 0.5f, kY), red));
    EXPECT_TRUE(near(shots[1].At(kX + 0.5f, kY), yellow)) << "the weapon item on the hand";
    EXPECT_TRUE(near(shots[1].At(kX + 0.5f, kY + 0.2f), yellow)) << "in the item's own half-unit size";
    EXPECT_TRUE(near(shots[1].At(kX, kY + 0.8f), cyan)) << "the visor item";
    // Above the buttons, the whole width: the repacked character shows exactly what it wore.
    const size_t rowBytes = size_t(shots[1].width) * 4;
    const size_t rows = size_t(float(shots[1].height) / 2 - (kY - 1.0f) * float(shots[1].height) / (2 * kCameraSize));
    EXPECT_TRUE(std::equal(shots[1].pixels.begin(), shots[1].pixels.begin() + rows * rowBytes, shots[2].pixels.begin()))
        << "the repack changed the picture";
    EXPECT_TRUE(near(shots[2].At(kX + 0.5f, kY + 0.2f), yellow));
}

// The download popup (window 21) of the game UI's canvas on the player's data, as the chapter map drives it:
// hidden at start; shown, its root is on and its slider waits for a fraction; its character's appear and
// disappear animations on the sample skeleton end, completing the tasks the map awaits; hidden, its root is off.
TEST_F(PlayerRunTest, TheDownloadPopupsCharacterComesOnAndLeavesAsTheMapAwaitsIt)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaUseFixedFrameStep(1.0 / 30);
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "GameUI");
            Check(canvas != nullptr, 2, "the game UI's canvas");
            Game::DownloadPopup* popup = nullptr;
            Transform& canvasTransform = *canvas->QueryComponent<Transform>();
            for (int i = 0; i < canvasTransform.GetChildrenCount(); ++i)
            {
                GameObject& window = canvasTransform.GetChild(i)->GetGameObject();
                for (int c = 0; popup == nullptr && c < window.GetComponentCount(); ++c)
                    popup = Tarvik::As<Game::DownloadPopup>(
                        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&window.GetComponentAtIndex(c))));
            }
            Check(popup != nullptr && popup->root != nullptr && popup->character != nullptr &&
                      popup->slider != nullptr && popup->countText != nullptr,
                  3, "the popup and its parts");
            Check(!popup->root->get_activeSelf(), 4, "hidden once it woke");

            popup->Show();
            for (int frame = 0; frame < 2; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(popup->root->get_activeSelf(), 6, "shown");
            Check(!popup->slider->get_gameObject()->get_activeSelf(), 7, "no slider before a fraction arrives");

            Tarvik::Task* appear = popup->PlayCharacterAsync(true, false);
            for (int frame = 0; frame < 150 && !appear->get_IsCompleted(); ++frame)
                ZorvaRunPlayerLoopStep();
            Check(appear->get_IsCompleted() && popup->shown, 8, "the appear animation ends and the task completes");
            Tarvik::Task* leave = popup->PlayCharacterAsync(false, false);
            for (int frame = 0; frame < 150 && !leave->get_IsCompleted(); ++frame)
                ZorvaRunPlayerLoopStep();
            Check(leave->get_IsCompleted() && !popup->shown, 9, "the disappear animation ends and the task completes");

            popup->Hide();
            for (int frame = 0; frame < 2; ++frame)
                ZorvaRunPlayerLoopStep();
            Check(!popup->root->get_activeSelf(), 10, "hidden");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// A level started with less energy than it costs shows the offer window (23) over the menu, its first coin-item
// card with the small energy item's artwork. With fewer coins than that item's price, a tap on the card opens the
// coin shop (25) over it: the shop's panel, wider than the offer window's, with the cards in sort order. The coin
// shop's close button leaves the offer window shown, and the offer window's close button hides it; no level
// starts and nothing is bought.
TEST_F(GameRunTest, AShortLevelStartShowsTheOfferWindowWhoseCardOpensTheCoinShopWhenTheCoinsAreShort)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Coins", "100") && ReplaceProfileValue(profile, "Energy", "0")) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    // The offer window's layout: a 900 x 1100 panel at the centre, card 0 of the coin items 200 high at 20 above
    // the centre with its icon 330 left of the card's centre, the close button at (360, 470).
    const std::string card = CanvasTouch(100, -50);
    const std::string closeShop = CanvasTouch(kShopPanel.x + 430, kShopPanel.y + 700);
    const std::string closeOffer = CanvasTouch(360, 470);
    // At the level step the start-up's waits are over by frame 24.
    m_Folder.WriteFile("taps.txt", "30 screenshot offer.png\n31 down " + card + "\n32 up " + card +
                                       "\n40 screenshot coinshop.png\n41 down " + closeShop + "\n42 up " + closeShop +
                                       "\n50 screenshot back.png\n51 down " + closeOffer + "\n52 up " + closeOffer +
                                       "\n60 screenshot closed.png\n");
    const std::string output =
        RunGame({"-level", "1", "-input", m_Folder.Path("taps.txt"), "-timestep", kLevelStep}, status, "65", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "KeyNotFoundException",
                              "ArgumentException", "InvalidOperationException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    EXPECT_NE(std::string::npos, output.find("Menu: level popup plays level 1 of chapter 0 at cost 5"));
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Battle")) << "the short start starts nothing";

    const Rgb panel = CanvasRgb(kShopPanelColour);
    // Inside both panels; inside the coin shop's only (its panel is 1000 wide); the coin shop's first card.
    const float offerCorner[2] = {-430, -530}, shopEdge[2] = {480, 0};
    const float cardTop = kShopPanel.y + kShopCards.y + kShopCards.height / 2 - kShopCardHeight / 2;
    const auto read = [&](const char* name) { return CanvasShot(m_Folder.Path(name)); };
    const CanvasShot offer = read("offer.png"), coinShop = read("coinshop.png"), back = read("back.png"),
                     closed = read("closed.png");
    ASSERT_FALSE(offer.pixels.empty() || coinShop.pixels.empty() || back.pixels.empty() || closed.pixels.empty());
    EXPECT_TRUE(CanvasNear(offer.At(offerCorner[0], offerCorner[1]), panel)) << "window 23's panel";
    EXPECT_FALSE(CanvasNear(offer.At(shopEdge[0], shopEdge[1]), panel)) << "no coin shop yet";
    EXPECT_TRUE(CanvasNear(offer.At(-330, 20), CanvasRgb(kShopArtworks[1].colour))) << "card 0: the small energy item";
    EXPECT_TRUE(CanvasNear(offer.At(-330, 250), CanvasRgb(kShopArtworks[0].colour))) << "the featured offer";

    EXPECT_TRUE(CanvasNear(coinShop.At(shopEdge[0], shopEdge[1]), panel)) << "window 25's panel";
    EXPECT_TRUE(CanvasNear(coinShop.At(kShopPanel.x + kShopArtworkX, cardTop), CanvasRgb(kShopArtworks[0].colour)))
        << "the coin shop's first card (sort order 0)";
    EXPECT_TRUE(CanvasNear(coinShop.At(kShopPanel.x + 390, kShopPanel.y + 660), CanvasRgb(kBoosterLockColour)))
        << "its close button, left of and under its label";

    EXPECT_FALSE(CanvasNear(back.At(shopEdge[0], shopEdge[1]), panel)) << "the coin shop closed";
    EXPECT_TRUE(CanvasNear(back.At(-330, 20), CanvasRgb(kShopArtworks[1].colour))) << "over the offer window";
    EXPECT_FALSE(CanvasNear(closed.At(offerCorner[0], offerCorner[1]), panel)) << "the offer window closed";
    EXPECT_FALSE(CanvasNear(closed.At(-330, 20), CanvasRgb(kShopArtworks[1].colour)));

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"Coins\":100")) << saved;
}

// The message box (window 11) of the game UI's canvas on the player's data. Its show clip is the default clip of
// an Animation on its root, which every show switches on: it plays automatically from its start then. The
// window's own object has no Animation, so its animation length is 0, as for any window without one there.
TEST_F(PlayerRunTest, TheMessageBoxsShowClipPlaysFromTheAnimationOnTheRootThatItsShowSwitchesOn)
{
    BuildSampleData();
    EXPECT_EXIT(
        {
            StartPlayer(Bundle());
            ZorvaRunPlayerLoopStep();
            GameObject* canvas = FindRoot(*GetSceneManager().GetActiveScene(), "GameUI");
            Check(canvas != nullptr, 2, "the game UI's canvas");
            Game::MessageBoxWindow* box = nullptr;
            Transform& canvasTransform = *canvas->QueryComponent<Transform>();
            for (int i = 0; box == nullptr && i < canvasTransform.GetChildrenCount(); ++i)
            {
                GameObject& window = canvasTransform.GetChild(i)->GetGameObject();
                for (int c = 0; box == nullptr && c < window.GetComponentCount(); ++c)
                    box = Tarvik::As<Game::MessageBoxWindow>(
                        reinterpret_cast<Tarvik::Object*>(GetOrCreateScriptingWrapper(&window.GetComponentAtIndex(c))));
            }
            Check(box != nullptr && box->ready, 3, "the message box, awake");
            Check(box->root->get_name()->ToUtf8() == window_clip::kRootName, 4, "its root");
            auto* animation = box->root->GetComponent<ZorvaEngine::Animation>();
            ZorvaEngine::AnimationClip* clip = animation != nullptr ? animation->get_clip() : nullptr;
            Check(clip != nullptr && clip->get_name()->ToUtf8() == window_clip::kClipName, 5, "its show clip");
            Check(clip->get_length() == window_clip::kShowLength, 6, "the clip's length is its last key's time");
            Check(box->GetComponent<ZorvaEngine::Animation>() == nullptr && box->get_AnimationLength() == 0.0f, 7,
                  "no Animation on the window's own object");
            Check(!animation->get_isPlaying(), 8, "hidden at wake-up: nothing plays");
            box->Show(Tarvik::New<Game::MessageBoxArgs>());
            Check(animation->get_isPlaying(), 9, "the show plays the clip");
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// Level 1 under seed 7 at 30 frames a second. Mid-fall after the first move, a piece entering column 1 from below
// the board shows above the background's bottom edge and not over the frame beneath it: no piece colour lies on
// the board's bottom frame. Then the pause window's restart asks through the message box, which grows in from
// nine tenths of its size: a tenth of a second into its show it is smaller than its full size, and it stands
// whole at three tenths.
TEST_F(GameRunTest, EnteringPiecesStayInsideTheBoardAndTheMessageBoxScalesInAsItsShowClipSays)
{
    using namespace game_ui;
    // The show comes on the restart's release, frame kShow.
    constexpr int kFall = 204, kPause = 230, kShow = 241;
    const std::string script = "30 down " + CanvasTouch(kHomePlay.x, kHomePlay.y) + "\n31 up " +
                               CanvasTouch(kHomePlay.x, kHomePlay.y) + "\n40 down " +
                               CanvasTouch(kNextX, kResultButtonY) + "\n41 up " + CanvasTouch(kNextX, kResultButtonY) +
                               "\n72 down 99 851\n73 move 145 851\n74 up 145 851\n" + std::to_string(kFall) +
                               " screenshot fall.png\n" + std::to_string(kPause) + " down " +
                               CanvasTouch(kPauseButton.x, kPauseButton.y) + "\n" + std::to_string(kPause + 1) +
                               " up " + CanvasTouch(kPauseButton.x, kPauseButton.y) + "\n" +
                               std::to_string(kShow - 1) + " down " +
                               CanvasTouch(kPausePanel.x, kPausePanel.y + kPauseButtonYs[1]) + "\n" +
                               std::to_string(kShow) + " up " +
                               CanvasTouch(kPausePanel.x, kPausePanel.y + kPauseButtonYs[1]) + "\n" +
                               std::to_string(kShow + 3) + " screenshot box01.png\n" + std::to_string(kShow + 9) +
                               " screenshot box03.png\n";
    m_Folder.WriteFile("fall.txt", script);
    int status = -1;
    const std::string output =
        PlayGame({"-input", m_Folder.Path("fall.txt"), "-timestep", "0.0333333333", "-seed", "7"}, status,
                 std::to_string(kShow + 20).c_str(), false);
    ASSERT_EQ(0, status) << FailureOutput(output);

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("fall.png"), width, height, pixels) && width == 750 && height == 1334);
    const auto at = [&](float x, float y) { return BattlePixelAt(pixels, width, height, x, y); };
    const auto differ = [](const Rgb& a, const Rgb& b)
    { return std::max({std::abs(a[0] - b[0]), std::abs(a[1] - b[1]), std::abs(a[2] - b[2])}); };
    // The board's background ends 0.65 below row 0; under it the inner frame to 0.85, then the outer to 1.05. The
    // whole board is dimmed while it resolves: each band is compared with its own colour right of the last column.
    using battle_scene::kBackgroundSize;
    using battle_scene::kInnerFrameSize;
    using battle_scene::kOuterFrameSize;
    const float edge = battle_scene::kBoardCentre[1] - kBackgroundSize[1] / 2;
    const float inner = battle_scene::kBoardCentre[1] - kInnerFrameSize[1] / 2;
    const float outer = battle_scene::kBoardCentre[1] - kOuterFrameSize[1] / 2;
    const Rgb background = at(5.0f, edge + 0.08f);
    EXPECT_GT(differ(at(1.0f, edge + 0.08f), background), 15) << "a piece entering column 1 above the edge";
    int onFrame = 0;
    for (const float y : {(edge + inner) / 2, edge - 0.03f, inner + 0.03f, (inner + outer) / 2})
    {
        const Rgb band = at(6.75f, y);
        for (float x = -0.45f; x < 6.5f; x += 0.05f)
            onFrame += differ(at(x, y), band) > 3 ? 1 : 0;
    }
    EXPECT_EQ(0, onFrame) << "points of the bottom frame showing something else";

    // The panel's width along a row between the message and the buttons, in screen pixels.
    const auto panelWidth = [&](const char* png)
    {
        const CanvasShot shot(m_Folder.Path(png));
        const Rgb panel = CanvasRgb(kPanelColour);
        const int row = int(std::lround(float(shot.height) / 2 + 40.0f * shot.scale));
        const auto isPanel = [&](int column)
        {
            const uint8_t* p = &shot.pixels[(size_t(row) * shot.width + size_t(column)) * 4];
            return CanvasNear(Rgb{p[0], p[1], p[2]}, panel);
        };
        int first = int(shot.width) / 2, last = first;
        if (!isPanel(first))
            return 0.0f;
        while (first > 0 && isPanel(first - 1))
            --first;
        while (last + 1 < int(shot.width) && isPanel(last + 1))
            ++last;
        return float(last - first + 1) / (kPanel.width * shot.scale);
    };
    const float early = panelWidth("box01.png"), whole = panelWidth("box03.png");
    EXPECT_GE(early, window_clip::kStartScale - 0.01f);
    EXPECT_LT(early, 0.97f) << "a tenth of a second in, the box is still growing";
    EXPECT_NEAR(1.0f, whole, 0.005f) << "whole at three tenths";
}

// Under a fixed step, level 1's HUD shows the character of the profile's avatar (avatar 2) on the bottom bar: its
// body in the avatar's colour, its face in the colour of the animation it plays. Once the level's opening
// reactions are over it rests; the model's first move strikes the enemy, and the character cheers for its two
// seconds, rests, and is happy when the board comes back to state 3 before the next move.
TEST_F(GameRunTest, TheHudsAvatarCharacterRestsCheersAtTheStruckEnemyAndIsHappyWhenTheBoardAwaitsTheNextMove)
{
    using namespace game_ui;
    int status = -1;
    const std::string played =
        RunProgram({BuiltProgram("zorva-board-play"),
                    std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json", "1", "1"},
                   status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_FALSE(moves.empty()) << played;
    const PrintedMove& m = moves.front();

    BuildGameData();
    NamePlayer("Documents");
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const size_t avatar = profile.find("\"AvatarId\":0");
    ASSERT_NE(std::string::npos, avatar) << profile;
    profile.replace(avatar, 12, "\"AvatarId\":2");
    m_Folder.WriteFile("Documents/profile.json", profile);

    // The swipe as long after the level's start as the character's reactions were timed for: the scene's frames under
    // the splash screen's fade come before the script's.
    const int kSwipe = kFixedStepBattleFrame + 40 - SplashFadeFrames(std::stod(kFixedStep));
    std::vector<int> shots = {kSwipe - 1};
    for (int frame = kSwipe + 2; frame <= kSwipe + 50; frame += 2)
        shots.push_back(frame);
    std::string script;
    for (const int frame : shots)
        script += (frame == kSwipe + 2 ? SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy) : "") + std::to_string(frame) +
                  " screenshot face" + std::to_string(frame) + ".png\n";
    m_Folder.WriteFile("react.txt", script);
    const std::string frames = std::to_string(shots.back() + 5);
    const std::string output =
        RunGame({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("react.txt")}, status,
                frames.c_str(), false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"Swap played", "Swap made a run"})) << FailureOutput(output);

    // The animation whose face colour a shot shows, "body?" when the body is not avatar 2's colour.
    const auto read = [&](int frame)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        if (!ReadPNG(m_Folder.Path("face" + std::to_string(frame) + ".png"), width, height, pixels) || width == 0)
            return std::string("no shot");
        const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
        const auto at = [&](float x, float y)
        {
            const uint8_t* p =
                &pixels[(size_t(float(height) / 2 - y * scale) * width + size_t(float(width) / 2 + x * scale)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const auto near = [](const Rgb& seen, const uint8_t(&wanted)[3])
        {
            for (size_t c = 0; c < 3; ++c)
                if (std::abs(seen[c] - wanted[c]) > 3)
                    return false;
            return true;
        };
        const float x = kHudCharacter.x, y = kHudCharacter.y;
        const float corner = (game_map::kCharacterBody + game_map::kCharacterFace) / 4;
        if (!near(at(x + corner, y - corner), game_map::kCharacterBodyColours[2]))
        {
            const Rgb seen = at(x + corner, y - corner);
            return "body(" + std::to_string(seen[0]) + "," + std::to_string(seen[1]) + "," + std::to_string(seen[2]) +
                   ")";
        }
        const Rgb face = at(x, y + game_map::kCharacterFaceY);
        for (size_t i = 0; i < std::size(Game::BattleHud::kCharacterAnimations); ++i)
            if (near(face, game_map::kCharacterFaceColours[i]))
                return std::string(Game::BattleHud::kCharacterAnimations[i]);
        return "face(" + std::to_string(face[0]) + "," + std::to_string(face[1]) + "," + std::to_string(face[2]) + ")";
    };
    // The animations in the order they show, each with the frames of its first and last shot.
    std::vector<std::string> order;
    std::map<std::string, std::pair<int, int>> spans;
    std::string seen;
    for (const int frame : shots)
    {
        const std::string shown = read(frame);
        seen += " " + std::to_string(frame) + ":" + shown;
        if (order.empty() || order.back() != shown)
        {
            order.push_back(shown);
            spans[shown].first = frame;
        }
        spans[shown].second = frame;
    }
    EXPECT_EQ((std::vector<std::string>{"rest", "cheer", "rest", "happy"}), order) << seen;
    const auto [from, to] = spans["cheer"];
    EXPECT_GT(from, kSwipe) << seen;
    EXPECT_NEAR(2.0, (to - from + 2) * std::stod(kFixedStep), 0.25)
        << "the reaction plays once, for its length:" << seen;
}

// A line of four on level 1 under seed 3, the model's first move: the special piece it leaves shows its mark over
// the round piece of its colour, the colour the model holds there, and no other cell shows a mark, before or
// after. The pieces of the line strike the enemy, and the bar's damage numbers show over it in their own colour
// and are gone again once the board has settled.
TEST_F(LineOfFourRunTest, ALineOfFourLeavesTheSpecialPieceInItsColourAndTheStruckEnemysNumbersShowOverItsBar)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "3", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_NE(std::string::npos, played.find(" groups [4] ")) << "the move makes one line of four: " << played;
    const PrintedBoard settled = LastBoard(played);
    ASSERT_EQ(9u, settled.size()) << played;
    int enemyColumn = 0, enemyRow = 0, health = 0, most = 0;
    const size_t line = played.find("health (");
    ASSERT_NE(std::string::npos, line) << played;
    ASSERT_EQ(4, std::sscanf(played.c_str() + line, "health (%d, %d) %d of %d", &enemyColumn, &enemyRow, &health,
                             &most));
    ASSERT_LT(health, most) << "the line strikes the enemy";

    // Before the swipe; every other frame while the line strikes; once the board has settled.
    constexpr int kFirstShot = LineOfFourRun::kFirstStrikeShot, kLastShot = LineOfFourRun::kLastStrikeShot;
    m_Folder.WriteFile("line.txt", LineOfFourRun::Script(moves.front()));
    const std::string output =
        PlayGameShared({"-level", "1", "-seed", "3", "-timestep", kFixedStep, "-input", m_Folder.Path("line.txt")},
                       status, std::to_string(LineOfFourRun::kFrames).c_str());
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("settled.png")))
        << "each cell, the special piece's included, in the colour the model holds there";

    using namespace battle_scene;
    struct Shot
    {
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
    };
    const auto read = [&](const std::string& name)
    {
        Shot shot;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(name), shot.width, shot.height, shot.pixels) && shot.width > 0 &&
                    shot.height > 0 && shot.height < 2 * shot.width)
            << name;
        return shot;
    };
    // The cells of plain pieces whose middle shows the special's mark.
    const auto marked = [&](const Shot& shot, const PrintedBoard& board)
    {
        std::string cells;
        for (size_t row = 0; row < board.size(); ++row)
            for (size_t column = 0; column < board[row].size(); ++column)
                if (PieceAt(board, int(column), int(row)) != 0 &&
                    Near(BattlePixelAt(shot.pixels, shot.width, shot.height, float(column), float(row)),
                         kBonusCarrierColour, 6))
                    cells += " " + std::to_string(column) + "," + std::to_string(row);
        return cells;
    };
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard initial = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, initial.size());
    const Shot before = read("before.png"), after = read("settled.png");
    if (before.pixels.empty() || after.pixels.empty())
        return;
    EXPECT_EQ("", marked(before, initial)) << "no special piece before the line";
    const std::string special = marked(after, settled);
    EXPECT_EQ(1, std::count(special.begin(), special.end(), ' ')) << "one special piece, not:" << special;

    // Damage numbers: pixels of either style's colour over the enemy's bar, around its centre's column. While
    // the line plays the battle's view is dimmed as a whole: each frame's pixels are read back to full light by
    // the camera's background, as seen above the board in that frame.
    const auto numberInk = [&](const Shot& shot)
    {
        const uint8_t* sky = &shot.pixels[(size_t(shot.height) * 3 / 20 * shot.width + shot.width / 2) * 4];
        const float light = float(sky[2]) / (kBackground[2] * 255.0f);
        if (light < 0.1f)
            return 0;
        int ink = 0;
        const float perUnit = float(shot.height) / 14.5f;
        for (float x = float(enemyColumn) - 0.6f; x <= float(enemyColumn) + 0.6f; x += 1 / perUnit)
            for (float y = float(enemyRow) + 0.5f; y <= float(enemyRow) + 1.2f; y += 1 / perUnit)
            {
                Rgb seen = BattlePixelAt(shot.pixels, shot.width, shot.height, x, y);
                for (int& channel : seen)
                    channel = std::min(255, int(std::lround(float(channel) / light)));
                ink += Near(seen, kDamageNumberColours[0], 30) || Near(seen, kDamageNumberColours[1], 30) ? 1 : 0;
            }
        return ink;
    };
    EXPECT_EQ(0, numberInk(before)) << "no number before the strike";
    std::string shown;
    for (int frame = kFirstShot; frame <= kLastShot; frame += 2)
        if (numberInk(read("strike" + std::to_string(frame) + ".png")) > 40)
            shown += " " + std::to_string(frame);
    EXPECT_NE("", shown) << "no frame shows a damage number over the bar";
    EXPECT_EQ(0, numberInk(after)) << "the numbers are gone once the board has settled; shown in frames" << shown;
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

// A won level's stars gain waits for the map to play it: a chapter map shown from the installed content meanwhile
// gives that level's button no stars, while the other levels show what they hold; the gain then fills it.
TEST_F(PlayerRunTest, AChapterShownWhileALevelsStarsGainIsPendingShowsThatLevelWithoutStarsUntilTheGainPlays)
{
    BuildSampleData();
    m_Folder.MakeFolder("prefs");
    m_Folder.WriteFile("prefs/player.prefs", "ni\tconsent.given\t1\n");
    EXPECT_EXIT(
        {
            ZorvaUseFixedFrameStep(1.0 / 30);
            StartPlayer(Bundle());
            // The start-up's content check ends on the refused server connection, in wall-clock time.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
            const auto inMenu = []
            {
                ZorvaScene* active = GetSceneManager().GetActiveScene();
                return active != nullptr && active->GetName() == "Menu";
            };
            while (!inMenu() && std::chrono::steady_clock::now() < deadline)
                ZorvaRunPlayerLoopStep();
            Check(inMenu(), 2, "the start-up reaches the menu");
            for (int frame = 0; frame < 10; ++frame)
                ZorvaRunPlayerLoopStep();
            Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
            auto* controller = container->Resolve<Game::ChapterMapController>();
            auto* store = container->Resolve<Game::LevelProgressStore>();
            auto* selection = container->Resolve<Game::LevelSelectionController>();
            Check(controller->get_CurrentMapView() != nullptr, 3, "the menu shows a map");
            // As on the way back from a battle: the map goes, level 2 is won again with more stars.
            controller->UnloadMapView(controller->get_CurrentMapView());
            store->SaveResult(1, 2, 500);
            store->SaveResult(2, 1, 300);
            store->SaveResult(2, 3, 900);
            store->SetMaxUnlockedLevel(3);
            Game::StarsChange* pending = nullptr;
            Check(selection->TryGetPendingStarsChange(pending) && pending->levelId == 2 && pending->oldStars == 1 &&
                      pending->newStars == 3,
                  4, "level 2's gain from 1 to 3 is pending");
            Check(controller->ShowChapter(0), 5, "chapter 0 shows");
            for (int frame = 0; frame < 3; ++frame)
                ZorvaRunPlayerLoopStep();
            const auto lit = [](Game::LevelButton* button)
            {
                int count = 0;
                for (int i = 0; i < button->starObjects->Length(); ++i)
                    count += (*button->starObjects)[i]->get_activeSelf() ? 1 : 0;
                return count;
            };
            Game::LevelButton* first = selection->FindButton(1);
            Game::LevelButton* second = selection->FindButton(2);
            Check(first != nullptr && second != nullptr, 6, "the buttons of levels 1 and 2");
            std::fprintf(stderr, "shown: level 1 %d stars (%d lit), level 2 %d stars (%d lit)\n", first->get_Stars(),
                         lit(first), second->get_Stars(), lit(second));
            controller->AnimateStarsGain(pending);
            for (int frame = 0; frame < 60; ++frame)
                ZorvaRunPlayerLoopStep();
            std::fprintf(stderr, "after the gain: level 2 %d stars (%d lit)\n", second->get_Stars(), lit(second));
            ZorvaShutdownEngine();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "shown: level 1 2 stars \\(2 lit\\), level 2 0 stars \\(0 lit\\)\n(.|\n)*"
        "after the gain: level 2 3 stars \\(3 lit\\)\n");
}

// The energy bar's two countdown labels get the same time from the view, so the home screen shows it once: below
// the bar, one band of the timer's white text rows, inside the timer's box, and none where a second copy stood.
TEST_F(GameRunTest, TheHomeScreensEnergyCountdownShowsOnceUnderTheBar)
{
    using namespace game_ui;
    // At the level step the menu stands from frame 24, on a busy machine too.
    m_Folder.WriteFile("home.txt", "30 screenshot home.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-input", m_Folder.Path("home.txt"), "-timestep", kLevelStep}, status, "34", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    ASSERT_TRUE(InOrder(output, {"Level buttons refreshed: "})) << FailureOutput(output);
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("home.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto row = [&](float y) { return int(std::lround(float(height) / 2 - y * scale)); };
    const int left = int(std::lround(float(width) / 2 - kHomeEnergyTimer.width / 2 * scale));
    const int right = int(std::lround(float(width) / 2 + kHomeEnergyTimer.width / 2 * scale));
    // The rows from the bar's lower edge to well below where a second label stood, each with or without text.
    const float barBottom = kHomeEnergy.y - kHomeEnergy.height / 2;
    const float timerY = kHomeEnergy.y + kHomeEnergyTimer.y;
    std::vector<std::pair<int, int>> bands; // first and last row of each run of rows holding text
    int whitePixels = 0;
    for (int r = row(barBottom) + 1; r <= row(timerY - 3 * kHomeEnergyTimer.height); ++r)
    {
        int white = 0;
        for (int c = left; c < right; ++c)
        {
            const uint8_t* p = &pixels[(size_t(r) * width + size_t(c)) * 4];
            white += p[0] >= 230 && p[1] >= 230 && p[2] >= 230 ? 1 : 0;
        }
        whitePixels += white;
        if (white == 0)
            continue;
        if (!bands.empty() && bands.back().second == r - 1)
            bands.back().second = r;
        else
            bands.emplace_back(r, r);
    }
    EXPECT_GT(whitePixels, 20) << "the countdown shows";
    ASSERT_EQ(1u, bands.size()) << "one line of text under the bar, not " << bands.size();
    EXPECT_GE(bands[0].first, row(timerY + kHomeEnergyTimer.height / 2));
    EXPECT_LE(bands[0].second, row(timerY - kHomeEnergyTimer.height / 2)) << "inside the timer's box";
}

// The level start popup's play button with less energy than the level costs: the offer window (23) opens over the
// popup, which stays shown under it; the offer's close button leaves the popup as it was.
TEST_F(GameRunTest, ThePopupsPlayButtonWithoutEnoughEnergyShowsTheOfferWindowOverThePopup)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Coins", "100") && ReplaceProfileValue(profile, "Energy", "0")) << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);

    const std::string homePlay = CanvasTouch(kHomePlay.x, kHomePlay.y);
    const std::string play = CanvasTouch(kNextX, kResultButtonY);
    const std::string closeOffer = CanvasTouch(360, 470);
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("taps.txt", "30 down " + homePlay + "\n31 up " + homePlay + "\n40 screenshot popup.png\n41 down " +
                                       play + "\n42 up " + play + "\n50 screenshot offer.png\n51 down " + closeOffer +
                                       "\n52 up " + closeOffer + "\n60 screenshot back.png\n");
    const std::string output = RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", kLevelStep}, status, "65", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Battle")) << "the short start starts nothing";

    const CanvasShot popup(m_Folder.Path("popup.png")), offer(m_Folder.Path("offer.png")), back(m_Folder.Path("back.png"));
    ASSERT_FALSE(popup.pixels.empty() || offer.pixels.empty() || back.pixels.empty());
    const Rgb popupPanel = CanvasRgb(kLevelStartPanelColour), offerPanel = CanvasRgb(kShopPanelColour);
    // A point of the popup's panel, one of its play button, and card 0's artwork of the offer, all inside both.
    const float panel[2] = {-kLevelStartPanel.width / 2 + 20, 0}, button[2] = {kNextX, kResultButtonY - 20},
                artwork[2] = {-330, 20};
    EXPECT_TRUE(CanvasNear(popup.At(panel[0], panel[1]), popupPanel)) << "window 4 shown";
    EXPECT_TRUE(CanvasNear(popup.At(button[0], button[1]), CanvasRgb(kConfirmColour))) << "with its play button";

    EXPECT_TRUE(CanvasNear(offer.At(panel[0], panel[1]), offerPanel)) << "window 23's panel over window 4's";
    EXPECT_FALSE(CanvasNear(offer.At(button[0], button[1]), CanvasRgb(kConfirmColour))) << "the play button under it";
    EXPECT_TRUE(CanvasNear(offer.At(artwork[0], artwork[1]), CanvasRgb(kShopArtworks[1].colour)))
        << "card 0: the small energy item";
    EXPECT_TRUE(CanvasNear(offer.At(panel[0], -kLevelStartPanel.height / 2 - 60), offerPanel)) << "beyond window 4";

    EXPECT_TRUE(CanvasNear(back.At(panel[0], panel[1]), popupPanel)) << "the offer closed, window 4 stays";
    EXPECT_TRUE(CanvasNear(back.At(button[0], button[1]), CanvasRgb(kConfirmColour)));
}

// The level start popup's loadout: the scene's container gives its slot list the item catalogue. With one booster
// (kind 1, level 1, three copies) in the profile's loadout and its definition in the game content, slot 0 shows the
// filled look with the count and slot 1, past the loadout, the empty one.
TEST_F(GameRunTest, TheLevelPopupsItemSlotsShowTheProfilesLoadoutFromTheCatalogue)
{
    using namespace game_ui;
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    const std::string homePlay = CanvasTouch(kHomePlay.x, kHomePlay.y);
    // At the level step the home screen stands from frame 24.
    m_Folder.WriteFile("taps.txt", "30 down " + homePlay + "\n31 up " + homePlay + "\n40 screenshot popup.png\n");

    // The look of both slots, away from the count at their centres.
    const auto looks = [&](const std::string& name)
    {
        const CanvasShot shot(m_Folder.Path(name));
        std::vector<std::string> seen;
        for (const Box& slot : kItemSlots)
        {
            const Rgb at = shot.At(slot.x - slot.width / 2 + kItemSlotInset + 8, slot.y - slot.height / 2 + kItemSlotInset + 8);
            seen.push_back(CanvasNear(at, CanvasRgb(kItemIconColour))    ? "filled"
                           : CanvasNear(at, CanvasRgb(kItemEmptyColour)) ? "empty"
                                                                        : "(" + std::to_string(at[0]) + ", " +
                                                                              std::to_string(at[1]) + ", " +
                                                                              std::to_string(at[2]) + ")");
        }
        return seen;
    };
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    ASSERT_TRUE(ReplaceProfileValue(profile, "Boosters",
                                    R"({"Owned":[{"$type":"Game.Booster1, Game","Tier":1,"Count":3}],)"
                                    R"("Equipped":[{"Kind":1,"Tier":1}]})"))
        << profile;
    m_Folder.WriteFile("Documents/profile.json", profile);
    m_Folder.WriteFile("Documents/gamecontent.json",
                       R"({"ItemDefinitions":[{"Kind":1,"Level":1,"Price":100,"UnlockAt":0}]})");
    const std::string output = RunGame({"-input", m_Folder.Path("taps.txt"), "-timestep", kLevelStep}, status, "45", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    for (const char* error : {"NullReferenceException", "InvalidCastException", "FileNotFoundException"})
        EXPECT_EQ(std::string::npos, output.find(error)) << output.substr(output.find(error), 600);
    EXPECT_EQ((std::vector<std::string>{"filled", "empty"}), looks("popup.png")) << "the one booster of the loadout";
    const CanvasShot shot(m_Folder.Path("popup.png"));
    int ink = 0;
    for (float dx = -20; dx <= 20; dx += 2)
        for (float dy = -25; dy <= 25; dy += 2)
            ink += CanvasNear(shot.At(kItemSlots[0].x + dx, kItemSlots[0].y + dy), Rgb{255, 255, 255}) ? 1 : 0;
    EXPECT_GT(ink, 5) << "the count's white glyph over the icon";
}
