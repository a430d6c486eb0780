// The page as an installed, offline site in chromium: its manifest and icon, and its service
// worker across a cut network and a new build. Each test serves the site itself; the browser
// and the folders it is given: harness.mjs.
import {test} from 'node:test';
import assert from 'node:assert/strict';
import {spawn, execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {browser, newContext, site, source, useBrowser, work} from './harness.mjs';

useBrowser({serve: false});

// A copy of the site in a folder of its own.
function copySite(name) {
  const folder = path.join(work, name);
  fs.mkdirSync(folder);
  for (const f of fs.readdirSync(site)) fs.copyFileSync(path.join(site, f), path.join(folder, f));
  return folder;
}

// python3's static server for folder, on port (0: any free one); resolves to
// {child, base}. Stopping it is the network cut.
function startServer(folder, port = 0) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', ['-u', '-m', 'http.server', String(port), '--bind',
                                    '127.0.0.1', '--directory', folder],
                        {stdio: ['ignore', 'pipe', 'ignore']});
    let seen = '';
    const timer = setTimeout(() => reject(new Error('the server did not start: ' + seen)), 30000);
    child.stdout.on('data', (d) => {
      seen += d;
      const m = /port (\d+)/.exec(seen);
      if (m) {
        clearTimeout(timer);
        resolve({child, base: `http://127.0.0.1:${m[1]}/`});
      }
    });
    child.on('exit', (code) => reject(new Error(`the server ended (${code}): ${seen}`)));
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    if (server.child.exitCode !== null || server.child.signalCode !== null) {
      resolve();
      return;
    }
    server.child.removeAllListeners('exit');
    server.child.on('exit', () => resolve());
    server.child.kill();
  });
}

// The page loaded at url until the game waits at its title.
async function atTitle(page, url) {
  if (url) await page.goto(url);
  else await page.reload();
  await page.waitForFunction(() => window.Module && Module.frames > 0 && Module.blocked, null,
                             {timeout: 60000});
}

function watch(page) {
  page.problems = [];
  page.on('pageerror', (e) => page.problems.push(e.message));
  return page;
}

// The service worker's caches: their names and the files each keeps.
function caches(page) {
  return page.evaluate(async () => {
    const kept = {};
    for (const name of await self.caches.keys()) {
      const files = (await (await self.caches.open(name)).keys()).map((r) =>
          new URL(r.url).pathname.slice(1));
      kept[name] = files.sort();
    }
    return kept;
  });
}

test('after one visit the page plays with the network cut; a new build at the same address ' +
     'is played on the next visit and kept in place of the old', {timeout: 240000}, async () => {
  const own = copySite('offline');
  const built = fs.readdirSync(own).filter((f) => f !== 'sw.js').sort();
  let server = await startServer(own);
  const port = Number(new URL(server.base).port);
  const context = await newContext();
  try {
    const page = watch(await context.newPage());
    await atTitle(page, server.base + 'index.html');
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                               {timeout: 30000});
    const first = await caches(page);
    const names = Object.keys(first);
    assert.equal(names.length, 1, names.join(' '));
    assert.match(names[0], /^zorvanix-[0-9a-f]{16}$/);
    assert.deepEqual(first[names[0]], built);

    // The network cut: no server, and the browser offline. The reload plays.
    const cut = async () => {
      await stopServer(server);
      await context.setOffline(true);
      await atTitle(page);
      await page.keyboard.press('F1');
      await page.waitForFunction(() => !Module.blocked && Module.frames > 5, null,
                                 {timeout: 30000});
    };
    await cut();
    assert.equal(await page.locator('meta[name=zx-build]').count(), 0);

    // A new build at the same address: another page, its worker written by the build's own
    // script, with another digest.
    const before = fs.readFileSync(path.join(own, 'sw.js'), 'utf8');
    const changed = fs.readFileSync(path.join(own, 'index.html'), 'utf8')
                        .replace('<title>', '<meta name="zx-build" content="2"><title>');
    fs.writeFileSync(path.join(own, 'index.html'), changed);
    execFileSync('cmake', ['-DSITE=' + own,
                           '-DTEMPLATE=' + path.join(source, 'pc/host/web/sw.js.in'), '-P',
                           path.join(source, 'pc/host/web/site_worker.cmake')]);
    assert.notEqual(fs.readFileSync(path.join(own, 'sw.js'), 'utf8'), before);
    server = await startServer(own, port);
    await context.setOffline(false);
    // The next visit plays the new build, and its worker replaces the old build's cache.
    await atTitle(page);
    assert.equal(await page.locator('meta[name=zx-build]').count(), 1);
    let now = {};
    for (const start = Date.now(); Date.now() - start < 30000;) {
      now = await caches(page);
      if (!(names[0] in now) && Object.keys(now).length === 1) break;
      await page.waitForTimeout(100);
    }
    const newNames = Object.keys(now);
    assert.equal(newNames.length, 1, 'the caches: ' + newNames.join(' '));
    assert.notEqual(newNames[0], names[0]);
    assert.deepEqual(now[newNames[0]], built);
    // Cut again: the new build is the one kept.
    await cut();
    assert.equal(await page.locator('meta[name=zx-build]').count(), 1);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
    await stopServer(server);
  }
});

