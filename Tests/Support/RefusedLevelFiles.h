#pragma once
// The level files fuzzing found the board failing on (a stage past the map, a chance table of one colour,
// negative turns, a kind-6 piece without its unit), each with the document key the level check names for it,
// and the shipped first level, which the check passes (no key). Paths are below the source tree.

struct LevelFileToCheck
{
    const char* source;
    const char* key; // null: the level can be played
};

inline constexpr LevelFileToCheck kLevelFilesToCheck[] = {
    {"content/game/chapters/0/levels/level000001_1.json", nullptr},
    {"game/Tests/Levels/stage-past-map.json", "\"stages\""},
    {"game/Tests/Levels/one-colour.json", "\"chances\""},
    {"game/Tests/Levels/negative-turns.json", "\"turns\""},
    {"game/Tests/Levels/lone-kind6.json", "\"big_id\""},
};
