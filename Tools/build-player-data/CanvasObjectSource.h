#pragma once
// UI objects of the sample scenes: a game object with a rect transform, placed inside its parent's rectangle.

#include <vector>

class GameObject;
class Object;

// A UI object centred on the parent's centre at (x, y) of that size; with no parent a root of that size. It and
// its rect transform go to `objects`.
GameObject& AddCentredUIObject(const char* name, GameObject* parent, float x, float y, float width, float height,
                               std::vector<Object*>& objects);
