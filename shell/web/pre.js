// Runs inside the game's module before main(): the player's folder comes back from IndexedDB
// first, so the game reads the progress it saved last time.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  // The file system's reading of the database hands a failed read on as no error and no
  // entries (and then throws on them); it is an error.
  var getRemoteSet = IDBFS.getRemoteSet;
  IDBFS.getRemoteSet = function (mount, callback) {
    getRemoteSet(mount, function (error, remote) {
      if (!error && !remote) error = new Error("the saves could not be read");
      callback(error, remote);
    });
  };
  FS.mkdir("/save");
  FS.mount(IDBFS, {}, "/save");
  addRunDependency("wingfire-save");
  FS.syncfs(true, function (error) {
    if (error) console.warn("wingfire: cannot read the saved progress:", error);
    removeRunDependency("wingfire-save");
  });
  // A recording handed over by the page (tests replay desktop recordings this way).
  if (Module["wingfireRecording"]) {
    FS.mkdirTree("/tmp");
    FS.writeFile("/tmp/recording.json", Module["wingfireRecording"]);
  }
});

// Copies the player's folder to IndexedDB. Called by the game after each flush of its store and
// each saved file; calls made while a copy runs are folded into one more copy after it.
// A copy that fails (the site's storage was cleared under the page, which closes the database)
// opens the database anew and copies everything again; when that fails too the player is told,
// once, with the game's notice.
(function () {
  var running = false;
  var again = false;
  var waiters = [];
  var told = false;
  // A copy whose database is closed under it may never call back (its transaction is aborted,
  // which the file system's copy does not listen for): after a while it counts as failed.
  var kCopySeconds = 10;
  function syncOnce(retry, done) {
    var settled = false;
    var timer = setTimeout(function () { finish(new Error("the copy did not finish")); }, kCopySeconds * 1000);
    function finish(error) {
      if (settled) return;
      settled = true;
      clearTimeout(timer);
      if (error && retry) {
        console.warn("wingfire: saving failed, opening the saves anew:", error);
        // The next copy opens the database again (making it anew if it was deleted) and,
        // finding it empty, writes the whole folder.
        if (typeof IDBFS !== "undefined" && IDBFS.dbs && IDBFS.dbs["/save"]) {
          try {
            IDBFS.dbs["/save"].close();
          } catch (e) {
            // already closed
          }
          delete IDBFS.dbs["/save"];
        }
        syncOnce(false, done);
        return;
      }
      done(error);
    }
    FS.syncfs(false, finish);
  }
  // Saves the browser may drop when space runs short, until it is asked to keep them; asked
  // once, when there is progress to keep.
  var persistAsked = false;
  function keepForGood() {
    if (persistAsked || !Module["_wingfire_has_progress"] || !Module["_wingfire_has_progress"]()) return;
    persistAsked = true;
    if (!navigator.storage || !navigator.storage.persist) return;
    navigator.storage.persisted().then(function (already) {
      return already || navigator.storage.persist();
    }).then(function (granted) {
      Module["wingfirePersisted"] = !!granted;
    }, function () {
      Module["wingfirePersisted"] = false;
    });
  }
  function copy() {
    running = true;
    again = false;
    syncOnce(true, function (error) {
      if (error) {
        console.warn("wingfire: cannot save the progress:", error);
        if (!told && Module["_wingfire_show_not_saved"]) {
          told = true;
          Module["_wingfire_show_not_saved"]();
        }
      }
      if (!error) keepForGood();
      running = false;
      if (again) {
        copy();
        return;
      }
      var done = waiters;
      waiters = [];
      done.forEach(function (resolve) { resolve(!error); });
    });
  }
  Module["wingfireSave"] = function () {
    if (running) again = true;
    else copy();
  };
  // Resolves once everything written so far is in IndexedDB.
  Module["wingfireSaved"] = function () {
    return new Promise(function (resolve) {
      waiters.push(resolve);
      Module["wingfireSave"]();
    });
  };
})();

// SDL's audio asks the runtime to resume its audio context on the first gesture (browsers start
// sound only after one); this runtime predates that helper, so it is here. touchend and pointerup
// are the gestures phones accept.
function autoResumeAudioContext(context) {
  var events = ["keydown", "mousedown", "touchstart", "touchend", "pointerup"];
  var resume = function () {
    if (context.state === "running") {
      events.forEach(function (name) { document.removeEventListener(name, resume, true); });
      return;
    }
    context.resume();
  };
  events.forEach(function (name) { document.addEventListener(name, resume, true); });
}

// SDL's audio calls its mixing callback through dynCall, which this runtime leaves out unless
// asked; the callbacks take and return 32-bit values only, so the table entry is called as is.
function dynCall(signature, pointer, args) {
  return getWasmTableEntry(pointer).apply(null, args || []);
}
