/*
 * Builds one of three pages from the current profile, and supplies the medal widget and the number
 * formatting they need. The constructor picks a builder by kind, and the builder appends finished
 * child widgets, so the page is laid out once. Medal counts and statistics are copied into the
 * children as numbers or strings, while the unlockable selectors are bound to switches inside the
 * profile itself. A CareerListItem then runs on its own: tick() moves its hover value and size,
 * and render() reads hover to decide whether the texts appear.
 */
#include "game/menus/ContextCareerPage.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Qel.h"
#include "engine/core/Util.h"
#include "engine/media/FontQuad.h"
#include "engine/media/Quad.h"
#include "engine/media/Skin.h"
#include "game/app/Global.h"
#include "game/app/ProfileManager.h"
#include "engine/core/Context.h"
#include "game/menus/ContextAutoConfigure.h"
#include "game/menus/ContextBackdrop.h"
#include "game/menus/ContextIntro.h"
#include "game/menus/ContextLanguageSelect.h"
#include "game/menus/ContextMain.h"
#include "game/menus/ContextMenu.h"
#include "game/menus/ContextNetworkConfig.h"
#include "game/menus/ContextOptions.h"
#include "game/menus/ContextPlayers.h"
#include "game/menus/MenuButton.h"
#include "game/menus/MenuSelector.h"
#include "game/menus/ScreenLayout.h"
#include "game/menus/TextLabel.h"
#include "game/menus/WidgetResources.h"
#include "language/Language.h"

namespace {

const char* text(int32_t key) { return theQel->language->text(key); }

ProfileData& currentProfile() { return theGlobal->profiles->getCurrentProfile(); }

struct StatisticsRow {
    int32_t label;
    float y;
};

struct UnlockableRow {
    int32_t caption;
    int32_t hint;
    float y;
};

// By unlockable index.
constexpr UnlockableRow kUnlockableRows[ProfileData::UNLOCKABLE_COUNT] = {
    {TEXT_UNLOCKABLEDIFFICULTY2, TEXT_UNLOCKABLEDIFFICULTY2HINT, 150},
    {TEXT_UNLOCKABLEDAMAGEINDICATOR, TEXT_UNLOCKABLEDAMAGEINDICATORHINT, 100},
    {TEXT_UNLOCKABLEPOINTSINDICATOR, TEXT_UNLOCKABLEPOINTSINDICATORHINT, 50},
    {TEXT_UNLOCKABLEPROGRESSINDICATOR, TEXT_UNLOCKABLEPROGRESSINDICATORHINT, 0},
    {TEXT_UNLOCKABLEFORKWEAPON, TEXT_UNLOCKABLEFORKWEAPONHINT, -50},
    {TEXT_UNLOCKABLEALTERNATIVESUPER, TEXT_UNLOCKABLEALTERNATIVESUPERHINT, -100},
    {TEXT_UNLOCKABLEREDHERRING, TEXT_UNLOCKABLEREDHERRINGHINT, -150},
};

} // namespace

// The header declares this table and kMedalOrder with 13 entries, so that number and MEDAL_COUNT
// have to change together or the definitions no longer compile.
const ContextCareerPage::Place ContextCareerPage::kMedalPositions[ProfileData::MEDAL_COUNT] = {
    {-320, -100}, {-250, -100}, {0, -60},   {280, -160}, {-260, 50}, {275, 30}, {270, 200},
    {-260, 200},  {130, -115},  {-130, -115}, {120, 75},   {-120, 75}, {0, 120},
};

