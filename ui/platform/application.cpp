#include "ui/platform/application.h"

#include <QEvent>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QStyleFactory>

#include "grouping_version.h"
#include "ui/platform/accessibility.h"
#include "ui/platform/application_title.h"
#include "ui/platform/form.h"
#include "ui/platform/message_boxes.h"
#include "ui/platform/window_icon_pixels.h"

TApplication* Application = nullptr;

namespace {

// The program's icon, in the sizes the desktop's menu shows it in. The
// pixmaps use the built-in pixels where they lie: nothing is decoded or copied.
QIcon GroupsIcon() {
    QIcon icon;
    for (std::size_t i = 0; i < kWindowIconPictureCount; ++i) {
        const WindowIconPicture& picture = kWindowIconPictures[i];
        const QImage pixels(reinterpret_cast<const uchar*>(picture.pixels), picture.size, picture.size,
                            picture.size * 4, QImage::Format_ARGB32_Premultiplied);
        icon.addPixmap(QPixmap::fromImage(pixels, Qt::NoFormatConversion));
    }
    return icon;
}

// What Qt is given instead of the real command line; must outlive the application.
int programArgc = 1;
char* programArgv[2] = {nullptr, nullptr};
int& OnlyProgramName(char** argv) {
    programArgv[0] = argv[0];
    return programArgc;
}
}  // namespace

TApplication::TApplication(int&, char** argv) : QApplication(OnlyProgramName(argv), programArgv) {
    Application = this;
    installEventFilter(this);
    title_ = DefaultApplicationTitle(applicationFilePath());
    SetBoxTitle(title_);
    SetEventHandlersLive(true);
    setApplicationVersion(QStringLiteral(GROUPING_VERSION));
}

TApplication::~TApplication() {
    SetEventHandlersLive(false);
    SetBoxFallbackOwner(nullptr);
    SetBoxTitle(QString());
    forms_.clear();
    Application = nullptr;
}

void TApplication::Initialize() {
    // One look on every desktop, independent of the session's theme.
    if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) setStyle(fusion);
    setWindowIcon(GroupsIcon());
    InstallAccessibility();
}

void TApplication::Adopt(std::unique_ptr<TForm> form) {
    if (mainForm_ == nullptr) {
        mainForm_ = form.get();
        SetBoxFallbackOwner(mainForm_);
    }
    forms_.push_back(std::move(form));
}

void TApplication::Run() {
    if (mainForm_ == nullptr) return;
    mainForm_->Show();
    // Desktops activate a new window themselves; a bare X session (a kiosk,
    // a test display) would leave it without the keyboard.
    mainForm_->activateWindow();
    exec();
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
    // Reached after Qt has moved the focus for this press, before the control
    // under the mouse sees it.
    if (event->type() == QEvent::MouseButtonPress && event->spontaneous() && watched->isWidgetType() &&
        ModalBoxesOpened() != boxesAtPressStart_) {
        return true;
    }
    return QApplication::eventFilter(watched, event);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    // Counts the boxes opened while this press is delivered; nested presses
    // (inside a box) restore the outer press's count on the way out.
    const bool isPress = event->type() == QEvent::MouseButtonPress;
    const int outerPressStart = boxesAtPressStart_;
    if (isPress) boxesAtPressStart_ = ModalBoxesOpened();
    bool result = false;
    // Errors must not unwind through Qt's event delivery.
    RunGuarded([&] { result = QApplication::notify(receiver, event); });
    if (isPress) boxesAtPressStart_ = outerPressStart;
    return result;
}
