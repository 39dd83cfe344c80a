// The message box: its layout (panel size, title, text runs, button places), the
// answers it writes (-1 at setup and when dismissed, 0 and 1 from its buttons),
// which inputs close it, drawing over the screen that opened it, its sound, and a
// caller that goes while the box is open.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/media/QelGraphics.h"
#include "engine/media/QelInput.h"
#include "game/menus/ContextMessageBox.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/TextLabel.h"
#include "menus/ScreenFixture.h"

namespace {

// A screen below the box that notes when it is drawn.
class Below : public Context {
public:
    explicit Below(std::vector<std::string>& log) : log(log) {}
    void renderContents() override { log.push_back("below"); }
    std::vector<std::string>& log;
};

class Marker : public QelBase {
public:
    explicit Marker(std::vector<std::string>& log) : log(log) {}
    void render() override { log.push_back("box"); }
    std::vector<std::string>& log;
};

// Opens boxes over a plain screen and checks what they build, which input closes them and what
// they write into the caller's variable. A box is filled in first, then set up, then pushed, and
// its first frame runs before a test looks at it. Input helpers stop right after the frame in
// which the key or button goes down, so a closed box is marked done but still exists; the next
// tick removes and deletes it. The log is shared by the screen below and a marker inside the box
// to show the drawing order.
class ScreenMessageBoxTest : public test::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        stack->pushContext(&below);
        tickStack();
    }
    void TearDown() override {
        // The screen is a member of the fixture, so it is taken off before the base class deletes
        // the stack.
        stack->remove(&below);
        ScreenFixture::TearDown();
    }
    // The fields have to be filled in before setup(), which builds the panel, labels and buttons
    // from them. The box deletes itself when done, so the returned pointer holds only until the
    // tick after it closes.
    ContextMessageBox* open(const std::string& text, const std::string& caption1, const std::string& caption2,
                            const std::string& title = std::string()) {
        auto* box = new ContextMessageBox;
        box->title = title;
        box->text = text;
        box->caption1 = caption1;
        box->caption2 = caption2;
        box->answer = &answer;
        box->setup();
        stack->pushContext(box);
        tickStack();
        return box;
    }
    // Keeps the order of the child list, so the index of a label follows the order in which the
    // box added it.
    template <class T> std::vector<T*> childrenOf(ContextMessageBox* box) {
        std::vector<T*> out;
        for (BasicLink* child = box->firstChild; child; child = child->next)
            if (auto* c = dynamic_cast<T*>(static_cast<QelBase*>(child)))
                out.push_back(c);
        return out;
    }
    // The pointer onto a point of the box's plane, then a mouse button down.
    void clickAt(const D3DXVECTOR3& p) {
        // A frame with the pointer in place comes before the press, so the button knows that the
        // pointer is over it. The release is not ticked here and reaches the box in the next
        // frame.
        movePointerTo(p.x + 400, p.y + 300);
        tickStack();
        plat::null::setMouseButton(0, true);
        tickStack();
        plat::null::setMouseButton(0, false);
    }
    // As with the click, the release waits for the next frame, so the caller can still read the
    // box after a key that closed it.
    void tapKey(int dik) {
        plat::null::setKey(dik, true);
        tickStack();
        plat::null::setKey(dik, false);
    }
    // The pointer is compared first, so a box that has left the stack, and may be deleted, is not
    // read.
    bool isOpen(ContextMessageBox* box) { return stack->lastChild == box && !box->bDone; }

    std::vector<std::string> log;
    // Refers to the log, which must therefore be declared before it.
    Below below{log};
    // A value that no box writes, so a -1 after opening must come from setup().
    int32_t answer = 5;
};

TEST_F(ScreenMessageBoxTest, TakesItsDefaults) {
    // Not pushed on the stack, so the unique pointer deletes it and the delete-when-done flag
    // plays no part.
    std::unique_ptr<ContextMessageBox> box(new ContextMessageBox);
    EXPECT_TRUE(box->bDeleteWhenDone);
    EXPECT_TRUE(box->bEscapeCloses);
    EXPECT_TRUE(box->bPointerVisible);
    EXPECT_EQ(box->caption1, "OK");
    EXPECT_TRUE(box->caption2.empty());
    EXPECT_EQ(box->position, D3DXVECTOR3(0, 0, 0));
}

