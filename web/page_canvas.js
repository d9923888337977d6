// The canvas and the program's presents: the pixels of the rectangles it changed, drawn no
// more than once a display refresh, and each refresh told to the program as its cue.
"use strict";

const canvas = document.getElementById("surface");
const context = canvas.getContext("2d");

// The presents not yet drawn: the display shows no more than one a refresh.
let heldPresents = [];
let drawnThisRefresh = false;

// The canvas covers the viewport; a framebuffer of an earlier size keeps its own scale.
function fitCanvas() {
    const width = canvas.width, height = canvas.height;
    canvas.style.width = (device.width === width ? device.cssWidth : width / device.ratio) + "px";
    canvas.style.height = (device.height === height ? device.cssHeight : height / device.ratio) + "px";
}

// A present is drawn at once unless one was drawn since the last display refresh; then it
// waits for the next.
function present(item) {
    if (heldPresents.length > 0 || drawnThisRefresh)
        heldPresents.push(item);
    else
        draw([item]);
}

// The presents in order, those of one size as one (the display shows their sum).
function draw(items) {
    for (let i = 0; i < items.length;) {
        const first = items[i];
        let end = i + 1;
        while (end < items.length &&
               items[end].width === first.width && items[end].height === first.height)
            ++end;
        const group = items.slice(i, end);
        const rects = joined(Int32Array, group.map((item) => item.rects));
        const pixels = joined(Uint8ClampedArray, group.map((item) => item.pixels));
        putPixels(rects, pixels, first.width, first.height);
        drawnThisRefresh = true;
        ++shown.presents;
        observed(group[group.length - 1]);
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
    if (shown.firstPresentMs === null)
        shown.firstPresentMs = performance.now();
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
