/*
 * Checks the generated BinaryData table of embedded resources against a hand-written copy. The
 * copy covers the names, original file names, data pointers and sizes, all in table order. Further
 * tests cover the name hash the lookup relies on, showing the 24 names never collide and that a
 * different name with the same hash is still served. The rest check the contents: the release
 * notes text, the OpenType fonts, the PNG picture and the SVG images.
 */
#include <juce_gui_basics/juce_gui_basics.h>

#include "BinaryData.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
// Computes h = 31 * h + c over the bytes, with each char widened through signed char so bytes
// above 0x7F count as negative, and with unsigned 32-bit wraparound; the empty string hashes to 0.
std::uint32_t nameHash (const char* s)
{
    std::uint32_t h = 0;
    while (*s != 0)
        h = 31u * h + (std::uint32_t) (std::int32_t) (signed char) *s++;
    return h;
}

struct TableRow
{
    const char* name;
    const char* file;
    const char* data;
    int size;
};

// Rows must follow BinaryData's own order; rows 6 to 22 are the SVG images that the image test
// walks by index.
const TableRow table[] = {
    { "lv2_zip", "lv2.zip", BinaryData::lv2_zip, BinaryData::lv2_zipSize },
    { "clap_zip", "clap.zip", BinaryData::clap_zip, BinaryData::clap_zipSize },
    { "vst3_zip", "vst3.zip", BinaryData::vst3_zip, BinaryData::vst3_zipSize },
    { "SFProRoundedRegular_otf", "SF-Pro-Rounded-Regular.otf", BinaryData::SFProRoundedRegular_otf, BinaryData::SFProRoundedRegular_otfSize },
    { "SFProRoundedSemibold_otf", "SF-Pro-Rounded-Semibold.otf", BinaryData::SFProRoundedSemibold_otf, BinaryData::SFProRoundedSemibold_otfSize },
    { "ov_vellish_png", "ov_vellish.png", BinaryData::ov_vellish_png, BinaryData::ov_vellish_pngSize },
    { "icon_aax_svg", "icon_aax.svg", BinaryData::icon_aax_svg, BinaryData::icon_aax_svgSize },
    { "icon_auv2_svg", "icon_auv2.svg", BinaryData::icon_auv2_svg, BinaryData::icon_auv2_svgSize },
    { "icon_auv3_svg", "icon_auv3.svg", BinaryData::icon_auv3_svg, BinaryData::icon_auv3_svgSize },
    { "icon_clap_svg", "icon_clap.svg", BinaryData::icon_clap_svg, BinaryData::icon_clap_svgSize },
    { "icon_discord_svg", "icon_discord.svg", BinaryData::icon_discord_svg, BinaryData::icon_discord_svgSize },
    { "icon_eula_svg", "icon_eula.svg", BinaryData::icon_eula_svg, BinaryData::icon_eula_svgSize },
    { "icon_help_svg", "icon_help.svg", BinaryData::icon_help_svg, BinaryData::icon_help_svgSize },
    { "icon_install_svg", "icon_install.svg", BinaryData::icon_install_svg, BinaryData::icon_install_svgSize },
    { "icon_lv2_svg", "icon_lv2.svg", BinaryData::icon_lv2_svg, BinaryData::icon_lv2_svgSize },
    { "icon_mail_svg", "icon_mail.svg", BinaryData::icon_mail_svg, BinaryData::icon_mail_svgSize },
    { "icon_manual_svg", "icon_manual.svg", BinaryData::icon_manual_svg, BinaryData::icon_manual_svgSize },
    { "icon_success_svg", "icon_success.svg", BinaryData::icon_success_svg, BinaryData::icon_success_svgSize },
    { "icon_vst3_svg", "icon_vst3.svg", BinaryData::icon_vst3_svg, BinaryData::icon_vst3_svgSize },
    { "icon_warning_svg", "icon_warning.svg", BinaryData::icon_warning_svg, BinaryData::icon_warning_svgSize },
    { "icon_web_svg", "icon_web.svg", BinaryData::icon_web_svg, BinaryData::icon_web_svgSize },
    { "icon_changelog_svg", "icon_changelog.svg", BinaryData::icon_changelog_svg, BinaryData::icon_changelog_svgSize },
    { "logo_orvane_svg", "logo_orvane.svg", BinaryData::logo_orvane_svg, BinaryData::logo_orvane_svgSize },
    { "CHANGELOG_md", "CHANGELOG.md", BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize },
};