TEST_F(ScreenMessageBoxTest, LaysOutTitleTextAndButtons) {
    ContextMessageBox* box = open("aaa|bbb", "Yes", "No", "T");
    EXPECT_EQ(answer, -1);
    // S = 25: H = 32 + 25 (title) + 2 x 25 (lines) + 25 + 50 (buttons) = 182; W = 330.
    const std::vector<MenuPanel*> panels = childrenOf<MenuPanel>(box);
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(static_cast<BasicLink*>(panels[0]), box->firstChild); // drawn first
    // The panel's skin is 100 larger than W and H in both directions: 330 + 100 and 182 + 100.
    EXPECT_FLOAT_EQ(panels[0]->pSkin->width, 430);
    EXPECT_FLOAT_EQ(panels[0]->pSkin->height, 282);
    // The title is a label of its own and not the panel's, which stays empty.
    EXPECT_TRUE(panels[0]->title.empty());

    const std::vector<TextLabel*> labels = childrenOf<TextLabel>(box);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->text, "T");
    EXPECT_EQ(labels[0]->font, large.get());
    // The top edge of the box, H / 2 = 91.
    EXPECT_EQ(labels[0]->position, D3DXVECTOR3(0, 91, 0));
    EXPECT_EQ(labels[0]->alignFlags, 5u);
    EXPECT_EQ(labels[1]->text, "aaa");
    // A letter is 10 wide, so "aaa" starts at -30 / 2 = -15. Its height is 91 - 32 - 25 (title) =
    // 34, and the next line lies 25 lower at 9.
    EXPECT_EQ(labels[1]->position, D3DXVECTOR3(-15, 34, 0));
    EXPECT_EQ(labels[2]->text, "bbb");
    EXPECT_EQ(labels[2]->position, D3DXVECTOR3(-15, 9, 0));
    for (const TextLabel* label : labels) {
        EXPECT_FALSE(label->bDropShadow);
        EXPECT_EQ(uint32_t(label->color), 0xFFFFFFFFu);
    }
    EXPECT_EQ(labels[1]->alignFlags, 3u);
    EXPECT_EQ(labels[1]->font, medium.get());

    ASSERT_NE(box->button1, nullptr);
    ASSERT_NE(box->button2, nullptr);
    // The buttons are 160 wide and centred at -85 and 85, so they reach from -165 to 165 with a
    // gap of 10, which gives W = 330. Their height is -91 + 25 = -66.
    EXPECT_EQ(box->button1->position, D3DXVECTOR3(-85, -66, 0));
    EXPECT_EQ(box->button2->position, D3DXVECTOR3(85, -66, 0));
    EXPECT_EQ(box->button1->caption, "Yes");
    EXPECT_TRUE(box->button1->hint.empty());
    EXPECT_FLOAT_EQ(box->button1->pSkin->width, 160);
    EXPECT_EQ(static_cast<BasicLink*>(box->button2), box->lastChild);
    EXPECT_FALSE(box->bAnyKeyCloses); // two buttons: only they and Escape close it
}

TEST_F(ScreenMessageBoxTest, ColouredRunsStandSideBySide) {
    // The colour mark takes no room: the line is five characters, 50 wide, from -25. The second
    // run follows the 30 of "ab " at 5 and gets full opacity added to its colour.
    ContextMessageBox* box = open("ab \x1E{FF0000}cd", "OK", "");
    const std::vector<TextLabel*> labels = childrenOf<TextLabel>(box);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0]->text, "ab ");
    EXPECT_EQ(labels[0]->position.x, -25); // the line is 50 wide
    EXPECT_EQ(uint32_t(labels[0]->color), 0xFFFFFFFFu);
    EXPECT_EQ(labels[1]->text, "cd");
    EXPECT_EQ(labels[1]->position.x, 5);
    EXPECT_EQ(uint32_t(labels[1]->color), 0xFFFF0000u);
}

TEST_F(ScreenMessageBoxTest, ABarBreaksTheLineEvenWhenItWouldFit) {
    ContextMessageBox* box = open("ab|cd", "", "");
    const std::vector<TextLabel*> labels = childrenOf<TextLabel>(box);
    ASSERT_EQ(labels.size(), 2u);
    // Both pieces would fit on one line, so the step of one line height, 25, can only come from
    // the bar.
    EXPECT_EQ(labels[0]->position.y - labels[1]->position.y, 25);
    // No buttons: H = 50, the panel is at least 192 wide and square-ish at least H.
    EXPECT_FLOAT_EQ(childrenOf<MenuPanel>(box)[0]->pSkin->width, 292);
    // Width 192 + 100 and height 50 + 100, the same border as in the box with buttons.
    EXPECT_FLOAT_EQ(childrenOf<MenuPanel>(box)[0]->pSkin->height, 150);
    EXPECT_TRUE(box->bAnyKeyCloses);
}

TEST_F(ScreenMessageBoxTest, ASecondButtonAloneStandsRightOfTheCentre) {
    ContextMessageBox* box = open("x", "", "No");
    EXPECT_EQ(box->button1, nullptr);
    ASSERT_NE(box->button2, nullptr);
    // The same place as in a pair; a missing first button does not move it to the middle. One
    // button alone also leaves closing by any key on.
    EXPECT_EQ(box->button2->position.x, 85);
    EXPECT_TRUE(box->bAnyKeyCloses);
}

// The key counts only when button is 0. Names go into the test names, so they must be unique and
// made of letters and digits.
struct AnswerCase {
    const char* name;
    int button; // 1 or 2: clicked; 0: none
    int key;    // pressed instead, or 0
    int32_t answer;
};

