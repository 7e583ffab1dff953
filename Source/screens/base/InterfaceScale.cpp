/*
 * Turns a display's dpi and system scale into the quarter-step interface scale.
 */
#include "screens/base/InterfaceScale.h"

#include <cmath>

namespace tessary
{
namespace
{
constexpr double referenceDpi = 96.0;
constexpr double stepsPerUnit = 4.0;
} // namespace

double interfaceScaleFor (double dpi, double scale)
{
    if (! (dpi > 0.0) || ! (scale > 0.0))
        return 1.0;

    const double snapped = std::round (dpi / (scale * referenceDpi) * stepsPerUnit) / stepsPerUnit;
    // A ratio below 0.125 rounds to zero, so the smallest step, 0.25, is returned instead and
    // nobody gets a zero scale.
    return snapped > 0.0 ? snapped : 1.0 / stepsPerUnit;
}

double interfaceScaleOfMainDisplay()
{
    const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
    return display != nullptr ? interfaceScaleFor (display->dpi, display->scale) : 1.0;
}
} // namespace tessary
