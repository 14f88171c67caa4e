// The sound device's end of the speaker.  The game renders the speaker's
// samples itself (48 kHz mono) and hands them over in small batches; silence
// comes as a bare count of samples.  They are
// played with a short cushion, so that the game's irregular wake-ups never
// leave a gap.  Loaded twice: as the audio worklet, and on the page for
// browsers that offer only the older script processor.
class SpeakerQueue {
  constructor() {
    this.batches = [];    // Int16Array, or a number of silent samples
    this.offset = 0;      // read position in batches[0]
    this.waiting = 0;     // samples queued
    this.playing = false; // false while the cushion fills
    this.cushion = 2400;  // samples held before playing starts: 50 ms
    this.limit = 14400;   // more than this waiting (300 ms) and the oldest go
  }

  static lengthOf(batch) {
    return typeof batch === 'number' ? batch : batch.length;
  }

  push(batch) {
    this.batches.push(batch);
    this.waiting += SpeakerQueue.lengthOf(batch);
    while (this.waiting > this.limit) {
      this.waiting -= SpeakerQueue.lengthOf(this.batches[0]) - this.offset;
      this.batches.shift();
      this.offset = 0;
    }
  }

  // Fills `out` (floats); silence when the queue runs dry, and then the
  // cushion fills again before playing goes on.
  pull(out) {
    if (!this.playing && this.waiting >= this.cushion) this.playing = true;
    let i = 0;
    while (this.playing && i < out.length && this.waiting > 0) {
      const batch = this.batches[0];
      const length = SpeakerQueue.lengthOf(batch);
      const n = Math.min(out.length - i, length - this.offset);
      if (typeof batch === 'number') {
        out.fill(0, i, i + n);
      } else {
        for (let k = 0; k < n; ++k) out[i + k] = batch[this.offset + k] / 32768;
      }
      i += n;
      this.offset += n;
      this.waiting -= n;
      if (this.offset === length) {
        this.batches.shift();
        this.offset = 0;
      }
    }
    if (i < out.length) {
      out.fill(0, i);
      this.playing = false;
    }
  }
}

if (typeof registerProcessor === 'function') {
  class SpeakerProcessor extends AudioWorkletProcessor {
    constructor() {
      super();
      this.queue = new SpeakerQueue();
      this.queue.cushion = 3600;  // batches come about every 30 ms
      this.port.onmessage = (event) => this.queue.push(event.data);
    }

    process(inputs, outputs) {
      this.queue.pull(outputs[0][0]);
      return true;
    }
  }
  registerProcessor('trivoram-speaker', SpeakerProcessor);
}
