#include <juce_core/juce_core.h>

#include "installer/ModuleInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// A random JSON document in the syntax the framework's reader accepts (both quotes,
// escapes, trailing commas, its number forms, text after the document), now and then
// with something it refuses, with top-level and nested "Version" members, some of them
// written with escapes.
class DocumentMaker
{
public:
    explicit DocumentMaker (juce::Random& r) : random (r) {}

    std::string document()
    {
        static const char* const after[] = {"", "", "", " and more", "}", "]]", "'", "\"", " {\"Version\": \"9\"}"};
        return blanks() + (random.nextInt (10) == 0 ? container (1, false) : container (1, true)) + pick (after);
    }

    // One to three characters inserted, replaced or removed.
    std::string damaged (std::string text)
    {
        static const char* const characters[] = {"{", "}", "[", "]", "\"", "'", ":",  ",",    "\\",   "-",   "0",
                                                 "5", ".", "e", "t", "n",  " ", "\n", "\xc3", "\x80", "\xff"};

        for (int i = random.nextInt (3); i >= 0 && !text.empty(); --i)
        {
            const auto at = (size_t) random.nextInt ((int) text.size());

            switch (random.nextInt (3))
            {
            case 0:
                text.insert (at, pick (characters));
                break;
            case 1:
                text.replace (at, 1, pick (characters));
                break;
            default:
                text.erase (at, 1);
                break;
            }
        }

        return text;
    }

private:
    template <size_t n> const char* pick (const char* const (&choices)[n]) { return choices[random.nextInt ((int) n)]; }

    // Something the reader refuses, or reads in its own way, now and then.
    bool rarely() { return random.nextInt (40) == 0; }

    std::string blanks()
    {
        static const char* const choices[] = {"", "", "", " ", "\n  ", "\t", "\r\n"};
        // A vertical tab, a blank to the framework, and a no-break space, which is not.
        static const char* const others[] = {"\xc2\xa0", "\v"};
        return rarely() ? pick (others) : pick (choices);
    }

    std::string text()
    {
        static const char* const pieces[] = {"1.0.0", "Version", "a b",     "\\\"",    "\\'", "\\\\",     "\\/",
                                             "\\n",   "\\u0041", "\\u00e9", "\\ud83d", "\\q", "\xc3\xa9", "{[",
                                             "]}",    "'",       "\"",      ",:",      "-5"};
        static const char* const refused[] = {"\\u0000", "\\uZZ12", "\\u12"};
        const auto quote = random.nextInt (6) == 0 ? '\'' : '"';
        std::string s (1, quote);

        for (int i = random.nextInt (4); i > 0; --i)
        {
            const std::string piece = rarely() ? pick (refused) : pick (pieces);
            s += piece.size() == 1 && piece[0] == quote ? "\\" + piece : piece;
        }

        return s + quote;
    }

    std::string value (int depth)
    {
        static const char* const numbers[] = {"0",   "2",  "1.50", "-0.5", "- 3", "18446744073709551617", "1e3", "2E-2",
                                              "007", "1.", "-.5",  "-x",   "-}"};
        static const char* const literals[] = {"true", "false", "null"};
        static const char* const refused[] = {".5", "-,", "1.2.3", "1e", "1x", "tru", "nul", "+1", ""};

        if (rarely())
            return pick (refused);

        switch (random.nextInt (depth < 4 ? 7 : 5))
        {
        case 0:
        case 1:
            return text();
        case 2:
        case 3:
            return pick (numbers);
        case 4:
            return pick (literals);
        case 5:
            return container (depth + 1, true);
        default:
            return container (depth + 1, false);
        }
    }

    std::string container (int depth, bool object)
    {
        static const char* const names[] = {"Version", "Version",       "Version",  "Name",
                                            "version", "Vers\\u0069on", "VersionX", "Classes"};
        std::string s = object ? "{" : "[";

        for (int i = random.nextInt (5); i > 0; --i)
        {
            s += blanks();

            if (object)
                s += "\"" + std::string (rarely() ? "" : pick (names)) + "\"" + blanks() + ":" + blanks();

            s += value (depth) + blanks() + (i > 1 || random.nextInt (4) == 0 ? "," : "");
        }

        return s + blanks() + (object ? "}" : "]");
    }

    juce::Random& random;
};
} // namespace

// Against the framework's own reader, on many documents whole and damaged: the same
// documents fail, and the same "Version" is found. (A number is compared in the table
// above: it is shown as written, which the framework's value cannot say.)
TEST (ModuleInfoVersion, TheSameAsTheFrameworksReaderFinds)
{
    juce::Random random (14);
    DocumentMaker maker (random);
    int compared = 0, withVersion = 0;

    for (int i = 0; i < 20000; ++i)
    {
        const auto document = i % 2 == 0 ? maker.document() : maker.damaged (maker.document());
        const auto text = juce::String::createStringFromData (document.data(), (int) document.size());

        // The framework's reader reads past the end of a text that ends in a minus.
        if (text.trimEnd().endsWithChar ('-'))
            continue;

        const auto parsed = juce::JSON::parse (text);
        const auto* object = parsed.getDynamicObject();
        const auto version = object != nullptr ? object->getProperty ("Version") : juce::var();

        if (version.isInt() || version.isInt64() || version.isDouble())
            continue;

        const auto expected = version.isObject() || version.isArray() ? juce::String() : version.toString();
        EXPECT_EQ (moduleInfoVersion (text), expected) << document;
        ++compared;
        withVersion += expected.isNotEmpty();
    }

    // The documents are varied enough to mean something.
    EXPECT_GT (compared, 15000);
    EXPECT_GT (withVersion, 1000);
}
