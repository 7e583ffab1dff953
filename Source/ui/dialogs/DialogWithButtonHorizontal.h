#pragma once

#include "ui/dialogs/RoundedLinkDialog.h"

namespace tessary
{
/** A one-line message above a centred link button, in the rounded, outlined box. */
class DialogWithButtonHorizontal : public RoundedLinkDialog
{
public:
    DialogWithButtonHorizontal();

    void resized() override;
};
} // namespace tessary
