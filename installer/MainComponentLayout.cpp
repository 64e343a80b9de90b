#include "installer/MainComponent.h"

#include "installer/HoverHelp.h"

namespace
{
// Rectangles in scale units, multiplied out in single precision.
juce::Rectangle<float> inUnits (float u, float x, float y, float w, float h)
{
    return { x * u, y * u, w * u, h * u };
}
} // namespace

// The layout follows the width alone: the height never moves or scales anything.
void MainComponent::resized()
{
    scale = (float) getWidth() * 0.01f;
    const float u = scale;

    auto r = inUnits (u, 4.0f, 73.5f, 10.0f, 10.0f);

    for (auto& button : extraButtons)
    {
        button->setBounds (r.toNearestInt());
        r.setX (r.getX() + 11.5f * u);
    }

    r.setX (86.0f * u);
    installButton->setBounds (r.toNearestInt());

    selectAllButton->setBounds (inUnits (u, 77.0f, 22.0f, 19.0f, 5.0f).toNearestInt());
    formatButtons[0]->setBounds (inUnits (u, 4.0f, 30.0f, 45.0f, 10.0f).toNearestInt());
    formatButtons[1]->setBounds (inUnits (u, 51.0f, 30.0f, 45.0f, 10.0f).toNearestInt());
    formatButtons[2]->setBounds (inUnits (u, 4.0f, 42.0f, 45.0f, 10.0f).toNearestInt());

    juce::Font statusFont (lookAndFeel.getFont (0));
    statusFont.setHeight (3.0f * u);
    statusLabel->setFont (statusFont);
    statusLabel->setBounds (inUnits (u, 4.0f, 90.0f, 92.0f, 3.0f).toNearestInt());

    layoutPanels();
}

// Hover help: while the pointer is over a button its help shows in the status line;
// when it is not, the line is cleared, or after a failed install shows which formats
// failed. SELECT ALL has no help and leaves the line alone. The report never says which
// state the button is in, so only the pointer test counts.
void MainComponent::buttonStateChanged (juce::Button* button)
{
    if (! button->isMouseOver (false))
    {
        statusLabel->setText (failureLine, juce::dontSendNotification);
        return;
    }

    const auto help = hoverHelpFor (button->getName(), productVersion,
                                    [this] (int format) { return isFormatInstalled (format); });

    if (help.has_value())
        statusLabel->setText (*help, juce::dontSendNotification);
}
