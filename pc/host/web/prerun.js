// Before the program starts: the game's folder from the browser's storage, and the page's
// parameters as the program's settings (pc/host/web/web_run.h). Both begin as soon as this
// script has run, while the program's code is still compiling; the program starts as soon
// as its code is ready, and waits for them (zx_wait_page) before it reads a setting or a
// file.
//   ?play=FILE   plays a demo or script from the same site (an address against the page's
//                own; another site's is refused), as --play does
//   &fast        with play: virtual time, as fast as the page allows
//   ?record      records a demo while you play; it is offered for download at the end
// The page gives each run its parameters (Module.params): a run after the first starts at
// the title.
Module['settings'] = Module['settings'] || {};
// The largest demo or script the program reads (kMaxScriptBytes, pc/script/script.h): a
// larger one is refused from its length, unread. The largest file it reads (kMaxFileBytes,
// pc/storage/files.h). A native test holds both to the program's own.
var kMaxDemoBytes = 64 * 1048576;
var kMaxFileBytes = 16 * 1048576;
// The page may have started fetching and compiling the code itself (Module.wasmCode, a
// promise of a WebAssembly.Module), sooner than this script could.
if (Module['wasmCode']) {
  Module['instantiateWasm'] = function(imports, done) {
    Module['wasmCode']
        .then(function(code) { return WebAssembly.instantiate(code, imports); })
        .then(function(instance) { done(instance); },
              function(e) {
                if (Module['onLoadFailed']) Module['onLoadFailed'](e);
                else abort('the program could not be loaded: ' + e);
              });
    return {};
  };
}
// The bytes at url, refused once they are more than the program reads: from the length the
// server gives, or else as they stream in.
function fetchDemo(url) {
  var stop = typeof AbortController === 'function' ? new AbortController() : null;
  var tooLarge = function() {
    if (stop) stop.abort();
    return new Error('larger than a demo can be (' + kMaxDemoBytes / 1048576 + ' MB at most)');
  };
  return fetch(url, {credentials: 'same-origin', signal: stop ? stop.signal : undefined})
      .then(function(r) {
        if (!r.ok) throw new Error(r.status + ' ' + r.statusText);
        if (Number(r.headers.get('Content-Length')) > kMaxDemoBytes) throw tooLarge();
        if (!r.body || !r.body.getReader) {
          return r.arrayBuffer().then(function(b) {
            if (b.byteLength > kMaxDemoBytes) throw tooLarge();
            return new Uint8Array(b);
          });
        }
        var reader = r.body.getReader(), parts = [], size = 0;
        var more = function() {
          return reader.read().then(function(part) {
            if (part.done) {
              var whole = new Uint8Array(size), at = 0;
              parts.forEach(function(p) { whole.set(p, at); at += p.length; });
              return whole;
            }
            size += part.value.length;
            if (size > kMaxDemoBytes) throw tooLarge();
            parts.push(part.value);
            return more();
          });
        };
        return more();
      });
}
Module['preInit'] = Module['preInit'] || [];
Module['preInit'].push(function() {
  var settings = Module['settings'];
  // What the program waits for before it starts the game: the storage and a demo.
  var pending = 0, whenReady = [];
  var wait = function() { pending++; };
  var ready = function() {
    if (--pending > 0) return;
    while (whenReady.length) whenReady.shift()();
  };
  Module['whenPageReady'] = function(f) {
    if (pending > 0) whenReady.push(f);
    else f();
  };
  var params = Module['params'] || new URLSearchParams(window.location.search);
  var say = Module['onStorage'] || function() {};
  var folder = '/zorvanix';
  FS.mkdir(folder);
  FS.mkdir('/demo');
  if (params.has('record')) settings['record'] = '/demo/recording.demo';
  if (params.has('fast')) settings['fast'] = '1';

  // The folder as the tabs share it (storage.js): every write to the storage is a turn.
  var shared = zxSharedFolder(folder, say, function() {
    if (Module['onSaved']) Module['onSaved']();
  });
  // A file the program replaced (the hook of every replacement).
  Module['saveFiles'] = function(path) {
    if (settings['dir']) shared.replaced(path);
  };
  // The program's lock round the high-score file's save: ready() once the folder holds what
  // other tabs stored; give() writes it back.
  Module['takeFolder'] = function(ready) {
    if (settings['dir']) shared.take(ready);
    else ready();
  };
  Module['giveFolder'] = function() { shared.give(); };
  Module['closeFolder'] = function() { shared.close(); };
  // Calls f once the storage holds every save so far.
  Module['whenSaved'] = function(f) { shared.whenDone(f); };
  // The game's own files, for the page's panel.
  Module['readGameFile'] = function(name) {
    try {
      return FS.readFile(folder + '/' + name);
    } catch (e) {
      return null;
    }
  };
  // The demo being recorded (?record), as far as it has come: what has reached the game.
  Module['readRecording'] = function() {
    try {
      return settings['record'] ? FS.readFile(settings['record']) : null;
    } catch (e) {
      return null;
    }
  };
  // The level file the game writes on a first visit, before it has written it.
  Module['builtinLevels'] = function() {
    var at = Module['_zx_web_builtin_levels']();
    return HEAPU8.slice(at, at + Module['_zx_web_builtin_levels_size']());
  };
  // Why bytes would not read as the level file (levels) or the high-score table; '' if
  // they do.
  Module['fileDoubt'] = function(levels, bytes) {
    if (bytes.length > kMaxFileBytes)
      return 'is larger than the game reads (' + kMaxFileBytes / 1048576 + ' MB at most)';
    var at = _malloc(bytes.length + 1);
    HEAPU8.set(bytes, at);
    var doubt = '';
    if (levels) {
      var got = Module['_zx_web_level_values'](at, bytes.length);
      var all = Module['_zx_web_level_numbers']();
      if (got < all)
        doubt = 'does not read as a level file: it holds ' + got + ' of its ' + all +
                ' numbers, and the game would take the rest from its built-in levels';
    } else if (!Module['_zx_web_reads_as_table'](at, bytes.length)) {
      doubt = 'does not read as a high-score table: the game would keep it as ' +
              'zorvanix.sco.bak and write a table of its own at the next save';
    }
    _free(at);
    return doubt;
  };
  Module['writeGameFile'] = function(name, bytes, done) {
    var write = function() { FS.writeFile(folder + '/' + name, bytes); };
    if (!settings['dir']) {
      write();
      done(false);
      return;
    }
    shared.change(write, done);
  };

  wait();
  var mounted = false;
  try {
    if (!window.indexedDB) throw new Error('no IndexedDB');
    FS.mount(IDBFS, {}, folder);
    mounted = true;
  } catch (e) {
    say('Storage is not available (' + e.message + '): the game plays, without saving.');
  }
  var load = function() {
    FS.syncfs(true, function(error) {
      if (error) {
        say('Storage is not available (' + error + '): the game plays, without saving.');
      } else {
        settings['dir'] = folder;
        shared.listen();
        // A first visit: the game writes its built-in level file, which is news to the page.
        Module['firstVisit'] = Module['readGameFile']('zorvanix.dat') === null;
      }
      ready();
    });
  };
  // The page's own open of the same database (index.html), once it is done: its connection
  // is IDBFS's (a failed one leaves IDBFS to open its own and say why).
  var early = Module['storageRequest'];
  var takeEarly = function() {
    if (early.error || !early.result) return;
    if (IDBFS.DB_VERSION === 21 && IDBFS.DB_STORE_NAME === 'FILE_DATA') {
      IDBFS.dbs[folder] = early.result;
    } else {
      early.result.close();
    }
  };
  if (mounted && early && !early.settled) {
    early.whenSettled = function() {
      takeEarly();
      load();
    };
  } else if (mounted) {
    if (early) takeEarly();
    load();
  } else {
    ready();
  }

  // A demo from elsewhere is refused unread; one that cannot be had ends the run as --play
  // of a missing file does (the program says it cannot read it and ends).
  var play = params.get('play');
  if (play) {
    settings['play-name'] = play;
    var demoFailed = Module['onDemoProblem'] || say;
    var url = null;
    try {
      url = new URL(play, window.location.href);
    } catch (e) {
      // not an address: refused below
    }
    if (!url || url.origin !== window.location.origin) {
      demoFailed('Not played: the demo ' + play + ' is not on this site (' +
                 window.location.origin + ').');
      settings['play'] = '/demo/play.txt';  // not there
    } else {
      wait();
      fetchDemo(url.href)
          .then(function(data) {
            FS.writeFile('/demo/play.txt', data);
            settings['play'] = '/demo/play.txt';
            ready();
          })
          .catch(function(e) {
            demoFailed('Cannot fetch the demo ' + play + ': ' + e.message);
            settings['play'] = '/demo/play.txt';  // not there
            ready();
          });
    }
  }
});
