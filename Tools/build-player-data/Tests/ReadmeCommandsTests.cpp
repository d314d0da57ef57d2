// The README's sample commands, run as a new user runs them: `./zorva run ...` exactly as the README writes it, in a
// fresh copy of the project's root (the script and the content) whose player folders are empty, with the programs
// of this build in place of the release ones; their pictures are checked against what the README says they show.
// Every other `./zorva run` command of the README and of docs/ runs the same way and prints what its page says it
// prints; the README's scene table names the build's scenes.

#include "Runtime/Camera/SharedLightData.h"
#include "Tools/build-player-data/RealtimeGISampleSceneSource.h"
#include "Tools/build-player-data/ShowcaseSceneSource.h"
#include "Tools/build-player-data/SpriteMaskSampleSource.h"
#include "Tools/build-player-data/Tests/PlayerRuns.h"
#include "Tools/build-player-data/Tests/StereoScreenshot.h"

namespace
{
// The README's lines that run "./zorva run" with a screenshot, as written (without their comments).
std::vector<std::string> ReadmeScreenshotCommands()
{
    std::ifstream readme(std::string(ZORVA_SOURCE_DIR) + "/README.md");
    std::vector<std::string> commands;
    for (std::string line; std::getline(readme, line);)
    {
        const size_t start = line.find("./zorva run ");
        if (start == std::string::npos || line.find_first_not_of(' ') != start ||
            line.find(" -screenshot ") == std::string::npos)
            continue;
        std::string command =
            line.substr(start, line.find(" #") == std::string::npos ? std::string::npos : line.find(" #") - start);
        command.erase(command.find_last_not_of(' ') + 1);
        commands.push_back(command);
    }
    return commands;
}

// The README's screenshot command that starts so, as written; empty when it has none.
std::string ReadmeScreenshotCommand(const char* start)
{
    for (const std::string& command : ReadmeScreenshotCommands())
        if (command.rfind(start, 0) == 0)
            return command;
    return std::string();
}
constexpr const char* kReadmeBattle = "./zorva run -level 1 ";
constexpr const char* kReadmeShowcase = "./zorva run -scene Showcase ";

// The command's screenshot file, as it names it.
std::string ScreenshotOf(const std::string& command)
{
    std::istringstream words(command);
    for (std::string word; words >> word;)
        if (word == "-screenshot" && words >> word)
            return word;
    return std::string();
}

class ReadmeCommandTest : public PlayerRunTest
{
protected:
    // Runs the command in the root of the last RunInNewRoot, its player folders emptied first.
    std::string RunAgainWithEmptyFolders(const std::string& command, int& status)
    {
        std::filesystem::remove_all(std::filesystem::path(m_Root) / "build/release/Player");
        std::filesystem::remove_all(std::filesystem::path(m_Root) / "build/release/FirstStart");
        return RunInRoot(command, status);
    }

    // Runs the command in a new root: the project's script, a link to its content, no build and no player
    // folders; the programs come from this build. The output of the whole command.
    std::string RunInNewRoot(const std::string& command, int& status)
    {
        MakeRoot(m_Folder.Path("root" + std::to_string(++m_Roots)));
        return RunInRoot(command, status);
    }

