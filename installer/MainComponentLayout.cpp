#include "installer/MainComponent.h"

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
// when it leaves, the line is cleared. SELECT ALL has no help and leaves the line alone.
void MainComponent::buttonStateChanged (juce::Button* button)
{
    if (! button->isMouseOver (false))
    {
        statusLabel->setText ({}, juce::dontSendNotification);
        return;
    }

    const auto name = button->getName();
    juce::String help;

    if (name == "EULA")
        help = "Click to read End-User License Agreement";
    else if (name == "MANUAL")
        help = "Click to open product manual in your web browser";
    else if (name == "WEBSITE")
        help = "Click to open product page on the Orvane website";
    else if (name == "SUPPORT")
        help = "Email and Discord support";
    else if (name == "CHANGES")
        help = "Click to view release notes";
    else if (format_names.indexOf (name) >= 0 && format_names.indexOf (name) < 3)
        help = isFormatInstalled (format_names.indexOf (name)) ? "Select to update " + name + " to " + productVersion
                                                                : "Select to install " + name;
    else if (name == "INSTALL")
        help = juce::String ("Click to install selected. ") + "Shift-click to uninstall selected";
    else
        return;

    statusLabel->setText (help, juce::dontSendNotification);
}
