#pragma once
// The sample scenes' drawn runs: the player opened at one sample scene with "-scene", its files in the test's
// folders as the game runs keep them, and its pictures taken by the input script's screenshot lines rather than
// "-screenshot", so that a run whose checks read only some frames' pixels can leave the other frames unfilled.

#include "Tools/build-player-data/Tests/PlayerRuns.h"

#include <string>
#include <vector>

class SampleSceneRunTest : public GameRunTest
{
protected:
    // The scene drawn for `frames` frames with the options (a frame step, an audio file), playing the input script
    // `script` ("<frame> screenshot <file>" lines among others), whose files land in the test's folder. The sample
    // data is written once for the test's runs.
    std::string PlaySampleScene(const char* scene, std::vector<std::string> options, int frames,
                                const std::string& script, int& status)
    {
        if (!m_Folder.Exists("Bundle"))
            BuildGameData();
        m_NamePlayer = false;
        m_Folder.WriteFile("sample-input.txt", script);
        options.insert(options.begin(), {"-scene", scene});
        options.insert(options.end(), {"-input", m_Folder.Path("sample-input.txt")});
        return RunGame(options, status, std::to_string(frames).c_str(), false);
    }

    // The script line that takes a screenshot into `file` after that frame.
    static std::string ShotAt(int frame, const std::string& file)
    {
        return std::to_string(frame) + " screenshot " + file + "\n";
    }
};
