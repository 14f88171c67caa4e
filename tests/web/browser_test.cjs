// The browser version in Chromium, against the headless game.
//
//   node browser_test.cjs --site DIR --tools DIR --reference-tool PROGRAM
//        --game-dir DIR --script FILE --fast-script FILE --work DIR [--figures]
//
// 1. The headless game plays FILE (a --keys script) and saves every screen it
//    presents and every shot of the script: the reference frames.
// 2. The site is served on 127.0.0.1 and loaded in headless Chromium.  Every
//    frame the page draws is read back from the canvas, pixel by pixel.
// 3. The script is played on the page's keyboard: a shot line waits until
//    the canvas shows exactly that shot, key and type lines press keys, wait
//    lines pause.
// 4. Checked: the first two frames are the headless title and logo; every
//    headless frame appears on the canvas in the same order; the game ends
//    with the headless run's status; after the first key the sound device
//    runs and plays something; every file the game wrote is read back after
//    a reload (the browser's storage kept it).
// 5. In a fresh browser profile, the page plays the --fast-script itself in
//    its fast test mode (virtual time, one tick per wait, as headless): its
//    event trace (with every frame's hash) must equal the headless run's of
//    the same script line for line, it must draw as many frames, the first
//    few equal to the headless ones pixel for pixel, and what it wrote must
//    be read back after a reload.
// --figures also measures the page's CPU while the game waits for a key and
// the tick rate over 60 s (about 80 s in all), for the README's figures.
//
// Any failure ends the run with status 1 and says why.
'use strict';

const fs = require('fs');
const http = require('http');
const path = require('path');
const { spawnSync } = require('child_process');

// Frames of the fast run compared pixel by pixel; the rest by the trace.
const FAST_READ_BACK = 8;

function fail(message) {
  console.error('FAIL: ' + message);
  process.exit(1);
}

function options() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i < argv.length; ++i) {
    if (!argv[i].startsWith('--')) fail('unexpected argument ' + argv[i]);
    const name = argv[i].slice(2);
    if (name === 'figures') {
      out.figures = true;
    } else {
      out[name] = argv[++i];
    }
  }
  for (const name of ['site', 'tools', 'reference-tool', 'game-dir', 'script', 'fast-script', 'work']) {
    if (!out[name]) fail('--' + name + ' is missing');
  }
  return out;
}

// ------------------------------------------------------------ the script

const KEY_NAMES = {
  RETURN: 'Enter', BACKSPACE: 'Backspace', ESC: 'Escape', SPACE: ' ', TAB: 'Tab',
  END: 'End', HOME: 'Home', UP: 'ArrowUp', DOWN: 'ArrowDown', LEFT: 'ArrowLeft',
  RIGHT: 'ArrowRight', PGUP: 'PageUp', PGDN: 'PageDown', INS: 'Insert', DEL: 'Delete',
};
for (let i = 1; i <= 10; ++i) KEY_NAMES['F' + i] = 'F' + i;

function readScript(file) {
  const steps = [];
  fs.readFileSync(file, 'utf8').split('\n').forEach((raw, index) => {
    const line = raw.replace(/\r$/, '');
    const trimmed = line.trim();
    if (!trimmed || trimmed.startsWith('#')) return;
    const word = trimmed.split(/\s+/)[0];
    const rest = line.slice(line.indexOf(word) + word.length + 1);
    const argument = rest.split('#')[0].trim();
    const where = path.basename(file) + ' line ' + (index + 1);
    if (word === 'type') {
      steps.push({ kind: 'type', text: rest });
    } else if (word === 'key') {
      const name = argument.length === 1 ? argument : KEY_NAMES[argument.toUpperCase()];
      if (!name) fail(where + ': unknown key ' + argument);
      steps.push({ kind: 'key', key: name });
    } else if (word === 'wait') {
      steps.push({ kind: 'wait', seconds: Number(argument) });
    } else if (word === 'shot') {
      steps.push({ kind: 'shot', name: argument });
    } else {
      fail(where + ': unknown directive ' + word);
    }
  });
  return steps;
}

// ------------------------------------------------------------ the server

