// The intrusive node of every tree and list: a node is at once a member of its
// parent's child list and the head of its own. ObjectListIterator walks the children
// of a head and can destroy the ones marked dead as it passes them.
#pragma once

#include <cstdint>

#include "engine/core/RuntimeClass.h"

class ObjectListIterator;

class BasicLink {
    QEL_DECLARE_ROOT_CLASS(BasicLink)
public:
    BasicLink() = default;
    // Leaves the parent's list, then deletes the children.
    virtual ~BasicLink();
    // Deletes the node.
    virtual void destroy();

    BasicLink(const BasicLink&) = delete;
    BasicLink& operator=(const BasicLink&) = delete;

    BasicLink* prev = nullptr;
    BasicLink* next = nullptr;
    BasicLink* firstChild = nullptr;
    BasicLink* lastChild = nullptr;
    BasicLink* parent = nullptr;
    // Set by the node's owner; the parent's next destroying walk destroys the node.
    bool bDead = false;

    // The link operations take a node that is in no list.
    void append(BasicLink* node);
    void prepend(BasicLink* node);
    // Links `node` just ahead of `before`, a child of this head (null on an empty list).
    void insertBefore(BasicLink* node, BasicLink* before);
    // Unlinks a child of this head; its prev and next are left as they were.
    void remove(BasicLink* node);
    // Unlinks and deletes every child, last first.
    void deleteChildren();
    uint32_t count() const;

private:
    // Checks the node and makes this head its parent; true when the list was empty and
    // the node is now its only child.
    bool linkIfEmpty(BasicLink* node);
};

// A walk over the children of one head, kept on the caller's stack:
//   for (ObjectListIterator it(head, ObjectListIterator::DESTROY); !it.done; it.next()) ...
// The following child is fetched before the caller works on the current one. Every
// live iterator of a thread is known to `BasicLink::remove` and to the node destructor,
// so a walk stays sound when the visited child removes or deletes its siblings or
// itself: a removed following child is skipped, a deleted current child is forgotten.
class ObjectListIterator {
public:
    enum Flags { BACKWARDS = 1, DESTROY = 2 };

    ObjectListIterator(BasicLink* head, int flags);
    ~ObjectListIterator();

    ObjectListIterator(const ObjectListIterator&) = delete;
    ObjectListIterator& operator=(const ObjectListIterator&) = delete;

    // One step: destroys the left child when it is dead and DESTROY is set, then moves
    // to the next child that is not dead, or sets `done`.
    void next();

    bool done = false;
    BasicLink* current = nullptr;
    int flags = 0;
    BasicLink* node = nullptr;
    BasicLink* nextNode = nullptr;

private:
    friend class BasicLink;
    // A node is leaving `nextNode`'s list or dying: no iterator may still reach it.
    static void forgetNode(BasicLink* leaving, bool dying);

    ObjectListIterator* outer = nullptr; // the iterator that was live before this one
};
