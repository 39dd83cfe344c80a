/*
 * Keeps children in a doubly linked list under their parent and lets walks over that list survive
 * changes made during the walk. Iterators register themselves in a per-thread chain when
 * constructed and leave it when destroyed. Removing or destroying a node first passes through
 * forgetNode, which corrects the iterators in that chain while the node's own links are still
 * usable. Because the chain is per thread, a tree must not be changed on one thread while another
 * walks it.
 */
#include "engine/core/BasicLink.h"

#include "engine/core/ErrorManager.h"

QEL_IMPLEMENT_DYNAMIC(BasicLink)

namespace {

// The innermost live iterator of this thread; each one links to the one live before it.
// Walks nest as deep as the object trees, so the chain stays short.
thread_local ObjectListIterator* liveIterators = nullptr;

} // namespace

BasicLink::~BasicLink() {
    // Must come before the unlinking and the child deletion: iterators standing on this node drop
    // it here, so their next step does not read bDead from freed memory.
    ObjectListIterator::forgetNode(this, true);
    if (parent) parent->remove(this);
    deleteChildren();
}

void BasicLink::destroy() { delete this; }

bool BasicLink::linkIfEmpty(BasicLink* node) {
    QEL_ASSERT(node != nullptr);
    QEL_ASSERT(node->parent == nullptr);
    // The parent is set even when the result is false; the caller then still has to fill in prev
    // and next.
    node->parent = this;
    if (firstChild) return false;
    node->prev = nullptr;
    node->next = nullptr;
    firstChild = node;
    lastChild = node;
    return true;
}

void BasicLink::append(BasicLink* node) {
    if (linkIfEmpty(node)) return;
    node->next = lastChild->next;
    node->prev = lastChild;
    lastChild->next = node;
    lastChild = node;
}

void BasicLink::prepend(BasicLink* node) {
    if (linkIfEmpty(node)) return;
    node->prev = nullptr;
    node->next = firstChild;
    firstChild->prev = node;
    firstChild = node;
}

void BasicLink::insertBefore(BasicLink* node, BasicLink* before) {
    // Also covers the empty list, where both pointers are null. Past this test `before` has a
    // previous sibling, so p below is not null.
    if (before == firstChild) {
        prepend(node);
        return;
    }
    QEL_ASSERT(node != nullptr);
    QEL_ASSERT(node->parent == nullptr);
    QEL_ASSERT(before != nullptr && before->parent == this);
    BasicLink* p = before->prev;
    node->next = p->next;
    before->prev = node;
    node->prev = p;
    p->next = node;
    node->parent = this;
}

void BasicLink::remove(BasicLink* node) {
    QEL_ASSERT(node != nullptr && node->parent == this);
    ObjectListIterator::forgetNode(node, false);
    // With one child both ends are the same node, so both must be cleared; the branches below
    // would move only one end.
    if (firstChild == lastChild) {
        firstChild = nullptr;
        lastChild = nullptr;
    } else if (node == firstChild) {
        firstChild = node->next;
    } else if (node == lastChild) {
        lastChild = node->prev;
    }
    if (node->prev) node->prev->next = node->next;
    if (node->next) node->next->prev = node->prev;
    // A null parent marks the node as free to be linked again, which linkIfEmpty asserts.
    node->parent = nullptr;
}

void BasicLink::deleteChildren() {
    while (lastChild) {
        BasicLink* child = lastChild;
        // Unlinking first clears the child's parent, so its destructor does not call remove a
        // second time.
        remove(child);
        delete child;
    }
}

uint32_t BasicLink::count() const {
    uint32_t n = 0;
    for (const BasicLink* child = firstChild; child; child = child->next) ++n;
    return n;
}

ObjectListIterator::ObjectListIterator(BasicLink* head, int flags)
    : flags(flags), node(head), outer(liveIterators) {
    QEL_ASSERT(head != nullptr);
    liveIterators = this;
    // Only primes the walk; the call to next() then settles on the first child that is not dead.
    nextNode = (flags & BACKWARDS) ? head->lastChild : head->firstChild;
    next();
}

ObjectListIterator::~ObjectListIterator() {
    // Iterators live on the stack and normally end innermost first; the walk also
    // copes with any other order.
    for (ObjectListIterator** link = &liveIterators; *link; link = &(*link)->outer) {
        if (*link == this) {
            *link = outer;
            break;
        }
    }
}

void ObjectListIterator::next() {
    if (done) return;
    for (;;) {
        if (current && (flags & DESTROY) && current->bDead) {
            BasicLink* dead = current;
            // The following child stays in the member nextNode while destroy runs, so forgetNode
            // can still correct it if the destruction takes that sibling along. With children A
            // (dead) and B under DESTROY, A becomes current, is destroyed on the second round, and
            // the walk stops at B.
            current = nullptr;
            dead->destroy();
        }
        current = nextNode;
        if (!current) {
            done = true;
            return;
        }
        nextNode = (flags & BACKWARDS) ? current->prev : current->next;
        if (!current->bDead) return;
    }
}

void ObjectListIterator::forgetNode(BasicLink* leaving, bool dying) {
    for (ObjectListIterator* it = liveIterators; it; it = it->outer) {
        if (it->nextNode == leaving) {
            // With children A, B, C and a forward walk standing on A, removing B moves nextNode
            // from B to C; a backward walk would take B's prev instead.
            it->nextNode = (it->flags & BACKWARDS) ? leaving->prev : leaving->next;
        }
        if (dying && it->current == leaving) it->current = nullptr;
    }
}
