// The program's side, the worker's script: it keeps the page's messages and its controls' state
// as the page last sent them, which the module reads as Module.page, and hands the page
// everything it is to show. The page starts it after the module's function, TamrinModule.
"use strict";

const queue = [];
let module = null;
let dispatching = false;
let refreshed = true;
let ended = false;
let controls = null;
let taken = 0;  // the page's messages received
// What the page's observers read: the frames of the runs so far and the time their pauses took.
let frames = 0;
let busyWaitMs = 0;
let errorClosed = null;
let failed = false;

// How often a run tells the page how far it has gone: a screen reader's description of the
// figure needs no more.
const ProgressFrames = 250;

const send = (command, fields, transfer) =>
    postMessage(Object.assign({ command }, fields), transfer || []);

function readable() {
    if (controls.failure !== undefined)
        throw new Error(controls.failure);
    return controls;
}

// Once the module has failed it is not called again; the page says so.
function fail(error) {
    if (failed)
        return;
    failed = true;
    ended = true;
    queue.length = 0;
    send("failed", { message: String(error && error.message !== undefined ?
                                     error.message : error) });
}

const page = {
    takeMessage: () => queue.shift(),
    postRepaint: () => queue.push({ kind: Kind.Repaint }),
    editText: () => readable().text,
    eraseChecked: () => readable().checked,
    deviceWidth: () => controls.width,
    deviceHeight: () => controls.height,
    displayRefreshed: () => refreshed,
    setCaption: (caption) => send("caption", { caption }),
    setMemoText: (text) => send("memo", { text }),
    putRects,
    yieldToBrowser,
    showError: (text) => new Promise((resolve) => {
        errorClosed = resolve;
        send("error", { text });
    }),
    offerPicture: (name, bytes) => send("picture", { name, bytes }, [bytes.buffer]),
    programEnded: () => {
        ended = true;
        queue.length = 0;
        send("ended");
    },
    // The text the run was started for, as the field held it then.
    runStarted: () => send("run", { started: true, text: String(controls.text ?? ""), frames }),
    runEnded: () => send("run", { started: false, frames }),
    framePaused: (pausesMs) => {
        busyWaitMs = pausesMs;
        if (++frames % ProgressFrames === 0)
            send("progress", { frames });
    },
};

// The rectangles' pixels packed one after another, handed over rather than copied.
function putRects(rects, rgba, width, height) {
    const boxes = Int32Array.from(rects);
    let size = 0;
    for (let i = 0; i < boxes.length; i += 4)
        size += boxes[i + 2] * boxes[i + 3] * 4;
    const pixels = new Uint8ClampedArray(size);
    const heap = module.HEAPU8;
    let at = 0;
    for (let i = 0; i < boxes.length; i += 4) {
        const x = boxes[i], y = boxes[i + 1], rowBytes = boxes[i + 2] * 4;
        for (let row = y; row < y + boxes[i + 3]; ++row, at += rowBytes) {
            const from = rgba + (row * width + x) * 4;
            pixels.set(heap.subarray(from, from + rowBytes), at);
        }
    }
    refreshed = false;
    send("present", { rects: boxes, pixels, width, height, frames, busyWaitMs },
         [boxes.buffer, pixels.buffer]);
}

// One task's turn for the worker: the page's messages are taken meanwhile.
const channel = new MessageChannel();
let wake = null;
channel.port1.onmessage = () => { const resume = wake; wake = null; resume(); };
function yieldToBrowser() {
    return new Promise((resolve) => {
        wake = resolve;
        channel.port2.postMessage(0);
    });
}

function receive(message) {
    ++taken;
    if (!ended)
        queue.push(message);
    dispatch();
}

// While a handler runs, it takes the messages itself, once a frame; otherwise they are
// handled in order, in a task of their own.
function dispatch() {
    if (dispatching || !module || failed)
        return;
    if (queue.length === 0) {
        reportIdle();
        return;
    }
    dispatching = true;
    setTimeout(() => {
        Promise.resolve()
            .then(() => module.ccall("tamrin_dispatch", null, [], [], { async: true }))
            .then(() => {
                dispatching = false;
                dispatch();
            }, fail);
    }, 0);
}

// Everything presented (the dispatch presents what it changed) and every message handled.
function reportIdle() {
    send("idle", { taken, frames, busyWaitMs });
}

// A failure outside the module's own calls (the browser's call stack full while a run is
// resumed, say) leaves the module as lost as one inside them.
addEventListener("unhandledrejection", (event) => {
    event.preventDefault();
    fail(event.reason);
});

// Compiled as soon as the worker starts, opened once the page says how.
const compiled = TamrinModule({ page, onAbort: fail });
function open(request) {
    compiled.then((instance) => {
        module = instance;
        module["_tamrin_open_" + request.program](request.buttonFace, request.buttonText);
        dispatch();
    }).catch(fail);
}

onmessage = ({ data }) => {
    if (data.controls)
        controls = data.controls;
    switch (data.command) {
    case "open": open(data); break;
    case "message": receive(data.message); break;
    case "refreshed": refreshed = true; break;
    case "errorClosed": errorClosed(); break;
    }
};
