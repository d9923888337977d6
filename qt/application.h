#pragma once

// The application object the programs are written against: it owns Qt's application and the
// forms, runs the message loop and reports errors that escape an event handler.

#include "form.h"
#include "handler_scope.h"

#include <QApplication>
#include <QString>

#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tamrin {

class TApplication {
public:
    // Exactly one per process; it must outlive every form. Where no display can be opened, it
    // says so on standard error and ends the process with status 1.
    TApplication(int& argc, char** argv);
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    // The caption of the application's message boxes.
    QString Title() const { return title_; }
    void SetTitle(const QString& title) { title_ = title; }

    // Creates a form that lives as long as the application. The first one is the main form,
    // which Run shows maximised.
    template <std::derived_from<TForm> Form>
    Form& CreateForm() {
        auto form = std::make_unique<Form>();
        Form& created = *form;
        forms_.push_back(std::move(form));
        return created;
    }

    // Shows the main form and runs the message loop until Terminate; returns the exit status.
    int Run();

    // Hands every pending event to Qt, then returns; handlers run from inside this call.
    void ProcessMessages();

    // The message loop ends once control is back in it: a handler that is running, and every
    // handler it was called from, go on to their end first, message boxes included.
    void Terminate() { nesting_.Terminate(); }
    bool Terminated() const { return nesting_.Terminated(); }
    // Undoes Terminate once Run has returned, so that tests sharing one process each find the
    // application as a program's start does.
    void ClearTerminatedForTesting();

    // Runs an event handler so that an exception escaping it reaches the error handler instead of
    // unwinding through Qt's event delivery; the outermost one to end carries out a Terminate
    // asked for meanwhile.
    template <typename Handler>
    void RunHandler(Handler&& handler) {
        nesting_.Run(std::forward<Handler>(handler));
    }

    // The text of an exception that escaped an event handler. By default a message box with it,
    // after which the program goes on; assign OnException to handle it otherwise.
    std::function<void(const std::exception&)> OnException;

private:
    friend class HandlerNesting<TApplication>;
    void ShowError(const char* text);
    void EndProgram();

    std::unique_ptr<QApplication> qt_;
    QString title_;
    HandlerNesting<TApplication> nesting_{*this};
    bool looping_ = false;                       // Run's message loop is running
    std::vector<std::unique_ptr<TForm>> forms_;  // destroyed before qt_
};

// The one application object of the process.
TApplication& Application();

// Runs an event handler through the application (see TApplication::RunHandler).
template <typename Handler>
void RunHandler(Handler&& handler) {
    Application().RunHandler(std::forward<Handler>(handler));
}

}  // namespace tamrin
