#include "core/theLocalizer.h"

#include "core/TagFile.h"
#include "engine/Engine.h"
#include "engine/Log.h"

void theLocalizer::Initialize() {
    if (I) return;
    engine::CreateObject("theLocalizer").Add<theLocalizer>();
}

void theLocalizer::OnCreate() {
    if (I && I.Get() != this) {
        engine::Destroy(sceneObject());
        return;
    }
    I = this;
    Add(kMenuResource, false);
    engine::KeepAcrossScenes(sceneObject());
}

bool theLocalizer::Add(std::string_view sFileName, bool collect) {
    Zv::TagFile file;
    if (file.AssetLoad(sFileName) != 0) {
        // A half-parsed table would show some texts and not others; better none at all.
        engine::Log::Warning("theLocalizer: no texts from " + std::string(sFileName));
        return false;
    }
    bool any = false;
    for (const auto& line : file.m_root.m_lines) {
        std::string text;
        line->GetArgString(0, text);
        if (collect)
            m_tempList.push_back({line->m_name, text});
        else
            AddText(line->m_name, text);
        any = true;
    }
    return any;
}

void theLocalizer::AddText(const std::string& sTag, std::string_view sText) {
    std::string text;
    text.reserve(sText.size());
    for (size_t i = 0; i < sText.size(); ++i) {
        // A backslash at the very end, or before another character, is copied unchanged.
        if (sText[i] == '\\' && i + 1 < sText.size() && sText[i + 1] == 'n') {
            text += '\n';
            ++i;
        } else {
            text += sText[i];
        }
    }
    if (m_bUseDictionary)
        m_dTags.insert_or_assign(sTag, std::move(text));
    else
        m_hTags.insert_or_assign(sTag, std::move(text));
}

std::string theLocalizer::GetText(std::string_view sTag) const {
    if (m_bUseDictionary) {
        const auto it = m_dTags.find(sTag);
        return it != m_dTags.end() ? it->second : std::string();
    }
    // The unordered map has no transparent hash, so the key is copied into a std::string; the
    // ordered one compares the view directly through std::less<>.
    const auto it = m_hTags.find(std::string(sTag));
    return it != m_hTags.end() ? it->second : std::string();
}

std::string theLocalizer::Text(std::string_view sTag) {
    const theLocalizer* localizer = I.Get();
    return localizer ? localizer->GetText(sTag) : std::string();
}

void theLocalizer::SetUseDictionary(bool use) {
    if (use == m_bUseDictionary) return;
    // The flag is static, so it can be chosen before a localizer exists; the later load then fills
    // the chosen map.
    m_bUseDictionary = use;
    theLocalizer* localizer = I.Get();
    if (!localizer) return;
    // Only the active table is read: without the move every text would read as empty.
    if (use) {
        for (auto& [key, text] : localizer->m_hTags) localizer->m_dTags.insert_or_assign(key, std::move(text));
        localizer->m_hTags.clear();
    } else {
        for (auto& [key, text] : localizer->m_dTags) localizer->m_hTags.insert_or_assign(key, std::move(text));
        localizer->m_dTags.clear();
    }
}
