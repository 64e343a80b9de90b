#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "panels/ChangelogMarkdown.h"

#include <memory>
#include <vector>

// The release notes, read from a small Markdown subset and shown in a scrolling view
// over the whole installer screen.
class panel_changelog : public juce::Component,
                        private juce::Button::Listener
{
public:
    // The reader's types, named here as the panel's own.
    using Kind = ChangelogMarkdown::Kind;
    using Block = ChangelogMarkdown::Block;

    class ChangelogContent : public juce::Component
    {
    public:
        struct LaidBlock
        {
            Kind kind = Kind::paragraph;
            juce::AttributedString text;
            float y = 0.0f;
            float height = 0.0f;
            float indent = 0.0f;
        };

        explicit ChangelogContent (std::vector<Block>& blocksToShow);
        ~ChangelogContent() override;

        void layoutForWidth (int width, float unit);
        void paint (juce::Graphics&) override;

        std::vector<Block>& blocks;
        std::vector<LaidBlock> laidBlocks;
        int layoutWidth = 0;
        float scale = 9.0f;

    private:
        // The width a block's text is measured and drawn in, so both break lines alike.
        float textWidth (const LaidBlock&) const;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChangelogContent)
    };

    panel_changelog (const juce::String& markdown, const juce::String& productName);
    ~panel_changelog() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    void parseMarkdown (const juce::String& markdown);
    static juce::String trimRight (const juce::String& text);
    static void appendInlineRuns (juce::AttributedString& target, const juce::String& text,
                                  const juce::Font& regular, const juce::Font& bold, const juce::Font& italic,
                                  juce::Colour colour);

    float scale = 9.0f;
    juce::String productName;
    std::vector<Block> blocks;

private:
    void buttonClicked (juce::Button*) override;

    std::unique_ptr<ChangelogContent> content;
    std::unique_ptr<juce::Viewport> viewport;
    std::unique_ptr<juce::TextButton> closeButton;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (panel_changelog)
};
