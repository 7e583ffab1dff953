/*
 * Lays out and paints the confirmation screen around four text editors whose heights follow their
 * contents. A refresh sets the texts, then the styles, then the layout, because each step measures
 * what the one before it left. Painting takes the divider's and the icon's positions from the
 * editors' bounds, so it depends on the last layout. The look-and-feels are shared instances,
 * attached on construction and detached on destruction.
 */
#include "screens/success/ZORVASuccessView.h"

#include "ui/layout/LayoutRectangles.h"
#include "ui/layout/TextFit.h"
#include "ui/lookandfeel/ZORVALinkButtonLNFs.h"
#include "ui/lookandfeel/ZORVALogoButtonLNF.h"
#include "ui/lookandfeel/ZORVATextEditorLNF.h"
#include "ui/skin/SkinImages.h"
#include "ui/styles/PaintRoutines.h"
#include "ui/styles/TextEditorStyles.h"

namespace tessary
{
ZORVASuccessView::ZORVASuccessView (const juce::ValueTree& tree) : SuccessViewCon (tree)
{
    logoButton.setLookAndFeel (&ZORVALogoButtonLNF::getInstance());
    myAccountButton.setLookAndFeel (&ZORVALinkButtonLNF::getInstance (appState));
    applyStyles();
}

ZORVASuccessView::~ZORVASuccessView()
{
    // The components belong to the base classes and still exist here; detaching them now means
    // that none refers to a shared look-and-feel while it is being destroyed itself.
    for (juce::Component* component : std::initializer_list<juce::Component*> {
             &logoButton, &myAccountButton, &headlineEditor, &infoEditor, &additionalInfoEditor2, &additionalInfoEditor })
        component->setLookAndFeel (nullptr);
}

void ZORVASuccessView::applyStyles()
{
    for (auto* editor : { &headlineEditor, &infoEditor, &additionalInfoEditor2, &additionalInfoEditor })
        editor->setLookAndFeel (&ZORVATextEditorLNF::getInstance (appState));

    styleHeadlineEditor (headlineEditor, appState);
    styleInfoEditorBold10 (infoEditor, appState);
    styleInfoEditorBold10 (additionalInfoEditor2, appState);
    styleInfoEditorRegular12 (additionalInfoEditor, appState);
}

void ZORVASuccessView::refreshTexts()
{
    SuccessView::refreshTexts();
    applyStyles();
    resized();
    repaint();
}

void ZORVASuccessView::paint (juce::Graphics& g)
{
    paintSuccessBackground (appState, g, getLocalBounds().toFloat());

    const auto& images = getSkinImages();
    const float columnRight = successIllustrationBounds().getX();

    // The second instruction starts at x 17, so the line runs from 22 to 22 + columnRight - 17 +
    // 10, which is 15 pixels past the illustration's left edge. A missing image is skipped.
    if (auto* divider = images.dividerLine.get())
        divider->drawWithin (g,
                             { dividerAndIconX, (float) additionalInfoEditor2.getBottom(),
                               columnRight - (float) additionalInfoEditor2.getX() + 10.0f, dividerHeight },
                             juce::RectanglePlacement::stretchToFit, 1.0f);

    // The offset of a third of the icon's size puts its top about 6.7 pixels below the note's top.
    if (auto* icon = images.alertIcon.get())
        icon->drawWithin (g, { dividerAndIconX, (float) additionalInfoEditor.getY() + iconSize / 3.0f, iconSize, iconSize },
                          juce::RectanglePlacement::stretchToFit, 1.0f);
}

void ZORVASuccessView::resized()
{
    logoButton.setBounds (logoButtonBounds());
    myAccountButton.setBounds (widenedToTheLeft (myAccountButtonBounds(),
                                                 getFittedButtonWidth (myAccountButton, myAccountButtonBounds().getHeight())));
    // Placed from the button's bounds, so it has to follow the widening above.
    accountAnimation.setBounds (boundsBeside (myAccountButton, 10, 0, true));
    ViewBase::resized();

    const auto column = getLocalBounds().withTrimmedTop (textTop).withTrimmedLeft (textLeft);
    // Both widths are counted from the column's left edge. If the illustration began at x 400,
    // narrow would be 400 - 17 + 10 = 393 and wide 411.
    const float narrow = successIllustrationBounds().getX() - (float) column.getX() + 10.0f;
    const float wide = narrow + 18.0f;

    // An editor's text height depends on the width its text wraps at, and never reads below the editor's own
    // height: it is measured at its new width and no height, so that every layout gives the same result.
    const auto item = [] (juce::TextEditor& editor, float width, int extraHeight)
    {
        editor.setSize ((int) width, 0);
        // The measured height is given as a minimum, so a column that is too short does not
        // squeeze an item below its text.
        return juce::FlexItem (editor)
            .withWidth (width)
            .withMinHeight ((float) (editor.getTextHeight() + extraHeight))
            .withAlignSelf (juce::FlexItem::AlignSelf::flexStart);
    };

    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.items.add (item (headlineEditor, narrow, 3));
    box.items.add (item (infoEditor, wide, 5));
    box.items.add (item (additionalInfoEditor2, wide, 10));
    // The left margin of 30 starts the note at x 47, clear of the icon that spans 22 to 42. The
    // width is reduced by the same 30, so the note ends at the headline's right edge.
    box.items.add (item (additionalInfoEditor, narrow - iconSize - 10.0f, 10)
                       .withMargin (juce::FlexItem::Margin (10.0f, 0.0f, 0.0f, iconSize + 10.0f)));
    box.performLayout (column);
}
} // namespace tessary
