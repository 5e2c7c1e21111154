// Not a test: runs every hostile case, and ten-megabyte pastes besides, through
// the offscreen window, each in a freshly shown window, and prints how each
// ended, the longest time one of its actions held the window, and the
// process's memory after it; at the end the longest hold of all and the peak
// memory (VmHWM).
//
//   QT_QPA_PLATFORM=offscreen build/default/tests/ui/hostile_input_stress

#include <QApplication>
#include <QTest>
#include <cstdio>
#include <memory>
#include <string>

#include "core/random_source.h"
#include "hostile_cases.h"
#include "process_memory.h"
#include "ui/Unit1.h"
#include "ui/platform/application.h"
#include "ui/qt_translations.h"
#include "ui/window_features.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TApplication application(argc, argv);
    Application->Initialize();
    InstallQtChineseTranslations();

    std::vector<hostile::Case> cases = hostile::Cases();
    for (hostile::Case& heavy : hostile::HeavyCases()) cases.push_back(std::move(heavy));

    std::printf("%-42s %-9s %5s %9s %6s %9s %9s\n", "case", "ending", "boxes", "hold ms", "texts", "RSS MB", "peak MB");
    double longest = 0;
    std::string longestCase;
    int failed = 0;
    for (const hostile::Case& c : cases) {
        core::ProcessRandom().SetSeed(0);
        auto form = std::make_unique<TForm1>();
        Form1 = form.get();
        AttachWindowFeatures(*Form1);
        Form1->Show();
        if (!QTest::qWaitForWindowActive(Form1)) return 1;
        const hostile::Outcome outcome = hostile::Run(c);
        form.reset();
        Form1 = nullptr;
        QApplication::processEvents();

        bool asDescribed = outcome.boxes.size() == c.boxes.size() && outcome.ending == c.ending;
        for (std::size_t i = 0; asDescribed && i < c.boxes.size(); ++i) {
            asDescribed = hostile::BoxMatches(outcome.boxes[i].text, c.boxes[i]);
        }
        const bool kept = outcome.mismatches.empty();
        const bool ok =
            asDescribed && kept && outcome.checkFailure.empty() && outcome.afterwards.empty() && outcome.stuck.empty();
        failed += ok ? 0 : 1;
        if (outcome.longestHoldMs > longest) {
            longest = outcome.longestHoldMs;
            longestCase = c.name;
        }
        std::printf("%-42s %-9s %5zu %9.1f %6s %9.1f %9.1f%s\n", c.name.c_str(), hostile::EndingName(outcome.ending),
                    outcome.boxes.size(), outcome.longestHoldMs, kept ? "same" : "CHANGED",
                    static_cast<double>(ui_testing::StatusKilobytes("VmRSS")) / 1024.0,
                    static_cast<double>(ui_testing::StatusKilobytes("VmHWM")) / 1024.0,
                    ok ? "" : "  <- not as described");
        std::fflush(stdout);
    }
    std::printf("\n%zu cases, %d not as described; longest hold %.1f ms (%s); peak memory (VmHWM) %.1f MB\n",
                cases.size(), failed, longest, longestCase.c_str(),
                static_cast<double>(ui_testing::StatusKilobytes("VmHWM")) / 1024.0);
    return failed == 0 ? 0 : 1;
}
