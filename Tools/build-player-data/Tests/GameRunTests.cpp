// Game runs: the sample game played from its first start through the board, its HUD and its windows.

#include "Tools/build-player-data/ParticleSystemsSource.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <filesystem>
#include <set>
#include <string>

TEST_F(GameRunTest, AnInputScriptSwipesAFingerThatScriptsReadAndTakesItsScreenshot)
{
    m_Folder.WriteFile("swipe.txt", "3 down 100 200\n4 move 150 220\n5 up 160 230\n5 screenshot swipe.png\n");
    int status = -1;
    // The script's frames are those that take input; the splash screen's frames, as many as its time lasts,
    // come before them.
    const std::string output =
        PlayGame({"-scene", showcase_scene::kSceneName, "-input", m_Folder.Path("swipe.txt")}, status, "40", false);
    EXPECT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"Probe: touch count 1; touch 0 Began at (100.0, 200.0)\n",
                                 "Probe: touch count 1; touch 0 Moved at (150.0, 220.0)\n",
                                 "Probe: touch count 1; touch 0 Ended at (160.0, 230.0)\n", "Ran 40 frames\n"}))
        << FailureOutput(output);
    size_t lines = 0;
    for (size_t at = output.find("Probe: touch count"); at != std::string::npos;
         at = output.find("Probe: touch count", at + 1))
        ++lines;
    EXPECT_EQ(3u, lines) << "the touch lasts three frames and is gone after";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("swipe.png"), width, height, pixels) && width > 0 && height > 0);
    // The frame, not an empty buffer: the sample camera's background (0.1, 0.2, 0.3) covers a good part of it,
    // and the board's sprites show: the light frame of its panel and marker, and the own colour of each piece
    // but the purple one, which the marker covers.
    const auto share = [&](std::array<int, 3> colour)
    {
        size_t matching = 0;
        for (size_t at = 0; at + 3 < pixels.size(); at += 4)
            if (std::abs(pixels[at] - colour[0]) <= 1 && std::abs(pixels[at + 1] - colour[1]) <= 1 &&
                std::abs(pixels[at + 2] - colour[2]) <= 1)
                ++matching;
        return double(matching) / (double(width) * height);
    };
    EXPECT_GT(share({26, 51, 77}), 0.5) << "the background";
    EXPECT_GT(share({230, 230, 240}), 0.015) << "the panel's and the marker's frames";
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        if (colour != 4)
        {
            EXPECT_GT(share({rgb[0], rgb[1], rgb[2]}), 0.002) << "piece " << colour;
        }
    }
    EXPECT_GT(share({120, 150, 210}), 0.005) << "the sample UI screen's frame panel";

    // Frames that go backwards stop the run before its first frame and name the line.
    m_Folder.WriteFile("back.txt", "3 down 1 1\n2 up 1 1\n");
    const std::string refused = RunProgram({BuiltProgram("zorva-player"), "-bundle", Bundle(), "-batchmode", "-frames",
                                            "8", "-input", m_Folder.Path("back.txt")},
                                           status);
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, refused.find("back.txt, line 2: frame 2 comes after frame 3")) << refused;
    EXPECT_EQ(std::string::npos, refused.find("Ran ")) << refused;

    // A run that ends before the script's last frames says so and fails.
    m_Folder.WriteFile("late.txt", "1 key 32 down\n1000000 key 32 up\n");
    const std::string cut = PlayGame({"-input", m_Folder.Path("late.txt")}, status, "5");
    EXPECT_EQ(1, status);
    EXPECT_NE(std::string::npos, cut.find("The input script's last 1 event(s) come after frame ")) << cut;
}

TEST_F(GameRunTest, TheSampleGUIDrawsItsStyleBoxAndButtonAndAScriptedTouchClicksTheButton)
{
    // The sample's button lies at (40, 1200, 160, 60) in GUI coordinates, from the top; touches count from the
    // bottom of the 1334 pixel high screen.
    m_Folder.WriteFile("click.txt", "3 down 120 104\n4 up 120 104\n6 screenshot gui.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", "IMGUI", "-input", m_Folder.Path("click.txt")}, status, "30", false);
    EXPECT_EQ(0, status) << FailureOutput(output);
    size_t clicks = 0;
    for (size_t at = output.find("clicked\n"); at != std::string::npos; at = output.find("clicked\n", at + 1))
        ++clicks;
    EXPECT_EQ(1u, clicks) << "one press and release over the button";
    EXPECT_EQ(std::string::npos, output.find("Unable to find")) << "the GUI's entry points are all there";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("gui.png"), width, height, pixels));
    ASSERT_EQ(1334u, height);
    const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
    const auto isBackground = [&](uint32_t x, uint32_t y)
    { return std::abs(at(x, y)[0] - 26) <= 1 && std::abs(at(x, y)[1] - 51) <= 1 && std::abs(at(x, y)[2] - 77) <= 1; };
    // The red style fills exactly (10, 10, 100, 40): red inside, no red in a 3-pixel band around it.
    int wrong = 0;
    for (uint32_t y = 7; y < 53; ++y)
        for (uint32_t x = 7; x < 113; ++x)
        {
            const bool inside = x >= 10 && x < 110 && y >= 10 && y < 50;
            const bool red = at(x, y)[0] == 255 && at(x, y)[1] == 0 && at(x, y)[2] == 0;
            wrong += inside != red ? 1 : 0;
        }
    EXPECT_EQ(0, wrong) << "pixels off the red rectangle";
    // The box's and the button's skin backgrounds cover their rectangles and stop at their edges.
    EXPECT_FALSE(isBackground(12, 1152)) << "the box's rim";
    EXPECT_FALSE(isBackground(20, 1280)) << "the box's fill";
    EXPECT_TRUE(isBackground(232, 1220)) << "right of the box";
    EXPECT_TRUE(isBackground(120, 1292)) << "below the box";
    EXPECT_TRUE(isBackground(120, 1147)) << "above the box";
    EXPECT_FALSE(isBackground(45, 1255)) << "the button";
    EXPECT_NE(0, std::memcmp(at(45, 1255), at(20, 1280), 3)) << "the button differs from the box behind it";
    // The scroll area (160, 110, 130, 90): its first labels' text, its vertical scrollbar along its right edge, and
    // nothing of the labels it clips below it or of anything right of it.
    int text = 0, below = 0;
    for (uint32_t x = 162; x < 270; ++x)
    {
        for (uint32_t y = 112; y < 198; ++y)
            text += isBackground(x, y) ? 0 : 1;
        for (uint32_t y = 202; y < 216; ++y)
            below += isBackground(x, y) ? 0 : 1;
    }
    EXPECT_GT(text, 200) << "the scroll area's labels";
    EXPECT_EQ(0, below) << "the labels the scroll area clips";
    EXPECT_FALSE(isBackground(282, 160)) << "the scroll area's scrollbar";
    EXPECT_TRUE(isBackground(294, 160)) << "right of the scroll area";
}

// The sample's laid-out row spans the bottom of the fixed area (0, 0, 400, 60): the flexible spacer between its
// two buttons puts the first at x 0 and makes the second end at x 400, where the background starts again.
TEST_F(GameRunTest, TheWebSampleReadsTheSameFileThroughWWWAndTheWebRequest)
{
    const std::string file = std::to_string(
        std::filesystem::file_size(std::string(ZORVA_SOURCE_DIR) + "/content/player/build_info.txt"));
    int status = -1;
    const std::string output = PlayGame({"-scene", "Web"}, status, "30");
    const std::string shown = FailureOutput(output);
    EXPECT_EQ(0, status) << shown;
    EXPECT_NE(std::string::npos,
              output.find("Web sample: " + file + " bytes through WWW, " + file + " through ZorvaWebRequest\n"))
        << shown;
    EXPECT_EQ(std::string::npos, output.find("Exception")) << shown;
}

TEST_F(GameRunTest, TheSampleLaidOutRowsButtonsStandAtTheFixedAreasEdges)
{
    m_Folder.WriteFile("row.txt", "3 screenshot row.png\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", "IMGUI", "-input", m_Folder.Path("row.txt")}, status, "10", false);
    EXPECT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Layout replay")) << "every event replays what the layout recorded";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("row.png"), width, height, pixels));
    ASSERT_GE(width, 420u);
    const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
    const auto isBackground = [&](uint32_t x, uint32_t y)
    { return std::abs(at(x, y)[0] - 26) <= 1 && std::abs(at(x, y)[1] - 51) <= 1 && std::abs(at(x, y)[2] - 77) <= 1; };
    // Read at y 55, under the red style and above the area's bottom edge; the area's top stays background.
    EXPECT_FALSE(isBackground(0, 55)) << "the first button starts at 0";
    EXPECT_FALSE(isBackground(399, 55)) << "the second button's last column";
    EXPECT_TRUE(isBackground(400, 55)) << "right of the fixed area";
    EXPECT_TRUE(isBackground(200, 55)) << "the spacer between the buttons";
    EXPECT_TRUE(isBackground(3, 3)) << "above the row";
}

// The sample's text field lies at (238, 1148, 132, 44) in GUI coordinates: a tap at (304, 164) from the bottom
// opens the on-screen keyboard holding the field's text, the word typed after it shows in the field at the next
// repaint, and return closes the keyboard, which the field reports through `changed` and the sample logs.
TEST_F(GameRunTest, TheSampleTextFieldShowsTheKeyboardsTextAndLogsItWhenTheKeyboardCloses)
{
    m_Folder.WriteFile("type.txt", "2 screenshot before.png\n3 down 304 164\n4 up 304 164\n6 text hello\n"
                                   "8 screenshot typed.png\n9 return\n");
    int status = -1;
    const std::string output = PlayGame({"-scene", "IMGUI", "-input", m_Folder.Path("type.txt")}, status, "30", false);
    EXPECT_EQ(0, status) << FailureOutput(output);
    size_t logged = 0;
    for (size_t at = output.find("text field: "); at != std::string::npos; at = output.find("text field: ", at + 1))
        ++logged;
    EXPECT_EQ(1u, logged) << FailureOutput(output);
    const size_t line = output.find("text field: ");
    EXPECT_NE(std::string::npos, output.find("text field: tap to typehello\n"))
        << (line == std::string::npos ? std::string() : output.substr(line, 80));
    EXPECT_EQ(std::string::npos, output.find("no text editor is open")) << "the tap opened the keyboard";

    // Inside the field, the columns whose pixels differ from the field's own plate (read below the text, which
    // sits at the top): with the word typed after the sample's text the text ends further right.
    const auto lastTextColumn = [&](const char* file)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels)) << file;
        if (height != 1334)
            return -1;
        const auto at = [&](uint32_t x, uint32_t y) { return &pixels[(size_t(y) * width + x) * 4]; };
        const uint8_t* plate = at(300, 1186);
        int last = -1;
        for (uint32_t y = 1151; y < 1180; ++y)
            for (uint32_t x = 242; x < 366; ++x)
            {
                const uint8_t* p = at(x, y);
                const int distance = std::abs(p[0] - plate[0]) + std::abs(p[1] - plate[1]) + std::abs(p[2] - plate[2]);
                if (distance > 60)
                    last = std::max(last, int(x));
            }
        return last;
    };
    const int before = lastTextColumn("before.png");
    const int typed = lastTextColumn("typed.png");
    EXPECT_GT(before, 280) << "\"tap to type\" is drawn";
    EXPECT_GT(typed, before + 30) << "the field shows the keyboard's text";
}

TEST_F(GameRunTest, AFingerHeldOnTheSampleButtonShowsThePressedTintAndItsReleaseTheSelectedOne)
{
    // The white button covers pixels (375..664, 1201..1287) from the top; touches count from the bottom. The
    // finger stays for more than the 0.1 s fade.
    m_Folder.WriteFile("hold.txt", "3 down 520 90\n30 screenshot held.png\n31 up 520 90\n50 screenshot after.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", showcase_scene::kSceneName, "-input", m_Folder.Path("hold.txt")}, status, "60", false);
    EXPECT_EQ(0, status) << FailureOutput(output);
    const auto pixelAt = [&](const char* file, uint32_t x, uint32_t y)
    {
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        EXPECT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width == 750 && height == 1334) << file;
        return width == 750 && height == 1334
                   ? std::array<int, 3>{pixels[(size_t(y) * width + x) * 4], pixels[(size_t(y) * width + x) * 4 + 1],
                                        pixels[(size_t(y) * width + x) * 4 + 2]}
                   : std::array<int, 3>{-1, -1, -1};
    };
    const auto grey = [](std::array<int, 3> c, int level)
    { return std::abs(c[0] - level) <= 2 && std::abs(c[1] - level) <= 2 && std::abs(c[2] - level) <= 2; };
    const std::array<int, 3> held = pixelAt("held.png", 520, 1244);
    EXPECT_TRUE(grey(held, 200)) << held[0] << " " << held[1] << " " << held[2] << ": the pressed tint";
    const std::array<int, 3> after = pixelAt("after.png", 520, 1244);
    EXPECT_TRUE(grey(after, 245)) << after[0] << " " << after[1] << " " << after[2] << ": selected after the tap";
    EXPECT_NE(std::string::npos, output.find("Probe: the sample button was clicked (1)")) << "the tap clicked it";
}

