/*
 * Fills the interface's text table from constant arrays and switches the program between its
 * languages. Construction copies the text pointers into a grid of language by key, records the key
 * names and reports each missing text; no language is chosen yet, so lookups give the empty text.
 * Choosing a language then pushes it outwards: the logger receives that language's glyph
 * characters and the input layer receives new names for its codes. The names come from a run of
 * consecutive text keys, which a helper translates into keyboard, joystick and mouse codes.
 */
#include "language/Language.h"

#include <iterator>

#include "engine/core/ErrorManager.h"
#include "engine/core/Logger.h"
#include "engine/core/Qel.h"
#include "engine/media/QelInput.h"
#include "language/LanguageTable.h"
#include "qelplat/dinput.h"

namespace {

// The keyboard codes that keys TEXT_DIK_ESCAPE to TEXT_DIK_MEDIASELECT name, in key order
// (which is ascending code order).
constexpr int kKeyboardCodes[] = {
    DIK_ESCAPE, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9, DIK_0, DIK_MINUS, DIK_EQUALS,
    DIK_BACK, DIK_TAB, DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T, DIK_Y, DIK_U, DIK_I, DIK_O, DIK_P, DIK_LBRACKET,
    DIK_RBRACKET, DIK_RETURN, DIK_LCONTROL, DIK_A, DIK_S, DIK_D, DIK_F, DIK_G, DIK_H, DIK_J, DIK_K, DIK_L,
    DIK_SEMICOLON, DIK_APOSTROPHE, DIK_GRAVE, DIK_LSHIFT, DIK_BACKSLASH, DIK_Z, DIK_X, DIK_C, DIK_V, DIK_B,
    DIK_N, DIK_M, DIK_COMMA, DIK_PERIOD, DIK_SLASH, DIK_RSHIFT, DIK_MULTIPLY, DIK_LMENU, DIK_SPACE,
    DIK_CAPITAL, DIK_F1, DIK_F2, DIK_F3, DIK_F4, DIK_F5, DIK_F6, DIK_F7, DIK_F8, DIK_F9, DIK_F10, DIK_NUMLOCK,
    DIK_SCROLL, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9, DIK_SUBTRACT, DIK_NUMPAD4, DIK_NUMPAD5, DIK_NUMPAD6,
    DIK_ADD, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD0, DIK_DECIMAL, DIK_OEM_102, DIK_F11, DIK_F12,
    DIK_F13, DIK_F14, DIK_F15, DIK_KANA, DIK_ABNT_C1, DIK_CONVERT, DIK_NOCONVERT, DIK_YEN, DIK_ABNT_C2,
    DIK_NUMPADEQUALS, DIK_PREVTRACK, DIK_AT, DIK_COLON, DIK_UNDERLINE, DIK_KANJI, DIK_STOP, DIK_AX,
    DIK_UNLABELED, DIK_NEXTTRACK, DIK_NUMPADENTER, DIK_RCONTROL, DIK_MUTE, DIK_CALCULATOR, DIK_PLAYPAUSE,
    DIK_MEDIASTOP, DIK_VOLUMEDOWN, DIK_VOLUMEUP, DIK_WEBHOME, DIK_NUMPADCOMMA, DIK_DIVIDE, DIK_SYSRQ,
    DIK_RMENU, DIK_PAUSE, DIK_HOME, DIK_UP, DIK_PRIOR, DIK_LEFT, DIK_RIGHT, DIK_END, DIK_DOWN, DIK_NEXT,
    DIK_INSERT, DIK_DELETE, DIK_LWIN, DIK_RWIN, DIK_APPS, DIK_POWER, DIK_SLEEP, DIK_WAKE, DIK_WEBSEARCH,
    DIK_WEBFAVORITES, DIK_WEBREFRESH, DIK_WEBSTOP, DIK_WEBFORWARD, DIK_WEBBACK, DIK_MYCOMPUTER, DIK_MAIL,
    DIK_MEDIASELECT,
};
// A key finds its code by its distance from TEXT_DIK_ESCAPE, so a code left out or added would
// give wrong names to the keys after it.
static_assert(std::size(kKeyboardCodes) == TEXT_DIK_MEDIASELECT - TEXT_DIK_ESCAPE + 1);
// The joystick keys must follow the keyboard keys directly, and the mouse keys the joystick
// buttons, because inputCodeOf tells the blocks apart by upper bounds alone.
static_assert(TEXT_DIK_JOYUP == TEXT_DIK_MEDIASELECT + 1 && TEXT_DIK_MOUSEUP == TEXT_DIK_JOYBUTTON31 + 1);

// The input code that a key of TEXT_DIK_ESCAPE to TEXT_DIK_MOUSEBUTTON3 names.
int inputCodeOf(int32_t key) {
    if (key <= TEXT_DIK_MEDIASELECT) return kKeyboardCodes[key - TEXT_DIK_ESCAPE];
    // Within each block the input codes run in the same order as the keys, so the offset carries
    // over: the key two after TEXT_DIK_JOYBUTTON0 gives kJoyButton0 + 2.
    if (key <= TEXT_DIK_JOYRIGHT) return QelInput::kJoyUp + (key - TEXT_DIK_JOYUP);
    if (key <= TEXT_DIK_JOYBUTTON31) return QelInput::kJoyButton0 + (key - TEXT_DIK_JOYBUTTON0);
    return QelInput::kMouseUp + (key - TEXT_DIK_MOUSEUP);
}

} // namespace

