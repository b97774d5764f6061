// The cross-fade queue: queuing, percent steps, round-robin and the final looks.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/ui/draw/blend_queue.h"

namespace yx::ui::draw {
namespace {

TEST(BlendQueue, AnActiveThenPassiveRequestQueuesOnceAndFadesPassiveOver400ms) {
    // The argument bounds the item numbers: a request for 2001 on a queue built with it is
    // ignored, as the last test shows.
    BlendQueue q(2001);
    q.BlendAktivVormerken(5, 1000, 80, kLookActive);
    q.BlendPassivVormerken(5, 1000, 400, kLookPassive);
    EXPECT_EQ(q.BlendWarteschlange(), std::vector<int32_t>{5});
    // The passive fade began at 1000 and lasts 400 ms, so at 1200 it is 200/400 of the way, 50 %,
    // and the look drawn is the passive one the second request asked for.
    const BlendStep half = q.NaechsterBlendSchritt(1200);
    EXPECT_EQ(half.onr, 5);
    EXPECT_EQ(half.prozent, 50);
    EXPECT_EQ(half.look, kLookPassive);
    EXPECT_EQ(q.NaechsterBlendSchritt(1200).prozent, -1) << "the same millisecond draws once";
    // At 1400 all 400 ms have passed, so the step reaches 100 and item 5 leaves the queue; the
    // next call at 1500 finds nothing and answers item 0.
    const BlendStep end = q.NaechsterBlendSchritt(1400);
    EXPECT_EQ(end.prozent, 100);
    EXPECT_TRUE(q.BlendWarteschlange().empty());
    EXPECT_EQ(q.NaechsterBlendSchritt(1500).onr, 0);
}

TEST(BlendQueue, OldStartsEndAtOnceAndFadesTakeTurns) {
    BlendQueue q(2001);
    q.BlendAktivVormerken(7, 0, 80, kLookActive2);  // the superschnell start: long past
    const BlendStep s = q.NaechsterBlendSchritt(3000);
    EXPECT_EQ(s.onr, 7);
    EXPECT_EQ(s.prozent, 0) << "into the active look ends at 0 %";
    EXPECT_EQ(s.look, kLookActive2);
    EXPECT_TRUE(q.BlendWarteschlange().empty());

    for (int32_t onr : {1, 2, 3}) q.BlendAktivVormerken(onr, 1000, 80, kLookActive);
    std::vector<int32_t> order;
    // One step per millisecond from 1001 to 1006: six steps over three fades, so each item comes
    // up twice.
    for (int64_t t = 1001; t <= 1006; ++t) order.push_back(q.NaechsterBlendSchritt(t).onr);
    // Each of three fades gets every third step.
    std::vector<int32_t> firstThree(order.begin(), order.begin() + 3);
    std::sort(firstThree.begin(), firstThree.end());
    EXPECT_EQ(firstThree, (std::vector<int32_t>{1, 2, 3}));
    for (size_t i = 0; i + 3 < order.size(); ++i) EXPECT_EQ(order[i], order[i + 3]);
    // Half way into the active look: 100 - 50.
    EXPECT_EQ(q.NaechsterBlendSchritt(1040).prozent, 50);
    // Rounding halves to even: 1/80 of the way is 1.25 %, 2.5 % rounds to 2.
    BlendQueue r(2001);
    // Started at 2000, so the step at 2002 lies 2 ms into the 80 ms fade.
    r.BlendAktivVormerken(9, 2000, 80, kLookActive);
    EXPECT_EQ(r.NaechsterBlendSchritt(2002).prozent, 98);
}

TEST(BlendQueue, TheOrderToFinishGivesTheFinalLooksAndEmptiesTheList) {
    BlendQueue q(2001);
    q.BlendAktivVormerken(4, 100, 80, kLookActive2);
    q.BlendPassivVormerken(6, 100, 400, kLookPassive);
    q.BlendAktivVormerken(2001, 100, 80, kLookActive);  // outside the table: ignored
    // Ending the queue hands out each queued fade once, in the order queued, at its final percent:
    // 0 for the active look, 100 for the passive.
    const BlendStep a = q.NaechsterBlendAuftrag(), b = q.NaechsterBlendAuftrag();
    EXPECT_EQ(a.onr, 4);
    EXPECT_EQ(a.prozent, 0);
    EXPECT_EQ(b.onr, 6);
    EXPECT_EQ(b.prozent, 100);
    EXPECT_EQ(q.NaechsterBlendAuftrag().onr, 0);
    // The finished request stays in the table but is no longer marked as queued.
    EXPECT_FALSE(q.request(4)->queued);
}

}  // namespace
}  // namespace yx::ui::draw
