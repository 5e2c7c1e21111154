// How long a single-line editor takes for a paste and for one keystroke as its
// text grows, and how much memory it then holds: the figures behind the
// limit of 32767 characters per edit box and cell. A bare QLineEdit of the
// boxes' size, without that limit, on the platform given (offscreen by
// default); each keystroke is followed by a repaint, as on the screen.
//
//   build/default/bench/editor_length_bench            # up to 1 MB
//   build/default/bench/editor_length_bench --large    # also 10 MB (a minute, 1 GB)

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

long StatusMegabytes(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(field) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::stol(line.substr(prefix.size())) / 1024;
    }
    return -1;
}

struct Figures {
    double pasteMs;
    double worstKeyMs;
    double cursorHomeMs;
};

Figures Measure(const QString& unit, qsizetype units) {
    QWidget window;
    window.resize(200, 40);
    QLineEdit editor(&window);
    editor.setGeometry(0, 0, 73, 19);
    editor.setMaxLength(INT_MAX);
    window.show();
    (void)QTest::qWaitForWindowExposed(&window);
    editor.setFocus();
    QString text;
    text.reserve(units + unit.size());
    while (text.size() < units) text += unit;
    QApplication::clipboard()->setText(text);

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(&editor, Qt::Key_V, Qt::ControlModifier);
    editor.repaint();
    Figures figures{static_cast<double>(clock.nsecsElapsed()) / 1e6, 0, 0};
    for (int i = 0; i < 5; ++i) {
        clock.restart();
        QTest::keyClick(&editor, Qt::Key_X);
        editor.repaint();
        figures.worstKeyMs = std::max(figures.worstKeyMs, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    clock.restart();
    QTest::keyClick(&editor, Qt::Key_Home);
    editor.repaint();
    figures.cursorHomeMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    const bool large = argc > 1 && std::strcmp(argv[1], "--large") == 0;
    QApplication application(argc, argv);
    std::vector<qsizetype> lengths = {32767, 100000, 200000, 1 << 20};
    if (large) lengths.push_back(10 << 20);
    const struct {
        const char* name;
        const char* unit;
    } kinds[] = {{"ASCII digits", "1"}, {"CJK", "编"}, {"emoji", "👍"}, {"ZWJ family", "👨‍👩‍👧"}};

    std::printf("platform %s; times in ms, the worst of 5 keystrokes each followed by a repaint\n",
                qPrintable(QGuiApplication::platformName()));
    std::printf("%-13s %10s %10s %10s %10s %8s\n", "text", "UTF-16", "paste", "keystroke", "Home", "RSS MB");
    for (const auto& kind : kinds) {
        for (qsizetype length : lengths) {
            const Figures figures = Measure(QString::fromUtf8(kind.unit), length);
            std::printf("%-13s %10lld %10.1f %10.1f %10.1f %8ld\n", kind.name, static_cast<long long>(length),
                        figures.pasteMs, figures.worstKeyMs, figures.cursorHomeMs, StatusMegabytes("VmRSS"));
            std::fflush(stdout);
        }
    }
    std::printf("peak memory (VmHWM) %ld MB\n", StatusMegabytes("VmHWM"));
    return 0;
}
