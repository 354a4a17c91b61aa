/*
 * Turns symbol counts into Huffman tables whose codes stay within kMaxCodeLength bits. Used
 * symbols become leaves sorted by count, the two rarest subtrees are merged until one root is
 * left, and the depth of a leaf below that root is its code length. Nodes refer to each other by
 * index within one array, so a tree that grows too deep is reshaped by swapping indices. For a
 * scan, the tables are fitted first and their codes built last.
 */
#include "codec/encode/optimal_tables.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <tuple>

#include "codec/result.h"

namespace vexa {
namespace {

constexpr int kNoNode = -1;
// With n used symbols the tree has n + 1 leaves and n inner nodes, so this bound keeps the node
// array and the list of subtrees from overflowing.
constexpr int kMaxUsedSymbols = kMaxHuffSymbols - 2;

struct HuffStatNode {
    int left = kNoNode;
    int right = kNoNode;
    int32_t count = 0;
    int depth = 0;  // While the tree grows, the levels below the node; afterwards, those above it.
    int symbol = 0;

    bool IsLeaf() const { return left == kNoNode; }
};

// The leaves of the used symbols come first, then the leaf that reserves the all-ones code, then the inner nodes.
using HuffTreeNodes = std::array<HuffStatNode, size_t{2} * kMaxHuffSymbols>;

// The symbol breaks ties, because std::sort may reorder equals and the same counts must give the
// same table.
bool CompareHuffCounts(const HuffStatNode& a, const HuffStatNode& b) {
    return a.count != b.count ? a.count > b.count : a.symbol < b.symbol;
}

bool CompareHuffLeaves(const HuffStatNode& a, const HuffStatNode& b) {
    return std::tie(a.depth, a.symbol) < std::tie(b.depth, b.symbol);
}

// Returns the number of used symbols.
int PlaceLeaves(const SymbolCounts& counts, HuffTreeNodes& nodes) {
    int used = 0;
    for (int symbol = 0; symbol < kMaxHuffSymbols; ++symbol) {
        if (counts[symbol] != 0) nodes[used++] = {.count = counts[symbol], .symbol = symbol};
    }
    std::sort(nodes.begin(), nodes.begin() + used, CompareHuffCounts);
    return used;
}

void HalveHuffFrequencies(HuffTreeNodes& nodes) {
    for (HuffStatNode& node : nodes) {
        // A count of 1 stays, so a used symbol keeps its lead over the reserved leaf's zero.
        // Halving the larger ones leaves the subtrees in decreasing order.
        if (node.count > 1) node.count /= 2;
    }
}

void UpdateDepth(HuffTreeNodes& nodes, HuffStatNode& node) {
    node.depth = std::max(nodes[node.left].depth, nodes[node.right].depth) + 1;
}

int& DeeperChild(const HuffTreeNodes& nodes, HuffStatNode& node) {
    return nodes[node.left].depth > nodes[node.right].depth ? node.left : node.right;
}

int Imbalance(const HuffTreeNodes& nodes, const HuffStatNode& node) {
    return std::abs(nodes[node.left].depth - nodes[node.right].depth);
}

// Tries to take a level off the subtree, as far down as possible, where the rarest symbols pay for it.
bool LimitHuffTreeDepth(HuffTreeNodes& nodes, int index) {
    HuffStatNode& node = nodes[index];
    if (node.IsLeaf()) return false;
    const int oldDepth = node.depth;
    for (const int child : {node.left, node.right}) {
        if (nodes[child].depth == oldDepth - 1) LimitHuffTreeDepth(nodes, child);
    }
    UpdateDepth(nodes, node);
    if (node.depth < oldDepth) return true;

    const int deeperIndex = DeeperChild(nodes, node);
    HuffStatNode& deeper = nodes[deeperIndex];
    // Moving a subtree helps if the shallower child can sink one level without setting the depth,
    // and if the deeper child's subtrees differ, since the one that stays would otherwise be just
    // as deep.
    if (Imbalance(nodes, node) < 2 || Imbalance(nodes, deeper) == 0) return false;
    // Say the deeper child has depth 3 with subtrees of 2 and 1, and the other child depth 1. The
    // swap leaves the deeper child with 1 and 1, so the node falls from 4 to 3.
    std::swap(node.left == deeperIndex ? node.right : node.left, DeeperChild(nodes, deeper));
    UpdateDepth(nodes, deeper);
    UpdateDepth(nodes, node);
    return node.depth < oldDepth;
}

Result MergeNodes(HuffTreeNodes& nodes, int left, int right, int parent) {
    // Compared this way because the sum itself could overflow. Halved counts are at most
    // 1073741823, so two of them fit.
    if (nodes[left].count > INT32_MAX - nodes[right].count) HalveHuffFrequencies(nodes);
    nodes[parent] = {.left = left, .right = right, .count = nodes[left].count + nodes[right].count};
    UpdateDepth(nodes, nodes[parent]);
    // Both children already fit, so the parent is at most one level too deep and losing a single
    // level is enough.
    const bool fits = nodes[parent].depth <= kMaxCodeLength || LimitHuffTreeDepth(nodes, parent);
    return fits ? Result::Ok : Result::EntropyDataEnded;
}

Result BuildHuffTree(HuffTreeNodes& nodes, int leafCount, int& root) {
    std::array<int, kMaxHuffSymbols> subtrees;  // By decreasing count.
    std::iota(subtrees.begin(), subtrees.end(), 0);
    // Leaves counted 5, 3, 2 and the reserved 0 merge into 2, then 3 + 2 = 5, then 10, which gives
    // the used symbols code lengths 1, 2 and 3.
    for (int last = leafCount - 1, parent = leafCount; last > 0; --last, ++parent) {
        RETURN_IF_ERROR(MergeNodes(nodes, subtrees[last - 1], subtrees[last], parent));
        // Going in front of its equals, the new node is merged after them, which keeps the tree shallow.
        int place = last - 1;
        for (; place > 0 && nodes[subtrees[place - 1]].count <= nodes[parent].count; --place) {
            subtrees[place] = subtrees[place - 1];
        }
        subtrees[place] = parent;
    }
    root = subtrees[0];
    return Result::Ok;
}

void AssignHuffDepths(HuffTreeNodes& nodes, int index, int depth) {
    HuffStatNode& node = nodes[index];
    node.depth = depth;
    if (node.IsLeaf()) return;
    AssignHuffDepths(nodes, node.left, depth + 1);
    AssignHuffDepths(nodes, node.right, depth + 1);
}

HuffTable ExtractHuffBitsAndValues(HuffTreeNodes& nodes, int usedSymbols, int root) {
    AssignHuffDepths(nodes, root, 0);
    // Sorting moves the leaves away from the indices in the inner nodes, so the depths must be
    // assigned before it.
    std::sort(nodes.begin(), nodes.begin() + usedSymbols, CompareHuffLeaves);
    HuffTable table;
    for (int index = 0; index < usedSymbols; ++index) {
        ++table.counts[nodes[index].depth - 1];
        table.symbols[index] = static_cast<uint8_t>(nodes[index].symbol);
    }
    return table;
}

// The positions that the scan lacks take the first one's table.
template <typename CountsOf>
Result FitTables(const ScanScriptEntry& scan, CountsOf countsOf, std::array<HuffTable, kMaxComponents>& fitted,
                 TablePointers<HuffTable>& tables) {
    for (int position = 0; position < kMaxComponents; ++position) {
        const bool inScan = position < scan.componentCount;
        if (inScan) RETURN_IF_ERROR(BuildOptimalHuffTable(countsOf(scan.components[position]), fitted[position]));
        tables[position] = &fitted[inScan ? position : 0];
    }
    return Result::Ok;
}

}  // namespace

void InitHuffStatistics(const ScanScriptEntry& scan, HuffStatTables& statistics) {
    for (int position = 0; position < scan.componentCount; ++position) {
        if (scan.UsesDCTables()) statistics.DC(scan.components[position]) = {};
        if (scan.UsesACTables()) statistics.AC(scan.components[position]) = {};
    }
}

Result BuildOptimalHuffTable(const SymbolCounts& counts, HuffTable& table) {
    HuffTreeNodes nodes;
    const int usedSymbols = PlaceLeaves(counts, nodes);
    if (usedSymbols > kMaxUsedSymbols) return Result::EntropyDataEnded;
    int root = 0;
    // The node behind the used ones still has its default count of zero and, counted in here,
    // becomes the reserved leaf. It is not entered in the table, so codes assigned upwards from
    // zero stop short of all ones: a lone symbol gets the one-bit code 0.
    RETURN_IF_ERROR(BuildHuffTree(nodes, usedSymbols + 1, root));
    table = ExtractHuffBitsAndValues(nodes, usedSymbols, root);
    return Result::Ok;
}

Result OptimizeHuffmanTables(const ScanScriptEntry& scan, StreamFlags flags, HuffStatTables& statistics,
                             ComponentTables& tables, EncoderTables& owned) {
    // The lossless coder counts every component as the first.
    const bool lossless = flags.Has(StreamFlag::Lossless);
    const auto dcCounts = [&](int component) -> auto& {
        return statistics.DC(lossless ? 0 : component);
    };
    const auto acCounts = [&](int component) -> auto& {
        return statistics.AC(component);
    };
    if (scan.UsesDCTables()) RETURN_IF_ERROR(FitTables(scan, dcCounts, owned.fittedDC, tables.dc));
    if (scan.UsesACTables()) RETURN_IF_ERROR(FitTables(scan, acCounts, owned.fittedAC, tables.ac));
    return BuildScanTables(tables, owned);
}

}  // namespace vexa
