// The web build's figures in headless chromium, as rows of bench/run.sh's table: the page's
// size, navigation to the first frame, the pacing of the game's delays, and the CPU of the
// browser's processes while playing against the blank page.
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
// A recorded game of mission three, played at real speed: its frames wait delay(10) (the
// level file's pause).
const frameMs = 10;
fs.copyFileSync(new URL('../tests/golden/demos/mission3.demo', import.meta.url),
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

try {
  // ---- navigation to the first frame ----
  const firsts = [], reloads = [];
  for (let i = 0; i < 5; i++) {
    const context = await browser.newContext({viewport: {width: 800, height: 635}});
    const page = await context.newPage();
    await page.goto(base + 'index.html');
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, {timeout: 30000});
    firsts.push(await page.evaluate(() => Module.firstFrameMs));
    await page.reload();
    await page.waitForFunction(() => window.Module && Module.firstFrameMs, null, {timeout: 30000});
    reloads.push(await page.evaluate(() => Module.firstFrameMs));
    await context.close();
  }
  const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
  row('web: navigation to first frame, first load (median of 5)',
      `${median(firsts).toFixed(0)} ms (${median(firsts) < 150 ? 'met' : 'MISSED'})`, '< 150 ms');
  row('web: navigation to first frame, reload (median of 5)', `${median(reloads).toFixed(0)} ms`,
      '(none)');

  // ---- CPU of the browser's processes ----
  const tick = 100;  // USER_HZ on Linux
  // The browser's processes: those of chromium below this one.
  const cpuOfTree = (root) => {
    const kids = new Map();
    const times = new Map();
    const names = new Map();
    for (const pid of fs.readdirSync('/proc').filter((d) => /^\d+$/.test(d))) {
      try {
        const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
        const f = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        names.set(Number(pid), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
        const ppid = Number(f[1]);
        times.set(Number(pid), Number(f[11]) + Number(f[12]));
        if (!kids.has(ppid)) kids.set(ppid, []);
        kids.get(ppid).push(Number(pid));
      } catch (e) {
        // gone meanwhile
      }
    }
    let sum = 0;
    const walk = (p) => {
      if (/chrom/.test(names.get(p) || '')) sum += times.get(p) || 0;
      for (const k of kids.get(p) || []) walk(k);
    };
    walk(root);
    return sum / tick;
  };
  const pid = process.pid;
  const measure = async (url, seconds, before) => {
    const context = await browser.newContext({viewport: {width: 800, height: 635}});
    const page = await context.newPage();
    await page.goto(url);
    if (before) await before(page);
    await page.waitForTimeout(2000);
    const c0 = cpuOfTree(pid), t0 = Date.now();
    await page.waitForTimeout(seconds * 1000);
    const share = (cpuOfTree(pid) - c0) / ((Date.now() - t0) / 1000);
    const result = {share, page};
    return {result, context};
  };
  const blank = await measure('about:blank', 8);
  await blank.context.close();
  // Measured once the mission's opening wipe (1 ms steps, then 2 s still) is over and its
  // frames run.
  const playing = await measure(base + 'index.html?play=play.txt', 8, async (page) => {
    await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
    await page.waitForFunction((ms) => {
      const w = Module.wakes;
      const n = w.length;
      return n >= 6 && Math.abs(w[n - 2] - w[n - 4] - ms) < 0.5 &&
          Math.abs(w[n - 4] - w[n - 6] - ms) < 0.5;
    }, frameMs, {timeout: 30000});
    await page.evaluate(() => { Module.wakes = []; });
  });
  const wakes = await playing.result.page.evaluate(() => Module.wakes);
  await playing.context.close();
  row('web: CPU of the browser while playing (blank page)',
      `${(playing.result.share * 100).toFixed(1)} % of a core (${
          (blank.result.share * 100).toFixed(1)} %)`,
      '(none)');

  // ---- pacing of the game's delays ----
  // The frames: every step from one deadline to the next but the mission's other delays, a
  // lost ship's run of delay(20) and the pauses of a second or more. A late wake-up moves
  // the next deadline on (the catch-up), so a single frame's step may be as long as 20 ms;
  // the chained deadlines of a stretch still add up to the delays asked for.
  const pairs = [];
  for (let i = 0; i + 1 < wakes.length; i += 2) if (wakes[i] > 0) pairs.push([wakes[i], wakes[i + 1]]);
  const steps = pairs.slice(1).map((p, i) => p[0] - pairs[i][0]);
  const twenty = (i) => i >= 0 && i < steps.length && steps[i] >= 15 && steps[i] < 25;
  const periods = [], late = [];
  let requested = 0;
  for (let i = 0; i < steps.length; i++) {
    if (steps[i] <= 0 || steps[i] >= 25) continue;
    if (twenty(i) && ((twenty(i - 1) && twenty(i - 2)) || (twenty(i - 1) && twenty(i + 1)) ||
                      (twenty(i + 1) && twenty(i + 2))))
      continue;  // three in a row: a lost ship
    requested += steps[i];
    periods.push(pairs[i + 1][1] - pairs[i][1]);
    late.push(pairs[i + 1][1] - pairs[i + 1][0]);
  }
  const p99 = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length * 0.99)];
  if (periods.length > 100) {
    const real = periods.reduce((a, b) => a + b, 0);
    const error = (real / requested - 1) * 100;
    row(`web: delay(${frameMs}) frame period while playing (${periods.length} frames, ${
            (requested / periods.length).toFixed(3)} ms asked on average)`,
        `mean ${(real / periods.length).toFixed(3)} ms (${error >= 0 ? '+' : ''}${
            error.toFixed(3)} %, ${Math.abs(error) <= 0.1 ? 'met' : 'MISSED'}), p99 ${
            p99(periods).toFixed(2)} ms; wake-up lateness p99 ${p99(late).toFixed(2)} ms`,
        'mean within 0.1 %');
  } else {
    row(`web: delay(${frameMs}) frame period`, `not measured: only ${periods.length} frames`,
        'mean within 0.1 %');
  }
} finally {
  await browser.close();
  process.kill(server.pid);
  fs.rmSync(work, {recursive: true, force: true});
}
