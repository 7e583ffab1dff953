#pragma once

#include "ui/dialogs/RoundedLinkDialog.h"

namespace tessary
{
/** A message above a small link button at its bottom left, in the rounded, outlined box: the warning and error
    boxes with a link. */
class DialogVertical : public RoundedLinkDialog
{
public:
    DialogVertical();

    void resized() override;

    /** The height that shows the whole message at the dialog's current width, with the link row below it clear
        of its last line. */
    int getNeededHeight() const;
};
} // namespace tessary
