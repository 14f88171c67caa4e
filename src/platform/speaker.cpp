/*
 * Turns speaker states into 48 kHz samples. ToneRenderer makes a faded, interval-averaged square
 * wave, and SampleClock says how many samples each tick spans. WavWriter stores samples in a RIFF
 * file, in memory, or both. SpeakerChangeQueue is a one-producer, one-consumer ring that
 * render_timeline drains, splitting its output at each change's sample so the tone switches
 * exactly there.
 */
#include "platform/speaker.h"

#include <algorithm>
#include <cmath>

#include "platform/platform.h"

namespace platform {

namespace {

// A square wave is as loud as its peak: full volume peaks at about -8.7 dBFS,
// the default of 40 at about -16.7 dBFS, near where other programs play.
constexpr double FULL_SCALE = 12000.0;
// The envelope moves 1/48 per sample, so a full fade from 0 to 1 takes 48 samples.
constexpr double FADE_STEP = 1.0 / 48.0;  // 48 samples = 1 ms

// Integral of the square wave (+1 in the first half period, -1 in the second)
// from 0 to x, for 0 <= x < 1.
double square_integral(double x) { return x < 0.5 ? x : 1.0 - x; }

// Low byte first, as WAV needs: 36 in 4 bytes is written 0x24 00 00 00.
void put_le(FILE* f, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) std::fputc(static_cast<int>((value >> (8 * i)) & 0xFF), f);
}

}  // namespace

void ToneRenderer::set_volume(int volume_percent) {
  volume_ = std::clamp(volume_percent, 0, 100);
  // Volume 40 gives 12000 x 40 / 100 = 4800 peak.
  amplitude_ = FULL_SCALE * volume_ / 100.0;
}

void ToneRenderer::render(int16_t* out, size_t count) {
  const uint32_t divisor = state_.divisor == 0 ? 65536u : state_.divisor;
  const double step = static_cast<double>(TIMER_CLOCK_HZ) / divisor / SAMPLE_RATE;
  const double target = state_.gate ? 1.0 : 0.0;
  if (target == 0.0 && level_ == 0.0) {
    // Silence, the usual case: only the wave's phase moves on.
    std::fill(out, out + count, int16_t{0});
    phase_ += step * static_cast<double>(count);
    // Phase is kept in [0, 1) through silence too, so a tone that starts again continues its wave.
    phase_ -= std::floor(phase_);
    return;
  }
  for (size_t i = 0; i < count; ++i) {
    if (level_ < target) {
      level_ = std::min(target, level_ + FADE_STEP);
    } else if (level_ > target) {
      level_ = std::max(target, level_ - FADE_STEP);
    }
    // Example: phase 0.4 and step 0.2 give end 0.6, and (0.4 - 0.4) / 0.2 = 0, since the interval
    // is half +1 and half -1.
    double end = phase_ + step;
    end -= std::floor(end);
    double value = 0;
    if (level_ > 0) {
      // Mean of the wave over this sample's interval; whole periods add 0.
      value = (square_integral(end) - square_integral(phase_)) / step;
      value = std::clamp(value, -1.0, 1.0);
    }
    phase_ = end;
    out[i] = static_cast<int16_t>(std::lround(value * level_ * amplitude_));
  }
}

int SampleClock::next(uint32_t divisor) {
  // The game rate returns a fixed 750 and leaves the remainder untouched.
  if (divisor == GAME_TIMER_DIVISOR) return SAMPLES_PER_GAME_TICK;
  // The carried remainder makes the summed counts match the exact rate over many ticks.
  remainder_ += static_cast<uint64_t>(SAMPLE_RATE) * divisor;
  const uint64_t whole = remainder_ / TIMER_CLOCK_HZ;
  remainder_ %= TIMER_CLOCK_HZ;
  return static_cast<int>(whole);
}

