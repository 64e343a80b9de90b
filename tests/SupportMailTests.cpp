/*
 * Tests the building of support mail links and the hand-off of any link to the desktop's opener.
 * composeSupportMail turns an address, product name, version and system description into a
 * percent-escaped link whose subject is the name plus " help" and whose body is four labelled
 * lines plus a fixed prompt. openLink must pass the link as the one argument the handler gets,
 * with no shell, no file in the current folder run in its place, and no child process left
 * unreaped. The StandInOpener fixture records those arguments, and its folder holds the marker
 * files that would prove something was run.
 */
#include "StandInOpener.h"
#include "panels/SupportMail.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/wait.h>

namespace
{
const char* const address = "help@orvane.test";
// The escaped prompt closing every body; decoded, it is the text the hostile test checks after the
// CPU line.
const char* const prompt = "%0A%0AYour%20problem%2C%20and%20the%20steps%20to%20recreate%20it%2C%20if%20possible%3A%0A";

// True when the process has no child at all, running or finished but unreaped.
bool hasNoChildren()
{
    // errno is cleared so the check reads only this call's failure; a zombie child is reaped by
    // this call and makes it return its pid, not -1.
    errno = 0;
    return waitpid (-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}
} // namespace

TEST (SupportMail, ComposesSubjectAndBodyEscaped)
{
    // Every field is a fragment of the expected link, so each case states its exact escaping.
    struct Case
    {
        const char* what;
        juce::String name, version;
        SystemDescription system;
        const char* subject;
        const char* bodyLines; // the four escaped lines, before the fixed prompt
    };

    // With nothing known the subject becomes "%20help": an empty name followed by the escaped
    // space of " help".
    const Case cases[] = {
        { "typical", "Lumbra", "1.0.0", { "Linux", "", "AMD EPYC 7763 64-Core Processor" }, "Lumbra%20help",
          "Product%3A%20Lumbra%201.0.0%0AOperating%20System%3A%20Linux%0ADevice%3A%20%0A"
          "CPU%3A%20AMD%20EPYC%207763%2064-Core%20Processor" },
        { "nothing known", "", "", {}, "%20help",
          "Product%3A%20%20%0AOperating%20System%3A%20%0ADevice%3A%20%0ACPU%3A%20" },
        { "non-ASCII name, bytes encoded one by one", juce::String::fromUTF8 ("L\xc3\xbc" "mbra \xc3\x91"), "2.0 beta",
          { "Linux", "Raspberry Pi 4", "ARMv8" }, "L%C3%BCmbra%20%C3%91%20help",
          "Product%3A%20L%C3%BCmbra%20%C3%91%202.0%20beta%0AOperating%20System%3A%20Linux%0A"
          "Device%3A%20Raspberry%20Pi%204%0ACPU%3A%20ARMv8" },
        { "parentheses stay, reserved characters do not", "Lumbra", "1.0.0",
          { "Linux", "a/b?c&d=e+f%g:h", "Intel(R) Core(TM) i7_x.y~z" }, "Lumbra%20help",
          "Product%3A%20Lumbra%201.0.0%0AOperating%20System%3A%20Linux%0A"
          "Device%3A%20a%2Fb%3Fc%26d%3De%2Bf%25g%3Ah%0ACPU%3A%20Intel(R)%20Core(TM)%20i7_x.y~z" },
    };

    for (const auto& c : cases)
    {
        // The link is the scheme and address, then subject, body lines and the fixed prompt, each
        // already escaped.
        const auto expected = juce::String ("mailto:help@orvane.test?subject=") + c.subject + "&body=" + c.bodyLines + prompt;
        EXPECT_EQ (composeSupportMail (address, c.name, c.version, c.system), expected) << c.what;
    }
}

// Whatever the system reports, the link keeps its shape, carries nothing that a shell or
// a URL parser would read as structure, and decodes back to exactly what was reported.
TEST (SupportMail, HostileSystemStringsStayInsideTheirField)
{
    const juce::String hostile[] = {
        "\"; touch pwned; \"", "'$(id)'", "$HOME ${PATH}", "`id`", "back\\slash\\", "line\nbreak\r\n",
        "a & b | c; d > e < f", "*?[]{}!#", juce::String::fromUTF8 ("\xce\xa8 \xe6\x97\xa5\xe6\x9c\xac \xf0\x9f\x8e\xb9"),
        "%41%0A+plus", "&body=injected&to=x@y.z",
    };

    for (const auto& s : hostile)
    {
        // The same string goes into every field, so any field that escaped it differently would
        // fail the checks below.
        const auto link = composeSupportMail (address, s, s, { s, s, s });
        const auto query = link.fromFirstOccurrenceOf ("?subject=", false, false);

        EXPECT_TRUE (link.startsWith ("mailto:help@orvane.test?subject="));
        // Only unreserved characters, parentheses and escapes may appear, so "&" and "=" can come
        // only from the link's own separators, never from a field.
        EXPECT_TRUE (query.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~()%&="))
            << link;
        // The subject must match the framework's own escaping of name plus " help", with the same
        // flags.
        EXPECT_EQ (query.upToFirstOccurrenceOf ("&body=", false, false), juce::URL::addEscapeChars (s + " help", true, true));

        // Decoding the body must give back every field exactly, so nothing was dropped, doubled or
        // split.
        const auto body = juce::URL::removeEscapeChars (query.fromFirstOccurrenceOf ("&body=", false, false));
        EXPECT_EQ (body, "Product: " + s + " " + s + "\nOperating System: " + s + "\nDevice: " + s + "\nCPU: " + s
                             + "\n\nYour problem, and the steps to recreate it, if possible:\n");
    }
}

TEST (SupportMail, DescribesThisSystemAsTheFrameworkDoes)
{
    const auto system = describeThisSystem();
    EXPECT_EQ (system.operatingSystem, juce::SystemStats::getOperatingSystemName());
    EXPECT_EQ (system.device, juce::SystemStats::getDeviceDescription());
    EXPECT_EQ (system.cpu, juce::SystemStats::getCpuModel());
}

// The handler must get the link untouched as its one argument, with nothing run on the
// way: not through a shell, and not a file of the same name in the current folder.
TEST (OpenLink, HandsTheLinkOverAsOneArgumentWithoutAShell)
{
    StandInOpener opener;
    const auto marker = opener.folder.getChildFile ("pwned");
    // Any shell expansion of this text would create the marker, which is checked only after all
    // links.
    const auto hostile = juce::String::fromUTF8 ("\" '$(touch ") + marker.getFullPathName() + ")' `touch "
                         + marker.getFullPathName() + "` \\ ; & | \n \xc3\xa9 %20";

    const juce::String links[] = {
        composeSupportMail (address, hostile, hostile, { hostile, hostile, hostile }),
        "https://www.orvane.example/collections/software/products/ov517-lumbra",
        "https://x.example/" + hostile,
    };

    for (const auto& link : links)
    {
        // ASSERT ends the loop at the first failed launch, so the argument checks never read a
        // stale record.
        ASSERT_TRUE (openLink (link));
        EXPECT_TRUE (hasNoChildren()) << "a launch left a child behind";
        // Exactly one argument, equal to the link, shows that no splitting or quoting happened on
        // the way.
        EXPECT_EQ (opener.nextArguments(), juce::StringArray (link));
    }

    EXPECT_FALSE (marker.exists());
}

TEST (OpenLink, DoesNotRunAFileNamedLikeTheLinkInTheCurrentFolder)
{
    StandInOpener opener;
    const auto previous = juce::File::getCurrentWorkingDirectory();
    const auto marker = opener.folder.getChildFile ("planted-ran");

    // "https://host/page" is also a relative path: https: / host / page.
    const auto planted = opener.folder.getChildFile ("https:/downloads.example/page");
    planted.getParentDirectory().createDirectory();
    planted.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n", false, false, "\n");
    planted.setExecutePermission (true);

    // The planted file does run when started on purpose.
    juce::ChildProcess direct;
    // Running the planted script directly must create the marker; otherwise its absence later
    // would prove nothing.
    ASSERT_TRUE (direct.start (planted.getFullPathName()));
    direct.waitForProcessToFinish (5000);
    ASSERT_TRUE (marker.deleteFile() && ! marker.exists());

    opener.folder.setAsCurrentWorkingDirectory();
    const bool started = openLink ("https://downloads.example/page");
    // The arguments are read while the planted folder is still current, and the folder is restored
    // before any check.
    const auto arguments = opener.nextArguments();
    previous.setAsCurrentWorkingDirectory();

    EXPECT_TRUE (started);
    EXPECT_EQ (arguments, juce::StringArray ("https://downloads.example/page"));
    EXPECT_FALSE (marker.exists());
}

TEST (OpenLink, WithoutAHandlerNothingHappensAndNothingIsLeftBehind)
{
    StandInOpener opener;
    const auto previous = juce::String (std::getenv ("PATH"));
    setenv ("PATH", opener.folder.getFullPathName().toRawUTF8(), 1); // holds no xdg-open

    // With no handler on PATH, openLink still reports true and must leave no child behind.
    EXPECT_TRUE (openLink ("https://www.orvane.example/"));
    EXPECT_TRUE (hasNoChildren());

    // EXPECT does not return early, so PATH is always restored for the tests that follow.
    setenv ("PATH", previous.toRawUTF8(), 1);
}