    // As RunInNewRoot, in a root that holds the sample data a first `./zorva run` there would have written (the
    // script finds it up to date and keeps it): the data is written once for all the runs of this program's build,
    // in a root beside the program, under a lock that the processes running side by side share, and again when the
    // program or a content file changed.
    std::string RunInNewRootWithData(const std::string& command, int& status)
    {
        namespace fs = std::filesystem;
        const std::string shared = BuiltProgram("player-run-data/documented");
        const std::string sharedRoot = shared + "/root";
        const fs::path data = fs::path(sharedRoot) / "build/release/PlayerData";
        // The script writes the data again when its builder or the libraries beside it change, and it may change
        // how it writes it.
        std::string sources = SampleDataSources(std::string(ZORVA_SOURCE_DIR) + "/content");
        const fs::path programs = fs::path(BuiltProgram("zorva-player")).parent_path();
        for (const fs::path& input :
             {programs / "zorva-build-player-data", programs / "libzorva.so", fs::path(ZORVA_SOURCE_DIR) / "zorva"})
            if (fs::exists(input))
                sources += input.string() + " " + std::to_string(fs::file_size(input)) + " " +
                           std::to_string(fs::last_write_time(input).time_since_epoch().count()) + "\n";
        std::string from;
        WithSharedFolder(
            shared, sources,
            [&]
            {
                fs::remove_all(sharedRoot);
                MakeRoot(sharedRoot);
                int built = -1;
                const std::string output = RunInRoot("./zorva run -batchmode -frames 1", built);
                EXPECT_EQ(0, built) << output;
                return built == 0;
            },
            [&]
            {
                MakeRoot(m_Folder.Path("root" + std::to_string(++m_Roots)));
                fs::create_directories(fs::path(m_Root) / "build/release");
                fs::copy(data, fs::path(m_Root) / "build/release/PlayerData", fs::copy_options::recursive);
                if (std::ifstream in{data.string() + ".sources"})
                    from.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            });
        if (from.empty())
            return RunInNewRoot(command, status);
        // What the script wrote the data from, each content file by its path in this root.
        for (size_t at = from.find(sharedRoot + "/"); at != std::string::npos; at = from.find(sharedRoot + "/", at))
        {
            from.replace(at, sharedRoot.size(), m_Root);
            at += m_Root.size();
        }
        std::ofstream(m_Root + "/build/release/PlayerData.sources") << from;
        const std::string output = RunInRoot(command, status);
        // Data of another kind (the Metal-first data of "-metal") is written beside it.
        EXPECT_EQ(std::string::npos,
                  output.find("zorva-build-player-data: wrote " + m_Root + "/build/release/PlayerData/Data\n"))
            << "the script wrote the sample data again: the copy's record of its sources no longer matches";
        return output;
    }

    // Runs the command in the root of the last MakeRoot, with this build's programs.
    std::string RunInRoot(const std::string& command, int& status)
    {
        setenv("ZORVA_PROGRAMS", std::filesystem::path(BuiltProgram("zorva-player")).parent_path().c_str(), 1);
        const std::string output = RunProgram({"/bin/sh", "-c", "cd '" + m_Root + "' && " + command}, status);
        unsetenv("ZORVA_PROGRAMS");
        return output;
    }

    // A root with the project's script and a link to its content, no build and no player folders.
    void MakeRoot(const std::string& path)
    {
        namespace fs = std::filesystem;
        const fs::path root = path;
        fs::create_directories(root);
        fs::copy_file(fs::path(ZORVA_SOURCE_DIR) / "zorva", root / "zorva");
        fs::create_directory_symlink(fs::path(ZORVA_SOURCE_DIR) / "content", root / "content");
        m_Root = root.string();
    }

