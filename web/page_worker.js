// The page's side of the program's worker: it starts the worker, posts it the user's messages
// with the controls' state, and takes what the program hands back.
"use strict";

const memo = document.getElementById("Memo");

let ended = false;
let failed = false;
let worker = null;
// The messages posted to the program, and its last report of having handled them all.
let posted = 0;
let idleReport = null;
let onFrame = null;
let inFrame = false;
let frameMessages = [];

// A classic worker from a blob: from file:// a page may start no worker from a file, and a
// module worker would not run there. It is the module's function, whose one name from around
// it, _scriptDir, the build's minifier keeps, and the worker's own script (workerSource, which
// the build embeds).
function startWorker() {
    const source = "var _scriptDir;\nvar TamrinModule = " + TamrinModule.toString() + ";\n" +
                   workerSource;
    worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
    listenToWorker();
}

function post(message) {
    if (ended)
        return;
    ++posted;
    if (inFrame)
        frameMessages.push(message);
    else
        worker.postMessage({ command: "message", message, controls: mirrored() });
}

function frameEnded(frames) {
    page.frames = frames;
    // The frame as the watcher is to see it, whatever the display has taken.
    for (const item of heldPresents)
        item.atFrameEnd = true;
    drawHeld();
    inFrame = true;
    try {
        if (onFrame)
            onFrame();
    } finally {
        inFrame = false;
        const messages = frameMessages;
        frameMessages = [];
        worker.postMessage({ command: "frameSeen", messages, controls: mirrored() });
    }
}

function listenToWorker() {
    // What the worker's own code does not catch (a script that cannot start, say) would
    // otherwise leave the page waiting for a program that never comes.
    worker.onerror = (event) => {
        event.preventDefault();
        moduleFailed({ message: event.message || "its worker stopped" });
    };
    worker.onmessage = ({ data }) => {
        switch (data.command) {
        case "caption": document.title = data.caption; break;
        case "memo": if (memo) memo.value = data.text; break;
        case "present": present(data); break;
        case "error":
            runEndAnnounced(null);
            showError(data.text).then(() => worker.postMessage({ command: "errorClosed" }));
            break;
        case "picture":
            page.offerPicture(data.name, data.bytes);
            runEndAnnounced(data.name);
            break;
        case "run": runReported(data); break;
        case "progress": page.frames = data.frames; describeFigure(data.frames); break;
        case "ended": programEnded(); break;
        case "frame": frameEnded(data.frames); break;
        case "idle":
            page.frames = data.frames;
            idleReport = data;
            runEndAnnounced(null);
            break;
        case "failed": moduleFailed(data); break;
        }
    };
}
