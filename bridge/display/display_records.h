// The panel's three display records (what the panel should show), their shadows (the last
// value sent per slot) and the shadow resets that force the panel to be refreshed.
// Simulator worker only; other threads ask that worker for a refresh.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// Slot names of `output`, the FCU display record.
namespace out {
enum Slot : std::size_t {
    spd,
    mach,
    hdg,
    alt,
    vs,
    fpa,
    spddash,
    hdgdash,
    vsdash,
    spddot,
    hdgdot,
    altdot,
    isinmach,
    trk,
    ap1,
    ap2,
    athr,
    loc,
    exped,
    appr,
    altinc,
    allon,
    count
};
} // namespace out

// Slot names of `output_EFIS`, the EFIS display record.
namespace efis {
enum Slot : std::size_t {
    baroHg,
    barohPa,
    baromode,
    fd,
    ls,
    cstr,
    wpt,
    vord,
    ndb,
    arpt,
    hghpa,
    count
};
} // namespace efis

// Slot names of `blankLCDoutput`, the FCU record of aircraft whose windows can go blank:
// the window states first, then the values.
namespace blank {
enum Slot : std::size_t {
    spddash,
    hdgdash,
    vsdash,
    spddot,
    hdgdot,
    altdot,
    isinmach,
    trk,
    ap1,
    ap2,
    athr,
    loc,
    exped,
    appr,
    spd,
    mach,
    hdg,
    alt,
    vs,
    fpa,
    altinc,
    allon,
    count
};
} // namespace blank

template <std::size_t N> using DisplaySlots = std::array<std::int32_t, N>;
using OutputSlots = DisplaySlots<out::count>;
using EfisSlots = DisplaySlots<efis::count>;
using BlankSlots = DisplaySlots<blank::count>;

// Shadow values that no mapping ever produces for their slot: a shadow holding them always
// differs from the record, so the slot is sent again.
inline constexpr OutputSlots outputSentinels = {999, 999, 99999, 9999, 9999, 9, 9, 9, 9, 9, 9,
                                                9,   9,   9,     9,    9,    9, 9, 9, 9, 9, 9};
inline constexpr EfisSlots efisSentinels = {9999, 9999, 9, 9, 9, 9, 9, 9, 9, 9, 9};
inline constexpr BlankSlots blankSentinels = {9, 9, 9, 9,   9,   9,   9,     9,    9,    9, 9,
                                              9, 9, 9, 999, 999, 999, 99999, 9999, 9999, 9, 9};
static_assert(outputSentinels.size() == 22 && efisSentinels.size() == 11 &&
              blankSentinels.size() == 22);

// Records, filled by the profiles' mapping steps once per pass; never reset.
inline OutputSlots output{};
inline EfisSlots output_EFIS{};
inline BlankSlots blankLCDoutput{};

// Shadows: the last value sent per slot.  They start on the sentinels, so the first sender
// pass after start-up sends everything.
inline OutputSlots old_output = outputSentinels;
inline EfisSlots old_output_EFIS = efisSentinels;
inline BlankSlots old_blankLCDoutput = blankSentinels;

// One record with its shadow: a slot is pending while the two differ.  The senders use this
// for all three records, so the "last value sent" logic exists once.
template <std::size_t N> class ShadowedRecord {
  public:
    constexpr ShadowedRecord(DisplaySlots<N>& record, DisplaySlots<N>& shadow)
        : record_(record), shadow_(shadow) {}

    std::int32_t operator[](std::size_t slot) const { return record_[slot]; }
    bool pending(std::size_t slot) const { return record_[slot] != shadow_[slot]; }
    void markSent(std::size_t slot) { shadow_[slot] = record_[slot]; }
    // Makes a slot pending again by writing a value the record cannot hold.
    void forceResend(std::size_t slot, std::int32_t sentinel) { shadow_[slot] = sentinel; }

  private:
    DisplaySlots<N>& record_;
    DisplaySlots<N>& shadow_;
};

inline ShadowedRecord<out::count> fcuRecord() {
    return {output, old_output};
}
inline ShadowedRecord<efis::count> efisRecord() {
    return {output_EFIS, old_output_EFIS};
}
inline ShadowedRecord<blank::count> blankRecord() {
    return {blankLCDoutput, old_blankLCDoutput};
}

// Sentinels into the shadows of `output` and `output_EFIS`.  Sends nothing.
void reset_default_output();

// Blanks the panel's FCU ("g,") and then puts the sentinels into the shadows of
// `blankLCDoutput` and `output_EFIS`, clearing the knob re-synchronisation flags, so a
// window whose state says blank is simply never written again.
void reset_blank_output();

// Full display refresh on the next sender pass: clears the panel's knob values and the
// new-firmware flag, and puts the sentinels into all three shadows.  Sends nothing and
// leaves the records, the send gates and the altitude-first rule alone.
void resetDISPLAY();
