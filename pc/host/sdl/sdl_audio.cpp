#include "pc/host/sdl/sdl_audio.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/media/wav.h"
#include "pc/platform.h"
#include "pc/say.h"

#if defined(__linux__)
#include <dlfcn.h>
#endif

namespace pc::sdl {
namespace {

void no_sound(const char* reason) {
  say(std::string("no sound: ") + reason);
}

#if defined(__linux__)
void say_nothing(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card alsa-lib prints a page of its own complaints before SDL gives up;
// the one line from no_sound() says enough. The library stays loaded for SDL to use.
void quiet_alsa() {
  void* lib = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
  if (!lib) return;
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(lib, "snd_lib_error_set_handler")))
    set(&say_nothing);
}
#else
void quiet_alsa() {}
#endif

}  // namespace

Speaker::Speaker(int volume, bool mute) : peak_(speaker_peak(volume)) {
  if (mute) return;
  // PulseAudio's buffer for SDL's stream is a single callback by default, which underruns
  // whenever the machine is busy, each time putting the sound further behind. A longer one
  // keeps the stream whole; the callbacks stay as short (and the timeline's lead as small).
  // Set here, before any other thread reads the environment; the user's own setting wins.
  platform::set_environment("PULSE_LATENCY_MSEC", "40", false);
  opener_ = SDL_CreateThread(&Speaker::open_thread, "zorvanix audio", this);
  if (!opener_) open();  // no thread: open it here, a little later first picture
}

int Speaker::open_thread(void* self) {
  static_cast<Speaker*>(self)->open();
  return 0;
}

Speaker::~Speaker() {
  if (opener_) SDL_WaitThread(opener_, nullptr);
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void Speaker::open() {
  quiet_alsa();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    no_sound(SDL_GetError());
    return;
  }
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = kWavRate;  // the WAV's rate, so the live output is the WAV's very samples
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 256;  // about 6 ms a buffer: the shortest the latency asks for
  want.callback = &Speaker::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (device_ == 0) {
    no_sound(SDL_GetError());
    return;
  }
  synth_ = std::make_unique<SquareSynth>(have.freq);
  synth_->set_volume(peak_);
  SDL_PauseAudioDevice(device_, 0);
}

void Speaker::callback(void* self, Uint8* stream, int len) {
  auto* speaker = static_cast<Speaker*>(self);
  speaker->timeline_.render(*speaker->synth_, reinterpret_cast<float*>(stream),
                            static_cast<std::size_t>(len) / sizeof(float), Clock::now(),
                            speaker->paused());
}

}  // namespace pc::sdl
