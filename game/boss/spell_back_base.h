// Base of the spell-card backgrounds. While one is shown the shooting scene
// updates it and draws it in place of the stage background.
#pragma once

class SpellBackBase {
public:
    SpellBackBase() = default;
    virtual ~SpellBackBase() = default;
    SpellBackBase(const SpellBackBase&) = delete;
    SpellBackBase& operator=(const SpellBackBase&) = delete;

    virtual void update() = 0;
    virtual void draw() = 0;

    int frame = 0;
};
