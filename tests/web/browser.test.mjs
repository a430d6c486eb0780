// The web build in a real browser: Debian's chromium, headless, driven by playwright-core,
// against the built folder served on 127.0.0.1 by a server this test starts and ends (the
// folders it is given: harness.mjs).
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {base, browser, demoInput, levelFile, loadLevels, native, newContext, notice, openGame,
        program, replay, served, serverOutput, source, useBrowser, work} from './harness.mjs';

useBrowser();

// FNV-1a, 64 bits, as the golden digests hash.
function fnv(bytes) {
  let h = 0xcbf29ce484222325n;
  for (const b of bytes) h = BigInt.asUintN(64, (h ^ BigInt(b)) * 0x100000001b3n);
  return h.toString(16).padStart(16, '0');
}

function digestLines(file) {
  const lines = {};
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const at = line.indexOf(' ');
    if (at > 0) lines[line.slice(0, at) + (line.startsWith('file ') ? ' ' + line.split(' ')[1] : '')] = line;
  }
  return lines;
}

test('the title screen in the canvas is the native headless picture, scaled the same way',
     async () => {
  const context = await newContext();
  try {
    const page = await openGame(context);
    const script = path.join(work, 'title.txt');
    fs.writeFileSync(script, 'waitkey\n');
    const shot = path.join(work, 'title.png');
    execFileSync(program, ['--headless', '--play', script, '--screenshot', shot],
                 {cwd: work, stdio: 'pipe'});
    const size = await page.evaluate(() => {
      const c = document.getElementById('screen');
      return [c.width, c.height];
    });
    assert.ok(size[0] >= 640 && Math.abs(size[0] * 3 - size[1] * 4) < 4, `a canvas of ${size}`);
    const expected = path.join(work, 'title.rgba');
    execFileSync(path.join(native, 'tests/web/scaled_picture'),
                 [shot, String(size[0]), String(size[1]), expected]);
    const want = fs.readFileSync(expected);
    // The browser scales the sharp prescale itself, with its own linear filter: chromium's
    // places each sample in sixteenths of a pixel, where the native scaler (as a GPU) takes
    // 256ths, so a byte may be off by up to a sixteenth of the step between two neighbours
    // in each direction, at most 2 x 255 / 16 = 32. A picture a pixel off, drawn without the
    // prescale or without smoothing is further off than that at the title's sharp edges.
    const kTolerance = 32;
    // The title is drawn in steps (a busy machine takes long over its many short sleeps);
    // once the game waits for a key it stays as it is, shown at the next animation frame.
    await page.waitForFunction(() => Module.blocked, null, {timeout: 120000});
    let off = -1, largest = 0;
    for (const start = Date.now(); off !== 0 && Date.now() - start < 30000;) {
      await page.waitForTimeout(200);
      const data = Buffer.from(await page.evaluate(() => {
        const c = document.getElementById('screen');
        return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
      }));
      assert.equal(data.length, want.length);
      off = 0;
      largest = 0;
      for (let i = 0; i < want.length; i++) {
        const d = Math.abs(want[i] - data[i]);
        if (d > kTolerance) off++;
        if (d > largest) largest = d;
      }
    }
    assert.equal(off, 0, `${off} bytes of the canvas are more than ${kTolerance} off the ` +
                 `native picture (the largest by ${largest})`);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a golden demo played in the page ends as the native headless replay', async () => {
  const context = await newContext();
  try {
    for (const m of [1, 3]) {
      const page = await openGame(context, `?play=mission${m}.demo&fast`);
      await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 240000});
      const got = await page.evaluate(() => {
        const run = runs[0];
        const f = {};
        for (const [k, v] of Object.entries(run.files)) f[k] = Array.from(v);
        return {status: run.finished, files: f, frames: run.frames, turns: run.turns,
                ran: run.finishedMs - run.firstFrameMs};
      });
      // The program ran without waiting, yet gave the page a turn every few milliseconds (8 ms
      // of running, then the browser's turn) and drew as it went. The bounds leave room for a
      // busy machine's slow turns. (A whole game takes some tens of milliseconds on a fast
      // machine; its first picture is then all there is to see.)
      const ran = `a replay of ${got.ran.toFixed(0)} ms`;
      assert.ok(got.turns >= Math.floor(got.ran / 32), `${got.turns} turns given in ${ran}`);
      assert.ok(got.frames >= 1 + Math.floor(got.ran / 250), `${got.frames} frames drawn in ${ran}`);
      const want = digestLines(path.join(source, 'tests/golden/demos', `mission${m}.digest`));
      assert.equal(`status ${got.status}`, want.status);
      const [waits, clock] = Buffer.from(got.files.counts).toString().trim().split(' ');
      assert.equal(`waits ${waits}`, want.waits);
      assert.equal(`clock ${clock}`, want.clock);
      const screen = fnv([...got.files.screen, ...got.files.dac]);
      assert.equal(`screen ${screen}`, want.screen);
      const tones = Buffer.from(got.files.tones);
      const toneCount = tones.toString().split('\n').filter((l) => l).length;
      assert.equal(`tones ${toneCount} ${fnv(tones)}`, want.tones);
      const written = Object.keys(got.files).filter((k) => k.startsWith('written/'));
      const wantFiles = Object.keys(want).filter((k) => k.startsWith('file '));
      assert.equal(written.length, wantFiles.length);
      for (const k of written) {
        const name = k.slice('written/'.length);
        const bytes = got.files[k];
        assert.equal(`file ${name} ${bytes.length} ${fnv(bytes)}`, want[`file ${name}`]);
      }
      assert.deepEqual(page.problems, []);
      await page.close();
    }
  } finally {
    await context.close();
  }
});

