/*
 * Runs an EffectManager against probe effects that write "u:name" or "d:name" into one shared log,
 * so the order of updates and draws can be compared as a list of strings. A test adds probes to
 * numbered layers, directly or through a queue that a commit empties, runs a pass and then takes
 * the log, which also clears it for the next step. Hooks on the probes change the manager in the
 * middle of a pass, to pin down which effects that pass still reaches. Overlays have their own
 * layers, queue and update pass.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/framework/effect_manager.h"

namespace {

// An effect that logs its updates and draws and can run a step of its own.
class ProbeEffect : public Effect {
public:
    // The log is borrowed, not owned, and has to outlive each update and draw of the probe.
    ProbeEffect(std::string name, std::vector<std::string>* log)
        : name(std::move(name))
        , log(log)
    {
    }
    // Counts the frame before the hook runs, so a hook sees 1 on its first call, and logs before
    // it too. The lifetime is checked last: with a lifetime of 2 the second update still logs and
    // then marks the effect dead. Zero means the probe does not end by itself.
    void update() override
    {
        ++frame;
        log->push_back("u:" + name);
        if (onUpdate)
            onUpdate(*this);
        if (lifetime > 0 && frame >= lifetime)
            dead = true;
    }
    void draw() override
    {
        // The hook runs before the name is read for the log, so a hook that releases this effect
        // shows whether the object outlives its own step.
        if (onDraw)
            onDraw(*this);
        log->push_back("d:" + name);
    }

    std::string name;
    std::vector<std::string>* log;
    int lifetime = 0;
    std::function<void(ProbeEffect&)> onUpdate;
    std::function<void(ProbeEffect&)> onDraw;
};

class EffectManagerTest : public ::testing::Test {
protected:
    std::shared_ptr<ProbeEffect> make(const std::string& name)
    {
        return std::make_shared<ProbeEffect>(name, &log);
    }
    void drawAll()
    {
        for (int layer = 0; layer < EffectManager::LAYER_COUNT; ++layer)
            manager.drawLayer(layer);
    }
    // Hands over the entries since the last call and leaves the log empty, so each expectation
    // covers only the steps just run.
    std::vector<std::string> takeLog()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    // Destroyed after the log, since members go in reverse order, so a probe still held here must
    // not write to the log from a destructor.
    EffectManager manager;
    std::vector<std::string> log;
};

using Log = std::vector<std::string>;

TEST_F(EffectManagerTest, StartsEmptyWithRoomReserved)
{
    for (const auto& layer : manager.layers) {
        EXPECT_TRUE(layer.empty());
        EXPECT_GE(layer.capacity(), 6000u);
    }
    for (const auto& overlay : manager.overlays)
        EXPECT_GE(overlay.capacity(), 20u);
    auto e = make("a");
    EXPECT_FALSE(e->dead);
    EXPECT_EQ(e->frame, 0);
    EXPECT_EQ(e->depth, 0.0);
}

TEST_F(EffectManagerTest, UpdatesLayersInOrderAndDrawsEachLayerInOrder)
{
    // Added first but expected last: the layer number decides the order across layers, the order
    // of adding only within one.
    manager.add(make("L5"), 5);
    manager.add(make("L0a"), 0);
    manager.add(make("L0b"), 0);
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:L0a", "u:L0b", "u:L5"}));
    manager.drawLayer(0);
    EXPECT_EQ(takeLog(), (Log{"d:L0a", "d:L0b"}));
}

TEST_F(EffectManagerTest, EffectAddedToLaterLayerDuringPassUpdatesInSamePass)
{
    auto parent = make("parent");
    parent->onUpdate = [&](ProbeEffect& self) {
        // Layer 10 comes after layer 4, so the walk has yet to reach the child's layer when the
        // child is added.
        if (self.frame == 1)
            manager.add(make("child"), 10);
    };
    manager.add(parent, 4);
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:parent", "u:child"}));
}

TEST_F(EffectManagerTest, EffectAddedToSameOrEarlierLayerIsDrawnBeforeItsFirstUpdate)
{
    auto parent = make("parent");
    parent->onUpdate = [&](ProbeEffect& self) {
        if (self.frame == 1) {
            manager.add(make("early"), 4);
            manager.add(make("same"), 10);
        }
    };
    manager.add(parent, 10);
    manager.update();
    // Layer 4 had already been walked, and the walk of layer 10 leaves out what is appended while
    // it runs, so neither newcomer has updated yet.
    EXPECT_EQ(takeLog(), (Log{"u:parent"}));
    drawAll();
    EXPECT_EQ(takeLog(), (Log{"d:early", "d:parent", "d:same"}));
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:early", "u:parent", "u:same"}));
}

TEST_F(EffectManagerTest, WalkStaysValidWhileLayerGrowsPastItsReservedRoom)
{
    auto spawner = make("spawner");
    spawner->onUpdate = [&](ProbeEffect&) {
        // Growing past the capacity makes the vector move its storage, and a walk that held an
        // iterator or reference into it would then dangle.
        for (int i = 0; i < 7000; ++i)
            manager.add(make("x"), 2);
    };
    manager.add(spawner, 2);
    manager.update();
    EXPECT_EQ(takeLog().size(), 1u);
    EXPECT_EQ(manager.layers[2].size(), 7001u);
}

TEST_F(EffectManagerTest, DeadEffectIsRemovedBeforeDrawAndEvenOwnerKilledOnesUpdateOnce)
{
    auto shortLived = make("short");
    shortLived->lifetime = 2;
    auto killed = make("killed");
    manager.add(shortLived, 1);
    manager.add(killed, 1);

    manager.update();
    drawAll();
    EXPECT_EQ(takeLog(), (Log{"u:short", "u:killed", "d:short", "d:killed"}));

    killed->dead = true; // ended by its owner between passes
    manager.update();
    drawAll();
    // The second update takes "short" to its lifetime of 2, and "killed" was marked beforehand.
    // Both still update, then leave before the draw, so no "d:" entry follows.
    EXPECT_EQ(takeLog(), (Log{"u:short", "u:killed"}));
    EXPECT_TRUE(manager.layers[1].empty());
}

TEST_F(EffectManagerTest, DeadEffectsAreDrawnUntilTheNextPassRemovesThem)
{
    auto e = make("e");
    manager.add(e, 3);
    e->dead = true;
    // No update has run since the mark, and drawing does not filter on it.
    manager.drawLayer(3);
    EXPECT_EQ(takeLog(), (Log{"d:e"}));
}

TEST_F(EffectManagerTest, RemovingTheDeadKeepsTheOrderOfSurvivors)
{
    std::vector<std::shared_ptr<ProbeEffect>> effects;
    for (int i = 0; i < 6; ++i) {
        effects.push_back(make(std::to_string(i)));
        manager.add(effects.back(), 7);
    }
    effects[1]->dead = true;
    effects[4]->dead = true;
    manager.removeDead();
    std::vector<std::string> names;
    for (const auto& e : manager.layers[7])
        names.push_back(static_cast<ProbeEffect&>(*e).name);
    EXPECT_EQ(names, (Log{"0", "2", "3", "5"}));
}

TEST_F(EffectManagerTest, QueuedEffectsJoinAtCommitInQueueOrderAfterExistingOnes)
{
    manager.add(make("old"), 0);
    manager.addLater(make("q1"), 0);
    manager.addLater(make("q2"), 6);
    manager.addLater(make("q3"), 0);
    manager.update();
    drawAll();
    EXPECT_EQ(takeLog(), (Log{"u:old", "d:old"}));
    // The commit appends the queued effects to their layers without updating them, hence only draw
    // entries below.
    manager.commit();
    EXPECT_TRUE(manager.pending.empty());
    manager.drawLayer(0);
    EXPECT_EQ(takeLog(), (Log{"d:old", "d:q1", "d:q3"}));
    ASSERT_EQ(manager.layers[6].size(), 1u);
}

TEST_F(EffectManagerTest, ClearKeepsQueuedEffectsForTheNextCommit)
{
    manager.add(make("a"), 0);
    manager.add(make("b"), 12);
    manager.addLater(make("queued"), 3);
    manager.clear();
    for (const auto& layer : manager.layers)
        EXPECT_TRUE(layer.empty());
    manager.commit();
    EXPECT_EQ(manager.layers[3].size(), 1u);
}

TEST_F(EffectManagerTest, ClearLayerReleasesOnlyThatLayer)
{
    auto kept = make("kept");
    auto released = make("released");
    manager.add(kept, 2);
    manager.add(released, 4);
    std::weak_ptr<ProbeEffect> watch = released;
    // Drops the test's own reference; otherwise the weak pointer could not expire even after the
    // layer let go.
    released.reset();
    manager.clearLayer(4);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(manager.layers[2].size(), 1u);
}

TEST_F(EffectManagerTest, OverlayLayersRunApartFromTheThirteenLayers)
{
    auto frozen = make("frozen");
    auto overlay = make("overlay");
    overlay->onUpdate = [&](ProbeEffect& self) {
        if (self.frame == 1)
            manager.addOverlayLater(make("decoration"), 2);
    };
    manager.add(frozen, 0);
    manager.addOverlay(overlay, 0);

    // A paused frame: only the overlays update, and their queue commits.
    for (int i = 0; i < 3; ++i) {
        manager.updateOverlay();
        manager.commit();
        manager.commitOverlay();
    }
    EXPECT_EQ(frozen->frame, 0);
    EXPECT_EQ(overlay->frame, 3);
    ASSERT_EQ(manager.overlays[2].size(), 1u);
    // The first pass queues the decoration and the commit after it places it, so it updates in
    // passes two and three only.
    EXPECT_EQ(static_cast<ProbeEffect&>(*manager.overlays[2][0]).frame, 2);

    // Overlay additions queued while not paused wait for the overlay commit.
    manager.addOverlayLater(make("waiting"), 1);
    manager.commit();
    EXPECT_TRUE(manager.overlays[1].empty());
    EXPECT_EQ(manager.overlayPending.size(), 1u);

    manager.clearOverlay();
    for (const auto& o : manager.overlays)
        EXPECT_TRUE(o.empty());
    EXPECT_EQ(manager.layers[0].size(), 1u);
}

TEST_F(EffectManagerTest, SortingByDepthPutsTheGreatestFirst)
{
    const double depths[] = {0.5, 3.0, -1.0, 2.0, 3.5};
    for (double d : depths) {
        auto e = make("e");
        e->depth = d;
        manager.add(e, 3);
    }
    // std::sort is not stable, so the depths here all differ; equal ones would have no fixed
    // order.
    std::sort(manager.layers[3].begin(), manager.layers[3].end(), compareEffectDepth);
    std::vector<double> sorted;
    for (const auto& e : manager.layers[3])
        sorted.push_back(e->depth);
    EXPECT_EQ(sorted, (std::vector<double>{3.5, 3.0, 2.0, 0.5, -1.0}));
}

TEST_F(EffectManagerTest, ClearingFromInsideAnUpdateEndsTheWalkSafely)
{
    auto clearer = make("clearer");
    // Empties the layers while layer 0 is being walked. Neither the next effect there nor the one
    // in layer 5 may update after that.
    clearer->onUpdate = [&](ProbeEffect&) { manager.clear(); };
    manager.add(clearer, 0);
    manager.add(make("next"), 0);
    manager.add(make("later layer"), 5);
    manager.update();
    EXPECT_EQ(takeLog(), (Log{"u:clearer"}));
    for (const auto& layer : manager.layers)
        EXPECT_TRUE(layer.empty());
}

// An effect that only the manager owns may release itself (and its layer)
// from its own update or draw and still finish the step it is running;
// what it released is gone once the walk is over.
TEST_F(EffectManagerTest, EffectReleasingItselfMidStepLivesToTheEndOfTheWalk)
{
    const std::vector<std::pair<std::string, std::function<void(EffectManager&, ProbeEffect&)>>> releases = {
        {"clear", [](EffectManager& m, ProbeEffect&) { m.clear(); }},
        {"clearLayer", [](EffectManager& m, ProbeEffect&) { m.clearLayer(0); }},
        {"removeDead", [](EffectManager& m, ProbeEffect& self) {
             // removeDead takes out only marked effects, so the effect marks itself first.
             self.dead = true;
             m.removeDead();
         }},
    };
    for (const auto& entry : releases) {
        for (const bool inDraw : {false, true}) {
            SCOPED_TRACE(entry.first + (inDraw ? " in draw" : " in update"));
            auto self = make("self");
            const auto& release = entry.second;
            (inDraw ? self->onDraw : self->onUpdate) = [&](ProbeEffect& e) { release(manager, e); };
            std::weak_ptr<ProbeEffect> watch = self;
            // Moving the pointer leaves the manager as sole owner. The running hook is stored
            // inside the effect, so freeing the effect during the step would destroy the function
            // in the middle of its call.
            manager.add(std::move(self), 0);
            if (inDraw)
                manager.drawLayer(0);
            else
                manager.update();
            // The step finished on a live object and logged under its name.
            EXPECT_EQ(takeLog(), (Log{inDraw ? "d:self" : "u:self"}));
            EXPECT_TRUE(watch.expired());
            EXPECT_TRUE(manager.layers[0].empty());
        }
    }
}

} // namespace
