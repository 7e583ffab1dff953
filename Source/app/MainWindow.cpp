#include "app/MainWindow.h"

#include "core/AppInfo.h"

namespace tessary
{
MainWindow::MainWindow()
    : DocumentWindow (applicationName,
                      juce::Desktop::getInstance().getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                      DocumentWindow::closeButton | DocumentWindow::minimiseButton)
{
    setUsingNativeTitleBar (true);

    auto content = std::make_unique<juce::Component>();
    content->setSize (contentWidth, contentHeight);
    setContentOwned (content.release(), true);

    setResizable (false, false);
    centreWithSize (getWidth(), getHeight());
    setVisible (true);
}

void MainWindow::closeButtonPressed()
{
    juce::JUCEApplication::getInstance()->systemRequestedQuit();
}
} // namespace tessary
