// The framework's dialogs and popups as the page-handler template builds them, driven through the
// headless frame loop with injected taps: message-box layouts and results, the rate dialog, the
// text popup's timings and the floating-text pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/pages/DialogPages.h"
#include "core/theLocalizer.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Time.h"
#include "engine/ui/EventDispatch.h"
#include "engine/ui/UILayout.h"
#include "tests/support/UITap.h"
#include "ui/UIHandler.h"
#include "ui/UITextPopupMenu.h"
#include "ui/UIZvMessageBox.h"
#include "ui/UIZvRateMenu.h"
#include "ui/ZvTextPopupHandler.h"

using engine::SceneObject;
using engine::Vector2;
using engine::Vector3;
namespace ui = engine::ui;

namespace {

// A page that asks the message box and remembers the answers.
class Asker : public UIPage {
public:
    // The id is copied into the answer, so it can be checked after the box has closed.
    struct Answer {
        MB mb;
        std::string id;
    };
    std::vector<Answer> answers;
    void OnMessageReceiver(MB mbSent, const std::string& id) override { answers.push_back({mbSent, id}); }
};

// A complete small scene for one test: engine, page handler, the built dialogs, a page that asks,
// and an event system for the taps. The pointers refer to components in the engine's scene and own
// nothing, so they are good only as long as this object lives.
struct Dialogs {
    engine::Engine engine;
    UIHandler* handler = nullptr;
    UIZvMessageBox* box = nullptr;
    UIZvRateMenu* rate = nullptr;
    UITextPopupMenu* popup = nullptr;
    ZvTextPopupHandler* pool = nullptr;
    Asker* asker = nullptr;

    Dialogs() {
        // The game loader creates the localizer (packaged menu texts) before the page template.
        theLocalizer::Initialize();
        {
            // The pages are all built inside this scope, which ends before the event system is
            // made and the first frame runs. The member called engine does not hide the namespace,
            // because a name before :: is looked up among namespaces and types only.
            engine::Engine::ConstructionScope scope(engine);
            SceneObject& root = engine::CreateObject("UIHandler");
            handler = &root.Add<UIHandler>();
            SceneObject& askerPage = engine::CreateObject("Asker", &root.transform());
            // The canvas parts go on before the page component, so they are already there when it
            // is added.
            askerPage.Add<ui::Canvas>();
            askerPage.Add<ui::CanvasGroup>();
            askerPage.Add<ui::PointerTargets>();
            asker = &askerPage.Add<Asker>();
            box = &content::pages::BuildMessageBoxPage(root);
            rate = &content::pages::BuildRateMenuPage(root);
            popup = &content::pages::BuildTextPopupPage(root);
            // Four popups; the full-pool test relies on this number.
            pool = &content::pages::BuildTextPopupPool(root, 4);
        }
        engine::CreateObject("EventSystem").Add<ui::EventSystem>();
        // One frame has passed before a test begins, so the pages have been through an update.
        engine.Frame();
    }

    // The path must name an existing child, since the result of FindChild is used unchecked.
    SceneObject& Child(UIPage& page, const char* path) { return page.transform().FindChild(path)->sceneObject(); }
    SceneObject& BoxButton(const char* name) { return Child(*box, (std::string("Box/") + name).c_str()); }
    // Reads the label whether or not the button is shown, so the captions of hidden buttons can be
    // checked too.
    std::string Caption(const char* button) {
        return BoxButton(button).transform().FindChild("Label")->sceneObject().Get<ui::Text>()->text;
    }