test('a demo comes from the page\'s own site only; one it cannot play says why; the page then ' +
     'starts the game at the title', async () => {
  fs.writeFileSync(path.join(served, 'end.txt'), 'end\n');
  fs.writeFileSync(path.join(served, 'bad.demo'), 'seed 1\nbogus\n');
  // Larger than a demo can be (a sparse file): refused from its length, not read first.
  const huge = path.join(served, 'huge.demo');
  fs.writeFileSync(huge, '');
  fs.truncateSync(huge, 150 * 1024 * 1024);
  const elsewhere = base.replace('127.0.0.1', 'localhost');  // the same server, another origin
  const cases = [
    // [?play=, the run's status, the page's message]
    [base + 'end.txt', 0, /^The game has ended/],
    ['nothere.demo', 2, /^Cannot fetch the demo nothere\.demo: 404/],
    ['bad.demo', 2, /^zorvanix: bad\.demo:2: unknown line 'bogus'$/],
    ['huge.demo', 2, /^Cannot fetch the demo huge\.demo: larger than a demo can be \(64 MB/],
    ['huge.demo.stream', 2,
     /^Cannot fetch the demo huge\.demo\.stream: larger than a demo can be \(64 MB/],
    [elsewhere + 'end.txt', 2,
     /^Not played: the demo http:\/\/localhost:\d+\/end\.txt is not on this site \(http:\/\/127/],
    ['data:text/plain,end', 2, /^Not played: the demo data:text\/plain,end is not on this site/],
  ];
  const context = await newContext();
  try {
    for (const [play, status, message] of cases) {
      const page = await context.newPage();
      const problems = [], asked = [];
      page.on('pageerror', (e) => problems.push(e.message));
      page.on('request', (r) => asked.push(r.url()));
      await page.goto(base + 'index.html?play=' + encodeURIComponent(play));
      await page.waitForFunction(() => window.runs && runs.length && runs[0].finished !== null,
                                 null, {timeout: 30000});
      assert.equal(await page.evaluate(() => runs[0].finished), status, play);
      assert.match(await page.textContent('#message'), message);
      assert.deepEqual(asked.filter((url) => !url.startsWith(base)), [], 'fetched from elsewhere');
      // The next run plays no demo: it waits at the title, with the reason still shown.
      await page.waitForFunction(() => runs.length === 2 && runs[1].blocked, null,
                                 {timeout: 30000});
      assert.equal(await page.evaluate(() => runs[1].settings.play), undefined);
      assert.match(await page.textContent('#message'), message);
      assert.deepEqual(problems, []);
      await page.close();
    }
    // Sent without its length, the large demo was given up soon after the most a demo can be.
    const sent = Number(/^sent \/huge\.demo\.stream (\d+)$/m.exec(serverOutput())[1]);
    assert.ok(sent < 100 * 1024 * 1024, `${sent} bytes of the streamed demo were sent`);
  } finally {
    await context.close();
  }
});

test('keys and the locked pointer play a whole game; its table survives a reload; Escape ends',
     async () => {
  const context = await newContext();
  try {
    const page = await openGame(context, '?record');
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    await page.keyboard.press('F1');
    await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
    // The mission opens with a wipe; the ship flies once it is over.
    await page.waitForTimeout(3000);
    // A click takes the pointer; motion then steers the ship, up and to the left.
    await page.mouse.click(400, 300);
    await page.waitForFunction(() => document.pointerLockElement !== null, null,
                               {timeout: 10000});
    for (let i = 1; i <= 40; i++) {
      await page.mouse.move(400 - 3 * i, 300 - 2 * i);
      await page.waitForTimeout(20);
    }
    // Fire all round for points, so that the game's end asks for initials.
    for (const key of ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'Home', 'PageDown']) {
      await page.keyboard.down(key);
      await page.waitForTimeout(400);
      await page.keyboard.up(key);
    }
    // With no more input the ship is soon lost three times: the initials, then the table.
    await page.waitForFunction(() => Module.blocked, null, {timeout: 120000});
    await page.keyboard.type('ZQX');
    await page.waitForFunction(() => Module.readGameFile('zorvanix.sco') !== null, null,
                               {timeout: 30000});
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
    const result = await page.evaluate(() => ({
      status: runs[0].finished,
      demo: new TextDecoder().decode(runs[0].files['zorvanix.demo']),
      sco: Array.from(runs[0].readGameFile('zorvanix.sco')),
    }));
    // The program starts again at the title by itself, with the table it saved.
    await page.waitForFunction(() => runs.length === 2 && runs[1].blocked, null,
                               {timeout: 30000});
    assert.deepEqual(await page.evaluate(() => Array.from(runs[1].readGameFile('zorvanix.sco'))),
                     result.sco);
    assert.equal(result.status, 0);
    assert.deepEqual(page.problems, []);
    const sco = Buffer.from(result.sco);
    assert.match(sco.toString('latin1'), /ZQX/);

    // The demo holds the keys and the motion as they reached the game...
    assert.match(result.demo, /^key F1$/m);
    const {dx, dy} = demoInput(result.demo);
    assert.ok(dx < -60 && dy < -40, `the motion that reached the game: ${dx}, ${dy}`);
    // ...and replays natively to the same table...
    assert.deepEqual(fs.readFileSync(path.join(replay('live', result.demo), 'zorvanix.sco')), sco);
    // ...where the motion moved the ship: a picture taken a hundred waits after the last
    // motion differs from the same game's without any motion.
    const lines = result.demo.split('\n');
    const waitOf = (l) => (l.startsWith('wait ') ? Number(l.slice(5)) : -1);
    const last = lines.map((l) => l.startsWith('mouse ')).lastIndexOf(true);
    const at = Math.max(...lines.slice(0, last).map(waitOf)) + 100;
    const before = lines.findIndex((l) => waitOf(l) >= at || l === 'end');
    if (waitOf(lines[before]) === at) lines.splice(before + 1, 0, 'shot moved.png');
    else lines.splice(before, 0, `wait ${at}`, 'shot moved.png');
    const shotWith = path.join(replay('with', lines.join('\n')), 'moved.png');
    const still = lines.filter((l) => !l.startsWith('mouse ')).join('\n');
    const shotWithout = path.join(replay('without', still), 'moved.png');
    assert.ok(!fs.readFileSync(shotWith).equals(fs.readFileSync(shotWithout)),
              'the motion did not move the ship');

    // The browser kept both files: a new visit finds them.
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    const kept = await page.evaluate(() => ({
      sco: Array.from(Module.readGameFile('zorvanix.sco') || []),
      dat: (Module.readGameFile('zorvanix.dat') || []).length,
    }));
    assert.deepEqual(Buffer.from(kept.sco), sco);
    assert.ok(kept.dat > 0, 'the level file was not kept');
  } finally {
    await context.close();
  }
});

test('the speaker plays the tone timeline of the native --wav, sample for sample, at the ' +
     'volume kept in the browser\'s storage', async () => {
  const script = path.join(served, 'sound.txt');
  fs.writeFileSync(script, 'at 1500\nkey F1\nat 9000\nend\n');
  const wav = path.join(work, 'sound.wav');
  execFileSync(program, ['--headless', '--play', script, '--wav', wav, '--volume', '70'],
               {cwd: work, stdio: 'pipe'});
  const bytes = fs.readFileSync(wav);
  const want = new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2);
  const context = await newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      localStorage.setItem('zorvanix.volume', '70');
      window.heard = [];
      window.addEventListener('load', () => {
        Module.onAudio = (samples) => window.heard.push(Array.from(samples));
      });
    });
    await page.goto(base + 'index.html?play=sound.txt&rate=44100');
    // A key press lets the page start its sound; the script waits 1.5 s before its first key.
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 60000});
    const heard = (await page.evaluate(() => window.heard)).flat();
    assert.ok(want.length > 44100 * 5, `the WAV has only ${want.length} samples`);
    // What the game played before the key press could not sound (browsers allow no sound
    // before a gesture); from there on every sample is the WAV's.
    const skipped = want.length - heard.length;
    assert.ok(skipped >= 0 && skipped < 44100, `${heard.length} samples played of ${want.length}`);
    let worst = 0, loud = 0;
    for (let i = 0; i < heard.length; i++) {
      worst = Math.max(worst, Math.abs(heard[i] * 32767 - want[skipped + i]));
      if (Math.abs(want[skipped + i]) > 1000) loud++;
    }
    assert.ok(loud > 1000, 'the run made no sound to compare');
    assert.ok(worst <= 1, `the page's samples differ from the WAV's by up to ${worst} / 32767`);
  } finally {
    await context.close();
  }
});