juce::String resourceText (const char* data, int size)
{
    // Decodes the raw bytes as text the way JUCE does for resource data.
    return juce::String::createStringFromData (data, size);
}
} // namespace

TEST (ResourceTable, ListsEveryResourceInTableOrder)
{
    // Stops before the loop could index past the 24 rows of the copy.
    ASSERT_EQ (BinaryData::namedResourceListSize, 24);

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        SCOPED_TRACE (table[i].name);
        EXPECT_STREQ (BinaryData::namedResourceList[i], table[i].name);
        EXPECT_STREQ (BinaryData::originalFilenames[i], table[i].file);

        // Starts at -1 so a lookup that leaves it untouched is caught.
        int size = -1;
        // Compares pointers: the lookup must return the table's own data, not a copy.
        EXPECT_EQ (BinaryData::getNamedResource (table[i].name, size), table[i].data);
        EXPECT_EQ (size, table[i].size);
        EXPECT_GT (table[i].size, 0);
        EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename (table[i].name), table[i].file);
    }
}

TEST (ResourceTable, NamesHashAsDocumentedAndNeverCollide)
{
    // Two fixed values pin the hash formula, so any change to it shows up here.
    EXPECT_EQ (nameHash ("vst3_zip"), 1847929374u);
    EXPECT_EQ (nameHash ("CHANGELOG_md"), 2935802946u);

    for (int i = 0; i < 24; ++i)
    {
        // No name may hash to 0, the value the empty string gets.
        EXPECT_NE (nameHash (table[i].name), 0u);

        // Each pair is compared once (j > i), covering all 276 pairs.
        for (int j = i + 1; j < 24; ++j)
            EXPECT_NE (nameHash (table[i].name), nameHash (table[j].name)) << table[i].name << " " << table[j].name;
    }
}

TEST (ResourceTable, LookupMissesAndHashTwins)
{
    struct Case
    {
        const char* name;
        const char* expected;
        int expectedSize;
    };

    // "vst3_zjQ" differs from "vst3_zip" but hashes the same: the lookup goes by hash alone.
    ASSERT_EQ (nameHash ("vst3_zjQ"), nameHash ("vst3_zip"));

    // Misses include the file name, the empty string, a null pointer and a different case; the
    // hash twin is a hit.
    const Case cases[] = {
        { "vst3_zip", BinaryData::vst3_zip, BinaryData::vst3_zipSize },
        { "vst3.zip", nullptr, 0 },
        { "", nullptr, 0 },
        { nullptr, nullptr, 0 },
        { "VST3_ZIP", nullptr, 0 },
        { "vst3_zjQ", BinaryData::vst3_zip, BinaryData::vst3_zipSize },
    };

    for (const auto& c : cases)
    {
        // A nonzero start shows that a miss resets the size to 0.
        int size = 12345;
        EXPECT_EQ (BinaryData::getNamedResource (c.name, size), c.expected) << (c.name ? c.name : "(null)");
        EXPECT_EQ (size, c.expectedSize);
    }

    EXPECT_STREQ (BinaryData::getNamedResourceOriginalFilename ("CHANGELOG_md"), "CHANGELOG.md");
    // The file name lookup refuses the hash twin, so it does not go by hash alone.
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("CHANGELOG.md"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("vst3_zjQ"), nullptr);
    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (nullptr), nullptr);
}

TEST (ResourceTable, ReleaseNotesAreTheShippedSixLines)
{
    // 61 bytes: the title line takes 22 bytes with its three-byte UTF-8 dash, and the blank lines,
    // version heading and bullet line bring it to 61.
    ASSERT_EQ (BinaryData::CHANGELOG_mdSize, 61);
    const juce::String expected = juce::String::fromUTF8 ("# Lumbra \xe2\x80\x94 Changelog\n\n## v1.0.0\n\n- Initial public release\n\n");
    const auto text = resourceText (BinaryData::CHANGELOG_md, BinaryData::CHANGELOG_mdSize);
    EXPECT_EQ (text, expected);
    EXPECT_TRUE (text.endsWith ("- Initial public release\n\n"));
    // 0xEF would begin a UTF-8 byte-order mark.
    EXPECT_NE ((unsigned char) BinaryData::CHANGELOG_md[0], 0xef) << "no byte-order mark";
}

