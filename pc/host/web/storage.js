// The game's folder in the browser's storage (IDBFS) is shared by every tab of the site, and
// IDBFS writes the whole folder as one tab has it. So each change is one turn under a lock
// the tabs share (navigator.locks): the folder is read again from the storage first, taking
// up what another tab stored, then changed, then written back; the other tabs are told
// (BroadcastChannel) and read it again too. Between turns the folder in memory is what the
// storage held at the last one, so reading it again loses nothing of this tab's.
function zxSharedFolder(folder, say, onSaved) {
  var name = 'zorvanix:' + folder;
  var queue = Promise.resolve();  // this tab's turns, where the browser has no locks
  var channel = null;
  var busy = 0, whenDone = [];
  var release = null;  // ends the program's turn (a lock it holds round a save)

  var sync = function(populate) {
    return new Promise(function(resolve) {
      FS.syncfs(populate, function(error) { resolve(error || null); });
    });
  };
  // Runs turn (returning a promise) while no other turn, of this tab or another, runs.
  var exclusive = function(turn) {
    busy++;
    var done = function() {
      if (--busy === 0) while (whenDone.length) whenDone.shift()();
    };
    var run;
    if (navigator.locks && navigator.locks.request) {
      run = navigator.locks.request(name, turn);
    } else {
      run = queue.then(turn);
      queue = run.catch(function() {});
    }
    run.then(done, function(e) {
      say('The browser\'s storage failed: ' + e);
      done();
    });
  };
  var readAgain = function() {
    return sync(true).then(function(error) {
      if (error) say('The browser\'s storage could not be read again (' + error + ').');
    });
  };
  var writeBack = function() {
    return sync(false).then(function(error) {
      if (error) say('The browser did not keep the last save: ' + error);
      else if (channel) channel.postMessage('stored');
      if (onSaved) onSaved(!error);
      return !error;
    });
  };

  var shared = {
    // Once the folder has been read at the start: takes up what other tabs store from now on.
    listen: function() {
      try {
        channel = new BroadcastChannel(name);
        channel.onmessage = function() { exclusive(readAgain); };
      } catch (e) {
        // no news from other tabs: their changes are taken up at this tab's next turn
      }
    },
    // change() alters the folder in memory; then done(kept) once the storage holds it.
    change: function(change, done) {
      exclusive(function() {
        return readAgain().then(change).then(writeBack).then(function(kept) {
          if (done) done(kept);
        });
      });
    },
    // A file the program replaced outside a turn of its own: written again in a turn, so
    // that what other tabs stored meanwhile is kept beside it.
    replaced: function(path) {
      if (release || path.indexOf(folder + '/') !== 0) return;  // its turn writes it back
      var bytes;
      try {
        bytes = FS.readFile(path);
      } catch (e) {
        return;
      }
      shared.change(function() { FS.writeFile(path, bytes); });
    },
    // The program's turn round a save (its file lock): ready() once the folder has been read
    // again; give() writes it back and ends the turn.
    take: function(ready) {
      exclusive(function() {
        return readAgain().then(function() {
          return new Promise(function(resolve) {
            release = resolve;
            ready();
          });
        });
      });
    },
    give: function() {
      var end = release;
      if (!end) return;
      release = null;
      writeBack().then(function() { end(); });
    },
    // Calls f once every turn asked for so far is done.
    whenDone: function(f) {
      if (busy > 0) whenDone.push(f);
      else f();
    },
    // The run has ended: other tabs' news is not for it any more.
    close: function() {
      if (channel) channel.close();
      channel = null;
    },
  };
  return shared;
}
