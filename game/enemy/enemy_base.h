// Base of every enemy: the small enemies of the stages and every boss phase.
// Enemies live in the enemy list, which updates them in spawn order, draws
// them so that they show as in spawn order, and drops them once their dead
// flag is set.
#pragma once

#include <cstdint>
#include <memory>

class EnemyBase {
public:
    EnemyBase() = default;
    virtual ~EnemyBase() = default;
    EnemyBase(const EnemyBase&) = delete;
    EnemyBase& operator=(const EnemyBase&) = delete;

    // One frame of the enemy.
    virtual void update() = 0;
    virtual void draw() = 0;
    // One animation step; called by update every animPeriod frames.
    virtual void animate() = 0;
    // A small enemy's death without items; nothing for boss phases.
    virtual void breakWithoutDrops() = 0;
    // The enemy is destroyed: items, death effects and dead for small
    // enemies; the end of the phase and its successor for boss phases.
    virtual void onBreak() = 0;

    // Body contact with the player.
    void hitTestPlayer();
    // Whether the rain special runs and this enemy stands inside its area.
    bool isInRainArea() const;

    // Liveness token for links to this enemy: effects, bullets and support
    // phases hold a weak reference to it and check it before use. It exists
    // from the constructor on, so a link can be made inside it.
    std::weak_ptr<const void> lifeToken() const { return lifeToken_; }

    bool dead = false;
    double x = 0.0;
    double y = 0.0;
    std::int32_t frame = 0;
    std::int32_t animFrame = 0;
    double bodyRadius = 0.0;
    double shotRadius = 0.0;
    std::int32_t hp = 0;
    std::int32_t maxHp = 0;
    // No contact with the player, not hit by player shots.
    bool intangible = false;
    // Player shots and bombs leave hp alone (the shot still ends).
    bool damageImmune = false;
    // Broken by EnemyList::breakFlaggedEnemies.
    bool breakable = true;
    std::int32_t animPeriod = 7;
    bool shrinkMark = false;
    double scale = 1.0;
    double markedScale = 0.0;

private:
    std::shared_ptr<const void> lifeToken_ = std::make_shared<const int>(0);
};

// A link to an enemy that notices when the enemy is gone.
template <class T>
class EnemyLink {
public:
    EnemyLink() = default;
    explicit EnemyLink(T* target)
        : target_(target)
    {
        if (target)
            token_ = target->lifeToken();
    }

    // The enemy while it still exists, else null.
    T* get() const { return token_.expired() ? nullptr : target_; }
    explicit operator bool() const { return get() != nullptr; }

private:
    T* target_ = nullptr;
    std::weak_ptr<const void> token_;
};
