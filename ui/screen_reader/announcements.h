#pragma once

#include <QString>

class QWidget;

// News for screen readers that otherwise shows only as text somewhere (a
// status panel, a file that was written). Each message appears in an object
// of notification role inside the window, and a screen reader speaks a
// notification as it appears, wherever the focus is. Nothing is drawn: the
// object is one pixel under the window's other controls.
//
// Qt 6.4 has no announcement event of its own, and Orca 43 speaks neither a
// label's new name nor a status bar's: it speaks notifications.
void Announce(QWidget& window, const QString& text);

// "<done>：<file name>", e.g. "已保存名单：名单.csv" (roster saved: 名单.csv):
// the announcement of a file opened or written.
QString FileDoneAnnouncement(const QString& done, const QString& path);

// Texts kept by the notification objects of the window, newest last; for
// tests.
QString LastAnnouncement(const QWidget& window);
