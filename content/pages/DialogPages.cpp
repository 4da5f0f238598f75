/*
 * Builds three pages and a pool of floating texts as object trees under a given parent. A page
 * starts from PageRoot, then gets its panel, labels and buttons, and receives its page component
 * last. Where the component has fields for its parts, the builder fills them right after adding
 * it; otherwise the object names are the only link left to the parts. The pooled texts are
 * registered with their handler one by one and start switched off.
 */
#include "content/pages/DialogPages.h"

#include <string>

#include "content/pages/PageParts.h"
#include "content/scenes/SceneKit.h"
#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/ui/UI.h"
#include "ui/UITextPopupMenu.h"
#include "ui/UIZvMessageBox.h"
#include "ui/UIZvRateMenu.h"
#include "ui/ZvTextPopupHandler.h"

namespace content::pages {

namespace ui = engine::ui;

namespace {

// Half the height is 230, so the lower button row of the message box, centred at -170 and 70 high,
// ends at -205 and leaves 25 pixels to the edge.
constexpr engine::Vector2 kBoxSize{720, 460};
// Dialog boxes rise from below the screen as their page opens.
constexpr engine::Vector3 kBoxSlide{0, -600, 0};
// Floating texts draw above every page.
constexpr int kPopupPoolSortingOrder = 30000;

ui::UIRect& RectOf(engine::SceneObject& o) { return *o.Get<ui::UIRect>(); }
// Pass only objects made by TextButton: it names the caption child "Label", and the lookup needs
// that exact name.
ZvText& LabelOf(engine::SceneObject& button) { return *button.transform().FindChild("Label")->sceneObject().Get<ZvText>(); }

}  // namespace

UIZvMessageBox& BuildMessageBoxPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UIZvMessageBox");
    Backdrop(page);
    engine::SceneObject& box = Panel(page, "Box", kBoxSize, {0, 0});
    SlideIn(box, kBoxSlide);
    ZvText& title = Label(box, "Title", "", {680, 60}, {0, 170}, 40, true);
    ZvText& message = Label(box, "Message", "", {680, 130}, {0, 70}, 28);
    // The one button whose caption is fixed here. The other two start empty, and their labels are
    // handed to the message box below.
    engine::SceneObject& primary = TextButton(box, "PrimaryButton", theLocalizer::Text("MB_OK"), {320, 80}, {0, -70});
    // The two small buttons span -310 to -30 and 30 to 310, which leaves a 60-pixel gap in the
    // middle.
    engine::SceneObject& secondary =
        TextButton(box, "SecondaryButton", "", {280, 70}, {-170, -170}, kQuietButtonColor);
    engine::SceneObject& tertiary =
        TextButton(box, "TertiaryButton", "", {280, 70}, {170, -170}, kQuietButtonColor);

    auto& mb = page.Add<UIZvMessageBox>();
    mb.m_primaryButton = &RectOf(primary);
    mb.m_secondaryButton = &RectOf(secondary);
    mb.m_tertiaryButton = &RectOf(tertiary);
    mb.m_titleText = &title;
    mb.m_messageText = &message;
    mb.m_secondaryText = &LabelOf(secondary);
    mb.m_tertiaryText = &LabelOf(tertiary);
    return mb;
}

UIZvRateMenu& BuildRateMenuPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UIZvRateMenu");
    Backdrop(page);
    engine::SceneObject& box = Panel(page, "Box", kBoxSize, {0, 0});
    SlideIn(box, kBoxSlide);
    Label(box, "Title", theLocalizer::Text("RATE_TITLE"), {680, 60}, {0, 170}, 40, true);
    Label(box, "Message", theLocalizer::Text("RATE_MESSAGE"), {680, 130}, {0, 70}, 28);
    // No pointers to these two buttons are stored, so keep their object names stable.
    TextButton(box, "RateButton", theLocalizer::Text("MB_RATE"), {320, 80}, {0, -70});
    TextButton(box, "BackButton", theLocalizer::Text("MB_LATER"), {280, 70}, {0, -170}, kQuietButtonColor);
    return page.Add<UIZvRateMenu>();
}

UITextPopupMenu& BuildTextPopupPage(engine::SceneObject& handler) {
    engine::SceneObject& page = PageRoot(handler, "UITextPopupMenu");
    engine::SceneObject& bar = Panel(page, "Bar", {1280, 96}, {0, 0}, kBackdropColor);
    bar.Get<ui::Image>()->receivesPointer = false;  // taps go through to the page below
    // A sibling of the bar, not its child: moving or hiding the bar's object leaves the text
    // alone.
    ZvText& text = Label(page, "PopupText", "", {1200, 90}, {0, 0}, 44, true);

    auto& popup = page.Add<UITextPopupMenu>();
    popup.m_popupText = &text;
    popup.m_bar = bar.Get<ui::Image>();
    return popup;
}

ZvTextPopupHandler& BuildTextPopupPool(engine::SceneObject& parent, int count) {
    engine::SceneObject& canvas = kit::Child(parent, "ZvTextPopups");
    canvas.Add<ui::Canvas>().sortingOrder = kPopupPoolSortingOrder;
    auto& pool = canvas.Add<ZvTextPopupHandler>();
    // A count of zero or less leaves the pool empty.
    for (int i = 0; i < count; ++i) {
        // Anchored at the corner but centred on it: a popup is moved to where its text is wanted.
        engine::SceneObject& o = kit::Element(canvas, "TextPopup" + std::to_string(i),
                                              {.anchor = {0, 0}, .size = {400, 60}, .pivot = engine::Vector2(0.5f, 0.5f)});
        Label(o, "Text", "", {400, 60}, {0, 0}, 36, true);
        auto& popup = o.Add<ZvTextPopup>();
        // Comes after Label, so the "Text" child already exists by then.
        popup.OnValidate();
        pool.m_texts.emplace_back(&popup);
        // Done last, once the popup is set up and listed in the pool; it stays hidden until
        // something switches it on.
        o.SetActive(false);
    }
    return pool;
}

}  // namespace content::pages
