#include <gtest/gtest.h>

#include "rules/dice.h"
#include "rules/random/tape.h"
#include "rules_support.h"

namespace {

using rules_test::Draws;
using rules_test::RawFor;

// The duel's outcomes written out by face and form, one letter per hidden
// die 1..6: W pays the face's payout, 0 gives nothing, P is a penalty.
// Face 6 rows hold when the third die is not a 6.
const char* const kOutcomes[7][7] = {
    {},
    //  form 0    form 1    form 2    form 3    form 4    form 5    form 6
    {"PPPPPP", "PPPPPP", "PPWWWP", "PPWWWP", "PPWWWP", "PPW0WP", "WWWWWP"},  // face 1
    {"WWWWPP", "WWWWPP", "WWWWWP", "WWWWPP", "WWWWPP", "WWWW0P", "WWWWWP"},  // face 2
    {"PP000P", "PP000P", "WWWWWP", "WWWWWP", "WWWWWP", "WWWWWP", "WWWWWP"},  // face 3
    {"PP0PPP", "PP0PPP", "PPWWWP", "PPWWWP", "PPWWWP", "PPW0WP", "WWWWWP"},  // face 4
    {"PPPPPP", "PPPPPP", "WWPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "WWWWWP"},  // face 5
    {"PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "PPPPPP", "WWWWWP"},  // face 6
};
const int kPayout[7] = {0, 1, 5, 10, 20, 50, 100};

int Expected(int face, int hidden, int third, int form, bool shielded) {
    if (face == 6 && third == 6)
        return -2;
    if (shielded)
        return kPayout[face];
    switch (kOutcomes[face][form][hidden - 1]) {
        case 'W':
            return kPayout[face];
        case '0':
            return 0;
        default:
            return -1;
    }
}

class DuelTest : public ::testing::Test {
protected:
    void SetUp() override { TapeClear(); }
    void TearDown() override { TapeClear(); }
};

TEST_F(DuelTest, OutcomeOfEveryFaceHiddenDieAndForm) {
    BonusDuel duel(nullptr);
    Dice shared(nullptr);
    for (int shield = 0; shield <= 1; ++shield) {
        for (int form = 0; form <= 6; ++form) {
            for (int face = 1; face <= 6; ++face) {
                for (int hidden = 1; hidden <= 6; ++hidden) {
                    // Face 6 rolls a third die; every other face stops at two.
                    const int lastThird = face == 6 ? 6 : 1;
                    for (int third = 1; third <= lastThird; ++third) {
                        TapePush(RawFor(face));
                        TapePush(RawFor(hidden));
                        if (face == 6)
                            TapePush(RawFor(third));
                        TapePush(RawFor(1));  // a sentinel the duel must leave alone
                        Draws draws;
                        duel.popupFrames = 3;
                        const int result = duel.Play(form, shield != 0);
                        SCOPED_TRACE(testing::Message()
                                     << "face " << face << " hidden " << hidden << " third " << third
                                     << " form " << form << " shield " << shield);
                        EXPECT_EQ(result, Expected(face, hidden, third, form, shield != 0));
                        EXPECT_EQ(draws.count, face == 6 ? 3 : 2);
                        EXPECT_EQ(duel.face, face == 6 && third == 6 ? 7 : face);
                        EXPECT_EQ(duel.popupFrames, 25);
                        EXPECT_EQ(TapeSize(), 1);
                        TapeClear();
                    }
                }
            }
        }
    }
    // The duel rolls on its own record, never on the dice shown on screen.
    EXPECT_EQ(shared.values[0], 6);
    EXPECT_EQ(shared.values[1], 6);
    EXPECT_EQ(shared.values[2], 6);
}

TEST_F(DuelTest, DoubleSixCostsATrophyEvenWithTheShield) {
    BonusDuel duel(nullptr);
    for (int form = 0; form <= 6; ++form) {
        for (int shield = 0; shield <= 1; ++shield) {
            for (int hidden = 1; hidden <= 6; ++hidden) {
                TapePush(RawFor(6));
                TapePush(RawFor(hidden));
                TapePush(RawFor(6));
                EXPECT_EQ(duel.Play(form, shield != 0), -2) << "form " << form << " hidden " << hidden;
                EXPECT_EQ(duel.face, 7);
            }
        }
    }
    // The next duel shows its own face again.
    TapePush(RawFor(3));
    TapePush(RawFor(1));
    duel.Play(2, false);
    EXPECT_EQ(duel.face, 3);
}

}  // namespace