    int m_Roots = 0;
    std::string m_Root;
};

// The showcase's frame as the sample camera shows it (ScreenshotAt): its objects, each where it stands.
void ExpectTheShowcaseObjects(const std::string& png)
{
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> pixels;
    ASSERT_TRUE(ReadPNG(png, width, height, pixels) && width > 0 && height > 0) << png;
    const auto at = [&](float x, float y) { return ScreenshotAt(pixels, width, height, x, y); };
    const auto near = [](const Rgb& seen, const Rgb& wanted, int tolerance)
    {
        for (size_t c = 0; c < 3; ++c)
            if (std::abs(seen[c] - wanted[c]) > tolerance)
                return ::testing::AssertionFailure()
                       << "(" << seen[0] << ", " << seen[1] << ", " << seen[2] << "), not (" << wanted[0] << ", "
                       << wanted[1] << ", " << wanted[2] << ")";
        return ::testing::AssertionSuccess();
    };
    const uint8_t* piece = BoardPieceColour(2);
    EXPECT_TRUE(near(at(2.1875f, -0.125f), {piece[0], piece[1], piece[2]}, 3)) << "a board sprite";
    using namespace sprite_mask_sample;
    EXPECT_TRUE(near(at(kBarX, 0.2f), {kBarColour[0], kBarColour[1], kBarColour[2]}, 3))
        << "the bar inside the first row's mask";
    EXPECT_FALSE(near(at(kBarX, 1.2f), {kBarColour[0], kBarColour[1], kBarColour[2]}, 30))
        << "the bar clipped above the first row";
    // The board camera's background inside the render-texture quad, beside the board it shows.
    using namespace board_view;
    const float u = 0.05f, v = 0.95f;
    EXPECT_TRUE(near(at(kQuadX + (u - 0.5f) * kQuadSide, kQuadY + (v - 0.5f) * kQuadSide),
                     {int(std::lround(kBackground[0] * 255)), int(std::lround(kBackground[1] * 255)),
                      int(std::lround(kBackground[2] * 255))},
                     3))
        << "the render-texture quad";
    EXPECT_TRUE(near(at(-2, 3.5f), {255, 255, 255}, 3)) << "a particle of the looping system";
    EXPECT_TRUE(near(at(-1.5f, -2), {255, 0, 0}, 3)) << "the probe's red sprite";
    // The sample UI's white button, at (0, -430) to (200, -370) on its 800 x 600 canvas: right of its label.
    const float scale = std::sqrt(float(width) / 800 * float(height) / 600);
    const size_t row = size_t(std::lround(float(height) / 2 + 425 * scale));
    const size_t column = size_t(std::lround(float(width) / 2 + 185 * scale));
    const uint8_t* button = &pixels[(row * width + column) * 4];
    EXPECT_TRUE(near({button[0], button[1], button[2]}, {255, 255, 255}, 12)) << "the UI screen's button";
    // The 3D text's white letters over its box above the board.
    int letters = 0;
    for (float x = -1.8f; x <= 1.0f; x += 0.02f)
        for (float y = 3.3f; y <= 3.9f; y += 0.02f)
            letters += near(at(x, y), {255, 255, 255}, 40) ? 1 : 0;
    EXPECT_GT(letters, 40) << "the 3D text's letters";
}
} // namespace

namespace
{
// The command's run ended as its page says and printed what its page says it prints (it must be documented).
void ExpectAsDocumented(const std::string& command, int status, const std::string& output);
} // namespace

// From empty player folders, the README's battle command shows level 1's board as the model holds it, and its
// showcase command each engine sample the README lists for the scene; "-first-start" leaves a first start's
// questions open.
TEST_F(ReadmeCommandTest, TheReadmesSampleCommandsShowTheBattleAndTheShowcaseFromEmptyPlayerFolders)
{
    const std::string battle = ReadmeScreenshotCommand(kReadmeBattle);
    const std::string showcase = ReadmeScreenshotCommand(kReadmeShowcase);
    ASSERT_FALSE(battle.empty()) << "the README runs level 1 with a screenshot";
    ASSERT_FALSE(showcase.empty()) << "the README opens the showcase with a screenshot";

    int status = -1;
    std::string output = RunInNewRoot(battle, status);
    ExpectAsDocumented(battle, status, output);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const size_t printed = output.find("Board:\n");
    ASSERT_NE(std::string::npos, printed) << FailureOutput(output);
    std::istringstream lines(output.substr(printed + 7));
    const PrintedBoard board = ReadBoardLines(lines, 9);
    ASSERT_EQ(9u, board.size());
    EXPECT_EQ("", MismatchedCells(board, m_Root + "/" + ScreenshotOf(battle)));
    // The first start's name and avatar were given in the sample's files, not asked for.
    const std::string profile = m_Folder.ReadFile("root1/build/release/Player/Documents/profile.json");
    EXPECT_NE(std::string::npos, profile.find("\"PlayerName\":\"")) << profile;
    // A first start asked for runs in folders of its own, with neither the consent nor a name given, and leaves
    // the sample's folders as they were.
    output = RunProgram({"/bin/sh", "-c",
                         "cd '" + m_Root + "' && ZORVA_PROGRAMS='" +
                             std::filesystem::path(BuiltProgram("zorva-player")).parent_path().string() +
                             "' ./zorva run -first-start -batchmode -frames 5"},
                        status);
    ASSERT_EQ(0, status) << FailureOutput(output);
    const std::string first = m_Folder.ReadFile("root1/build/release/FirstStart/Documents/profile.json");
    EXPECT_NE(std::string::npos, first.find("\"PlayerName\":null")) << first;
    EXPECT_EQ(std::string::npos,
              m_Folder.ReadFile("root1/build/release/FirstStart/Library/Preferences/com.zorva.player.prefs")
                  .find("consent.given"));
    EXPECT_EQ(profile, m_Folder.ReadFile("root1/build/release/Player/Documents/profile.json"));

    output = RunInNewRoot(showcase, status);
    ExpectAsDocumented(showcase, status, output);
    ASSERT_EQ(0, status) << FailureOutput(output);
    ExpectTheShowcaseObjects(m_Root + "/" + ScreenshotOf(showcase));
}