// Has to name each medal index once: a repeated index would add one medal twice and leave another
// off the page.
const int32_t ContextCareerPage::kMedalOrder[ProfileData::MEDAL_COUNT] = {10, 11, 12, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

ContextCareerPage::ContextCareerPage(Kind kind) : kind(kind) {
    bDeleteWhenDone = true;
    front = theGlobal->backdrop;

    // Indexed by kind, so the titles must stay in the order of the Kind enumerators.
    static constexpr int32_t kTitles[] = {TEXT_CAREERMEDALS, TEXT_CAREERSTATISTICS, TEXT_CAREERUNLOCKABLES};
    addScreenTitle(*this, text(kTitles[kind]));
    // The back button comes last on the medals page, right after the title on the others.
    if (kind == PAGE_MEDALS)
        buildMedals();
    addBottomButton<MenuCloseButton>(*this, BottomSlot::LEFT, text(TEXT_BACK));
    if (kind == PAGE_STATISTICS)
        buildStatistics();
    else if (kind == PAGE_UNLOCKABLES)
        buildUnlockables();
}

ContextCareerPage::~ContextCareerPage() = default;

void ContextCareerPage::buildMedals() {
    const ProfileData& profile = currentProfile();
    for (int32_t medal : kMedalOrder) {
        const Place& at = kMedalPositions[medal];
        append(new CareerListItem(medal, at.x, at.y, 0, profile.medals[medal]));
    }
}

void ContextCareerPage::buildStatistics() {
    const Statistics& s = currentProfile().statistics;
    const auto number = [](int32_t v) { return Global::formatNumber(v); };
    // The rows own their value strings until the loop below has handed them on; the labels and
    // heights are plain constants. Rows are 30 units apart, from 150 down to -150.
    const std::pair<StatisticsRow, std::string> rows[] = {
        {{TEXT_STATSCORE, 150}, formatBigNumber(s.score, s.scoreBillions)},
        {{TEXT_STATPLAYTIME, 120}, formatPlayTime(s.flightTime)},
        {{TEXT_STATMISSIONSFLOWN, 90}, number(s.missionsFlown)},
        {{TEXT_STATMISSIONSCOMPLETED, 60}, number(s.missionsCompleted)},
        {{TEXT_STATMISSILESFIRED, 30}, number(s.missilesUsed)},
        {{TEXT_STATLIVESLOST, 0}, number(s.livesLost)},
        {{TEXT_STATSHOTACCURACY, -30}, formatPercentage(s.shotsImpacted, s.shotsFired)},
        {{TEXT_STATPOWERUPSCOLLECTED, -60}, formatPercentage(s.powerupsCollected, s.powerupsSpawned)},
        {{TEXT_STATFOODCOLLECTED, -90}, formatPercentage(s.foodCollected, s.foodSpawned)},
        {{TEXT_STATCOINSCOLLECTED, -120}, formatPercentage(s.coinsCollected, s.coinsSpawned)},
        {{TEXT_STATKILLRATIO, -150}, formatPercentage(s.enemiesKilled, s.enemiesSpawned)},
    };
    for (const auto& [row, value] : rows)
        addStatisticsRow(D3DXVECTOR3(0, row.y, 0), text(row.label), value);
}

void ContextCareerPage::buildUnlockables() {
    // Not const, because each selector receives the address of a switch in this profile. The
    // profile therefore has to stay in place for as long as the page lives.
    ProfileData& profile = currentProfile();
    for (int i = 0; i < ProfileData::UNLOCKABLE_COUNT; ++i) {
        const UnlockableRow& row = kUnlockableRows[i];
        // The lock state is read once, here: a feature unlocked while the page is open keeps its
        // disabled selector until the page is made again.
        addUnlockableRow(D3DXVECTOR3(64, row.y, 0), text(row.caption), text(row.hint), &profile.unlockableOn[i],
                         profile.unlocked[i] == 0);
    }
}

void ContextCareerPage::addStatisticsRow(const D3DXVECTOR3& position, const std::string& label,
                                         const std::string& value) {
    auto* name = new TextLabel(position.x - 5, position.y, position.z, label, theGlobal->fontMedium, 0xFF80C0FF);
    name->bDropShadow = false;
    name->alignFlags = 0x18;
    append(name);
    auto* shown = new TextLabel(position.x + 5, position.y, position.z, value, theGlobal->fontMedium, 0xFFFFFFFF);
    shown->bDropShadow = true;
    shown->alignFlags = 0x12;
    append(shown);
}

void ContextCareerPage::addUnlockableRow(const D3DXVECTOR3& position, const std::string& caption,
                                         const std::string& hint, int32_t* value, bool bDisabled) {
    // The range 0 to 1 starts at TEXT_OFF, so a stored 0 reads as off and the text key after
    // TEXT_OFF has to be the one for on.
    auto* selector =
        new MenuChoiceSelector(position.x, position.y, position.z, caption, hint, value, 0, 1, TEXT_OFF);
    selector->setWidth(128);
    selector->bDisabled = bDisabled;
    selector->disabledHint = text(TEXT_FEATURELOCKED);
    append(selector);
}

// For example, 3725.9 seconds truncate to 3725, giving 1 hour, 62 % 60 = 2 minutes and 5 seconds,
// "01:02:05". Negative, infinite and NaN times give "00:00:00", and 360000 seconds give
// "100:00:00".
std::string formatPlayTime(double seconds) {
    // Truncated in 64 bits: a damaged record cannot overflow the conversion.
    const double clamped = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 1e15) : 0.0;
    const int64_t t = int64_t(clamped);
    return format("%02lld:%02d:%02d", (long long)(t / 3600), int((t / 60) % 60), int(t % 60));
}

// For example, low 1234567 with 2 billions is padded to 1001234567; dropping the leading 1 of its
// text leaves the zeros in place, so the result reads as 2 001 234 567 with the usual separators.
// The clamp keeps the padded value at ten digits and below two billion, which fits 32 bits. With
// no billions, low is shown as it is.
std::string formatBigNumber(int32_t low, int32_t billions) {
    if (billions == 0)
        return Global::formatNumber(low);
    // The low part with a leading 1 keeps its nine digits and separators.
    const int32_t padded = std::clamp(low, 0, Statistics::BILLION - 1) + Statistics::BILLION;
    return Global::formatNumber(billions) + Global::formatNumber(padded).substr(1);
}

// Divides in double, since a float cannot hold every 32-bit count exactly. 1 of 3 gives "33.33%".
// The result is not capped, so 3 of 2 gives "150.00%".
std::string formatPercentage(int32_t a, int32_t b) {
    const float percent = b > 0 ? float(double(a) / double(b) * 100.0) : 0.0f;
    return format("%.2lf%%", double(percent));
}

