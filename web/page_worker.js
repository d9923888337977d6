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

// A classic worker from a blob: from file:// a page may start no worker from a file, and a
// module worker would not run there. It is the module's function, whose one name from around
// it, _scriptDir, the build's minifier keeps, and the worker's own script (workerSource, which
// the build embeds).
function startWorker() {
    const source = "var _scriptDir;\nvar TamrinModule = " + TamrinModule.toString() + ";\n" +
                   workerSource;
    const address = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
    worker = new Worker(address);
    listenToWorker(address);
}

function post(message) {
    if (ended)
        return;
    ++posted;
    worker.postMessage({ command: "message", message, controls: mirrored() });
}

// address: the worker script's, released once the worker has read it (its first message).
function listenToWorker(address) {
    // What the worker's own code does not catch (a script that cannot start, say) would
    // otherwise leave the page waiting for a program that never comes.
    const release = () => {
        if (address)
            URL.revokeObjectURL(address);
        address = null;
    };
    worker.onerror = (event) => {
        event.preventDefault();
        release();
        moduleFailed({ message: event.message || "its worker stopped" });
    };
    worker.onmessage = ({ data }) => {
        release();
        switch (data.command) {
        case "caption": document.title = data.caption; break;
        case "memo": if (memo) memo.value = data.text; break;
        case "present": present(data); break;
        case "error":
            runEndAnnounced(null);
            showError(data.text).then(() => worker.postMessage({ command: "errorClosed" }));
            break;
        case "picture":
            offerPicture(data.name, data.bytes);
            runEndAnnounced(data.name);
            break;
        case "run": runReported(data); break;
        case "progress": describeFigure(data.frames); break;
        case "ended": programEnded(); break;
        case "idle":
            observed(data);
            idleReport = data;
            runEndAnnounced(null);
            break;
        case "failed": moduleFailed(data); break;
        }
    };
}