// The board drawn as sprites, read from the player's screenshot: each piece in its colour; the marker's ring
// and dot over the purple piece although their orders (-5, -4) are below the pieces' (0), as their sorting
// group (order 1) draws after the pieces, the dot over the ring; the sliced panel's light border at its natural
// width and its dim centre over the background; under the board, the cone's particles and the tile that their
// lights reach.
TEST_F(GameRunTest, TheScreenshotShowsTheBoardsSpritesInTheirColoursAndSortingOrder)
{
    int status = -1;
    // A hundred frames of 0.04 s: the one-shot particles that fall on the board's first cell in the first second
    // are gone, and the cone has filled its base whatever the machine's speed.
    const std::string output =
        PlayGame({"-scene", showcase_scene::kSceneName, "-timestep", "0.04", "-screenshot", m_Folder.Path("board.png")},
                 status, "100", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("Probe: answered the atlas request for \"Board\" with BoardAtlas"));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("board.png"), width, height, pixels) && width > 0 && height > 0);
    const auto at = [&](float x, float y) { return ScreenshotAt(pixels, width, height, x, y); };
    const auto near = [](const Rgb& seen, const Rgb& wanted)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > 3)
                return ::testing::AssertionFailure()
                       << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << "), not (" << wanted[0] << ", "
                       << wanted[1] << ", " << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    // The cell frame's light colour, and its centre's alpha.
    const Rgb frame = {230, 230, 240};
    const float dim = 64.0f / 255.0f;
    // Each piece where its light spot does not reach (12 texels right of its centre, 8 down); the purple one
    // under the marker ring's dim centre.
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        const Rgb own = {rgb[0], rgb[1], rgb[2]};
        EXPECT_TRUE(near(at(float(colour % 3) + 0.1875f, float(colour / 3) - 0.125f),
                         colour == 4 ? Blend(own, frame, dim) : own))
            << "piece " << colour;
    }
    EXPECT_TRUE(near(at(1, 1), {90, 80, 70})) << "the marker's dot";
    EXPECT_TRUE(near(at(0.56f, 1), frame)) << "the marker's ring";
    EXPECT_TRUE(near(at(-0.59f, 0.5f), frame)) << "the panel's border";
    EXPECT_TRUE(near(at(0.5f, 0), Blend(at(-2.5f, 5.5f), frame, dim))) << "the panel's centre between the pieces";
    EXPECT_TRUE(near(at(-0.7f, 0.5f), at(-2.5f, 5.5f))) << "the background beside the panel";
    // The looping particles, white, around their emitter and not beside it.
    EXPECT_TRUE(near(at(-2, 3.5f), {255, 255, 255})) << "the looping particles";
    EXPECT_TRUE(near(at(-2.5f, 3.5f), at(-2.5f, 5.5f))) << "the background beside the particles";
    // The cone's particles under the board, clipped by its shape texture's transparent left half: white over the
    // right half of its base, none over the left half (beyond the quads' half size and their drift).
    const float coneX = -0.4f, coneY = -2.9f, reach = sample_particles::kConeRadius * 0.8f;
    int samples = 0, white = 0, background = 0;
    for (float dx = 0.12f; dx <= reach; dx += 0.04f)
        for (float dy = -0.12f; dy <= 0.12f; dy += 0.04f)
        {
            ++samples;
            white += near(at(coneX + dx, coneY + dy), {255, 255, 255}) ? 1 : 0;
            background += near(at(coneX - dx, coneY + dy), at(-2.5f, 5.5f)) ? 1 : 0;
        }
    EXPECT_GE(white * 10, samples * 9) << white << " of " << samples << " white: the cone's right half";
    EXPECT_EQ(samples, background) << "the cone's clipped left half";
    // The lights that a tenth of the cone's particles carry: the grey tile behind them brightens, most beside
    // them and less further off, and its far edge keeps the sun's grey (0.3), as the tile does that the
    // switched-off template light stands before.
    const Rgb sunGrey = at(1.4f, -2.1f);
    EXPECT_TRUE(near(sunGrey, {77, 77, 77})) << "the tile before the template light";
    EXPECT_EQ(sunGrey, at(0.42f, -2.8f)) << "the far edge of the tile behind the cone";
    const Rgb beside = at(0.05f, -2.8f), below = at(-0.2f, -3.3f), further = at(0.3f, -2.8f);
    for (const Rgb& lit : {beside, below})
    {
        EXPECT_GT(lit[0], sunGrey[0] + 50) << "the tile beside the lit particles";
        EXPECT_LT(lit[0], 240) << "darker than the particles";
        EXPECT_TRUE(lit[0] == lit[1] && lit[1] == lit[2]) << "white light";
    }
    EXPECT_GT(beside[0], further[0] + 10);
    EXPECT_GT(further[0], sunGrey[0] + 10);
}

