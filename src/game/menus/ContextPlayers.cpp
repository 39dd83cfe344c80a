/*
 * Shows the current player's name on the menu and runs the two dialogs that change the profiles.
 * All three work on the global profile manager and keep no copy of the list, so a change made in
 * one shows in the others the next time they read it. The greeter opens the list on a press, or
 * the name dialog when the current name is empty; the list can open the name dialog too. Each
 * change to the profiles made here is followed by a save.
 */
#include "game/menus/ContextPlayers.h"

#include <cmath>

#include "engine/core/ContextManager.h"
#include "engine/core/Qel.h"
#include "engine/media/FontQuad.h"
#include "engine/media/QelInput.h"
#include "engine/media/Sound.h"
#include "game/app/GameSettings.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuPanel.h"
#include "game/menus/MenuTextField.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "game/objects/EffectSupport.h"
#include "game/session/SessionText.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) {
    return theQel->language->text(key);
}

void push(Context* screen) {
    theGlobal->contextManager->pushContext(screen);
}

// Looked up each time: a missing sound is the resource manager's fatal error.
Sound* popSound() {
    return findSound("pop");
}

constexpr UColor kNameColour = 0xFF80C0FF;
constexpr UColor kWhite = 0xFFFFFFFF;
constexpr char kBackspace = 8;
constexpr char kReturn = 13;
constexpr float kPopPitchUp = 2.0f;
constexpr double kCursorBlinksPerSecond = 8.0;

// The pointer of the screen being ticked.
D3DXVECTOR3 pointer() {
    // With no current context the pointer counts as being at the centre of the screen.
    const Context* context = theQel->currentContext;
    return context ? context->pointerPosition : D3DXVECTOR3(0, 0, 0);
}

// Kept on disk as soon as the profiles change, not only at shutdown; a failed write
// is logged by the record and the old file stays.
void saveProfiles() {
    theGlobal->profiles->save();
}

// The screen directly below, drawn first so that a dialog stands over it.
void renderScreenBelow(const Context& dialog) {
    // The cast is unchecked: whatever precedes a dialog among its parent's children must itself be
    // a Context. A dialog with no parent or nothing before it draws only itself.
    if (dialog.parent && dialog.prev)
        static_cast<Context*>(dialog.prev)->renderFrame();
}

} // namespace

// ---------------------------------------------------------------------------

ProfileGreeter::ProfileGreeter() {
    const auto halfHeight = float(halfFieldHeight());
    helloLabel = new TextLabel(0, halfHeight - 250, 0, "", theGlobal->fontMedium, kNameColour);
    helloLabel->bDropShadow = false;
    append(helloLabel);
    auto* hint = new TextLabel(0, halfHeight - 280, 0, text(TEXT_CLICKTOCHANGEPLAYERS), theGlobal->fontSmall,
                               0xFF406080);
    hint->bDropShadow = false;
    append(hint);
}

ProfileGreeter::~ProfileGreeter() = default;

void ProfileGreeter::tick(double time, double dt) {
    ProfileManager& profiles = *theGlobal->profiles;
    const ProfileData& current = profiles.getCurrentProfile();
    // Set afresh on each tick, so a switch or removal of the profile shows without any notice to
    // the greeter.
    helloLabel->text = formatLanguageText(TEXT_HELLO, current.name);

    QelBase::tick(time, dt);

    const D3DXVECTOR3 p = pointer();
    const float y = helloLabel->position.y;
    // The sensitive area is 200 wide and hangs 36 units down from the label's y. With a half
    // height of 384 the label is at 384 - 250 = 134, so the pointer counts from just above 98 up
    // to 134.
    const bool hovered = p.x >= -100 && p.x < 100 && p.y > y - 36 && p.y <= y;
    helloLabel->color = hovered ? kWhite : kNameColour;
    if (hovered && theQel->input->isMouseButtonPressed())
        push(new ContextPlayers);

    // The menu is not ticked while a dialog covers it, so this asks once per return.
    GameSettings& settings = *theGlobal->settings;
    // An empty name is a zero first character. The pending flag is set before the dialog is pushed
    // and is cleared on the first tick that finds a name.
    if (current.name[0] == 0) {
        settings.bProfilePending = true;
        push(new ContextEnterName);
    } else {
        settings.bProfilePending = false;
    }
}

// ---------------------------------------------------------------------------

ContextPlayers::ContextPlayers() {
    bDeleteWhenDone = true;
    popSound()->play();

    append(newDialogPanel(D3DXVECTOR3(0, 0, 0), text(TEXT_PLAYERS), 640, 384));
    addButton = new MenuButton(-160, -128, 0, text(TEXT_ADDPLAYER), "");
    addButton->setWidth(160);
    append(addButton);
    deleteButton = new MenuButton(0, -128, 0, text(TEXT_DELETEPLAYER), "");
    deleteButton->setWidth(160);
    deleteButton->confirmText = text(TEXT_CONFIRM);
    append(deleteButton);
    auto* done = new MenuCloseButton(160, -128, 0, text(TEXT_DONE), "");
    done->setWidth(160);
    append(done);
}

ContextPlayers::~ContextPlayers() = default;

