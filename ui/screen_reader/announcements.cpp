#include "ui/screen_reader/announcements.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFileInfo>
#include <QWidget>

namespace {

constexpr const char* kNotificationProperty = "screenReaderNotification";
// Two objects taking turns: a screen reader reads the text when it gets to
// the event, and by then the next message may have come; it goes to the
// other object, so each keeps its text until the one after.
constexpr int kSlotCount = 2;

QAccessibleInterface* NotificationAccessible(const QString&, QObject* object) {
    if (object == nullptr || !object->isWidgetType() || !object->property(kNotificationProperty).toBool()) {
        return nullptr;
    }
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
}

const QString kSlotsName = QStringLiteral("screenReaderNotifications");

// The window's notification objects; a child of the window, found by name.
class NotificationSlots : public QObject {
public:
    explicit NotificationSlots(QWidget& window) : QObject(&window) {
        setObjectName(kSlotsName);
        for (QWidget*& slot : slots_) {
            slot = new QWidget(&window);
            slot->setProperty(kNotificationProperty, true);
            slot->setObjectName(QStringLiteral("screenReaderNotification"));
            slot->setAttribute(Qt::WA_TransparentForMouseEvents);
            slot->setFocusPolicy(Qt::NoFocus);
            slot->setGeometry(0, 0, 1, 1);
            slot->hide();
        }
    }

    void Show(const QString& text) {
        QWidget* slot = slots_[next_];
        next_ = (next_ + 1) % kSlotCount;
        // Hidden, renamed, shown: the screen reader hears it appear with the new text.
        slot->hide();
        slot->setAccessibleName(text);
        slot->lower();
        slot->show();
    }

    QString Last() const { return slots_[(next_ + kSlotCount - 1) % kSlotCount]->accessibleName(); }

private:
    QWidget* slots_[kSlotCount] = {};
    int next_ = 0;
};

NotificationSlots* FindSlots(const QWidget& window) {
    return dynamic_cast<NotificationSlots*>(window.findChild<QObject*>(kSlotsName, Qt::FindDirectChildrenOnly));
}

}  // namespace

void Announce(QWidget& window, const QString& text) {
    if (text.isEmpty()) return;
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&NotificationAccessible);
        return true;
    }();
    (void)factoryInstalled;
    NotificationSlots* found = FindSlots(window);
    if (found == nullptr) found = new NotificationSlots(window);
    found->Show(text);
}

QString FileDoneAnnouncement(const QString& done, const QString& path) {
    return done + QStringLiteral("：") + QFileInfo(path).fileName();
}

QString LastAnnouncement(const QWidget& window) {
    const NotificationSlots* found = FindSlots(window);
    return found != nullptr ? found->Last() : QString();
}