// The sample unit skeleton left of the board, read from the player's screenshot: its body, head and arm regions
// in their flat page colours where its bones put them while it plays its looping "base" animation, which only
// breathes the body by a few hundredths; the effect slot's glow shows in the attack only.
TEST_F(GameRunTest, TheScreenshotShowsTheSampleSkeletonsRegionsWhereItsBonesPutThem)
{
    int status = -1;
    const std::string output = PlayGame(
        {"-scene", showcase_scene::kSceneName, "-screenshot", m_Folder.Path("skeleton.png")}, status, "60", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Skeleton data asset")) << "no refusal";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("skeleton.png"), width, height, pixels) && width > 0 && height > 0);
    const float x = sample_skeleton::kX, y = sample_skeleton::kY;
    const auto at = [&](float dx, float dy) { return ScreenshotAt(pixels, width, height, x + dx, y + dy); };
    EXPECT_EQ((Rgb{240, 140, 20}), at(0, 0.4f)) << "the body, 0.8 square above the root";
    EXPECT_EQ((Rgb{240, 140, 20}), at(-0.3f, 0.1f));
    EXPECT_EQ((Rgb{250, 220, 40}), at(0, 1.0f)) << "the head on its bone 0.6 above the body's";
    EXPECT_EQ((Rgb{60, 200, 250}), at(0.47f, 0.5f)) << "the arm right of its joint";
    EXPECT_EQ(at(-2.5f, 5.5f), at(-0.6f, 0.4f)) << "the background beside the body";
    EXPECT_EQ(at(-2.5f, 5.5f), at(0.5f, 0.2f)) << "no glow on the effect bone";
}

// The sample button's animated character on the UI canvas (800 x 600 reference, width and height matched
// halfway): its body and head where the bones put them at the button's left end, and its arm beside the body,
// wherever an idle flourish may have turned it.
TEST_F(GameRunTest, TheScreenshotShowsTheButtonsCharacterAtTheButtonsLeftEnd)
{
    int status = -1;
    const std::string output = PlayGame(
        {"-scene", showcase_scene::kSceneName, "-screenshot", m_Folder.Path("button.png")}, status, "60", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Skeleton data asset")) << "no refusal";
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("button.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / 800 * float(height) / 600);
    // A canvas point, from the canvas's centre with y up.
    const auto at = [&](float x, float y)
    {
        const uint32_t column = std::min(width - 1, uint32_t(std::max(0.0f, float(width) / 2 + x * scale)));
        const uint32_t row = std::min(height - 1, uint32_t(std::max(0.0f, float(height) / 2 - y * scale)));
        const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // The button spans (0, -430) to (200, -370); the character's root stands at (30, -406).
    EXPECT_EQ((Rgb{255, 200, 0}), at(30, -412)) << "the body, 30 square about the root";
    EXPECT_EQ((Rgb{255, 200, 0}), at(20, -396));
    EXPECT_EQ((Rgb{120, 40, 200}), at(30, -384)) << "the head on its bone 22 above";
    EXPECT_EQ(at(185, -425), at(8, -384)) << "the button's own colour beside the head";
    bool arm = false;
    for (float x = 46; x <= 62 && !arm; x += 1)
        for (float y = -410; y <= -380 && !arm; y += 1)
            arm = at(x, y) == Rgb{255, 80, 160};
    EXPECT_TRUE(arm) << "the arm right of the body";
}

TEST_F(PlayerRunTest, ASeedThatIsNoWholeNumberOf32BitsOrAnOptionWithoutItsValueIsAUsageError)
{
    const struct
    {
        std::vector<std::string> options;
        const char* message;
    } cases[] = {
        {{"-seed", "abc"}, "-seed takes a whole number of 32 bits, not \"abc\""},
        {{"-seed", "4294967296"}, "-seed takes a whole number of 32 bits, not \"4294967296\""},
        {{"-seed", "1.5"}, "-seed takes a whole number of 32 bits"},
        {{"-seed"}, "-seed takes a whole number of 32 bits"},
        {{"-input"}, "-input takes a script file"},
        {{"-timestep", "0"}, "-timestep takes a number of seconds from 0.001 in decimal digits"},
        {{"-timestep", "0.0009"}, "-timestep takes a number of seconds from 0.001 in decimal digits"},
        {{"-timestep", "-0.1"}, "(0.02, not 2e-2), not \"-0.1\""},
        {{"-timestep", "1e-2"}, "(0.02, not 2e-2), not \"1e-2\""},
        {{"-timestep", "inf"}, "(0.02, not 2e-2), not \"inf\""},
        {{"-timestep", "0.1.2"}, "-timestep takes a number of seconds from 0.001"},
        {{"-timestep"}, "-timestep takes a number of seconds from 0.001"},
        {{"-timestep", "1e-9"}, "-timestep takes a number of seconds from 0.001 in decimal digits with at most one "
                                "point (0.02, not 2e-2), not \"1e-9\""},
        {{"-timestep", "1e30"}, "in decimal digits with at most one point (0.02, not 2e-2), not \"1e30\""},
        {{"-frames", "1e3"}, "-frames takes a non-negative whole number, not \"1e3\""},
        {{"-screenshot-supersize", "17"}, "-screenshot-supersize takes a whole number from 1 to 16, not \"17\""},
    };
    for (const auto& c : cases)
    {
        std::vector<std::string> args = {BuiltProgram("zorva-player")};
        args.insert(args.end(), c.options.begin(), c.options.end());
        int status = -1;
        const std::string output = RunProgram(args, status);
        EXPECT_EQ(2, status) << output;
        EXPECT_NE(std::string::npos, output.find("usage: zorva-player")) << output;
        EXPECT_NE(std::string::npos, output.find(c.message)) << output;
    }
}

// "-level" is the game's, but a value that can be no level number is refused before anything starts: one line, the
// usage left out, status 2.
TEST_F(PlayerRunTest, ALevelOptionThatIsNoLevelNumberEndsTheRunWithOneLineAndStatus2)
{
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"-level", "0"}, {"-level", "-3"}, {"-level", "abc"}, {"-level", "1.5"},
          {"-level", "2147483648"}, {"-frames", "5", "-level"}})
    {
        std::vector<std::string> args = {BuiltProgram("zorva-player")};
        args.insert(args.end(), options.begin(), options.end());
        int status = -1;
        const std::string output = RunProgram(args, status);
        EXPECT_EQ(2, status) << output;
        const std::string value = options.back() == "-level" ? "" : options.back();
        EXPECT_EQ("-level takes a level number from 1, not \"" + value + "\"\n", output);
    }
}

namespace
{
// A word as the shell reads it back: in single quotes, each of its own quotes closed, escaped and opened again.
std::string ShellWord(const std::string& word)
{
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}
} // namespace

// A command line the player cannot do as written ends the run with status 2 and one line that says what was wrong,
// within seconds and writing nothing; one it can do is taken. Each row is a first start's command line, as a new
// user types it: the sample data, player folders that hold only the consent, and an empty working folder, which
// must stay empty. The refusals of what the line alone shows come before anything starts and are the first line
// printed; those that need the data (the build's scenes, the chapter's levels) follow the start's lines.
TEST_F(GameRunTest, ACommandLineThePlayerCannotDoEndsAtOnceWithOneLineAndStatus2AndOneItCanDoIsTaken)
{
    BuildGameData();
    // A refused row has no frame limit, so a run that waited for input would last until the kill at 120 s. What
    // the line alone shows is refused at once; a refusal that needs the data comes after the game's start, which a
    // sanitized player on a loaded machine stretches past ten seconds (the start's own frames, not a wait).
    constexpr double kRefusedAtOnceSeconds = 10.0;
    constexpr double kRefusedAfterStartSeconds = 60.0;
    // The first line of a player that starts.
    const std::string launch = "CrashReporter: initialized";
    const std::string usage = "usage: zorva-player [-bundle <folder>]";
    const std::string noScene = "(-scene without a name lists the build's scenes)";
    const struct
    {
        std::vector<std::string> args;
        int status;
        std::string first;
        // A line that comes after the first one; empty for none.
        std::string then;
    } rows[] = {
        {{"-frame", "5"}, 2, "Unknown option -frame (see docs/player.md)", usage},
        {{"-screenshots", "x.png"}, 2, "Unknown option -screenshots (see docs/player.md)", usage},
        {{"-frames", "3", "x.png"}, 2, "No option takes the argument \"x.png\" (see docs/player.md)", usage},
        {{"-screenshot", "-frames", "5"}, 2, "-screenshot takes a file, not the option -frames", usage},
        {{"-audio-file", "-frames", "5"}, 2, "-audio-file takes a file, not the option -frames", usage},
        {{"-frames", "5", "-input"}, 2, "-input takes a script file, not \"\"", usage},
        {{"-timestep", "0.0000001"},
         2,
         "-timestep takes a number of seconds from 0.001 in decimal digits with at most one point (0.02, not 2e-2), "
         "not \"0.0000001\"",
         usage},
        {{"-level", "-frames", "5"}, 2, "-level takes a level number from 1, not the option -frames", ""},
        {{"-scene", ""}, 2, "The build has no scene '' " + noScene, ""},
        {{"-scene", "NoSuchScene"}, 2, launch, "The build has no scene 'NoSuchScene' " + noScene},
        {{"-scene", "-frames", "5"}, 2, launch, "-scene takes the name or path of a scene of the build: Board, "},
        {{"-level", "9999"}, 2, launch, "Level 9999 is not in chapter 0"},
        {{"-seed", "-1", "-frames", "3"}, 0, launch, "Ran 3 frames"},
        {{"-timestep", "0.02", "-frames", "3"}, 0, launch, "Ran 3 frames"},
        {{"-force-gfx-direct", "-frames", "3"}, 0, launch, "Ran 3 frames"},
        {{"-Scene", "Web", "-FRAMES", "3", "-stackTraceLogType", "None"}, 0, launch, "Ran 3 frames"},
    };
    int index = 0;
    for (const auto& row : rows)
    {
        const std::string folder = "row" + std::to_string(++index);
        m_Folder.MakeFolder(folder);
        m_Folder.MakeFolder(folder + "/work");
        m_Folder.MakeFolder(folder + "/Library");
        m_Folder.MakeFolder(folder + "/Library/Preferences");
        m_Folder.WriteFile(folder + "/Library/Preferences/com.zorva.player.prefs", "ni\tconsent.given\t1\n");
        std::string command = "cd " + ShellWord(m_Folder.Path(folder + "/work")) + " && exec timeout -s KILL 120 " +
                              ShellWord(BuiltProgram("zorva-player"));
        for (const std::string& arg :
             {std::string("-bundle"), Bundle(), std::string("-batchmode"), std::string("-documents"),
              m_Folder.Path(folder + "/Documents"), std::string("-library"), m_Folder.Path(folder + "/Library"),
              std::string("-caches"), m_Folder.Path(folder + "/Caches")})
            command += " " + ShellWord(arg);
        for (const std::string& arg : row.args)
            command += " " + ShellWord(arg);
        int status = -1;
        const auto start = std::chrono::steady_clock::now();
        const std::string output = RunProgram({"/bin/sh", "-c", command}, status);
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const std::string shown = command + "\n" + FailureOutput(output);
        EXPECT_EQ(row.status, status) << shown;
        EXPECT_EQ(row.first, output.substr(0, output.find('\n'))) << shown;
        if (!row.then.empty())
        {
            EXPECT_NE(std::string::npos, output.find("\n" + row.then)) << shown;
        }
        EXPECT_TRUE(std::filesystem::is_empty(m_Folder.Path(folder + "/work"))) << shown;
        if (row.status == 0)
            continue;
        EXPECT_LT(seconds, row.first == launch ? kRefusedAfterStartSeconds : kRefusedAtOnceSeconds) << shown;
        // A run refused before its first frame sums up no frames; the game's refusal ends the run as a quit does.
        if (row.then.rfind("Level ", 0) != 0)
        {
            EXPECT_EQ(std::string::npos, output.find("Ran ")) << shown;
            EXPECT_EQ(std::string::npos, output.find("Shut down:")) << shown;
        }
        // What the line alone shows is refused before the player touches its folders.
        if (row.first != launch)
        {
            EXPECT_EQ(row.then.empty() ? 1 : 2, std::count(output.begin(), output.end(), '\n')) << shown;
            EXPECT_FALSE(m_Folder.Exists(folder + "/Documents")) << shown;
            EXPECT_FALSE(m_Folder.Exists(folder + "/Caches")) << shown;
        }
    }
}

// One frame of the scene as the player shows it: the main camera's background in the corners, every piece in its
// colour, and inside the quad the board again, as the board camera rendered it into its texture earlier in the
// same frame.
TEST_F(GameRunTest, TheFrameShowsTheBackgroundEveryPieceAndTheBoardAgainInsideTheRenderTextureQuad)
{
    m_Folder.WriteFile("look.txt", "5 screenshot look.png\n");
    int status = -1;
    const std::string output =
        PlayGame({"-scene", showcase_scene::kSceneName, "-input", m_Folder.Path("look.txt")}, status, "7", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("look.png"), width, height, pixels) && width > 8 && height > 8);
    // The main camera: orthographic, half-height 5, centred on (0, 1); rows from the top.
    const double perUnit = height / 10.0;
    const auto at = [&](double x, double y)
    {
        const int px = int(std::lround(width / 2.0 + x * perUnit));
        const int py = int(std::lround(height / 2.0 - (y - 1.0) * perUnit));
        const uint8_t* p = &pixels[(size_t(py) * width + size_t(px)) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto near = [](std::array<int, 3> shown, std::array<int, 3> expected)
    {
        for (size_t i = 0; i < 3; ++i)
            if (std::abs(shown[i] - expected[i]) > 2)
                return ::testing::AssertionFailure()
                       << "(" << shown[0] << ", " << shown[1] << ", " << shown[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const std::array<int, 3> background = {26, 51, 77};
    const double halfWidth = 0.5 * width / perUnit - 0.05;
    for (const double x : {-halfWidth, halfWidth})
        for (const double y : {-3.95, 5.95})
            EXPECT_TRUE(near(at(x, y), background)) << "corner " << x << ", " << y;

    using namespace board_view;
    const std::array<int, 3> boardBackground = {int(std::lround(kBackground[0] * 255)),
                                                int(std::lround(kBackground[1] * 255)),
                                                int(std::lround(kBackground[2] * 255))};
    // A point of the board camera's view, where the quad shows it.
    const auto inQuad = [&](double x, double y)
    {
        const double u = (x - (kCameraX - kCameraSize)) / (2.0 * kCameraSize);
        const double v = (y - (kCameraY - kCameraSize)) / (2.0 * kCameraSize);
        return at(kQuadX + (u - 0.5) * kQuadSide, kQuadY + (v - 0.5) * kQuadSide);
    };
    // Each piece where its light spot does not reach; the purple one (4) under the marker ring's dim centre.
    const std::array<int, 3> frame = {230, 230, 240};
    const double dim = 64.0 / 255.0;
    const auto blend = [](std::array<int, 3> under, const std::array<int, 3>& over, double alpha)
    {
        for (size_t c = 0; c < 3; ++c)
            under[c] = int(std::lround(under[c] * (1 - alpha) + over[c] * alpha));
        return under;
    };
    for (int colour = 0; colour < kBoardPieceColours; ++colour)
    {
        const uint8_t* rgb = BoardPieceColour(colour);
        const std::array<int, 3> own = {rgb[0], rgb[1], rgb[2]};
        const std::array<int, 3> piece = colour == 4 ? blend(own, frame, dim) : own;
        const double x = colour % 3 + 0.1875;
        const double y = colour / 3 - 0.125;
        EXPECT_TRUE(near(at(x, y), piece)) << "piece " << colour;
        EXPECT_TRUE(near(inQuad(x, y), piece)) << "the quad's piece " << colour;
    }
    // Between the pieces (away from the first, which a script enlarges) the panel's dim centre over the board
    // camera's own background, and that background above and below the panel.
    EXPECT_TRUE(near(inQuad(1.5, 0.0), blend(boardBackground, frame, dim)));
    EXPECT_TRUE(near(inQuad(-0.3, 1.8), boardBackground));
    EXPECT_TRUE(near(inQuad(2.3, -0.8), boardBackground));
}

TEST_F(GameRunTest, TheFirstSceneBootsTheGameThroughTheStartUpIntoTheMenu)
{
    int status = -1;
    const std::string output = PlayGame({}, status);
    EXPECT_EQ(0, status);
    // The start-up scene is active while the menu scene loads beside it; chapter 0 and the next one come from
    // the application package (the server cannot be reached here), which answers Succeeded, so the start-up
    // finishes at once: only then does the menu scene become active and the flow enter the menu.
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(
        InOrder(output, {"Probe: active scene changed from \"Board\" to \"Startup\"", "Probe: scene loaded: \"Menu\"",
                         "Content update pass (application package) ended: manifest installed.",
                         "Content update finished", "Probe: active scene changed from \"Startup\" to \"Menu\"",
                         "Level buttons refreshed: ", "Ran 300 frames"}))
        << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Start-up: content check")) << "no second check";
    EXPECT_EQ(std::string::npos, output.find("GameFlow.StateChanged: Battle")) << "without -level the menu stays";
    // The scene changes' sweeps of unused assets keep the clips of the audio database the game registered.
    EXPECT_EQ(std::string::npos, output.find("PlayOneShot was called with a null audio clip."));
    EXPECT_EQ(std::string::npos, output.find("runtime error"));
    EXPECT_EQ(std::string::npos, output.find("Sanitizer"));
    // The player's own count after its shutdown: the main thread alone.
    EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n")) << FailureOutput(output);
    // The consent came from the preferences, and the run's own files stayed in its folders.
    EXPECT_TRUE(m_Folder.Exists("Documents/profile.json"));
}

// A run ended at any point of its start-up, a scene load under way or not, shuts down without an error line: no
// class table or script constructor lookup fails, not even for a web request's answer that the game logs while
// the engine's managers are already gone. Ended by its frame limit before its first frame (the first scene still
// loading behind the splash screen) or after a few, and by SIGTERM as the menu's scene begins to load. "Ran N
// frames" counts the frames that took input: the showcase's spinner saw those and the ones under the splash
// screen's fade before them.
TEST_F(GameRunTest, ARunEndedAtAnyPointOfItsStartPrintsNoLookupErrorsAndCountsTheFramesThatTookInput)
{
    BuildGameData();
    const struct
    {
        const char* frames;
        bool showcase;
        const char* endAt; // a line after which the run is sent SIGTERM; empty: the frame limit ends it
    } cases[] = {{"0", false, ""}, {"1", false, ""}, {"5", true, ""}, {"10", false, ""},
                 {"300", false, "Probe: scene loaded: \"Startup\""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.frames) + " frames" + (c.endAt[0] != 0 ? std::string(", ended at ") + c.endAt : ""));
        int status = -1;
        const std::vector<std::string> options =
            c.showcase ? std::vector<std::string>{"-scene", showcase_scene::kSceneName} : std::vector<std::string>{};
        const std::string output = c.endAt[0] != 0
                                       ? RunProgramUntil(GameCommand(options, c.frames, true), c.endAt, SIGTERM, 120, status)
                                       : RunGame(options, status, c.frames);
        EXPECT_EQ(0, status) << FailureOutput(output);
        if (c.endAt[0] == 0)
        {
            EXPECT_NE(std::string::npos, output.find("Ran " + std::string(c.frames) + " frames\n"));
        }
        if (c.showcase)
        {
            const size_t spinner = output.find("Spinner: OnDisable after ");
            ASSERT_NE(std::string::npos, spinner) << FailureOutput(output);
            EXPECT_GT(std::atoi(output.c_str() + spinner + 25), 5) << output.substr(spinner, 60);
        }
        // A user reads only real messages.
        EXPECT_EQ(std::string::npos, output.find("Unable to find"))
            << output.substr(output.find("Unable to find"), 300);
        EXPECT_EQ(std::string::npos, output.find("MissingMethodException"));
        EXPECT_EQ(std::string::npos, output.find("runtime error"));
        EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n")) << FailureOutput(output);
    }
}

TEST_F(GameRunTest, AProgressFileCutByAKilledRunIsKeptAsideAndTheStartReachesTheMenu)
{
    m_Folder.MakeFolder("Documents");
    const std::string cut = "[\n  {\n    \"Level\": 1,\n    \"Stars\": 2,\n    \"Be";
    m_Folder.WriteFile("Documents/progressData.json", cut);
    int status = -1;
    const std::string output = PlayGame({}, status);
    EXPECT_EQ(0, status);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(InOrder(output, {"The level progress could not be read and was kept as ", "Level buttons refreshed: "}))
        << FailureOutput(output);
    size_t errors = 0;
    for (size_t at = output.find("The level progress could not be read"); at != std::string::npos;
         at = output.find("The level progress could not be read", at + 1))
        ++errors;
    EXPECT_EQ(1u, errors);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(cut, m_Folder.ReadFile("Documents/progressData.json.unreadable"));
    EXPECT_EQ('[', m_Folder.ReadFile("Documents/progressData.json").front()) << "a new list was written";
}

TEST_F(GameRunTest, TheLevelOptionPlaysThatLevelFromTheMenuAndTheBattlePrintsItsBoard)
{
    int status = -1;
    const std::string output = PlayGame({"-level", "1"}, status);
    EXPECT_EQ(0, status);
    // The flow reports the menu after entering it, and on a slow machine the menu's entry may already have opened
    // the level by then: the menu's report is looked for on its own.
    EXPECT_NE(std::string::npos, output.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(InOrder(output, {"Menu: level popup plays level 1 of chapter 0 at cost 5", "Board:\n",
                                 "GameFlow.StateChanged: Battle"}))
        << FailureOutput(output);
    // The level's placeholders were drawn: 9 rows of 7 colours, the enemy in its cell, and no ready line.
    const size_t at = output.find("Board:\n");
    ASSERT_NE(std::string::npos, at);
    std::vector<std::vector<std::string>> board;
    std::istringstream lines(output.substr(at + 7));
    for (std::string line; board.size() < 9 && std::getline(lines, line);)
    {
        std::istringstream cells(line);
        board.emplace_back(std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>());
    }
    ASSERT_EQ(9u, board.size());
    for (size_t row = 0; row < board.size(); ++row)
    {
        ASSERT_EQ(7u, board[row].size()) << row;
        for (size_t column = 0; column < 7; ++column)
        {
            const std::string& cell = board[row][column];
            if (row == 4 && column == 3)
            {
                EXPECT_EQ('u', cell[0]) << "the enemy keeps its cell";
            }
            else
            {
                EXPECT_TRUE(cell.size() == 1 && cell[0] >= '1' && cell[0] <= '6')
                    << row << "," << column << ": " << cell;
            }
            const bool rowRun = column >= 2 && cell == board[row][column - 1] && cell == board[row][column - 2];
            const bool columnRun = row >= 2 && cell == board[row - 1][column] && cell == board[row - 2][column];
            EXPECT_FALSE(rowRun || columnRun) << row << "," << column;
        }
    }
    EXPECT_EQ(std::string::npos, output.find("runtime error"));
    EXPECT_EQ(std::string::npos, output.find("Sanitizer"));

    // A level the chapter does not have is a refused option: once the menu has read the chapter, one line says so
    // and the run ends with status 2, before the battle and long before its frame limit.
    const std::string missing = PlayGame({"-level", "9"}, status);
    EXPECT_EQ(2, status) << FailureOutput(missing);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, missing.find("GameFlow.StateChanged: Menu"));
    const size_t refusal = missing.find("Level 9 is not in chapter 0\n");
    ASSERT_NE(std::string::npos, refusal) << FailureOutput(missing);
    // One line: no stack trace and no file line after it, and no second refusal.
    const std::string after = missing.substr(refusal + 28, 200);
    EXPECT_EQ(std::string::npos, after.find("(at ")) << after;
    EXPECT_EQ(std::string::npos, after.find("(Filename:")) << after;
    EXPECT_EQ(missing.rfind("is not in chapter"), refusal + 8);
    EXPECT_EQ(std::string::npos, missing.find("GameFlow.StateChanged: Battle"));
    EXPECT_EQ(std::string::npos, missing.find("Ran 300 frames"));

    // An installed level file that cannot be played (its stage leaves the map) is refused at the level's start,
    // naming the key: the run stays in the menu.
    std::string installed;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(m_Folder.Path("Documents")))
        if (entry.path().filename() == "level000001_1.json")
            installed = entry.path().string();
    ASSERT_FALSE(installed.empty());
    std::filesystem::copy_file(std::string(ZORVA_SOURCE_DIR) + "/game/Tests/Levels/stage-past-map.json", installed,
                               std::filesystem::copy_options::overwrite_existing);
    const std::string refused = RunGame({"-level", "1"}, status);
    EXPECT_EQ(0, status);
    // The flow reports the menu after entering it; its entry sequence may already have run by then (its first
    // await finds the short delay over when the machine is slow), so the report is looked for on its own.
    EXPECT_NE(std::string::npos, refused.find("GameFlow.StateChanged: Menu"));
    EXPECT_TRUE(InOrder(refused, {"Menu: level popup plays level 1 of chapter 0",
                                  "Level 1 cannot be played: \"stages\": stage 0 from (0, 0) to (7, 10)"}))
        << FailureOutput(refused);
    EXPECT_EQ(std::string::npos, refused.find("GameFlow.StateChanged: Battle"));
}

// The battle HUD over level 1's board, read from the screenshot: the top bar, the moves box with the level's
// 20 moves in its ink, one goal icon for its one mission, the bottom bar, and the board between them undimmed.
// The shot is the first-move run's, before its first move: the HUD shows there as it does at any later frame
// before a move (the seed changes only the board).
TEST_F(FirstMoveRunTest, TheLevelOptionShowsTheBattleHudWithTheLevelsMovesAndGoalsOverTheBoard)
{
    using namespace game_ui;
    int status = -1;
    const std::string output = PlayFirstMoveRun(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    ASSERT_TRUE(InOrder(output, {"Menu: level popup plays level 1", "GameFlow.StateChanged: Battle"}));
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("before.png"), width, height, pixels) && width > 0 && height > 0);
    const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
    const auto pixel = [&](int32_t column, int32_t row)
    {
        const uint8_t* p = &pixels[(size_t(row) * width + size_t(column)) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    // Canvas points from the centre, y up.
    const auto at = [&](float x, float y)
    { return pixel(int32_t(float(width) / 2 + x * scale), int32_t(float(height) / 2 - y * scale)); };
    const auto colour = [](const float (&rgb)[3])
    { return Rgb{int(std::lround(rgb[0] * 255)), int(std::lround(rgb[1] * 255)), int(std::lround(rgb[2] * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted, int tolerance = 2)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > tolerance)
                return ::testing::AssertionFailure() << "(" << seen[0] << ", " << seen[1] << ", " << seen[2]
                                                     << "), not (" << wanted[0] << ", " << wanted[1] << ", "
                                                     << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const Rgb bar = colour(kHudBarColour);
    EXPECT_TRUE(near(at(kHudTopBar.x + 180, kHudTopBar.y + 80), bar)) << "the top bar";
    EXPECT_TRUE(near(at(kHudBottomBar.x + 480, kHudBottomBar.y), bar)) << "the bottom bar";
    EXPECT_TRUE(near(at(kMovesBox.x + 90, kMovesBox.y - 70), colour(kMovesBoxColour))) << "the moves box's corner";
    EXPECT_TRUE(near(at(kPauseButton.x - 50, kPauseButton.y + 50), colour(kPauseColour))) << "the pause button";

    // The moves' ink: the text colour across the box's middle, on both sides of its centre (two digits, 20).
    const Rgb ink = colour(kMovesTextColour);
    int left = 0;
    int right = 0;
    for (float x = kMovesBox.x - kMovesBox.width / 2; x < kMovesBox.x + kMovesBox.width / 2; x += 1 / scale)
        for (float y = kMovesBox.y - 40; y <= kMovesBox.y + 40; y += 1 / scale)
            if (near(at(x, y), ink, 40))
                ++(x < kMovesBox.x ? left : right);
    EXPECT_GT(left, 100) << "the first digit";
    EXPECT_GT(right, 100) << "the second digit";

    // The goals' row: one icon of the goal colour, at the row's left.
    const Rgb icon = colour(kGoalIconColour);
    int runs = 0;
    bool inside = false;
    const float iconY = kGoalRow.y + 25;
    for (float x = kGoalRow.x - kGoalRow.width / 2; x < kGoalRow.x + kGoalRow.width / 2; x += 1 / scale)
    {
        const bool here = near(at(x, iconY), icon);
        runs += here && !inside ? 1 : 0;
        inside = here;
    }
    EXPECT_EQ(1, runs) << "one mission, one goal icon";
    EXPECT_TRUE(near(at(kGoalRow.x - kGoalRow.width / 2 + kGoalWidth / 2, iconY), icon)) << "the first goal's place";

    // Under the icon, the goal's count in white: the copied view writes its own label, not the prefab's hidden
    // one (whose build-time text is empty). Level 1's one mission counts 1: one narrow digit.
    const Rgb white{255, 255, 255};
    const float countX = kGoalRow.x - kGoalRow.width / 2 + kGoalWidth / 2;
    const float countY = kGoalRow.y - 40;
    int lit = 0;
    for (float x = countX - kGoalWidth / 2; x < countX + kGoalWidth / 2; x += 1 / scale)
        for (float y = countY - 40; y <= countY + 40; y += 1 / scale)
            if (near(at(x, y), white, 60))
                ++lit;
    EXPECT_GT(lit, 15) << "the goal's count";
    EXPECT_LT(lit, 0.25f * kGoalWidth * 80 * scale * scale) << "one digit, not a filled box";
}

TEST_F(FirstMoveRunTest, ASwipeOverAPieceOfTheDrawnBoardPlaysTheModelsMoveAndTheSettledBoardIsDrawn)
{
    // The model's own first move of level 1 with seed 1 and the board it settles to, from the board-play tool.
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    std::istringstream after(played.substr(played.find('\n', played.find("turn 1 swap (")) + 1));
    const PrintedBoard settled = ReadBoardLines(after, 9);
    ASSERT_EQ(9u, settled.size()) << played;

    const std::string output = PlayFirstMoveRun(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard initial = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, initial.size());
    ASSERT_NE(initial, settled) << "the move changes the board";
    EXPECT_TRUE(InOrder(output, {"ScreenHandover: ", " off in Battle", "Swap played", "Swap made a run"}))
        << FailureOutput(output);
    // Each piece of the model's board in its colour at its cell, before the move and once it has settled.
    EXPECT_EQ("", MismatchedCells(initial, m_Folder.Path("before.png")));
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("after.png")));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

// The tutorial level under a fixed time step: at its first turn every cell is shaded but the two of step 0, whose
// pieces show at full colour while the others are dimmed, and the hand swipes to the right from the first of them
// between three frames; the scripted swipe of that piece to the right makes step 1 show its own two cells in full
// colour, and the cell that step 0 named is shaded again.
TEST_F(GameRunTest, TheTutorialLevelShadesAllButItsStepsCellsAndItsHandSwipesUntilTheStepIsPlayed)
{
    // The board's own tutorial alone: the level's quest (106) counts as done, so its messages stay away; the
    // level itself is not, so the board still guides it.
    {
        int first = -1;
        const std::string boot = PlayGame({}, first, "5");
        ASSERT_EQ(0, first) << FailureOutput(boot);
        std::string profile = m_Folder.ReadFile("Documents/profile.json");
        const size_t ids = profile.find("\"QuestIds\"");
        ASSERT_NE(std::string::npos, ids) << profile;
        const size_t open = profile.find('[', ids);
        profile.insert(open + 1, profile[open + 1] == ']' ? "106" : "106,");
        m_Folder.WriteFile("Documents/profile.json", profile);
    }
    const float perUnit = 1334.0f / 14.5f;
    const float x = 375.0f + (3.0f - 3.0f) * perUnit, y = 667.0f + (4.0f - 5.0f) * perUnit;
    char script[320];
    std::snprintf(script, sizeof(script),
                  "50 screenshot first.png\n52 screenshot second.png\n54 screenshot third.png\n"
                  "55 down %.0f %.0f\n56 move %.0f %.0f\n57 up %.0f %.0f\n120 screenshot after.png\n",
                  x, y, x + perUnit / 2, y, x + perUnit / 2, y);
    m_Folder.WriteFile("tutorial.txt", script);
    int status = -1;
    const std::string output =
        PlayGame({"-level", "6", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("tutorial.txt")}, status,
                 "125", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    // The shade, frame and hand are among the built prefabs.
    for (size_t at = output.find(" has no view prefab"); at != std::string::npos;
         at = output.find(" has no view prefab", at + 1))
    {
        const std::string line = output.substr(output.rfind('\n', at) + 1, at - output.rfind('\n', at) - 1);
        EXPECT_EQ(std::string::npos, line.find("Tutorial/")) << line;
    }

    // Full colour on the cells of the step, the colour under the shade elsewhere.
    // After the swipe the two pieces of step 0 have traded cells; only column 4 falls.
    bool swapped = false;
    const auto colourAt = [&](int column, int row)
    { return swapped && column == 3 && row == 4 ? TutorialColour(4, 4) : TutorialColour(column, row); };
    const auto expectCells = [&](const std::string& png, const std::vector<std::pair<int, int>>& lit,
                                 const std::vector<std::pair<int, int>>& shaded)
    {
        SCOPED_TRACE(png);
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(png), width, height, pixels) && width > 0);
        for (const auto& [column, row] : lit)
        {
            const uint8_t* full = BoardPieceColour(colourAt(column, row) - 1);
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, float(column) + 0.25f, float(row) + 0.1f), full))
                << "lit " << column << "," << row;
        }
        for (const auto& [column, row] : shaded)
        {
            const uint8_t* full = BoardPieceColour(colourAt(column, row) - 1);
            const Rgb dim = Blend({full[0], full[1], full[2]}, {0, 0, 0}, 0.7f);
            const uint8_t wanted[3] = {uint8_t(dim[0]), uint8_t(dim[1]), uint8_t(dim[2])};
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, float(column) + 0.25f, float(row) + 0.1f), wanted))
                << "shaded " << column << "," << row;
        }
    };
    expectCells("first.png", {{3, 4}, {4, 4}},
                {{0, 0}, {2, 0}, {2, 4}, {5, 4}, {3, 3}, {3, 5}, {0, 2}, {1, 2}, {5, 8}});

    // The hand stands right of and below the first cell's centre and swipes along x, never along y.
    int counts[3] = {};
    const float hands[3] = {HandX(m_Folder.Path("first.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[0]),
                            HandX(m_Folder.Path("second.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[1]),
                            HandX(m_Folder.Path("third.png"), 2.6f, 4.6f, 3.5f, 4.0f, counts[2])};
    for (int i = 0; i < 3; ++i)
        EXPECT_GT(counts[i], 50) << "frame " << i;
    EXPECT_GT(std::max({std::abs(hands[1] - hands[0]), std::abs(hands[2] - hands[1])}), 0.05f)
        << hands[0] << " " << hands[1] << " " << hands[2];

    // Step 1: the pieces of column 0 and 1, row 2, and the cell of step 0 that kept its piece is shaded.
    swapped = true;
    expectCells("after.png", {{0, 2}, {1, 2}}, {{3, 4}, {0, 0}, {2, 0}, {0, 3}, {1, 1}});
    int afterCount = 0;
    HandX(m_Folder.Path("after.png"), 2.6f, 4.6f, 3.5f, 4.0f, afterCount);
    EXPECT_EQ(0, afterCount) << "step 0's hand is gone";
    // Step 1's pulsing hand stands where a hand rests on the first of its cells, wherever step 0's hand was left.
    int pulseCount = 0;
    const float pulse = HandX(m_Folder.Path("after.png"), -0.5f, 1.5f, 1.5f, 2.0f, pulseCount);
    EXPECT_GT(pulseCount, 20);
    EXPECT_NEAR(0.2f, pulse, 0.05f);
}

// Level 3 under a fixed time step, its quest not yet played: the quest arms when the level starts and, at the
// board's first guidance, the tutorial overlay shows the mentor's panel with the first opening message, and no
// highlight over the board at the messages' anchor (3, where nothing is pointed at); a tap on the continue button
// shows the second message in the same places, a second tap closes the sequence, which completes the quest and
// takes the overlay away, and the profile lists quest 103 and level 3 as done.
TEST_F(GameRunTest, Level3sQuestShowsItsOpeningMessagesInTheOverlayOneTapAtATimeAndRecordsItself)
{
    const float scale = std::sqrt(750.0f / game_ui::kReferenceWidth * 1334.0f / game_ui::kReferenceHeight);
    const auto touch = [&](const game_ui::Box& box)
    {
        return std::to_string(std::lround(375.0f + box.x * scale)) + " " +
               std::to_string(std::lround(667.0f + box.y * scale));
    };
    const std::string next = touch(game_ui::kTutorialContinue);
    m_Folder.WriteFile("quest.txt", "65 screenshot first.png\n70 down " + next + "\n71 up " + next +
                                        "\n85 screenshot second.png\n90 down " + next + "\n91 up " + next +
                                        "\n110 screenshot closed.png\n");
    // A first run writes the profile. A profile whose quests never ran sends the player to the first level's
    // teaching instead: the last quest id says the player has been there, and no quest is completed.
    int status = -1;
    const std::string first = PlayGame({}, status, "5");
    ASSERT_EQ(0, status) << FailureOutput(first);
    std::string profile = m_Folder.ReadFile("Documents/profile.json");
    const std::string fresh = "\"QuestProgress\":{\"Counter\":0,\"QuestIds\":[],\"LevelIds\":[]";
    const size_t quests = profile.find(fresh);
    ASSERT_NE(std::string::npos, quests) << profile;
    profile.replace(quests, fresh.size(), "\"QuestProgress\":{\"Counter\":100,\"QuestIds\":[],\"LevelIds\":[]");
    m_Folder.WriteFile("Documents/profile.json", profile);
    const std::string output = RunGame(
        {"-level", "3", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("quest.txt")}, status, "120", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));

    struct Shot
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        Rgb At(int x, int y) const
        {
            const uint8_t* p = &pixels[(size_t(y) * width + size_t(x)) * 4];
            return {p[0], p[1], p[2]};
        }
    };
    std::map<std::string, Shot> shots;
    for (const char* png : {"first.png", "second.png", "closed.png"})
    {
        Shot& shot = shots[png];
        ASSERT_TRUE(ReadPNG(m_Folder.Path(png), shot.width, shot.height, shot.pixels) && shot.width == 750 &&
                    shot.height == 1334)
            << png;
    }
    // Screen pixels from the top left of a canvas point.
    const auto screen = [&](float x, float y)
    { return std::make_pair(int(std::lround(375.0f + x * scale)), int(std::lround(667.0f - y * scale))); };
    const game_ui::Box& panel = game_ui::kTutorialPanelLayouts[0];
    const uint8_t cream[3] = {uint8_t(std::lround(game_ui::kTutorialPanelColour[0] * 255)),
                              uint8_t(std::lround(game_ui::kTutorialPanelColour[1] * 255)),
                              uint8_t(std::lround(game_ui::kTutorialPanelColour[2] * 255))};
    const auto [cornerX, cornerY] = screen(panel.x - panel.width / 2 + 30, panel.y + panel.height / 2 - 20);
    // The caption's line: its dark text pixels, and where they stand.
    const auto captionInk = [&](const Shot& shot)
    {
        std::vector<int> ink;
        const auto [x0, y0] = screen(panel.x - panel.width / 2 + 10, game_ui::kTutorialCaption.y + 30);
        const auto [x1, y1] = screen(panel.x + panel.width / 2 - 10, game_ui::kTutorialCaption.y - 30);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
            {
                const Rgb p = shot.At(x, y);
                if (p[0] + p[1] + p[2] < 200)
                    ink.push_back(y * 750 + x);
            }
        return ink;
    };
    for (const char* png : {"first.png", "second.png"})
    {
        SCOPED_TRACE(png);
        EXPECT_TRUE(Near(shots[png].At(cornerX, cornerY), cream)) << "the mentor's panel";
        EXPECT_GT(captionInk(shots[png]).size(), 200u) << "the message's text on the panel";
    }
    EXPECT_FALSE(Near(shots["closed.png"].At(cornerX, cornerY), cream)) << "the panel is gone";
    EXPECT_NE(captionInk(shots["first.png"]), captionInk(shots["second.png"])) << "another text";

    // The messages stand at anchor 3, where nothing of the sample UI is pointed at: no highlight lightens the
    // board there, which shows the same with the overlay and once it is gone.
    const game_ui::Box& anchor = game_ui::kTutorialMentorTargets[3];
    const auto lighter = [&](float x, float y)
    {
        const auto [px, py] = screen(x, y);
        const Rgb with = shots["second.png"].At(px, py), without = shots["closed.png"].At(px, py);
        return (with[0] + with[1] + with[2]) - (without[0] + without[1] + without[2]);
    };
    EXPECT_NEAR(0, lighter(anchor.x - anchor.width / 2 + 10, anchor.y), 6) << "inside the anchor's box";
    EXPECT_NEAR(0, lighter(anchor.x + anchor.width / 2 - 10, anchor.y - anchor.height / 2 + 10), 6);
    EXPECT_NEAR(0, lighter(anchor.x, anchor.y), 6);

    const std::string saved = m_Folder.ReadFile("Documents/profile.json");
    EXPECT_NE(std::string::npos, saved.find("\"QuestIds\":[103],\"LevelIds\":[3]")) << saved;
}

// The whole board as a player sees it before the first move: every cell's flat tile under its piece (the tile's
// colour in the corners the round piece leaves, the piece's own colour on it), the backdrop's background between
// the tiles, below the board the background and the frame's inner and outer bands in that order, and the battle
// camera's clear colour above the frame. The immediate-mode GUI sample draws in a scene of its own: where its box
// and its scroll area would be, the battle shows.
TEST_F(IdleBoardRunTest, EveryCellsTileDrawsUnderItsPieceAndTheFramedBackdropAroundTheBoard)
{
    int status = -1;
    m_Folder.WriteFile("idle.txt", IdleBoardRun::Script());
    const std::string output =
        PlayGameShared(IdleBoardRun::Options(m_Folder), status, std::to_string(IdleBoardRun::kFrames).c_str());
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"ScreenHandover: Main_Camera off in Battle", "Board:\n"})) << FailureOutput(output);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard board = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, board.size());
    EXPECT_TRUE(ShowsFramedBoard(board, m_Folder.Path("board.png")));

    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("board.png"), width, height, pixels) && width > 0 && height > 0);
    ASSERT_LT(height, 2 * width);
    const auto at = [&](float x, float y) { return BattlePixelAt(pixels, width, height, x, y); };
    using namespace battle_scene;
    const uint8_t clear[3] = {uint8_t(std::lround(kBackground[0] * 255)), uint8_t(std::lround(kBackground[1] * 255)),
                              uint8_t(std::lround(kBackground[2] * 255))};
    // Above the frame (its outer band ends 1.05 above the top row's edge) the clear colour.
    EXPECT_TRUE(Near(at(3.0f, 10.0f), clear)) << "the clear colour above the frame";
    // The GUI's box (10, 1150, 220, 140) and its scroll area of labels (160, 110, 130, 90), in screen pixels from
    // the top left, where the battle shows the backdrop's background under the board and the clear colour between
    // the HUD's top bar and the frame.
    const auto screen = [&](uint32_t x, uint32_t y)
    {
        const uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
        return Rgb{p[0], p[1], p[2]};
    };
    EXPECT_TRUE(Near(screen(120, 1180), kBackgroundColour)) << "the GUI's box is gone";
    EXPECT_TRUE(Near(screen(225, 180), clear)) << "the GUI's scroll area is gone";
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
    EXPECT_EQ(std::string::npos, output.find("has no view prefab"));
}

