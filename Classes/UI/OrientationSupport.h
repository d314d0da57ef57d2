#pragma once
// The orientation helpers every rotating part of the shell uses. Interface orientations in the platform's
// numbering: 0 none, 1 portrait, 2 portrait upside down, 3 landscape right, 4 landscape left; the mask of
// orientation o is 1 << o.

#include "Platform/iOS/AffineTransform.h"

#include <cstdint>

namespace ios
{
class TransitionCoordinator;
class View;
class ViewController;
} // namespace ios

// o when 0 <= o <= 4, else 1.
int32_t SanitizeOrientation(int32_t orientation);
// The orientations the engine lets the interface turn to, as a mask.
uint32_t DefaultOrientationMask();
// The turn that shows portrait content in an orientation: pi for 2, pi/2 for 3, -pi/2 for 4.
ios::AffineTransform TransformForOrientation(int32_t orientation);
ios::AffineTransform TransformBetweenOrientations(int32_t from, int32_t to);
// The orientation the controller's screen shows its content in (not sanitised).
int32_t ContentOrientationOfViewController(ios::ViewController* controller);
int32_t ViewControllerOrientation(ios::ViewController* controller);
// The orientation that a quarter-turn transform leads to from `orientation`.
int32_t OrientationAfterTransform(int32_t orientation, const ios::AffineTransform& transform);
// Where a size transition leads the controller: its orientation after the coordinator's turn (no
// coordinator: a zero transform, which keeps it).
int32_t OrientationAfterTransition(ios::ViewController* controller, const ios::TransitionCoordinator* coordinator);
// Turns the view so that content laid out for the controller's orientation shows right in `orientation`.
void OrientView(ios::ViewController* controller, ios::View* view, int32_t orientation);