namespace
{
// A `./zorva run` command of the README or of a docs page, with what its page says it prints: each quoted text of the
// "Prints ..." paragraph after its block, and the status it ends with ("ends with status N"; 0 when it says none).
struct DocumentedCommand
{
    std::string command;
    std::vector<std::string> prints;
    int status = 0;
    std::string page;
};

std::vector<std::string> PageLines(const std::filesystem::path& path)
{
    std::ifstream page(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(page, line);)
        lines.push_back(line);
    return lines;
}

// The quoted texts of a "Prints ..." paragraph, and its status.
void ReadPrints(const std::string& paragraph, DocumentedCommand& command)
{
    if (paragraph.rfind("Prints ", 0) != 0)
        return;
    for (size_t open = paragraph.find('"'); open != std::string::npos; open = paragraph.find('"', open + 1))
    {
        const size_t close = paragraph.find('"', open + 1);
        if (close == std::string::npos)
            break;
        command.prints.push_back(paragraph.substr(open + 1, close - open - 1));
        open = close;
    }
    const size_t status = paragraph.find("ends with status ");
    if (status != std::string::npos)
        command.status = std::atoi(paragraph.c_str() + status + 17);
}

// The README's and the docs pages' `./zorva run` commands: indented command lines (their comment cut), the commands
// of the README's tables, and the lines of fenced blocks, with the "Prints" paragraph that follows a block. One
// command that stands in several places is run once, with every page's prints.
std::vector<DocumentedCommand> DocumentedCommands()
{
    namespace fs = std::filesystem;
    std::vector<fs::path> pages{fs::path(ZORVA_SOURCE_DIR) / "README.md"};
    std::vector<fs::path> docs;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(ZORVA_SOURCE_DIR) / "docs"))
        if (entry.path().extension() == ".md")
            docs.push_back(entry.path());
    std::sort(docs.begin(), docs.end());
    pages.insert(pages.end(), docs.begin(), docs.end());

    std::vector<DocumentedCommand> commands;
    const auto add = [&](std::string text, const std::string& page) -> DocumentedCommand*
    {
        text.erase(0, text.find_first_not_of(' '));
        if (const size_t comment = text.find(" #"); comment != std::string::npos)
            text.erase(comment);
        // A form's placeholder ("./zorva run [args]") is no argument a user types: the form runs bare.
        if (const size_t form = text.find(" ["); form != std::string::npos && text.back() == ']')
            text.erase(form);
        text.erase(text.find_last_not_of(' ') + 1);
        if (text.find("./zorva run") == std::string::npos)
            return nullptr;
        for (DocumentedCommand& known : commands)
            if (known.command == text)
                return &known;
        commands.push_back({text, {}, 0, page});
        return &commands.back();
    };
    for (const fs::path& path : pages)
    {
        const std::vector<std::string> lines = PageLines(path);
        const std::string page = path.filename().string();
        for (size_t i = 0; i < lines.size(); ++i)
        {
            const std::string& line = lines[i];
            if (line.rfind("    ./zorva run", 0) == 0)
                add(line, page);
            else if (line.rfind("| ", 0) == 0 && line.find("| `./zorva run") != std::string::npos)
            {
                const size_t start = line.find("| `./zorva run") + 3;
                add(line.substr(start, line.find('`', start) - start), page);
            }
            else if (line == "```")
            {
                std::vector<DocumentedCommand*> block;
                for (++i; i < lines.size() && lines[i] != "```"; ++i)
                    if (DocumentedCommand* command = add(lines[i], page))
                        block.push_back(command);
                size_t next = i + 1;
                std::string paragraph;
                for (; next < lines.size() && !lines[next].empty(); ++next)
                    paragraph += (paragraph.empty() ? "" : " ") + lines[next];
                for (DocumentedCommand* command : block)
                {
                    DocumentedCommand read;
                    ReadPrints(paragraph, read);
                    command->prints.insert(command->prints.end(), read.prints.begin(), read.prints.end());
                    command->status = std::max(command->status, read.status);
                }
            }
        }
    }
    return commands;
}

