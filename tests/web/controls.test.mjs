// The page's touch controls and game pads in chromium: a whole game by touch alone on an
// emulated phone, and one with an emulated standard gamepad, each to the high-score table.
// The server, the browser and the folders they are given: harness.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {browser, demoInput, newContext, openGame as openPage, replay, useBrowser}
    from './harness.mjs';

useBrowser();

// Counts what would take the pointer: nothing on a touch device may ask for it.
function countPointerLocks() {
  window.pointerLocks = 0;
  const ask = Element.prototype.requestPointerLock;
  Element.prototype.requestPointerLock = function() {
    window.pointerLocks++;
    return ask.apply(this, arguments);
  };
}

// The game loaded and recording, at its title. In the page, keysReached(name) counts how
// often a key has reached the game so far, from the demo being recorded.
async function openGame(context, setUp) {
  const page = await openPage(context, '?record', setUp);
  await page.waitForFunction(() => Module.blocked, null, {timeout: 30000});
  await page.evaluate(() => {
    window.keysReached = (name) => {
      const bytes = Module.readRecording();
      const lines = bytes ? new TextDecoder().decode(bytes).split('\n') : [];
      return lines.filter((l) => l === 'key ' + name).length;
    };
  });
  return page;
}

// Waits for the end screen's table, then ends the run; returns what the run left. The page
// then starts the program again at its title, where `again` must choose a mission.
async function tableAndEnd(page, end, again) {
  await page.waitForFunction(() => runs[0].readGameFile('zorvanix.sco') !== null, null,
                             {timeout: 30000});
  await end();
  await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
  const left = await page.evaluate(() => ({
    status: runs[0].finished,
    demo: new TextDecoder().decode(runs[0].files['zorvanix.demo']),
    sco: new TextDecoder('latin1').decode(runs[0].readGameFile('zorvanix.sco')),
  }));
  await page.waitForFunction(() => runs.length === 2 && runs[1].blocked, null, {timeout: 60000});
  await again();
  await page.waitForFunction(() => !runs[1].blocked, null, {timeout: 30000});
  return left;
}

// Presses F1 (with `press`), then waits for the mission's play to begin: its opening wipe,
// then the one sleep of two seconds before the ship flies (the page's log of its sleeps:
// when each was due and when it ended, in pairs).
async function startMission(page, press) {
  await page.evaluate(() => { Module.wakes = []; });
  await press();
  await page.waitForFunction(() => {
    const w = Module.wakes;
    for (let i = 2; i + 1 < w.length; i += 2) if (w[i] - w[i - 1] > 1900) return true;
    return false;
  }, null, {timeout: 30000});
  await page.waitForTimeout(300);
}

// Waits until the game has slept twice more (each sleep's end takes the input that came),
// so what came before has reached it even if it slept long meanwhile (a ship lost), then
// holds on for `ms`.
async function played(page, ms) {
  const n = await page.evaluate(() => Module.wakes.length);
  await page.waitForFunction((k) => Module.wakes.length >= k + 4, n, {timeout: 30000});
  await page.waitForTimeout(ms);
}

// Fires one way (`hold` holds it, `letGo` lets it go to where nothing fires) until its
// key has reached the game `times` times more, held on meanwhile (it repeats at the PC's
// rate). However slowly the machine runs: a key that finds the game's keyboard buffer full
// (the game reads one key in fourteen frames, and none while a lost ship is mourned) does
// not reach it, so the way is fired again once the game has played on a while.
async function fireWay(page, key, times, hold, letGo) {
  const reached = () => page.evaluate((k) => keysReached(k), key);
  const want = (await reached()) + times;
  for (let tries = 0; ; tries++) {
    assert.ok(tries < 5, `${key} did not reach the game`);
    const sleeps = await page.evaluate(() => Module.wakes.length);
    await hold();
    // Until it has come, or the game has slept a hundred times without it.
    await page.waitForFunction(
        ([k, n, w]) => keysReached(k) >= n || Module.wakes.length > w + 200, [key, want, sleeps],
        {timeout: 60000});
    await letGo();
    await played(page, 0);
    if ((await reached()) >= want) return;
    const now = await page.evaluate(() => Module.wakes.length);
    await page.waitForFunction((w) => Module.wakes.length > w + 600, now, {timeout: 60000});
  }
}

