// The page's services to the web host, written in JavaScript (library.js).
#pragma once

#include <cstddef>

extern "C" {
void zx_web_init();
double zx_now();  // ms, the page's clock
// These three suspend the program and return to the browser until they are done.
void zx_wait_page();  // until the storage and a demo asked for are in the program's files
void zx_sleep_until(double deadline_ms);
void zx_wait_input(int timeout_ms);                                // < 0: until input comes
int zx_take_event(int* numbers, char* code, char* key, int size);  // numbers: three
int zx_page_active();
void zx_request_frame();
void zx_canvas_size(int* size);
// Puts n areas of the pw x ph RGBA picture at pixels (the sharp prescale) into the page's
// copy of it, then draws it smooth at w x h into the canvas, where the n output areas are.
// areas: n times x0, y0, x1, y1 in the picture, then n times the same in the canvas.
void zx_draw(const void* pixels, int pw, int ph, int w, int h, const int* areas, int n);
void zx_fullscreen_toggle();
void zx_pointer_release();
int zx_audio_rate();
void zx_audio_play(const float* samples, int n);
void zx_audio_hold(int held);
void zx_files_saved(const char* path);  // a file the program replaced
void zx_storage_take();                 // suspends until the tabs' lock is had
void zx_storage_give();
void zx_offer_file(const char* name, const void* data, std::size_t size);
int zx_page_setting(const char* name, char* out, int size);
void zx_blocked(int on);
void zx_paused(int reason);  // kPausedByKey..., 0: play goes on
void zx_finished(int status);
void zx_note(const char* text);  // a line to show over the picture for a moment
}

namespace pc::web {

// The kinds of zx_take_event.
enum class EventKind {
  None = 0,
  KeyDown = 1,  // numbers[0]: modifier bits (web_keys.h), code and key named
  KeyUp = 2,
  Motion = 3,    // numbers: dx, dy
  Button = 4,    // numbers: button bit, 1 pressed / 0 released
  Activity = 5,  // the page was hidden or shown, lost or got the focus
  Lock = 6,      // numbers[0]: 1 when the pointer is now locked to the canvas
  Resize = 7,
  Sound = 8,       // numbers: the volume 0..100, 1 when muted
  Pad = 9,         // numbers: pad, 1 plugged in / 0 pulled out
  PadButton = 10,  // numbers: pad, button (the standard gamepad's number), 1 down / 0 up
  PadAxis = 11,    // numbers: pad, axis (PadAxis), value
};

// Why the game is paused, for the page.
inline constexpr int kPausedByKey = 1, kPausedAway = 2, kPausedPointer = 3;

}  // namespace pc::web
