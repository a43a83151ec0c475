// The page around the game: checks what the browser can do, sizes the portrait frame to the
// screen, loads the game with a progress bar, keeps the saves in one tab, passes the tab's life
// cycle on, and offers the control channel as window.wingfire.control(line).
(function () {
  "use strict";

  var params = new URLSearchParams(location.search);
  var canvas = document.getElementById("canvas");
  var loader = document.getElementById("loader");
  var progress = document.getElementById("progress");
  var statusLine = document.getElementById("status");
  var message = document.getElementById("message");

  function showMessage(text) {
    loader.classList.add("done");
    message.textContent = text;
    message.hidden = false;
  }

  // What the game needs: WebAssembly, and WebGL for the picture.
  function missingFeature() {
    if (typeof WebAssembly !== "object" || typeof WebAssembly.instantiate !== "function") {
      return "Wingfire needs WebAssembly, which this browser does not offer. " +
        "Open the game in a current Chrome, Firefox, Safari or Edge.";
    }
    var probe = document.createElement("canvas");
    var gl = null;
    try {
      gl = probe.getContext("webgl") || probe.getContext("experimental-webgl");
    } catch (e) {
      gl = null;
    }
    if (!gl) {
      return "Wingfire needs WebGL, which this browser has turned off or does not offer. " +
        "Turn on hardware acceleration, or open the game in another browser.";
    }
    return null;
  }

  var stage = document.getElementById("stage");
  var turn = document.getElementById("turn");

  // A phone or tablet: held in the hand, turned at will.
  function handheld() {
    return matchMedia("(pointer: coarse)").matches;
  }
  // A phone rather than a tablet: its short side is narrow (tablets play letterboxed sideways).
  function phone() {
    return handheld() && Math.min(screen.width, screen.height) < 600;
  }
  function sideways() {
    return window.innerWidth > window.innerHeight;
  }

  // The portrait frame: the shape of the stage (the screen inside its safe areas) while it is a
  // phone's (between 9:21 and 3:4), else 9:16 in the middle; its pixels are the screen's (device
  // pixel ratio), at most 2560 high. The frame is made once; a handheld opened sideways takes
  // the stage turned upright, so that turning it fills the screen at its own pixels.
  function frameSize() {
    var given = /^(\d+)x(\d+)$/.exec(params.get("frame") || "");
    if (given) return { width: +given[1], height: +given[2] };
    var box = stage.getBoundingClientRect();
    var w = box.width || window.innerWidth, h = box.height || window.innerHeight;
    if (w > h && handheld()) {
      var t = w;
      w = h;
      h = t;
    }
    var aspect = Math.min(Math.max(w / h, 9 / 21), 3 / 4);
    if (w / h > aspect) w = h * aspect; else h = w / aspect;
    var ratio = Math.min(window.devicePixelRatio || 1, 2560 / h);
    return { width: Math.round(w * ratio), height: Math.round(h * ratio) };
  }

  var frame = frameSize();

  // Letterboxes the frame into the stage, whatever the window does later (rotation, resize).
  function layout() {
    var box = stage.getBoundingClientRect();
    var scale = Math.min(box.width / frame.width, box.height / frame.height);
    canvas.style.width = (frame.width * scale) + "px";
    canvas.style.height = (frame.height * scale) + "px";
    canvas.classList.add("sized");
  }
  // Sized now, before anything loads, so that nothing moves under the loader later.
  layout();
  window.addEventListener("resize", layout);

  // A phone held sideways would show the game as a strip: a notice asks for it upright, and a
  // running battle is paused as its pause button does, so the player comes back to PAUSED.
  function followTheTurns() {
    var wasSideways = false;
    var check = function () {
      var now = phone() && sideways();
      turn.hidden = !now;
      if (now && !wasSideways) Module._wingfire_pause();
      wasSideways = now;
    };
    turn.textContent = Module.ccall("wingfire_turn_upright_text", "string", [], []);
    window.addEventListener("resize", check);
    if (screen.orientation) screen.orientation.addEventListener("change", check);
    check();
  }

  // No page scrolling, zooming or pull-to-refresh while playing.
  function holdThePage() {
    var stop = function (event) { event.preventDefault(); };
    document.addEventListener("touchmove", stop, { passive: false });
    document.addEventListener("gesturestart", stop);
    document.addEventListener("dblclick", stop);
    document.addEventListener("wheel", function (event) { if (event.ctrlKey) event.preventDefault(); },
      { passive: false });
  }

  // The sound stops while the page is hidden, as a phone's audio does for an app in the
  // background: the output is suspended, and resumed when the page is shown again (only if it
  // was running before, so a page the player has not touched yet stays silent). The game's
  // music state is left as it is.
  var audioSuspended = false;
  function followTheTabWithSound() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context || context.state === "closed") return;
    if (document.hidden) {
      if (context.state === "running") {
        audioSuspended = true;
        context.suspend();
      }
    } else if (audioSuspended) {
      audioSuspended = false;
      context.resume();
    }
  }

  // A hidden tab or a locked phone: the game goes to the background at once (no animation
  // frame would come to tell it) and everything it wrote is made final and saved.
  function followTheTab() {
    var saveNow = function () {
      if (!Module.calledRun) return;
      Module._wingfire_sync();
      Module.wingfireSave();
    };
    document.addEventListener("visibilitychange", function () {
      if (!Module.calledRun) return;
      followTheTabWithSound();
      Module._wingfire_pump_events();
      if (document.hidden) saveNow();
    });
    window.addEventListener("pagehide", saveNow);
  }

  function setProgress(done, total) {
    if (total > 0) progress.style.width = Math.min(100, (100 * done) / total).toFixed(1) + "%";
  }

  // The arguments the page's address may pass on, as on the desktop's command line.
  function gameArguments() {
    // A recording brings its own seed, clock and frame.
    if (window.wingfireRecording) return ["--replay", "/tmp/recording.json"];
    var args = ["--frame", frame.width + "x" + frame.height];
    if (params.has("seed")) args.push("--seed", params.get("seed"));
    if (params.has("clock")) args.push("--clock", params.get("clock"));
    if (params.has("control")) args.push("--control");
    if (params.has("renderer")) args.push("--renderer", params.get("renderer"));
    // ?lang=en|zh over the browser's languages, ?noshake for a still screen.
    if (params.get("lang") === "en" || params.get("lang") === "zh") args.push("--lang", params.get("lang"));
    if (params.has("noshake")) args.push("--no-shake");
    return args;
  }

  var readyResolve;
  var output = [];
  window.wingfire = {
    // Resolves when the game runs (its first frame is drawn).
    ready: new Promise(function (resolve) { readyResolve = resolve; }),
    // Lines the game printed (a replay's result among them).
    output: output,
    // One command of the control protocol; its answer is the line `wingfire --control` gives.
    control: function (line) {
      // Before the game runs, an answer to poll on rather than an exception.
      if (!window.Module || !Module.calledRun) return '{"ok":false,"error":"the game is still loading","loading":true}';
      return Module.ccall("wingfire_control", "string", ["string"], [String(line)]);
    },
    // A point in design units (origin bottom left) as a point of the page (CSS pixels).
    designToPage: function (x, y) {
      if (!window.Module || !Module.calledRun) return null;
      var view = Module.ccall("wingfire_view", "string", [], []).split(" ").map(Number);
      var rect = canvas.getBoundingClientRect();
      var fx = view[2] + x * view[4];
      var fy = view[1] - (view[3] + y * view[5]);
      return { x: rect.left + (fx * rect.width) / view[0], y: rect.top + (fy * rect.height) / view[1] };
    },
    // Resolves once the saved progress is in IndexedDB.
    saved: function () { return Module.wingfireSaved(); },
    // A file of the game's file system (a screenshot the control channel wrote), as bytes.
    readFile: function (path) { return Module.FS.readFile(path); },
    frame: frame,
    startedAt: performance.now(),
  };

  function startGame() {
    holdThePage();
    window.Module = {
      canvas: canvas,
      arguments: gameArguments(),
      wingfireRecording: window.wingfireRecording,
      print: function (text) { output.push(text); console.log(text); },
      printErr: function (text) { output.push(text); console.warn(text); },
      setStatus: function (text) {
        // "Downloading data... (done/total)" while the pack loads.
        var m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text);
        if (m) {
          setProgress(+m[1], +m[2]);
          statusLine.textContent = "Downloading " + (m[2] / 1048576).toFixed(1) + " MB…";
        } else if (text) {
          statusLine.textContent = text;
        }
      },
      onAbort: function (what) { showMessage("Wingfire stopped with an error: " + what); },
      postRun: [function () {
        // main() has set up the game's loop; this callback comes right after its first frame.
        requestAnimationFrame(function () {
          loader.classList.add("done");
          if (!window.wingfireRecording) followTheTurns();
          window.wingfire.firstFrameAt = performance.now();
          readyResolve();
        });
      }],
    };
    followTheTab();
    var script = document.createElement("script");
    script.src = "wingfire.js";
    script.onerror = function () { showMessage("Wingfire could not be loaded. Check the connection and reload."); };
    document.body.appendChild(script);
  }

  // One page at a time keeps the saves: two would each write their own copy of the folder over
  // the other's. A second tab says so and waits for the first to close.
  function withTheSaves(run) {
    if (!navigator.locks || !navigator.locks.request) {
      run();
      return;
    }
    navigator.locks.request("wingfire-saves", { ifAvailable: true }, function (lock) {
      if (!lock) {
        showMessage("Wingfire is already open in another tab or window. Close it there, then reload this page.");
        return undefined;
      }
      run();
      // Held for as long as the page lives.
      return new Promise(function () {});
    });
  }

  var missing = missingFeature();
  if (missing) {
    showMessage(missing);
    return;
  }
  // The offline copy. On a first visit the game is loaded once the worker controls the page, so
  // that its files come down once, through the worker, which keeps them; a worker that does not
  // come in time (or none at all) only costs the offline copy, never the game.
  function withTheWorker(run) {
    if (!("serviceWorker" in navigator) || params.has("nosw")) {
      run();
      return;
    }
    var started = false;
    var go = function () {
      if (started) return;
      started = true;
      run();
    };
    var worker = navigator.serviceWorker;
    if (worker.controller) go();
    else worker.addEventListener("controllerchange", go);
    worker.register("sw.js").then(function (registration) {
      // Nothing being installed: a worker that will not take this page (a forced reload).
      if (!registration.installing && !registration.waiting) go();
    }).catch(function (error) {
      console.warn("wingfire: no offline copy:", error);
      go();
    });
    setTimeout(go, 5000);
  }

  withTheSaves(function () { withTheWorker(startGame); });
})();