test('the page can be installed: its manifest, and the ship as its own icon', {timeout: 120000}, async () => {
  const server = await startServer(site);
  const context = await newContext();
  try {
    const page = watch(await context.newPage());
    await atTitle(page, server.base + 'index.html');
    const cdp = await context.newCDPSession(page);
    const {errors: manifestErrors} = await cdp.send('Page.getAppManifest');
    assert.deepEqual(manifestErrors, []);
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null,
                               {timeout: 30000});
    // A test's profile is a private window's, which the browser never installs from.
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((e) => e.errorId !== 'in-incognito'), []);

    const manifest = JSON.parse(fs.readFileSync(path.join(site, 'manifest.webmanifest'), 'utf8'));
    const icon = await page.getAttribute('link[rel=icon]', 'href');
    assert.deepEqual(manifest.icons.map((i) => i.src), [icon]);
    // The icon drawn: the ship's 8 x 12 pixels in the middle of a square of 12, in its
    // three colours, sharp.
    const drawn = await page.evaluate(async (src) => {
      const img = new Image();
      img.src = src;
      await img.decode();
      const c = document.createElement('canvas');
      c.width = c.height = 120;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0, 120, 120);
      const d = g.getImageData(0, 0, 120, 120).data;
      const colours = new Set(), columns = new Set(), rows = new Set();
      let opaque = 0;
      for (let y = 5; y < 120; y += 10) {
        for (let x = 5; x < 120; x += 10) {
          const i = (y * 120 + x) * 4;
          if (d[i + 3] === 0) continue;
          if (d[i + 3] !== 255) return 'a blended pixel at ' + x + ',' + y;
          opaque++;
          colours.add(d[i] << 16 | d[i + 1] << 8 | d[i + 2]);
          columns.add((x - 5) / 10);
          rows.add((y - 5) / 10);
        }
      }
      return {opaque, colours: colours.size, left: Math.min(...columns),
              right: Math.max(...columns), top: Math.min(...rows), bottom: Math.max(...rows)};
    }, icon);
    // As many as the file's squares (its runs of h steps), none cut or blended.
    const svg = fs.readFileSync(path.join(site, icon), 'utf8');
    const squares = [...svg.matchAll(/h(\d+)v1/g)].reduce((n, m) => n + Number(m[1]), 0);
    assert.ok(squares > 40, svg);
    assert.deepEqual(drawn, {opaque: squares, colours: 3, left: 2, right: 9, top: 0,
                             bottom: 11});
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
    await stopServer(server);
  }
});

// The element with the focus: its id (a label by its text), and whether it shows the focus.
function focused(page) {
  return page.evaluate(() => {
    const e = document.activeElement;
    return {id: e === document.body ? 'body' : e.id || e.textContent.trim(),
            shown: e.matches(':focus-visible') &&
                getComputedStyle(e).outlineStyle !== 'none'};
  });
}

