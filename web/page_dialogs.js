// What the page shows beside the window: the application's message box, the box of a program
// that has stopped, the end of the program, and the picture files it offers for download.
"use strict";

const pictureList = document.getElementById("Pictures");
const errorBox = document.getElementById("ErrorBox");
const errorText = document.getElementById("ErrorText");
const okButton = errorBox.querySelector("button:not(#Restart)");

// The picture files the page keeps, oldest first: each one's Blob behind its address, the only
// copy of its bytes. Only the newest few are kept, so that a long session of trying values
// does not fill the tab's memory; an older file's address is released when it drops out, not
// when a newer file of its name comes, so that a save of it still in progress completes.
const KeptPictures = 5;
const pictures = [];

// A box's buttons take no key that was already down when it opened: a held key's repeats
// would otherwise press the focused button before the box could be read.
errorBox.addEventListener("keydown", (event) => {
    if (event.repeat)
        event.preventDefault();
}, true);

// The application's message box: the handler that failed waits until it is closed.
function showError(text) {
    errorText.textContent = text;
    return new Promise((resolve) => {
        const close = () => { errorBox.close(); };
        okButton.addEventListener("click", close);
        errorBox.addEventListener("close", () => {
            okButton.removeEventListener("click", close);
            resolve();
        }, { once: true });
        errorBox.showModal();
        okButton.focus();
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
    const restart = document.getElementById("Restart");
    errorText.textContent = "Tamrin has stopped: " + stoppedBecause(error);
    okButton.hidden = true;
    restart.hidden = false;
    restart.addEventListener("click", () => location.reload(), { once: true });
    // Nothing behind the box would answer: it stays, whatever closes it.
    errorBox.addEventListener("cancel", (event) => event.preventDefault());
    errorBox.addEventListener("close", () => { errorBox.showModal(); restart.focus(); });
    if (!errorBox.open)
        errorBox.showModal();
    restart.focus();
}

function describe(error) {
    const text = String(error && error.message !== undefined ? error.message : error);
    return text.replace(/^Aborted\((.*)\)(\.|$)[^]*$/, "$1") || "an unknown error";
}

function stoppedBecause(error) {
    const text = describe(error);
    // The browser's call stack full: runs started inside runs, which is what a held key does.
    if (/call stack|too much recursion/i.test(text))
        return "too many runs were started inside one another (a key held down starts one at " +
               "each of its repeats), more than the browser can hold. The runs in progress " +
               "were lost, and with them their pictures, which were not saved. Start it " +
               "again to go on.";
    return text + ". Start it again to go on.";
}

// The picture file goes to the browser's downloads at once, and stays as a link, the newest
// first; a name's link holds its newest file.
function offerPicture(name, bytes) {
    ++shown.pictures;
    const url = URL.createObjectURL(new Blob([bytes], { type: "image/bmp" }));
    const old = pictures.find((picture) => picture.name === name && picture.link);
    let link = old && old.link;
    if (old)
        old.link = null;
    if (!link) {
        link = document.createElement("a");
        link.textContent = name;
        link.download = name;
        pictureList.prepend(link);
    }
    link.href = url;
    pictures.push({ name, url, link });
    while (pictures.length > KeptPictures) {
        const dropped = pictures.shift();
        URL.revokeObjectURL(dropped.url);
        if (dropped.link)
            dropped.link.remove();
    }
    link.click();
}

function programEnded() {
    ended = true;
    document.getElementById("Ended").hidden = false;
    for (const control of document.querySelectorAll(".control"))
        control.hidden = true;
    canvas.hidden = true;
}
