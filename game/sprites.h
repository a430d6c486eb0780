// The game's pictures and palette. Every picture is a sprite record: width, height, then
// width x height colour bytes row by row; sets of frames follow each other and are addressed
// by byte offset. Arrays ending in "space" are erase twins (ink colour 16) or plain tiles.
#pragma once

#include <cstdint>

namespace game {

// Streamer pixels, 1 x 1.
extern const std::uint8_t streamerchar1[3];  // head, colour 255
extern const std::uint8_t streamerchar2[3];  // body, colour 61
extern const std::uint8_t streamerspace[3];

// Bomb: eight 6 x 6 frames at 0, 38, ..., 266; one twin for all of them.
extern const std::uint8_t bombchar[304];
extern const std::uint8_t bombspace[38];

// Shot: 0 right, 20 left (6 x 3); 40 up, 60 down (3 x 6);
// 80 up-right, 118 down-right, 156 down-left, 194 up-left (6 x 6).
extern const std::uint8_t firechar[232];
extern const std::uint8_t firespace[232];

// Aliens and bouncers, 14 x 8: 0 yellow, 114 green, 228 red, 342 blue, 456 bouncer;
// +570 for the second pose.
extern const std::uint8_t alienchars[1140];
extern const std::uint8_t alienspace[1140];

// Rescue digits 1..5, 7 x 8, digit n at (n - 1) * 58.
extern const std::uint8_t rescuechar[290];
extern const std::uint8_t rescuespace[290];

// Hostages, 7 x 8: 0 ordinary, 58 red, 116 converted.
extern const std::uint8_t humanchar[174];
extern const std::uint8_t humanspace[174];

// Player ship 8 x 12, its erase twin, and the 8 x 8 spare-life icon.
extern const std::uint8_t ship[98];
extern const std::uint8_t ship2[66];
extern const std::uint8_t shipspace[98];

// 8 x 8 tiles, drawn opaque.
extern const std::uint8_t space[66];       // colour 0
extern const std::uint8_t greenspace[66];  // colour 61
extern const std::uint8_t whitespace[66];  // electric obstacle
extern const std::uint8_t grayspace[66];   // colour 223
extern const std::uint8_t redspace[66];    // colour 61
extern std::uint8_t pallspace[66];         // colour 0; the one writable picture
extern const std::uint8_t bluespace[66];   // colour 69
extern const std::uint8_t underline[66];   // initial's cell on the end screen

// 256 entries of red, green, blue, each 0..63.
extern const std::uint8_t paly[768];

}  // namespace game
