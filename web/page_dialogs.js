// What the page shows beside the window: the application's message box, the box of a program
// that has stopped, the end of the program, and the picture files it offers for download.
"use strict";

const pictureList = document.getElementById("Pictures");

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
