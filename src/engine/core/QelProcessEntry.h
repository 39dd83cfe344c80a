// One process of the machine while the engine root logs the process tree: the
// snapshot record of the process, with the processes it started as children.
#pragma once

#include <string>

#include "engine/core/QelBase.h"
#include "qelplat/winbase.h"

class QelProcessEntry : public QelBase {
public:
    // An empty record of the right size; process id -1 until filled.
    QelProcessEntry();

    // This entry when it has the id, else the first match of a depth-first search
    // of the children in order; null when none has it.
    QelProcessEntry* find(DWORD processId);
    // One line per entry, "<indent>|_ <name>", children below with the indent grown
    // by "| " while a sibling follows, else by two blanks.
    void dump(const std::string& indent);

    // Builds the tree of the snapshot's processes under `root` in snapshot order: an
    // entry adopts the root's direct children that it started, then goes under its
    // parent's entry, or under the root when there is none, or when its parent's
    // entry lies inside its own subtree (process ids are reused, so the records can
    // name each other as parents). False when no snapshot could be taken.
    static bool buildTree(QelProcessEntry& root);

    PROCESSENTRY32 process;

private:
    QelProcessEntry* firstEntry() const { return static_cast<QelProcessEntry*>(firstChild); }
    QelProcessEntry* nextEntry() const { return static_cast<QelProcessEntry*>(next); }
};