const TYPES = {
  '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png',
};

// The site at /, the folders of `extra` under their names (/NAME/...).
function serve(site, extra) {
  const server = http.createServer((request, response) => {
    const url = decodeURIComponent(request.url.split('?')[0]);
    const prefix = url.split('/')[1];
    const file = extra[prefix] ? path.join(extra[prefix], url.slice(prefix.length + 2))
                               : path.join(site, url === '/' ? 'index.html' : url);
    if (file.includes('..') || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// ------------------------------------------------------------ in the page

// Installed before the page's own scripts: every frame drawn is read back
// from the visible canvas at the centre of each of the game's pixels (the
// canvas shows them scaled, without smoothing) as one string of RGB hex.
function recorder(FAST_READ_BACK) {
  window.__test = { frames: [], times: [], exit: null };
  const rgbOf = (data, width, height, sourceWidth, sourceHeight) => {
    const parts = new Array(sourceWidth * sourceHeight);
    for (let y = 0; y < sourceHeight; ++y) {
      const cy = Math.floor(((y + 0.5) * height) / sourceHeight);
      for (let x = 0; x < sourceWidth; ++x) {
        const cx = Math.floor(((x + 0.5) * width) / sourceWidth);
        const i = (cy * width + cx) * 4;
        parts[y * sourceWidth + x] = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2])
            .toString(16).padStart(6, '0');
      }
    }
    return parts.join('');
  };
  window.__test.rgbOf = rgbOf;
  // A reference PNG decoded by the browser, in the same form as the frames.
  window.__test.load = async (url) => {
    const image = new Image();
    image.src = url;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const data = context.getImageData(0, 0, image.width, image.height).data;
    return rgbOf(data, image.width, image.height, image.width, image.height);
  };
  // Where two frames differ, for a failure message; null when they do not.
  window.__test.diff = (a, b) => {
    if (a === b) return null;
    if (!a || !b) return 'no frame to compare';
    let count = 0;
    let first = -1;
    for (let i = 0; i < a.length; i += 6) {
      if (a.substr(i, 6) !== b.substr(i, 6)) {
        if (first < 0) first = i / 6;
        ++count;
      }
    }
    return `${count} pixels differ, the first at (${first % 320}, ${Math.floor(first / 320)}): ` +
           `#${a.substr(first * 6, 6)} instead of #${b.substr(first * 6, 6)}`;
  };
  // Loads the reference frames of a folder by name into __test.refs.
  window.__test.refs = {};
  window.__test.loadAll = async (folder, names) => {
    const images = await Promise.all(names.map((n) => window.__test.load(`/${folder}/${n}.png`)));
    names.forEach((n, i) => { window.__test.refs[`${folder}/${n}`] = images[i]; });
  };
  document.addEventListener('DOMContentLoaded', () => {
    const canvas = document.getElementById('screen');
    // The fast mode draws thousands of frames in a whole game: only its
    // first few are read back (the trace names every frame by its hash).
    const readBack = new URLSearchParams(location.search).has('fast') ? FAST_READ_BACK : Infinity;
    canvas.addEventListener('trivoram-present', () => {
      let frame = null;
      if (window.__test.frames.length < readBack) {
        const context = canvas.getContext('2d');
        const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
        frame = rgbOf(data, canvas.width, canvas.height, 320, 200);
      }
      window.__test.frames.push(frame);
      window.__test.times.push(performance.now());
    });
    canvas.addEventListener('trivoram-exit', (event) => { window.__test.exit = event.detail; });
  });
}

// Compares frames in the page: `pairs` of [frame index, reference key];
// the first difference, or null.
function compareInPage(page, pairs) {
  return page.evaluate((list) => {
    for (const [index, key] of list) {
      const d = window.__test.diff(window.__test.frames[index], window.__test.refs[key]);
      if (d) return { index, key, d };
    }
    return null;
  }, pairs);
}

async function waitFor(page, what, test, seconds) {
  try {
    await page.waitForFunction(test, null, { timeout: seconds * 1000, polling: 50 });
  } catch (e) {
    fail(`waited ${seconds} s for ${what}`);
  }
}

function readTrace(page) {
  return page.evaluate(() => Module.FS.readFile('/tmp/trace.txt', { encoding: 'utf8' }));
}

// ------------------------------------------------------------ the run

async function main() {
  const o = options();
  const driver = path.join(path.resolve(o.tools), 'node_modules', 'playwright-core');
  if (!fs.existsSync(driver)) {
    fail(`playwright-core is not in ${o.tools}: ./run-tests installs it ` +
         '(scripts/setup.sh with TRIVORAM_WITH_TEST_TOOLS=1)');
  }
  const { chromium } = require(driver);
  for (const file of ['index.html', 'trivoram.js', 'trivoram.wasm', 'trivoram.data']) {
    if (!fs.existsSync(path.join(o.site, file))) fail(`the site has no ${file}: build it first`);
  }

  // The headless references, each in a fresh copy of the game directory (the
  // game writes its files there).
  const work = path.resolve(o.work);
  fs.rmSync(work, { recursive: true, force: true });
  const headlessRun = (script, name) => {
    const gameCopy = path.join(work, 'game-' + name);
    const out = path.join(work, name);
    fs.mkdirSync(gameCopy, { recursive: true });
    fs.mkdirSync(out, { recursive: true });
    for (const file of fs.readdirSync(o['game-dir'])) {
      if (/\.(dat|esi|kvq)$/.test(file)) fs.copyFileSync(path.join(o['game-dir'], file), path.join(gameCopy, file));
    }
    const run = spawnSync(path.resolve(o['reference-tool']), [gameCopy, out, path.resolve(script)],
                          { encoding: 'utf8' });
    if (run.error || run.status === null) fail('the headless reference did not run: ' + (run.error || run.signal));
    fs.copyFileSync(script, path.join(out, 'script.keys'));
    const presents = fs.readdirSync(out).filter((n) => /^present-\d+\.png$/.test(n)).sort()
        .map((n) => n.slice(0, -4));
    if (presents.length < 2) fail(`the headless run of ${script} presented fewer than two screens`);
    console.log(`headless ${name}: ${presents.length} screens, exit status ${run.status}`);
    return { dir: out, presents, status: run.status, trace: fs.readFileSync(path.join(out, 'trace.txt'), 'utf8') };
  };
  const headless = headlessRun(o.script, 'reference');
  const fast = headlessRun(o['fast-script'], 'reference-fast');
  const presents = headless.presents;

  const server = await serve(o.site, { reference: headless.dir, 'reference-fast': fast.dir });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({
    executablePath: process.env.TRIVORAM_CHROMIUM || '/usr/bin/chromium',
    args: ['--mute-audio'],
  });
  try {
    const page = await browser.newPage({ viewport: { width: 1024, height: 900 } });
    const problems = [];
    page.on('pageerror', (e) => problems.push('page error: ' + e.message));
    page.on('console', (m) => { if (m.type() === 'error') problems.push('console error: ' + m.text()); });
    await page.addInitScript(recorder, FAST_READ_BACK);
    const steps = readScript(o.script);

    await page.goto(base + 'index.html?trace');
    await waitFor(page, 'the first frame', () => window.__test.frames.length >= 1, 15);
    const firstFrameMs = await page.evaluate(() => window.__test.times[0]);
    console.log(`first frame ${firstFrameMs.toFixed(0)} ms after navigation`);

    await page.evaluate(([f, n]) => window.__test.loadAll(f, n), ['reference', presents]);
    const opening = await compareInPage(page, [[0, 'reference/' + presents[0]]]);
    if (opening) fail('the first frame is not the title: ' + opening.d);
    await waitFor(page, 'the second frame', () => window.__test.frames.length >= 2, 10);
    const logo = await compareInPage(page, [[1, 'reference/' + presents[1]]]);
    if (logo) fail('the second frame is not the logo: ' + logo.d);
    console.log('title and logo: equal to the headless frames, pixel for pixel');

    // A key no game reads (Shift makes nothing) starts the sound device; the
    // theme plays under the logo.  Tab, pressed while the logo's pause lets
    // the game flush it, must not move the page's focus.
    await page.keyboard.press('Shift');
    await page.keyboard.press('Tab');
    if (await page.evaluate(() => document.activeElement !== document.body)) {
      fail('Tab moved the focus: the browser still handles the game\'s keys');
    }
    await waitFor(page, 'the sound device to run and play', () => {
      const s = Module.trivoramPage.soundCheck();
      return s.state === 'running' && s.peak > 0.01;
    }, 5);
    console.log('sound: running, not silent');

    for (const step of steps) {
      if (step.kind === 'wait') {
        await page.waitForTimeout(step.seconds * 1000);
      } else if (step.kind === 'key') {
        await page.keyboard.press(step.key);
      } else if (step.kind === 'type') {
        // A typist's pace, as headless offers one key a tick: every echo of
        // a typed character is drawn before the next key comes.
        await page.keyboard.type(step.text, { delay: 60 });
      } else {
        await page.evaluate((n) => window.__test.loadAll('reference', [n]), step.name);
        try {
          await page.waitForFunction((key) => {
            const frames = window.__test.frames;
            return frames[frames.length - 1] === window.__test.refs[key];
          }, 'reference/' + step.name, { timeout: 15000, polling: 50 });
        } catch (e) {
          const d = await page.evaluate((key) => window.__test.diff(
              window.__test.frames[window.__test.frames.length - 1], window.__test.refs[key]),
              'reference/' + step.name);
          fail(`the canvas never showed the shot ${step.name}: ${d}`);
        }
        console.log(`shot ${step.name}: shown`);
      }
    }

    if (headless.status !== 3) {
      await waitFor(page, 'the game to end', () => window.__test.exit !== null, 20);
      const status = await page.evaluate(() => window.__test.exit);
      if (status !== headless.status) fail(`the game ended with ${status}, headless with ${headless.status}`);
    }
    const order = await page.evaluate((keys) => {
      const frames = window.__test.frames;
      let at = 0;
      for (const key of keys) {
        while (at < frames.length && frames[at] !== window.__test.refs[key]) ++at;
        if (at === frames.length) return { missing: key, count: frames.length };
      }
      return { count: frames.length };
    }, presents.map((n) => 'reference/' + n));
    if (order.missing) fail(`${order.missing} of the headless run never appeared on the canvas (in order)`);
    console.log(`all ${presents.length} headless screens appeared in order among ${order.count} frames`);

    // Storage: what the first visit wrote is there on the next.
    const written = [...(await readTrace(page)).matchAll(/ file-write (\S+)/g)].map((m) => m[1]);
    if (written.length === 0) fail('the game wrote no file, so nothing shows the storage works');
    await page.reload();
    await waitFor(page, 'the first frame after the reload', () => window.__test.frames.length >= 1, 15);
    const again = await readTrace(page);
    for (const name of new Set(written)) {
      if (!again.includes(' file-read ' + name)) fail(`${name} written on the first visit was not read after the reload`);
    }
    console.log(`storage: ${[...new Set(written)].join(', ')} kept across the reload`);

    await fastRun(browser, base, fast);
    if (o.figures) await figures(page, base);
    if (problems.length) fail(problems.join('; '));
  } finally {
    await browser.close();
    server.close();
  }
  console.log('PASS');
}

// The fast test mode in a fresh profile: the page plays the script itself.
async function fastRun(browser, base, reference) {
  const context = await browser.newContext({ viewport: { width: 400, height: 600 } });
  try {
    const page = await context.newPage();
    await page.addInitScript(recorder, FAST_READ_BACK);
    const started = Date.now();
    await page.goto(base + 'index.html?trace&fast&script=/reference-fast/script.keys');
    await waitFor(page, 'the fast run to end', () => window.__test.exit !== null, 30);
    const played = Date.now() - started;
    const status = await page.evaluate(() => window.__test.exit);
    if (status !== reference.status) fail(`the fast run ended with ${status}, headless with ${reference.status}`);
    const trace = (await readTrace(page)).split('\n');
    // The headless run saves its final screen (it has a shot folder); the
    // page has none to save it in.
    const expected = reference.trace.split('\n').filter((line) => !/ shot final$/.test(line));
    for (let i = 0; i < Math.max(trace.length, expected.length); ++i) {
      if (trace[i] !== expected[i]) {
        fail(`the fast run's trace differs at line ${i + 1}: "${trace[i]}" instead of "${expected[i]}"`);
      }
    }
    const count = await page.evaluate(() => window.__test.frames.length);
    if (count !== reference.presents.length) {
      fail(`the fast run drew ${count} frames, headless ${reference.presents.length}`);
    }
    const compared = reference.presents.slice(0, FAST_READ_BACK);
    await page.evaluate(([f, n]) => window.__test.loadAll(f, n), ['reference-fast', compared]);
    const unequal = await compareInPage(page, compared.map((n, i) => [i, 'reference-fast/' + n]));
    if (unequal) fail(`fast frame ${unequal.index + 1} is not ${unequal.key}: ${unequal.d}`);
    console.log(`fast mode: ${trace.length - 1} trace lines and ${count} frames as headless ` +
                `(the first ${compared.length} pixel for pixel); ` +
                `played in ${played} ms, checked in ${Date.now() - started - played} ms`);

    // Whatever the script made the game write (the champions register, once
    // it plays a whole game) is read back when the page is loaded again.
    const written = [...new Set(trace.map((l) => / file-write (\S+)/.exec(l)).filter((m) => m)
                                     .map((m) => m[1]))];
    await page.reload();
    try {
      await page.waitForFunction((names) => {
        if (typeof Module === 'undefined' || !Module.FS) return false;
        let text = '';
        try {
          text = Module.FS.readFile('/tmp/trace.txt', { encoding: 'utf8' });
        } catch (e) {
          return false;
        }
        return names.every((name) => text.includes(' file-read ' + name));
      }, written, { timeout: 30000, polling: 50 });
    } catch (e) {
      const again = await readTrace(page);
      const lost = written.filter((name) => !again.includes(' file-read ' + name));
      fail(`${lost.join(', ')} written in the fast run not read after the reload`);
    }
    console.log(`fast mode storage: ${written.join(', ')} kept across the reload`);
  } finally {
    await context.close();
  }
}

// The page's main-thread CPU while the logo waits for a key (the sound
// device started by a key), first while the theme plays, then once it has
// ended; and the tick rate over 60 s.
async function figures(page, base) {
  await page.goto(base + 'index.html');
  await page.waitForFunction(() => window.__test.frames.length >= 3, null, { timeout: 15000 });
  await page.keyboard.press('Shift');
  const session = await page.context().newCDPSession(page);
  await session.send('Performance.enable');
  const sample = async () => {
    const { metrics } = await session.send('Performance.getMetrics');
    const get = (n) => metrics.find((m) => m.name === n).value;
    return { task: get('TaskDuration'), time: get('Timestamp') };
  };
  const share = (a, b) => ((100 * (b.task - a.task)) / (b.time - a.time)).toFixed(2);
  const ticks = () => page.evaluate(() => [Module.trivoramPage.ticks(), performance.now()]);
  const ticksA = await ticks();
  const a = await sample();
  await page.waitForTimeout(5000);
  const b = await sample();
  console.log(`CPU while the theme plays: ${share(a, b)} % of a core`);
  await page.waitForTimeout(10000);  // the theme ends about 9 s after the logo
  const c = await sample();
  await page.waitForTimeout(20000);
  const d = await sample();
  console.log(`CPU while waiting in silence: ${share(c, d)} % of a core`);
  await page.waitForTimeout(25000);
  const ticksB = await ticks();
  const ticks64 = ticksB[0] - ticksA[0];
  const seconds = (ticksB[1] - ticksA[1]) / 1000;
  // The count is read between wake-ups, two ticks apart at the game rate.
  console.log(`ticks: ${ticks64} in ${seconds.toFixed(3)} s = ${(ticks64 / seconds).toFixed(3)} Hz; ` +
              `${(ticks64 - 64 * seconds).toFixed(1)} ticks from 64 Hz exactly (read to within 2)`);
}

main().catch((e) => fail(e.stack || String(e)));