TEST_F(FirstMoveRunTest, TheEnemyStandsOnItsCellAndAfterTheStrikeItsBarIsFilledToItsHealthFraction)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    int enemyColumn = 0, enemyRow = 0, health = 0, most = 0;
    const size_t line = played.find("health (");
    ASSERT_NE(std::string::npos, line) << played;
    ASSERT_EQ(4, std::sscanf(played.c_str() + line, "health (%d, %d) %d of %d", &enemyColumn, &enemyRow, &health,
                             &most));
    ASSERT_TRUE(health > 0 && health < most) << "the first move strikes the enemy and leaves it standing: " << played;

    const std::string output = PlayFirstMoveRun(status);
    ASSERT_TRUE(PlayedTheSwap(status, output));

    using namespace battle_scene;
    const uint8_t body[3] = {240, 140, 20};
    const auto read = [&](const char* name, std::vector<uint8_t>& pixels, uint32_t& width, uint32_t& height)
    { return ReadPNG(m_Folder.Path(name), width, height, pixels) && width > 0 && height > 0 && height < 2 * width; };
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(read("before.png", pixels, width, height));
    const float ux = float(enemyColumn), uy = float(enemyRow);
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux - 0.25f, uy - 0.25f), body)) << "the enemy's body";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux + 0.42f, uy + 0.42f), kCellColour))
        << "its cell's tile around it";
    EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, ux, uy + 0.5f), kBarFrameColour, 6))
        << "no bar before the first hit";

    ASSERT_TRUE(read("after.png", pixels, width, height));
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, ux - 0.25f, uy - 0.25f), body)) << "the enemy stands";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, ux, uy, health, most));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

