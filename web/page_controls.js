// The page's controls and its viewport: where the controls stand, the viewport's size in the
// framebuffer's device pixels, the controls' state as the program reads it, and the user's
// keys and clicks as the program's messages.
"use strict";

const body = document.body;
const program = body.className;
const edit = document.getElementById("Edit1");
const checkBox = document.querySelector("#CheckBox input");
const windowBox = document.getElementById("Window");

let device = null;  // the viewport, measured once the controls stand (measuredViewport)
let sentControls = "";

// Safari on iOS draws no canvas of more device pixels than this; other browsers draw more.
const MaxCanvasPixels = 16777216;
const canvasHolds = new Map();  // "width x height" -> whether a canvas of that size holds pixels

// The viewport's size in CSS pixels and in the device pixels of the window's framebuffer (on a
// phone, the figure's part of the viewport).
function measuredViewport() {
    const box = document.getElementById("viewport").getBoundingClientRect();
    return framebufferFor(box.width, box.height, window.devicePixelRatio || 1);
}

// The framebuffer covers the viewport: its device pixels as the browser counts them where it
// can (exact), at a lower ratio where the browser cannot give a canvas that holds them all.
function framebufferFor(cssWidth, cssHeight, ratio, exact) {
    let width = exact ? exact.width : Math.round(cssWidth * ratio);
    let height = exact ? exact.height : Math.round(cssHeight * ratio);
    if (width * height > MaxCanvasPixels && !canvasCanHold(width, height)) {
        ratio *= Math.sqrt(MaxCanvasPixels / (width * height));
        width = Math.floor(cssWidth * ratio);
        height = Math.floor(cssHeight * ratio);
    }
    return { width, height, cssWidth, cssHeight, ratio, browserRatio: window.devicePixelRatio || 1 };
}

// A browser that cannot give a canvas that size gives one that draws nothing: a pixel drawn in
// its far corner does not read back.
function canvasCanHold(width, height) {
    const size = width + "x" + height;
    if (!canvasHolds.has(size)) {
        const probe = document.createElement("canvas");
        probe.width = width;
        probe.height = height;
        const context = probe.getContext("2d");
        let holds = false;
        if (context) {
            context.fillRect(width - 1, height - 1, 1, 1);
            holds = context.getImageData(width - 1, height - 1, 1, 1).data[3] === 255;
        }
        probe.width = probe.height = 0;  // its pixels released now, not when collected
        canvasHolds.set(size, holds);
    }
    return canvasHolds.get(size);
}

// The controls stand at the desktop's positions; where the viewport is smaller than they
// reach, the window's layout is scaled down to fit, so that all of it shows without panning
// (a phone's browser would otherwise widen its layout viewport to hold them).
function layOutControls(viewport) {
    if (body.classList.contains("phone")) {
        layOutForPhone();
        return;
    }
    const scale = desktopScale(viewport.cssWidth, viewport.cssHeight);
    windowBox.style.width = viewport.cssWidth / scale + "px";
    windowBox.style.height = viewport.cssHeight / scale + "px";
    windowBox.style.transform = scale < 1 ? "scale(" + scale + ")" : "";
}

// How far the desktop's layout reaches, measured once, where it stands.
let desktopExtent = null;

function desktopScale(cssWidth, cssHeight) {
    if (!desktopExtent) {
        let right = 1, bottom = 1;
        for (const control of windowBox.querySelectorAll(":scope > .control:not(#Pictures)")) {
            right = Math.max(right, control.offsetLeft + control.offsetWidth);
            bottom = Math.max(bottom, control.offsetTop + control.offsetHeight);
        }
        desktopExtent = { right, bottom,
                          textPx: parseFloat(getComputedStyle(memo || edit).fontSize) };
    }
    return Math.min(1, cssWidth / desktopExtent.right, cssHeight / desktopExtent.bottom);
}

// Text smaller than this (CSS pixels) is hard to read: where the desktop's layout, scaled to
// fit, would show its main text (the explanation, or else the controls') smaller, the page lays
// itself out for a phone.
const ReadablePx = 12;
// The least room the controls and the explanation keep beside the figure, in CSS pixels, and
// the least share of an upright viewport.
const PhonePanelHeight = 240;
const PhonePanelShare = 0.4;
const PhonePanelWidth = 320;


