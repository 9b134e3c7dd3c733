// Every bullet a zako leaves over its whole life, on each difficulty, held
// against a recorded fingerprint: count, kind, colour, position, speed and
// angle of each bullet in creation order, with a seeded random engine.
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/enemy/fairy.h"
#include "game/enemy/onmyou.h"
#include "game/enemy/sunflower.h"
#include "game/framework/bullet_base.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

using Maker = std::function<std::shared_ptr<EnemyBase>()>;

// Runs each zako alone on six difficulties and reduces the bullets it leaves to a count and a
// 64-bit hash, which must equal the recorded pair. A table row supplies a maker; expectRecorded
// sets the difficulty, and fingerprintOf then reseeds, clears the bullets, makes the enemy,
// updates it until it dies, and hashes the layers. The difficulty has to be set before the enemy
// is made, because both its constructor and its updates may read it. The order of these names is
// also the column order of the records.
const char* const LEVELS[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS", "EXTRA"};

// Both halves are compared, since equal counts can hide different volleys: Fairy1_2 leaves 12
// bullets on LUNATIC and on ABYSS, and the hash alone tells them apart.
struct Fingerprint {
    std::size_t count;
    // With no bullets this stays at its starting value, which is why a record with count 0 carries
    // 0xcbf29ce484222325.
    std::uint64_t hash;
};

struct Recorded {
    const char* name;
    // A maker rather than a finished enemy, because a fresh one is needed for each of the six
    // difficulties.
    Maker make;
    // Indexed like LEVELS, so levels[0] is EASY and levels[5] is EXTRA.
    Fingerprint levels[6];
};

class ZakoVolleyRecordTest : public ZakoTest {
protected:
    // FNV-1a over the eight bytes of v, lowest first, so the result does not depend on the byte
    // order of the machine. For 0x0102 the bytes go in as 02, 01 and then six zeros; the zeros
    // still multiply the hash.
    static void mix(std::uint64_t& h, std::uint64_t v)
    {
        for (int i = 0; i < 8; ++i) {
            h ^= (v >> (8 * i)) & 0xffu;
            h *= 1099511628211ull;
        }
    }
    static void mix(std::uint64_t& h, const std::string& s)
    {
        // Taking the characters as unsigned keeps a byte above 0x7f from being sign-extended into
        // the upper bits of the hash.
        for (unsigned char c : s) {
            h ^= c;
            h *= 1099511628211ull;
        }
        // The length closes the string, so that neighbouring strings cannot trade characters: kind
        // "AB" with colour "C" hashes differently from "A" with "BC".
        mix(h, s.size());
    }
    // Rounded to a millionth, so that a build's last-bit differences in the
    // maths library cannot move it while any real change does.
    static void mix(std::uint64_t& h, double v) { mix(h, static_cast<std::uint64_t>(std::llround(v * 1e6))); }

    // Expects the difficulty to be set already. The result depends on the order of the bullets as
    // well as their values, so swapping two different bullets changes the hash.
    Fingerprint fingerprintOf(const Maker& make)
    {
        // Reseeding for each run keeps a record independent of the rows and difficulties that ran
        // before it.
        g_random.seed(7);
        clearBullets();
        std::shared_ptr<EnemyBase> enemy = make();
        // The limit of 3000 updates ends the run for an enemy that does not die by itself. The
        // loop updates the enemy directly, not the scene or the bullet manager.
        for (int n = 0; n < 3000 && !enemy->dead; ++n)
            enemy->update();
        g_bulletManager->commit();
        Fingerprint f {0, 14695981039346656037ull};
        for (int layer = 0; layer < 5; ++layer) {
            for (const auto& b : *g_bulletManager->layer(layer)) {
                ++f.count;
                // The layer is part of the hash, so a bullet that moves to another layer shows up
                // even if its other values stay the same. The cast picks the integer overload; a
                // plain int would be ambiguous between it and the double one.
                mix(f.hash, static_cast<std::uint64_t>(layer));
                mix(f.hash, b->kind());
                mix(f.hash, b->colour());
                // An x of 3.5 goes in as 3500000. A negative value such as -16.0 becomes -16000000
                // and wraps to unsigned, which is well defined and stays distinct.
                mix(f.hash, b->x);
                mix(f.hash, b->y);
                mix(f.hash, b->speed);
                mix(f.hash, b->angle);
            }
        }
        return f;
    }

    // Uses non-fatal checks, so one run reports every row and difficulty that moved, each named by
    // its trace.
    void expectRecorded(const std::vector<Recorded>& table)
    {
        for (const Recorded& r : table) {
            for (int d = 0; d < 6; ++d) {
                SCOPED_TRACE(std::string(r.name) + " " + LEVELS[d]);
                setDifficulty(LEVELS[d]);
                const Fingerprint f = fingerprintOf(r.make);
                EXPECT_EQ(f.count, r.levels[d].count);
                EXPECT_EQ(f.hash, r.levels[d].hash);
            }
        }
    }
};

// The last two arguments differ between the classes, but each row ends in an empty EXTRA record:
// on that difficulty none of these leaves a bullet.
TEST_F(ZakoVolleyRecordTest, SunflowerVolleysMatchTheirRecords)
{
    expectRecorded({
        {"Sunflower1_1", [] { return std::make_shared<Sunflower1_1>(200.0, -16.0, 100, "SUNFLOWER", 3); },
            {{1, 0xf2b4cb819ea89c21ull}, {2, 0x1f6199efa9f45196ull}, {3, 0xc649ce3b6ad0ab0bull},
                {4, 0x5098a083c0174a66ull}, {30, 0xd30a9b78c3ad30dcull}, {0, 0xcbf29ce484222325ull}}},
        {"Sunflower1_2", [] { return std::make_shared<Sunflower1_2>(100.0, 200.0, 100, "SUNFLOWER", 3, true, false); },
            {{0, 0xcbf29ce484222325ull}, {90, 0x95db9dd6ddfe28f3ull}, {300, 0x643879adf93fa2ccull},
                {375, 0x5f4aa064b77af3a2ull}, {540, 0xb3246a1bb2b31225ull}, {0, 0xcbf29ce484222325ull}}},
        {"Sunflower2_1", [] { return std::make_shared<Sunflower2_1>(120.0, 100, "SUNFLOWER", 3, false); },
            {{20, 0xd55e8bd2d477925bull}, {30, 0x0675f35faa0b3266ull}, {108, 0x81144a8062312cdaull},
                {162, 0xff82f9b2639d3e83ull}, {324, 0xe382e52bff0cac3cull}, {0, 0xcbf29ce484222325ull}}},
        {"Sunflower2_2", [] { return std::make_shared<Sunflower2_2>(120.0, 100, "SUNFLOWER", 3, true); },
            {{90, 0x0a68e7c31f9ee545ull}, {180, 0x1301dffdd61c4760ull}, {450, 0x8469fedd651a5796ull},
                {1050, 0x69b3827a8354d6c0ull}, {1950, 0x0d98e49f8c5f3bdfull}, {0, 0xcbf29ce484222325ull}}},
    });
}

// Empty records are checked like the others. Fairy1_1 must leave nothing on EASY and NORMAL, then
// 6, 12 and 24 bullets on HARD, LUNATIC and ABYSS.
TEST_F(ZakoVolleyRecordTest, FairyVolleysMatchTheirRecords)
{
    expectRecorded({
        {"Fairy1_1", [] { return std::make_shared<Fairy1_1>(16.0, 100.0, 10, "BLUE", 0, true, false); },
            {{0, 0xcbf29ce484222325ull}, {0, 0xcbf29ce484222325ull}, {6, 0x749b1ff3248e0b35ull},
                {12, 0xa674010db71045a3ull}, {24, 0x634fb86c6fd84121ull}, {0, 0xcbf29ce484222325ull}}},
        {"Fairy1_2", [] { return std::make_shared<Fairy1_2>(320.0, 100.0, 10, "BLUE", 0, false, true); },
            {{0, 0xcbf29ce484222325ull}, {1, 0xfe1ddf86b8a5389bull}, {6, 0x9f5e565f4405f7ceull},
                {12, 0xf88837e78f5e0bf1ull}, {12, 0x1d4b8ad0fed35d71ull}, {0, 0xcbf29ce484222325ull}}},
        {"Fairy1_3", [] { return std::make_shared<Fairy1_3>(200.0, -16.0, 10, "BLUE", 0, true); },
            {{0, 0xcbf29ce484222325ull}, {0, 0xcbf29ce484222325ull}, {8, 0x5a63b9fdfa353654ull},
                {25, 0xe94006038a3ca0a9ull}, {75, 0xdff502e0a803fa44ull}, {0, 0xcbf29ce484222325ull}}},
    });
}

// These three start at the same spot with the same first four arguments, so their records differ
// through the classes themselves and the extra flag of Fairy3_1.
TEST_F(ZakoVolleyRecordTest, StageThreeFairyVolleysMatchTheirRecords)
{
    expectRecorded({
        {"Fairy3_1", [] { return std::make_shared<Fairy3_1>(200.0, 50.0, 50, "BLUE", 0, true); },
            {{1, 0x4ede2b529284632bull}, {3, 0x9ec1a5cc751a4d0cull}, {7, 0x520a4d4df4e4d4bfull},
                {33, 0x2face9ce768b5444ull}, {102, 0x8f1b90c4132af424ull}, {0, 0xcbf29ce484222325ull}}},
        {"Fairy3_2", [] { return std::make_shared<Fairy3_2>(200.0, 50.0, 50, "BLUE", 0); },
            {{1, 0xb0da419156e94831ull}, {3, 0x72ade01d54ede331ull}, {6, 0x775944a7e1bd3a72ull},
                {15, 0x929b4a7adbdabe63ull}, {30, 0x3e5e4f3871cb5f4eull}, {0, 0xcbf29ce484222325ull}}},
        {"Fairy3_3", [] { return std::make_shared<Fairy3_3>(200.0, 50.0, 50, "BLUE", 0); },
            {{1, 0x7344cb5511dd2cb6ull}, {2, 0xf68ca7c1c12aaa72ull}, {6, 0x843457eb5c66396bull},
                {11, 0x30743f804fd74acaull}, {19, 0xfd3a05a5982a17a4ull}, {0, 0xcbf29ce484222325ull}}},
    });
}

// Onmyou2_2 starts at x 224, straight above the fixture's player, while the others start to the
// left of it. Moving the player in the fixture can therefore change any record whose shots are
// aimed.
TEST_F(ZakoVolleyRecordTest, OnmyouVolleysMatchTheirRecords)
{
    expectRecorded({
        {"Onmyou2_1", [] { return std::make_shared<Onmyou2_1>(200.0, 100.0, 10, "RED", 0); },
            {{0, 0xcbf29ce484222325ull}, {4, 0x0633d52a3611528full}, {16, 0xbc4751c359242acdull},
                {20, 0x1a05ae1fcd0386a3ull}, {48, 0x9f5ed4932e07bd25ull}, {0, 0xcbf29ce484222325ull}}},
        {"Onmyou2_2", [] { return std::make_shared<Onmyou2_2>(224.0, 120.0, 10, "RED", 0); },
            {{2, 0x782ede91e5f5af3dull}, {3, 0x87eece7a0849f8d3ull}, {9, 0xe41b95ed90b7df53ull},
                {17, 0x5aa07b34b1a29782ull}, {31, 0x1929798a6e9664f5ull}, {0, 0xcbf29ce484222325ull}}},
        {"Onmyou2_3", [] { return std::make_shared<Onmyou2_3>(32.0, 100.0, 10, "RED", 0, true); },
            {{0, 0xcbf29ce484222325ull}, {6, 0x1fee45b46df029ddull}, {24, 0xc06fbb57821e4005ull},
                {72, 0xd4037f8f983dda45ull}, {108, 0x23de9374d004f38bull}, {0, 0xcbf29ce484222325ull}}},
    });
}

} // namespace
} // namespace zako_test
