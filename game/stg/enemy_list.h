// The enemies and boss phases of the shooting scene, and the queue of those
// made while the enemies are being updated (a boss phase making its
// successor), which join the list at the start of the next scene update.
#pragma once

#include <deque>
#include <memory>
#include <vector>

class EnemyBase;
class ZakoBase;

class EnemyList {
public:
    static constexpr std::size_t ENEMY_RESERVE = 300;

    EnemyList();
    ~EnemyList();
    EnemyList(const EnemyList&) = delete;
    EnemyList& operator=(const EnemyList&) = delete;

    // Queues an enemy for the next commit.
    void addLater(std::shared_ptr<EnemyBase> enemy);
    // Moves the queued enemies, oldest first, to the end of the list.
    void commit();
    // Breaks every breakable enemy (its drops, sound and death effects) and
    // marks it dead: on a player's miss and at fixed stage frames. An enemy
    // already dead is not broken again.
    void breakFlaggedEnemies();
    // Draws the enemies: every pixel ends as if each were drawn whole in
    // turn, in the list's order.
    void draw();

    std::vector<std::shared_ptr<EnemyBase>> enemies;
    std::deque<std::shared_ptr<EnemyBase>> pending;

private:
    // Zakos whose glows go first and then their own sprites (draw), each
    // with how far its own sprites reach.
    struct RunMember {
        ZakoBase* zako;
        double ownReach;
    };
    std::vector<RunMember> glowRun_;
};
