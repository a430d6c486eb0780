// The web build's figures in headless chromium, as rows of bench/run.sh's table: the page's
// size, navigation to the first frame, the pacing of the game's delays, and the CPU of the
// browser's whole process tree while a recorded game plays against the blank page, with the
// canvas updates a second.
//   node bench/web.mjs SITE NPM_DIR
import {createRequire} from 'node:module';
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';

const [site, npmDir] = process.argv.slice(2).map((p) => path.resolve(p));
const {chromium} = createRequire(path.join(npmDir, 'package.json'))('playwright-core');
const row = (a, b, c) => console.log(`| ${a} | ${b} | ${c} |`);

function which(name) {
  for (const dir of (process.env.PATH || '').split(':'))
    if (fs.existsSync(path.join(dir, name))) return path.join(dir, name);
  throw new Error(`${name} is not on PATH`);
}

// ---- the page's size ----
let raw = 0, packed = 0;
for (const f of fs.readdirSync(site)) {  // index.html, its scripts, the .wasm
  const bytes = fs.readFileSync(path.join(site, f));
  raw += bytes.length;
  packed += zlib.gzipSync(bytes, {level: 9}).length;
}
const kb = (n) => (n / 1024).toFixed(1);
row('web page size (every file of the site)', `${kb(raw)} KiB raw, ${kb(packed)} KiB gzipped (${
    packed < 150 * 1024 ? 'met' : 'MISSED'})`, '< 150 KB gzipped');

// ---- a server and a browser ----
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zx-web-bench-'));
for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(work, f));
// The golden game of mission one, played at real speed: its frames wait delay(12) (the level
// file's pause).
const frameMs = 12;
fs.copyFileSync(new URL('../tests/golden/demos/mission1.demo', import.meta.url),
                path.join(work, 'play.txt'));
const server = spawn('python3', ['-u', '-m', 'http.server', '0', '--bind', '127.0.0.1',
                                 '--directory', work], {stdio: ['ignore', 'pipe', 'ignore']});
const base = await new Promise((resolve) => {
  let seen = '';
  server.stdout.on('data', (d) => {
    seen += d;
    const m = /port (\d+)/.exec(seen);
    if (m) resolve(`http://127.0.0.1:${m[1]}/`);
  });
});
const browser = await chromium.launch({
  executablePath: which('chromium'),
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
         '--disable-sync', '--no-first-run', '--disable-quic'],
});
// Every figure at the window size a desktop visitor has.
const viewport = {width: 1280, height: 800};
const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
const range = (a, f) => `[${f(Math.min(...a))}-${f(Math.max(...a))}]`;

