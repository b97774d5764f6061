// The callbacks the visualiser library's threads call read what the host stored, even when
// it was stored before any library was loaded.
#include "controls/animocx/tests/animator_front_fixture.h"
#include "platform/sys/tests/eventually.h"

namespace yx::ctl {
namespace {

using testing::AnimatorFront;
using yx::testing::eventually;

TEST_F(AnimatorFront, StoredValuesReachTheLibraryThreadsThroughTheCallbacks) {
    // Without a library the three setters only store.
    const intptr_t address = static_cast<intptr_t>(0x7F12'3456'789AULL);  // needs all 64 bits
    front_->setSoundPointer(address, 141120);
    front_->setPlayTime(98765);
    front_->setNextSoundData(3);

    loadFake(YX_FAKE_ANIMATION);
    ASSERT_TRUE(fake_.startReader());
    ASSERT_TRUE(eventually([&] { return fake_.seen().reads > 2; }));
    testing::FakeAnimation::Seen s = fake_.seen();
    EXPECT_EQ(s.pointer, address);
    EXPECT_EQ(s.size, 141120);
    EXPECT_EQ(s.time, 98765);
    EXPECT_EQ(s.next, 3);

    // A change while the reader runs arrives too.
    front_->setPlayTime(98805);
    EXPECT_TRUE(eventually([&] { return fake_.seen().time == 98805; }));
    fake_.stopReader();
}

}  // namespace
}  // namespace yx::ctl
