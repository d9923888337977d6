// The page's side of Tamrin: the DOM and the canvas. The program itself runs in the WebAssembly
// module (tamrin_web.js), in a worker of its own, so that a run's frames do not wait for the
// page's rendering nor the page for them. This starts it and offers what the page's tests and
// benchmarks look at, as window.tamrinPage.
"use strict";

const page = {
    // For tests: called at the end of every frame of a run, the canvas showing the frame;
    // the run waits meanwhile, and what is posted reaches it before its next frame.
    get onFrame() { return onFrame; },
    set onFrame(hook) {
        onFrame = hook;
        worker.postMessage({ command: "watchFrames", on: Boolean(hook) });
    },
    // For tests and the download link: each picture file's name and bytes.
    pictures: new Map(),
    firstPresentMs: null,
    // The frames of the runs so far, as the program last reported them.
    frames: 0,
    // What the program reads of the controls.
    editText: () => edit.value,
    eraseChecked: () => (checkBox ? checkBox.checked : true),
    // Queues a message as the user's input would, and handles it if nothing runs.
    post,
    // The canvas holds every change by the time the program reports a frame or that it is
    // idle: nothing is left to present.
    presentNow: () => {},
    // For tests and benchmarks: a shorter pause a frame, the time the runs' pauses took,
    // and whether the program is open with every message handled.
    setBusyWaitIterations: (iterations) =>
        worker.postMessage({ command: "busyWaitIterations", iterations }),
    busyWaitMs: () => (idleReport ? idleReport.busyWaitMs : 0),
    idle: () => idleReport !== null && idleReport.taken === posted && !inFrame &&
                heldPresents.length === 0,
    putRects,
    offerPicture,
};
window.tamrinPage = page;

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
