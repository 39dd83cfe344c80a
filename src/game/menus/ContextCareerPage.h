// The three pages of the career menu about the current profile: its medals (icons
// that grow under the pointer and name themselves), its career statistics and its
// unlockable features with their on/off switches. Each shows the profile as it was
// when the page was made.
#pragma once

#include <cstdint>
#include <string>

#include "engine/media/Renderable.h"
#include "game/menus/ContextMenu.h"

class ContextCareerPage : public ContextMenu {
public:
    enum Kind : int32_t { PAGE_MEDALS, PAGE_STATISTICS, PAGE_UNLOCKABLES };

    explicit ContextCareerPage(Kind kind);
    ~ContextCareerPage() override;

    // A label right-aligned against x - 5 and its value left-aligned from x + 5.
    void addStatisticsRow(const D3DXVECTOR3& position, const std::string& label, const std::string& value);
    // An OFF/ON selector bound to the switch.
    void addUnlockableRow(const D3DXVECTOR3& position, const std::string& caption, const std::string& hint,
                          int32_t* value, bool bDisabled);

    struct Place {
        float x, y;
    };
    // Where each medal stands on its page, by medal index.
    static const Place kMedalPositions[13];
    // The order in which the medals are added: the three mission wins first.
    static const int32_t kMedalOrder[13];

    Kind kind;

private:
    void buildMedals();
    void buildStatistics();
    void buildUnlockables();
};

// Hours, minutes and seconds of play, "%02d:%02d:%02d" (the hours unwrapped).
std::string formatPlayTime(double seconds);
// A score kept as a low part below one billion and a count of billions.
std::string formatBigNumber(int32_t low, int32_t billions);
// a / b as a percentage, "%.2lf%%"; 0.00% when b is not above 0.
std::string formatPercentage(int32_t a, int32_t b);

// A medal of the medals page: up to three stacked copies of its icon (one dark
// silhouette when never earned), growing while the pointer rests on it, then
// showing its name and description at the bottom of the screen.
class CareerListItem : public Renderable {
public:
    CareerListItem(int32_t medalIndex, float x, float y, float z, int32_t count);
    ~CareerListItem() override;

    // The copies, the silhouette's fade, the hover and the size.
    void tick(double time, double dt) override;
    // The copies (never the item's own skin), the texts while fully hovered, the count.
    void render() override;
    // The copies follow the item's world transform.
    void invalidate() override;

    std::string title;
    std::string description;
    int32_t medalIndex;
    double hover = 1.0;
    int32_t count;
};
