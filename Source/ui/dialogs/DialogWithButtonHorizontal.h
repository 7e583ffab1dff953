#pragma once

#include "ui/dialogs/RoundedLinkDialog.h"

namespace tessary
{
/** A message above a centred link button, in the rounded, outlined box. The message takes one 20-pixel row
    when it fits on a line and as many lines as it needs when it wraps, so none of it is cut off. */
class DialogWithButtonHorizontal : public RoundedLinkDialog
{
public:
    DialogWithButtonHorizontal();

    void resized() override;

    /** The height that shows the whole message and the link at the dialog's current width. */
    int getNeededHeight() const;

    static constexpr int minimumMessageHeight = 20;
    static constexpr int linkHeight = 20;

private:
    int getMessageHeight() const;
};
} // namespace tessary