// The recorded game replays natively to the same table.
function replaysTo(name, demo, sco) {
  assert.equal(fs.readFileSync(path.join(replay(name, demo), 'zorvanix.sco'), 'latin1'), sco);
}

const overlap = (a, b) =>
  a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;

// Fingers on the emulated touch screen, through the browser's own touch input: each event
// names every finger down, so several can be down at once.
class Fingers {
  constructor(cdp) {
    this.cdp = cdp;
    this.down = new Map();
  }
  points() {
    return [...this.down].map(([id, p]) => ({x: p.x, y: p.y, id}));
  }
  async put(id, x, y) {
    const type = this.down.has(id) ? 'touchMove' : 'touchStart';
    this.down.set(id, {x, y});
    await this.cdp.send('Input.dispatchTouchEvent', {type, touchPoints: this.points()});
  }
  async lift(id) {
    const p = this.down.get(id);
    this.down.delete(id);
    await this.cdp.send('Input.dispatchTouchEvent',
                        {type: 'touchEnd', touchPoints: [{x: p.x, y: p.y, id}]});
  }
}

test('a whole game by touch alone on a phone held upright, to the high-score table',
     async () => {
  const context = await browser.newContext({viewport: {width: 390, height: 844}, isMobile: true,
                                            hasTouch: true, deviceScaleFactor: 1});
  try {
    const page = await openGame(context, countPointerLocks);
    // The controls are there, each named for what it does, and none covers the picture:
    // it is at the top, full width, the controls below it; on its side, they are beside it.
    const layoutAt = async (width, height) => {
      await page.setViewportSize({width, height});
      await page.waitForFunction(([w, h]) => {
        const c = document.getElementById('screen').getBoundingClientRect();
        return innerWidth === w && (w > h ? c.left > 100 : c.width > 380);
      }, [width, height], {timeout: 10000});
      return page.evaluate(() => {
        const box = (e) => e.getBoundingClientRect().toJSON();
        return {
          canvas: box(document.getElementById('screen')),
          controls: [...document.querySelectorAll('#touch [aria-label]')]
              .filter((e) => getComputedStyle(e).visibility === 'visible')
              .map((e) => ({label: e.getAttribute('aria-label'), box: box(e)})),
        };
      });
    };
    const side = await layoutAt(844, 390);
    assert.ok(side.canvas.width >= 400, `the picture on its side: ${JSON.stringify(side.canvas)}`);
    for (const c of side.controls) {
      assert.ok(!overlap(c.box, side.canvas), `on its side, "${c.label}" covers the picture`);
      assert.ok(c.box.x >= 0 && c.box.x + c.box.width <= 844 && c.box.y + c.box.height <= 390,
                `on its side, "${c.label}" is off the page`);
    }
    await layoutAt(390, 844);
    const layout = await page.evaluate(() => {
      const box = (e) => e.getBoundingClientRect().toJSON();
      const controls = [...document.querySelectorAll('#touch [aria-label]')]
          .filter((e) => getComputedStyle(e).visibility === 'visible');
      return {
        touch: document.body.classList.contains('touch'),
        canvas: box(document.getElementById('screen')),
        controls: controls.map((e) => ({label: e.getAttribute('aria-label'), box: box(e)})),
        width: document.documentElement.scrollWidth,
        help: document.getElementById('help').textContent,
      };
    });
    assert.ok(layout.touch, 'no touch controls on a touch device');
    assert.match(layout.help, /The stick steers, the pad fires/);
    assert.ok(layout.canvas.y === 0 && layout.canvas.width >= 385,
              `the picture at ${JSON.stringify(layout.canvas)}`);
    assert.ok(layout.width <= 390, `the page is ${layout.width} px wide`);
    const labels = layout.controls.map((c) => c.label);
    for (const want of ['F1 Easy', 'F5 Instructions', 'Enter Continue', 'Escape Quit',
                        'Fire up (8)', 'Fire down left (1)', 'Steer (the mouse)',
                        'Stop moving (right button)', 'Stop firing (left button)'])
      assert.ok(labels.includes(want), `no control "${want}" among ${labels}`);
    for (const c of layout.controls) {
      assert.ok(!overlap(c.box, layout.canvas), `"${c.label}" covers the picture`);
      assert.ok(c.box.x >= 0 && c.box.x + c.box.width <= 390 && c.box.y + c.box.height <= 844,
                `"${c.label}" is off the page`);
    }

    const cdp = await context.newCDPSession(page);
    const fingers = new Fingers(cdp);
    const centre = async (label) => {
      const b = await page.locator(`[aria-label="${label}"]`).boundingBox();
      return {x: b.x + b.width / 2, y: b.y + b.height / 2};
    };
    const tap = async (label) => {
      const p = await centre(label);
      await fingers.put(9, p.x, p.y);
      await page.waitForTimeout(50);
      await fingers.lift(9);
    };

    await startMission(page, () => tap('F1 Easy'));
    // One finger steers up and to the left (briefly: a ship steered into the electric
    // border is lost), then rests on the stick's middle while another fires all round: a
    // touch on a way fires that way, held it repeats.
    const stick = await page.locator('[data-stick="0"]').boundingBox();
    const middle = {x: stick.x + stick.width / 2, y: stick.y + stick.height / 2};
    const fire = await centre('Fire');
    await fingers.put(1, middle.x, middle.y);
    await fingers.put(1, middle.x - stick.width * 0.15, middle.y - stick.height * 0.12);
    await played(page, 200);
    await fingers.put(1, middle.x, middle.y);
    for (const way of ['up (8)', 'right (6)', 'down (2)', 'left (4)', 'up left (7)',
                       'down right (3)']) {
      const p = await centre(`Fire ${way}`);
      // Up held until it repeats; then back to the pad's middle, where it does not fire:
      // the next way is a new press.
      await fireWay(page, 'KP' + /\d/.exec(way)[0], way === 'up (8)' ? 3 : 1,
                    () => fingers.put(2, p.x, p.y), () => fingers.put(2, fire.x, fire.y));
    }
    await fingers.lift(1);
    await fingers.lift(2);
    // With no more input the ship is soon lost three times: the initials, then the table.
    await page.waitForFunction(() => Module.blocked, null, {timeout: 120000});
    // Each letter once the game waits for it, with the letters open (the page closes them
    // when the game has not waited for a while, which a busy machine's end screen can do).
    for (const letter of 'ZQX') {
      await page.waitForFunction(() => Module.blocked, null, {timeout: 60000});
      if (await page.locator('#letters').isHidden()) await tap('Letters for the initials');
      await page.locator(`[aria-label="Letter ${letter}"]`)
          .waitFor({state: 'visible', timeout: 30000});
      await tap(`Letter ${letter}`);
    }
    const result = await tableAndEnd(page, () => tap('Escape Quit'), () => tap('F2 Normal'));
    assert.equal(result.status, 0);
    assert.match(result.sco, /^ZQX$/m);
    const input = demoInput(result.demo);
    for (const key of ['F1', 'KP8', 'KP6', 'KP2', 'KP4', 'KP7', 'KP3', 'z', 'q', 'x', 'Escape'])
      assert.ok(input.keys.has(key), `${key} did not reach the game: ${[...input.keys]}`);
    // Fire held for a second repeats, as a held key does.
    assert.ok(input.keys.get('KP8') >= 3, `fire up ${input.keys.get('KP8')} times`);
    assert.ok(input.dx < -60 && input.dy < -40, `the motion: ${input.dx}, ${input.dy}`);
    replaysTo('touch', result.demo, result.sco);
    assert.equal(await page.evaluate(() => window.pointerLocks), 0, 'the pointer was asked for');
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});

// A standard gamepad as the Gamepad API gives one, its state the test's: `plug` plugs it in or
// pulls it out, `set` moves its buttons and axes; `reads` counts the page's looks at it.
function fakeGamepad() {
  const pad = {id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: false,
               mapping: 'standard', timestamp: 0, axes: [0, 0, 0, 0],
               buttons: Array.from({length: 17}, () => ({pressed: false, touched: false,
                                                          value: 0}))};
  window.reads = 0;
  Object.defineProperty(Navigator.prototype, 'getGamepads', {configurable: true, value: () => {
    window.reads++;
    return [pad.connected ? pad : null, null, null, null];
  }});
  window.plug = (on) => {
    pad.connected = on;
    window.dispatchEvent(new Event(on ? 'gamepadconnected' : 'gamepaddisconnected'));
  };
  window.set = (buttons, axes) => {
    for (const [b, down] of Object.entries(buttons || {})) {
      pad.buttons[b].pressed = down;
      pad.buttons[b].value = down ? 1 : 0;
    }
    for (const [a, v] of Object.entries(axes || {})) pad.axes[a] = v;
    pad.timestamp++;
  };
}

test('a whole game with a standard gamepad, plugged in while the page runs, to the table',
     async () => {
  const context = await newContext();
  try {
    const page = await openGame(context, fakeGamepad);
    assert.ok(!(await page.evaluate(() => document.body.classList.contains('touch'))),
              'touch controls without a touch');
    // Does f in the page, then waits until the page has looked at the pads twice (once
    // when the last is pulled out: it then stops looking), so that it passed on the change.
    const act = async (f, arg, looks = 2) => {
      const n = await page.evaluate(() => window.reads);
      await page.evaluate(f, arg);
      await page.waitForFunction(([k, m]) => window.reads >= k + m, [n, looks], {timeout: 10000});
    };
    const set = (buttons, axes) => act(([b, a]) => window.set(b, a), [buttons, axes]);
    const plug = (on) => act((p) => window.plug(p), on, on ? 2 : 1);
    const press = async (b) => {
      await set({[b]: true});
      await set({[b]: false});
    };
    const [A, X, START, BACK, UP, DOWN, RIGHT] = [0, 2, 9, 8, 12, 13, 15];

    await plug(true);
    await startMission(page, () => press(X));  // X is F1 on the title
    // The left stick steers up and to the left, then the right one fires all round.
    await set({}, {0: -0.4, 1: -0.3});
    await played(page, 200);
    await set({}, {0: 0, 1: 0});
    for (const [x, y, key] of [[0, -1, 'KP8'], [1, 0, 'KP6'], [0, 1, 'KP2'], [-1, 0, 'KP4'],
                               [-0.7, -0.7, 'KP7'], [0.7, 0.7, 'KP3']]) {
      await fireWay(page, key, key === 'KP8' ? 3 : 1, () => set({}, {2: x, 3: y}),
                    () => set({}, {2: 0, 3: 0}));
    }
    // Start pauses: the game stands still until a button goes on with it.
    await press(START);
    await page.waitForFunction(() => /^paused/.test(document.getElementById('notice').textContent),
                               null, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
    await page.waitForTimeout(1000);
    assert.equal(await page.evaluate(() => Module.wakes.length), 0, 'the game went on paused');
    await press(A);
    await page.waitForFunction(() => Module.wakes.length > 20, null, {timeout: 10000});
    // Pulled out and plugged in again, it still plays (the initials below).
    await plug(false);
    await plug(true);
    await page.waitForFunction(() => Module.blocked, null, {timeout: 120000});

    // The initials chooser: the d-pad chooses a letter, named over the picture, and Right
    // types it. From A, down once is Z; then down nine times to Q, up seven to X.
    const note = async () => page.evaluate(() => {
      const n = document.getElementById('pad-note');
      const r = n.getBoundingClientRect(), c = document.getElementById('screen').getBoundingClientRect();
      return {text: n.hidden ? '' : n.textContent,
              over: r.top >= c.top && r.bottom <= c.bottom && r.left >= c.left && r.right <= c.right};
    });
    await press(DOWN);
    assert.deepEqual(await note(), {text: 'letter Z', over: true});
    await press(RIGHT);
    for (let i = 0; i < 9; i++) await press(DOWN);
    assert.equal((await note()).text, 'letter Q');
    await press(RIGHT);
    for (let i = 0; i < 7; i++) await press(UP);
    await press(RIGHT);
    // Back held for a second is Escape: the run ends.
    const result = await tableAndEnd(page, async () => {
      await set({[BACK]: true});
      await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
      await set({[BACK]: false});
    }, () => press(X));
    assert.equal(result.status, 0);
    assert.match(result.sco, /^ZQX$/m);
    const input = demoInput(result.demo);
    for (const key of ['F1', 'KP8', 'KP6', 'KP2', 'KP4', 'KP7', 'KP3', 'Z', 'Q', 'X', 'Escape'])
      assert.ok(input.keys.has(key), `${key} did not reach the game: ${[...input.keys]}`);
    assert.ok(input.keys.get('KP8') >= 3, `fire up ${input.keys.get('KP8')} times`);
    assert.ok(input.dx < -60 && input.dy < -40, `the motion: ${input.dx}, ${input.dy}`);
    replaysTo('pad', result.demo, result.sco);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
  }
});