// Passes the two-dimensional table on as one flat run of pointers. The glyph spans are set only
// here, so a table given by a caller leaves them empty.
Language::Language() : Language(&kLanguageTexts[0][0]) {
    for (int32_t language = 0; language < LANGUAGE_MAX; ++language)
        glyphCharacters[language] = kLanguageGlyphs[language];
}

Language::Language(const char* const* texts) {
    // Outside the valid range on purpose: text() returns the empty text until setCurrentLanguage
    // is called.
    currentLanguage = -1;
    for (auto& row : strings)
        for (const char*& text : row) text = nullptr;
    for (int32_t key = 0; key < STRING_MAX; ++key) keyMap.emplace(kLanguageKeyNames[key], key);
    // Rows lie end to end, STRING_MAX pointers each, so key 5 of language 2 is element 2 * 1250 +
    // 5 = 2505.
    for (int32_t language = 0; language < LANGUAGE_MAX; ++language)
        for (int32_t key = 0; key < STRING_MAX; ++key)
            strings[language][key] = texts[language * STRING_MAX + key];

    for (int32_t language = 0; language < LANGUAGE_MAX; ++language)
        for (int32_t key = 0; key < STRING_MAX; ++key)
            if (!strings[language][key]) QEL_ERROR("String %d is missing from language %d.", key, language);
}

// The texts are constants of the program: only the key map goes.
Language::~Language() = default;

void Language::setCurrentLanguage(int32_t language) {
    currentLanguage = language;
    // The statements and lines are spelled out so that the message keeps them as
    // the crash reports know them.
    if (currentLanguage < 0) qelAssertFailed("currentLanguage>=0", QEL_FUNC, __FILE__, 84);
    if (currentLanguage >= LANGUAGE_MAX) qelAssertFailed("currentLanguage<LANGUAGE_MAX", QEL_FUNC, __FILE__, 85);

    // Without an engine root or a logger this step is skipped, and the language still counts as
    // chosen.
    if (theQel && theQel->logger) theQel->logger->glyphCharacters = glyphCharacters[currentLanguage];

    QelInput* input = theQel ? theQel->input : nullptr;
    if (!input) return;
    // Each code first gets a numbered fallback name, so codes without a text of their own keep no
    // name from the previous language. The loop over the keys below overwrites the known ones and
    // must therefore come second.
    for (int code = 0; code < QelInput::kCodeCount; ++code)
        formatInto(input->keyNames[code], "%s-%d", text(TEXT_DIK_UNKNOWN), code);
    // Code 0 gets an empty name in place of the numbered fallback, so this has to follow the loop
    // that fills them all.
    input->keyNames[0].clear();
    for (int32_t key = TEXT_DIK_ESCAPE; key <= TEXT_DIK_MOUSEBUTTON3; ++key)
        input->keyNames[inputCodeOf(key)] = text(key);
}
