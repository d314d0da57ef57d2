#pragma once
// Helpers shared by the transform tests: a component that records the transform messages it gets, a
// component class that change systems can register for, and a checker of block invariants.

#include <functional>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/Transform/Transform.h"

// Journal of "<game object name>:<message>" entries.
std::vector<std::string>& TransformJournal();

class TransformMessageRecorder : public Component
{
    ZORVA_DECLARE_OBJECT(TransformMessageRecorder, Component)
public:
    TransformMessageRecorder(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    void OnBeforeParentChanged() { Record("before"); }
    void OnParentChanged() { Record("parent"); }
    void OnChildrenChanged() { Record("children"); }

    // Called after each recorded message with its journal entry; may destroy anything.
    std::function<void(const std::string& entry)> onMessage;

private:
    void Record(const char* what)
    {
        const std::string entry = std::string(GetName()) + ":" + what;
        TransformJournal().push_back(entry);
        if (onMessage)
            onMessage(entry);
    }
};

// A class that systems register their type interest for; the derived class checks subclass coverage.
class TransformInterestComponent : public Component
{
    ZORVA_DECLARE_OBJECT(TransformInterestComponent, Component)
public:
    TransformInterestComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
};

class TransformInterestDerived : public TransformInterestComponent
{
    ZORVA_DECLARE_OBJECT(TransformInterestDerived, TransformInterestComponent)
public:
    TransformInterestDerived(MemLabelId label, ObjectCreationMode mode) : TransformInterestComponent(label, mode) {}
};

// Empty when the tree of `root` is consistent in both representations; otherwise what is wrong.
std::string CheckTreeInvariants(Transform& root);
