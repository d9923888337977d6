// The page's side of Tamrin: the DOM and the canvas. The program itself runs in the WebAssembly
// module (tamrin_web.js), in a worker of its own, so that a run's frames do not wait for the
// page's rendering nor the page for them. This starts it and shows what the page's tests and
// benchmarks observe, as window.tamrinPage.
"use strict";

// What the program has done, as the page last heard it: the page's observers (its tests and
// benchmarks) read it, and nothing they do reaches the program.
const shown = { frames: 0, busyWaitMs: 0, firstPresentMs: null, presents: 0, pictures: 0 };

function observed(report) {
    shown.frames = report.frames;
    shown.busyWaitMs = report.busyWaitMs;
}

window.tamrinPage = Object.freeze({
    // The frames of the runs so far (nested ones included), as of the picture on the canvas.
    get frames() { return shown.frames; },
    // When the canvas first showed the program's picture (performance.now()).
    get firstPresentMs() { return shown.firstPresentMs; },
    // The presents the canvas has drawn, and the picture files the page has offered.
    get presents() { return shown.presents; },
    get pictures() { return shown.pictures; },
    // The time the runs' pauses have taken so far, in milliseconds.
    busyWaitMs: () => shown.busyWaitMs,
    // Whether the program is open with every message handled and everything presented drawn.
    idle: () => idleReport !== null && idleReport.taken === posted && heldPresents.length === 0,
});

startWorker();  // first: the module's compilation goes on while the page lays itself out
chooseLayout();
device = measuredViewport();
layOutControls(device);
worker.postMessage({ command: "open", program, controls: mirrored(),
                     buttonFace: systemColor("background-color", "ButtonFace"),
                     buttonText: systemColor("color", "ButtonText") });
watchRefreshes();
watchViewport();
listen();
