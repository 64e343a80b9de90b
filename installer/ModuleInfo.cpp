#include "installer/ModuleInfo.h"

#include "installer/SmallTextFile.h"

#include <optional>

namespace
{
// The reader below, like the framework's, recurses once per nested array or object;
// module information nests a few levels, so anything far deeper is not parsed at all
// rather than allowed to overflow the stack during a paint.
constexpr int maxJsonNesting = 256;

using TextPointer = juce::String::CharPointerType;

// The framework's whitespace test is the C library's iswspace, so the locale's. These
// characters are whitespace, or not, in every locale, and they are nearly all that
// JSON holds: they are told without a library call.
bool isWhitespace (juce::juce_wchar c)
{
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return true;

    if (c > ' ' && c < 0x7f)
        return false;

    return juce::CharacterFunctions::isWhitespace (c);
}

// The same as TextPointer::findEndOfWhitespace.
TextPointer skipWhitespace (TextPointer p)
{
    while (isWhitespace (*p))
        ++p;

    return p;
}

// Whether text that is not parsed, the text after the document, opens more than
// maxJsonNesting brackets outside strings (in either quote, with backslash escapes): a
// file whose trailing text nests that deeply is refused like one whose document does.
bool nestsTooDeeply (TextPointer p)
{
    int depth = 0;
    juce::juce_wchar quote = 0;

    while (!p.isEmpty())
    {
        const auto c = p.getAndAdvance();

        if (quote != 0)
        {
            if (c == '\\' && !p.isEmpty())
                ++p;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > maxJsonNesting)
                return true;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return false;
}

// What a backslash and `c` stand for in a JSON string, \u aside: a control character for
// one of these letters, otherwise `c` itself, as for the framework's reader.
juce::juce_wchar unescaped (juce::juce_wchar c)
{
    constexpr char letters[] = "abfnrt", controls[] = "\a\b\f\n\r\t";

    for (size_t i = 0; i + 1 < sizeof (letters); ++i)
        if (c == letters[i])
            return controls[i];

    return c;
}

// Where the framework's number reader (CharacterFunctions::readDoubleValue) stops in
// `text`; the value itself is of no interest here.
TextPointer endOfDecimalNumber (TextPointer text)
{
    const auto endOfWhitespace = skipWhitespace (text);
    text = endOfWhitespace;
    auto c = *text;

    if (c == '-' || c == '+')
        c = *++text;

    const auto spells = [&text] (char upper1, char upper2)
    {
        const auto is = [] (juce::juce_wchar found, char upper)
        { return found == upper || found == upper - 'A' + 'a'; };
        return is (text[1], upper1) && is (text[2], upper2);
    };

    if (c == 'n' || c == 'N')
        return spells ('A', 'N') ? text + 3 : endOfWhitespace;

    if (c == 'i' || c == 'I')
        return spells ('N', 'F') ? text + 3 : endOfWhitespace;

    bool anyDigit = false, decimalPoint = false;

    for (;;)
    {
        if (text.isDigit())
        {
            ++text;
            anyDigit = true;
        }
        else if (!decimalPoint && *text == '.')
        {
            ++text;
            decimalPoint = true;
        }
        else
        {
            break;
        }
    }

    if (!anyDigit)
        return endOfWhitespace;

    if (*text == 'e' || *text == 'E')
    {
        const auto startOfExponent = text;
        c = *++text;

        if (c == '-' || c == '+')
            ++text;

        const auto startOfDigits = text;

        while (text.isDigit())
            ++text;

        if (text == startOfDigits)
            text = startOfExponent;
    }

    return text;
}

// The top-level "Version" member of a JSON document, read in one pass that accepts and
// rejects exactly what juce::JSON::parse does (both quotes, trailing commas, text after
// the document, its escapes, its number syntax) but builds nothing: the framework's
// reader builds every object as a list that it searches at each new member, which takes
// seconds on a large file. Nesting deeper than maxJsonNesting counts as an error.
class TopLevelVersionReader
{
public:
    enum class Kind
    {
        none,
        text,
        number,
        trueLiteral,
        falseLiteral,
        nullLiteral,
        container
    };

    explicit TopLevelVersionReader (TextPointer json) : p (json) {}

    // False when the framework's reader would fail, or the nesting is too deep.
    bool read()
    {
        skipWhitespace();

        if (matchIf ('{'))
            return readObject (1);

        if (matchIf ('['))
            return readArray (1);

        return p.isEmpty();
    }

    Kind kind() const { return versionKind; }

    // After read(): where the reader stopped, just past the top-level object or array.
    TextPointer end() const { return p; }

    // The last top-level "Version", decoded as the framework decodes strings; a number
    // as written, from its minus or first digit to where the framework's reader stopped.
    juce::String versionText() const
    {
        // Decoded, the text takes no more bytes than as written.
        juce::MemoryOutputStream decoded ((size_t) (versionEnd.getAddress() - versionStart.getAddress()) + 1);
        const auto append = [&decoded] (juce::juce_wchar c) { decoded.appendUTF8Char (c); };

        if (versionKind == Kind::number)
        {
            for (auto q = versionStart; q < versionEnd;)
                append (q.getAndAdvance());
        }
        else if (versionKind == Kind::text)
        {
            TopLevelVersionReader again (versionStart);
            const auto quote = again.p.getAndAdvance();
            again.readString (quote, append);
        }

        return decoded.toUTF8();
    }

private:
    bool matchIf (char c)
    {
        if (*p != (juce::juce_wchar) c)
            return false;

        ++p;
        return true;
    }

    bool matchString (const char* t)
    {
        while (*t != 0)
            if (!matchIf (*t++))
                return false;

        return true;
    }

    void skipWhitespace() { p = ::skipWhitespace (p); }

    // Reads up to and past the closing quote, giving each decoded character to `take`.
    template <typename Take> bool readString (juce::juce_wchar quote, Take&& take)
    {
        for (;;)
        {
            auto c = p.getAndAdvance();

            if (c == quote)
                return true;

            if (c == '\\')
            {
                c = p.getAndAdvance();

                if (c == 'u')
                {
                    c = 0;

                    for (int i = 0; i < 4; ++i)
                    {
                        const auto digit = juce::CharacterFunctions::getHexDigitValue (p.getAndAdvance());

                        if (digit < 0)
                            return false;

                        c = (juce::juce_wchar) ((c << 4) + digit);
                    }
                }
                else
                {
                    c = unescaped (c);
                }
            }

            if (c == 0)
                return false;

            take (c);
        }
    }

    bool readObject (int depth)
    {
        for (;;)
        {
            skipWhitespace();
            const auto c = p.getAndAdvance();

            if (c == '}')
                return true;

            if (c != '"')
                return false;

            // The framework refuses an empty name. Only a top-level name is compared.
            static constexpr char version[] = "Version";
            size_t matched = 0;
            bool empty = true, isVersion = depth == 1;
            const auto compare = [&] (juce::juce_wchar n)
            {
                empty = false;
                isVersion = isVersion && matched < sizeof (version) - 1 && n == version[matched++];
            };

            if (!readString ('"', compare) || empty)
                return false;

            skipWhitespace();

            if (p.getAndAdvance() != ':')
                return false;

            skipWhitespace();
            const auto start = p;
            const auto kind = readValue (depth);

            if (!kind.has_value())
                return false;

            if (isVersion && matched == sizeof (version) - 1)
            {
                versionKind = *kind;
                versionStart = start;
                versionEnd = p;
            }

            skipWhitespace();

            if (matchIf (','))
                continue;

            return matchIf ('}');
        }
    }

    bool readArray (int depth)
    {
        for (;;)
        {
            skipWhitespace();

            if (matchIf (']'))
                return true;

            if (!readValue (depth).has_value())
                return false;

            skipWhitespace();

            if (matchIf (','))
                continue;

            return matchIf (']');
        }
    }

    // A value inside a container at `depth`: what it is, or nothing when it does not parse.
    std::optional<Kind> readValue (int depth)
    {
        skipWhitespace();
        const auto start = p;
        const auto c = p.getAndAdvance();
        const auto read = [] (bool ok, Kind kind) { return ok ? std::optional<Kind> (kind) : std::nullopt; };

        if (c == '{' || c == '[')
            return read (depth < maxJsonNesting && (c == '{' ? readObject (depth + 1) : readArray (depth + 1)),
                         Kind::container);

        if (c == '"' || c == '\'')
            return read (readString (c, [] (juce::juce_wchar) {}), Kind::text);

        if (c == '-' || (c >= '0' && c <= '9'))
        {
            // The framework allows blanks after a minus.
            p = c == '-' ? ::skipWhitespace (p) : start;
            return read (readNumber(), Kind::number);
        }

        if (c == 't')
            return read (matchString ("rue"), Kind::trueLiteral);

        if (c == 'f')
            return read (matchString ("alse"), Kind::falseLiteral);

        if (c == 'n')
            return read (matchString ("ull"), Kind::nullLiteral);

        return std::nullopt;
    }

    bool readNumber()
    {
        const auto start = p;

        // The framework would read on past the end of the text here.
        if (p.isEmpty())
            return false;

        // Whatever it is: the framework takes "-}" for a number, and "-x".
        p.getAndAdvance();

        for (;;)
        {
            const auto last = p;
            const auto c = p.getAndAdvance();

            if (c >= '0' && c <= '9')
                continue;

            if (c == 'e' || c == 'E' || c == '.')
            {
                p = endOfDecimalNumber (start);
                return true;
            }

            if (c == ',' || c == '}' || c == ']' || c == 0 || isWhitespace (c))
            {
                p = last;
                return true;
            }

            return false;
        }
    }

    TextPointer p;
    Kind versionKind = Kind::none;
    TextPointer versionStart = p, versionEnd = p;
};
} // namespace

juce::String moduleInfoVersion (const juce::String& json)
{
    using Kind = TopLevelVersionReader::Kind;
    TopLevelVersionReader reader (json.getCharPointer());

    // Brackets count towards the nesting limit in the text after the document too.
    if (!reader.read() || nestsTooDeeply (reader.end()))
        return {};

    switch (reader.kind())
    {
    // A number is shown as it is written: the framework's reader keeps integers in 64
    // bits without an overflow check, and drops the way a number is written ("1.50"
    // becomes 1.5).
    case Kind::number:
    case Kind::text:
        return reader.versionText();
    case Kind::trueLiteral:
        return "1";
    case Kind::falseLiteral:
        return "0";
    // An object or array has no text form of its own (the framework would give its
    // memory address or "[Array]"): such a "Version" declares no version.
    case Kind::none:
    case Kind::nullLiteral:
    case Kind::container:
        return {};
    }

    return {};
}

juce::String readModuleInfoVersion (const juce::File& vst3Bundle)
{
    const auto info = vst3Bundle.getChildFile ("Contents/Resources/moduleinfo.json");

    if (!info.existsAsFile())
        return {};

    const auto text = readSmallTextFile (info, moduleInfoSizeLimit);
    return text.has_value() ? moduleInfoVersion (*text) : juce::String();
}