// ---------------------------------------------------------------------------

namespace {

// Where the copies of an earned medal stand, in bounds radii of a quarter.
constexpr float kCopyOffsets[3][2] = {{0, 0}, {1, -1}, {-1, -0.5f}};
// Must not exceed the rows of kCopyOffsets, which is indexed by copy number.
constexpr int kMaxCopies = 3;
// Hover units per second: the full way from 0 to 1 takes a quarter of a second.
constexpr double kHoverRate = 4.0;
constexpr UColor kUnearnedColour = 0x80000000;
constexpr char kCountGlyph = 12;

} // namespace

// The title and description keys are counted up from the first medal's, so both runs of text keys
// must follow the medal indices without gaps. hover starts at 1, so a new item is shown at full
// size and shrinks unless the pointer is on it.
CareerListItem::CareerListItem(int32_t medalIndex, float x, float y, float z, int32_t count)
    : title(text(TEXT_MEDALWAVE30MULTIKILL + medalIndex)),
      description(text(TEXT_MEDALWAVE30MULTIKILLHINT + medalIndex)), medalIndex(medalIndex), count(count) {
    position = D3DXVECTOR3(x, y, z);
    // The item's own skin serves for its bounds and the pointer test; what is seen are the
    // children, which share it.
    setSkin(textureFrame(findTexture("medals"), medalIndex));
    collisionSensitivity = 0.75f;
    bHasInvXform = true;
    invalidate();

    if (count <= 0) {
        auto* silhouette = new Renderable;
        silhouette->setSkin(pSkin);
        append(silhouette);
    } else {
        const int copies = std::min(count, kMaxCopies);
        // Each further copy is smaller and darker: copy 1 has scale 0.75 and brightness 0.7, copy
        // 2 has scale 0.5 and brightness 0.4. A count of 5 still makes three copies, and render()
        // writes the number.
        for (int i = 0; i < copies; ++i) {
            auto* copy = new Renderable;
            copy->setSkin(pSkin);
            const float step = 0.25f * boundsRadius;
            copy->position = D3DXVECTOR3(kCopyOffsets[i][0] * step, kCopyOffsets[i][1] * step, 0);
            copy->scale = D3DXVECTOR3(1 - 0.25f * i, 1 - 0.25f * i, 1);
            copy->color = UColor(0xFFFFFFFF).scaleColourRGB(1 - 0.3f * i);
            // The first copy ends up last: drawn in front.
            prepend(copy);
        }
    }
    // Repeated now that the children exist, so that they have the item's transform before the
    // first tick.
    invalidate();
}

CareerListItem::~CareerListItem() = default;

// The base call comes first, so the copies receive the transform it leaves. The cast is unchecked:
// only Renderables may be appended to an item.
void CareerListItem::invalidate() {
    Renderable::invalidate();
    for (BasicLink* l = firstChild; l; l = l->next)
        static_cast<Renderable*>(l)->setPostXform(xform);
}

void CareerListItem::tick(double time, double dt) {
    QelBase::tick(time, dt);
    if (count <= 0 && firstChild) {
        // An unearned medal starts white and reaches the half-transparent black of kUnearnedColour
        // after half a second; at 0.25 seconds it is midway.
        const float t = float(std::clamp(time / 0.5, 0.0, 1.0));
        static_cast<Renderable*>(firstChild)->color = lerpColor(0xFFFFFFFF, kUnearnedColour, t);
    }
    const Context* context = theQel->currentContext;
    const bool over = context && isPointInsideSkin(context->pointerPosition);
    // The clamp makes hover land on exactly 1.0, which the equality test in render() relies on.
    hover = std::clamp(hover + (over ? kHoverRate : -kHoverRate) * dt, 0.0, 1.0);
    // Eases out: growth is fast at first and slows near full size. At hover 0.5 the scale is 0.75
    // + 0.25 * 0.75 = 0.9375.
    const double shrink = 1 - hover;
    setScaleXY(float(0.75 + 0.25 * (1 - shrink * shrink)));
}

void CareerListItem::render() {
    // Goes straight to QelBase, past Renderable's own drawing, so the full-size skin does not
    // cover the stacked copies.
    QelBase::render();
    const float bottom = float(-halfFieldHeight());
    if (hover == 1.0) {
        if (FontQuad* font = theGlobal->fontMedium)
            font->drawTextAt(0, 30 + bottom, 0, 0xFFFFFFFF, 0x24, title);
        if (FontQuad* font = theGlobal->fontSmall)
            font->drawTextAt(0, 10 + bottom, 0, 0xFFA0A0A0, 0x24, description);
    }
    // A single medal needs no number. The position is cut to whole units before the text is
    // placed.
    if (count > 1)
        if (FontQuad* font = theGlobal->fontMedium)
            font->drawTextAt(std::trunc(position.x), std::trunc(position.y - 0.8f * boundsRadius), position.z,
                             0xFFFFFFFF, 0x14, format("%c %d", kCountGlyph, count));
}