    void Tap(Vector2 at) { testsupport::Tap(engine, at); }
    // Taps the centre of an object as it is laid out now.
    void Tap(const SceneObject& target) { testsupport::Tap(engine, target); }
};

// Lists the active buttons from first to third, separated by spaces, as in "SecondaryButton
// TertiaryButton"; the string is empty when none is active. One comparison then covers both
// missing and surplus buttons.
std::string Shown(Dialogs& d) {
    std::string out;
    for (const char* b : {"PrimaryButton", "SecondaryButton", "TertiaryButton"})
        if (d.BoxButton(b).IsActive()) out += std::string(out.empty() ? "" : " ") + b;
    return out;
}

// MB::INVALID hides a button. The second and third move to the middle only when the other of the
// two is hidden; the first does not count. A hidden button keeps its side place, so with a lone
// second button the third is still expected at x = 170.
TEST(MessageBox, ButtonLayoutsAndCaptions) {
    const Vector3 second{-170, -170, 0}, third{170, -170, 0}, middle{0, -170, 0};
    struct Case {
        const char* what;
        MB primary, secondary, tertiary;
        const char* shown;
        Vector3 secondPlace, thirdPlace;
        const char* secondCaption;
        const char* thirdCaption;
    };
    const Case cases[] = {
        {"only the first", MB::OK, MB::INVALID, MB::INVALID, "PrimaryButton", second, third, "", ""},
        {"a lone second button sits in the middle", MB::OK, MB::YES, MB::INVALID, "PrimaryButton SecondaryButton", middle,
         third, "YES", ""},
        {"a lone third button sits in the middle", MB::INVALID, MB::INVALID, MB::WATCH, "TertiaryButton", second, middle, "",
         "WATCH"},
        {"second and third keep their places", MB::INVALID, MB::YES, MB::NO, "SecondaryButton TertiaryButton", second, third,
         "YES", "NO"},
        {"all three", MB::CONTINUE, MB::RETRY, MB::QUIT, "PrimaryButton SecondaryButton TertiaryButton", second, third,
         "RETRY", "QUIT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each case, so no button position or caption is left over from the one
        // before.
        Dialogs d;
        d.handler->GotoMenu(typeid(Asker), false, false);
        d.box->ShowMessage("HEADER", "The message", c.primary, c.secondary, c.tertiary, d.asker, "id");
        // Gives the box a second to finish opening before its layout is read.
        d.engine.RunSeconds(1);
        EXPECT_EQ(Shown(d), c.shown);
        EXPECT_EQ(d.BoxButton("SecondaryButton").transform().LocalPosition(), c.secondPlace);
        EXPECT_EQ(d.BoxButton("TertiaryButton").transform().LocalPosition(), c.thirdPlace);
        // A hidden button is expected to have an empty caption, not the text of some default.
        EXPECT_EQ(d.Caption("SecondaryButton"), c.secondCaption);
        EXPECT_EQ(d.Caption("TertiaryButton"), c.thirdCaption);
        // Expected in every case, even with MB::CONTINUE or with the first button hidden: its
        // value changes what is reported, not what it says.
        EXPECT_EQ(d.Caption("PrimaryButton"), "OK") << "part of the layout";
        EXPECT_EQ(d.box->m_titleText->GetText(), "HEADER");
        EXPECT_EQ(d.box->m_messageText->GetText(), "The message");
        EXPECT_GT(d.box->GetSortingOrder(), d.asker->GetSortingOrder()) << "drawn above the page that asked";
        EXPECT_TRUE(d.handler->IsCurrMenu(typeid(Asker))) << "the box is not put on the stack";
        EXPECT_TRUE(d.handler->HaveModalNode());
    }
}

// The box reports the MB value given to the tapped button, not its position. A tap beside the box
// counts as the first button when that one is shown; otherwise nothing is reported and the box
// stays.
TEST(MessageBox, TheTappedButtonIsReportedAndCloses) {
    // Near a corner of the screen, clear of the box but still on the backdrop.
    const Vector2 besideTheBox{80, 80};
    struct Case {
        const char* what;
        MB primary, secondary, tertiary;
        const char* tap;  // a button, or null for the backdrop beside the box
        std::vector<MB> reported;
        bool staysOpen;
    };
    const Case cases[] = {
        {"first button", MB::YES, MB::NO, MB::CANCEL, "PrimaryButton", {MB::YES}, false},
        {"second button", MB::YES, MB::NO, MB::CANCEL, "SecondaryButton", {MB::NO}, false},
        {"third button", MB::YES, MB::NO, MB::CANCEL, "TertiaryButton", {MB::CANCEL}, false},
        {"a lone second button in the middle", MB::INVALID, MB::WATCH, MB::INVALID, "SecondaryButton", {MB::WATCH}, false},
        {"the backdrop answers for a shown first button", MB::OK, MB::INVALID, MB::INVALID, nullptr, {MB::OK}, false},
        {"the backdrop without a first button does nothing", MB::INVALID, MB::LATER, MB::RATE, nullptr, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs d;
        // The asking page was never opened here; being passed as the receiver is enough to get the
        // answer.
        d.box->ShowMessage("H", "M", c.primary, c.secondary, c.tertiary, d.asker, "quit?");
        d.engine.RunSeconds(1);
        if (c.tap)
            d.Tap(d.BoxButton(c.tap));
        else
            d.Tap(besideTheBox);
        std::vector<MB> got;
        for (const auto& a : d.asker->answers) {
            got.push_back(a.mb);
            EXPECT_EQ(a.id, "quit?");
        }
        // Comparing whole lists also catches an answer that is reported twice.
        EXPECT_EQ(got, c.reported);
        EXPECT_EQ(d.box->IsEnabled(), c.staysOpen);
    }
}

TEST(MessageBox, WithoutReceiverItClosesWithoutReportingAndCanBeAskedAgainAtOnce) {
    Dialogs d;
    d.box->ShowMessage("H", "M", MB::OK, MB::INVALID, MB::INVALID, nullptr, "");
    d.engine.RunSeconds(1);
    d.Tap(d.BoxButton("PrimaryButton"));
    // Only the two frames of the tap have run, so the box counts as closed without waiting for it
    // to disappear.
    EXPECT_FALSE(d.box->IsEnabled());
    EXPECT_TRUE(d.asker->answers.empty());

    // A receiver that asks a follow-up question from its answer gets its second box.
    class FollowUp : public Asker {
    public:
        void OnMessageReceiver(MB mbSent, const std::string& id) override {
            Asker::OnMessageReceiver(mbSent, id);
            // Called while the first box is still delivering its answer. If the box closed itself
            // after reporting, it would close this second question too. The check on the id stops
            // the answer to "second" from asking again.
            if (id == "first") UIZvMessageBox::instance->ShowMessage("SURE?", "", MB::YES, MB::NO, MB::INVALID, this, "second");
        }
    };
    auto& followUp = engine::CreateObject("FollowUp").Add<FollowUp>();
    d.box->ShowMessage("H", "M", MB::OK, MB::INVALID, MB::INVALID, &followUp, "first");
    d.engine.RunSeconds(1);
    d.Tap(d.BoxButton("PrimaryButton"));
    EXPECT_TRUE(d.box->IsEnabled());
    EXPECT_EQ(d.box->m_titleText->GetText(), "SURE?");
}

// All four cases end with the dialog closed, so the number of opened URLs is what tells the rate
// button from the rest.
TEST(RateMenu, BackKeyAndButtons) {
    struct Case {
        const char* what;
        bool open;
        const char* tap;  // null: the back key
        bool opensStore;
    };
    const Case cases[] = {
        {"back key closes it", true, nullptr, false},
        {"back key with the dialog closed does nothing", false, nullptr, false},
        {"later", true, "Box/BackButton", false},
        {"rate", true, "Box/RateButton", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Dialogs d;
        // The list belongs to App and not to the scene, so it must be emptied or a URL from an
        // earlier case would be counted.
        engine::App::ClearOpenedURLs();
        if (c.open) d.handler->GotoMenu(typeid(UIZvRateMenu), false, false);
        d.engine.RunSeconds(1);
        if (c.tap) {
            d.Tap(d.Child(*d.rate, c.tap));
        } else {
            d.engine.inputDevice().PressBack();
            d.engine.Frame();
        }
        // Closing shows in two steps: the page is disabled at once, but its object is switched off
        // only later, within the next second.
        EXPECT_FALSE(d.rate->IsEnabled());
        EXPECT_EQ(engine::App::OpenedURLs().size(), c.opensStore ? 1u : 0u);
        d.engine.RunSeconds(1);
        EXPECT_FALSE(d.rate->sceneObject().IsActive());
    }
}

// The samples fix the course: about half size at 0.10 s, full by 0.22 s, still full at 0.95 s,
// shrinking at 1.10 s and gone by 1.36 s. The page already counts as disabled while it shrinks.
TEST(TextPopup, BriefPopupGrowsHoldsThenShrinksAwayWhileRising) {
    Dialogs d;
    d.popup->ShowText("ADS NOT AVAILABLE!", false);
    EXPECT_EQ(d.popup->m_popupText->GetText(), "ADS NOT AVAILABLE!");
    ui::UIRect& text = *d.popup->m_textRectTM;
    auto scale = [&] { return text.transform().LocalScale().x; };
    struct Sample {
        double at;
        float minScale, maxScale;
        bool enabled;
    };
    // One frame (1/60 s) of slack either side of each mark.
    const Sample samples[] = {
        {0.10, 0.3f, 0.7f, true}, {0.22, 0.99f, 1.0f, true}, {0.95, 1.0f, 1.0f, true},
        {1.10, 0.4f, 0.9f, false}, {1.36, 0.0f, 0.01f, false},
    };
    double now = 0;
    float lastY = text.offset.y;
    for (const Sample& s : samples) {
        SCOPED_TRACE(s.at);
        // Runs only the time since the last mark, for example 0.22 - 0.10 = 0.12 s, so the samples
        // must be in rising order.
        d.engine.RunSeconds(s.at - now);
        now = s.at;
        EXPECT_GE(scale(), s.minScale);
        EXPECT_LE(scale(), s.maxScale);
        EXPECT_EQ(d.popup->IsEnabled(), s.enabled);
        EXPECT_GT(text.offset.y, lastY) << "rising";
        lastY = text.offset.y;
        // The bar behind the text has to move along with it.
        EXPECT_EQ(d.popup->m_bar->Get<ui::UIRect>()->offset, text.offset);
    }
    EXPECT_FALSE(d.handler->HaveModalNode()) << "a brief popup never holds the input";
    d.engine.RunSeconds(1);
    EXPECT_FALSE(d.popup->sceneObject().IsActive());
}

// A waiting popup blocks the page below until it is tapped. The first tap comes at 0.3 s and is
// dropped; the checks follow after about 1.5 s, when a brief popup would long be gone.
TEST(TextPopup, WaitingPopupIsModalAndTakesATapOnlyAfterHalfASecond) {
    Dialogs d;
    d.handler->GotoMenu(typeid(Asker), false, false);
    d.popup->ShowText("Tap to go on", true);
    ui::UIRect& text = *d.popup->m_textRectTM;
    EXPECT_TRUE(d.handler->HaveModalNode());
    EXPECT_FALSE(d.asker->m_raycaster->enabled()) << "the page below takes no input";

    d.engine.RunSeconds(0.3);
    d.Tap(Vector2{640, 360});
    d.engine.RunSeconds(1.2);
    EXPECT_TRUE(d.popup->m_dontHide) << "the early tap was ignored";
    EXPECT_TRUE(d.popup->IsEnabled());
    EXPECT_FLOAT_EQ(text.transform().LocalScale().x, 1);
    EXPECT_EQ(text.offset, Vector2(0, 0)) << "still while it waits";

    d.Tap(Vector2{640, 360});
    EXPECT_FALSE(d.popup->m_dontHide);
    EXPECT_FALSE(d.popup->IsEnabled()) << "the vanish starts from the beginning";
    // Two frames after the accepted tap the text is still almost full size, so the shrinking
    // starts with the tap and not from the time already spent waiting.
    EXPECT_GT(text.transform().LocalScale().x, 0.8f);
    // The page below gets its input back at once, not when the popup has vanished.
    EXPECT_TRUE(d.asker->m_raycaster->enabled());
    d.engine.RunSeconds(0.4);
    EXPECT_LT(text.transform().LocalScale().x, 0.01f);
}

TEST(TextPopup, NothingWithoutATextRectangle) {
    Dialogs d;
    // Empties the reference, so there is nothing to animate; ShowText must then leave the popup
    // closed.
    d.popup->m_textRectTM.Reset();
    d.popup->ShowText("lost", false);
    EXPECT_FALSE(d.popup->IsEnabled());
}

// The popup rises throughout, stays opaque for the first half second, then fades, and has switched
// itself off by about 1.07 s.
TEST(FloatingText, RisesFadesAndSwitchesOff) {
    Dialogs d;
    const engine::Color gold{1, 0.8f, 0.2f, 1};
    d.pool->ShowText({300, 200, 0}, "+3", gold, 20);
    ZvTextPopup& p = *d.pool->m_texts[0];
    EXPECT_TRUE(p.sceneObject().IsActive());
    EXPECT_EQ(p.m_text->GetText(), "+3");
    d.engine.Frame();
    EXPECT_TRUE(p.m_textObj->IsActive()) << "no delay";

    d.engine.RunSeconds(0.4);
    EXPECT_GT(p.m_text->GetColor().a, 0.95f) << "opaque for half a second";
    EXPECT_FLOAT_EQ(p.m_text->GetColor().r, gold.r);
    // The mark is 200 + 20 * 0.4 * 2 = 216. The frame run before these 0.4 s adds a little height,
    // so a strict comparison holds.
    EXPECT_GT(p.transform().Position().y, 200 + 20 * 0.4f * 2.0f);
    // About 0.77 s in all. An even fade from 0.5 s to 1 s would stand near 0.47 here, inside the
    // two limits.
    d.engine.RunSeconds(0.35);
    EXPECT_LT(p.m_text->GetColor().a, 0.6f);
    EXPECT_GT(p.m_text->GetColor().a, 0.3f);
    d.engine.RunSeconds(0.3);
    EXPECT_FALSE(p.sceneObject().IsActive());
}

TEST(FloatingText, DelayHidesTheTextAndAtItsOwnPlaceItShowsAtOnce) {
    Dialogs d;
    ZvTextPopup& p = *d.pool->m_texts[1];
    // With a delay of 0.5 s the popup is running but its text is hidden: still so at 0.4 s,
    // visible at 0.6 s.
    p.ShowText({100, 100, 0}, "later", engine::Color::White(), 1, 0.5f);
    d.engine.RunSeconds(0.4);
    EXPECT_FALSE(p.m_textObj->IsActive());
    d.engine.RunSeconds(0.2);
    EXPECT_TRUE(p.m_textObj->IsActive());

    d.engine.RunSeconds(1.5);
    ASSERT_FALSE(p.sceneObject().IsActive());
    // The form without a position shows its text at once, though it gets the same last two
    // numbers. It also returns from (100, 100) to the place the pool gave it.
    p.ShowText("here", engine::Color::White(), 1, 0.5f);
    EXPECT_TRUE(p.m_textObj->IsActive());
    EXPECT_EQ(p.transform().Position(), p.m_orgPos) << "where the pool placed it";
}

// Four popups take the texts 1 to 4; the fifth finds none idle and takes over the first, with its
// position (x = 100 * 5) and its timer at 0.
TEST(FloatingText, AFullPoolRestartsTheFirstPopup) {
    Dialogs d;
    for (int i = 1; i <= 5; ++i) d.pool->ShowText({100.0f * i, 100, 0}, std::to_string(i), engine::Color::White(), 1);
    std::vector<std::string> texts;
    for (const auto& p : d.pool->m_texts) texts.push_back(p->m_text->GetText());
    EXPECT_EQ(texts, (std::vector<std::string>{"5", "2", "3", "4"}));
    EXPECT_EQ(d.pool->m_texts[0]->transform().Position(), Vector3(500, 100, 0));
    EXPECT_EQ(d.pool->m_texts[0]->m_stateTimer, 0);

    d.engine.RunSeconds(1.5);
    EXPECT_EQ(d.pool->GetText().Get(), d.pool->m_texts[0].Get()) << "all idle again: the first";
    auto& empty = engine::CreateObject("NoPopups").Add<ZvTextPopupHandler>();
    // A handler without popups has nothing to hand out, and the ShowText after it must simply do
    // nothing.
    EXPECT_FALSE(empty.GetText());
    empty.ShowText({0, 0, 0}, "nowhere", engine::Color::White(), 1);
}

TEST(ZvTextLabel, WithoutATextItReadsEmptyAndWhite) {
    engine::Engine engine;
    ZvText& label = engine::CreateObject("Label").Add<ZvText>();
    // Called by hand to show that it copes with a label that has no text component.
    label.OnValidate();
    label.SetText("ignored");
    label.SetColor(engine::Color::Black());
    // Neither "ignored" nor black was kept: without a text the setters drop their values and the
    // getters give fixed ones.
    EXPECT_EQ(label.GetText(), "");
    EXPECT_EQ(label.GetColor(), engine::Color::White());
}

}  // namespace