// The viewport as the layout viewport counts it: the figure's area is cut from it.
function chooseLayout() {
    const root = document.documentElement;
    const width = root.clientWidth, height = root.clientHeight;
    const scale = desktopScale(width, height);
    const phone = scale < 1 && scale * desktopExtent.textPx < ReadablePx;
    body.classList.toggle("phone", phone);
    const area = document.getElementById("viewport").style;
    if (!phone) {
        area.width = area.height = "";
        return;
    }
    // The figure as large as the viewport allows with the panel beside it: below it upright,
    // to its right on the side.
    const upright = height >= width;
    const figure = upright
        ? { width, height: Math.max(1, Math.min(width, height -
              Math.round(Math.max(PhonePanelHeight, height * PhonePanelShare)))) }
        : { width: Math.max(1, Math.min(height, width - PhonePanelWidth)), height };
    area.width = figure.width + "px";
    area.height = figure.height + "px";
    windowBox.style.left = upright ? "0" : figure.width + "px";
    windowBox.style.top = upright ? figure.height + "px" : "0";
    windowBox.style.width = (upright ? width : width - figure.width) + "px";
    windowBox.style.height = (upright ? height - figure.height : height) + "px";
}

function layOutForPhone() {
    windowBox.style.transform = "";
}

// The window follows the viewport, as a maximised window follows its screen.
// Browser zoom may keep the device pixels and change only the CSS ones: the canvas is then
// shown at its new CSS size, with no new framebuffer.
function follow(next) {
    layOutControls(next);
    const resized = next.width !== device.width || next.height !== device.height;
    device = next;
    if (shown.firstPresentMs !== null)
        fitCanvas();
    if (resized)
        post({ kind: Kind.Resize });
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
    // A new viewport may call for the other layout, which then resizes the figure's area.
    window.addEventListener("resize", chooseLayout);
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
        now.text = edit.value;
        now.checked = checkBox ? checkBox.checked : true;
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

// A system colour as the browser shows it, as 0xRRGGBB.
function systemColor(property, keyword) {
    const probe = document.createElement("div");
    probe.style.setProperty(property, keyword);
    body.append(probe);
    const [red, green, blue] = getComputedStyle(probe).getPropertyValue(property).match(/\d+/g).map(Number);
    probe.remove();
    return (red << 16 | green << 8 | blue) >>> 0;
}

// The keys this page has seen go down and not yet up.
const keysDown = new Set();

// A key's repeats count only where the page saw it go down: a key held while the page was
// loaded (the Enter that pressed "Start again", say) starts nothing.
function isKey(event, name) {
    return event.key === name && !event.isComposing && (!event.repeat || keysDown.has(event.code));
}

function listen() {
    addEventListener("keydown", (event) => {
        if (!event.repeat)
            keysDown.add(event.code);
    }, true);
    addEventListener("keyup", (event) => keysDown.delete(event.code), true);
    addEventListener("blur", () => keysDown.clear());
    if (checkBox)
        checkBox.addEventListener("change", mirrorControls);
    edit.addEventListener("input", mirrorControls);
    document.getElementById("Button1").addEventListener("click", () => post({ kind: Kind.Button1Click }));
    if (program !== "demonstrator")
        return;  // the compact window has no key handlers and no exit button
    document.getElementById("Button2").addEventListener("click", () => post({ kind: Kind.Button2Click }));
    // A touch screen has no Esc: the phone's Stop button sends it as the field would.
    document.getElementById("Stop").addEventListener("click",
        () => post({ kind: Kind.Edit1Key, key: Key.Esc }));
    edit.addEventListener("keydown", (event) => {
        if (isKey(event, "Enter"))
            post({ kind: Kind.Edit1Key, key: Key.Enter });
        else if (isKey(event, "Escape"))
            post({ kind: Kind.Edit1Key, key: Key.Esc });
    });
    document.getElementById("Button1").addEventListener("keydown", (event) => {
        if (isKey(event, "Escape"))
            post({ kind: Kind.Button1Key, key: Key.Esc });
    });
    document.addEventListener("keydown", (event) => {
        const focus = document.activeElement;
        if (isKey(event, "Escape") && (focus === null || focus === body || focus === canvas))
            post({ kind: Kind.FormKey, key: Key.Esc });
    });
}
