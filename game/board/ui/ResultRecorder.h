#pragma once
// Where a level's result at the frontier goes beyond the level progress. Nothing gives its two calls any
// behaviour yet: each only notes that it was called.

#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
class ResultRecorder final : public Tarvik::Object
{
    TARVIK_CLASS(ResultRecorder, Tarvik::Object)

public:
    ResultRecorder() : Calls(Tarvik::New<Tarvik::List<Tarvik::String*>>()) {}

    void OnFrontierWon();
    void OnFrontierLost(int32_t chapter, int32_t first, int32_t second);

    // "OnFrontierWon", "OnFrontierLost(<chapter>,<first>,<second>)", in call order.
    Tarvik::List<Tarvik::String*>* Calls = nullptr;
};
} // namespace Game
