// Framed panels that are not items: a titled window frame, and the panel of the career
// menu that shows only its title bar until it is clicked and then unfolds downwards
// for good, showing and running its children.
#pragma once

#include <string>

#include "engine/media/Renderable.h"

class FramedPanel;

class MenuPanel : public Renderable {
public:
    // Frame "gui-game-button:0" (":2" when alternate), borders 25, 20, 20, 25, at width x height.
    MenuPanel(float x, float y, float z, std::string title, float width, float height, bool alternate);
    ~MenuPanel() override;

    // The frame (over its backing when set) and the title 30 units below its top edge;
    // no children.
    void render() override;

    std::string title;
    // Set by the dialogs over the menus: the frame is first drawn in black, so that
    // the screen beneath does not show through the frame's translucent fill. Off for
    // the pause panel, through which the frozen game stays in view.
    bool bDarkBacking = false;
    // Each black copy lets through what the fill does; two leave too little to see.
    static constexpr int kBackingCopies = 2;
};

// The panel of a dialog over a menu: the alternate frame over its dark backing.
MenuPanel* newDialogPanel(const D3DXVECTOR3& at, std::string title, float width, float height);

class MenuHoverFrame : public Renderable {
public:
    // Folded: a 50-unit bar whose top edge is the top edge of the full panel.
    MenuHoverFrame(float x, float y, float z, std::string label, float width, float height, bool alternate);
    ~MenuHoverFrame() override;

    // Folded: the hover and a press that unfolds it; unfolded: the children only.
    void tick(double time, double dt) override;
    // The frame and the label; folded the fold marker, unfolded the children.
    void render() override;

    FramedPanel* frame() const;

    std::string label;
    double hoverFraction = 0;
    bool bHovered = false;
    bool bExpanded = false;
    float fullHeight = 0;
};