TEST_F(GameRunTest, TheBarrierDrawsOverItsRowUntilAMatchBreaksItAndTheStruckEnemyAndCounterShowWhatTheyHaveLeft)
{
    // Level 7: the barrier along row 8 from column 1 to 3, the enemy at column 6, a counter of six hits at
    // column 0. The board's best move strikes the barrier until it falls and the enemy once; its next one makes a
    // line of three in row 3, each of whose pieces strikes the counter, the unit nearest to it.
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000007_1.json";
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    ASSERT_EQ(std::string::npos, played.find("health (1, 8)")) << "the move breaks the barrier: " << played;
    ASSERT_NE(std::string::npos, played.find("health (0, 8) 6 of 6")) << "and leaves the counter: " << played;
    int health = 0, most = 0;
    ASSERT_TRUE(ReadHealth(played, 6, 8, health, most));
    ASSERT_TRUE(health > 0 && health < most) << "the move strikes the enemy and leaves it standing: " << played;

    const std::string next = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "2"}, status);
    ASSERT_EQ(0, status) << next;
    int column2 = 0, row2 = 0, dx2 = 0, dy2 = 0;
    const size_t turn = next.find("turn 2 swap (");
    ASSERT_NE(std::string::npos, turn) << next;
    ASSERT_EQ(4, std::sscanf(next.c_str() + turn, "turn 2 swap (%d, %d) by (%d, %d)", &column2, &row2, &dx2, &dy2));
    ASSERT_NE(std::string::npos, next.find("health (0, 8) 3 of 6")) << "the second move's three hits: " << next;
    ASSERT_NE(std::string::npos, next.find("health (6, 8) " + std::to_string(health) + " ")) << next;

    // At a fixed step, so that the frames a move takes to settle do not follow the machine's speed.
    constexpr int kBefore = kFixedStepBattleFrame + 10, kSettle = kFixedStepSettleFrames;
    m_Folder.WriteFile("moves.txt", SwipeScript(column, row, dx, dy, kBefore) +
                                        SwipeLines(kBefore + kSettle + 1, column2, row2, dx2, dy2) +
                                        std::to_string(kBefore + 2 * kSettle) + " screenshot struck.png\n");
    const std::string output =
        PlayGame({"-level", "7", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("moves.txt")}, status,
                 std::to_string(kBefore + 2 * kSettle + 10).c_str(), false);
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ(std::string::npos, output.find("Exception"));

    using namespace battle_scene;
    const uint8_t body[3] = {240, 140, 20};
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("before.png"), width, height, pixels) && width > 0 && height < 2 * width);
    // The body over columns 1 and 2 (and the gap between their tiles), the cap 0.2 in from column 3's centre.
    for (float x : {0.7f, 1.0f, 1.5f, 2.0f, 2.3f})
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, x, 8.0f), kBarrierBodyColour)) << "body at " << x;
    for (float x : {2.6f, 2.8f, 3.0f})
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, x, 8.2f), kBarrierCapColour)) << "cap at " << x;
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.3f, 8.0f), kCellColour)) << "column 3's tile past the cap";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 2.8f, 8.42f), kCellColour)) << "the cap is 0.6 high";
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 5.75f, 7.75f), body)) << "the enemy's body";
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f));
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '6')) << "its six hits";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("after.png"), width, height, pixels));
    for (float x : {0.7f, 1.0f, 1.5f, 2.0f, 2.3f, 2.6f, 2.8f, 3.0f})
        for (float y : {7.6f, 8.0f, 8.2f, 8.4f})
        {
            const Rgb seen = BattlePixelAt(pixels, width, height, x, y);
            EXPECT_FALSE(Near(seen, kBarrierBodyColour, 12) || Near(seen, kBarrierCapColour, 12))
                << "barrier pixels at " << x << ", " << y;
        }
    EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 5.75f, 7.75f), body)) << "the enemy stands";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 6.0f, 8.0f, health, most));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f)) << "the counter, not struck yet, stays";
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '6')) << "with its six hits";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("struck.png"), width, height, pixels));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f)) << "the struck counter stays";
    EXPECT_TRUE(ShowsDigit(CounterLabel(pixels, width, height, 0.0f, 8.0f), '3')) << "with the hits it has left";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 0.0f, 8.0f, 3, 6)) << "and its bar at half";
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 6.0f, 8.0f, health, most)) << "the enemy, not struck again";
}