TEST (ResourceTable, FontsAreOpenTypeWithCffOutlines)
{
    // An OpenType font with CFF outlines begins with the tag "OTTO".
    EXPECT_EQ (std::memcmp (BinaryData::SFProRoundedRegular_otf, "OTTO", 4), 0);
    EXPECT_EQ (std::memcmp (BinaryData::SFProRoundedSemibold_otf, "OTTO", 4), 0);

    auto regular = juce::Typeface::createSystemTypefaceFor (BinaryData::SFProRoundedRegular_otf, BinaryData::SFProRoundedRegular_otfSize);
    auto semibold = juce::Typeface::createSystemTypefaceFor (BinaryData::SFProRoundedSemibold_otf, BinaryData::SFProRoundedSemibold_otfSize);
    ASSERT_NE (regular, nullptr);
    ASSERT_NE (semibold, nullptr);
    // Both fonts must load as one family in two different styles.
    EXPECT_EQ (regular->getName(), semibold->getName()) << "one family";
    EXPECT_NE (regular->getStyle(), semibold->getStyle());
}

TEST (ResourceTable, PictureIsSquareRgbaPng)
{
    const auto* bytes = reinterpret_cast<const unsigned char*> (BinaryData::ov_vellish_png);
    // The 8-byte PNG signature.
    ASSERT_EQ (std::memcmp (bytes, "\x89PNG\r\n\x1a\n", 8), 0);
    // The first chunk's type sits at offset 12, after the 8-byte signature and a 4-byte length;
    // byte 25 follows its 4-byte width, 4-byte height and 1-byte bit depth.
    EXPECT_EQ (std::memcmp (bytes + 12, "IHDR", 4), 0);
    EXPECT_EQ (bytes[25], 6) << "colour type RGBA";

    auto image = juce::ImageFileFormat::loadFrom (BinaryData::ov_vellish_png, (size_t) BinaryData::ov_vellish_pngSize);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 1024);
    EXPECT_EQ (image.getHeight(), 1024);
    EXPECT_TRUE (image.hasAlphaChannel());
}

TEST (ResourceTable, ImagesHaveTheirViewBoxesAndColours)
{
    // Rows 6 to 22 of the copy are the SVG images.
    for (int i = 6; i <= 22; ++i)
    {
        const auto& row = table[i];
        SCOPED_TRACE (row.file);
        const auto text = resourceText (row.data, row.size);
        auto xml = juce::parseXML (text);
        ASSERT_NE (xml, nullptr);

        const juce::String file (row.file);
        // Format icons are recognised by a format name in the file name.
        const bool isFormatIcon = file.contains ("vst3") || file.contains ("clap") || file.contains ("lv2")
                                  || file.contains ("aax") || file.contains ("auv");
        // The logo has a wide 1000 by 131 box, format icons 32 by 32, and every other image 256 by
        // 256.
        const auto expectedBox = file.startsWith ("logo") ? "0 0 1000 131" : isFormatIcon ? "0 0 32 32" : "0 0 256 256";
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), expectedBox);

        // Drawn in one colour only: pure black, except the e-mail icon's own near-black.
        const auto expectedColour = file == "icon_mail.svg" ? "#1D1D1B" : "#000000";
        juce::StringArray colours;
        juce::StringArray tokens;
        // Splits on attribute and style separators so colours such as fill="#000000" or
        // fill:#000000 become tokens starting with '#'; upper-casing makes the comparison
        // case-insensitive.
        tokens.addTokens (text, " =\"'<>/;:", "");
        for (auto& t : tokens)
            if (t.startsWith ("#"))
                colours.addIfNotAlreadyThere (t.toUpperCase());
        // Exactly one distinct colour in each file.
        EXPECT_EQ (colours, juce::StringArray (expectedColour));

        // Each image must also parse as a Drawable.
        EXPECT_NE (juce::Drawable::createFromImageData (row.data, (size_t) row.size), nullptr);
    }
}
