// The page around the game: the canvas and its size, the console shown in
// text mode, the sound device, full screen, and the start of the game itself
// (trivoram.js, which the web backend connects to through
// Module.trivoramPage).
//
// Address words: ?off starts with the game's sound off, ?mono in monochrome,
// ?volume=N sets the speaker's volume (0-100, default 40).  For tests: ?trace
// writes the platform's event trace to /tmp/trace.txt inside the page,
// ?script=URL plays that key script (the --keys language), ?fast runs virtual
// time as the headless game does (one tick per wait, no sound).
(function () {
  'use strict';

  const WIDTH = 320;
  const HEIGHT = 200;
  const SAMPLE_RATE = 48000;

  const stage = document.getElementById('stage');
  const canvas = document.getElementById('screen');
  const consoleView = document.getElementById('console');
  const status = document.getElementById('status');
  const soundButton = document.getElementById('sound');
  const fullscreenButton = document.getElementById('fullscreen');

  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    status.textContent = 'This browser cannot run WebAssembly, which the game needs. ' +
        'Any current version of Chrome, Edge, Firefox or Safari can.';
    return;
  }

  // ------------------------------------------------------------ screen

  // The game draws into a 320 x 200 picture; the canvas shows it at 4:3 (the
  // old monitor's pixels were 1.2 times as tall as wide), scaled to whole
  // device pixels without smoothing, so every pixel stays sharp.
  const source = document.createElement('canvas');
  source.width = WIDTH;
  source.height = HEIGHT;
  const sourceContext = source.getContext('2d');
  const picture = sourceContext.createImageData(WIDTH, HEIGHT);
  const context = canvas.getContext('2d', { alpha: false });
  let graphics = true;
  let shownAny = false;

  function fit() {
    const full = document.fullscreenElement === stage;
    const room = full ? [window.innerWidth, window.innerHeight]
                      : [window.innerWidth - 24, window.innerHeight - 120];
    const cssWidth = Math.max(WIDTH, Math.floor(Math.min(room[0], (room[1] * 4) / 3)));
    const cssHeight = Math.round((cssWidth * 3) / 4);
    const ratio = window.devicePixelRatio || 1;
    canvas.style.width = cssWidth + 'px';
    canvas.style.height = cssHeight + 'px';
    canvas.width = Math.round(cssWidth * ratio);
    canvas.height = Math.round(cssHeight * ratio);
    consoleView.style.width = cssWidth + 'px';
    consoleView.style.height = cssHeight + 'px';
    draw();
  }

  function draw() {
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#000';
    context.fillRect(0, 0, canvas.width, canvas.height);
    if (shownAny) context.drawImage(source, 0, 0, canvas.width, canvas.height);
  }

  function present(rgba) {
    picture.data.set(rgba);
    sourceContext.putImageData(picture, 0, 0);
    if (!shownAny) {
      shownAny = true;
      status.style.display = 'none';
    }
    draw();
    canvas.dispatchEvent(new CustomEvent('trivoram-present'));
  }

  function showGraphics(on) {
    graphics = on;
    canvas.style.display = on ? 'block' : 'none';
    consoleView.style.display = on ? 'none' : 'block';
  }

  window.addEventListener('resize', fit);
  document.addEventListener('fullscreenchange', () => {
    fullscreenButton.textContent = document.fullscreenElement ? 'Leave full screen' : 'Full screen';
    fit();
  });

  function toggleFullscreen() {
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
    } else if (stage.requestFullscreen) {
      stage.requestFullscreen().catch(() => {});
    }
  }

  // ------------------------------------------------------------ sound

  // Browsers start sound only after the player's first key or click.  The
  // game renders the speaker's samples itself; they reach the device through
  // an audio worklet, or where that is missing (a page served without HTTPS
  // from another machine) through the older script processor.
  const sound = {
    context: null,
    node: null,
    gain: null,
    ready: false,
    muted: false,
    fallback: null,  // the script processor's queue
  };

  function startSound() {
    if (sound.context) {
      if (sound.context.state !== 'running') sound.context.resume().catch(() => {});
      return;
    }
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) {
      soundButton.textContent = 'No sound in this browser';
      return;
    }
    sound.context = new Context({ sampleRate: SAMPLE_RATE, latencyHint: 'interactive' });
    sound.gain = sound.context.createGain();
    sound.gain.gain.value = sound.muted ? 0 : 1;
    sound.analyser = sound.context.createAnalyser();
    sound.analyser.fftSize = 2048;
    sound.gain.connect(sound.analyser);
    sound.analyser.connect(sound.context.destination);
    const connect = (node) => {
      sound.node = node;
      node.connect(sound.gain);
      sound.ready = true;
      showSoundState();
    };
    if (sound.context.audioWorklet && window.isSecureContext) {
      sound.context.audioWorklet.addModule('speaker.js')
          .then(() => connect(new AudioWorkletNode(sound.context, 'trivoram-speaker',
                                                   { outputChannelCount: [1] })))
          .catch(() => connect(scriptProcessor()));
    } else {
      connect(scriptProcessor());
    }
    sound.context.onstatechange = showSoundState;
    sound.context.resume().catch(() => {});
  }

  function scriptProcessor() {
    sound.fallback = new SpeakerQueue();
    sound.fallback.cushion = 4096;  // the processor asks for 2,048 at a time
    sound.fallback.limit = 16384;
    const node = sound.context.createScriptProcessor(2048, 0, 1);
    node.onaudioprocess = (event) => sound.fallback.pull(event.outputBuffer.getChannelData(0));
    return node;
  }

  // A batch of samples (Int16Array, only valid during the call) or a count
  // of silent ones.  For the worklet they are gathered to about 30 ms and
  // sent as one array: each message to the audio thread costs the page more
  // than the samples themselves.
  const GATHER = 1400;
  let gathered = new Int16Array(4096);
  let gatheredLength = 0;

  function playSamples(batch) {
    if (!sound.ready || sound.context.state !== 'running') return;
    const silent = typeof batch === 'number';
    const length = silent ? batch : batch.length;
    if (sound.fallback) {
      sound.fallback.push(silent ? batch : batch.slice());
      return;
    }
    if (gatheredLength + length > gathered.length) {
      const bigger = new Int16Array(2 * (gatheredLength + length));
      bigger.set(gathered.subarray(0, gatheredLength));
      gathered = bigger;
    }
    if (silent) {
      gathered.fill(0, gatheredLength, gatheredLength + length);
    } else {
      gathered.set(batch, gatheredLength);
    }
    gatheredLength += length;
    if (gatheredLength < GATHER) return;
    const message = gathered.slice(0, gatheredLength);
    sound.node.port.postMessage(message, [message.buffer]);
    gatheredLength = 0;
  }

  // What the sound device is doing: its state and the loudest sample of the
  // last 2,048 it played (0..1).  For tests and the curious.
  function soundCheck() {
    if (!sound.context) return { state: 'not started', peak: 0 };
    const data = new Float32Array(sound.analyser.fftSize);
    sound.analyser.getFloatTimeDomainData(data);
    let peak = 0;
    for (const v of data) peak = Math.max(peak, Math.abs(v));
    return { state: sound.context.state, peak };
  }

  function showSoundState() {
    if (!sound.context) return;
    const running = sound.context.state === 'running';
    soundButton.textContent = !running ? 'Sound: press to start'
                                       : sound.muted ? 'Sound: off' : 'Sound: on';
  }

  soundButton.addEventListener('click', () => {
    if (sound.context && sound.context.state === 'running') {
      sound.muted = !sound.muted;
      sound.gain.gain.value = sound.muted ? 0 : 1;
    }
    startSound();
    showSoundState();
    soundButton.blur();  // keys go to the game, not to the button
  });
  fullscreenButton.addEventListener('click', () => {
    toggleFullscreen();
    fullscreenButton.blur();
  });
  window.addEventListener('keydown', startSound, true);
  window.addEventListener('pointerdown', startSound, true);

  // ------------------------------------------------------------ the game

  const query = new URLSearchParams(window.location.search);
  const args = ['--dir', '/game'];
  if (query.has('trace')) args.push('--trace', '/tmp/trace.txt');
  const volume = query.get('volume');
  if (volume !== null && /^\d+$/.test(volume)) args.push('--volume', volume);
  const script = query.get('script');
  if (script) args.push('--keys', '/tmp/session.keys');
  if (query.has('off')) args.push('OFF');
  if (query.has('mono')) args.push('MONO');

  function addLine(text) {
    consoleView.textContent += text + '\n';
  }

  window.Module = {
    arguments: args,
    print: (text) => {
      addLine(text);
      console.log(text);
    },
    printErr: (text) => console.warn(text),
    onExit: (code) => {
      // The closing screen stays up unless the game left a message.
      if (!consoleView.textContent.trim()) showGraphics(true);
      document.getElementById('ended').style.display = 'block';
      canvas.dispatchEvent(new CustomEvent('trivoram-exit', { detail: code }));
    },
    onAbort: (what) => {
      status.style.display = 'block';
      status.textContent = 'The game stopped with an error: ' + what;
    },
    trivoramPage: {
      present,
      showGraphics,
      sound: playSamples,
      toggleFullscreen,
      soundCheck,
      ticks: () => window.Module._trivoram_ticks(),
      fast: query.has('fast'),
      stopped: () => {
        if (sound.context) sound.context.suspend().catch(() => {});
      },
    },
  };
  // The end of the program unwinds the game's stack with an exception that
  // is no error.
  const isExit = (what) => what && what.name === 'ExitStatus';
  window.addEventListener('error', (event) => {
    if (isExit(event.error)) event.preventDefault();
  });
  window.addEventListener('unhandledrejection', (event) => {
    if (isExit(event.reason)) event.preventDefault();
  });
  document.getElementById('again').addEventListener('click', () => window.location.reload());

  function load() {
    const element = document.createElement('script');
    element.src = 'trivoram.js';
    element.onerror = () => {
      status.textContent = 'The game could not be loaded (trivoram.js is missing).';
    };
    document.body.appendChild(element);
  }

  fit();
  if (script) {
    fetch(script).then((response) => response.text()).then((text) => {
      window.Module.preRun = [() => window.Module.FS.writeFile('/tmp/session.keys', text)];
      load();
    });
  } else {
    load();
  }
})();
