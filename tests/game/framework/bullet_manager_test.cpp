/*
 * Drives the bullet manager with bullets that write the calls they get into a shared log, then
 * compares that log with an expected list, so order and count are checked together. The fixture
 * owns one manager and one log; a test adds bullets to layers, runs update, draw, commit or a
 * cancel, and empties the log between steps. Hooks run inside a bullet's own update let it add,
 * kill or clear bullets while the manager is still walking a layer.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/framework/bullet_base.h"
#include "game/framework/bullet_manager.h"

namespace {

using Log = std::vector<std::string>;

// A bullet that logs updates, draws and cancels.
class ProbeBullet : public BulletBase {
public:
    ProbeBullet(std::string name, Log* log, bool erasable = true, double angle = 0.0)
        : BulletBase(0.0, 0.0, 0.0, angle, "TSUBU", "RED", 1.0, 1.0, erasable, 1.0f)
        , name(std::move(name))
        , log(log)
    {
    }
    void update() override
    {
        // Counted before the hook runs, so a hook sees frame 1 on the first update and can act
        // once by testing for it.
        ++frame;
        log->push_back("u:" + name);
        if (onUpdate)
            onUpdate(*this);
    }
    // The prefix records whether the manager was removing dead bullets at the moment of
    // destruction: x+: if so, x-: for any other release. Nothing is logged unless a test sets
    // logDeath.
    ~ProbeBullet() override
    {
        if (logDeath)
            log->push_back(std::string(BulletManager::removingDead() ? "x+:" : "x-:") + name);
    }
    void draw() override { log->push_back("d:" + name); }
    void hitTest() override {}
    void graze() override {}
    // Only logs: dead isn't set here, so a test that finds dead true after a cancel sees it set
    // outside this call.
    void erase(bool dropItem) override { log->push_back(std::string(dropItem ? "e+:" : "e-:") + name); }

    std::string name;
    Log* log;
    std::function<void(ProbeBullet&)> onUpdate;
    bool logDeath = false;
};

class BulletManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ProbeBullet> make(const std::string& name, bool erasable = true)
    {
        return std::make_shared<ProbeBullet>(name, &log, erasable);
    }
    // Swapping hands over the entries so far and leaves the log empty, so the next comparison
    // covers just the calls made since.
    Log takeLog()
    {
        Log out;
        out.swap(log);
        return out;
    }

    // Members are destroyed in reverse order, so the log goes before the manager. A bullet left in
    // this manager at the end must not have logDeath set, or its destructor would write to a log
    // already gone.
    BulletManager manager;
    Log log;
};

TEST(BulletBase, ConstructorKeepsWholeDegreesOfTheAngleModulo360)
{
    // The fraction is cut towards zero and the remainder keeps its sign: 370.7 becomes 370, then
    // 10; -725 leaves -5, not 355; 359.9 stays 359 instead of rounding up to a full turn.
    const struct {
        double given;
        double stored;
    } cases[] = {{370.7, 10.0}, {-45.5, -45.0}, {720.0, 0.0}, {359.9, 359.0}, {-725.0, -5.0}, {90.0, 90.0}};
    Log log;
    for (const auto& c : cases) {
        ProbeBullet probe("p", &log, true, c.given);
        EXPECT_DOUBLE_EQ(probe.angle, c.stored) << c.given;
    }
    ProbeBullet fresh("p", &log);
    EXPECT_FALSE(fresh.dead);
    EXPECT_TRUE(fresh.active);
    EXPECT_EQ(fresh.alpha, 0.0);
    EXPECT_EQ(fresh.maxAlpha, 1.0);
    EXPECT_FALSE(fresh.noHit);
    EXPECT_EQ(fresh.kind(), "TSUBU");
    EXPECT_EQ(fresh.colour(), "RED");
}

TEST_F(BulletManagerTest, StartsEmptyWithRoomReserved)
{
    for (const auto& layer : manager.layers)
        EXPECT_GE(layer.capacity(), 5000u);
    EXPECT_GE(manager.layer3.capacity(), 500u);
    EXPECT_GE(manager.layer4.capacity(), 500u);
    EXPECT_TRUE(manager.pending.empty());
}

TEST_F(BulletManagerTest, AddPutsBulletsInTheirLayersLaserAndNodeLaserIn3And4)
{
    manager.add(make("a"), 0);
    manager.add(make("b"), 2);
    manager.add(make("c"), 3);
    manager.add(make("d"), 4);
    manager.addLaser(make("laser"));
    manager.addNodeLaser(make("node"));
    EXPECT_EQ(manager.layers[0].size(), 1u);
    EXPECT_EQ(manager.layers[1].size(), 0u);
    EXPECT_EQ(manager.layers[2].size(), 1u);
    EXPECT_EQ(manager.layer3.size(), 2u);
    EXPECT_EQ(manager.layer4.size(), 2u);
    EXPECT_EQ(manager.layer(3), &manager.layer3);
    EXPECT_EQ(manager.layer(4), &manager.layer4);
}

TEST_F(BulletManagerTest, UpdatesLasersFirstAndDrawsLayer2OnTop)
{
    // Added out of layer order, so the expected sequence can come from the layers and not from the
    // order of adding.
    manager.add(make("L1"), 1);
    manager.add(make("L0"), 0);
    manager.add(make("L2"), 2);
    manager.addNodeLaser(make("L4"));
    manager.addLaser(make("L3"));
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:L3", "u:L4", "u:L0", "u:L1", "u:L2"}));
    manager.draw();
    EXPECT_EQ(takeLog(), (Log{"d:L3", "d:L4", "d:L0", "d:L1", "d:L2"}));
}

TEST_F(BulletManagerTest, ChildrenAddedDuringThePassFollowTheLayerRule)
{
    auto parent = make("parent");
    parent->onUpdate = [&](ProbeBullet& self) {
        if (self.frame != 1)
            return;
        manager.add(make("same"), 0); // the layer being walked: next pass
        manager.add(make("later"), 1); // a layer still to come: this pass
        manager.addLater(make("queued"), 2); // after the frame is drawn
    };
    manager.add(parent, 0);
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:parent", "u:later"}));
    manager.draw();
    EXPECT_EQ(takeLog(), (Log{"d:parent", "d:same", "d:later"}));
    manager.commit();
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:parent", "u:same", "u:later", "u:queued"}));
}

TEST_F(BulletManagerTest, WalkStaysValidWhenALayerOutgrowsItsRoom)
{
    auto parent = make("parent");
    // One parent and 6000 children make 6001, past the 5000 places the first manager test asks
    // for, so the vector may move its elements in the middle of the walk. The single log entry
    // shows that no child was updated in the same pass.
    parent->onUpdate = [&](ProbeBullet& self) {
        if (self.frame == 1)
            for (int i = 0; i < 6000; ++i)
                manager.add(make("child"), 0);
    };
    manager.add(parent, 0);
    manager.update();
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_EQ(manager.layers[0].size(), 6001u);
}

TEST_F(BulletManagerTest, CommitAppendsInQueueOrderAndEmptiesTheQueue)
{
    manager.add(make("old"), 0);
    manager.addLater(make("A"), 0);
    manager.addLater(make("B"), 1);
    manager.addLater(make("C"), 0);
    manager.commit();
    EXPECT_TRUE(manager.pending.empty());
    manager.draw();
    EXPECT_EQ(takeLog(), (Log{"d:old", "d:A", "d:C", "d:B"}));
}

TEST_F(BulletManagerTest, CancelledBulletIsDrawnUpdatedOnceMoreThenRemoved)
{
    auto bullet = make("b");
    manager.add(bullet, 0);
    manager.update();
    manager.cancelFlagged(true); // a bomb during the player's update
    manager.draw();
    EXPECT_EQ(takeLog(), (Log{"u:b", "e+:b", "d:b"}));
    EXPECT_TRUE(bullet->dead);
    // Removal belongs to update, not to the cancel: the dead bullet gets one more update and is
    // out of its layer before the next draw.
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:b"}));
    EXPECT_TRUE(manager.layers[0].empty());
}

TEST_F(BulletManagerTest, CancelAllWalksLayers0To4WithItems)
{
    manager.cancelAll(); // empty: nothing happens
    EXPECT_TRUE(takeLog().empty());

    manager.addNodeLaser(make("node"));
    manager.addLaser(make("laser", false));
    manager.add(make("b2"), 2);
    manager.add(make("b0", false), 0);
    manager.add(make("b1"), 1);
    // b0 and laser aren't erasable and still log a cancel: cancelAll doesn't go by that flag,
    // unlike cancelFlagged.
    manager.cancelAll();
    EXPECT_EQ(takeLog(), (Log{"e+:b0", "e+:b1", "e+:b2", "e+:laser", "e+:node"}));
    for (int n = 0; n < BulletManager::LAYER_COUNT; ++n)
        for (const auto& b : *manager.layer(n))
            EXPECT_TRUE(b->dead);
}

TEST_F(BulletManagerTest, CancelFlaggedTouchesOnlyErasableBulletsWithTheCallersItemFlag)
{
    auto erasable = make("yes");
    auto sturdy = make("no", false);
    manager.add(erasable, 0);
    manager.add(sturdy, 0);
    manager.cancelFlagged(false);
    EXPECT_EQ(takeLog(), (Log{"e-:yes"}));
    EXPECT_TRUE(erasable->dead);
    EXPECT_FALSE(sturdy->dead);
    manager.update();
    ASSERT_EQ(manager.layers[0].size(), 1u);
    EXPECT_EQ(manager.layers[0][0], sturdy);
}

TEST_F(BulletManagerTest, ABulletCancelledTwiceInOneFrameLeavesOneCancel)
{
    manager.add(make("b"), 0);
    manager.cancelFlagged(true);
    // The bullet is already dead but still in its layer; cancelAll has to skip it, or a second
    // e+:b would follow.
    manager.cancelAll();
    EXPECT_EQ(takeLog(), (Log{"e+:b"}));
}

TEST_F(BulletManagerTest, DeadInLayers3And4AreRemovedBeforeLayers0To2Update)
{
    auto laser = make("laser");
    auto killer = make("killer");
    // A bullet of layer 0 ends the laser during its own update: the laser's
    // layer was already cleaned, so the laser is still drawn this frame.
    killer->onUpdate = [&](ProbeBullet&) { laser->dead = true; };
    manager.addLaser(laser);
    manager.add(killer, 0);
    manager.update();
    EXPECT_EQ(manager.layer3.size(), 1u);
    manager.update();
    EXPECT_TRUE(manager.layer3.empty());
}

TEST_F(BulletManagerTest, ClearReleasesWithoutCancelAndKeepsThePendingQueue)
{
    manager.add(make("a"), 0);
    manager.add(make("b"), 2);
    manager.addLaser(make("c"));
    manager.addNodeLaser(make("d"));
    manager.addLater(make("queued"), 1);
    manager.clearLayers();
    EXPECT_TRUE(manager.layers[0].empty());
    EXPECT_TRUE(manager.layers[2].empty());
    EXPECT_EQ(manager.layer3.size(), 1u);
    manager.clearSubLayers();
    EXPECT_TRUE(manager.layer3.empty());
    EXPECT_TRUE(manager.layer4.empty());
    EXPECT_TRUE(takeLog().empty());
    manager.commit();
    EXPECT_EQ(manager.layers[1].size(), 1u);
}

// A bullet whose update lets go of the layers (or of the dead) lives on
// until the walk is over, and then goes as it would have gone; under the
// sanitizers, touching it afterwards in its own update shows any slip.
TEST_F(BulletManagerTest, BulletsLetGoOfDuringAWalkDieAfterIt)
{
    struct Case {
        const char* what;
        std::function<void(BulletManager&)> letGo;
        // How many bullets layer 0 still holds after the update: removing the dead takes self
        // alone, clearing takes both.
        std::size_t left;
        Log expected;
    };
    const Case cases[] = {
        {"clear", [](BulletManager& m) { m.clearLayers(); }, 0, {"u:self", "touched", "x-:self", "x-:other"}},
        {"remove dead", [](BulletManager& m) { m.removeDead(); }, 1, {"u:self", "touched", "x+:self"}},
    };
    for (const Case& c : cases) {
        {
            BulletManager local;
            auto self = make("self");
            auto other = make("other");
            self->logDeath = true;
            other->logDeath = true;
            self->onUpdate = [&](ProbeBullet& me) {
                me.dead = true;
                c.letGo(local);
                me.frame += 1;
                me.log->push_back("touched");
            };
            // Moved in, so the manager holds the only references: letting go would destroy self in
            // the middle of its own update unless something keeps it until the walk ends.
            local.add(std::move(self), 0);
            local.add(std::move(other), 0);
            local.update();
            EXPECT_EQ(local.layers[0].size(), c.left) << c.what;
            EXPECT_EQ(takeLog(), c.expected) << c.what;
        }
        // In the second case other outlives the update and logs its death when local goes out of
        // scope; that entry is dropped here so it can't reach a later case.
        takeLog();
    }
}

} // namespace
