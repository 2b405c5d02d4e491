#pragma once
// The marks and labels a tape draws: an insertion-ordered, doubly linked list with a
// sentinel head node. Nodes are allocated and freed one at a time.
#include <cstddef>
#include <cstdint>
#include <iterator>

struct TickEntry {
    int32_t kind = 0;          // what the owning tape's Render draws for it
    int32_t value = 0;         // scale value, knots or feet
    int32_t y = 0;             // pixel row in the tape's drawing area
    float zoneDistance = 0.0f; // non-linear airspeed tape only
    char text[8] = {};         // zero-terminated label, at most 7 characters
};

// Writes "%d" of value into text, cut to the 7 characters that fit.
void FormatTickText(char (&text)[8], int32_t value);

class TickList {
public:
    struct Node {
        Node* next;
        Node* prev;
        TickEntry entry;
    };

    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TickEntry;
        using difference_type = std::ptrdiff_t;
        using pointer = TickEntry*;
        using reference = TickEntry&;

        Iterator() = default;
        explicit Iterator(Node* node) : node_(node) {}
        TickEntry& operator*() const { return node_->entry; }
        TickEntry* operator->() const { return &node_->entry; }
        Iterator& operator++() {
            node_ = node_->next;
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            node_ = node_->next;
            return before;
        }
        Node* node() const { return node_; }
        friend bool operator==(const Iterator&, const Iterator&) = default;

    private:
        Node* node_ = nullptr;
    };

    TickList();
    ~TickList();
    TickList(const TickList&) = delete;
    TickList& operator=(const TickList&) = delete;

    void PushBack(const TickEntry& entry);
    // Unlinks and frees the node; returns the node that followed it (the sentinel after the last).
    // The sentinel itself is never freed: erasing it changes nothing and returns it.
    Node* Erase(Node* node);
    void Clear();

    Iterator begin() const { return Iterator(head->next); }
    Iterator end() const { return Iterator(head); }
    Node* Sentinel() const { return head; }
    bool Empty() const { return size == 0; }

    Node* head;    // sentinel; its payload is never read
    int32_t size;  // number of entries
};
