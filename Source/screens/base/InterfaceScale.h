#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tessary
{
/** The interface's scale factor for a display of `dpi` dots per inch at the system scale `scale`:
    dpi / (scale × 96), snapped to the nearest quarter. An X server derives its dpi from the screen's size
    in millimetres and reports, say, 95.94 or 100.04 for what is meant as 96, which must give exactly 1.0.
    1.0 when either value is not positive. */
double interfaceScaleFor (double dpi, double scale);

/** interfaceScaleFor the main display, or 1.0 when there is none (no display connection). Message thread. */
double interfaceScaleOfMainDisplay();
} // namespace tessary
