#include "installer/Settings.h"

#include "installer/HomeFolder.h"
#include "installer/SmallTextFile.h"
#include "installer/WorkFolder.h"

#include <cerrno>
#include <cstring>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace
{
constexpr const char* settingsFileName = "StashkeepSettings.txt";
constexpr const char* rootTag = "Stashkeep_Settings";
constexpr const char* noteAttribute = "Important_Note:";
constexpr const char* note =
    "These are the paths that all Orvane installers will use for their respective formats. Edit them to personal "
    "taste, but keep in mind that some formats have specific homes. Use this feature at your own risk; follow the "
    "naming and separator conventions exactly as you see them, or you could end up with unintended consequences. "
    "If you delete this file, the next time you run the Stashkeep for any OV product, a new one with the default "
    "locations will be written.";

// Indexed like the formats: VST3, CLAP, LV2.
constexpr const char* pathAttributes[] = {"VST3_Path", "CLAP_Path", "LV2_Path"};

// The framework's XML reader recurses once per nested element, and it expands the
// entities that a document type declares: recursively, and from any file that the
// declaration names. The file we write has a single element and no document type; a
// text with a document type, or with more markup than any settings file needs, is
// broken or hostile and counts as unreadable rather than overflowing the stack or
// reading elsewhere.
constexpr int maxMarkupOpenings = 1000;

bool isSafeToParse (const juce::String& text)
{
    if (text.contains ("<!DOCTYPE"))
        return false;

    int openings = 0;

    for (auto p = text.getCharPointer(); !p.isEmpty(); ++p)
        if (*p == '<' && ++openings > maxMarkupOpenings)
            return false;

    return true;
}

using TextPointer = juce::String::CharPointerType;

bool startsWith (TextPointer p, const char* start)
{
    return p.compareUpTo (juce::CharPointer_ASCII (start), (int) std::strlen (start)) == 0;
}

// Moves p, which stands at the opener, past the end that follows it; false when there
// is none.
bool skipPast (TextPointer& p, const char* opener, const char* end)
{
    p += (int) std::strlen (opener);
    const auto at = p.indexOf (juce::CharPointer_ASCII (end));

    if (at < 0)
        return false;

    p += at + (int) std::strlen (end);
    return true;
}

juce::String readName (TextPointer& p)
{
    const auto start = p;

    auto endsName = [] (juce::juce_wchar c)
    { return c == 0 || c == '<' || c == '>' || c == '/' || c == '=' || c == '\'' || c == '"'; };

    while (!endsName (*p) && !p.isWhitespace())
        ++p;

    return {start, p};
}

// Reads a tag after its "<": the name, then attributes each with a quoted value, up to
// ">" or "/>". False when the tag is cut short or an attribute is malformed.
bool readStartTag (TextPointer& p, juce::String& name, bool& isEmptyElement)
{
    p = p.findEndOfWhitespace(); // the framework's reader allows blanks after "<"
    name = readName (p);

    if (name.isEmpty())
        return false;

    for (;;)
    {
        p = p.findEndOfWhitespace();
        isEmptyElement = startsWith (p, "/>");

        if (isEmptyElement || *p == '>')
        {
            p += isEmptyElement ? 2 : 1;
            return true;
        }

        if (readName (p).isEmpty())
            return false;

        p = p.findEndOfWhitespace();

        if (*p != '=')
            return false;

        p = (p + 1).findEndOfWhitespace();
        const auto quote = *p;

        if (quote != '"' && quote != '\'')
            return false;

        for (++p; *p != quote; ++p)
            if (p.isEmpty())
                return false;

        ++p;
    }
}

// The framework's XML reader returns the root element of a document that ends inside
// the root's start tag (after a complete attribute, say) or inside its end tag, without
// an error: a file cut short would then read as one whose remaining paths are absent.
// The document counts only when its root element is closed, by "/>" or by its own end
// tag. Comments, processing instructions and CDATA are skipped whole, and quoted
// attribute values may hold ">" or "/>".
bool hasClosedRootElement (const juce::String& text)
{
    auto p = text.getCharPointer();
    juce::StringArray openElements;

    for (;;)
    {
        if (openElements.isEmpty())
            p = p.findEndOfWhitespace(); // before the root, only markup may stand
        else
            while (!p.isEmpty() && *p != '<')
                ++p;

        if (*p != '<')
            return false;

        ++p;

        if (startsWith (p, "!--"))
        {
            if (!skipPast (p, "!--", "-->"))
                return false;
        }
        else if (startsWith (p, "?"))
        {
            if (!skipPast (p, "?", "?>"))
                return false;
        }
        else if (startsWith (p, "![CDATA["))
        {
            if (openElements.isEmpty() || !skipPast (p, "![CDATA[", "]]>"))
                return false;
        }
        else if (*p == '/')
        {
            ++p;
            const auto name = readName (p);
            p = p.findEndOfWhitespace();

            if (*p != '>' || openElements.isEmpty() || openElements.strings.getLast() != name)
                return false;

            ++p;
            openElements.strings.removeLast();

            if (openElements.isEmpty())
                return true;
        }
        else
        {
            juce::String name;
            bool isEmptyElement = false;

            if (!readStartTag (p, name, isEmptyElement))
                return false;

            if (!isEmptyElement)
                openElements.add (name);
            else if (openElements.isEmpty())
                return true;
        }
    }
}

std::unique_ptr<juce::XmlElement> readSettingsRoot (const juce::File& file)
{
    const auto text = readSmallTextFile (file);

    if (!text.has_value() || !isSafeToParse (*text) || !hasClosedRootElement (*text))
        return nullptr;

    return juce::XmlDocument::parse (*text);
}

void readSettings (const juce::XmlElement& root, std::array<juce::File, 3>& formatFolders)
{
    for (size_t format = 0; format < formatFolders.size(); ++format)
    {
        const auto folder = folderFromSetting (root.getStringAttribute (pathAttributes[format]));

        if (folder != juce::File() && !folder.exists())
            makeFolderOnDisk (folder.getFullPathName().toStdString());

        formatFolders[format] = folder;
    }
}

// Puts the temporary file in place only if nothing has taken the target's name: a
// second instance that got there first, or anything of the user's.
bool moveIntoFreePlace (const juce::File& temporary, const juce::File& target)
{
    const auto* from = temporary.getFullPathName().toRawUTF8();
    const auto* to = target.getFullPathName().toRawUTF8();

    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return true;

    // File systems that cannot refuse to replace in a rename can still refuse in a link;
    // the temporary name then goes with the TemporaryFile.
    return (errno == EINVAL || errno == ENOSYS) && ::link (from, to) == 0;
}

// Creates target with the given bytes, all at once: they are written in full under a
// temporary name in the same folder first, so a concurrent reader finds either no file
// or the complete one.
bool createWholeFile (const juce::File& target, const juce::MemoryBlock& bytes)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (!out.openedOk() || !out.write (bytes.getData(), bytes.getSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    return moveIntoFreePlace (temporary.getFile(), target);
}

void writeSettings (const juce::File& file, const std::array<juce::File, 3>& formatFolders)
{
    juce::XmlElement root (rootTag);
    root.setAttribute (noteAttribute, note);
    root.setAttribute ("CLAP_Path", formatFolders[1].getFullPathName());
    root.setAttribute ("VST3_Path", formatFolders[0].getFullPathName());
    root.setAttribute ("LV2_Path", formatFolders[2].getFullPathName());

    juce::MemoryOutputStream text;
    root.writeTo (text, juce::XmlElement::TextFormat());
    createWholeFile (file, text.getMemoryBlock());
}

} // namespace

juce::File folderFromSetting (const juce::String& text)
{
    if (text.isEmpty())
        return {};

    if (text == "~" || text.startsWith ("~/"))
        return folderInHome (userHomeFolder(), text.substring (1));

    if (text.startsWithChar ('/'))
        return juce::File (text);

    // The "./" keeps a leading "~name" relative: the framework would take it for another
    // user's home folder.
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    return cwd.getFullPathName().isEmpty() ? juce::File() : cwd.getChildFile ("./" + text);
}

void applySettingsFile (const juce::File& settingsFolder, std::array<juce::File, 3>& formatFolders)
{
    if (settingsFolder == juce::File())
        return;

    const auto file = settingsFolder.getChildFile (settingsFileName);

    if (file.existsAsFile())
    {
        if (const auto root = readSettingsRoot (file))
            readSettings (*root, formatFolders);
    }
    else if (settingsFolder.isDirectory())
    {
        // The maker's folder is never created here: without it the defaults simply stay.
        writeSettings (file, formatFolders);
    }
}