void ContextPlayers::tickContents(double time, double dt) {
    ProfileManager& profiles = *theGlobal->profiles;
    // Between one and eight players once there is one; the record has room for ten.
    addButton->bDisabled = profiles.countProfiles() >= kMaxPlayers;
    // Both limits are set before the children are ticked, so the buttons handle this tick's input
    // with the current count.
    deleteButton->bDisabled = profiles.countProfiles() <= 1;

    QelBase::tick(time, dt);

    if (addButton->consumeClick()) {
        push(new ContextEnterName);
        // The list is marked done as soon as it opens the name dialog; it does not wait for a name
        // to be given.
        bDone = true;
    } else if (deleteButton->consumeClick()) {
        profiles.removeProfile(profiles.currentProfile);
        saveProfiles();
    }

    if (!theQel->input->isMouseButtonPressed())
        return;
    const D3DXVECTOR3 p = pointerPosition;
    if (p.x < kRowLeft || p.x >= kRowRight)
        return;
    // Eight rows end at 150 - 8 * 30 = -90, clear of the buttons at -128. Ten rows would reach
    // -150, and one press could then fall on both a name and a button, so raising the player limit
    // means moving the layout as well.
    for (int i = 0; i < profiles.countProfiles(); ++i) {
        const float top = kFirstRowTop - kRowHeight * float(i);
        // The lower edge is left out and the upper one counts, so neighbouring rows never both
        // match. Row 2 covers y above 60 up to 90, and y = 90 belongs to it, not to row 1.
        if (p.y > top - kRowHeight && p.y <= top) {
            profiles.currentProfile = i;
            // The index is written directly, so the manager has to be told of the change here,
            // before the save.
            profiles.onCurrentProfileChanged();
            saveProfiles();
        }
    }
}

void ContextPlayers::renderContents() {
    renderScreenBelow(*this);
    Context::renderContents();

    const ProfileManager& profiles = *theGlobal->profiles;
    FontQuad* font = theGlobal->fontMedium;
    const int count = profiles.countProfiles();
    for (int i = 0; i < count; ++i) {
        // Must follow the same row geometry as the press test in tickContents. Row 2 is centred at
        // 150 - 15 - 60 = 75, the middle of its band from 60 to 90.
        const float centre = kFirstRowTop - kRowHeight / 2 - kRowHeight * float(i);
        const bool current = i == profiles.currentProfile;
        font->drawTextAt(kRowLeft, centre, 0, current ? kWhite : kNameColour, 0x12,
                         profiles.profiles[i].name);
        if (current)
            font->drawTextAt(kRowLeft - 10, centre, 0, kWhite, 0x14, "\x01");
    }
}

// ---------------------------------------------------------------------------

ContextEnterName::ContextEnterName() {
    bEscapeCloses = false;
    bDeleteWhenDone = true;
    popSound()->play();

    append(newDialogPanel(D3DXVECTOR3(0, 0, 0), text(TEXT_ENTERYOURNAME), 640, 256));
    nameLabel = new TextLabel(0, 50, 0, "", theGlobal->fontLarge, kWhite);
    nameLabel->bDropShadow = false;
    nameLabel->alignFlags = 2;
    append(nameLabel);
    okButton = new MenuButton(0, -80, 0, text(TEXT_OK), "");
    okButton->setWidth(160);
    append(okButton);
}

ContextEnterName::~ContextEnterName() = default;

void ContextEnterName::tickContents(double time, double dt) {
    QelBase::tick(time, dt);

    const QelInput& input = *theQel->input;
    // Only one key is read per tick, so the name grows or shrinks by one character at most.
    const char ch = input.keyToAscii(input.getPressedKey());
    if (ch == kBackspace) {
        // Calling pop_back on an empty string is undefined, so a backspace with nothing typed is
        // ignored, without a sound.
        if (!name.empty()) {
            popSound()->playAt(kPopPitchUp);
            name.pop_back();
        }
    } else if (ch != 0 && name.size() < kMaxNameLength &&
               MenuTextField::defaultAcceptedCharacters().find(ch) != std::string::npos) {
        popSound()->play();
        name += ch;
    }

    // The cursor shows while the whole number of eighths is even: a clock of 0.30 gives 2.4, cut
    // to 2, so it is shown; 0.40 gives 3.2, cut to 3, so it is hidden. Each phase lasts one eighth
    // of a clock unit.
    const bool cursorShown = int64_t(std::trunc(clock * kCursorBlinksPerSecond)) % 2 == 0;
    nameLabel->text = cursorShown ? name + "_" : name;
    // Centred on the name alone, so the blinking cursor does not move it.
    nameLabel->position.x = -float(theGlobal->fontLarge->measureText(name).width / 2);
    nameLabel->invalidate();

    // Updated after this tick's typing and before the test below, so Return on an empty name does
    // nothing, while a name just emptied by backspace disables OK at once.
    okButton->bDisabled = name.empty();
    // The mouse confirms on the press over the button, not through consumeClick as in the player
    // list.
    const bool confirmed = (okButton->bHovered && input.isMouseButtonPressed()) || ch == kReturn;
    if (!okButton->bDisabled && confirmed) {
        theGlobal->profiles->addProfile(name.c_str());
        saveProfiles();
        // This is the flag the gameplay page toggles. It belongs to the settings record, not to
        // the profile, so adding a player turns it on for everyone.
        theGlobal->settings->bTutorial = true;
        bDone = true;
    }
}

void ContextEnterName::renderContents() {
    renderScreenBelow(*this);
    Context::renderContents();
}
