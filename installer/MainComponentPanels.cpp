#include "installer/MainComponent.h"

#include "panels/panel_changelog.h"
#include "panels/panel_eula.h"
#include "panels/panel_support.h"

void MainComponent::openEulaPanel()
{
}

void MainComponent::openSupportPanel()
{
}

void MainComponent::openChangelogPanel()
{
}

void MainComponent::layoutPanels()
{
}
