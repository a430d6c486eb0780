// What the browser tests share: the folders they are given, a copy of the site served on
// 127.0.0.1 and Debian's chromium, both started before a file's tests and ended after them,
// a page with the game loaded, and the native replay of a game the page recorded.
//   ZX_SITE     the web build's folder of static files (index.html, zorvanix.js, .wasm)
//   ZX_NATIVE   the native build folder (the program and tests/web/scaled_picture)
//   ZX_SOURCE   the source tree (the golden demos)
//   ZX_NPM      the folder playwright-core is installed in
import {before, after} from 'node:test';
import {spawn, execFileSync} from 'node:child_process';
import {createRequire} from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

const env = (name) => {
  const v = process.env[name];
  if (!v) throw new Error(`${name} is not set`);
  return v;
};
export const site = path.resolve(env('ZX_SITE'));
export const native = path.resolve(env('ZX_NATIVE'));
export const source = path.resolve(env('ZX_SOURCE'));
const {chromium} = createRequire(path.resolve(env('ZX_NPM'), 'package.json'))('playwright-core');

export const program = path.join(native, 'app', 'zorvanix');
// The test file's own folder, and in it the copy of the site that is served: a test may
// put files beside the page's.
export const work = fs.mkdtempSync(path.join(os.tmpdir(), 'zx-web-'));
export const served = path.join(work, 'site');
// Set once the file's tests begin: the served site's address and the browser.
export let base, browser;
let server, serverOut = '';

function which(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, name);
    if (fs.existsSync(p)) return p;
  }
  throw new Error(`${name} is not on PATH`);
}

// The site with the golden demos beside it.
function serveCopy() {
  fs.mkdirSync(served);
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(served, f));
  for (const m of [1, 2, 3, 4]) {
    fs.copyFileSync(path.join(source, 'tests/golden/demos', `mission${m}.demo`),
                    path.join(served, `mission${m}.demo`));
  }
}

// The server: python3's static one, and a FILE.stream beside every FILE, sent without its
// length (to the connection's end); what it sent of each is on its output.
const serverCode = `
import http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def do_GET(self):
        asked = self.path.split('?', 1)[0]
        if not asked.endswith('.stream'):
            return super().do_GET()
        path = self.translate_path(asked[:-len('.stream')])
        self.send_response(200)
        self.send_header('Content-Type', 'application/octet-stream')
        self.end_headers()
        sent = 0
        with open(path, 'rb') as f:
            try:
                while True:
                    chunk = f.read(1 << 20)
                    if not chunk:
                        break
                    self.wfile.write(chunk)
                    sent += len(chunk)
            except (BrokenPipeError, ConnectionResetError):
                pass
        print('sent', asked, sent, flush=True)
folder = sys.argv[1]
server = http.server.ThreadingHTTPServer(
    ('127.0.0.1', 0), lambda *a: Handler(*a, directory=folder))
print('serving on port', server.server_address[1], flush=True)
server.serve_forever()
`;

// What the server has said so far (a line for each streamed file it sent).
export const serverOutput = () => serverOut;

function startServer() {
  return new Promise((resolve, reject) => {
    server = spawn('python3', ['-u', '-c', serverCode, served], {stdio: ['ignore', 'pipe', 'pipe']});
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + serverOut)),
                             30000);
    server.stdout.on('data', (d) => {
      serverOut += d;
      const m = /port (\d+)/.exec(serverOut);
      if (m) {
        clearTimeout(timer);
        resolve(`http://127.0.0.1:${m[1]}/`);
      }
    });
    server.stderr.on('data', () => {});  // its log of requests
    server.on('exit', (code) => reject(new Error(`the server ended (${code}): ${serverOut}`)));
  });
}

// Starts the browser, and the server (unless `serve` is false: the file serves the site its
// own way), before the file's tests, and ends them after.
export function useBrowser({serve = true} = {}) {
  before(async () => {
    if (serve) {
      serveCopy();
      base = await startServer();
    }
    browser = await chromium.launch({
      executablePath: which('chromium'),
      args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update',
             '--disable-sync', '--no-first-run', '--disable-quic'],
    });
  });
  after(async () => {
    if (browser) await browser.close();
    if (server) process.kill(server.pid);
    fs.rmSync(work, {recursive: true, force: true});
  });
}

// A desktop's window.
export function newContext() {
  return browser.newContext({viewport: {width: 800, height: 635}, deviceScaleFactor: 1});
}

// A page of its own (a fresh profile: empty storage) with the game loaded, `setUp` run in it
// before the page's own scripts. Each run of the program is one of the page's `runs`
// (Module is the newest): when one ends, the next starts. page.problems gathers the page's
// errors.
export async function openGame(context, query = '', setUp = undefined) {
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(e.message));
  page.problems = problems;
  if (setUp) await page.addInitScript(setUp);
  await page.goto(base + 'index.html' + query);
  await page.waitForFunction(() => window.Module && Module.frames > 0, null, {timeout: 60000});
  return page;
}

// The level file with the first mission's rows changed: name -> one value for every level.
export function levelFile(rows) {
  const lines = fs.readFileSync(path.join(source, 'data/zorvanix.dat'), 'latin1').split('\n');
  const first = lines.findIndex((l) => l.startsWith('y'));
  for (let i = first + 1; i < lines.length && !lines[i].startsWith('y'); i++) {
    const name = lines[i].split(' ')[0];
    if (name in rows) lines[i] = name.padEnd(12) + ` ${rows[name]}`.repeat(20);
  }
  return Buffer.from(lines.join('\n'), 'latin1');
}

// Loads a level file as the page's panel does: the file is kept and the page starts again,
// to the title.
export async function loadLevels(page, dat) {
  await Promise.all([page.waitForEvent('load'),
                     page.setInputFiles('#load-dat', {name: 'zorvanix.dat',
                                                      mimeType: 'text/plain', buffer: dat})]);
  await page.waitForFunction(() => window.Module && Module.blocked, null, {timeout: 60000});
}

// What the page says over the picture ('' when nothing).
export function notice(page) {
  return page.evaluate(() => {
    const n = document.getElementById('notice');
    return n.hidden ? '' : n.textContent;
  });
}

// What reached the game, from a recorded demo: how often each key, and the summed motion.
export function demoInput(text) {
  const keys = new Map();
  let dx = 0, dy = 0;
  for (const line of text.split('\n')) {
    const k = /^key (\S+)$/.exec(line);
    if (k) keys.set(k[1], (keys.get(k[1]) || 0) + 1);
    const m = /^mouse (-?\d+) (-?\d+)$/.exec(line);
    if (m) {
      dx += Number(m[1]);
      dy += Number(m[2]);
    }
  }
  return {keys, dx, dy};
}

// Replays a demo in the native program; returns the folder of what it wrote.
export function replay(name, text) {
  const demo = path.join(work, `${name}.demo`);
  fs.writeFileSync(demo, text);
  const out = path.join(work, `${name}-out`);
  fs.mkdirSync(out);
  execFileSync(program, ['--headless', '--play', demo, '--out', out], {cwd: work, stdio: 'pipe'});
  return out;
}
