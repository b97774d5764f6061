/*
 * Tests Collection and KeyedCollection through their public calls: one-based indexes, key lookup
 * that ignores case (including a key whose first byte is outside ASCII), refusal of duplicate
 * keys, removal with renumbering, and insertion before a position. The fixture adds three items,
 * the last without a key, so every test starts with count 3.
 */
#include <gtest/gtest.h>

#include "platform/kit/collection.h"

namespace yx::kit {
namespace {

class CollectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(c.add(Variant(Long{10}), "eins"));
        ASSERT_TRUE(c.add(Variant("zwei"),
                          "\xDC"
                          "ber"));              // Über
        ASSERT_TRUE(c.add(Variant(Long{30})));  // no key
    }
    Collection c;
};

TEST_F(CollectionTest, IndexesStartAtOne) {
    EXPECT_EQ(c.count(), 3);
    // Index 0 and index count + 1 both give null, not a failure.
    EXPECT_EQ(c.item(0L), nullptr);
    ASSERT_NE(c.item(1L), nullptr);
    EXPECT_EQ(*c.item(1L), Variant(Long{10}));
    EXPECT_EQ(*c.item(3L), Variant(Long{30}));
    EXPECT_EQ(c.item(4L), nullptr);
    EXPECT_EQ(c.keyOf(2),
              "\xDC"
              "ber");
}

TEST_F(CollectionTest, KeysIgnoreCaseIncludingUmlauts) {
    EXPECT_TRUE(c.exists("EINS"));
    EXPECT_TRUE(
        c.exists("\xFC"
                 "BER"))
        << "0xFC is the lower case of 0xDC";
    ASSERT_NE(c.item("\xFC"
                     "ber"),
              nullptr);
    EXPECT_EQ(*c.item("\xFC"
                      "ber"),
              Variant("zwei"));
    // Case folding does not map the non-ASCII byte to a plain letter, so this spelling is a
    // different key.
    EXPECT_FALSE(c.exists("uber"));
}

TEST_F(CollectionTest, AddingAnExistingKeyFailsAndChangesNothing) {
    const Status s = c.add(Variant(Long{99}),
                           "\xFC"
                           "BER");
    EXPECT_EQ(s.reason(), kDuplicateKey);
    EXPECT_EQ(c.count(), 3);
    EXPECT_EQ(*c.item("\xDC"
                      "ber"),
              Variant("zwei"))
        << "the first item keeps the key";
}

TEST_F(CollectionTest, RemoveByKeyAndIndexRenumbers) {
    ASSERT_TRUE(c.remove("EINS"));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(*c.item(1L), Variant("zwei"));
    EXPECT_FALSE(c.exists("eins"));
    ASSERT_TRUE(c.add(Variant(Long{11}), "eins")) << "a removed key can be added again";
    // After the removal and re-add the order is zwei, 30, 11, so position 1 now holds the item
    // with the non-ASCII key, and count drops back to 2.
    ASSERT_TRUE(c.remove(1L));
    EXPECT_FALSE(
        c.exists("\xDC"
                 "ber"));
    EXPECT_EQ(c.count(), 2);
    EXPECT_EQ(c.remove(5L).reason(), kBadIndex);
    EXPECT_EQ(c.remove("none").reason(), kNotFound);
    Variant v = Variant("kept");
    // A failed get leaves the destination as it was.
    EXPECT_FALSE(c.get("none", v));
    EXPECT_EQ(v, Variant("kept"));
}

TEST_F(CollectionTest, InsertBefore) {
    ASSERT_TRUE(c.add(Variant(Long{5}), "null", 1));
    EXPECT_EQ(*c.item(1L), Variant(Long{5}));
    EXPECT_EQ(*c.item(2L), Variant(Long{10}));
    // A position past the end fails, and the key it carried is not stored.
    EXPECT_FALSE(c.add(Variant(), "x", 9));
    EXPECT_FALSE(c.exists("x"));
}

TEST(KeyedCollectionOfIndexes, FirstRecordOfANameKeepsIt) {
    // Name indexes map element names to record numbers; a later record of the same
    // name does not replace the first.
    KeyedCollection<long> index;
    EXPECT_TRUE(index.add(1, "Button"));
    // A key differing only in case counts as present, so add returns false.
    EXPECT_FALSE(index.add(7, "BUTTON"));
    long rec = 0;
    ASSERT_TRUE(index.get("button", rec));
    EXPECT_EQ(rec, 1);
}

}  // namespace
}  // namespace yx::kit
