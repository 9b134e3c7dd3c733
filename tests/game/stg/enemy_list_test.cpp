// The enemy list's spawn queue and the clear-out of breakable enemies.
#include "tests/game/stg/stg_fixture.h"

namespace stg_test {
namespace {

// Each test fills a bare EnemyList or link by hand, with no scene or stage, and recording enemies
// write their breaks to a shared log. Queued enemies stay out of the live list until commit moves
// them behind those already there, whether they came through addLater or straight into pending.
TEST(EnemyListTest, CommitAppendsTheQueueInOrder)
{
    Log log;
    EnemyList list;
    EXPECT_GE(list.enemies.capacity(), 300u);
    auto standing = std::make_shared<RecordingEnemy>(&log, "standing");
    auto first = std::make_shared<RecordingEnemy>(&log, "first");
    auto second = std::make_shared<RecordingEnemy>(&log, "second");
    list.enemies.push_back(standing);
    list.addLater(first);
    list.pending.push_back(second);
    EXPECT_EQ(list.enemies.size(), 1u);
    list.commit();
    ASSERT_EQ(list.enemies.size(), 3u);
    EXPECT_EQ(list.enemies[1], first);
    EXPECT_EQ(list.enemies[2], second);
    EXPECT_TRUE(list.pending.empty());
}

TEST(EnemyListTest, BreakFlaggedEnemiesBreaksEachBreakableEnemyOnce)
{
    Log log;
    EnemyList list;
    auto zako = std::make_shared<RecordingEnemy>(&log, "zako");
    auto boss = std::make_shared<RecordingEnemy>(&log, "boss");
    boss->breakable = false;
    auto ghost = std::make_shared<RecordingEnemy>(&log, "ghost");
    ghost->intangible = true;
    auto gone = std::make_shared<RecordingEnemy>(&log, "gone");
    gone->dead = true;
    list.enemies = {zako, boss, ghost, gone};

    list.breakFlaggedEnemies();
    // Being intangible does not spare an enemy; being unbreakable or already dead does. The log
    // also fixes the order, which is that of the list.
    const Log expected = {"zako.break", "ghost.break"};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(zako->dead);
    EXPECT_FALSE(boss->dead);
    EXPECT_TRUE(ghost->dead);

    // A second clear-out in the same frame breaks nothing again.
    list.breakFlaggedEnemies();
    EXPECT_EQ(log, expected);
}

TEST(EnemyListTest, LinksNoticeWhenTheirEnemyIsGone)
{
    Log log;
    auto enemy = std::make_shared<RecordingEnemy>(&log);
    EnemyLink<RecordingEnemy> link(enemy.get());
    EXPECT_EQ(link.get(), enemy.get());
    // This was the only owner, so the enemy is destroyed here and the link must answer null
    // instead of its old pointer.
    enemy.reset();
    EXPECT_EQ(link.get(), nullptr);
    EXPECT_FALSE(EnemyLink<RecordingEnemy>());
}

} // namespace
} // namespace stg_test
