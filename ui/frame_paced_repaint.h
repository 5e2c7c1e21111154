#pragma once

#include <QElapsedTimer>
#include <QWidget>

// Repaints a widget at once when asked, but at most once per display frame:
// a request within the same frame is remembered and painted by the next
// request after the frame, or by Flush. Painting faster than the screen
// refreshes shows nothing more and, for tens of thousands of requests, would
// stall the caller for seconds.
class FramePacedRepaint {
public:
    static constexpr qint64 kFrameNanoseconds = 16'666'667;  // 60 Hz

    explicit FramePacedRepaint(QWidget* widget) : widget_(widget) {}
    FramePacedRepaint(const FramePacedRepaint&) = delete;
    FramePacedRepaint& operator=(const FramePacedRepaint&) = delete;

    void Request() {
        // Reading the clock costs more than a fast attempt: look only every
        // few requests (a paint comes at most that many requests late).
        if (lastPaint_.isValid() && ++sinceClockRead_ < kRequestsPerClockRead) {
            pending_ = true;
            return;
        }
        sinceClockRead_ = 0;
        if (lastPaint_.isValid() && lastPaint_.nsecsElapsed() < kFrameNanoseconds) {
            pending_ = true;
            return;
        }
        Paint();
    }

    // Paints a remembered request now.
    void Flush() {
        if (pending_) Paint();
    }

    int Paints() const { return paints_; }

private:
    void Paint() {
        widget_->repaint();
        lastPaint_.start();
        pending_ = false;
        ++paints_;
    }

    static constexpr int kRequestsPerClockRead = 32;
    QWidget* widget_;
    int sinceClockRead_ = 0;
    QElapsedTimer lastPaint_;
    bool pending_ = false;
    int paints_ = 0;
};
