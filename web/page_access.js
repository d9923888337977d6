// What a screen reader says of the figure: the canvas's description follows a run's progress
// (read when asked), and the announcer speaks once as a run begins and once as it ends.
"use strict";

const announcer = document.getElementById("Announcer");
const figureState = document.getElementById("FigureState");

// The runs in progress, innermost last: the text each was started for and its first frame.
const runs = [];
// A run that has ended and waits for its picture file, which follows it.
let endedRun = null;

function announce(text) {
    announcer.textContent = text;
}

function describeFigure(frames) {
    const run = runs[runs.length - 1];
    if (run)
        figureState.textContent = "Run for " + run.text + " in progress: " +
                                  (frames - run.firstFrame) + " frames drawn.";
}

function runReported(report) {
    if (report.started) {
        runs.push({ text: report.text, firstFrame: report.frames });
        endedRun = null;
        announce("Run for " + report.text + " started");
        describeFigure(report.frames);
        return;
    }
    const run = runs.pop();
    if (!run)
        return;
    figureState.textContent = "Run for " + run.text + " ended after " +
                              (report.frames - run.firstFrame) + " frames.";
    endedRun = run;
    if (program !== "demonstrator")
        runEndAnnounced(null);
}

// The end is told with the picture the run has made, or without one where none came.
function runEndAnnounced(pictureName) {
    if (!endedRun)
        return;
    endedRun = null;
    announce(pictureName ? "Run ended; picture " + pictureName : "Run ended");
    if (runs.length > 0)
        describeFigure(shown.frames);
}
