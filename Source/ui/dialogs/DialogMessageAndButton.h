#pragma once

#include "ui/dialogs/DialogComponent.h"

namespace tessary
{
/** A message over a centred link button; the base of the two rounded link dialogs. */
class DialogMessageAndButton : public DialogComponent
{
public:
    DialogMessageAndButton();

    void resized() override;
};
} // namespace tessary
