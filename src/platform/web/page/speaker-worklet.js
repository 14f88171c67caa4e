// The sound device's end of the speaker: plays the samples the game renders
// (48 kHz mono, posted in small batches) with a short cushion, so that the
// game's irregular wake-ups never leave a gap.
const CUSHION = 2400;  // samples held before playing starts: 50 ms
const LIMIT = 14400;   // more than this waiting (300 ms) and the oldest go

class SpeakerProcessor extends AudioWorkletProcessor {
  constructor() {
    super();
    this.queue = [];
    this.offset = 0;      // read position in queue[0]
    this.waiting = 0;     // samples queued
    this.playing = false; // false while the cushion fills
    this.port.onmessage = (event) => {
      this.queue.push(event.data);
      this.waiting += event.data.length;
      while (this.waiting > LIMIT) this.dropFirst();
    };
  }

  dropFirst() {
    this.waiting -= this.queue[0].length - this.offset;
    this.queue.shift();
    this.offset = 0;
  }

  process(inputs, outputs) {
    const out = outputs[0][0];
    if (!this.playing && this.waiting >= CUSHION) this.playing = true;
    let i = 0;
    while (this.playing && i < out.length && this.waiting > 0) {
      const batch = this.queue[0];
      const n = Math.min(out.length - i, batch.length - this.offset);
      out.set(batch.subarray(this.offset, this.offset + n), i);
      i += n;
      this.offset += n;
      this.waiting -= n;
      if (this.offset === batch.length) {
        this.queue.shift();
        this.offset = 0;
      }
    }
    if (i < out.length) {
      out.fill(0, i);
      this.playing = false;  // ran dry: fill the cushion again
    }
    return true;
  }
}

registerProcessor('trivoram-speaker', SpeakerProcessor);
