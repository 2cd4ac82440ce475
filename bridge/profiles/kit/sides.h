// The EFIS side choice every family applies to its EFIS and ND inputs: the aircraft has a
// captain's and a first officer's EFIS panel, each input goes to them as a pair of events, and
// the user's EFIS side setting (`efis_c_status`: 0 both, 1 captain, 2 first officer) names the
// sides.  The families differ in the order of the pair and in what a setting outside 0 to 2 (a
// hand-edited settings file) means, so both are parameters.  Simulator worker only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

enum class Side { FirstOfficer, Captain };
enum class SideOrder { FirstOfficerFirst, CaptainFirst }; // with both sides
enum class OutOfRange { Neither, Both };                  // a setting outside 0 to 2
struct SideRule {
    SideOrder order;
    OutOfRange outOfRange;
};

// The sides one input goes to, in sending order (none, one or both).
class Sides {
  public:
    constexpr Sides() = default;
    constexpr Sides(Side only) : sides_{only, only}, count_(1) {}
    constexpr Sides(Side first, Side second) : sides_{first, second}, count_(2) {}
    constexpr const Side* begin() const { return sides_.data(); }
    constexpr const Side* end() const { return sides_.data() + count_; }
    constexpr std::size_t size() const { return count_; }
    constexpr bool operator==(const Sides& o) const {
        return count_ == o.count_ && (count_ < 1 || sides_[0] == o.sides_[0]) &&
               (count_ < 2 || sides_[1] == o.sides_[1]);
    }

  private:
    std::array<Side, 2> sides_{};
    std::size_t count_ = 0;
};

// The sides `setting` names under `rule`.
constexpr Sides chosenSides(std::int32_t setting, SideRule rule) {
    const Sides both = rule.order == SideOrder::FirstOfficerFirst
                           ? Sides(Side::FirstOfficer, Side::Captain)
                           : Sides(Side::Captain, Side::FirstOfficer);
    switch (setting) {
    case 0:
        return both;
    case 1:
        return Sides(Side::Captain);
    case 2:
        return Sides(Side::FirstOfficer);
    default:
        return rule.outOfRange == OutOfRange::Both ? both : Sides();
    }
}
// The sides the user's setting names now.
Sides chosenSides(SideRule rule);

// One input's pair of events, or of read-backs: the first officer's and the captain's.
template <class T> struct SidePair {
    T firstOfficer;
    T captain;
    constexpr T of(Side s) const { return s == Side::FirstOfficer ? firstOfficer : captain; }
};
using SideEvents = SidePair<int>;
using SideReadBacks = SidePair<const int*>;

// How a report (the panel telling where its switch stands) treats the sides: each side only
// where its own read-back differs from the reported value, or every chosen side as soon as
// one of them differs.
enum class ReportRule { EachSide, EitherSide };

// Whether the user's ND selector option is the alternate one (`efis_s_status` 1).
bool alternateSelector();

// The ND selector function of the side the panel drives: 2 for the first officer's, else 0.
std::int32_t drivenNdSelector();

// Sends `data` with the event of each chosen side, in order.
void sendToSides(SideEvents events, std::int32_t data, SideRule rule);

// A report: sends `data` to the chosen sides whose read-back differs from it, by `how`; the
// aircraft is only brought to the panel's position, so a report never toggles anything.
void reportToSides(SideEvents events, SideReadBacks readBacks, std::int32_t data, SideRule rule,
                   ReportRule how);