// The names of the build's scenes, in build order, as the player data's builder reads them.
std::vector<std::string> BuildSceneNames()
{
    std::vector<std::string> names;
    for (const std::string& line : PageLines(std::filesystem::path(ZORVA_SOURCE_DIR) / "content/player/scenes.txt"))
        if (!line.empty() && line[0] != '#')
            names.push_back(std::filesystem::path(line).stem().string());
    return names;
}

constexpr size_t kCommandShares = 36;

void ExpectAsDocumented(const DocumentedCommand& command, int status, const std::string& output)
{
    const std::string shown = FailureOutput(output);
    EXPECT_EQ(command.status, status) << command.page << ": " << command.command << "\n" << shown;
    for (const std::string& text : command.prints)
        EXPECT_NE(std::string::npos, output.find(text))
            << command.page << ": " << command.command << " prints \"" << text << "\"\n"
            << shown;
    EXPECT_EQ(std::string::npos, output.find("Attempting to schedule")) << command.command;
    EXPECT_EQ(std::string::npos, output.find("is not in the build")) << command.command;
    // Every component the data lists loads: none is dropped as the scene is integrated.
    EXPECT_EQ(std::string::npos, output.find("Component could not be loaded when loading game object"))
        << command.command;
}

void ExpectAsDocumented(const std::string& command, int status, const std::string& output)
{
    const std::vector<DocumentedCommand> commands = DocumentedCommands();
    const auto found = std::find_if(commands.begin(), commands.end(),
                                    [&](const DocumentedCommand& known) { return known.command == command; });
    ASSERT_NE(commands.end(), found) << command;
    ExpectAsDocumented(*found, status, output);
}
} // namespace

// The README stays a page a new user reads in five minutes, and its scene table names every scene of the build, in
// the build's order, each with a command that opens it.
TEST(ReadmePageTest, IsShortWithShortLinesAndItsSceneTableNamesTheBuildsScenesInOrder)
{
    const std::vector<std::string> lines = PageLines(std::filesystem::path(ZORVA_SOURCE_DIR) / "README.md");
    EXPECT_LT(lines.size(), 160u);
    for (size_t i = 0; i < lines.size(); ++i)
        EXPECT_LT(lines[i].size(), 120u) << "README.md line " << i + 1;

    std::vector<std::string> table;
    bool inTable = false;
    for (const std::string& line : lines)
    {
        if (line.rfind("| scene |", 0) == 0)
            inTable = true;
        else if (inTable && line.rfind("|---", 0) != 0)
        {
            if (line.rfind("| ", 0) != 0)
                break;
            const std::string name = line.substr(2, line.find(' ', 2) - 2);
            table.push_back(name);
            // The game's own scenes are reached through the game; every sample opens with -scene.
            const bool game = name == "Board" || name == "Menu" || name == "Startup" || name == "Battle";
            const std::string first = game ? "`./zorva run" : "`./zorva run -scene " + name;
            const size_t at = line.find(first);
            ASSERT_NE(std::string::npos, at) << line;
            EXPECT_TRUE(line[at + first.size()] == ' ' || line[at + first.size()] == '`') << line;
        }
    }
    EXPECT_EQ(BuildSceneNames(), table);
}

namespace
{
constexpr const char* kDocsStereo = "./zorva run -vr -scene XRStereo ";

// The docs pages' command that starts so and takes a screenshot, as written; empty when they have none.
std::string DocumentedScreenshotCommand(const char* start)
{
    for (const DocumentedCommand& command : DocumentedCommands())
        if (command.command.rfind(start, 0) == 0 && command.command.find(" -screenshot ") != std::string::npos)
            return command.command;
    return std::string();
}
} // namespace

