// Runs the built module under node through a run with a run nested in it, both ended by Esc,
// the page's side played by a stand-in: every yield on the way puts the stack aside and resumes
// it. A function on that path that was not made resumable (one missing from
// asyncify_yielders.txt) crashes or hangs the module here, at the build, and not in the page.
//
//   node yield_path_check.cjs tamrin_web.js
"use strict";

const fs = require("fs");
const vm = require("vm");

const kinds = { edit1Key: 3, repaint: 7 };
const keys = { enter: 13, esc: 27 };
const nestAtFrame = 5;
const escAtFrame = 10;

// The glue was built for the browser's window and workers.
globalThis.window = globalThis;
vm.runInThisContext(fs.readFileSync(process.argv[2], "utf8"));

function failWith(why) {
    console.error("yield_path_check: " + why + ": is a function on the yield path missing from "
                  + "web/asyncify_yielders.txt?");
    process.exit(1);
}

const queue = [];
let frames = 0;
const pictures = [];
const page = {
    takeMessage: () => queue.shift(),
    postRepaint: () => queue.push({ kind: kinds.repaint }),
    editText: () => "0,5",
    eraseChecked: () => true,
    deviceWidth: () => 400,
    deviceHeight: () => 300,
    displayRefreshed: () => true,
    setCaption: () => {},
    setMemoText: () => {},
    putRects: () => {},
    yieldToBrowser: () => new Promise((resolve) => setImmediate(resolve)),
    showError: (text) => failWith("the run failed with \"" + text + "\""),
    offerPicture: (name) => pictures.push(name),
    programEnded: () => {},
    runStarted: () => {},
    runEnded: () => {},
    framePaused: () => {
        ++frames;
        if (frames === nestAtFrame)
            queue.push({ kind: kinds.edit1Key, key: keys.enter });
        if (frames === escAtFrame)
            queue.push({ kind: kinds.edit1Key, key: keys.esc });
    },
};

const hang = setTimeout(() => failWith("no end after " + frames + " frames"), 60000);
TamrinModule({ page, onAbort: (what) => failWith("aborted: " + what) }).then(async (module) => {
    module._tamrin_open_demonstrator(0xF0F0F0, 0);
    queue.push({ kind: kinds.edit1Key, key: keys.enter });
    try {
        await module.ccall("tamrin_dispatch", null, [], [], { async: true });
    } catch (error) {
        failWith(String(error));
    }
    clearTimeout(hang);
    // Esc ends the inner run and with it the outer one, each with its picture.
    if (frames !== escAtFrame || pictures.length !== 2)
        failWith(frames + " frames and " + pictures.length + " pictures, not " + escAtFrame
                 + " and 2");
}, (error) => failWith(String(error)));
