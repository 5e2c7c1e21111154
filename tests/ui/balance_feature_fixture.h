#pragma once

// The main window with its features, the figures feature found and its file
// dialogs answered by the test, and a folder of the test's own for files.

#include <QDir>
#include <QTemporaryDir>

#include "featured_form_fixture.h"
#include "tests/support/given_file_paths.h"
#include "ui/balance/balance_feature.h"

namespace ui_testing {

class WithBalanceFeature : public FeaturedFormTest {
protected:
    void SetUp() override {
        FeaturedFormTest::SetUp();
        feature_ = FindBalanceFeature(*Form1);
        ASSERT_NE(feature_, nullptr);
        feature_->SetFileDialogs(paths_);
        ASSERT_TRUE(folder_.isValid());
    }

    QString InFolder(const QString& name) const { return QDir(folder_.path()).filePath(name); }

    BalanceFeature* feature_ = nullptr;
    testing_support::GivenFilePaths paths_;
    QTemporaryDir folder_;
};

}  // namespace ui_testing