TEST_F(GameRunTest, TheBossStandsOverItsFourCellsAndTheLineThatStrikesItsPartsShowsOnItsOwnBar)
{
    // Level 8: the 2 x 2 boss on columns 3 and 4, rows 7 and 8, its own cell the upper right and its parts the
    // other three, and a value unit at column 0, row 8; the board's best move makes a line in row 6, whose every
    // piece strikes one of the two parts above it.
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000008_1.json";
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    int column = 0, row = 0, dx = 0, dy = 0;
    ASSERT_TRUE(ReadFirstMove(played, column, row, dx, dy));
    ASSERT_TRUE(column == 4 && row == 5 && dx == 0 && dy == 1) << "the line in row 6 under the parts: " << played;
    int health = 0, most = 0;
    ASSERT_TRUE(ReadHealth(played, 4, 8, health, most));
    ASSERT_TRUE(health > 0 && health < most) << "the move strikes the boss and leaves it standing: " << played;

    // The boss's own turn after the move dims the board for about seven seconds.
    constexpr int kBefore = kFixedStepBattleFrame + 10, kSettle = kFixedStepSettleFrames + 40;
    m_Folder.WriteFile("move.txt", SwipeScript(column, row, dx, dy, kBefore, kSettle));
    const std::string output =
        PlayGame({"-level", "8", "-seed", "1", "-timestep", kFixedStep, "-input", m_Folder.Path("move.txt")}, status,
                 std::to_string(kBefore + kSettle + 10).c_str(), false);
    ASSERT_TRUE(PlayedTheSwap(status, output));
    EXPECT_EQ(std::string::npos, output.find("Exception"));

    using namespace battle_scene;
    // The four cells' centres around the middle (3.5, 7.5).
    const float cells[4][2] = {{3.0f, 7.0f}, {4.0f, 7.0f}, {3.0f, 8.0f}, {4.0f, 8.0f}};
    const auto standsOverItsCells = [&](const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height)
    {
        for (const auto& at : cells)
            EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, at[0], at[1]), kBossBodyColour))
                << "the boss's body over cell " << at[0] << ", " << at[1];
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.5f, 7.95f), kBossHeadColour)) << "its head";
        // Its cells' tiles past the body's edges, and no body beyond the four cells.
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 2.58f, 7.0f), kCellColour)) << "left of the body";
        EXPECT_TRUE(Near(BattlePixelAt(pixels, width, height, 3.0f, 6.6f), kCellColour)) << "below the body";
        for (const auto& at : {std::array<float, 2>{2.0f, 7.5f}, {5.0f, 8.0f}, {3.5f, 6.0f}})
            EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, at[0], at[1]), kBossBodyColour, 12))
                << "boss pixels at " << at[0] << ", " << at[1];
    };
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(m_Folder.Path("before.png"), width, height, pixels) && width > 0 && height < 2 * width);
    standsOverItsCells(pixels, width, height);
    EXPECT_FALSE(Near(BattlePixelAt(pixels, width, height, 3.5f, 8.5f), kBarFrameColour, 6))
        << "no bar before the first hit";
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f, kValueUnitColour)) << "the value unit and its label";

    ASSERT_TRUE(ReadPNG(m_Folder.Path("after.png"), width, height, pixels));
    standsOverItsCells(pixels, width, height);
    // The bar the prefab carries, over the middle of the four cells at their top edge.
    EXPECT_TRUE(ShowsHealthBar(pixels, width, height, 3.5f, 8.0f, health, most));
    EXPECT_TRUE(ShowsCounter(pixels, width, height, 0.0f, 8.0f, kValueUnitColour)) << "the value unit, not struck";
}

// With a fixed frame step the board's waits and animations follow the frames, not the wall clock: two runs of
// level 1 with the same step, seed and swipe show pixel-equal frames while the swapped pieces move, the run
// clears and the pieces above fall in, and those frames differ from one another (the board is moving in them).
// Each run starts from empty folders, as the first does.
TEST_F(FirstMoveRunTest, TwoRunsWithAFixedStepTheSameSeedAndTheSameSwipeShowTheSameFrames)
{
    // The model's first move of level 1 under seed 1, as the board-play tool makes it.
    int status = -1;
    const std::string level = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), level, "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_FALSE(moves.empty()) << played;
    const PrintedMove& m = moves.front();
    // The swap's pieces on their way, the cleared run's pieces falling in, the board's later refill: the first
    // run is the shared one, the second swipes alone and ends a little after its last shot.
    const std::vector<int> shots = FirstMoveRun::MovingShots();
    std::string second = SwipeLines(FirstMoveRun::kSwipe, m.column, m.row, m.dx, m.dy);
    for (const int frame : shots)
        second += std::to_string(frame) + " screenshot second" + std::to_string(frame) + ".png\n";
    std::string outputs[2];
    for (int run = 0; run < 2; ++run)
    {
        for (const char* folder : {"Documents", "Library", "Caches"})
            std::filesystem::remove_all(m_Folder.Path(folder));
        m_Folder.WriteFile("second.txt", second);
        outputs[run] = run == 0 ? PlayFirstMoveRun(status)
                                : PlayGame({"-level", "1", "-seed", "1", "-timestep", kFixedStep, "-input",
                                            m_Folder.Path("second.txt")},
                                           status, std::to_string(shots.back() + 15).c_str(), false);
        ASSERT_EQ(0, status) << FailureOutput(outputs[run]);
        EXPECT_TRUE(InOrder(outputs[run], {"Swap played", "Swap made a run"})) << FailureOutput(outputs[run]);
    }
    std::vector<uint8_t> previous;
    std::string unequal, still;
    for (const int frame : shots)
    {
        uint32_t width[2] = {}, height[2] = {};
        std::vector<uint8_t> pixels[2];
        for (int run = 0; run < 2; ++run)
            ASSERT_TRUE(ReadPNG(m_Folder.Path((run == 0 ? "first" : "second") + std::to_string(frame) + ".png"),
                                width[run], height[run], pixels[run]))
                << frame;
        ASSERT_EQ(width[0], width[1]);
        ASSERT_EQ(height[0], height[1]);
        if (pixels[0] != pixels[1])
            unequal += " " + std::to_string(frame);
        if (pixels[0] == previous)
            still += " " + std::to_string(frame);
        previous = pixels[0];
    }
    EXPECT_EQ("", unequal) << "frames that differ between the two runs";
    EXPECT_EQ("", still) << "frames that show what the one before showed: the board did not move";
}

// A swipe whose swap makes no run: level 1 under seed 1 after the model's first move (the board-play tool's
// board after it), then a swipe that exchanges two side-by-side pieces of different colours making no run. At
// a fixed step, some frame while they stand exchanged shows each cell in the other's colour, and once they
// have swapped back both show their own colours again, as the whole board does.
TEST_F(FirstMoveRunTest, ASwipeWhoseSwapMakesNoRunShowsTheTwoColoursExchangedWhileSwappedAndBackAfterwards)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "1", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_EQ(std::string::npos, played.find("\nwon: ")) << "the level goes on after the first move: " << played;
    const PrintedBoard settled = LastBoard(played);
    ASSERT_EQ(9u, settled.size()) << played;
    int column = 0, row = 0;
    ASSERT_TRUE(FindSwapWithoutRun(settled, column, row)) << played;
    const int left = PieceAt(settled, column, row), right = PieceAt(settled, column + 1, row);

    // The model's move, the board settled long after it, then the swipe to the right and a shot every frame.
    constexpr int kShots = FirstMoveRun::kSwapShots;
    const std::string output = PlayFirstMoveRun(status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"Swap played", "Swap made a run", "Swap played", "Swap made no run; swapping back"}))
        << FailureOutput(output);
    EXPECT_EQ("", MismatchedCells(settled, m_Folder.Path("settled.png"))) << "the model's board before the swipe";

    // The frames that show the whole board with the two exchanged.
    PrintedBoard exchanged = settled;
    std::swap(exchanged[size_t(row)][size_t(column)], exchanged[size_t(row)][size_t(column) + 1]);
    std::string swappedFrames;
    for (int k = 1; k <= kShots; ++k)
        if (MismatchedCells(exchanged, m_Folder.Path("swap" + std::to_string(k) + ".png")).empty())
            swappedFrames += " " + std::to_string(k);
    EXPECT_NE("", swappedFrames) << "no frame shows colour " << left << " at (" << column + 1 << ", " << row
                                 << ") and " << right << " at (" << column << ", " << row << ")";
    const std::string last = m_Folder.Path("swap" + std::to_string(kShots) + ".png");
    EXPECT_EQ("", MismatchedCells(settled, last)) << "swapped back: the board as before the swipe";
    EXPECT_NE("", MismatchedCells(exchanged, last));
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}