class ScreenMessageBoxAnswer : public ScreenMessageBoxTest,
                               public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(ScreenMessageBoxAnswer, ButtonsAnswerAndEscapeDismisses) {
    const AnswerCase& c = GetParam();
    ContextMessageBox* box = open("Really?", "Yes", "No");
    // A dismissed box leaves the same -1, so the answer alone does not tell a caller whether the
    // box is still open.
    EXPECT_EQ(answer, -1);
    if (c.button)
        clickAt((c.button == 1 ? box->button1 : box->button2)->position);
    else
        tapKey(c.key);
    // Read before the next tick, which deletes the box.
    EXPECT_EQ(answer, c.answer);
    EXPECT_TRUE(box->bDone);
    tickStack();
    EXPECT_EQ(stack->lastChild, &below); // removed and deleted
    // The input that closed the box must not close the screen under it as well.
    EXPECT_FALSE(below.bDone);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScreenMessageBoxAnswer,
                         ::testing::Values(AnswerCase{"First", 1, 0, 0}, AnswerCase{"Second", 2, 0, 1},
                                           AnswerCase{"Escape", 0, DIK_ESCAPE, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenMessageBoxTest, ANoticeClosesOnFireOrAClickElsewhereWithoutAnAnswer) {
    ContextMessageBox* notice = open("Note", "OK", "");
    tapKey(settings.fireKey(1));
    EXPECT_TRUE(notice->bDone);
    EXPECT_EQ(answer, -1);
    // Removes the closed box and lets the key come up before the next box opens.
    tickStack();

    ContextMessageBox* other = open("Note", "OK", "");
    clickAt(D3DXVECTOR3(300, 250, 0)); // far from the button
    EXPECT_TRUE(other->bDone);
    EXPECT_EQ(answer, -1);
    tickStack();

    ContextMessageBox* clicked = open("Note", "OK", "");
    // A click anywhere closes this box, but on the button it must also write the answer 0.
    clickAt(clicked->button1->position);
    EXPECT_EQ(answer, 0);
}

TEST_F(ScreenMessageBoxTest, AQuestionIgnoresFireKeys) {
    ContextMessageBox* box = open("Really?", "Yes", "No");
    tapKey(settings.fireKey(0));
    // The same point closes a notice; with two buttons a miss must leave the question open.
    clickAt(D3DXVECTOR3(300, 250, 0));
    EXPECT_TRUE(isOpen(box));
    EXPECT_EQ(answer, -1);
}

TEST_F(ScreenMessageBoxTest, TheScreenBelowIsDrawnFirst) {
    ContextMessageBox* box = open("x", "OK", "");
    // Added after setup, so it is the last child and notes its entry when the box draws its
    // contents.
    box->append(new Marker(log));
    log.clear();
    qel->graphics->dxDevice->BeginScene();
    stack->renderFrame();
    qel->graphics->dxDevice->EndScene();
    EXPECT_EQ(log, (std::vector<std::string>{"below", "box"}));
}

TEST_F(ScreenMessageBoxTest, ItsSoundPlaysOnlyWhenItFirstComesUp) {
    constexpr double kNever = -1000;
    // Set to a time the clock does not give, so any playing shows as a change.
    sound("pop")->lastPlayTime = kNever;
    ContextMessageBox* box = open("x", "OK", "");
    EXPECT_NE(sound("pop")->lastPlayTime, kNever);

    // The second box gets a variable of its own, because the first still writes to the shared one.
    int32_t innerAnswer = -1;
    auto* inner = new ContextMessageBox;
    inner->answer = &innerAnswer;
    inner->setup();
    stack->pushContext(inner);
    tickStack();
    inner->bDone = true;
    // Reset after the second box has made its own sound, so that only the first one coming up
    // again could change it.
    sound("pop")->lastPlayTime = kNever;
    tickStack(); // the first box is the top again
    EXPECT_EQ(stack->lastChild, box);
    EXPECT_EQ(sound("pop")->lastPlayTime, kNever);
}

TEST_F(ScreenMessageBoxTest, ACallerThatGoesTakesItsAnswerVariableAlong) {
    auto variable = std::make_unique<int32_t>(7);
    auto* box = new ContextMessageBox;
    box->answer = variable.get();
    box->setup();
    stack->pushContext(box);
    tickStack();
    EXPECT_EQ(*variable, -1);
    // Has to come before the variable is freed, or the open box would write to freed memory. It is
    // static and finds the box by the variable's address, so the caller needs no pointer to the
    // box.
    ContextMessageBox::forgetAnswer(variable.get());
    variable.reset();
    EXPECT_EQ(box->answer, nullptr);
    // The first button would write 0; with no variable left the box skips that and only closes.
    clickAt(box->button1->position);
    EXPECT_TRUE(box->bDone); // it still closes
}

} // namespace