test('Tab goes from control to control while the game is not in play, each showing its ' +
     'focus; the keys typed on them reach the game but those that work them; F12 is the ' +
     'browser\'s, and Screenshot takes the picture', {timeout: 180000}, async () => {
  const server = await startServer(site);
  const context = await newContext();
  try {
    const page = watch(await context.newPage());
    // The browser tells of a file chooser only once it has been asked to, and that asking
    // travels apart from the keys: left to the wait below, it can land after the Enter that
    // opens the chooser on a busy machine, and the chooser goes untold. Asked here, before
    // the page loads, it is in place before any key.
    page.on('filechooser', () => {});
    await atTitle(page, server.base + 'index.html?record');
    // At the title: the picture first, then the panel's controls in order, the file buttons
    // (labels) among them.
    const stops = [];
    for (let i = 0; i < 12 && (stops.at(-1) || {}).id !== 'mute'; i++) {
      await page.keyboard.press('Tab');
      stops.push(await focused(page));
    }
    assert.deepEqual(stops.map((s) => s.id), ['screen', 'fullscreen', 'shot', 'save-dat',
                                              'Load .dat', 'save-sco', 'Load .sco', 'record',
                                              'mute']);
    assert.deepEqual(stops.filter((s) => !s.shown), []);
    // A file button worked by a key asks for the file, as a click does.
    await page.focus('label.file');
    const [chooser] = await Promise.all([page.waitForEvent('filechooser', {timeout: 30000}),
                                         page.keyboard.press('Enter')]);
    assert.equal(await chooser.element().getAttribute('id'), 'load-dat');
    await page.focus('#mute');
    await page.keyboard.press('Space');  // works the button
    assert.equal(await page.getAttribute('#mute', 'aria-pressed'), 'true');
    assert.ok(await page.evaluate(() => Module.blocked), 'a key of the page reached the game');
    await page.keyboard.press('F1');  // on the button, for the game
    await page.waitForFunction(() => !Module.blocked, null, {timeout: 30000});
    // In play, Tab is the game's.
    await page.keyboard.press('Tab');
    assert.equal((await focused(page)).id, 'mute');
    // Paused, it is the page's again; on the slider the arrows move it.
    await page.keyboard.press('Pause');
    await page.waitForFunction(() => Module.paused, null, {timeout: 30000});
    await page.keyboard.press('Tab');
    assert.deepEqual(await focused(page), {id: 'volume', shown: true});
    await page.keyboard.press('ArrowLeft');
    assert.equal(await page.inputValue('#volume'), '35');
    await page.keyboard.press('KeyX');  // goes on
    await page.waitForFunction(() => !Module.paused, null, {timeout: 30000});

    // F12 takes no picture (the button's is the first), and the button's is downloaded.
    await page.keyboard.press('F12');
    const [download] = await Promise.all([page.waitForEvent('download', {timeout: 30000}),
                                          page.click('#shot')]);
    assert.equal(download.suggestedFilename(), 'zorvanix-0001.png');
    const pngs = await page.evaluate(() => Object.keys(Module.files).filter((n) => /png$/.test(n)));
    assert.deepEqual(pngs, ['zorvanix-0001.png']);

    // The recording holds the keys the game was given (the key that ended the pause is not
    // one), and none that the page kept.
    await page.click('#record');
    await page.waitForFunction(() => runs[0].finished !== null, null, {timeout: 30000});
    const demo = await page.evaluate(() => new TextDecoder().decode(runs[0].files['zorvanix.demo']));
    assert.deepEqual(demo.split('\n').filter((l) => /^key /.test(l)), ['key F1', 'key Tab']);
    assert.deepEqual(page.problems, []);
  } finally {
    await context.close();
    await stopServer(server);
  }
});

test('the page to assistive tools and a browser without scripts: a labelled picture, the ' +
     'messages announced, a description', async () => {
  const server = await startServer(site);
  try {
    const context = await newContext();
    try {
      const page = watch(await context.newPage());
      await atTitle(page, server.base + 'index.html');
      assert.equal(await page.getByRole('application', {name: /^The game: click the picture/})
                       .count(), 1);
      // The help and the messages, and the notices over the picture, are live regions.
      const live = await page.evaluate(() => ['help', 'message', 'notice'].map((id) => {
        const e = document.getElementById(id).closest('[aria-live], [role=status]');
        return e && (e.getAttribute('aria-live') || e.getAttribute('role'));
      }));
      assert.deepEqual(live, ['polite', 'polite', 'status']);
      assert.match(await page.getAttribute('meta[name=description]', 'content'), /^Zorvanix, /);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
    }
    const off = await browser.newContext({javaScriptEnabled: false});
    try {
      const page = await off.newPage();
      await page.goto(server.base + 'index.html');
      assert.match(await page.textContent('#noscript'), /with JavaScript, which is off/);
      assert.ok(await page.isVisible('#noscript'));
      assert.ok(!(await page.isVisible('#panel')), 'the panel shows without scripts');
    } finally {
      await off.close();
    }
  } finally {
    await stopServer(server);
  }
});
