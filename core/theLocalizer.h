#pragma once
// The text table of the UI: display texts by key, from the packaged tag file "Text/Eng/Menu",
// whose root lines read `KEY "text"` (backslash-n in a text is a line break; nested directories
// and further values are ignored). One localizer lives for the whole run, on its own object kept
// across scene loads; a later one destroys its own object. Main thread only.
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/Component.h"
#include "engine/Ref.h"

/// One key and text collected by theLocalizer::Add in collecting mode.
struct LocalizerTemp {
    std::string m_tag;
    std::string m_text;
};

class theLocalizer : public engine::Component {
public:
    /// The live localizer, or empty.
    static inline engine::Ref<theLocalizer> I;

    std::map<std::string, std::string, std::less<>> m_dTags;                // the table while UseDictionary()
    std::unordered_map<std::string, std::string> m_hTags;                  // the table otherwise
    std::vector<LocalizerTemp> m_tempList;

    /// Creates the "theLocalizer" object (which loads the table) when there is no localizer.
    static void Initialize();

    /// Adds the root lines of the tag file resource `sFileName` to the table, or with `collect` to
    /// m_tempList. False, adding nothing, when the resource is missing or does not parse; false too
    /// for a root without lines.
    bool Add(std::string_view sFileName, bool collect);
    /// Stores a text (backslash-n becomes a line break); a key met again keeps its last text.
    void AddText(const std::string& sTag, std::string_view sText);
    /// The text stored for the key (exact case), or empty text.
    std::string GetText(std::string_view sTag) const;

    /// GetText of the live localizer; empty text without one.
    static std::string Text(std::string_view sTag);

    /// Which of the two interchangeable tables is filled and read. Switching it moves the live
    /// localizer's entries over, so no text is lost.
    static bool UseDictionary() { return m_bUseDictionary; }
    static void SetUseDictionary(bool use);

    static constexpr std::string_view kMenuResource = "Text/Eng/Menu";

protected:
    void OnCreate() override;

private:
    static inline bool m_bUseDictionary = true;
};
