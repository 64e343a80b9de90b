#include "installer/MainComponent.h"

#include "shell/Palette.h"

void MainComponent::paint (juce::Graphics& g)
{
    g.fillAll (colorDark1);
}
