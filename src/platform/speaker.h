// The speaker turned into samples: a square wave of TIMER_CLOCK_HZ / divisor
// Hz, switched by the gate, at 48,000 samples a second.  The same renderer
// feeds the audio device and the WAV recording, so what is recorded is what is
// heard.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace platform {

constexpr int SAMPLE_RATE = 48000;
// Samples in one tick of the 64 Hz game timer: the game's tick is taken as
// exactly 1/64 second on the sample clock.
constexpr int SAMPLES_PER_GAME_TICK = 750;

struct SpeakerState {
  bool gate = false;
  uint16_t divisor = 0;  // 0 counts as 65,536, as on the timer chip
  bool operator==(const SpeakerState&) const = default;
};

// Phase-continuous square wave.  The wave is averaged over each sample's
// interval (so high tones do not alias into rough noise) and the gate fades in
// and out over about a millisecond, so starts, stops and rests never click.
class ToneRenderer {
 public:
  explicit ToneRenderer(int volume_percent = 40) { set_volume(volume_percent); }
  void set_volume(int volume_percent);
  void set(SpeakerState state) { state_ = state; }
  SpeakerState state() const { return state_; }
  void render(int16_t* out, size_t count);
  void reset() { *this = ToneRenderer(volume_); }

 private:
  SpeakerState state_;
  int volume_ = 40;
  double amplitude_ = 0;
  double phase_ = 0;  // in periods, 0 <= phase < 1
  double level_ = 0;  // the gate's envelope, 0..1
};

// How many samples each tick spans: 750 at the game rate; at any other rate
// 48,000 x divisor / TIMER_CLOCK_HZ with the remainder carried, so the total
// never drifts from the rate.
class SampleClock {
 public:
  int next(uint32_t divisor);
  void reset() { remainder_ = 0; }

 private:
  uint64_t remainder_ = 0;
};

// 48 kHz mono 16-bit PCM, the header's sizes filled in at close.  Optionally
// keeps a copy of every sample in memory (for tests).
class WavWriter {
 public:
  ~WavWriter() { close(); }
  bool open(const std::string& path);  // "" = memory only
  void keep_in_memory(bool on) { keep_ = on; }
  void write(const int16_t* samples, size_t count);
  void close();
  bool active() const { return file_ != nullptr || keep_; }
  const std::vector<int16_t>& samples() const { return memory_; }

 private:
  FILE* file_ = nullptr;
  uint64_t written_ = 0;
  bool keep_ = false;
  std::vector<int16_t> memory_;
};

// A speaker change for the audio device: from sample `position` of the tick
// timeline on, the speaker is in `state`.
struct SpeakerChange {
  int64_t position;
  SpeakerState state;
};

// Lock-free queue between exactly one producer (the tick) and one consumer
// (the audio callback).  A full queue drops the newest change.
class SpeakerChangeQueue {
 public:
  static constexpr size_t CAPACITY = 4096;  // a power of two
  bool push(const SpeakerChange& change);
  bool peek(SpeakerChange& change) const;
  void pop();
  void clear() { head_ = 0, tail_ = 0; }

 private:
  SpeakerChange items_[CAPACITY];
  std::atomic<size_t> head_{0};  // next to read, written by the consumer
  std::atomic<size_t> tail_{0};  // next to write, written by the producer
};

// Renders `count` samples of the tick timeline from `position` on, each
// queued change applied at its own sample, and moves `position` on by
// `count`.  The audio device and the page play through this one routine.
void render_timeline(SpeakerChangeQueue& changes, ToneRenderer& tone, int64_t& position,
                     int16_t* out, size_t count);

}  // namespace platform
