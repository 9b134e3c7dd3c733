// A shooting scene on the null backends with Halde or Pomelin as the
// current player, plain enemies placed by hand and ordinary bullets, and a
// frame step that runs the player's own part of a scene update.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "game/bullet/shot.h"
#include "game/enemy/enemy_base.h"
#include "game/framework/globals.h"
#include "game/player/player_shot.h"
#include "game/stg/enemy_list.h"
#include "game/stg/item_base.h"
#include "game/stg/stg_scene.h"
#include "tests/game/stg/stg_fixture.h"
#include "tests/support/audio_files.h"

namespace player_test {

// An enemy that stands where it is put and does nothing by itself.
class StillEnemy : public EnemyBase {
public:
    void update() override {}
    void draw() override {}
    void animate() override {}
    void breakWithoutDrops() override {}
    void onBreak() override { dead = true; }
};

// An ordinary bullet that stays where it is put.
class StillBullet : public Shot {
public:
    explicit StillBullet(const ShotArgs& args)
        : Shot(args)
    {
    }
    void update() override {}
};

class StillItem : public ItemBase {
public:
    StillItem()
        : ItemBase(200.0, 300.0)
    {
    }
    void update() override {}
    void draw() override {}
    void drawMarker() override {}
    void collect() override {}
};

template <class Character>
class CharacterTest : public stg_test::StgSceneTest {
protected:
    void SetUp() override
    {
        StgSceneTest::SetUp();
        if (HasFatalFailure())
            return;
        setPlaySettings(Character::kName, difficulty());
        startGameQuietly();
        g_player.reset();
        g_player = std::make_unique<typename Character::Class>(scene);
        g_random.seed(7);

        // Short silent stand-ins for the sounds the characters play.
        const auto wav = audio_test::makeWav(1, 44100, 16, audio_test::silence(0.05, 44100, 1));
        for (const char* name : {"PLAYERSHOT_TALK", "BOMB", "BIG_NOISE", "KATA", "BIG_EXPLODE", "SMALL", "EXPLODE",
                 "BOSS_BREAK_MID", "DAMAGE_CHANCE", "DAMAGE_NORMAL"}) {
            const std::string path = std::string("se/") + name + ".wav";
            audio_test::writeFile(path, wav);
            g_audio->loadSE(name, path.c_str());
        }
    }

    // Voices of a sound started by the overwriting call, or by the plain
    // one.
    static std::size_t overwriteVoices(const std::string& name) { return g_audio->countSEVoices(name, true); }
    static std::size_t plainVoices(const std::string& name) { return g_audio->countSEVoices(name, false); }

    virtual std::string difficulty() const { return "NORMAL"; }

    typename Character::Class& player() { return static_cast<typename Character::Class&>(*g_player); }

    std::shared_ptr<StillEnemy> addEnemy(double x, double y, int hp = 100, double shotRadius = 16.0)
    {
        auto enemy = std::make_shared<StillEnemy>();
        enemy->x = x;
        enemy->y = y;
        enemy->hp = hp;
        enemy->maxHp = hp;
        enemy->shotRadius = shotRadius;
        g_enemyList->enemies.push_back(enemy);
        return enemy;
    }

    static std::shared_ptr<StillBullet> addBullet(double x, double y, int layer = 0, bool erasable = true)
    {
        ShotArgs args;
        args.x = x;
        args.y = y;
        args.kind = "TSUBU";
        args.colour = "RED";
        args.erasable = erasable;
        auto bullet = std::make_shared<StillBullet>(args);
        g_bulletManager->add(bullet, layer);
        return bullet;
    }

    // One frame of the player's part of the scene update: the shot (when
    // asked, with the shot key's held count), the options and bomb
    // objects, the shot pass and the effect pass.
    void step(int shotHeld = -1)
    {
        if (shotHeld >= 0) {
            g_input->resetInput(4, shotHeld);
            g_player->shoot();
        }
        g_player->updateOptions();
        updatePlayerShotList(*g_playerShots);
        g_effectManager->update();
    }

    void steps(int count)
    {
        for (int i = 0; i < count; ++i)
            step();
    }

    // The effects of one class on an effect layer.
    template <class T>
    static std::vector<T*> effectsIn(int layer)
    {
        std::vector<T*> found;
        for (const auto& effect : g_effectManager->layers[static_cast<std::size_t>(layer)]) {
            if (auto* typed = dynamic_cast<T*>(effect.get()))
                found.push_back(typed);
        }
        return found;
    }

    template <class T>
    static std::vector<T*> shotsOf()
    {
        std::vector<T*> found;
        for (const auto& shot : *g_playerShots) {
            if (auto* typed = dynamic_cast<T*>(shot.get()))
                found.push_back(typed);
        }
        return found;
    }
};

} // namespace player_test
