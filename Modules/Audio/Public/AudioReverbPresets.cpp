/*
 * Expands a compact table of 27 rows into full reverb records. Build joins one row with the values
 * shared by all environments and a few exceptions chosen by index. All records are made together
 * on the first call of GetReverbPreset; the pointers it returns lead into that one constant table
 * and stay valid while the program runs.
 */
#include "Modules/Audio/Public/AudioReverbPresets.h"

namespace
{
// The columns that are written out for each environment. Rows are initialised by position, so the
// member order here has to match the column order below.
struct Row
{
    float environmentDiffusion;
    int32_t room, roomHF, roomLF;
    float decayTime, decayHFRatio;
    int32_t reflections;
    float reflectionsDelay;
    int32_t reverb;
    float reverbDelay, diffusion, density;
};

// A row's position is its preset index, which zones store as m_ReverbPreset. Inserting or moving a
// row would change what stored zones mean.
const Row kRows[kReverbPresetCount] = {
    {1.0f, -10000, -10000, 0, 1.0f, 1.0f, -2602, 0.007f, 200, 0.011f, 0, 0},      // off
    {1.0f, -1000, -100, 0, 1.49f, 0.83f, -2602, 0.007f, 200, 0.011f, 100, 100},   // generic
    {1.0f, -1000, -6000, 0, 0.17f, 0.1f, -1204, 0.001f, 207, 0.002f, 100, 100},   // padded cell
    {1.0f, -1000, -454, 0, 0.4f, 0.83f, -1646, 0.002f, 53, 0.003f, 100, 100},     // room
    {1.0f, -1000, -1200, 0, 1.49f, 0.54f, -370, 0.007f, 1030, 0.011f, 100, 60},   // bathroom
    {1.0f, -1000, -6000, 0, 0.5f, 0.1f, -1376, 0.003f, -1104, 0.004f, 100, 100},  // living room
    {1.0f, -1000, -300, 0, 2.31f, 0.64f, -711, 0.012f, 83, 0.017f, 100, 100},     // stone room
    {1.0f, -1000, -476, 0, 4.32f, 0.59f, -789, 0.02f, -289, 0.03f, 100, 100},     // auditorium
    {1.0f, -1000, -500, 0, 3.92f, 0.7f, -1230, 0.02f, -2, 0.029f, 100, 100},      // concert hall
    {1.0f, -1000, 0, 0, 2.91f, 1.3f, -602, 0.015f, -302, 0.022f, 100, 100},       // cave
    {1.0f, -1000, -698, 0, 7.24f, 0.33f, -1166, 0.02f, 16, 0.03f, 100, 100},      // arena
    {1.0f, -1000, -1000, 0, 10.05f, 0.23f, -602, 0.02f, 198, 0.03f, 100, 100},    // hangar
    {1.0f, -1000, -4000, 0, 0.3f, 0.1f, -1831, 0.002f, -1630, 0.03f, 100, 100},   // carpeted hallway
    {1.0f, -1000, -300, 0, 1.49f, 0.59f, -1219, 0.007f, 441, 0.011f, 100, 100},   // hallway
    {1.0f, -1000, -237, 0, 2.7f, 0.79f, -1214, 0.013f, 395, 0.02f, 100, 100},     // stone corridor
    {0.3f, -1000, -270, 0, 1.49f, 0.86f, -1204, 0.007f, -4, 0.011f, 100, 100},    // alley
    {0.3f, -1000, -3300, 0, 1.49f, 0.54f, -2560, 0.162f, -229, 0.088f, 79, 100},  // forest
    {0.5f, -1000, -800, 0, 1.49f, 0.67f, -2273, 0.007f, -1691, 0.011f, 50, 100},  // city
    {0.27f, -1000, -2500, 0, 1.49f, 0.21f, -2780, 0.3f, -1434, 0.1f, 27, 100},    // mountains
    {1.0f, -1000, -1000, 0, 1.49f, 0.83f, -10000, 0.061f, 500, 0.025f, 100, 100}, // quarry
    {0.21f, -1000, -2000, 0, 1.49f, 0.5f, -2466, 0.179f, -1926, 0.1f, 21, 100},   // plain
    {1.0f, -1000, 0, 0, 1.65f, 1.5f, -1363, 0.008f, -1153, 0.012f, 100, 100},     // parking lot
    {0.8f, -1000, -1000, 0, 2.81f, 0.14f, 429, 0.014f, 1023, 0.021f, 80, 60},     // sewer pipe
    {1.0f, -1000, -4000, 0, 1.49f, 0.1f, -449, 0.007f, 1700, 0.011f, 100, 100},   // underwater
    {0.5f, -1000, 0, 0, 8.39f, 1.39f, -115, 0.002f, 985, 0.03f, 100, 100},        // drugged
    {0.6f, -1000, -400, 0, 17.23f, 0.56f, -1713, 0.02f, -613, 0.03f, 100, 100},   // dizzy
    {0.5f, -1000, -151, 0, 7.56f, 0.91f, -626, 0.02f, 774, 0.03f, 100, 100},      // psychotic
};

ReverbProperties Build(int index)
{
    const Row& row = kRows[index];
    ReverbProperties record = {};
    record.instance = 0;
    // Preset 0 gives -1, preset 1 gives 0 and preset 26 gives 25.
    record.environment = index - 1;
    record.environmentDiffusion = row.environmentDiffusion;
    record.room = row.room;
    record.roomHF = row.roomHF;
    record.roomLF = row.roomLF;
    record.decayTime = row.decayTime;
    record.decayHFRatio = row.decayHFRatio;
    record.decayLFRatio = 1.0f;
    record.reflections = row.reflections;
    record.reflectionsDelay = row.reflectionsDelay;
    record.reverb = row.reverb;
    record.reverbDelay = row.reverbDelay;
    // Index 23 is the underwater row, the only one with its own modulation time.
    record.modulationTime = index == 23 ? 1.18f : 0.25f;
    // Underwater (23) and dizzy (25) are the only rows with a modulation depth; dizzy keeps the
    // common time of 0.25.
    record.modulationDepth = index == 23 ? 0.348f : index == 25 ? 0.31f : 0.0f;
    record.hfReference = 5000.0f;
    record.lfReference = 250.0f;
    record.diffusion = row.diffusion;
    record.density = row.density;
    // Cave, mountains, parking lot and the last three rows, 24 to 26, get 0x1F, which is 0x3F
    // without bit 0x20. Preset 0 has its own value, 0x3F plus 0x300.
    const bool fewerFlags = index == 9 || index == 18 || index == 21 || index >= 24;
    record.flags = index == 0 ? 0x33Fu : fewerFlags ? 0x1Fu : 0x3Fu;
    return record;
}

struct Table
{
    ReverbProperties records[kReverbPresetCount];
    Table()
    {
        for (int i = 0; i < kReverbPresetCount; ++i)
            records[i] = Build(i);
    }
};
} // namespace

const ReverbProperties* GetReverbPreset(int index)
{
    // A local static is built once, on first use, even when several threads arrive together.
    static const Table table;
    // 27, the user preset, gives null like any other index outside the table; zones take that as
    // the sign to use their own fields.
    return index >= 0 && index < kReverbPresetCount ? &table.records[index] : nullptr;
}
