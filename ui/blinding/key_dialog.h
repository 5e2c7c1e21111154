#pragma once

#include <QDialog>

#include "run_record/blind_key.h"

// "揭盲钥匙": which code is which group and treatment, under the plain
// warning that the key is kept apart until the study is unblinded. Read
// only; Escape or 关闭 closes it. The table is heard cell by cell with its
// column heading.
class KeyDialog : public QDialog {
public:
    KeyDialog(QWidget* parent, const run_record::BlindKey& key);
};
