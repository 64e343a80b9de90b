#include "panels/SupportMail.h"

#include <cerrno>
#include <sys/wait.h>
#include <unistd.h>

SystemDescription describeThisSystem()
{
    return { juce::SystemStats::getOperatingSystemName(), juce::SystemStats::getDeviceDescription(),
             juce::SystemStats::getCpuModel() };
}

juce::String composeSupportMail (const juce::String& address, const juce::String& productName,
                                 const juce::String& productVersion, const SystemDescription& system)
{
    juce::String body;
    body << "Product: " << productName << " " << productVersion << "\n"
         << "Operating System: " << system.operatingSystem << "\n"
         << "Device: " << system.device << "\n"
         << "CPU: " << system.cpu << "\n"
         << "\n"
         << "Your problem, and the steps to recreate it, if possible:\n";

    const auto escape = [] (const juce::String& text) { return juce::URL::addEscapeChars (text, true, true); };

    return "mailto:" + address + "?subject=" + escape (productName + " help") + "&body=" + escape (body);
}

// The framework's own launcher passes the link through /bin/sh and first checks whether
// the link names an executable file relative to the current folder, which it would then
// run instead; it also never reaps the shell it starts. Here the handler gets the link as
// a single argument, and a short-lived middle process lets the handler be adopted by init,
// so no zombie is left behind.
bool openLink (const juce::String& link)
{
    // Everything the children need is prepared before forking.
    const char* const argv[] = { "xdg-open", link.toRawUTF8(), nullptr };

    const auto middle = fork();

    if (middle < 0)
        return false;

    if (middle == 0)
    {
        const auto handler = fork();

        if (handler == 0)
        {
            setsid();
            execvp (argv[0], const_cast<char* const*> (argv));
            _exit (127);
        }

        _exit (handler < 0 ? 1 : 0);
    }

    int status = 0;

    while (waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }

    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
