// The two swooping stage-1 fairies on every difficulty and from both sides,
// from a seeded random engine, held against a recorded fingerprint: the
// path and facing every frame, the bullets of the whole life, and the items
// of a break in and out of the rain.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/enemy/fairy.h"
#include "tests/support/fingerprint.h"
#include "tests/game/enemy/zako_fixture.h"

namespace zako_test {
namespace {

using record_test::Fingerprint;

// Replays whole lives of two fairy classes and compares a hash of what they did with stored
// values, so that a change in path, fire or drops shows up. The table gives a maker and six stored
// results for each row, in the order of these names. For each pair the difficulty is set first,
// then the fairy is made, flown and broken, with its state fed into one fingerprint. The seed and
// the order of the random draws are part of the result.
const char* const LEVELS[] = {"EASY", "NORMAL", "HARD", "LUNATIC", "ABYSS", "EXTRA"};

using Maker = std::function<std::shared_ptr<Fairy>()>;


class FairySwoopRecordTest : public ZakoTest {
protected:
    // The stored values were taken over exactly these fields, so adding or dropping one means
    // recording the table anew.
    static void mixFairy(Fingerprint& f, const Fairy& fairy)
    {
        f.mix(fairy.x);
        f.mix(fairy.y);
        f.mix(fairy.frame);
        f.mix(fairy.animFrame);
        f.mix(fairy.movingLeft);
        f.mix(fairy.movingRight);
        f.mix(fairy.leftSteps);
        f.mix(fairy.rightSteps);
        f.mix(fairy.dead);
    }

    Fingerprint fingerprintOf(const Maker& make)
    {
        Fingerprint f;
        // Seeded before the fairy is made, so draws in its constructor are covered too. The engine
        // is not seeded again for the two breaks below, so they also depend on how many numbers
        // the first life used up.
        g_random.seed(7);
        clearBullets();
        std::shared_ptr<Fairy> fairy = make();
        // The limit of 400 ends the loop for a fairy that never dies.
        for (int n = 0; n < 400 && !fairy->dead; ++n) {
            f.frame = n;
            fairy->update();
            mixFairy(f, *fairy);
        }
        f.mixBullets();

        // Broken at frame 100, out of the rain and in it.
        for (bool rain : {false, true}) {
            g_items->clear();
            fairy = make();
            for (int n = 0; n < 100; ++n)
                fairy->update();
            // Set only now, after the 100 updates, so that both fairies fly in dry weather and
            // differ only in the break. The area is centred on the fairy, which puts it well
            // inside.
            scene->raining = rain;
            scene->rainCenterX = fairy->x;
            scene->rainWidth = 64.0;
            fairy->onBreak();
            // The second call must add nothing: doubled drops would be mixed in and change the
            // fingerprint.
            fairy->onBreak();
            mixFairy(f, *fairy);
            f.mixItems();
        }
        // The scene is shared by the whole table, and the next life has to start dry again.
        scene->raining = false;
        return f;
    }
};

TEST_F(FairySwoopRecordTest, BothSwoopingFairiesFlyFireAndDropAsRecorded)
{
    const std::vector<record_test::Recorded<Maker, 6>> table = {
        {"Fairy1_1 from the left, far dip",
            [] { return std::make_shared<Fairy1_1>(16.0, 100.0, 10, "BLUE", 0, true, false); },
            {{9, 0xf9452a1d2afb2c4cull}, {9, 0xf9452a1d2afb2c4cull}, {15, 0x46ff619c8e80e25cull},
                {21, 0x7b0aa131f45920fbull}, {33, 0x8841155d69f00f6dull}, {9, 0xf9452a1d2afb2c4cull}}},
        {"Fairy1_1 from the right, near dip",
            [] { return std::make_shared<Fairy1_1>(420.0, 80.0, 10, "RED", 1, false, true); },
            {{9, 0x0bd5d48d399fbbc6ull}, {9, 0x0bd5d48d399fbbc6ull}, {14, 0xff7ac2513f57ae19ull},
                {21, 0x3b57c89bf7b327f9ull}, {33, 0x037259e748995268ull}, {9, 0x0bd5d48d399fbbc6ull}}},
        {"Fairy1_2 from the right, near dip",
            [] { return std::make_shared<Fairy1_2>(320.0, 100.0, 10, "BLUE", 0, false, true); },
            {{30, 0x7487b89ec9a18afbull}, {31, 0x66b913f5c736fdd9ull}, {36, 0x4e9b97c380581049ull},
                {42, 0x65ab04d311b1607cull}, {42, 0x96964d48ba8a00ecull}, {30, 0x7487b89ec9a18afbull}}},
        {"Fairy1_2 from the left, far dip",
            [] { return std::make_shared<Fairy1_2>(40.0, 60.0, 10, "RED", 1, true, false); },
            {{30, 0xf35b430517c89958ull}, {31, 0xe6afa9cb46e09971ull}, {36, 0x0982c47314fbea34ull},
                {42, 0x73eed91e5d5bcec0ull}, {42, 0x9064e909cf72b4d4ull}, {30, 0xf35b430517c89958ull}}},
    };
    record_test::expectRecorded(table, LEVELS, [&](const Maker& make, const char* level) {
        setDifficulty(level);
        return fingerprintOf(make);
    });
}

} // namespace
} // namespace zako_test
