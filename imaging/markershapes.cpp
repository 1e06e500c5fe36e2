// The byte codes of the 112 built-in marker shapes, written by
// tools/markershapes.py: 0 a plus, 1 and 2 thin and thick filled crosses,
// 3 to 6 diamonds, 7 to 10 squares, 11 and 12 a circle and a disc, 13 to
// 27 triangles pointing up, down, right and left (outline, ring, filled),
// 28 to 30 x marks, 31 to 38 stars, 39 to 50 crosses and x marks with
// squares and circles, 51 to 59 half-filled triangles, squares and narrow
// diamonds, 60 to 71 arrows (over the letter N in 64, 69 and 71), 72 to 75
// small circles on a stem, 76 to 81 half-filled circles and crescents, 82
// to 107 circles with 2, 4, 6 or 8 rays (outline, filled, half-filled),
// 108 to 111 half-filled squares and octagons.

#include "markershapes.h"

namespace ima {
namespace {

// clang-format off
constexpr signed char kShape0[] = {1, 2, 0, -64, 0, 64, 1, 2, -64, 0, 64, 0, 0};
// One closed polygon walks round the whole cross, so the arms and the centre are covered once. The
// 6 is half the width of an arm, which is therefore 12 units wide, and kShape2 has 16 in its
// place. The count of 12 is the number of corners, without a return to the first. It has to match
// the pairs that follow: with a wrong count a reader would take coordinates for commands.
constexpr signed char kShape1[] = {2, 12, -6, -64, 6, -64, 6, -6, 64, -6, 64, 6, 6, 6, 6, 64, -6, 64, -6, 6, -64, 6, -64, -6, -6, -6, 0};
constexpr signed char kShape2[] = {2, 12, -16, -64, 16, -64, 16, -16, 64, -16, 64, 16, 16, 16, 16, 64, -16, 64, -16, 16, -64, 16, -64, -16, -16, -16, 0};
// A polyline is not closed for its reader, so an outline spells out its return: four corners make
// a count of 5, the last pair equal to the first. The filled form, kShape6, has the same corners
// with a count of 4.
constexpr signed char kShape3[] = {1, 5, 0, -64, 64, 0, 0, 64, -64, 0, 0, -64, 0};
// The ring is a single polygon. It goes round the outer diamond by way of the right corner, steps
// in from (0, -64) to (0, -52), and goes round the inner one by way of the left corner. The
// opposite directions keep the middle empty under the even-odd and the winding fill rule alike,
// and the step in and the closing edge lie on each other, so they add no area. kShape5 differs in
// the inner size, 32 for 52.
constexpr signed char kShape4[] = {2, 10, 0, -64, 64, 0, 0, 64, -64, 0, 0, -64, 0, -52, -52, 0, 0, 52, 52, 0, 0, -52, 0};
constexpr signed char kShape5[] = {2, 10, 0, -64, 64, 0, 0, 64, -64, 0, 0, -64, 0, -32, -32, 0, 0, 32, 32, 0, 0, -32, 0};
constexpr signed char kShape6[] = {2, 4, 0, -64, 64, 0, 0, 64, -64, 0, 0};
constexpr signed char kShape7[] = {1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
// Built as kShape4 is, the inner square walked against the outer one. The band is 64 - 56 = 8
// units wide, and 32 in kShape9.
constexpr signed char kShape8[] = {2, 10, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, -56, -56, -56, 56, 56, 56, 56, -56, -56, -56, 0};
constexpr signed char kShape9[] = {2, 10, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, -32, -32, -32, 32, 32, 32, 32, -32, -32, -32, 0};
constexpr signed char kShape10[] = {2, 4, -64, -64, 64, -64, 64, 64, -64, 64, 0};
constexpr signed char kShape11[] = {3, 2, -64, -64, 64, 64, 0};
constexpr signed char kShape12[] = {4, 2, -64, -64, 64, 64, 0};
// A base of 126 and a height of 110 make the sides about 126.8 long, so the triangle is
// equilateral to within a unit.
constexpr signed char kShape13[] = {1, 4, 0, -55, 63, 55, -63, 55, 0, -55, 0};
// The inner apex lies 14 units below the outer one while the base is 8 thick. Measured squarely to
// a slanted side, those 14 units come to about 7, so the band looks nearly even all round.
constexpr signed char kShape14[] = {2, 8, 0, -55, 64, 55, -64, 55, 0, -55, 0, -41, -50, 47, 50, 47, 0, -41, 0};
constexpr signed char kShape15[] = {2, 4, 0, -55, 63, 55, -63, 55, 0, -55, 0};
// This is kShape13 with both coordinates negated, a half turn, which keeps the direction of
// travel.
constexpr signed char kShape16[] = {1, 4, 0, 55, -63, -55, 63, -55, 0, 55, 0};
constexpr signed char kShape17[] = {2, 8, 0, 55, -63, -55, 63, -55, 0, 55, 0, 41, 50, -47, -50, -47, 0, 41, 0};
constexpr signed char kShape18[] = {2, 4, 0, 55, -63, -55, 63, -55, 0, 55, 0};
// A quarter turn of kShape13, (x, y) becoming (-y, x): its corner (63, 55) turns into (-55, 63).
// Negating both coordinates of this one gives kShape22.
constexpr signed char kShape19[] = {1, 4, 55, 0, -55, 63, -55, -63, 55, 0, 0};
constexpr signed char kShape20[] = {2, 8, 55, 0, -55, 63, -55, -63, 55, 0, 41, 0, -47, -50, -47, 50, 41, 0, 0};
constexpr signed char kShape21[] = {2, 4, 55, 0, -55, 63, -55, -63, 55, 0, 0};
constexpr signed char kShape22[] = {1, 4, -55, 0, 55, -63, 55, 63, -55, 0, 0};
constexpr signed char kShape23[] = {2, 8, -55, 0, 55, -63, 55, 63, -55, 0, -41, 0, 47, 50, 47, -50, -41, 0, 0};
constexpr signed char kShape24[] = {2, 4, -55, 0, 55, -63, 55, 63, -55, 0, 0};
constexpr signed char kShape25[] = {1, 4, 0, -64, 32, 64, -32, 64, 0, -64, 0};
// In so sharp an apex the inner corner must sit 24 units down, at -40, to leave about 6 units of
// band beside it.
constexpr signed char kShape26[] = {2, 8, 0, -64, 32, 64, -32, 64, 0, -64, 0, -40, -20, 52, 20, 52, 0, -40, 0};
constexpr signed char kShape27[] = {2, 4, 0, -64, 32, 64, -32, 64, 0, -64, 0};
constexpr signed char kShape28[] = {1, 2, -64, -64, 64, 64, 1, 2, 64, -64, -64, 64, 0};
// These are the corners of kShape1 turned by 45 degrees: (6, -64) goes to (70/√2, -58/√2), about
// (49.5, -41.0), stored as (49, -41). The arms thus keep their length and stop short of the
// corners of the box, which the thin x of kShape28 reaches.
constexpr signed char kShape29[] = {2, 12, 41, -49, 49, -41, 8, 0, 49, 41, 41, 49, 0, 8, -41, 49, -49, 41, -8, 0, -49, -41, -41, -49, 0, -8, 0};
constexpr signed char kShape30[] = {2, 12, 24, -41, 41, -24, 16, 0, 41, 24, 24, 41, 0, 16, -24, 41, -41, 24, -16, 0, -41, -24, -24, -41, 0, -16, 0};
// Tips about 64 from the centre alternate with notches about 25 from it. A notch such as (14, -21)
// has the y of the tip beside it, (61, -21), which keeps that edge level. Ten corners and the
// return make 11.
constexpr signed char kShape31[] = {1, 11, 0, -64, 14, -21, 61, -21, 23, 7, 38, 51, 0, 24, -38, 51, -23, 7, -61, -21, -14, -21, 0, -64, 0};
// The five tips are joined by going to every second one, so the line crosses itself and shows the
// pentagon inside. The path is kept as a polyline: filled, its middle would depend on the fill
// rule.
constexpr signed char kShape32[] = {1, 6, 0, -64, 38, 52, -61, -20, 61, -20, -38, 52, 0, -64, 0};
constexpr signed char kShape33[] = {2, 10, 0, -64, 14, -21, 61, -21, 23, 7, 38, 51, 0, 24, -38, 51, -23, 7, -61, -21, -14, -21, 0};
constexpr signed char kShape34[] = {1, 13, 0, -64, 19, -32, 55, -32, 37, 0, 55, 32, 19, 32, 0, 64, -18, 32, -55, 32, -37, 0, -55, -32, -19, -32, 0, -64, 0};
constexpr signed char kShape35[] = {2, 12, 0, -64, 19, -32, 55, -32, 37, 0, 55, 32, 19, 32, 0, 64, -18, 32, -55, 32, -37, 0, -55, -32, -19, -32, 0};
// Two separate triangles, whose sides stay visible where they cross, unlike the single contour of
// kShape34.
constexpr signed char kShape36[] = {1, 4, 0, -64, 55, 32, -55, 32, 0, -64, 1, 4, 0, 64, -55, -32, 55, -32, 0, 64, 0};
constexpr signed char kShape37[] = {1, 17, 0, -64, 11, -28, 45, -45, 28, -11, 64, 0, 28, 11, 45, 45, 11, 28, 0, 64, -11, 28, -45, 45, -28, 11, -64, 0, -28, -11, -45, -45, -11, -28, 0, -64, 0};
constexpr signed char kShape38[] = {2, 16, 0, -64, 11, -28, 45, -45, 28, -11, 64, 0, 28, 11, 45, 45, 11, 28, 0, 64, -11, 28, -45, 45, -28, 11, -64, 0, -28, -11, -45, -45, -11, -28, 0};
constexpr signed char kShape39[] = {1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 1, 2, 0, -64, 0, 64, 1, 2, -64, 0, 64, 0, 0};
constexpr signed char kShape40[] = {1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 1, 2, -64, -64, 64, 64, 1, 2, 64, -64, -64, 64, 0};
constexpr signed char kShape41[] = {3, 2, -64, -64, 64, 64, 1, 2, 0, -64, 0, 64, 1, 2, -64, 0, 64, 0, 0};
// The ends of the x are at 45 because 64/√2 is about 45.3, which puts them on the circle. In
// kShape40 they go to 64, the corners of the square.
constexpr signed char kShape42[] = {3, 2, -64, -64, 64, 64, 1, 2, -45, -45, 45, 45, 1, 2, 45, -45, -45, 45, 0};
constexpr signed char kShape43[] = {1, 2, 0, -64, 0, 64, 1, 2, -64, 0, 64, 0, 1, 2, -45, -45, 45, 45, 1, 2, 45, -45, -45, 45, 0};
// The two filled quarters meet in the centre point alone and are separate polygons. The outline
// comes last, so that a reader taking the commands in order draws it over the edges of the fills.
constexpr signed char kShape44[] = {2, 4, -64, -64, 0, -64, 0, 0, -64, 0, 2, 4, 0, 0, 64, 0, 64, 64, 0, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape45[] = {6, 4, -64, -64, 64, 64, -64, 0, 0, -64, 6, 4, -64, -64, 64, 64, 64, 0, 0, 64, 3, 2, -64, -64, 64, 64, 0};
constexpr signed char kShape46[] = {3, 2, -40, -40, 40, 40, 1, 2, 0, -64, 0, 64, 1, 2, -64, 0, 64, 0, 0};
// The lines of the plus end at 56, the inner edge of the frame, and do not run into the band.
constexpr signed char kShape47[] = {2, 10, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, -56, -56, -56, 56, 56, 56, 56, -56, -56, -56, 1, 2, 0, -56, 0, 56, 1, 2, -56, 0, 56, 0, 0};
constexpr signed char kShape48[] = {1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 3, 2, -48, -48, 48, 48, 0};
constexpr signed char kShape49[] = {3, 2, -64, -64, 64, 64, 1, 5, -45, -45, 45, -45, 45, 45, -45, 45, -45, -45, 0};
constexpr signed char kShape50[] = {2, 4, 0, -64, 64, -64, 64, 0, 0, 0, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape51[] = {2, 3, 0, -55, 0, 55, -63, 55, 1, 4, 0, -55, 63, 55, -63, 55, 0, -55, 0};
constexpr signed char kShape52[] = {2, 3, 0, -55, 63, 55, 0, 55, 1, 4, 0, -55, 63, 55, -63, 55, 0, -55, 0};
// The fill starts at half the height, y = 0, where a side of the triangle is at 63 · 55 / 110 =
// 31.5, rounded to 32. Its upper corners therefore lie on the outline drawn after it.
constexpr signed char kShape53[] = {2, 4, -32, 0, 32, 0, 63, 55, -63, 55, 1, 4, 0, -55, 63, 55, -63, 55, 0, -55, 0};
constexpr signed char kShape54[] = {2, 4, -64, -64, 0, -64, 0, 64, -64, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape55[] = {2, 4, 0, -64, 64, -64, 64, 64, 0, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape56[] = {2, 4, -64, -64, 64, -64, 64, 0, -64, 0, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape57[] = {2, 4, -64, 0, 64, 0, 64, 64, -64, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape58[] = {2, 3, 0, -64, 0, 64, -32, 0, 1, 5, 0, -64, 32, 0, 0, 64, -32, 0, 0, -64, 0};
constexpr signed char kShape59[] = {2, 3, 0, -64, 32, 0, 0, 64, 1, 5, 0, -64, 32, 0, 0, 64, -32, 0, 0, -64, 0};
constexpr signed char kShape60[] = {1, 3, -24, -24, 0, -64, 24, -24, 1, 2, 0, -64, 0, 64, 0};
constexpr signed char kShape61[] = {1, 3, 24, 24, 0, 64, -24, 24, 1, 2, 0, 64, 0, -64, 0};
constexpr signed char kShape62[] = {1, 3, 24, -24, 64, 0, 24, 24, 1, 2, 64, 0, -64, 0, 0};
constexpr signed char kShape63[] = {1, 3, -24, 24, -64, 0, -24, -24, 1, 2, -64, 0, 64, 0, 0};
// The shaft ends at y = 32, where the diagonal of the N, from (-30, 0) to (30, 64), passes x = 0.
// A shaft of another length would stop short of the letter or cut through it.
constexpr signed char kShape64[] = {1, 3, -20, -20, 0, -64, 20, -20, 1, 2, 0, -64, 0, 32, 1, 4, -30, 64, -30, 0, 30, 64, 30, 0, 0};
// Seven corners, head and shaft in one polygon. kShape66 negates both coordinates, kShape67 is a
// quarter turn and kShape68 negates that one, so a change to the proportions has to be carried
// through all four and into the outline, kShape70.
constexpr signed char kShape65[] = {2, 7, 0, -64, 28, -20, 8, -20, 8, 64, -8, 64, -8, -20, -28, -20, 0};
constexpr signed char kShape66[] = {2, 7, 0, 64, -28, 20, -8, 20, -8, -64, 8, -64, 8, 20, 28, 20, 0};
constexpr signed char kShape67[] = {2, 7, 64, 0, 20, 28, 20, 8, -64, 8, -64, -8, 20, -8, 20, -28, 0};
constexpr signed char kShape68[] = {2, 7, -64, 0, -20, -28, -20, -8, 64, -8, 64, 8, -20, 8, -20, 28, 0};
constexpr signed char kShape69[] = {2, 7, 0, -64, 20, -28, 6, -28, 6, 32, -6, 32, -6, -28, -20, -28, 1, 4, -30, 64, -30, 0, 30, 64, 30, 0, 0};
constexpr signed char kShape70[] = {1, 8, 0, -64, 28, -20, 8, -20, 8, 64, -8, 64, -8, -20, -28, -20, 0, -64, 0};
constexpr signed char kShape71[] = {1, 8, 0, -64, 20, -28, 6, -28, 6, 32, -6, 32, -6, -28, -20, -28, 0, -64, 1, 4, -30, 64, -30, 0, 30, 64, 30, 0, 0};
// The circle has a radius of 24 about (0, -40). The stem begins at -16, the lowest point of the
// circle, and so leaves the inside empty.
constexpr signed char kShape72[] = {3, 2, -24, -64, 24, -16, 1, 2, 0, -16, 0, 64, 0};
constexpr signed char kShape73[] = {4, 2, -24, -64, 24, -16, 1, 2, 0, -16, 0, 64, 0};
constexpr signed char kShape74[] = {3, 2, -24, 16, 24, 64, 1, 2, 0, 16, 0, -64, 0};
constexpr signed char kShape75[] = {4, 2, -24, 16, 24, 64, 1, 2, 0, 16, 0, -64, 0};
// The two pies have the same box and the same two rays in opposite order, so they cover opposite
// halves. The order of the rays decides which part of the ellipse is meant: kShape78 and kShape79
// differ in nothing else.
constexpr signed char kShape76[] = {5, 4, -64, -64, 64, 64, 0, -64, 0, 64, 6, 4, -64, -64, 64, 64, 0, 64, 0, -64, 0};
constexpr signed char kShape77[] = {6, 4, -64, -64, 64, 64, 0, 64, 0, -64, 3, 2, -64, -64, 64, 64, 0};
constexpr signed char kShape78[] = {6, 4, -64, -64, 64, 64, -64, 0, 64, 0, 3, 2, -64, -64, 64, 64, 0};
constexpr signed char kShape79[] = {6, 4, -64, -64, 64, 64, 64, 0, -64, 0, 3, 2, -64, -64, 64, 64, 0};
// Both arcs are given as points, as no command has a curved inner edge. Thirteen points 15 degrees
// apart go up the left side at radius 64, for instance (-17, 62), and thirteen come back along an
// ellipse with a half width of 29. These 26 points are what kMaxShapePoints allows, so finer steps
// would need a larger constant.
constexpr signed char kShape80[] = {2, 26, 0, 64, -17, 62, -32, 55, -45, 45, -55, 32, -62, 17, -64, 0, -62, -17, -55, -32, -45, -45, -32, -55, -17, -62, 0, -64, 0, -64, 7, -62, 14, -55, 20, -45, 25, -32, 28, -17, 29, 0, 28, 17, 25, 32, 20, 45, 14, 55, 7, 62, 0, 64, 0};
constexpr signed char kShape81[] = {2, 26, 0, 64, 17, 62, 32, 55, 45, 45, 55, 32, 62, 17, 64, 0, 62, -17, 55, -32, 45, -45, 32, -55, 17, -62, 0, -64, 0, -64, -7, -62, -14, -55, -20, -45, -25, -32, -28, -17, -29, 0, -28, 17, -25, 32, -20, 45, -14, 55, -7, 62, 0, 64, 0};
// The rays begin at 32, on the edge of the circle, and end at the box. Starting them at the centre
// would draw lines through the open circle.
constexpr signed char kShape82[] = {3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, -32, 0, -64, 0, 0};
constexpr signed char kShape83[] = {4, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, -32, 0, -64, 0, 0};
// Here the filled half comes first, then the whole circle as an outline, then the rays.
constexpr signed char kShape84[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, -32, 0, -64, 0, 0};
constexpr signed char kShape85[] = {3, 2, -32, -32, 32, 32, 1, 2, 0, 32, 0, 64, 1, 2, 0, -32, 0, -64, 0};
constexpr signed char kShape86[] = {4, 2, -32, -32, 32, 32, 1, 2, 0, 32, 0, 64, 1, 2, 0, -32, 0, -64, 0};
constexpr signed char kShape87[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 0, 32, 0, 64, 1, 2, 0, -32, 0, -64, 0};
// Diagonal rays keep the lengths of the level ones: 32/√2 and 64/√2 are about 22.6 and 45.3,
// rounded to 23 and 45.
constexpr signed char kShape88[] = {3, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, -23, -45, -45, 0};
constexpr signed char kShape89[] = {4, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, -23, -45, -45, 0};
constexpr signed char kShape90[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, -23, -45, -45, 0};
constexpr signed char kShape91[] = {3, 2, -32, -32, 32, 32, 1, 2, -23, 23, -45, 45, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape92[] = {4, 2, -32, -32, 32, 32, 1, 2, -23, 23, -45, 45, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape93[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, -23, 23, -45, 45, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape94[] = {3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 0, 32, 0, 64, 1, 2, -32, 0, -64, 0, 1, 2, 0, -32, 0, -64, 0};
constexpr signed char kShape95[] = {4, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 0, 32, 0, 64, 1, 2, -32, 0, -64, 0, 1, 2, 0, -32, 0, -64, 0};
constexpr signed char kShape96[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 0, 32, 0, 64, 1, 2, -32, 0, -64, 0, 1, 2, 0, -32, 0, -64, 0};
constexpr signed char kShape97[] = {3, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, 23, -45, 45, 1, 2, -23, -23, -45, -45, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape98[] = {4, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, 23, -45, 45, 1, 2, -23, -23, -45, -45, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape99[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 23, 23, 45, 45, 1, 2, -23, 23, -45, 45, 1, 2, -23, -23, -45, -45, 1, 2, 23, -23, 45, -45, 0};
// Six rays 60 degrees apart: half of 32 is 16 and 32 · √3/2 is about 27.7, hence (16, 28), and the
// outer end is (32, 55). kShape103 exchanges x and y, which puts two rays on the vertical.
constexpr signed char kShape100[] = {3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 16, 28, 32, 55, 1, 2, -16, 28, -32, 55, 1, 2, -32, 0, -64, 0, 1, 2, -16, -28, -32, -55, 1, 2, 16, -28, 32, -55, 0};
constexpr signed char kShape101[] = {4, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 16, 28, 32, 55, 1, 2, -16, 28, -32, 55, 1, 2, -32, 0, -64, 0, 1, 2, -16, -28, -32, -55, 1, 2, 16, -28, 32, -55, 0};
constexpr signed char kShape102[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 16, 28, 32, 55, 1, 2, -16, 28, -32, 55, 1, 2, -32, 0, -64, 0, 1, 2, -16, -28, -32, -55, 1, 2, 16, -28, 32, -55, 0};
constexpr signed char kShape103[] = {3, 2, -32, -32, 32, 32, 1, 2, 28, 16, 55, 32, 1, 2, 0, 32, 0, 64, 1, 2, -28, 16, -55, 32, 1, 2, -28, -16, -55, -32, 1, 2, 0, -32, 0, -64, 1, 2, 28, -16, 55, -32, 0};
constexpr signed char kShape104[] = {4, 2, -32, -32, 32, 32, 1, 2, 28, 16, 55, 32, 1, 2, 0, 32, 0, 64, 1, 2, -28, 16, -55, 32, 1, 2, -28, -16, -55, -32, 1, 2, 0, -32, 0, -64, 1, 2, 28, -16, 55, -32, 0};
constexpr signed char kShape105[] = {6, 4, -32, -32, 32, 32, 0, 32, 0, -32, 3, 2, -32, -32, 32, 32, 1, 2, 28, 16, 55, 32, 1, 2, 0, 32, 0, 64, 1, 2, -28, 16, -55, 32, 1, 2, -28, -16, -55, -32, 1, 2, 0, -32, 0, -64, 1, 2, 28, -16, 55, -32, 0};
constexpr signed char kShape106[] = {3, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 23, 23, 45, 45, 1, 2, 0, 32, 0, 64, 1, 2, -23, 23, -45, 45, 1, 2, -32, 0, -64, 0, 1, 2, -23, -23, -45, -45, 1, 2, 0, -32, 0, -64, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape107[] = {4, 2, -32, -32, 32, 32, 1, 2, 32, 0, 64, 0, 1, 2, 23, 23, 45, 45, 1, 2, 0, 32, 0, 64, 1, 2, -23, 23, -45, 45, 1, 2, -32, 0, -64, 0, 1, 2, -23, -23, -45, -45, 1, 2, 0, -32, 0, -64, 1, 2, 23, -23, 45, -45, 0};
constexpr signed char kShape108[] = {2, 3, -64, -64, 64, -64, -64, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
constexpr signed char kShape109[] = {2, 3, 64, -64, 64, 64, -64, 64, 1, 5, -64, -64, 64, -64, 64, 64, -64, 64, -64, -64, 0};
// Corners at (±24, ±59) and (±59, ±24) lie about 64 from the centre, which makes the octagon
// regular to within rounding. The fill takes four neighbouring corners, and its closing edge is
// the vertical from (-24, -59) to (-24, 59).
constexpr signed char kShape110[] = {2, 4, -24, 59, -59, 24, -59, -24, -24, -59, 1, 9, 24, -59, 59, -24, 59, 24, 24, 59, -24, 59, -59, 24, -59, -24, -24, -59, 24, -59, 0};
constexpr signed char kShape111[] = {2, 4, 24, -59, 59, -24, -59, -24, -24, -59, 1, 9, 24, -59, 59, -24, 59, 24, 24, 59, -24, 59, -59, 24, -59, -24, -24, -59, 24, -59, 0};
// The position in this table is the shape number, so moving an entry changes what existing numbers
// draw. An entry too many does not compile, but one too few would leave a null pointer at the end.
// No lengths are kept: a reader stops at a 0 in the place of a command and must step over the
// points by their count, since coordinates may be 0 too.
constexpr const signed char *kShapes[kMarkerShapes] = {
    kShape0,
    kShape1,
    kShape2,
    kShape3,
    kShape4,
    kShape5,
    kShape6,
    kShape7,
    kShape8,
    kShape9,
    kShape10,
    kShape11,
    kShape12,
    kShape13,
    kShape14,
    kShape15,
    kShape16,
    kShape17,
    kShape18,
    kShape19,
    kShape20,
    kShape21,
    kShape22,
    kShape23,
    kShape24,
    kShape25,
    kShape26,
    kShape27,
    kShape28,
    kShape29,
    kShape30,
    kShape31,
    kShape32,
    kShape33,
    kShape34,
    kShape35,
    kShape36,
    kShape37,
    kShape38,
    kShape39,
    kShape40,
    kShape41,
    kShape42,
    kShape43,
    kShape44,
    kShape45,
    kShape46,
    kShape47,
    kShape48,
    kShape49,
    kShape50,
    kShape51,
    kShape52,
    kShape53,
    kShape54,
    kShape55,
    kShape56,
    kShape57,
    kShape58,
    kShape59,
    kShape60,
    kShape61,
    kShape62,
    kShape63,
    kShape64,
    kShape65,
    kShape66,
    kShape67,
    kShape68,
    kShape69,
    kShape70,
    kShape71,
    kShape72,
    kShape73,
    kShape74,
    kShape75,
    kShape76,
    kShape77,
    kShape78,
    kShape79,
    kShape80,
    kShape81,
    kShape82,
    kShape83,
    kShape84,
    kShape85,
    kShape86,
    kShape87,
    kShape88,
    kShape89,
    kShape90,
    kShape91,
    kShape92,
    kShape93,
    kShape94,
    kShape95,
    kShape96,
    kShape97,
    kShape98,
    kShape99,
    kShape100,
    kShape101,
    kShape102,
    kShape103,
    kShape104,
    kShape105,
    kShape106,
    kShape107,
    kShape108,
    kShape109,
    kShape110,
    kShape111,
};
// clang-format on

}  // namespace

// A number outside the table, such as -1 or 112, gives the plus of kShape0, so a caller needs no
// check for null. The range is tested before the table is indexed. The codes are static data: the
// pointer stays valid for the whole run and must not be freed.
const signed char *MarkerShape(int shape) { return shape >= 0 && shape < kMarkerShapes ? kShapes[shape] : kShape0; }

}  // namespace ima
