// The names of result codes, Winsock errors, filter-graph events and window messages, for diagnostic texts.

#pragma once

#include <cstdint>
#include <span>

namespace vexa {

struct NameRow {
    uint32_t value;
    const char* text;
};

// Each table is ordered by value. A few values have two names, and so two rows.
extern const std::span<const NameRow> HresultNameTable;
extern const std::span<const NameRow> WinsockErrorNameTable;
extern const std::span<const NameRow> GraphEventNameTable;
extern const std::span<const NameRow> WindowMessageNameTable;

// A row of an ordered table that has this value, or null.
const NameRow* FindNameRow(uint32_t value, std::span<const NameRow> table);

}  // namespace vexa
