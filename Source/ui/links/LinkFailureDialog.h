#pragma once

#include "ui/dialogs/DialogMessageOnly.h"
#include "ui/widgets/AddressField.h"

#include <juce_data_structures/juce_data_structures.h>

namespace tessary
{
/** Tells the user that a page could not be opened in the browser: the message "browser_open_failed_txt" above
    the page's address, in a field of one line that the user copies the whole address from (an AddressField),
    and a close button at the top right that hides the dialog. The owner styles it, gives it its width, and shows
    it with showFor; getNeededHeight then says how tall it must be for the whole message and the address.

    @code
    dialog.style (appState);
    dialog.showFor (address);
    dialog.setBounds (x, y, width, 0);
    dialog.setSize (width, dialog.getNeededHeight());
    @endcode

    Message thread. */
class LinkFailureDialog : public DialogMessageOnly
{
public:
    LinkFailureDialog();

    /** The error style, opaque: white texts on red, the address in the regular face on a darker field, the
        white close cross; fonts for the current "UILanguage". */
    void style (const juce::ValueTree& appState);

    /** Sets the message in the current translation and the address, and shows the dialog in front. */
    void showFor (const juce::String& address);

    /** Sets the message again, in the current translation. */
    void refreshTexts();

    /** The height that shows the whole message and the address's line at the dialog's width. */
    int getNeededHeight() const;

    void resized() override;

    AddressField addressEditor { "addressEditor" };

private:
    static constexpr int margin = 8;
    static constexpr int closeSize = 18;
    static constexpr int gap = 6;
    static constexpr int addressPadding = 4;

    int getMessageHeight() const;
    int getAddressHeight() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkFailureDialog)
};
} // namespace tessary
