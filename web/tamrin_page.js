// The page's side of Tamrin: the DOM, the message queue and the canvas. The program itself runs
// in the WebAssembly module (tamrin_web.js); this script hands it the user's input as messages,
// puts the pixels it presents into the canvas and offers its picture files for download.
"use strict";

(function () {
    const Kind = { FormKey: 1, Button1Key: 2, Edit1Key: 3, Button1Click: 4, Button2Click: 5,
                   Resize: 6, Repaint: 7 };
    const Enter = 13, Esc = 27;

    const body = document.body;
    const program = Number(body.dataset.program);
    const canvas = document.getElementById("surface");
    const context = canvas.getContext("2d");
    const edit = document.getElementById("Edit1");
    const checkBox = document.querySelector("#CheckBox input");
    const memo = document.getElementById("Memo");
    const pictureList = document.getElementById("Pictures");

    const queue = [];
    let module = null;
    let dispatching = false;
    let refreshed = true;
    let ended = false;
    let failed = false;
    let device = null;  // the viewport, measured once the controls stand (measuredViewport)
    let rgbaView = null;  // an ImageData over the module's RGBA pixels, made again as they move

    const page = {
        // For tests: called at the end of every frame of a run, while the module runs.
        onFrame: null,
        // For tests and the download link: each picture file's name and bytes.
        pictures: new Map(),
        firstPresentMs: null,

        takeMessage: () => queue.shift(),
        postRepaint: () => queue.push({ kind: Kind.Repaint }),
        editText: () => edit.value,
        eraseChecked: () => (checkBox ? checkBox.checked : true),
        deviceWidth: () => device.width,
        deviceHeight: () => device.height,
        displayRefreshed: () => refreshed,
        setCaption: (caption) => { document.title = caption; },
        setMemoText: (text) => { if (memo) memo.value = text; },
        putRects,
        yieldToBrowser,
        showError,
        offerPicture,
        programEnded,
        frameEnded: () => { if (page.onFrame) page.onFrame(); },
        // Queues a message as the user's input would, and handles it if nothing runs.
        post,
        presentNow: () => module._tamrin_present_now(),
        // For tests and benchmarks: a shorter pause a frame, the time the runs' pauses took,
        // and whether the module is open with no message waiting or being handled.
        setBusyWaitIterations: (iterations) => module._tamrin_set_busy_wait_iterations(iterations),
        busyWaitMs: () => module._tamrin_busy_wait_ms(),
        idle: () => module !== null && !dispatching && queue.length === 0,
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

    function post(message) {
        if (ended)
            return;
        queue.push(message);
        dispatch();
    }

    // While a handler runs, it takes the messages itself, once a frame; otherwise they are
    // handled in order, in a task of their own: the event that queued one has ended by then,
    // so that a key that opens a message box is not also taken by the box.
    function dispatch() {
        if (dispatching || !module || queue.length === 0)
            return;
        dispatching = true;
        setTimeout(() => {
            Promise.resolve()
                .then(() => module.ccall("tamrin_dispatch", null, [], [], { async: true }))
                .then(() => {
                    dispatching = false;
                    dispatch();
                }, moduleFailed);
        }, 0);
    }

    // The module cannot go on once it has failed (its stack and its state are lost): the page
    // says what happened and offers to start again, instead of ignoring the user's input.
    function moduleFailed(error) {
        if (failed)
            return;
        failed = true;
        ended = true;
        queue.length = 0;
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

    function putRects(rects, rgba, width, height) {
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
            fitCanvas();
            rgbaView = null;
        }
        const buffer = module.HEAPU8.buffer;
        if (!rgbaView || rgbaView.data.buffer !== buffer || rgbaView.pointer !== rgba) {
            const pixels = new Uint8ClampedArray(buffer, rgba, width * height * 4);
            rgbaView = { data: pixels, image: new ImageData(pixels, width, height), pointer: rgba };
        }
        for (let i = 0; i < rects.length; i += 4)
            context.putImageData(rgbaView.image, 0, 0, rects[i], rects[i + 1], rects[i + 2], rects[i + 3]);
        refreshed = false;
        if (page.firstPresentMs === null)
            page.firstPresentMs = performance.now();
    }

    // One task's turn for the browser: unlike a timer, a message is not held back to 4 ms.
    const channel = new MessageChannel();
    let wake = null;
    channel.port1.onmessage = () => { const resume = wake; wake = null; resume(); };
    function yieldToBrowser() {
        return new Promise((resolve) => {
            wake = resolve;
            channel.port2.postMessage(0);
        });
    }

    function watchRefreshes() {
        const tick = () => {
            refreshed = true;
            followRatio();
            if (!ended)
                requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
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
        queue.length = 0;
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
        if (program !== 0)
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

    TamrinModule({ page, onAbort: moduleFailed }).then((instance) => {
        module = instance;
        watchRefreshes();
        device = measuredViewport();
        layOutControls(device);
        module._tamrin_open(program, systemColor("background-color", "ButtonFace"),
                            systemColor("color", "ButtonText"));
        watchViewport();
        listen();
        dispatch();
    }).catch(moduleFailed);
})();
