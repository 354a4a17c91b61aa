// Keeps the working forms of a frame's tables: one for each distinct table, however many components and scans use it.

#pragma once

#include <algorithm>
#include <array>
#include <memory>

#include "codec/memory.h"
#include "codec/result.h"
#include "codec/tables.h"

namespace vexa {

template <typename Raw, typename Built>
class DerivedTableSet {
public:
    // Makes the set describe `tables`, passing over components without one. `build` is a Result(const Raw&, Built&)
    // and is called only for content that the set does not hold yet.
    template <typename Builder>
    Result Build(const TablePointers<Raw>& tables, Builder build) {
        components_ = {};
        for (auto& entry : entries_) {
            const auto isEntry = [&](const Raw* table) { return table && *table == entry->raw; };
            if (entry && std::none_of(tables.begin(), tables.end(), isEntry)) entry.reset();
        }
        for (int component = 0; component < kMaxComponents; ++component) {
            if (tables[component]) RETURN_IF_ERROR(FindOrBuild(*tables[component], build, components_[component]));
        }
        return Result::Ok;
    }

    // Null for a component without a table.
    const Built* operator[](int component) const { return components_[component]; }

private:
    struct Entry {
        Raw raw;
        Built built;
    };

    template <typename Builder>
    Result FindOrBuild(const Raw& raw, Builder& build, const Built*& built) {
        auto slot =
            std::find_if(entries_.begin(), entries_.end(), [&](auto& held) { return held && held->raw == raw; });
        if (slot == entries_.end()) {
            auto entry = TryMake<Entry>();
            if (!entry) return Result::NoMemory;
            entry->raw = raw;
            RETURN_IF_ERROR(build(raw, entry->built));
            // Every entry that is left serves another component, so a slot is free.
            slot = std::find(entries_.begin(), entries_.end(), nullptr);
            *slot = std::move(entry);
        }
        built = &(*slot)->built;
        return Result::Ok;
    }

    std::array<std::unique_ptr<Entry>, kMaxComponents> entries_;
    TablePointers<Built> components_{};
};

}  // namespace vexa
