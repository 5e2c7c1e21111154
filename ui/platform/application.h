#pragma once

#include <QApplication>
#include <QString>
#include <memory>
#include <vector>

#include "ui/platform/event_handlers.h"

class TForm;

// The application object: owns the forms, runs the message loop and reports in
// the default error box every error that escapes an event handler, after which
// the loop goes on. The program takes no command line: arguments are ignored.
//
// A mouse press first moves the focus to the control under the mouse, which
// runs the exit handler of the control losing it. When that handler opens a
// box, the user's release goes to the box, so the press itself is dropped: a
// pressed button then ends without a click and the user presses again.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    void Initialize();

    // Creates a form owned by the application; the first one becomes the main form.
    template <class Form>
    void CreateForm(Form*& reference) {
        auto form = std::make_unique<Form>();
        reference = form.get();
        Adopt(std::move(form));
    }

    // Shows the main form and dispatches messages until the application terminates.
    void Run();

    TForm* MainForm() const { return mainForm_; }
    const QString& Title() const { return title_; }

    // Calls an event handler; an error escaping it is shown in the error box.
    template <class Handler>
    void RunHandler(Handler&& handler) {
        RunGuarded(handler);
    }

    bool notify(QObject* receiver, QEvent* event) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Adopt(std::unique_ptr<TForm> form);

    QString title_;
    std::vector<std::unique_ptr<TForm>> forms_;
    TForm* mainForm_ = nullptr;
    int boxesAtPressStart_ = 0;
};

extern TApplication* Application;