// From a fresh checkout, the stereo sample's command builds the tests' VR data and the player mirrors the test
// headset's two eyes side by side onto its 1334 x 750 screen: red left, blue right.
TEST_F(ReadmeCommandTest, TheStereoSamplesCommandBuildsTheVRDataAndShowsBothEyesSideBySide)
{
    const std::string command = DocumentedScreenshotCommand(kDocsStereo);
    ASSERT_FALSE(command.empty()) << "samples.md runs the stereo sample on the VR data with a screenshot";
    int status = -1;
    const std::string output = RunInNewRoot(command, status);
    ExpectAsDocumented(command, status, output);
    ASSERT_EQ(0, status) << FailureOutput(output);
    EXPECT_NE(std::string::npos, output.find("zorva-build-player-data: wrote " + m_Root + "/build/release/PlayerData-vr"))
        << "the VR data written in its own folder";
    ExpectEyesSideBySide(m_Root + "/" + ScreenshotOf(command), 1334, 750);
}

namespace
{
// The command of the README's scene table for the scene, as written; empty when the table has none.
std::string ReadmeSceneCommand(const std::string& scene)
{
    for (const std::string& line : PageLines(std::filesystem::path(ZORVA_SOURCE_DIR) / "README.md"))
        if (line.rfind("| " + scene + " |", 0) == 0)
            if (const size_t start = line.find("`./zorva run"); start != std::string::npos)
                return line.substr(start + 1, line.find('`', start + 1) - start - 1);
    return std::string();
}
} // namespace

// The README's command for the real-time GI sample ends, with and without a fixed frame step, on the lit floor that
// its wall, painted green in frame 20, tints most beside it; the light turns away only in frame 40, after the run.
// The scripts count the frames the run counts, however many the splash screen's fade took.
TEST_F(ReadmeCommandTest, TheRealtimeGISamplesCommandEndsOnTheLitGreenTintedFloorWithAndWithoutAFixedStep)
{
    using namespace realtime_gi_sample_scene;
    const std::string command = ReadmeSceneCommand(kSceneName);
    ASSERT_FALSE(command.empty()) << "the README's scene table opens the real-time GI sample";
    int lit[3];
    for (int i = 0; i < 3; ++i)
        lit[i] = int(std::lround(LightChannelToLinear(kLightColour[i]) *
                                 std::cos(kLightAngleDegrees * 3.14159265f / 180.0f) * 255.0f));
    bool rooted = false;
    for (const char* step : {"", " -timestep 0.0333333333"})
    {
        SCOPED_TRACE(command + step);
        int status = -1;
        const std::string run = command + step + " -screenshot gi.png";
        const std::string output = rooted ? RunAgainWithEmptyFolders(run, status) : RunInNewRootWithData(run, status);
        rooted = true;
        const std::string tail = FailureOutput(output);
        ASSERT_EQ(0, status) << tail;
        EXPECT_NE(std::string::npos, output.find(kPaintedLine + std::to_string(kPaintFrame) + "\n")) << tail;
        EXPECT_EQ(std::string::npos, output.find(kTurnedLine)) << tail;
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> pixels;
        ASSERT_TRUE(ReadPNG(m_Root + "/gi.png", width, height, pixels) && width > 0 && height > 0);
        // The floor's middle, and a point beside the wall (the camera over z = 1, the wall at z = 0 below).
        const auto floor = [&](float z)
        {
            const size_t row = size_t((1.0f + kCameraSize - z) / (2.0f * kCameraSize) * float(height));
            return &pixels[(row * width + width / 2) * 4];
        };
        for (const uint8_t* p : {floor(1.0f), floor(0.05f)})
        {
            EXPECT_NEAR(lit[0], p[0], 3) << "the direct light's red";
            EXPECT_NEAR(lit[2], p[2], 3) << "the direct light's blue";
        }
        EXPECT_GE(int(floor(1.0f)[1]), lit[1] + 2) << "the wall's green bounce on the floor's middle";
        EXPECT_GE(int(floor(0.05f)[1]), int(floor(1.0f)[1]) + 3) << "the bounce, most beside the wall";
    }
}