bool WavWriter::open(const std::string& path) {
  close();
  written_ = 0;
  memory_.clear();
  if (path.empty()) return true;
  file_ = std::fopen(path.c_str(), "wb");
  if (!file_) return false;
  // RIFF header; the two sizes are written again at close.
  std::fputs("RIFF", file_);
  // 36 is the RIFF size with no data yet.
  put_le(file_, 36, 4);
  std::fputs("WAVEfmt ", file_);
  put_le(file_, 16, 4);
  put_le(file_, 1, 2);  // PCM
  put_le(file_, 1, 2);  // mono
  put_le(file_, SAMPLE_RATE, 4);
  // Byte rate is two bytes per mono sample; then block align 2 and 16 bits.
  put_le(file_, SAMPLE_RATE * 2, 4);
  put_le(file_, 2, 2);
  put_le(file_, 16, 2);
  std::fputs("data", file_);
  put_le(file_, 0, 4);
  return true;
}

void WavWriter::write(const int16_t* samples, size_t count) {
  if (keep_) memory_.insert(memory_.end(), samples, samples + count);
  if (!file_) return;
  // Bytes are built by hand so the file is little-endian whatever the host's order.
  uint8_t bytes[2 * 1024];
  while (count > 0) {
    const size_t n = std::min<size_t>(count, 1024);
    for (size_t i = 0; i < n; ++i) {
      const auto v = static_cast<uint16_t>(samples[i]);
      bytes[2 * i] = static_cast<uint8_t>(v & 0xFF);
      bytes[2 * i + 1] = static_cast<uint8_t>(v >> 8);
    }
    std::fwrite(bytes, 2, n, file_);
    samples += n;
    count -= n;
    written_ += n;
  }
}

void WavWriter::close() {
  if (!file_) return;
  // Clamped so that 36 plus the data size still fits in 32 bits.
  const uint64_t data_bytes = std::min<uint64_t>(written_ * 2, 0xFFFFFFFFu - 36);
  // Offset 4 holds the RIFF size and offset 40 the data size.
  std::fseek(file_, 4, SEEK_SET);
  put_le(file_, static_cast<uint32_t>(36 + data_bytes), 4);
  std::fseek(file_, 40, SEEK_SET);
  put_le(file_, static_cast<uint32_t>(data_bytes), 4);
  std::fclose(file_);
  file_ = nullptr;
}

bool SpeakerChangeQueue::push(const SpeakerChange& change) {
  const size_t tail = tail_.load(std::memory_order_relaxed);
  // The unsigned difference counts queued items even after the indices wrap.
  if (tail - head_.load(std::memory_order_acquire) >= CAPACITY) return false;
  // CAPACITY is a power of two, so the mask replaces a modulo.
  items_[tail & (CAPACITY - 1)] = change;
  // Release publishes the item before the new tail is seen.
  tail_.store(tail + 1, std::memory_order_release);
  return true;
}

bool SpeakerChangeQueue::peek(SpeakerChange& change) const {
  const size_t head = head_.load(std::memory_order_relaxed);
  if (head == tail_.load(std::memory_order_acquire)) return false;
  change = items_[head & (CAPACITY - 1)];
  return true;
}

void SpeakerChangeQueue::pop() {
  head_.store(head_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

void render_timeline(SpeakerChangeQueue& changes, ToneRenderer& tone, int64_t& position,
                     int16_t* out, size_t count) {
  size_t done = 0;
  while (done < count) {
    SpeakerChange change;
    // Changes at or before `position`, including late ones, are applied at once.
    while (changes.peek(change) && change.position <= position) {
      tone.set(change.state);
      changes.pop();
    }
    size_t chunk = count - done;
    // Example: position 100, next change at 130, count 64: 30 samples, then the change, then 34.
    if (changes.peek(change))
      chunk = std::min<size_t>(chunk, static_cast<size_t>(change.position - position));
    tone.render(out + done, chunk);
    done += chunk;
    position += static_cast<int64_t>(chunk);
  }
}

}  // namespace platform
