#pragma once
// Tick list entries as rows that compare and print, for the tape model tests (header only:
// those tests link nothing but the models).
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "tapes/TickList.h"

struct TickRow {
    int value;
    int y;
    std::string text;
    friend bool operator==(const TickRow&, const TickRow&) = default;
    friend std::ostream& operator<<(std::ostream& os, const TickRow& t) {
        return os << "{" << t.value << ", " << t.y << ", \"" << t.text << "\"}";
    }
};
using TickRows = std::vector<TickRow>;

// The entries of one kind, in list order.
inline TickRows RowsOfKind(const TickList& ticks, int kind) {
    TickRows out;
    for (const TickEntry& e : ticks) {
        if (e.kind == kind) out.push_back({e.value, e.y, e.text});
    }
    return out;
}

// Labelled ticks given as (value, row); each is labelled with its value.
inline TickRows Labels(std::initializer_list<std::pair<int, int>> rows) {
    TickRows out;
    for (auto [v, y] : rows) out.push_back({v, y, std::to_string(v)});
    return out;
}
