#include "tapes/TickList.h"

TickList::TickList() : head(new Node{nullptr, nullptr, {}}), size(0) {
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
