// The two flag words of the codec context: what a stream is, and how it is to be treated.

#pragma once

#include <cstdint>
#include <initializer_list>

namespace vexa {

template <typename Flag>
class FlagSet {
public:
    constexpr FlagSet() = default;
    constexpr FlagSet(std::initializer_list<Flag> flags) {
        for (const Flag flag : flags) Set(flag);
    }

    constexpr bool Has(Flag flag) const { return (bits_ & Bit(flag)) != 0; }
    constexpr bool HasAny(FlagSet flags) const { return (bits_ & flags.bits_) != 0; }
    constexpr bool HasAll(FlagSet flags) const { return (bits_ & flags.bits_) == flags.bits_; }
    constexpr void Set(Flag flag, bool on = true) { bits_ = on ? bits_ | Bit(flag) : bits_ & ~Bit(flag); }
    constexpr void Clear(Flag flag) { Set(flag, false); }
    constexpr bool operator==(const FlagSet&) const = default;

private:
    static constexpr uint32_t Bit(Flag flag) { return static_cast<uint32_t>(flag); }

    uint32_t bits_ = 0;
};

enum class StreamFlag : uint32_t {
    Progressive = 0x4,
    IndexedSizeFromFrame = 0x8,  // In an indexed stream the frame header gives the image's size, not only a tile's.
    Adobe = 0x10,
    AltTransform = 0x20,
    LongPRAXHeader = 0x40,
    Thumbnail = 0x80,
    Exif = 0x100,
    NoApp0 = 0x400,
    Lossless = 0x800,
    TilesContinue = 0x1000,
    GenericColorPath = 0x2000,
    Untransformed = 0x8000,
    EvenFieldFirst = 0x80000,  // Together with OddFieldFirst: one image holds both fields, the even rows first.
    OddFieldFirst = 0x100000,
    Motion = 0x200000,  // JPEG may lack its DHT; PRAX has a side header.
    NoDHT = 0x400000,
    Vjif = 0x800000,
    SideHeaderVersion32 = 0x1000000,
    Indexed = 0x4000000,  // A container holds the tables and a segment index, and stores CMYK without inversion.
    Output16Bit = 0x8000000,
    MultiScan = 0x10000000,
    PayloadOnly = 0x20000000,
    LosslessRowsIndependent = 0x40000000,  // Every row starts from the start value instead of the sample above.
    Nitf = 0x80000000,                     // Also allows predefined tables and a component order.
};
using StreamFlags = FlagSet<StreamFlag>;

inline constexpr StreamFlags kFieldOrderFlags{StreamFlag::EvenFieldFirst, StreamFlag::OddFieldFirst};

enum class OptionFlag : uint32_t {
    AcceptResync = 0x2,
    GatherStatistics = 0x4,
    Initialized = 0x10,
    AvidComment = 0x20,
    Cmyk = 0x40,
    Ycck = 0x80,
    IgnoreAdobe = 0x100,
    FieldOffsetsSeen = 0x800,
    TrackCompletedRegion = 0x1000,
    RepositionOnMissingRestart = 0x2000,
    AllowWorkers = 0x4000,
    JfifSeen = 0x40000,
};
using OptionFlags = FlagSet<OptionFlag>;

}  // namespace vexa
