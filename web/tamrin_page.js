// The page's side of Tamrin: the DOM and the canvas. The program itself runs in the WebAssembly
// module (tamrin_web.js), in a worker of its own, so that a run's frames do not wait for the
// page's rendering nor the page for them. This script hands the program the user's input as
// messages, with the controls' state, puts the pixels it presents into the canvas and offers
// its picture files for download.
"use strict";

(function () {
    const Kind = { FormKey: 1, Button1Key: 2, Edit1Key: 3, Button1Click: 4, Button2Click: 5,
                   Resize: 6, Repaint: 7 };
    const Enter = 13, Esc = 27;

    const body = document.body;
    const program = body.className;
    const canvas = document.getElementById("surface");
    const context = canvas.getContext("2d");
    const edit = document.getElementById("Edit1");
    const checkBox = document.querySelector("#CheckBox input");
    const memo = document.getElementById("Memo");
    const pictureList = document.getElementById("Pictures");

    let ended = false;
    let failed = false;
    let device = null;  // the viewport, measured once the controls stand (measuredViewport)
    let worker = null;
    // The messages posted to the program, and its last report of having handled them all.
    let posted = 0;
    let idleReport = null;
    let onFrame = null;
    let inFrame = false;
    let frameMessages = [];
    let sentControls = "";
    // The presents not yet drawn: the display shows no more than one a refresh.
    let heldPresents = [];
    let drawnThisRefresh = false;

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

    // Safari on iOS draws no canvas of more device pixels than this.
    const MaxCanvasPixels = 16777216;

    // The viewport's size in CSS pixels and in the device pixels of the window's framebuffer.
    function measuredViewport() {
        const box = document.getElementById("viewport").getBoundingClientRect();
        return framebufferFor(box.width, box.height, window.devicePixelRatio || 1);
    }

    // The framebuffer covers the viewport: its device pixels as the browser counts them where it
    // can (exact), at a lower ratio where a canvas could not hold them all.
    function framebufferFor(cssWidth, cssHeight, ratio, exact) {
        let width = exact ? exact.width : Math.round(cssWidth * ratio);
        let height = exact ? exact.height : Math.round(cssHeight * ratio);
        if (width * height > MaxCanvasPixels) {
            ratio *= Math.sqrt(MaxCanvasPixels / (width * height));
            width = Math.floor(cssWidth * ratio);
            height = Math.floor(cssHeight * ratio);
        }
        return { width, height, cssWidth, cssHeight, ratio, browserRatio: window.devicePixelRatio || 1 };
    }

    // The controls stand at the desktop's positions; where the viewport is smaller than they
    // reach, the window's layout is scaled down to fit, so that all of it shows without panning
    // (a phone's browser would otherwise widen its layout viewport to hold them).
    const windowBox = document.getElementById("Window");
    function layOutControls(viewport) {
        let right = 1, bottom = 1;
        for (const control of windowBox.querySelectorAll(":scope > .control:not(#Pictures)")) {
            right = Math.max(right, control.offsetLeft + control.offsetWidth);
            bottom = Math.max(bottom, control.offsetTop + control.offsetHeight);
        }
        const scale = Math.min(1, viewport.cssWidth / right, viewport.cssHeight / bottom);
        windowBox.style.width = viewport.cssWidth / scale + "px";
        windowBox.style.height = viewport.cssHeight / scale + "px";
        windowBox.style.transform = scale < 1 ? "scale(" + scale + ")" : "";
    }

    // The window follows the viewport, as a maximised window follows its screen.
    // Browser zoom may keep the device pixels and change only the CSS ones: the canvas is then
    // shown at its new CSS size, with no new framebuffer.
    function follow(next) {
        layOutControls(next);
        const resized = next.width !== device.width || next.height !== device.height;
        device = next;
        if (page.firstPresentMs !== null)
            fitCanvas();
        if (resized)
            post({ kind: Kind.Resize });
    }

    // The canvas covers the viewport; a framebuffer of an earlier size keeps its own scale.
    function fitCanvas() {
        const width = canvas.width, height = canvas.height;
        canvas.style.width = (device.width === width ? device.cssWidth : width / device.ratio) + "px";
        canvas.style.height = (device.height === height ? device.cssHeight : height / device.ratio) + "px";
    }

    // The viewport's size in device pixels, exactly where the browser can say it.
    function watchViewport() {
        const observer = new ResizeObserver((entries) => {
            const entry = entries[0];
            const cssBox = entry.contentBoxSize && entry.contentBoxSize[0];
            const deviceBox = entry.devicePixelContentBoxSize && entry.devicePixelContentBoxSize[0];
            const measured = measuredViewport();
            const cssWidth = cssBox ? cssBox.inlineSize : measured.cssWidth;
            const cssHeight = cssBox ? cssBox.blockSize : measured.cssHeight;
            // The browser's own count, unless it contradicts the ratio (an emulated one).
            const ratio = window.devicePixelRatio || 1;
            const agrees = (pixels, css) => Math.abs(pixels - css * ratio) <= 1;
            const exact = deviceBox && agrees(deviceBox.inlineSize, cssWidth) &&
                          agrees(deviceBox.blockSize, cssHeight)
                ? { width: deviceBox.inlineSize, height: deviceBox.blockSize } : null;
            follow(framebufferFor(cssWidth, cssHeight, ratio, exact));
        });
        try {
            observer.observe(document.getElementById("viewport"), { box: "device-pixel-content-box" });
        } catch (error) {
            observer.observe(document.getElementById("viewport"));
        }
        watchRatio();
    }

    // A new devicePixelRatio alone (browser zoom, another screen) resizes no element: a query
    // for the present ratio says when it stops holding, and is made again for the new one.
    // Chromium's emulated ratios change no query's result: each display frame looks too.
    function watchRatio() {
        const query = matchMedia("(resolution: " + (window.devicePixelRatio || 1) + "dppx)");
        query.addEventListener("change", () => {
            watchRatio();
            followRatio();
        }, { once: true });
    }

    function followRatio() {
        if (device && (window.devicePixelRatio || 1) !== device.browserRatio)
            follow(measuredViewport());
    }


    // The controls and the viewport as the program reads them; a control that cannot be read
    // fails the program where it reads it.
    function controls() {
        const now = { width: device.width, height: device.height };
        try {
            now.text = page.editText();
            now.checked = page.eraseChecked();
        } catch (error) {
            now.failure = describe(error);
        }
        return now;
    }

    // The controls, noted as the program's copy of them.
    function mirrored() {
        const now = controls();
        sentControls = JSON.stringify(now);
        return now;
    }

    // A change with no message of its own (a script's, or one no event announces).
    function mirrorControls() {
        if (JSON.stringify(controls()) !== sentControls)
            worker.postMessage({ command: "controls", controls: mirrored() });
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

    // A present is drawn at once unless one was drawn since the last display refresh; then it
    // waits for the next. A page script watching the frames sees each frame's end drawn too.
    function present(item) {
        if (heldPresents.length > 0 || (drawnThisRefresh && !item.atFrameEnd))
            heldPresents.push(item);
        else
            draw([item]);
    }

    // The presents in order, those of one size as one (the display shows their sum).
    function draw(items) {
        for (let i = 0; i < items.length;) {
            const first = items[i];
            let end = i + 1;
            while (end < items.length && !items[end].atFrameEnd && !first.atFrameEnd &&
                   items[end].width === first.width && items[end].height === first.height)
                ++end;
            const group = items.slice(i, end);
            const rects = joined(Int32Array, group.map((item) => item.rects));
            const pixels = joined(Uint8ClampedArray, group.map((item) => item.pixels));
            if (first.atFrameEnd) {
                putPixels(rects, pixels, first.width, first.height);
            } else {
                page.putRects(rects, pixels, first.width, first.height);
                drawnThisRefresh = true;
            }
            i = end;
        }
    }

    function joined(Type, arrays) {
        if (arrays.length === 1)
            return arrays[0];
        const all = new Type(arrays.reduce((size, array) => size + array.length, 0));
        let at = 0;
        for (const array of arrays) {
            all.set(array, at);
            at += array.length;
        }
        return all;
    }

    function drawHeld() {
        const items = heldPresents;
        heldPresents = [];
        draw(items);
    }

    // The changed rectangles (x, y, width, height each) and their pixels, one after another.
    function putRects(rects, pixels, width, height) {
        putPixels(rects, pixels, width, height);
    }

    function putPixels(rects, pixels, width, height) {
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            fitCanvas();
        }
        let at = 0;
        for (let i = 0; i < rects.length; i += 4) {
            const size = rects[i + 2] * rects[i + 3] * 4;
            const image = new ImageData(pixels.subarray(at, at + size), rects[i + 2], rects[i + 3]);
            context.putImageData(image, rects[i], rects[i + 1]);
            at += size;
        }
        if (page.firstPresentMs === null)
            page.firstPresentMs = performance.now();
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

    // Each display refresh is the program's cue for its next present.
    function watchRefreshes() {
        const tick = () => {
            drawnThisRefresh = false;
            if (heldPresents.length > 0)
                setTimeout(drawHeld, 0);  // after this refresh's own callbacks
            worker.postMessage({ command: "refreshed" });
            mirrorControls();
            followRatio();
            if (!ended)
                requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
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
                showError(data.text).then(() => worker.postMessage({ command: "errorClosed" }));
                break;
            case "picture": page.offerPicture(data.name, data.bytes); break;
            case "ended": programEnded(); break;
            case "frame": frameEnded(data.frames); break;
            case "idle": page.frames = data.frames; idleReport = data; break;
            case "failed": moduleFailed(data); break;
            }
        };
    }

    // The module cannot go on once it has failed (its stack and its state are lost): the page
    // says what happened and offers to start again, instead of ignoring the user's input.
    function moduleFailed(error) {
        if (failed)
            return;
        failed = true;
        ended = true;
        heldPresents = [];
        const box = document.getElementById("ErrorBox");
        const restart = document.getElementById("Restart");
        document.getElementById("ErrorText").textContent =
            "Tamrin has stopped: " + describe(error) + ". Start it again to go on.";
        box.querySelector("button:not(#Restart)").hidden = true;
        restart.hidden = false;
        restart.addEventListener("click", () => location.reload(), { once: true });
        // Nothing behind the box would answer: it stays, whatever closes it.
        box.addEventListener("cancel", (event) => event.preventDefault());
        box.addEventListener("close", () => { box.showModal(); restart.focus(); });
        if (!box.open)
            box.showModal();
        restart.focus();
    }

    function describe(error) {
        const text = String(error && error.message !== undefined ? error.message : error);
        return text.replace(/^Aborted\((.*)\)(\.|$)[^]*$/, "$1") || "an unknown error";
    }

    // A classic worker from a blob of the page's own scripts: from file:// a page may start no
    // worker from a file, and a module worker would not run there. The module's function uses
    // one name from around it, _scriptDir, which the build's minifier keeps.
    function startWorker() {
        const source = "var _scriptDir;\nvar TamrinModule = " + TamrinModule.toString() + ";\n(" +
                       programSide.toString() + ")();\n";
        worker = new Worker(URL.createObjectURL(new Blob([source], { type: "text/javascript" })));
        listenToWorker();
    }

    // The application's message box: the handler that failed waits until it is closed.
    function showError(text) {
        const box = document.getElementById("ErrorBox");
        document.getElementById("ErrorText").textContent = text;
        return new Promise((resolve) => {
            const button = box.querySelector("button");
            const close = () => { box.close(); };
            button.addEventListener("click", close, { once: true });
            box.addEventListener("close", () => resolve(), { once: true });
            box.showModal();
            button.focus();
        });
    }

    // The picture file goes to the browser's downloads at once, and stays as a link.
    function offerPicture(name, bytes) {
        const url = URL.createObjectURL(new Blob([bytes], { type: "image/bmp" }));
        const old = page.pictures.get(name);
        if (old)
            URL.revokeObjectURL(old.url);
        let link = old && old.link;
        if (!link) {
            link = document.createElement("a");
            link.textContent = name;
            link.download = name;
            pictureList.prepend(link);
        }
        link.href = url;
        page.pictures.set(name, { bytes, url, link });
        link.click();
    }

    function programEnded() {
        ended = true;
        document.getElementById("Ended").hidden = false;
        for (const control of document.querySelectorAll(".control"))
            control.hidden = true;
        canvas.hidden = true;
    }

    // A system colour as the browser shows it, as 0xRRGGBB.
    function systemColor(property, keyword) {
        const probe = document.createElement("div");
        probe.style.setProperty(property, keyword);
        body.append(probe);
        const [red, green, blue] = getComputedStyle(probe).getPropertyValue(property).match(/\d+/g).map(Number);
        probe.remove();
        return (red << 16 | green << 8 | blue) >>> 0;
    }

    function isKey(event, name) {
        return event.key === name && !event.isComposing;
    }

    function listen() {
        document.getElementById("Button1").addEventListener("click", () => post({ kind: Kind.Button1Click }));
        if (program !== "demonstrator")
            return;  // the compact window has no key handlers and no exit button
        document.getElementById("Button2").addEventListener("click", () => post({ kind: Kind.Button2Click }));
        edit.addEventListener("keydown", (event) => {
            if (isKey(event, "Enter"))
                post({ kind: Kind.Edit1Key, key: Enter });
            else if (isKey(event, "Escape"))
                post({ kind: Kind.Edit1Key, key: Esc });
        });
        document.getElementById("Button1").addEventListener("keydown", (event) => {
            if (isKey(event, "Escape"))
                post({ kind: Kind.Button1Key, key: Esc });
        });
        document.addEventListener("keydown", (event) => {
            const focus = document.activeElement;
            if (isKey(event, "Escape") && (focus === null || focus === body || focus === canvas))
                post({ kind: Kind.FormKey, key: Esc });
        });
    }


    startWorker();  // first: the module's compilation goes on while the page lays itself out
    device = measuredViewport();
    layOutControls(device);
    worker.postMessage({ command: "open", program, controls: mirrored(),
                         buttonFace: systemColor("background-color", "ButtonFace"),
                         buttonText: systemColor("color", "ButtonText") });
    watchRefreshes();
    watchViewport();
    listen();
    if (checkBox)
        checkBox.addEventListener("change", mirrorControls);
    edit.addEventListener("input", mirrorControls);

    // The program's side, the worker's script (made of this function's text): it keeps the
    // page's messages and its controls' state as the page last sent them, which the module
    // reads as Module.page, and hands the page everything it is to show.
    function programSide() {
        const Repaint = 7;
        const queue = [];
        let module = null;
        let dispatching = false;
        let refreshed = true;
        let ended = false;
        let controls = null;
        let taken = 0;  // the page's messages received
        let frames = 0;
        let watchFrames = false;
        let frameSeen = null;
        let errorClosed = null;
        let busyWaitIterations = null;
        let atFrameEnd = false;
        let failed = false;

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
            postRepaint: () => queue.push({ kind: Repaint }),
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
            // Whether the run is to wait for the page to see the frame (frameSeen).
            frameEnded: () => {
                ++frames;
                return watchFrames;
            },
            frameSeen: async () => {
                // Once the run's stack is put aside: the present needs none of it, and a deeply
                // nested run has little to spare.
                await null;
                atFrameEnd = true;
                module._tamrin_present_now();
                atFrameEnd = false;
                send("frame", { frames });
                await new Promise((resolve) => { frameSeen = resolve; });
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
            if (!atFrameEnd)
                refreshed = false;
            send("present", { rects: boxes, pixels, width, height, atFrameEnd },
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

        // Everything presented and every message handled.
        function reportIdle() {
            if (!ended)
                module._tamrin_present_now();
            send("idle", { taken, frames, busyWaitMs: module._tamrin_busy_wait_ms() });
        }

        // Compiled as soon as the worker starts, opened once the page says how.
        const compiled = TamrinModule({ page, onAbort: fail });
        function open(request) {
            compiled.then((instance) => {
                module = instance;
                if (busyWaitIterations !== null)
                    module._tamrin_set_busy_wait_iterations(busyWaitIterations);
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
            case "frameSeen":
                for (const message of data.messages)
                    receive(message);
                frameSeen();
                break;
            case "watchFrames": watchFrames = data.on; break;
            case "busyWaitIterations":
                busyWaitIterations = data.iterations;
                if (module)
                    module._tamrin_set_busy_wait_iterations(data.iterations);
                break;
            }
        };
    }
})();
