/*
 * Builds the tick list as a ring of heap nodes closed by a sentinel, and formats its labels.
 * PushBack and Erase keep the links and size in step, and Clear works through Erase.
 */
#include "tapes/TickList.h"

#include <charconv>
#include <cstring>

void FormatTickText(char (&text)[8], int32_t value) {
    char wide[16];  // "%d" of any int32_t fits
    const size_t length = size_t(std::to_chars(wide, wide + sizeof wide, value).ptr - wide);
    // 12345678 has 8 characters, so 7 are kept and the last byte holds the terminator.
    const size_t kept = length < sizeof text ? length : sizeof text - 1;
    std::memcpy(text, wide, kept);
    text[kept] = '\0';
}

TickList::TickList() : head(new Node{nullptr, nullptr, {}}), size(0) {
    // Linked to itself, the sentinel is an empty ring, so the first entry needs no special case.
    head->next = head;
    head->prev = head;
}

TickList::~TickList() {
    Clear();
    delete head;
    head = nullptr;
    size = 0;
}

void TickList::PushBack(const TickEntry& entry) {
    Node* last = head->prev;
    Node* node = new Node{head, last, entry};
    last->next = node;
    head->prev = node;
    ++size;
}

TickList::Node* TickList::Erase(Node* node) {
    if (node == head)
        return head;
    Node* following = node->next;
    node->prev->next = following;
    following->prev = node->prev;
    delete node;
    --size;
    return following;
}

void TickList::Clear() {
    Node* node = head->next;
    while (node != head)
        node = Erase(node);
}