try {
  // ---- navigation to the first frame ----
  const firsts = [], reloads = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto(base + 'index.html');
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, {timeout: 30000});
    firsts.push(await page.evaluate(() => Module.firstFrameMs));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, {timeout: 30000});
    reloads.push(await page.evaluate(() => Module.firstFrameMs));
    await context.close();
  }
  const ms = (v) => v.toFixed(0);
  row('web: navigation to first frame at 1280 x 800, first load (median of 5)',
      `${ms(median(firsts))} ms ${range(firsts, ms)} (${median(firsts) < 150 ? 'met' : 'MISSED'})`,
      '< 150 ms');
  row('web: navigation to first frame at 1280 x 800, reload (median of 5)',
      `${ms(median(reloads))} ms ${range(reloads, ms)}`, '(none)');

  // ---- CPU of the browser's processes ----
  // Every process the browser started (renderers, the GPU process that composites in
  // software, the network and storage services...), from /proc: what a visitor's machine
  // pays for the page, not just its own thread.
  const tick = 100;  // USER_HZ on Linux
  // Per thread of every process the browser started: CPU ticks by "process type: thread"
  // (the renderer's main thread, its compositor, the GPU process's display compositor...).
  const threadsOfTree = () => {
    const kids = new Map(), names = new Map();
    for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]);
        names.set(Number(pid), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
        if (!kids.has(ppid)) kids.set(ppid, []);
        kids.get(ppid).push(Number(pid));
      } catch (e) {
        // gone meanwhile
      }
    }
    const threads = new Map();  // "pid/tid" -> [label, ticks]
    const walk = (p) => {
      let type = 'browser';
      try {
        const m = /--type=([a-z-]+)/.exec(fs.readFileSync(`/proc/${p}/cmdline`, 'latin1'));
        if (m) type = m[1];
        for (const tid of fs.readdirSync(`/proc/${p}/task`)) {
          const stat = fs.readFileSync(`/proc/${p}/task/${tid}/stat`, 'utf8');
          const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
          const name = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')).replace(/\d+$/, '');
          threads.set(`${p}/${tid}`, [`${type}: ${name}`, Number(f[11]) + Number(f[12])]);
        }
      } catch (e) {
        // gone meanwhile
      }
      for (const k of kids.get(p) || []) walk(k);
    };
    // The browser: this program's child of that name (the other is the server).
    for (const k of kids.get(process.pid) || []) if (/chrom/.test(names.get(k) || '')) walk(k);
    return threads;
  };
  // The share of a core over `seconds`, counting the threads alive at both ends (none of
  // the processes starts or ends while a page just runs), and where it went.
  const share = async (page, seconds) => {
    const a = threadsOfTree(), t0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const b = threadsOfTree(), t1 = Date.now();
    const span = (t1 - t0) / 1000;
    let used = 0;
    const where = new Map();
    for (const [id, [label, t]] of b) {
      if (!a.has(id)) continue;
      const d = (t - a.get(id)[1]) / tick / span;
      used += d;
      where.set(label, (where.get(label) || 0) + d);
    }
    return {cpu: used, where};
  };
  const seconds = 8;
  const blankShare = async () => {
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto('about:blank');
    await page.waitForTimeout(2000);
    const s = await share(page, seconds);
    await context.close();
    return s.cpu;
  };
  // Measured once the game is in play: past the title and the instructions, and past the
  // mission's opening wipe (1 ms steps, then 2 s still), when its frames run.
  const playShare = async () => {
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto(base + 'index.html?play=play.txt');
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
    await page.waitForFunction((ms) => {
      const w = Module.wakes;
      const n = w.length;
      return n >= 6 && Math.abs(w[n - 2] - w[n - 4] - ms) < 0.5 &&
          Math.abs(w[n - 4] - w[n - 6] - ms) < 0.5;
    }, frameMs, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
    // The display's refreshes a second (the animation frames the page could have), counted
    // before the measure so that the count costs it nothing.
    const refreshes = await page.evaluate(() => new Promise((resolve) => {
      let n = 0;
      const t0 = performance.now();
      const next = (t) => {
        if (t - t0 >= 1000) resolve(n / ((t - t0) / 1000));
        else { n++; requestAnimationFrame(next); }
      };
      requestAnimationFrame(next);
    }));
    const f0 = await page.evaluate(() => [Module.frames, performance.now()]);
    const s = await share(page, seconds);
    const f1 = await page.evaluate(() => [Module.frames, performance.now()]);
    const wakes = await page.evaluate(() => Module.wakes);
    await context.close();
    return {share: s.cpu, where: s.where, updates: (f1[0] - f0[0]) / ((f1[1] - f0[1]) / 1000), refreshes, wakes};
  };
  // The least a page costs that changes its picture at every display refresh: a square of
  // 16 x 16 moved each animation frame, all the rest the browser's own frame production
  // (the renderer's frame, its compositor, the display compositor in software).
  fs.writeFileSync(path.join(work, 'square.html'), `<!doctype html><body style="margin:0">
<div id="s" style="position:absolute;width:16px;height:16px;background:red"></div><script>
let n = 0;
const step = () => { s.style.left = (n++ * 4) % 1000 + 'px'; requestAnimationFrame(step); };
requestAnimationFrame(step);
</script>`);
  const squareShare = async () => {
    const context = await browser.newContext({viewport});
    const page = await context.newPage();
    await page.goto(base + 'square.html');
    await page.waitForTimeout(2000);
    const s = await share(page, seconds);
    await context.close();
    return s;
  };
  // Side by side, in turns, so that the machine's load falls on all alike.
  const blanks = [], plays = [], squares = [];
  for (let i = 0; i < 3; i++) {
    blanks.push(await blankShare());
    plays.push(await playShare());
    squares.push(await squareShare());
  }
  const pct = (v) => (v * 100).toFixed(1);
  const playing = median(plays.map((p) => p.share));
  row(`web: CPU of the browser's whole process tree while mission 1 plays at 1280 x 800 (blank page), median of 3 ${seconds} s`,
      `${pct(playing)} % ${range(plays.map((p) => p.share), pct)} of a core (${
          pct(median(blanks))} % ${range(blanks, pct)}) (${playing <= 0.05 ? 'met' : 'MISSED'})`,
      '<= 5 % of a core');
  const updates = plays.map((p) => p.updates);
  const one = (v) => v.toFixed(1);
  row('web: canvas updates a second while playing (display refreshes a second)',
      `${one(median(updates))} ${range(updates, one)} (${one(median(plays.map((p) => p.refreshes)))})`,
      'at most one a display refresh');
  // Where the median run's CPU went: its busiest threads.
  const busiest = (runs) => {
    const mid = [...runs].sort((x, y) => x.cpu - y.cpu)[1];
    return [...mid.where].filter(([, v]) => v >= 0.005).sort((x, y) => y[1] - x[1])
        .map(([k, v]) => `${k} ${pct(v)} %`).join(', ');
  };
  row('web: where the CPU goes while playing (the median run, threads by process type)',
      busiest(plays.map((p) => ({cpu: p.share, where: p.where}))), '(none)');
  const square = squares.map((q) => q.cpu);
  row('web: CPU of the browser\'s whole process tree for a page that moves a 16 x 16 square each animation frame (the floor of drawing at every refresh)',
      `${pct(median(square))} % ${range(square, pct)} of a core: ${busiest(squares)}`, '(none)');
  const mid = [...plays].sort((x, y) => x.share - y.share)[1];
  const wakes = mid.wakes;

  // ---- pacing of the game's delays ----
  // The page's turns: a run of delays takes one only where a display refresh falls (or its
  // input is due), the rest pass at once, the game a little ahead of real time. Each turn
  // ends at its delay's end on the game's chained timeline, so from the first turn to the
  // last, real time keeps with the timeline however late each wake-up came.
  const pairs = [];
  for (let i = 0; i + 1 < wakes.length; i += 2) if (wakes[i] > 0) pairs.push([wakes[i], wakes[i + 1]]);
  const p99 = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length * 0.99)];
  if (pairs.length > 100) {
    const first = pairs[0], last = pairs[pairs.length - 1];
    const asked = last[0] - first[0], real = last[1] - first[1];
    const error = (real / asked - 1) * 100;
    const steps = pairs.slice(1).map((p, i) => p[1] - pairs[i][1]);
    row(`web: the game's timeline while playing (${pairs.length} turns in ${
            (asked / 1000).toFixed(1)} s of it, ${(pairs.length / (asked / 1000)).toFixed(1)} a second)`,
        `real time ${(error >= 0 ? '+' : '') + error.toFixed(3)} % (${
            Math.abs(error) <= 0.1 ? 'met' : 'MISSED'}), turns p99 ${p99(steps).toFixed(2)} ms apart; wake-up lateness p99 ${
            p99(pairs.map((p) => p[1] - p[0])).toFixed(2)} ms`,
        'within 0.1 %');
  } else {
    row(`web: the game's timeline while playing`, `not measured: only ${pairs.length} turns`,
        'within 0.1 %');
  }
} finally {
  await browser.close();
  process.kill(server.pid);
  fs.rmSync(work, {recursive: true, force: true});
}
