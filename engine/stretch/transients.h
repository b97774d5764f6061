// Attack detection for the period stretcher: attacks (drum hits, note onsets) are found on
// two moving averages of the rectified signal, and the periods holding them are marked as
// stretches without a period (negated) so that the synthesis never repeats an attack.
// Marking applies only when the attacks are few and short enough.
#pragma once

#include <cstdint>
#include <vector>

namespace yx::stretch {

constexpr int32_t kSlowEnvelopeWidth = 140;
constexpr int32_t kFastEnvelopeWidth = 20;
constexpr int32_t kOnsetMarker = -32767;

// out[i] = mean of |x| over i - w/2 .. i + w/2 - 1, taken circularly over the sample.
void envelope(const int16_t* x, int32_t n, int32_t width, int16_t* out);

// Onset positions found on the slow envelope and refined on the fast one and the samples.
std::vector<int32_t> detectOnsetPositions(const int16_t* slow, const int16_t* fast, const int16_t* x,
                                          int32_t n);
// The same positions from the samples alone: the envelopes are made a block at a time where
// they are read, so a long sample needs no envelope arrays.
std::vector<int32_t> detectOnsetPositions(const int16_t* x, int32_t n);

// The onset list: for each onset the marker and the distance from the previous onset (from 0
// for the first), then the marker and the distance from the last onset to n. Onsets at
// position 0 are left out, except the last one found. Empty when there is no onset.
std::vector<int32_t> onsetList(const std::vector<int32_t>& positions, int32_t n);

// Walks the period table along the onsets and finds the period holding each (onsets closer
// than 1000 samples to the previous one are passed over). Returns -1 when there are no
// onsets or 25 or more, else 5 x marked length / walked length: 0 means the marked periods
// cover less than a fifth. With `mark` the chosen positive periods are negated.
int32_t markPeriods(const std::vector<int32_t>& onsets, int16_t* table, int32_t count, bool mark);

// The whole step: check first, mark only when the check gave 0. Returns the check's result.
int32_t markTransients(const std::vector<int32_t>& onsets, int16_t* table, int32_t count);

// Attacks inside music (a hat over a chord, a kick over a bass line): where the level of the
// samples or of their differences (the highs) jumps well above the level just before. Every
// hit gives one position, a little before its rise; however many there are.
std::vector<int32_t> findAttacks(const int16_t* x, int32_t n);

// Makes every table entry that holds an attack (or ends just before one) a stretch without
// period, so that no repeat of a period or chord unit plays a hit twice.
void keepAttacksUnrepeated(const std::vector<int32_t>& attacks, int16_t* table, int32_t count);

}  // namespace yx::stretch
