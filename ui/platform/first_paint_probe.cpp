/*
 * Reports a window's first paint through a file descriptor named in the environment. An event
 * filter waits for the first Paint event, then a zero timer defers the report until that paint
 * pass is over. The probe writes its line, closes the descriptor and deletes itself.
 */
#include "ui/platform/first_paint_probe.h"

#include <fcntl.h>
#include <unistd.h>

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>

namespace {

class FirstPaintProbe : public QObject {
public:
    FirstPaintProbe(QWidget* window, int fd) : QObject(window), fd_(fd) { window->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted_) {
            painted_ = true;
            watched->removeEventFilter(this);
            // The children are painted and the frame flushed to the display
            // in the same pass, before queued calls run.
            QTimer::singleShot(0, this, [this] { Report(); });
        }
        return false;
    }

private:
    void Report() {
        static const char line[] = "painted\n";
        ssize_t written = 0;
        // A signal can interrupt the write before any byte is out; it is then tried again.
        do {
            written = ::write(fd_, line, sizeof line - 1);
        } while (written < 0 && errno == EINTR);
        ::close(fd_);
        deleteLater();
    }

    int fd_;
    bool painted_ = false;
};

}  // namespace

void ReportFirstPaintWhenAsked(QWidget* window) {
    const char* value = std::getenv("GROUPING_FIRST_PAINT_FD");
    if (value == nullptr || window == nullptr) return;
    int fd = -1;
    const char* end = value + std::strlen(value);
    const auto [stop, error] = std::from_chars(value, end, fd);
    // The whole value must be a number, so "7x" is refused, and 0 to 2 are the standard streams,
    // which must not be closed here.
    if (error != std::errc() || stop != end || fd < 3) return;
    const int flags = ::fcntl(fd, F_GETFD);
    if (flags < 0) return;
    ::fcntl(fd, F_SETFD, flags | FD_CLOEXEC);  // not handed on to programs this one starts
    // The window is the parent and deletes the probe if it goes before being painted.
    new FirstPaintProbe(window, fd);
}
