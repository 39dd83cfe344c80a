// The last few lines of a stream of messages (status lines, players joining and
// leaving, system messages), drawn one under another and faded out a while after
// the newest one.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "engine/core/QelBase.h"
#include "engine/media/UColor.h"
#include "qelplat/d3dx8.h"

class FontQuad;

class MessageViewer : public QelBase {
public:
    // fontMedium, wrapped to the field's width less 10, ten lines kept.
    MessageViewer();
    ~MessageViewer() override;

    // The fade factor from the time since the last message.
    void tick(double time, double dt) override;
    void render() override;

    // Logs the message, wraps it and keeps its lines as the newest entries, then
    // drops the oldest beyond maxLines.
    void addMessage(const std::string& text);
    // Forgets every entry.
    void clear();
    // The font, and the line step of its line height.
    void setFont(FontQuad* newFont);

    int32_t wrapWidth;
    uint32_t maxLines = 10;
    D3DXVECTOR3 position{0, 0, 0}; // where the first line is drawn
    float lineStep = 0;            // from one line to the next; negative: downwards
    UColor color = 0xFFFFFFFF;
    uint32_t alignFlags = 4; // centred on x
    double fadeTime = 0;     // lines vanish this long after the last message; 0 never
    bool bBottomAnchored = false;
    bool bDimOlder = false;
    bool bHidden = false;
    FontQuad* font = nullptr;        // not owned
    std::deque<std::string> entries; // oldest first
    double lastMessageTime = 0;      // engine clock
    float fadeFactor = 0;
};
