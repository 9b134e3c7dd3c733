// What Vossa's phases make of other subsystems: the invisible wave
// emitters, the front lines and walls of the wars, the falling scales, and
// the fish boss's phases that take over or assist.
#pragma once

class Boss;
class Vossa_spell1;
class Vossa_spell2;
class Vossa_spell3;
class Vossa_spell4;

// Emitter falling or flying along angle, spreading wave bullets across
// width; invisible (no kind, colour or scale). All on bullet layer 0.
void fireWaveEmitter(double x, double y, double speed, double width);
// Not erasable: only the end of the war clears it.
void fireWaveEmitter2(double x, double y, double speed, double angle, double width);
void fireWaveEmitter3(double x, double y, double speed, double angle, double width);

// A falling scale of the third final spell ("TYUU", "DBLUE").
void fireScale(Boss* owner, double x, double speed, double size, bool hurtsOwner, bool bell, int layer);

// The front line of the first spell across the whole field (y 352).
void addFrontLine(Vossa_spell1* spell);
// The line of one column of the five-column war, and the wall between the
// lines of columns leftColumn and leftColumn + 1.
void addColumnLine(Vossa_spell2* spell, int column);
void addColumnWall(Vossa_spell2* spell, int leftColumn);

// The fish boss's phases, queued in the enemy list at (-9999, -9999)
// (defined with the fish boss).
void queueNerelAttack2(const Boss& from);
void queueNerelSupport(Vossa_spell2* spell);
void queueNerelSupport2(Vossa_spell3* spell);
void queueNerelSupport3(Vossa_spell4* spell);