test('the mute kept in the browser\'s storage silences the speaker\'s timeline; its button ' +
     'sounds it again', async () => {
  // The game sounds 6 to 8 s in (muted), and 11 to 13 s in (sounding again).
  const script = path.join(served, 'sound16.txt');
  fs.writeFileSync(script, 'at 1500\nkey F1\nat 16000\nend\n');
  const wav = path.join(work, 'sound40.wav');
  execFileSync(program, ['--headless', '--play', script, '--wav', wav], {cwd: work, stdio: 'pipe'});
  const bytes = fs.readFileSync(wav);
  const want = new Int16Array(bytes.buffer, bytes.byteOffset + 44, (bytes.length - 44) / 2);
  const context = await newContext();
  try {
    const page = await context.newPage();
    await page.addInitScript(() => {
      localStorage.setItem('zorvanix.mute', '1');
      window.heard = [];
      window.addEventListener('load', () => {
        Module.onAudio = (samples) => window.heard.push(Array.from(samples));
      });
    });
    await page.goto(base + 'index.html?play=sound16.txt&rate=44100');
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    assert.equal(await page.textContent('#mute'), 'Sound on');
    await page.keyboard.press('Shift');
    await page.waitForFunction(() => window.heard.flat().length > 44100 * 9, null,
                               {timeout: 30000});
    const atClick = await page.evaluate(() => window.heard.flat().length);
    await page.click('#mute');
    assert.equal(await page.textContent('#mute'), 'Mute');
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 60000});
    const heard = (await page.evaluate(() => window.heard)).flat();
    const skipped = want.length - heard.length;
    assert.ok(skipped >= 0 && skipped < 44100, `${heard.length} samples played of ${want.length}`);
    // Muted: silence where the WAV sounds.
    let loud = 0;
    for (let i = 0; i < atClick; i++) {
      assert.ok(heard[i] === 0, `sample ${i} sounded while muted: ${heard[i]}`);
      if (Math.abs(want[skipped + i]) > 1000) loud++;
    }
    assert.ok(loud > 1000, 'nothing sounded to be muted');
    // Sounding again (a moment after the click, once what was queued has played): the WAV's
    // samples, at the desktop's volume.
    let worst = 0;
    loud = 0;
    for (let i = atClick + 44100; i < heard.length; i++) {
      worst = Math.max(worst, Math.abs(heard[i] * 32767 - want[skipped + i]));
      if (Math.abs(want[skipped + i]) > 1000) loud++;
    }
    assert.ok(loud > 1000, 'nothing sounded after the mute was lifted');
    assert.ok(worst <= 1, `the page's samples differ from the WAV's by up to ${worst} / 32767`);
    assert.equal(await page.evaluate(() => localStorage.getItem('zorvanix.mute')), '0');
  } finally {
    await context.close();
  }
});