// The game's windows while the start-up brings chapter 0 up to date from a content server: the message box asks
// for the download's consent over the dimmed loading screen, a tap on its button gives it, and the loading
// screen's bar then stands at the fraction the download published once the first of the chapter's two changed
// packages landed (the server holds the second back), with the count in its label. The canvas scales its 1080 x
// 1920 reference to the screen, width and height matched halfway.
TEST_F(GameRunTest, TheConsentBoxShowsOverTheLoadingScreenAndAfterItsTapTheBarStandsAtThePublishedFraction)
{
    using namespace game_ui;
    // The sample data, which names the server's port, is built in a forked child: the server serves only after it,
    // as a child forked while another thread holds a lock can hang.
    LoopbackContentServer server(false);
    m_Content = ContentServedFrom(m_Folder, server.BaseUrl());
    BuildGameData();
    server.StartAccepting();
    // The shipped manifest with chapter 0's board and extras packages one version on.
    std::string manifest = m_Folder.ReadFile("Bundle/Data/Raw/content/manifest.json");
    for (const char* package : {"\"chapterboard0\", \"kind\": 2", "\"chapterextras0\", \"kind\": 6"})
    {
        const std::string shipped = std::string(package) + ", \"version\": 1";
        const size_t at = manifest.find(shipped);
        ASSERT_NE(std::string::npos, at) << package;
        manifest.replace(at, shipped.size(), std::string(package) + ", \"version\": 2");
    }
    server.Put("manifest.json", manifest);
    using Game::ContentKind;
    using Game::ContentUrls;
    for (ContentKind kind : {ContentKind::ChapterBoard, ContentKind::ChapterExtras})
    {
        const std::string bytes =
            m_Folder.ReadFile("Bundle/Data/Raw/content/" + ContentUrls::RelativePackagePath(0, kind, 1));
        ASSERT_FALSE(bytes.empty());
        LoopbackContentServer::Switches held;
        held.delayMilliseconds = kind == ContentKind::ChapterExtras ? 60000 : 0;
        server.Put(ContentUrls::RelativePackagePath(0, kind, 2), bytes, held);
    }
    const float fraction = Game::ContentDownloader::kRootShare + Game::ContentDownloader::kChapterShare / 2;

    // The confirm button's centre, in touch coordinates (from the bottom of the 750 x 1334 screen).
    const float touchScale = std::sqrt(750.0f / kReferenceWidth * 1334.0f / kReferenceHeight);
    const int tapX = int(std::lround(375.0f + (kPanel.x + kButtonRow.x) * touchScale));
    const int tapY = int(std::lround(667.0f + (kPanel.y + kButtonRow.y) * touchScale));
    m_Folder.WriteFile("consent.txt", "150 screenshot consent.png\n151 down " + std::to_string(tapX) + " " +
                                          std::to_string(tapY) + "\n152 up " + std::to_string(tapX) + " " +
                                          std::to_string(tapY) + "\n240 screenshot bar.png\n");
    int status = -1;
    const std::string output = RunGame({"-input", m_Folder.Path("consent.txt")}, status, "250", false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_TRUE(InOrder(output, {"Content update of chapters 0 to 1 from the server",
                                 "Content of kind 2 installed from ", "Downloading ChapterExtras from "}))
        << FailureOutput(output);
    const size_t fromServer = output.find("Content update of chapters 0 to 1 from the server");
    EXPECT_EQ(std::string::npos, output.find("Content of kind 6 installed", fromServer)) << "the server holds it back";
    // The held download is cancelled at shut-down and its time-out watch joined: the main thread alone is left.
    EXPECT_NE(std::string::npos, output.find("Shut down: 1 thread(s) left\n")) << FailureOutput(output);

    const auto colour = [](const float (&rgb)[3], float alpha = 1.0f)
    { return Rgb{int(std::lround(rgb[0] * alpha * 255)), int(std::lround(rgb[1] * alpha * 255)),
                 int(std::lround(rgb[2] * alpha * 255))}; };
    const auto near = [](const Rgb& seen, const Rgb& wanted) {
        return std::abs(seen[0] - wanted[0]) <= 2 && std::abs(seen[1] - wanted[1]) <= 2 &&
               std::abs(seen[2] - wanted[2]) <= 2;
    };
    const auto show = [](const Rgb& c)
    { return "(" + std::to_string(c[0]) + ", " + std::to_string(c[1]) + ", " + std::to_string(c[2]) + ")"; };
    for (const char* file : {"consent.png", "bar.png"})
    {
        SCOPED_TRACE(file);
        uint32_t width = 0;
        uint32_t height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Folder.Path(file), width, height, pixels) && width > 0 && height > 0);
        const float scale = std::sqrt(float(width) / kReferenceWidth * float(height) / kReferenceHeight);
        // Canvas points from the centre, y up; columns of a canvas x.
        const auto column = [&](float x) { return float(width) / 2 + x * scale; };
        const auto pixel = [&](int32_t c, float y)
        {
            const int32_t row = int32_t(float(height) / 2 - y * scale);
            const uint8_t* p = &pixels[(size_t(row) * width + size_t(c)) * 4];
            return Rgb{p[0], p[1], p[2]};
        };
        const auto at = [&](float x, float y) { return pixel(int32_t(column(x)), y); };
        // The first and last columns of a run of the colour along a canvas row, searched from a column inside it.
        const auto run = [&](float y, float inside, const Rgb& wanted)
        {
            int32_t first = int32_t(column(inside)), last = first;
            while (first > 0 && near(pixel(first - 1, y), wanted))
                --first;
            while (last + 1 < int32_t(width) && near(pixel(last + 1, y), wanted))
                ++last;
            return std::make_pair(first, last);
        };
        const Rgb backdrop = colour(kLoadingBackground);
        if (std::string(file) == "consent.png")
        {
            // The panel over the loading screen, which the background dims.
            const Rgb panel = colour(kPanelColour);
            const float left = kPanel.x - kPanel.width / 2, top = kPanel.y + kPanel.height / 2;
            EXPECT_TRUE(near(at(left + 40, top - 30), panel)) << show(at(left + 40, top - 30));
            EXPECT_TRUE(near(at(left - 40, top - 30), Blend(backdrop, {0, 0, 0}, kDimAlpha)))
                << show(at(left - 40, top - 30)) << ": the dimmed loading screen";
            // Its edges along a row below the buttons, clear of the close button and the letters.
            const float below = kPanel.y - kPanel.height / 2 + 20;
            const auto [first, last] = run(below, left + 40, panel);
            EXPECT_NEAR(column(left), first, 1.0);
            EXPECT_NEAR(column(-left), last + 1, 1.0);
            // One button: the confirm button centred in its row, the cancel button's place the panel's.
            const float rowY = kPanel.y + kButtonRow.y, bottom = rowY - kButtonHeight / 2 + 8;
            const auto [from, to] = run(bottom, 0, colour(kConfirmColour));
            EXPECT_NEAR(column(-kButtonWidth / 2), from, 1.0);
            EXPECT_NEAR(column(kButtonWidth / 2), to + 1, 1.0);
            EXPECT_TRUE(near(at(-kButtonWidth / 2 - kButtonSpacing - 20, rowY), panel));
            // The consent message's dark letters in the message's place, none in the panel below it.
            size_t ink = 0, stray = 0;
            for (float y = kMessage.y - kMessage.height / 2; y < kMessage.y + kMessage.height / 2; y += 1)
                for (float x = -kMessage.width / 2; x < kMessage.width / 2; x += 1)
                    ink += at(x, y)[0] < 128;
            for (float x = left + 10; x < -kButtonWidth / 2 - 10; x += 1)
                stray += at(x, rowY)[0] < 128;
            EXPECT_GT(ink, 200u);
            EXPECT_EQ(0u, stray);
        }
        else
        {
            // The box is gone; the bar's fill from its left end to the published fraction of its width.
            EXPECT_TRUE(near(at(kPanel.x, kPanel.y + kPanel.height / 2 - 30), backdrop));
            const float inner = kBar.width - 2 * kBarInset, start = kBar.x - inner / 2;
            const auto [first, last] = run(kBar.y, start + 4, colour(kFillColour));
            EXPECT_NEAR(column(start), first, 1.0);
            EXPECT_NEAR(column(start + inner * fraction), last + 1, 1.0) << "fraction " << fraction;
            EXPECT_TRUE(near(at(start + inner * fraction + 6, kBar.y), colour(kBarFrameColour)));
            EXPECT_TRUE(near(at(kPreparing.x, kPreparing.y), backdrop)) << "the preparing indicator is hidden";
            // The count "1/2" in white letters within the label's place.
            size_t ink = 0;
            for (float y = kLabel.y - kLabel.height / 2; y < kLabel.y + kLabel.height / 2; y += 1)
                for (float x = -kLabel.width / 2; x < kLabel.width / 2; x += 1)
                    ink += at(x, y)[0] > 200;
            EXPECT_GT(ink, 50u);
        }
    }
}

// The board's passing effects drawn, on level 1 under seed 3, whose model's first move makes a line of four: the
// swap's bar across the border the two pieces cross while they swap, the large match's frame around every cell of
// the line while the line resolves, and a bonus throw's frame around the cell whose piece it throws. Each goes
// back to the pool when it is over: the swap's before the line's frames show, and none once the board has
// settled. While the board resolves the HUD's overlay dims the battle's view: each frame's pixels are read back
// to full light by the camera's background, as seen above the board in that frame.
TEST_F(LineOfFourRunTest, TheSwapsTheLinesAndTheBonusThrowsEffectsShowWhileTheyPlayAndAreGoneOnceTheBoardHasSettled)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "3", "1"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << played;
    ASSERT_NE(std::string::npos, played.find(" groups [4] ")) << "one line of four: " << played;
    const PrintedMove& m = moves.front();

    // A shot of every frame while the pieces swap and the line begins, each after the swipe's line of that frame,
    // then of every fourth while the line resolves.
    const std::vector<int> shots = LineOfFourRun::EffectShots();
    const int kLastShot = shots.back();
    m_Folder.WriteFile("line.txt", LineOfFourRun::Script(m));
    const std::string output =
        PlayGameShared({"-level", "1", "-seed", "3", "-timestep", kFixedStep, "-input", m_Folder.Path("line.txt")},
                       status, std::to_string(LineOfFourRun::kFrames).c_str());
    ASSERT_TRUE(PlayedTheSwap(status, output));
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    PrintedBoard board = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, board.size());
    std::swap(board[size_t(m.row)][size_t(m.column)], board[size_t(m.row + m.dy)][size_t(m.column + m.dx)]);
    std::vector<std::pair<int, int>> line, others;
    for (int row = 0; row < int(board.size()); ++row)
        for (int column = 0; column < int(board[size_t(row)].size()); ++column)
            (InRun(board, column, row) ? line : others).emplace_back(column, row);
    ASSERT_EQ(4u, line.size());

    using namespace battle_scene;
    // A frame's colour at a board point, read back to full light; nothing in a frame too dark to read.
    struct Shot
    {
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        float light = 0;
    };
    const auto read = [&](const std::string& name)
    {
        Shot shot;
        if (!ReadPNG(m_Folder.Path(name), shot.width, shot.height, shot.pixels) || shot.width == 0 || shot.height == 0)
            return shot;
        const uint8_t* sky = &shot.pixels[(size_t(shot.height) * 3 / 20 * shot.width + shot.width / 2) * 4];
        shot.light = float(sky[2]) / (kBackground[2] * 255.0f);
        return shot;
    };
    const auto shows = [](const Shot& shot, float x, float y, const uint8_t* colour)
    {
        if (shot.light < 0.1f)
            return false;
        Rgb seen = BattlePixelAt(shot.pixels, shot.width, shot.height, x, y);
        for (int& channel : seen)
            channel = std::min(255, int(std::lround(float(channel) / shot.light)));
        return bool(Near(seen, colour, 30));
    };
    // The middle of each bar of a cell's frame: its top and its left.
    const float bar = (kEffectFrameSide - kEffectFrameEdge) / 2;
    const auto framed = [&](const Shot& shot, int column, int row, const uint8_t* colour)
    { return shows(shot, column + 0.3f, row + bar, colour) && shows(shot, column - bar, row - 0.3f, colour); };
    // The swap's bar along the border: its middle, and either end's inner part.
    const float mx = m.column + 0.5f * m.dx, my = m.row + 0.5f * m.dy, ax = m.dy != 0 ? 0.2f : 0,
                ay = m.dx != 0 ? 0.2f : 0;
    const auto swapBar = [&](const Shot& shot)
    {
        return shows(shot, mx, my, kSwapEffectColour) && shows(shot, mx + ax, my + ay, kSwapEffectColour) &&
               shows(shot, mx - ax, my - ay, kSwapEffectColour);
    };
    std::vector<int> swapFrames, lineFrames, throwFrames;
    for (const int frame : shots)
    {
        const Shot shot = read("f" + std::to_string(frame) + ".png");
        ASSERT_GT(shot.width, 0u) << frame;
        if (swapBar(shot))
            swapFrames.push_back(frame);
        if (std::all_of(line.begin(), line.end(),
                        [&](const auto& cell)
                        { return framed(shot, cell.first, cell.second, kMatchEffectColours[1]); }))
            lineFrames.push_back(frame);
        if (std::any_of(others.begin(), others.end(),
                        [&](const auto& cell) { return framed(shot, cell.first, cell.second, kThrowEffectColour); }))
            throwFrames.push_back(frame);
    }
    const auto list = [](const std::vector<int>& frames)
    {
        std::string text;
        for (const int frame : frames)
            text += " " + std::to_string(frame);
        return text;
    };
    ASSERT_FALSE(swapFrames.empty()) << "no frame shows the swap's bar";
    EXPECT_LE(swapFrames.size(), 3u) << "the bar lasts the swap's pause:" << list(swapFrames);
    ASSERT_FALSE(lineFrames.empty()) << "no frame shows the line's frames";
    EXPECT_LT(swapFrames.back(), lineFrames.front()) << list(swapFrames) << " /" << list(lineFrames);
    EXPECT_LT(lineFrames.back(), kLastShot) << "the line's frames go before the board settles:" << list(lineFrames);
    EXPECT_FALSE(throwFrames.empty()) << "no frame shows the thrown piece's frame";

    const Shot settled = read("settled.png");
    ASSERT_GT(settled.width, 0u);
    EXPECT_FALSE(swapBar(settled));
    std::string left;
    for (int row = 0; row < 9; ++row)
        for (int column = 0; column < 7; ++column)
            for (const uint8_t* colour : {kMatchEffectColours[0], kMatchEffectColours[1], kThrowEffectColour})
                if (framed(settled, column, row, colour))
                    left += " " + std::to_string(column) + "," + std::to_string(row);
    EXPECT_EQ("", left) << "effects left on the settled board";
}

