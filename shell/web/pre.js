// Runs inside the game's module before main(): the player's folder comes back from IndexedDB
// first, so the game reads the progress it saved last time.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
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
(function () {
  var running = false;
  var again = false;
  var waiters = [];
  function copy() {
    running = true;
    again = false;
    FS.syncfs(false, function (error) {
      if (error) console.warn("wingfire: cannot save the progress:", error);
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