test('the game stands still while the page is hidden or has lost the focus, and goes on after',
     async () => {
  // Hidden: the browser's own signal, as when the player switches tabs. Headless, a page is
  // never hidden for real, so the page is told so.
  const show = (page, state) => page.evaluate((s) => {
    Object.defineProperty(document, 'visibilityState', {value: s, configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  }, state);
  const ways = [
    {name: 'hidden', leave: (page) => show(page, 'hidden'), back: (page) => show(page, 'visible')},
    {
      // The focus for real: playwright keeps every page focused unless told not to; then
      // another page brought to the front takes it (blur, document.hasFocus() false).
      name: 'without the focus',
      prepare: async (page) => {
        const cdp = await page.context().newCDPSession(page);
        await cdp.send('Emulation.setFocusEmulationEnabled', {enabled: false});
      },
      leave: async (page) => {
        page.other = await page.context().newPage();
        await page.other.bringToFront();
        assert.deepEqual(await page.evaluate(() => [document.hasFocus(), document.visibilityState]),
                         [false, 'visible']);
      },
      back: (page) => page.bringToFront(),
    },
  ];
  for (const way of ways) {
    const context = await newContext();
    try {
      const page = await openGame(context);
      if (way.prepare) await way.prepare(page);
      await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
      await page.evaluate(() => { Module.wakes = []; });
      await page.keyboard.press('F1');
      await page.waitForFunction(() => Module.wakes.length > 50, null, {timeout: 30000});
      await way.leave(page);
      await page.waitForTimeout(200);
      const still = await page.evaluate(() => Module.wakes.length);
      await page.waitForTimeout(1500);
      assert.equal(await page.evaluate(() => Module.wakes.length), still,
                   `the game went on ${way.name}`);
      assert.equal(await notice(page), 'paused: click to go on');
      await way.back(page);
      await page.waitForFunction((n) => Module.wakes.length > n + 50, still, {timeout: 10000});
      assert.equal(await notice(page), '');
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  }
});

test('a game running without any wait leaves the page live, and a key still reaches it',
     async () => {
  // The closest the game comes to polling the keyboard with no delay: a level file with no
  // pause in its frames, which the game's own screen invites. Two blue aliens stand still (a
  // lone one would hunt the ship) and nothing else is there, so the ship is never lost and
  // the frames never end; each one waits 0 ms and every fifteenth looks at the keyboard.
  const dat = levelFile({YELLOW: 0, GREEN: 0, RED: 0, BLUE: 0, REDNOMOVE: 0, BLUENOMOVE: 2,
                         PAUSE: 0, ELECTRIC: 0, MAXH: 0});
  const context = await newContext();
  try {
    const page = await openGame(context);
    await loadLevels(page, dat);
    const kept = await page.evaluate(() => Array.from(Module.readGameFile('zorvanix.dat')));
    assert.deepEqual(Buffer.from(kept), dat);
    // A page the program never gives a turn answers nothing: give up on it after 2 s.
    const answer = (f) => Promise.race([page.evaluate(f), new Promise((resolve, reject) => {
      setTimeout(() => reject(new Error('the page did not answer for 2 s')), 2000);
    })]);
    const pause = () => new Promise((resolve) => setTimeout(resolve, 50));
    await page.evaluate(() => { Module.wakes = []; });
    await page.keyboard.press('F1');
    // After the mission's opening wipe the frames run: turns the host gives the page without
    // having slept (wake-ups due at 0), and nothing else, mark it. (A busy machine makes the
    // wipe's own steps take such a turn now and then.)
    const framesRun = () => {
      const due = Module.wakes.filter((w, i) => i % 2 === 0);
      return due.length >= 40 && due.slice(-40).every((d) => d === 0);
    };
    for (const start = Date.now(); !(await answer(framesRun));) {
      assert.ok(Date.now() - start < 15000, 'the frames did not begin');
      await pause();
    }
    await answer(() => {
      Module.wakes = [];
      window.ticks = [];
      const tick = (t) => {
        window.ticks.push(t);
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    let slowest = 0;
    for (const start = Date.now(); Date.now() - start < 3000;) {
      const t = Date.now();
      await answer(() => 0);
      slowest = Math.max(slowest, Date.now() - t);
      await pause();
    }
    const seen = await answer(() => ({ticks: window.ticks, wakes: Module.wakes}));
    // The program slept nowhere (its host's only returns were its turns, due at once)...
    const turns = seen.wakes.filter((w, i) => i % 2 === 0);
    assert.ok(turns.length > 50 && turns.every((deadline) => deadline === 0),
              `the game waited: ${turns.length} returns, deadlines ${turns.filter((d) => d)}`);
    // ...yet the page answered at once and its animation frames kept coming.
    assert.ok(slowest < 500, `the page took ${slowest} ms to answer`);
    const gaps = seen.ticks.slice(1).map((t, i) => t - seen.ticks[i]);
    assert.ok(seen.ticks.length > 90 && Math.max(...gaps) < 250,
              `${seen.ticks.length} animation frames, gaps up to ${Math.max(...gaps)} ms`);
    // The game's own look at the keyboard still sees a key: Escape ends the run.
    await page.keyboard.press('Escape');
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 10000});
    assert.equal(await page.evaluate(() => runs[0].finished), 0);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('a first visit has the browser\'s storage open before the game starts', async () => {
  // The page opens the game's database early and hands it over; a hand-over while its
  // first-visit set-up still ran made the storage fail now and then.
  for (let i = 0; i < 4; i++) {
    const context = await newContext();
    try {
      const page = await openGame(context);
      assert.equal(await page.evaluate(() => Module.settings.dir), '/zorvanix', `visit ${i}`);
      assert.doesNotMatch(await page.textContent('#message'), /Storage is not available/);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  }
});

test('without the browser\'s storage the page says so and the game plays', async () => {
  const context = await newContext();
  try {
    await context.addInitScript(() => {
      Object.defineProperty(window, 'indexedDB', {value: undefined, configurable: true});
    });
    const page = await openGame(context);
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    assert.match(await page.textContent('#message'), /Storage is not available.*without saving/);
    await page.keyboard.press('F1');
    await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
    assert.equal(await page.evaluate(() => Module.settings.dir), undefined);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('the picture fits its room whole, in whole device pixels, and the panel fits a phone',
     async () => {
  const sizes = [
    // [width, height, device pixels per CSS pixel]
    [1280, 800, 1],
    [800, 635, 1],
    [390, 844, 3],  // a phone in portrait
    [844, 390, 3],  // and in landscape
    [1023, 767, 1.5],
  ];
  for (const [width, height, ratio] of sizes) {
    const context = await browser.newContext({viewport: {width, height},
                                              deviceScaleFactor: ratio});
    try {
      const page = await openGame(context);
      await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
      const seen = await page.evaluate(() => {
        const box = (e) => {
          const r = e.getBoundingClientRect();
          return {left: r.left, top: r.top, right: r.right, bottom: r.bottom,
                  width: r.width, height: r.height};
        };
        const c = document.getElementById('screen');
        return {
          canvas: box(c), bitmap: [c.width, c.height], stage: box(document.getElementById('stage')),
          controls: Array.from(document.querySelectorAll('#panel button:not([hidden]), #panel label, #panel input[type=range], #help'))
              .map((e) => ({name: e.id || e.textContent, ...box(e)})),
          scroll: [document.documentElement.scrollWidth, document.documentElement.scrollHeight],
        };
      });
      const at = `${width} x ${height} at ${ratio}`;
      const {canvas, stage, bitmap} = seen;
      // Whole inside its room, and as large as the room allows at 4:3...
      assert.ok(canvas.left >= stage.left && canvas.right <= stage.right + 0.01 &&
                canvas.top >= stage.top && canvas.bottom <= stage.bottom + 0.01,
                `${at}: the canvas ${JSON.stringify(canvas)} leaves its room ${JSON.stringify(stage)}`);
      const room = [Math.floor(stage.width * ratio), Math.floor(stage.height * ratio)];
      assert.ok(bitmap[0] === room[0] || bitmap[1] === room[1], `${at}: ${bitmap} in ${room}`);
      assert.ok(Math.abs(bitmap[0] * 3 - bitmap[1] * 4) < 4, `${at}: ${bitmap} is not 4:3`);
      // ...its pixels the screen's: the bitmap is the size it is shown at, placed on whole
      // device pixels.
      assert.deepEqual([canvas.width * ratio, canvas.height * ratio].map(Math.round), bitmap, at);
      const onPixel = (v) => Math.abs(v * ratio - Math.round(v * ratio)) < 0.1;  // layout's 1/64
      assert.ok(onPixel(canvas.left) && onPixel(canvas.top), `${at}: at ${canvas.left}, ${canvas.top}`);
      // Nothing of the page is cut off or needs scrolling.
      assert.ok(seen.scroll[0] <= width && seen.scroll[1] <= height, `${at}: scrolls ${seen.scroll}`);
      for (const c of seen.controls) {
        assert.ok(c.left >= 0 && c.right <= width && c.top >= 0 && c.bottom <= height && c.width > 0,
                  `${at}: ${c.name} at ${JSON.stringify(c)}`);
      }
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
  }
});

test('a resize is drawn at once, even while the program sleeps', async () => {
  // The script keeps the program asleep for a long while at the title (its next key is due
  // late), so only the page can draw the new size.
  fs.writeFileSync(path.join(served, 'sleep.txt'), 'at 600000\nend\n');
  const context = await newContext();
  try {
    const page = await openGame(context, '?play=sleep.txt');
    // The title's red letters, drawn in the canvas at its present size.
    const red = () => page.evaluate(() => {
      const c = document.getElementById('screen');
      if (c.width !== picture[0] || c.height !== picture[1]) return 0;
      const d = c.getContext('2d').getImageData(0, 0, c.width, c.height / 3).data;
      let n = 0;
      for (let i = 0; i < d.length; i += 4) if (d[i] > 150 && d[i + 1] < 50) n++;
      return n;
    });
    const drawn = async (what) => {
      for (const start = Date.now(); (await red()) < 1000;) {
        assert.ok(Date.now() - start < 30000, `${what}: the canvas was not drawn`);
        await page.waitForTimeout(100);
      }
    };
    await drawn('the title');
    // Asleep: no turn for a second (the title's own short delays are over).
    let sleeps = -1;
    for (let now = await page.evaluate(() => Module.turns); now !== sleeps;) {
      sleeps = now;
      await page.waitForTimeout(1000);
      now = await page.evaluate(() => Module.turns);
    }
    for (const [width, height] of [[640, 500], [1000, 700]]) {
      await page.setViewportSize({width, height});
      await drawn(`${width} x ${height}`);
    }
    // The program slept through it all: the page drew.
    assert.equal(await page.evaluate(() => Module.turns), sleeps);
    assert.equal(await page.evaluate(() => runs[0].finished), null);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('losing the pointer in play pauses the game until a click; Escape then ends nothing; ' +
     'the Pause key says so too', async () => {
  const context = await newContext();
  try {
    const page = await openGame(context);
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
    await page.keyboard.press('F1');
    await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
    await page.waitForTimeout(3000);  // the opening wipe
    await page.mouse.click(400, 300);
    await page.waitForFunction(() => document.pointerLockElement !== null, null,
                               {timeout: 10000});
    // As the browser's own Escape does.
    await page.evaluate(() => document.exitPointerLock());
    await page.waitForFunction(() => !document.getElementById('notice').hidden, null,
                               {timeout: 10000});
    assert.equal(await notice(page), 'paused: click to go on');
    await page.keyboard.press('Escape');
    await page.waitForTimeout(300);
    const still = await page.evaluate(() => Module.wakes.length);
    await page.waitForTimeout(1500);
    assert.equal(await page.evaluate(() => Module.wakes.length), still, 'the game went on');
    assert.equal(await notice(page), 'paused: click to go on');
    assert.equal(await page.evaluate(() => runs[0].finished), null);
    await page.mouse.click(400, 300);
    await page.waitForFunction((n) => Module.wakes.length > n + 50, still, {timeout: 10000});
    assert.equal(await notice(page), '');
    assert.equal(await page.evaluate(() => document.pointerLockElement !== null), true);
    // The Pause key: until the next key.
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => !document.getElementById('notice').hidden, null,
                               {timeout: 10000});
    assert.equal(await notice(page), 'paused: press a key to go on');
    await page.keyboard.press('Shift');  // a modifier ends no pause
    await page.waitForTimeout(300);
    assert.equal(await notice(page), 'paused: press a key to go on');
    await page.keyboard.press('KeyZ');
    await page.waitForFunction(() => document.getElementById('notice').hidden, null,
                               {timeout: 10000});
    assert.equal(await page.evaluate(() => runs.length), 1);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('losing the pointer on the game\'s own screens pauses there too, until a click; keys ' +
     'typed meanwhile reach nothing', async () => {
  // A mission whose ship is soon lost three times, standing where it starts: aliens that hunt
  // it and nothing else (each one it meets scores, so the game asks for initials).
  const dat = levelFile({YELLOW: 12, GREEN: 0, RED: 0, BLUE: 0, REDNOMOVE: 0, BLUENOMOVE: 0,
                         PAUSE: 2, ELECTRIC: 0, MAXH: 0});
  const context = await newContext();
  try {
    const page = await openGame(context, '?record');
    await loadLevels(page, dat);
    // The browser takes the pointer back while the game waits for a key; `key` is pressed
    // then, and must not reach the game. A click locks the pointer again and play goes on.
    const lose = async (key) => {
      await page.waitForFunction(() => Module.blocked, null, {timeout: 120000});
      await page.evaluate(() => document.exitPointerLock());
      await page.waitForFunction(() => !document.getElementById('notice').hidden, null,
                                 {timeout: 10000});
      assert.equal(await notice(page), 'paused: click to go on');
      await page.keyboard.press(key);
      assert.equal(await notice(page), 'paused: click to go on');
      await page.mouse.click(400, 300);
      await page.waitForFunction(() => document.getElementById('notice').hidden, null,
                                 {timeout: 10000});
      assert.equal(await page.evaluate(() => document.pointerLockElement !== null), true);
    };
    // A key that leaves a screen: once the game has slept (it does not while it waits for a
    // key, nor while paused), it has taken the key.
    const leave = async (key) => {
      await page.evaluate(() => { Module.wakes = []; });
      await page.keyboard.press(key);
      await page.waitForFunction(() => Module.wakes.length > 0, null, {timeout: 30000});
    };
    await page.mouse.click(400, 300);  // at the title
    await page.waitForFunction(() => document.pointerLockElement !== null, null,
                               {timeout: 10000});
    await lose('F2');
    await leave('F1');
    await lose('KeyA');  // the first initial
    await page.keyboard.type('ZQX');
    await page.waitForFunction(() => Module.readGameFile('zorvanix.sco') !== null, null,
                               {timeout: 30000});
    await lose('Escape');  // the table, which Escape would end
    await leave('Enter');  // to the next game's title
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    await page.evaluate(() => document.getElementById('record').click());  // stop and save
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
    const run = await page.evaluate(() => ({
      demo: new TextDecoder().decode(runs[0].files['zorvanix.demo']),
      sco: new TextDecoder('latin1').decode(runs[0].readGameFile('zorvanix.sco')),
    }));
    assert.match(run.sco, /^ZQX\r$/m);
    const {keys} = demoInput(run.demo);
    assert.deepEqual([...keys.keys()].map((k) => k.toLowerCase()).sort(),
                     ['enter', 'f1', 'q', 'x', 'z']);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('loading shows the bytes of the program that came, keeps the keys pressed meanwhile and ' +
     'says when the game is ready; the program is fetched once', async () => {
  const context = await newContext();
  try {
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(e.message));
    let release, asked = 0;
    const held = new Promise((resolve) => { release = resolve; });
    // A slow link, and a server that calls the code plain bytes.
    await page.route('**/zorvanix.wasm', async (route) => {
      asked++;
      const response = await route.fetch();
      await held;
      await route.fulfill({response, headers: {...response.headers(),
                                               'content-type': 'application/octet-stream'}});
    });
    await page.goto(base + 'index.html?record');
    await page.waitForFunction(() => !document.getElementById('notice').hidden, null,
                               {timeout: 30000});
    assert.match(await notice(page), /^Loading the game: 0 KB/);
    assert.match(await page.textContent('#help'), /^Loading: keys pressed now reach the game/);
    await page.keyboard.press('F1');
    release();
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    assert.match(await page.textContent('#help'), /^Ready\. Click the picture/);
    assert.equal(await notice(page), '');
    const size = fs.statSync(path.join(served, 'zorvanix.wasm')).size;
    assert.deepEqual(await page.evaluate(() => [loading.got, loading.total]), [size, size]);
    // The key reached the game: the mission began, and the recording holds it.
    await page.waitForFunction(() => !Module.blocked && Module.frames > 5, null, {timeout: 30000});
    await page.waitForTimeout(1000);
    await page.click('#record');  // stop and save
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
    const demo = await page.evaluate(() => new TextDecoder().decode(runs[0].files['zorvanix.demo']));
    assert.match(demo, /^key F1$/m);
    assert.equal(asked, 1, 'the program was fetched more than once');
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('opened from a file, the page says it needs a web server, and how', async () => {
  const context = await newContext();
  try {
    const page = await context.newPage();
    const problems = [], asked = [];
    page.on('pageerror', (e) => problems.push(e.message));
    page.on('request', (r) => asked.push(r.url()));
    await page.goto('file://' + path.join(served, 'index.html'));
    await page.waitForTimeout(500);
    assert.match(await page.textContent('#help'),
                 /has to come from a web server.*python3 -m http\.server 8000 --bind 127\.0\.0\.1/);
    assert.match(await notice(page), /web server/);
    assert.doesNotMatch(await page.textContent('body'), /Abort/);
    assert.deepEqual(asked.filter((u) => /zorvanix\.wasm/.test(u)), []);
    assert.deepEqual(problems, []);
  } finally {
    await context.close();
  }
});

test('a first visit\'s level file is news beside the help; the next visit has none', async () => {
  const context = await newContext();
  try {
    const page = await openGame(context);
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    await page.keyboard.press('F1');
    await page.waitForFunction(() => /New here/.test(message.textContent), null,
                               {timeout: 30000});
    assert.match(await page.textContent('#message'),
                 /^New here: the game plays its built-in levels, kept in this browser as zorvanix\.dat/);
    assert.match(await page.textContent('#help'), /F1\.\.F4 choose the mission/);
    assert.ok(await page.evaluate(() => Module.readGameFile('zorvanix.dat') !== null));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.blocked, null, {timeout: 60000});
    await page.keyboard.press('F1');
    await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
    await page.waitForTimeout(2000);
    assert.equal(await page.textContent('#message'), '');
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

// Plays mission 1 by keys to the game's end, where it asks for initials.
async function playToInitials(page) {
  await page.waitForFunction(() => Module.blocked, null, {timeout: 60000});
  await page.keyboard.press('F1');
  await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
  await page.waitForTimeout(3000);  // the mission's opening wipe
  for (const key of ['ArrowUp', 'ArrowRight', 'ArrowDown', 'ArrowLeft', 'Home', 'PageDown']) {
    await page.keyboard.down(key);
    await page.waitForTimeout(400);
    await page.keyboard.up(key);
  }
  await page.waitForFunction(() => Module.blocked, null, {timeout: 180000});
}

const textOf = (page, name) => page.evaluate((n) => {
  const bytes = Module.readGameFile(n);
  return bytes === null ? null : new TextDecoder('latin1').decode(bytes);
}, name);

test('two tabs: a level file loaded in one is taken up by the other and kept through its save; ' +
     'both tabs\' games end in the one table', async () => {
  const context = await newContext();
  try {
    const one = await openGame(context);
    const two = await openGame(context);
    // Both have read the (empty) folder before either saves anything.
    const edited = fs.readFileSync(path.join(source, 'data/zorvanix.dat'), 'latin1') +
                   '\r\nedited in one tab\r\n';
    await Promise.all([
      one.waitForNavigation(),
      one.setInputFiles('#load-dat', {name: 'zorvanix.dat', mimeType: 'text/plain',
                                      buffer: Buffer.from(edited, 'latin1')}),
    ]);
    await one.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    assert.equal(await textOf(one, 'zorvanix.dat'), edited);
    await two.waitForFunction(
        () => /edited in one tab/.test(new TextDecoder().decode(
            Module.readGameFile('zorvanix.dat') || new Uint8Array())),
        null, {timeout: 30000});

    await Promise.all([playToInitials(one), playToInitials(two)]);
    await one.keyboard.type('AAA');
    await one.waitForFunction(() => /AAA/.test(new TextDecoder().decode(
        Module.readGameFile('zorvanix.sco') || new Uint8Array())), null, {timeout: 30000});
    await one.evaluate(() => new Promise((resolve) => Module.whenSaved(resolve)));
    // The second tab's game started from an empty table: its save keeps the first one's.
    await two.keyboard.type('BBB');
    await two.waitForFunction(() => /BBB/.test(new TextDecoder().decode(
        Module.readGameFile('zorvanix.sco') || new Uint8Array())), null, {timeout: 30000});
    await two.evaluate(() => new Promise((resolve) => Module.whenSaved(resolve)));
    assert.match(await textOf(two, 'zorvanix.sco'), /AAA/);
    assert.equal(await textOf(two, 'zorvanix.dat'), edited);
    // The first tab takes up the second's save too.
    await one.waitForFunction(() => /BBB/.test(new TextDecoder().decode(
        Module.readGameFile('zorvanix.sco') || new Uint8Array())), null, {timeout: 30000});

    // What the browser keeps: both entries, and the loaded level file.
    const three = await openGame(context);
    const sco = await textOf(three, 'zorvanix.sco');
    assert.match(sco, /^AAA\r$/m);
    assert.match(sco, /^BBB\r$/m);
    assert.equal(await textOf(three, 'zorvanix.dat'), edited);
    for (const page of [one, two, three]) assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

test('the panel: the level file downloads on a first visit; a file that does not read as the ' +
     'game\'s is named and asked about before it replaces anything; the kept .bak downloads',
     async () => {
  const context = await newContext();
  try {
    const page = await openGame(context);
    await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
    const downloaded = async (button) => {
      const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
      return fs.readFileSync(await download.path(), 'latin1');
    };
    // Not written yet, and downloadable all the same: the built-in levels.
    assert.equal(await textOf(page, 'zorvanix.dat'), null);
    assert.equal(await downloaded('#save-dat'),
                 fs.readFileSync(path.join(source, 'data/zorvanix.dat'), 'latin1'));
    assert.equal(await page.isVisible('#save-bak'), false);

    // Loaded files that would not read: the visitor is asked, and a no replaces nothing.
    const load = async (input, name, text, answer) => {
      const [dialog] = await Promise.all([
        page.waitForEvent('dialog', {timeout: 30000}),
        page.setInputFiles(input, {name, mimeType: 'text/plain', buffer: Buffer.from(text)}),
      ]);
      const asked = dialog.message();
      if (answer) await dialog.accept();
      else await dialog.dismiss();
      return asked;
    };
    const cut = fs.readFileSync(path.join(source, 'data/zorvanix.dat'), 'latin1').slice(0, 400);
    assert.match(await load('#load-dat', 'cut.dat', cut, false),
                 /^cut\.dat does not read as a level file: it holds \d+ of its 1046 numbers/);
    assert.match(await page.textContent('#message'), /zorvanix\.dat is as it was\.$/);
    assert.match(await load('#load-sco', 'notes.txt', 'no table\n', false),
                 /^notes\.txt does not read as a high-score table/);
    assert.equal(await textOf(page, 'zorvanix.dat'), null);
    assert.equal(await textOf(page, 'zorvanix.sco'), null);

    // A yes loads it; the game keeps it as the .bak at its save, for download.
    await Promise.all([page.waitForNavigation(),
                       load('#load-sco', 'notes.txt', 'no table\n', true)]);
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
    assert.equal(await textOf(page, 'zorvanix.sco'), 'no table\n');
    await playToInitials(page);
    await page.keyboard.type('CCC');
    await page.waitForFunction(() => !document.getElementById('save-bak').hidden, null,
                               {timeout: 30000});
    assert.equal(await downloaded('#save-bak'), 'no table\n');
    assert.match(await textOf(page, 'zorvanix.sco'), /^CCC\r$/m);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