// Level 1 won with its first move under seed 7 plays the closing bonus: for each turn left a token flies from
// the screen's top left to a piece it marks, then goes back to the pool. Shots of every other frame around the
// tokens' flights show one token at a time, and once the last has landed none is left; before the bonus none
// shows either. The frame step is fixed, so the bonus plays on the same frames on any machine, and a little
// shorter than the token's flight, so that a frame shows each token on its way.
TEST_F(GameRunTest, TheClosingBonusFliesOneTokenAtATimeAndNoneIsLeftOnceTheLastHasLanded)
{
    int status = -1;
    const std::string played = RunProgram({BuiltProgram("zorva-board-play"), LevelOneSampleFile(), "7"}, status);
    ASSERT_EQ(0, status) << played;
    const std::vector<PrintedMove> moves = ReadMoves(played);
    ASSERT_EQ(1u, moves.size()) << "the model wins level 1 in one move under the seed: " << played;
    const PrintedMove& m = moves.front();

    // The tokens fly from about frame 224 to 278.
    constexpr const char* kStep = "0.25";
    constexpr int kSwipe = 30, kFirstShot = 200, kLastShot = 290;
    std::string script =
        std::to_string(kSwipe - 1) + " screenshot before.png\n" + SwipeLines(kSwipe, m.column, m.row, m.dx, m.dy);
    for (int frame = kFirstShot; frame <= kLastShot; frame += 2)
        script += std::to_string(frame) + " screenshot f" + std::to_string(frame) + ".png\n";
    m_Folder.WriteFile("bonus.txt", script);
    const std::string output =
        PlayGame({"-level", "1", "-seed", "7", "-timestep", kStep, "-input", m_Folder.Path("bonus.txt")}, status,
                 std::to_string(kLastShot + 2).c_str(), false);
    ASSERT_TRUE(PlayedTheSwap(status, output));

    using namespace battle_scene;
    // The token's pixels in a shot, read back to full light by the sky as the shot shows it (the battle's view
    // dims while the bonus plays).
    const auto tokenPixels = [&](const std::string& name)
    {
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        if (!ReadPNG(m_Folder.Path(name), width, height, pixels) || width == 0 || height == 0)
            return -1;
        const uint8_t* sky = &pixels[(size_t(height) * 3 / 20 * width + width / 2) * 4];
        const float light = float(sky[2]) / (kBackground[2] * 255.0f);
        if (light < 0.1f)
            return -1;
        int count = 0;
        for (size_t i = 0; i < size_t(width) * height; ++i)
        {
            bool near = true;
            for (size_t c = 0; c < 3 && near; ++c)
                near = std::abs(std::min(255.0f, float(pixels[i * 4 + c]) / light) - float(kBonusTokenColour[c])) <= 40;
            count += near;
        }
        return count;
    };
    const float perUnit = 1334.0f / 14.5f;
    const int oneToken = int(kBonusTokenSide * perUnit * kBonusTokenSide * perUnit);
    EXPECT_EQ(0, tokenPixels("before.png"));
    std::string seen;
    std::vector<int> tokenFrames;
    for (int frame = kFirstShot; frame <= kLastShot; frame += 2)
    {
        const int count = tokenPixels("f" + std::to_string(frame) + ".png");
        ASSERT_GE(count, 0) << frame;
        seen += " " + std::to_string(frame) + ":" + std::to_string(count);
        // A token's square, its edges blended: one token in flight, none left where the others landed.
        EXPECT_LE(count, oneToken * 5 / 4) << "frame " << frame;
        if (count > 0)
        {
            tokenFrames.push_back(frame);
            EXPECT_GE(count, oneToken * 3 / 4) << "frame " << frame;
        }
    }
    ASSERT_GE(tokenFrames.size(), 3u) << "token pixels by frame:" << seen;
    EXPECT_GT(tokenFrames.front(), kFirstShot) << "the bonus starts after the first shot:" << seen;
    EXPECT_LT(tokenFrames.back(), kLastShot - 4) << "the last token lands before the last shot:" << seen;
}

// The board-views scene opened with "-scene" on fixed 0.1 s frames shows the views that no sample level reaches,
// each taken from its prefab the way the board takes it: the multiplier element's square through the level
// set-up's element lookup, the aim's target marker over the cell tile that shows it, and the unit projectile,
// which flies along the top row a tenth of the way each frame, stands on its target once it has landed and is
// back in the pool two frames later.
TEST_F(GameRunTest, TheBoardViewsSceneShowsTheMultiplierTheTargetMarkerAndTheProjectilesFlightFromTheirPrefabs)
{
    constexpr int kLastShot = 24;
    std::string script;
    for (int frame = 1; frame <= kLastShot; ++frame)
        script += std::to_string(frame) + " screenshot v" + std::to_string(frame) + ".png\n";
    m_Folder.WriteFile("views.txt", script);
    int status = -1;
    const std::string output =
        PlayGame({"-scene", board_views_scene::kSceneName, "-timestep", "0.1", "-input", m_Folder.Path("views.txt")},
                 status, std::to_string(kLastShot + 2).c_str(), false);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("Exception")) << FailureOutput(output);
    EXPECT_EQ(std::string::npos, output.find("has no view prefab")) << output;

    using namespace battle_scene;
    using board_views_scene::kCentre;
    struct Shot
    {
        std::vector<uint8_t> pixels;
        uint32_t width = 0, height = 0;
        Rgb At(float x, float y) const
        {
            const float perUnit = float(height) / (2 * board_views_scene::kOrthographicSize);
            const int column = int(float(width) / 2 + (x - kCentre[0]) * perUnit);
            const int row = int(float(height) / 2 - (y - kCentre[1]) * perUnit);
            const uint8_t* p = &pixels[(size_t(row) * width + size_t(column)) * 4];
            return {p[0], p[1], p[2]};
        }
        // The mean x of the projectile's pixels along its row, or -1 for none.
        float ProjectileX() const
        {
            const float perUnit = float(height) / (2 * board_views_scene::kOrthographicSize);
            const int row = int(float(height) / 2 - (Game::BoardViewsShowcase::kFlightTo[1] - kCentre[1]) * perUnit);
            float sum = 0;
            int count = 0;
            for (uint32_t column = 0; column < width; ++column)
            {
                const uint8_t* p = &pixels[(size_t(row) * width + column) * 4];
                if (Near({p[0], p[1], p[2]}, kProjectileColour, 6))
                {
                    sum += kCentre[0] + (float(column) + 0.5f - float(width) / 2) / perUnit;
                    ++count;
                }
            }
            return count > 0 ? sum / float(count) : -1;
        }
    };
    std::vector<Shot> shots(kLastShot + 1);
    for (int frame = 1; frame <= kLastShot; ++frame)
    {
        Shot& shot = shots[size_t(frame)];
        ASSERT_TRUE(
            ReadPNG(m_Folder.Path("v" + std::to_string(frame) + ".png"), shot.width, shot.height, shot.pixels) &&
            shot.width > 0 && shot.height > 0)
            << frame;
    }

    // The flight: a tenth of the way further each of the scene's frames from its first, the frames under the splash
    // screen's fade among them; the script's frames, which come after those, show it from its first on.
    using Game::BoardViewsShowcase;
    const int fade = SplashFadeFrames(0.1);
    ASSERT_GE(shots[1].ProjectileX(), 0.0f) << "the script's first frame shows the projectile";
    const float step = (BoardViewsShowcase::kFlightTo[0] - BoardViewsShowcase::kFlightFrom[0]) / 10;
    const int first = 1;
    int shown = 0, arrived = 0;
    for (int frame = first; frame <= kLastShot && shots[size_t(frame)].ProjectileX() >= 0; ++frame)
    {
        const float x = shots[size_t(frame)].ProjectileX();
        const float wanted =
            std::min(BoardViewsShowcase::kFlightTo[0], BoardViewsShowcase::kFlightFrom[0] + step * float(fade + frame));
        EXPECT_NEAR(wanted, x, 0.02f) << "frame " << frame;
        if (arrived == 0 && std::fabs(x - BoardViewsShowcase::kFlightTo[0]) < 0.02f)
            arrived = frame;
        shown = frame;
    }
    ASSERT_GT(arrived, 0) << "the projectile reaches its target";
    EXPECT_LT(shown, kLastShot) << "the projectile goes back to the pool once it has landed";
    // On its target for the release's 0.2 s after the landing frame.
    EXPECT_GE(shown - arrived, 2);
    EXPECT_LE(shown - arrived, 3);

    // The multiplier and the marker, as they stand on the last shot.
    const Shot& last = shots[kLastShot];
    const float mx = BoardViewsShowcase::kMultiplierAt[0], my = BoardViewsShowcase::kMultiplierAt[1];
    EXPECT_TRUE(Near(last.At(mx, my), kMultiplierColour)) << "the multiplier's square";
    const uint8_t background[3] = {uint8_t(std::lround(kBackground[0] * 255)),
                                   uint8_t(std::lround(kBackground[1] * 255)),
                                   uint8_t(std::lround(kBackground[2] * 255))};
    EXPECT_TRUE(Near(last.At(mx + 0.45f, my), background)) << "nothing beyond the square";
    const float cx = BoardViewsShowcase::kMarkedCellAt[0], cy = BoardViewsShowcase::kMarkedCellAt[1];
    EXPECT_TRUE(Near(last.At(cx, cy), kTargetMarkerColour)) << "the marker over the cell";
    EXPECT_TRUE(Near(last.At(cx + 0.35f, cy + 0.35f), kCellColour)) << "the cell's tile around the marker";
}

// Level 1 under seed 7 on fixed 0.1 s frames, left untouched for 16 s after its battle has come up: the pieces
// stand on their skeletons and idle now and then. Every shot shows each cell in the colour the model holds
// there; a piece at rest stays inside its circle, so the tile shows just beyond it, and an idle clip's pose
// (wider, or lifted) covers that rim in some shots.
TEST_F(IdleBoardRunTest, TheBoardsPiecesIdleOnTheirSkeletonsWhileEveryShotShowsTheColoursTheModelHolds)
{
    constexpr int kFirstShot = IdleBoardRun::kFirstShot, kLastShot = IdleBoardRun::kLastShot,
                  kEvery = IdleBoardRun::kEvery;
    m_Folder.WriteFile("idle.txt", IdleBoardRun::Script());
    int status = -1;
    const std::string output =
        PlayGameShared(IdleBoardRun::Options(m_Folder), status, std::to_string(IdleBoardRun::kFrames).c_str());
    ASSERT_EQ(0, status) << FailureOutput(output);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard board = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, board.size());

    std::set<std::pair<size_t, size_t>> idled;
    std::string seen;
    for (int frame = kFirstShot; frame <= kLastShot; frame += kEvery)
    {
        const std::string shot = m_Folder.Path("s" + std::to_string(frame) + ".png");
        EXPECT_EQ("", MismatchedCells(board, shot)) << "frame " << frame;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(shot, width, height, pixels) && width > 0 && height > 0) << frame;
        int covered = 0;
        for (size_t row = 0; row < board.size(); ++row)
            for (size_t column = 0; column < board[row].size(); ++column)
            {
                const std::string& cell = board[row][column];
                if (cell.size() != 1 || cell[0] < '1' || cell[0] > '6')
                    continue;
                const float x = float(column), y = float(row);
                const Rgb rim[] = {BattlePixelAt(pixels, width, height, x + 0.425f, y),
                                   BattlePixelAt(pixels, width, height, x - 0.425f, y),
                                   BattlePixelAt(pixels, width, height, x, y + 0.44f)};
                if (std::any_of(std::begin(rim), std::end(rim),
                                [](const Rgb& at) { return !Near(at, battle_scene::kCellColour); }))
                {
                    ++covered;
                    idled.insert({column, row});
                }
            }
        seen += " " + std::to_string(frame) + ":" + std::to_string(covered);
    }
    EXPECT_GE(idled.size(), 8u) << "pieces whose idle pose showed beyond their circle, by frame:" << seen;
    EXPECT_EQ(std::string::npos, output.find("NullReferenceException"));
}