// Every `./zorva run` command of the README and of docs/, run from empty player folders, ends as its page says and
// prints what its page says it prints; none prints the notifications kit's warning about scheduling without
// authorization, nor misses its scene, nor drops a component it loads. The commands are shared out over the cases
// below, so that each stays short.
namespace
{
class DocumentedCommandTest : public ReadmeCommandTest
{
protected:
    void RunShare(size_t share)
    {
        const std::vector<DocumentedCommand> commands = DocumentedCommands();
        ASSERT_GT(commands.size(), kCommandShares);
        // The README's battle and showcase commands are run, and checked as documented, by its sample commands'
        // test; the stereo sample's by its own.
        const std::vector<std::string> screenshots = {ReadmeScreenshotCommand(kReadmeBattle),
                                                      ReadmeScreenshotCommand(kReadmeShowcase),
                                                      DocumentedScreenshotCommand(kDocsStereo)};
        bool rooted = false;
        for (size_t i = share; i < commands.size(); i += kCommandShares)
        {
            const DocumentedCommand& command = commands[i];
            if (std::find(screenshots.begin(), screenshots.end(), command.command) != screenshots.end())
                continue;
            int status = -1;
            const std::string output = rooted ? RunAgainWithEmptyFolders(command.command, status)
                                              : RunInNewRootWithData(command.command, status);
            rooted = true;
            ExpectAsDocumented(command, status, output);
        }
    }
};
} // namespace

TEST_F(DocumentedCommandTest, Share1) { RunShare(0); }
TEST_F(DocumentedCommandTest, Share2) { RunShare(1); }
TEST_F(DocumentedCommandTest, Share3) { RunShare(2); }
TEST_F(DocumentedCommandTest, Share4) { RunShare(3); }
TEST_F(DocumentedCommandTest, Share5) { RunShare(4); }
TEST_F(DocumentedCommandTest, Share6) { RunShare(5); }
TEST_F(DocumentedCommandTest, Share7) { RunShare(6); }
TEST_F(DocumentedCommandTest, Share8) { RunShare(7); }
TEST_F(DocumentedCommandTest, Share9) { RunShare(8); }
TEST_F(DocumentedCommandTest, Share10) { RunShare(9); }
TEST_F(DocumentedCommandTest, Share11) { RunShare(10); }
TEST_F(DocumentedCommandTest, Share12) { RunShare(11); }
TEST_F(DocumentedCommandTest, Share13) { RunShare(12); }
TEST_F(DocumentedCommandTest, Share14) { RunShare(13); }
TEST_F(DocumentedCommandTest, Share15) { RunShare(14); }
TEST_F(DocumentedCommandTest, Share16) { RunShare(15); }
TEST_F(DocumentedCommandTest, Share17) { RunShare(16); }
TEST_F(DocumentedCommandTest, Share18) { RunShare(17); }
TEST_F(DocumentedCommandTest, Share19) { RunShare(18); }
TEST_F(DocumentedCommandTest, Share20) { RunShare(19); }
TEST_F(DocumentedCommandTest, Share21) { RunShare(20); }
TEST_F(DocumentedCommandTest, Share22) { RunShare(21); }
TEST_F(DocumentedCommandTest, Share23) { RunShare(22); }
TEST_F(DocumentedCommandTest, Share24) { RunShare(23); }
TEST_F(DocumentedCommandTest, Share25) { RunShare(24); }
TEST_F(DocumentedCommandTest, Share26) { RunShare(25); }
TEST_F(DocumentedCommandTest, Share27) { RunShare(26); }
TEST_F(DocumentedCommandTest, Share28) { RunShare(27); }
TEST_F(DocumentedCommandTest, Share29) { RunShare(28); }
TEST_F(DocumentedCommandTest, Share30) { RunShare(29); }
TEST_F(DocumentedCommandTest, Share31) { RunShare(30); }
TEST_F(DocumentedCommandTest, Share32) { RunShare(31); }
TEST_F(DocumentedCommandTest, Share33) { RunShare(32); }
TEST_F(DocumentedCommandTest, Share34) { RunShare(33); }
TEST_F(DocumentedCommandTest, Share35) { RunShare(34); }
TEST_F(DocumentedCommandTest, Share36) { RunShare(35); }
